// Delete Blank Pages: CBlankPageSkip finds the blank pages of the working
// file (CDIB::DetectBlankPage on each page's side-1 image against the
// threshold of CBlankPageSkipSettingDlg), lets the user review them in
// CBlankPageListDlg, and removes the checked pages from their files on
// disk: a file whose pages are all blank is deleted, the others are
// rewritten without them. Not undoable: the working file is saved before
// and after.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBelvAppDoc;
class CVEXOFileInfo;
class QLineEdit;
class QScrollBar;
class QTreeWidget;
class QPushButton;

namespace view {

// One blank page found.
struct DELETE_FILEINF {
  int32_t page = 0;        // visible page number
  char path[260] = {};     // the file its side-1 image was loaded from
  int32_t pageInPath = 0;  // 1-based page in that file
  int32_t deleteFlag = 1;  // 1: checked for deletion
};

// The threshold: hundredths of a percent of ink pixels, 1 … 500.
class CBlankPageSkipSettingDlg : public QDialog {
 public:
  static constexpr int kDialogId = 1558;
  static constexpr int kIdcEdit = 1415, kIdcScroll = 1416;
  static constexpr int kMin = 1, kMax = 500, kPageStep = 50;

  explicit CBlankPageSkipSettingDlg(int threshold, QWidget* parent = nullptr);
  int Value() const;  // the scroll bar's position
  QLineEdit* Edit() const noexcept { return edit_; }
  QScrollBar* Scroll() const noexcept { return scroll_; }
  // The edit box's text as a threshold: clamped to 0.01 … 5.00, rounded to
  // hundredths (at most 31 characters are read).
  static int ParseTyped(const QString& text) noexcept;

 private:
  void TakeTyped();
  QLineEdit* edit_ = nullptr;
  QScrollBar* scroll_ = nullptr;
};

// The pages found, all checked; Delete asks once more.
class CBlankPageListDlg : public QDialog {
 public:
  static constexpr int kDialogId = 260;
  static constexpr int kIdcList = 1417;
  static constexpr uint32_t kMsgDeleteChecked = 0x65;

  // showPage: called with a page number when its row is selected.
  CBlankPageListDlg(std::vector<DELETE_FILEINF*> records, std::function<void(int)> showPage, QWidget* parent = nullptr);
  QTreeWidget* List() const noexcept { return list_; }
  QPushButton* DeleteButton() const noexcept { return delete_; }
  void accept() override;

 private:
  void UpdateDeleteButton();
  std::vector<DELETE_FILEINF*> records_;
  QTreeWidget* list_ = nullptr;
  QPushButton* delete_ = nullptr;
};

class CBlankPageSkip {
 public:
  static constexpr uint32_t kMsgLoadFailed = 0x07, kMsgNoMemory = 0x4d, kMsgDeleteFailed = 0x64,
                            kMsgSaveFirst = 0x66;

  // The two dialogs, replaceable so that tests drive the command.
  std::function<bool(int* threshold)> askThreshold;
  std::function<bool(std::vector<DELETE_FILEINF*>& records)> reviewList;

  CBlankPageSkip();
  ~CBlankPageSkip();

  // The whole command on the document. threshold: DetectBlankPrm, updated
  // when the user changes it. 1 when pages were deleted.
  int Run(CBelvAppDoc& doc, int* threshold, QWidget* parent);

  // Detection alone: 1, or 0 after a reported failure (nothing kept).
  int Detect(const CVEXOFileInfo& model, int threshold);
  const std::vector<std::unique_ptr<DELETE_FILEINF>>& Records() const noexcept { return records_; }
  std::vector<DELETE_FILEINF*> RecordPointers();

  // Deletes the checked pages and shows the working file again. 1, or 0
  // after a reported failure.
  int DeleteChecked(CBelvAppDoc& doc);

 private:
  std::vector<std::unique_ptr<DELETE_FILEINF>> records_;
};

}  // namespace view
