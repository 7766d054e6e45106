// CResizableDlgBar and CFileListDlgBarListCtrl: the file list bar.
#include "view/file_list_bar.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "model/vexo_file_info.h"
#include "res/resource_module.h"

namespace view {
namespace {

// Converts UTF-8 bytes to a QString. It passes the length explicitly, so the whole std::string is
// converted, including any zero bytes.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Paints every cell itself: the row's background by the highlight rules,
// the path right-aligned with its middle elided, the label left-aligned with
// its end elided, and grid lines.
class RowDelegate : public QStyledItemDelegate {
 public:
  // Keeps the list so that paint can read the list's own selected row and focus. The list is also
  // the delegate's QObject parent.
  explicit RowDelegate(CFileListDlgBarListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The selection comes from the list's own selected row, not from option.state. So the
    // highlight follows whatever row ShowSelected last set, even though that call blocks the
    // view's signals.
    const bool selected = index.row() == list_->SelectedRow();
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    QPalette::ColorRole background = QPalette::Base, text = QPalette::Text;
    // There are three looks: the selected row with focus uses Highlight and HighlightedText, the
    // selected row without focus uses the button face, and every other row keeps Base and Text.
    // The bar tests sample these colours.
    if (selected && list_->hasFocus()) {
      background = QPalette::Highlight;
      text = QPalette::HighlightedText;
    } else if (selected) {
      background = QPalette::Button;
      text = QPalette::ButtonText;
    }
    // The painter state is saved and restored around the cell, so the pen and font set here do not
    // carry over to the next cell.
    painter->save();
    painter->fillRect(option.rect, option.palette.brush(group, background));
    // Each cell gets a Midlight line along its bottom and one down its right edge, which together
    // draw the grid.
    painter->setPen(option.palette.color(group, QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());

    // Text starts kTextIndent pixels in from the left and stops 2 pixels short of the right grid
    // line.
    const QRect area = option.rect.adjusted(CFileListDlgBarListCtrl::kTextIndent, 0, -2, 0);
    const QString full = index.data(Qt::DisplayRole).toString();
    const bool path = index.column() == 0;
    // The path column elides in the middle, so both the start and the ".tif" end of a long path
    // stay visible. The page label loses its end instead. For example, a 120-character file name
    // in a narrow column shows its start, an ellipsis and its end.
    const QString shown = option.fontMetrics.elidedText(full, path ? Qt::ElideMiddle : Qt::ElideRight, area.width());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, text));
    // Paths are right-aligned, so a path that fits ends right beside the page column.
    painter->drawText(area, Qt::TextSingleLine | Qt::AlignVCenter | (path ? Qt::AlignRight : Qt::AlignLeft), shown);
    painter->restore();
  }

 private:
  CFileListDlgBarListCtrl* list_;
};

}  // namespace

// Builds a label from 1-based page numbers. It returns empty when first is below 1 or last is
// before first: (5,4) and (-1,-1) both give "". Equal numbers give one number, such as "3".
// Otherwise the result is a range such as "10-12000". 32 bytes hold two ints and the dash.
std::string FileListPageLabel(int first, int last) {
  if (first < 1 || last < first) return {};
  char buf[32];
  if (first == last) {
    std::snprintf(buf, sizeof buf, "%d", first);
  } else {
    std::snprintf(buf, sizeof buf, "%d-%d", first, last);
  }
  return buf;
}

// Makes one row per file in plain display, marked side 1, with the file's own range. In pair
// display it makes a side-1 row from path, plus a side-2 row from path2 when that is set.
// fileIndex is the position in Files(), so the two rows of a pair share it.
std::vector<FileListRow> FileListRows(const CVEXOFileInfo& model, bool pairDisplay) {
  std::vector<FileListRow> rows;
  const std::vector<VEXO_FILE_NAME_INF>& files = model.Files();
  for (size_t f = 0; f < files.size(); ++f) {
    const VEXO_FILE_NAME_INF& file = files[f];
    const int index = static_cast<int>(f);
    if (!pairDisplay) {
      rows.push_back({index, 1, file.path, FileListPageLabel(file.firstPage, file.lastPage)});
      continue;
    }
    // Each side shows its own pages; a record without per-side numbers
    // shows the file's.
    const bool own1 = file.side1FirstPage >= 1;
    rows.push_back({index, 1, file.path,
                    own1 ? FileListPageLabel(file.side1FirstPage, file.side1LastPage)
                         : FileListPageLabel(file.firstPage, file.lastPage)});
    if (!file.path2.empty()) {
      const bool own2 = file.side2FirstPage >= 1;
      rows.push_back({index, 2, file.path2,
                      own2 ? FileListPageLabel(file.side2FirstPage, file.side2LastPage)
                           : FileListPageLabel(file.firstPage, file.lastPage)});
    }
  }
  return rows;
}

