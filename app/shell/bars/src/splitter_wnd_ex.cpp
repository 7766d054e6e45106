// CSplitterWndEx: the eight page panes and their headers, laid out by the
// separation layout.
#include "shell/splitter_wnd_ex.h"

#include <QPainter>

#include <algorithm>
#include <utility>

#include "view/belv_app_view.h"
#include "shell/page_header_dlg.h"

namespace shell {
namespace {

// Pane lists in pane order, one list per distinct grid. Layouts 3 and 4 share kPanes4, and layouts
// 5 and 6 share kPanes8.
constexpr int kPanes0[] = {0};
constexpr int kPanes1[] = {0, 1};
constexpr int kPanes2[] = {0, 4};
constexpr int kPanes4[] = {0, 1, 4, 5};
constexpr int kPanes8[] = {0, 1, 2, 3, 4, 5, 6, 7};

// Every layout outside 0–6 becomes 0. For 7 or -1, the pane list, the row count and the column
// count therefore all describe the same single cell.
int ValidLayout(int layout) { return layout >= 0 && layout < CSplitterWndEx::kLayoutCount ? layout : 0; }

// Start and length of cell i of n equal cells over length, bars between;
// the last cell takes what the division leaves.
std::pair<int, int> Cell(int i, int n, int length) {
  // Example: length 806, n 4 gives bars 18 and cell (806 - 18) / 4 = 197. Cell 3 then starts at 3
  // × 203 = 609 and takes 806 - 609 = 197. At length 809 the last cell takes 200. The max(0) keeps
  // lengths from going negative when the bars are wider than the widget.
  const int bars = (n - 1) * CSplitterWndEx::kBarWidth;
  const int cell = std::max(0, (length - bars) / n);
  const int start = i * (cell + CSplitterWndEx::kBarWidth);
  return {start, i == n - 1 ? std::max(0, length - start) : cell};
}

}  // namespace

CSplitterWndEx::CSplitterWndEx(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);  // what shows between the panes: the bars
  for (int i = 0; i < kPaneCount; ++i) {
    headers_[i] = new CBelvPageHeaderDlg(this);
    views_[i] = new CBelvAppView(i, this);
    // The lambda drops the signal's int and passes only the caption on, so each header mirrors the
    // caption of the view built at the same index.
    connect(views_[i], &CBelvAppView::captionChanged, headers_[i],
            [header = headers_[i]](int, const QString& caption) { header->SetLabelText(caption); });
    // The clicked signal's int goes straight to SetActiveView, which ignores values outside -1 to
    // 7.
    connect(views_[i], &CBelvAppView::clicked, this, &CSplitterWndEx::SetActiveView);
  }
  Arrange(0);
}

CSplitterWndEx::~CSplitterWndEx() = default;

CBelvAppView* CSplitterWndEx::View(int pane) const {
  return pane >= 0 && pane < kPaneCount ? views_[pane] : nullptr;
}

CBelvPageHeaderDlg* CSplitterWndEx::Header(int pane) const {
  return pane >= 0 && pane < kPaneCount ? headers_[pane] : nullptr;
}

std::span<const int> CSplitterWndEx::PanesOfLayout(int layout) {
  switch (ValidLayout(layout)) {
    case 1: return kPanes1;
    case 2: return kPanes2;
    case 3:
    case 4: return kPanes4;
    case 5:
    case 6: return kPanes8;
    default: return kPanes0;
  }
}

int CSplitterWndEx::RowsOfLayout(int layout) {
  const int l = ValidLayout(layout);
  return l == 0 || l == 1 ? 1 : 2;
}

int CSplitterWndEx::ColumnsOfLayout(int layout) {
  switch (ValidLayout(layout)) {
    case 1:
    case 3:
    case 4: return 2;
    case 5:
    case 6: return 4;
    default: return 1;
  }
}

void CSplitterWndEx::Arrange(int layout) {
  layout_ = ValidLayout(layout);
  LayoutPanes();
}

void CSplitterWndEx::LayoutPanes() {
  const std::span<const int> shown = PanesOfLayout(layout_);
  const int rows = RowsOfLayout(layout_);
  const int columns = ColumnsOfLayout(layout_);
  for (int pane = 0; pane < kPaneCount; ++pane) {
    const bool visible = std::find(shown.begin(), shown.end(), pane) != shown.end();
    if (!visible) {
      views_[pane]->hide();
      headers_[pane]->hide();
      continue;
    }
    // Pane p sits at row p / 4, column p % 4 of the full grid.
    const auto [x, w] = Cell(pane % kColumns, columns, width());
    const auto [y, h] = Cell(pane / kColumns, rows, height());
    CBelvPageHeaderDlg* header = headers_[pane];
    // Capping the header at the cell height keeps the view's height at zero or more in a very
    // short cell.
    const int headerHeight = std::min(header->sizeHint().height(), h);
    header->setGeometry(x, y, w, headerHeight);
    views_[pane]->setGeometry(x, y + headerHeight, w, h - headerHeight);
    header->show();
    views_[pane]->show();
  }
  // The bar edges drawn in paintEvent depend on the layout and size, so they must be repainted
  // here.
  update();
}

void CSplitterWndEx::SetActiveView(int pane) {
  if (pane < -1 || pane >= kPaneCount) return;
  // Every view is told its state before the early return, so a repeated call still sets them all.
  // The signal goes out only when the active pane changes; -1 leaves none active.
  for (int i = 0; i < kPaneCount; ++i) views_[i]->SetActive(i == pane);
  if (pane == active_) return;
  active_ = pane;
  emit activeViewChanged(pane);
}

void CSplitterWndEx::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutPanes();
}

void CSplitterWndEx::paintEvent(QPaintEvent*) {
  // The bars are the background between the panes; a dark edge on each
  // side of them shows where one pane ends.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  const int rows = RowsOfLayout(layout_);
  const int columns = ColumnsOfLayout(layout_);
  for (int c = 1; c < columns; ++c) {
    // Cell c starts one bar after the previous cell ends, so its start minus kBarWidth is the
    // bar's first column. At width 806 with 4 columns, c = 1 gives x = 197 and edges at 197 and
    // 202.
    const int x = Cell(c, columns, width()).first - kBarWidth;
    painter.drawLine(x, 0, x, height());
    painter.drawLine(x + kBarWidth - 1, 0, x + kBarWidth - 1, height());
  }
  for (int r = 1; r < rows; ++r) {
    const int y = Cell(r, rows, height()).first - kBarWidth;
    painter.drawLine(0, y, width(), y);
    painter.drawLine(0, y + kBarWidth - 1, width(), y + kBarWidth - 1);
  }
}

}  // namespace shell
