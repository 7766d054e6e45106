// CProgressBar: a progress bar in the status bar, beside its message.
#include "view/progress_bar.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

#include "res/resource_module.h"

namespace view {
namespace {

// The status bar's first pane, as the main frame names it.
constexpr char kPaneName[] = "statusPane0";

}  // namespace

// Places a QProgressBar over the status bar's first pane, to the right of the message shown there,
// and keeps it sized as the status bar or pane changes. Create finds the frame's status bar and
// the QLabel named statusPane0, writes the message into it, makes the bar as a child of the status
// bar and installs itself as event filter on both. Each resize, move, layout request or show then
// runs Layout, which measures the message in the status bar's font and hands the pane's reach to
// ProgressBarRect. Create calls Destroy first, and so does the destructor; Destroy removes the
// filters, puts the idle string back and deletes the bar.
QRect ProgressBarRect(const QRect& pane, int textWidth, int margin) noexcept {
  const int left = pane.x() + textWidth + margin;
  const int right = pane.x() + pane.width();
  const int width = std::max(0, right - left);
  // Subtracting the truncated remainder rounds the bar's share up; the test's pane of 400 with
  // text 100 and margin 10 leaves 290 pixels, of which the bar gets 116.
  const int barWidth = width - width * (100 - CProgressBar::kSharePercent) / 100;
  // A tenth of the height top and bottom: a 30-pixel pane gives an inset of 3 and a bar 24 high.
  const int inset = pane.height() / 10;
  // When the message is wider than the pane, left passes right and width is 0; taking the smaller
  // x keeps the empty bar at the pane's right edge.
  return {std::min(left, right), pane.y() + inset, barWidth, std::max(0, pane.height() - 2 * inset)};
}

CProgressBar::~CProgressBar() { Destroy(); }

bool CProgressBar::Create(QMainWindow* frame, const QString& message, int steps) {
  Destroy();
  if (!frame) return false;
  // A frame without a status bar shows nothing; none is made for it.
  QStatusBar* status = frame->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!status) return false;
  statusBar_ = status;
  // The pane may be missing; ShowInPane then falls back to the status bar's message, and PaneRect
  // to its whole contents rect.
  pane_ = status->findChild<QLabel*>(QLatin1String(kPaneName));
  // Must be stored before Layout, which measures this text.
  message_ = message;

  bar_ = new QProgressBar(status);
  // A negative step count gives the empty range 0 … 0.
  bar_->setRange(0, std::max(0, steps));
  bar_->setValue(0);
  bar_->setTextVisible(false);
  ShowInPane(message_);
  status->installEventFilter(this);
  if (pane_) pane_->installEventFilter(this);
  Layout();
  bar_->show();
  // Raised so it paints above the pane label, a sibling under the same status bar.
  bar_->raise();
  return true;
}

void CProgressBar::Step() {
  if (!bar_) return;
  bar_->show();
  // Clamped, so steps beyond the range leave the bar full.
  bar_->setValue(std::min(bar_->maximum(), bar_->value() + 1));
}

void CProgressBar::Destroy() {
  if (statusBar_) statusBar_->removeEventFilter(this);
  if (pane_) pane_->removeEventFilter(this);
  if (bar_) {
    // Runs while pane_ and statusBar_ are still set, so the idle text reaches the same place the
    // message went.
    ShowInPane(QString::fromStdString(res::StringText(kIdsIdle)));
    delete bar_;
  }
  statusBar_ = nullptr;
  pane_ = nullptr;
}

void CProgressBar::ShowInPane(const QString& text) {
  if (pane_) {
    pane_->setText(text);
    // repaint paints at once instead of scheduling an update for the event loop.
    pane_->repaint();
  } else if (statusBar_) {
    statusBar_->showMessage(text);
  }
}

QRect CProgressBar::PaneRect() const {
  if (!statusBar_) return {};
  if (!pane_) return statusBar_->contentsRect();
  // The pane reaches to the next pane on its right, or to the end.
  const QRect own = pane_->geometry();
  int right = statusBar_->contentsRect().right() + 1;
  for (QWidget* w : statusBar_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w == pane_ || w == bar_ || !w->isVisible()) continue;
    const QRect g = w->geometry();
    // Only visible siblings starting right of the pane and overlapping its row can end it; the
    // nearest such x wins.
    if (g.x() > own.x() && g.x() < right && g.intersects(QRect(0, own.y(), statusBar_->width(), own.height())))
      right = g.x();
  }
  // Never narrower than the pane's own geometry.
  return {own.x(), own.y(), std::max(own.width(), right - own.x()), own.height()};
}

void CProgressBar::Layout() {
  if (!bar_ || !statusBar_) return;
  const QFontMetrics metrics(statusBar_->font());
  // The margin between message and bar is two average character widths.
  bar_->setGeometry(ProgressBarRect(PaneRect(), metrics.horizontalAdvance(message_), metrics.averageCharWidth() * 2));
}

bool CProgressBar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
    case QEvent::Show:
      Layout();
      break;
    default:
      break;
  }
  // Never consumes the event; it still reaches the status bar or pane.
  return QObject::eventFilter(watched, event);
}

}  // namespace view