// ---- the list -------------------------------------------------------------------

CFileListDlgBarListCtrl::CFileListDlgBarListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("CFileListDlgBarListCtrl"));
  // Two columns are used: the path and the page label.
  setColumnCount(2);
  setHeaderLabels({FromUtf8(res::StringText(kIdsColumnFile)), FromUtf8(res::StringText(kIdsColumnPage))});
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  // Sorting stays off, so item r always matches rows_[r]. Choose, SelectForView, keyPressEvent and
  // the delegate all index by that row number.
  setSortingEnabled(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::StyledPanel);
  // Header clicks and moves are off, so the column order stays path then label. The delegate
  // relies on column 0 being the path.
  header()->setSectionsClickable(false);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  // The path column stretches to fill the width. The label column starts wide enough for
  // "0000-0000" plus the delegate's indent and some slack, and the user can drag it.
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  header()->setSectionResizeMode(1, QHeaderView::Interactive);
  header()->resizeSection(1, fontMetrics().horizontalAdvance(QStringLiteral("0000-0000")) + 3 * kTextIndent);
  // From here on the delegate paints every cell.
  setItemDelegate(new RowDelegate(this));
}

// Rebuilds the list from the model. Clear first drops the items, the rows and the selection. Items
// are then added in the same order as FileListRows, so item r always describes rows_[r].
// pairDisplay_ is stored for SideState. No row is selected afterwards.
void CFileListDlgBarListCtrl::Fill(const CVEXOFileInfo& model, bool pairDisplay) {
  Clear();
  pairDisplay_ = pairDisplay;
  rows_ = FileListRows(model, pairDisplay);
  QList<QTreeWidgetItem*> items;
  for (const FileListRow& row : rows_) {
    auto* item = new QTreeWidgetItem({FromUtf8(row.path), FromUtf8(row.label)});
    item->setToolTip(0, FromUtf8(row.path));
    item->setToolTip(1, FromUtf8(row.label));
    items << item;
  }
  addTopLevelItems(items);
  viewport()->update();
}

// Resets the selection to -1 along with the items and rows. SideState then answers -1, and the
// next Up or Down starts at row 0.
void CFileListDlgBarListCtrl::Clear() {
  clear();
  rows_.clear();
  selectedRow_ = -1;
}

// Selects the row for the file shown in a view without emitting fileChosen. It does nothing for a
// view outside 0…kViewCount-1, or for a slot whose fileIndex is below 0. In pair display the row's
// side must also match the slot's side. In plain display the file's only row matches. Example: a
// slot holding file 1, side 2 selects row 3 of a four-row pair list.
void CFileListDlgBarListCtrl::SelectForView(const CVEXOFileInfo& model, int view, bool pairDisplay) {
  if (view < 0 || view >= kViewCount) return;
  const VEXO_VIEW_SLOT_INF& slot = model.Slot(view);
  if (slot.fileIndex < 0) return;
  for (size_t r = 0; r < rows_.size(); ++r) {
    const FileListRow& row = rows_[r];
    if (row.fileIndex != slot.fileIndex || (pairDisplay && row.side != slot.side)) continue;
    // The row is reselected only when it differs from the current one, but scrollToItem runs on
    // every call so the matching row is brought into view.
    if (static_cast<int>(r) != selectedRow_) ShowSelected(static_cast<int>(r));
    scrollToItem(topLevelItem(static_cast<int>(r)));
    return;
  }
}

