// The save dialog: the toolkit's own (non-native) file dialog in save mode,
// with the page-range controls of the "Save As" template (dialogs 130 and
// 1560) added to its layout, and the checks that a chosen name must pass.
//
//   SaveFilterEntry / ParseSaveFilter   "name|pattern|...|" split
//   ValidatePageRange                   the page-range check (message 0x4f)
//   ConfirmSaveName                     the name checks, in their order
//   CBelvFileDialog                     the dialog
//
// GUI thread only.
#pragma once

#include <QFileDialog>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CVEXOFileInfo;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace view {

struct SaveFilterEntry {
  std::string name;       // "TIFF(*.TIF)"
  std::string pattern;    // "*.TIF"
  std::string extension;  // the pattern without its leading "*." ("TIF")
};

// Splits "name|pattern|name|pattern|" into entries; a name without its
// pattern is dropped.
std::vector<SaveFilterEntry> ParseSaveFilter(std::string_view filter);

// Page-range choices.
constexpr int kRangeAll = 0, kRangePages = 1, kRangeCurrent = 2;

struct PageRangeInput {
  int checked = kRangeCurrent;  // the radio button checked
  std::string fromText, toText; // the two edits
  int first = -1, last = -1, current = -1;
};
struct PageRangeResult {
  bool valid = false;
  int choice = kRangeCurrent;
  int from = -1, to = -1;
};
// "Pages" needs two decimal numbers with first <= from <= to <= last and
// both >= 1; otherwise message 0x4f is shown and the result is not valid.
// "All" gives first..last, "Current Page" the current page.
PageRangeResult ValidatePageRange(const PageRangeInput& input);

struct SaveNameInput {
  std::string typedPath;        // the absolute path the user confirmed
  std::string filterExtension;  // extension of the chosen type ("TIF")
  std::string workFolder;       // ends in '/'; empty: none
  bool refuseOpenFiles = true;
  const CVEXOFileInfo* workingFile = nullptr;  // for the already-open check; may be null
};
struct SaveNameResult {
  bool accepted = false;
  std::string finalPath;   // the typed path, with "." + extension added when it had another one
  std::string extension;   // the final path's extension
  bool extensionAdded = false;
};
// Adds the chosen type's extension unless the typed name has it (ignoring
// case), then refuses, with its message, a path in the working folder
// (0x25), one of the working file's source files (0x28), a path longer than
// 255 characters (0x43), a read-only file (0x3c, with the path), an existing
// file the user does not agree to replace (0x3e, with the path) and a place
// where no file can be created (the system's error text). A name that
// passes leaves nothing behind on disk.
SaveNameResult ConfirmSaveName(const SaveNameInput& input);

class CBelvFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  static constexpr uint32_t kTemplateNarrow = 130, kTemplateWide = 1560;
  static constexpr uint32_t kIdsSavePageAs = 535;
  // Template control ids (each control carries its id as "ctrlId").
  static constexpr uint32_t kIdcGroup = 1010, kIdcAll = 1002, kIdcPages = 1003, kIdcCurrent = 1004,
                            kIdcFromLabel = 1008, kIdcFrom = 1005, kIdcToLabel = 1009, kIdcTo = 1006;

  // filter: "name|pattern|...|". initialName may carry a folder; the dialog
  // starts there.
  CBelvFileDialog(const std::string& defaultExtension, const std::string& initialName, const std::string& filter,
                  QWidget* parent = nullptr);

  // Shows the page-range controls: pages first..last, the current page, the
  // type index of each of the (up to four) filter entries; factoryTest
  // hides the places bar and uses the narrow template. The title becomes
  // string 535.
  void EnablePageRange(int first, int last, int current, std::array<int, 4> typeIndexes, bool factoryTest);
  // The working file whose source files may not be chosen, and its working
  // folder (taken from the model unless SetWorkFolder says otherwise).
  void SetWorkingFile(const CVEXOFileInfo* workingFile);
  void SetWorkFolder(const std::string& workFolder);
  void SetRefuseOpenFiles(bool refuse) noexcept { refuseOpenFiles_ = refuse; }
  // The filter entry chosen when the dialog opens (0-based).
  void SelectFilterIndex(int index);

  // After OK.
  const std::string& FinalPath() const noexcept { return finalPath_; }
  const std::string& FinalExtension() const noexcept { return finalExtension_; }
  int RangeChoice() const noexcept { return choice_; }
  int From() const noexcept { return fromPage_; }
  int To() const noexcept { return toPage_; }

  const std::vector<SaveFilterEntry>& Filters() const noexcept { return filters_; }
  int ChosenFilterIndex() const;
  // 0 while the page range is not shown.
  uint32_t TemplateId() const noexcept { return templateId_; }

 public slots:
  void accept() override;

 private:
  void BuildTemplate();
  void UpdateRangeControls();

  std::string defaultExtension_;
  std::vector<SaveFilterEntry> filters_;
  std::array<int, 4> typeIndexes_{-1, -1, -1, -1};
  bool rangeEnabled_ = false;
  uint32_t templateId_ = 0;
  int first_ = -1, last_ = -1, current_ = -1;
  bool refuseOpenFiles_ = true;
  const CVEXOFileInfo* workingFile_ = nullptr;
  std::string workFolder_;
  bool workFolderSet_ = false;

  QGroupBox* group_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* pages_ = nullptr;
  QRadioButton* currentPage_ = nullptr;
  QLabel* fromLabel_ = nullptr;
  QLabel* toLabel_ = nullptr;
  QLineEdit* fromEdit_ = nullptr;
  QLineEdit* toEdit_ = nullptr;

  std::string finalPath_;
  std::string finalExtension_;
  // Without the page range: the current page choice and no pages.
  int choice_ = kRangeCurrent;
  int fromPage_ = -1, toPage_ = -1;
};

}  // namespace view
