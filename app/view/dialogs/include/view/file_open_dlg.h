// The open dialog (dialog 102): a folder tree, the files of the chosen
// folder that match the chosen type, and the files collected for opening,
// possibly from several folders; "MultiStream Mode" asks for the files to be
// opened with their "-C" companions.
//
//   FILE_FILTER_REC          one file type of the drop-down list (132 bytes)
//   MakeFilterRecord         a record from its three values
//   StandardOpenFilters      the five types the Open command offers
//   MatchesFilePattern       a name against a "*.TIF" pattern, ignoring case
//   IsInWorkFolder           a folder is the working folder or lies below it
//   ListFolderFiles          what the files list shows for a folder
//   CBelvFileOpenDlg         the dialog
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileIconProvider;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace view {

// One entry of the file type list, as handed over by the caller.
struct FILE_FILTER_REC {
  char name[64];      // display name, zero-terminated ("TIFF(*.TIF)")
  char pattern[64];   // file pattern, zero-terminated ("*.TIF")
  int32_t typeIndex;  // 0 TIFF, 1 BMP, 2 JPEG, 3 PDF, -1 all files
};
static_assert(sizeof(FILE_FILTER_REC) == 132);
static_assert(offsetof(FILE_FILTER_REC, name) == 0);
static_assert(offsetof(FILE_FILTER_REC, pattern) == 64);
static_assert(offsetof(FILE_FILTER_REC, typeIndex) == 128);

// Texts longer than 63 bytes are cut; the rest of each field is zero.
FILE_FILTER_REC MakeFilterRecord(std::string_view name, std::string_view pattern, int32_t typeIndex) noexcept;

// "TIFF(*.TIF)", "BITMAP(*.BMP)", "JPEG(*.JPG)", "PDF(*.PDF)", "All(*.*)"
// with type indexes 0, 1, 2, 3, -1, in that order.
std::vector<FILE_FILTER_REC> StandardOpenFilters();

// Wildcard match ('*' any run, '?' one character) ignoring ASCII case.
// "*.*" matches every name, with or without a dot, as the system the files
// come from does.
bool MatchesFilePattern(std::string_view name, std::string_view pattern) noexcept;

// Whether folder is workFolder itself or a folder below it (ignoring case,
// either with or without a trailing '/'). An empty working folder holds
// nothing.
bool IsInWorkFolder(std::string_view folder, std::string_view workFolder) noexcept;

// The names the files list shows for folder: the plain files (no
// directories) matching pattern, sorted ignoring case; nothing for the
// working folder or a folder below it, nothing for a folder that cannot be
// read. With pairMode only the "-C" companions and the files that have one
// (A.TIF when A-C.<any extension> is there) are listed.
std::vector<std::string> ListFolderFiles(const std::string& folder, std::string_view pattern,
                                         std::string_view workFolder, bool pairMode);

class CBelvFileOpenDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr uint32_t kDialogId = 102;
  // Control ids (each control carries its id as the "ctrlId" property).
  static constexpr uint32_t kIdcFileType = 1000, kIdcFolder = 1167, kIdcTree = 1001, kIdcFiles = 1002,
                            kIdcSelected = 1003, kIdcMultiStream = 1181, kIdcSelect = 1004, kIdcSelectAll = 1005,
                            kIdcRemove = 1006, kIdcRemoveAll = 1010, kIdcOk = 1, kIdcCancel = 2, kIdcHelp = 32807;

  explicit CBelvFileOpenDlg(QWidget* parent = nullptr);
  ~CBelvFileOpenDlg() override;

  // records: the file types (copied); empty: the single type "ALL(*.*)".
  // preselectType: the type index to preselect (the first record when none
  // has it). openFilePath: the folder to start in (the tree opens along it
  // once the dialog shows). workFolder: the working folder, whose files are
  // never listed.
  void Init(const std::vector<FILE_FILTER_REC>& records, int preselectType, const std::string& openFilePath,
            const std::string& workFolder);

  // After OK: the collected full paths in list order, the current folder,
  // the chosen type index and the pair mode (1 = open with companions).
  const std::vector<std::string>& Paths() const noexcept { return paths_; }
  const std::string& Folder() const noexcept { return folder_; }
  int TypeIndex() const noexcept { return typeIndex_; }
  int PairMode() const noexcept { return pairMode_; }

  // Makes folder current as choosing it in the tree does: the tree opens
  // along its components (matched ignoring case) and selects the deepest
  // one that exists. Done by the dialog itself once it shows.
  void OpenTreeAlong(const std::string& folder);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTypeChosen(int index);
  void OnTreeCurrentChanged(const QModelIndex& current);
  void RevealInTree();
  void OnMultiStreamToggled();
  void SetCurrentFolder(const std::string& folder);
  void ListFiles();
  void Collect(bool all);
  void Remove(bool all);
  void UpdateButtons();
  void OnOk();

  QComboBox* typeList_;
  QLabel* folderText_;
  QTreeView* tree_;
  QFileSystemModel* folders_;
  std::unique_ptr<QFileIconProvider> icons_;
  QListWidget* files_;
  QListWidget* selected_;
  QCheckBox* multiStream_;
  QPushButton* select_;
  QPushButton* selectAll_;
  QPushButton* remove_;
  QPushButton* removeAll_;
  QPushButton* ok_;
  QPushButton* cancel_;

  bool initialised_ = false;  // Init was called
  bool treeFilled_ = false;
  bool keepCurrentInView_ = false;
  std::vector<FILE_FILTER_REC> records_;
  int preselected_ = 0;
  std::string folder_;
  std::string treeTarget_;  // the folder the tree is still opening along
  std::string workFolder_;
  int typeIndex_ = -1;
  int pairMode_ = 0;
  std::vector<std::string> paths_;
};

}  // namespace view