// Returns -1 with no rows and 0 in plain display. In pair display it returns the selected row's
// side, or 1 when no row in range is selected.
int CFileListDlgBarListCtrl::SideState() const noexcept {
  if (rows_.empty()) return -1;
  if (!pairDisplay_) return 0;
  return selectedRow_ >= 0 && selectedRow_ < static_cast<int>(rows_.size()) ? rows_[size_t(selectedRow_)].side : 1;
}

// Stores the row and moves the view's current item to it, with this widget's signals blocked so
// the move emits none of them. The viewport repaint lets the delegate redraw with the new row.
void CFileListDlgBarListCtrl::ShowSelected(int row) {
  selectedRow_ = row;
  if (QTreeWidgetItem* item = topLevelItem(row)) {
    const QSignalBlocker blocker(this);
    setCurrentItem(item);
  }
  viewport()->update();
}

// Choose is the only place that emits fileChosen. A row out of range is ignored. Focus moves to
// the list even when the row is already selected, but then nothing is emitted. The test's second
// click on row 1 relies on this.
void CFileListDlgBarListCtrl::Choose(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  setFocus(Qt::OtherFocusReason);
  if (row == selectedRow_) return;
  ShowSelected(row);
  scrollToItem(topLevelItem(row));
  emit fileChosen(rows_[size_t(row)].fileIndex, rows_[size_t(row)].side);
}

// Tab and Backtab are handled in event(), ahead of QTreeWidget::event, which would otherwise use
// them to move focus to the next control.
bool CFileListDlgBarListCtrl::event(QEvent* event) {
  // Tab leaves the list for the active view rather than the next control.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      emit focusToView();
      // Returning true consumes the key, so the base class never sees it.
      return true;
    }
  }
  return QTreeWidget::event(event);
}

void CFileListDlgBarListCtrl::keyPressEvent(QKeyEvent* event) {
  // Every key below does nothing when there are no rows. Up and Down go through Choose and clamp
  // at the ends. With nothing selected, either one picks row 0. A clamped move onto the selected
  // row emits nothing.
  const int count = static_cast<int>(rows_.size());
  switch (event->key()) {
    case Qt::Key_Up:
      if (count > 0) Choose(selectedRow_ < 0 ? 0 : std::max(0, selectedRow_ - 1));
      break;
    case Qt::Key_Down:
      if (count > 0) Choose(selectedRow_ < 0 ? 0 : std::min(count - 1, selectedRow_ + 1));
      break;
    case Qt::Key_PageUp:
      // Paging keys only emit their signal and leave the selection alone. The selection moves when
      // SelectForView follows the views.
      if (count > 0) emit prevPage();
      break;
    case Qt::Key_PageDown:
      if (count > 0) emit nextPage();
      break;
    case Qt::Key_Home:
    case Qt::Key_End:
      if (count > 0) {
        // busy_ is true only during the firstPage or lastPage emit. A directly connected slot can
        // therefore read Busy() to tell that the list started the jump.
        busy_ = true;
        if (event->key() == Qt::Key_Home) {
          emit firstPage();
        } else {
          emit lastPage();
        }
        busy_ = false;
      }
      break;
    default:
      // No search by typing and no other moves: the selection follows the
      // views, and only the keys above move it.
      event->ignore();
      return;
  }
  event->accept();
}

void CFileListDlgBarListCtrl::mousePressEvent(QMouseEvent* event) {
  // Every press is accepted and none is passed to QTreeWidget. This keeps the base class from
  // changing the selection behind selectedRow_.
  event->accept();
  // A press is dropped while the mouse is suppressed, while the list is disabled (as after the
  // bar's Enable(false)), or when it is not the left button.
  if (mouseSuppressed_ || !isEnabled() || event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // A click below the last row only takes focus.
  if (!index.isValid()) {
    setFocus(Qt::MouseFocusReason);
    return;
  }
  Choose(index.row());
}

// A double click is treated as one more press. On the already selected row it only keeps focus.
void CFileListDlgBarListCtrl::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// A focus change repaints the viewport, because the selected row is drawn differently with and
// without focus.
void CFileListDlgBarListCtrl::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  viewport()->update();
}

// Losing focus repaints too, so the selected row drops from Highlight to the button face.
void CFileListDlgBarListCtrl::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

void CFileListDlgBarListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QTreeWidget::drawRow(painter, option, index);
  // After the normal row paint, only the selected row, and only while the list has focus, gets the
  // style's focus frame. The frame is inset 1 pixel at the right and bottom.
  if (index.row() != selectedRow_ || !hasFocus()) return;
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  focus.rect = option.rect.adjusted(0, 0, -1, -1);
  focus.backgroundColor = palette().color(QPalette::Highlight);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
}

// ---- the bar --------------------------------------------------------------------

CResizableDlgBar::CResizableDlgBar(QWidget* parent) : QDockWidget(parent), list_(new CFileListDlgBarListCtrl) {
  setObjectName(QStringLiteral("CResizableDlgBar"));
  // The dialog id travels as the "ctrlId" property, like the other controls.
  setProperty("ctrlId", kDialogId);
  setWindowTitle(FromUtf8(res::StringText(kIdsCaption)));
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
  layout->addWidget(list_);
  setWidget(client);

  const QFontMetrics metrics = fontMetrics();
  // Both stored sizes start from dialog units: the width is kWidthDlu × average character width /
  // 4, and the height is kHeightDlu × line height / 8. For example, 100 units with 6-pixel
  // characters give 150 pixels.
  dockedSize_ = floatingSize_ =
      QSize(kWidthDlu * metrics.averageCharWidth() / 4, kHeightDlu * metrics.height() / 8);

  // Each list signal is re-emitted as the bar's own signal, so callers connect only to the bar.
  connect(list_, &CFileListDlgBarListCtrl::fileChosen, this, &CResizableDlgBar::fileChosen);
  connect(list_, &CFileListDlgBarListCtrl::focusToView, this, &CResizableDlgBar::focusToView);
  connect(list_, &CFileListDlgBarListCtrl::prevPage, this, &CResizableDlgBar::prevPage);
  connect(list_, &CFileListDlgBarListCtrl::nextPage, this, &CResizableDlgBar::nextPage);
  connect(list_, &CFileListDlgBarListCtrl::firstPage, this, &CResizableDlgBar::firstPage);
  connect(list_, &CFileListDlgBarListCtrl::lastPage, this, &CResizableDlgBar::lastPage);
  // topLevelChanged fires when the bar starts or stops floating, and OnFloatingChanged restores
  // that state's size.
  connect(this, &QDockWidget::topLevelChanged, this, &CResizableDlgBar::OnFloatingChanged);
}

// Locked() reports locked_. Disabling the bar also disables the list inside it, and the list's
// mousePressEvent then drops clicks.
void CResizableDlgBar::Enable(bool enable) {
  locked_ = !enable;
  setEnabled(enable);
}

// The hint is the size last recorded for the current state, floating or docked.
QSize CResizableDlgBar::sizeHint() const { return isFloating() ? floatingSize_ : dockedSize_; }

// Records the size the user leaves in each state: the floating size while floating, and the docked
// size while docked and visible.
void CResizableDlgBar::resizeEvent(QResizeEvent* event) {
  QDockWidget::resizeEvent(event);
  // Resizes during a float/dock switch are not recorded, so the intermediate sizes the toolkit
  // passes through cannot overwrite the stored ones.
  if (settling_) return;
  if (isFloating()) {
    floatingSize_ = size();
  } else if (isVisible()) {
    dockedSize_ = size();
  }
}

void CResizableDlgBar::OnFloatingChanged(bool floating) {
  // The toolkit moves the bar between states at the size it had; each state
  // takes back its own size once the move is over.
  settling_ = true;
  // The restore waits for a zero timer, so it runs after the move has finished. If the state
  // flipped again meanwhile, the matching isFloating() check skips the resize.
  QTimer::singleShot(0, this, [this, floating] {
    if (floating) {
      if (isFloating()) resize(floatingSize_);
    } else if (auto* frame = qobject_cast<QMainWindow*>(parentWidget()); frame && !isFloating()) {
      const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
      // In a left or right dock area resizeDocks sets the width; in a top or bottom area it sets
      // the height.
      const bool across = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
      frame->resizeDocks({this}, {across ? dockedSize_.width() : dockedSize_.height()},
                         across ? Qt::Horizontal : Qt::Vertical);
    }
    // Recording resumes only here. In the docking test, floating at 333×222, docking and floating
    // again comes back at 333×222.
    settling_ = false;
  });
}

}  // namespace view
