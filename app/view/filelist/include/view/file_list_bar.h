// The file list bar: a dockable, resizable bar (CResizableDlgBar) holding
// one list (CFileListDlgBarListCtrl) of the working file's source files,
// one row per file and, in pair display, one row per side ("-C" companion
// first), each with the pages it contributes. Choosing a row asks for the
// file's first page; the bar answers which side the user looks at.
//
//   FileListPageLabel        "%d" or "%d-%d"
//   FileListRow / FileListRows   what the rows show, from the model
//   CFileListDlgBarListCtrl  the list: rows, keys, owner-drawn cells
//   CResizableDlgBar         the bar: caption, sizes, locking
//
// GUI thread only.
#pragma once

#include <QDockWidget>
#include <QSize>
#include <QTreeWidget>
#include <string>
#include <vector>

class CVEXOFileInfo;

namespace view {

// The page label of a row: "%d" for one page, "%d-%d" for several, empty
// when the file contributes none.
std::string FileListPageLabel(int first, int last);

struct FileListRow {
  int fileIndex = -1;
  int side = 1;  // 1: the "-C" companion (or the only file), 2: the main file
  std::string path;
  std::string label;
};

// The rows of the model's source files: one per file, or in pair display
// the side-1 file and, when the record has one, the side-2 file.
std::vector<FileListRow> FileListRows(const CVEXOFileInfo& model, bool pairDisplay);

class CFileListDlgBarListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr uint32_t kIdsColumnFile = 502, kIdsColumnPage = 503;
  // Space between a cell's left edge and its text, in pixels.
  static constexpr int kTextIndent = 6;

  explicit CFileListDlgBarListCtrl(QWidget* parent = nullptr);

  void Fill(const CVEXOFileInfo& model, bool pairDisplay);
  void Clear();
  // Selects the row of the file and side that view shows, without asking
  // for it to be shown (the view shows it already), and scrolls it into view.
  void SelectForView(const CVEXOFileInfo& model, int view, bool pairDisplay);
  // −1 with no rows; 0 outside pair display; in pair display the side of
  // the selected row (1 while none is selected).
  int SideState() const noexcept;
  int SelectedRow() const noexcept { return selectedRow_; }
  const std::vector<FileListRow>& Rows() const noexcept { return rows_; }
  // While set, mouse clicks choose nothing.
  void SuppressMouse(bool suppress) noexcept { mouseSuppressed_ = suppress; }
  // True while Home or End is being handled.
  bool Busy() const noexcept { return busy_; }

 signals:
  // A row other than the selected one was chosen by click or arrow key.
  void fileChosen(int fileIndex, int side);
  void focusToView();
  void prevPage();
  void nextPage();
  void firstPage();
  void lastPage();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void ShowSelected(int row);
  void Choose(int row);

  std::vector<FileListRow> rows_;
  bool pairDisplay_ = false;
  int selectedRow_ = -1;
  bool busy_ = false;
  bool mouseSuppressed_ = false;
};

class CResizableDlgBar : public QDockWidget {
  Q_OBJECT

 public:
  static constexpr uint32_t kDialogId = 103;
  static constexpr uint32_t kIdsCaption = 509;
  // The bar's first size in dialog units, and the list's margin in pixels.
  static constexpr int kWidthDlu = 95, kHeightDlu = 131, kListMargin = 10;

  explicit CResizableDlgBar(QWidget* parent = nullptr);

  CFileListDlgBarListCtrl* List() const noexcept { return list_; }
  void Fill(const CVEXOFileInfo& model, bool pairDisplay) { list_->Fill(model, pairDisplay); }
  void Clear() { list_->Clear(); }
  void SelectForView(const CVEXOFileInfo& model, int view, bool pairDisplay) {
    list_->SelectForView(model, view, pairDisplay);
  }
  int SideState() const noexcept { return list_->SideState(); }
  // Enables or disables the bar; it is locked while disabled.
  void Enable(bool enable);
  bool Locked() const noexcept { return locked_; }

  QSize DockedSize() const noexcept { return dockedSize_; }
  QSize FloatingSize() const noexcept { return floatingSize_; }
  QSize sizeHint() const override;

 signals:
  void fileChosen(int fileIndex, int side);
  void focusToView();
  void prevPage();
  void nextPage();
  void firstPage();
  void lastPage();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnFloatingChanged(bool floating);

  CFileListDlgBarListCtrl* list_;
  QSize dockedSize_;
  QSize floatingSize_;
  bool locked_ = false;
  bool settling_ = false;  // between a change of state and its size
};

}  // namespace view
