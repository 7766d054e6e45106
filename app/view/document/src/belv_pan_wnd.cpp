// CBelvPanWnd: the thumbnail, its rectangle, dragging and resizing.
#include "view/belv_pan_wnd.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "res/resource_module.h"
#include "view/belv_app_view.h"

namespace view {

namespace {

// Falls back from the widget's own screen to the primary screen, and to a fixed 1024x768 area when
// there is no screen at all, so callers always get a rectangle to clamp against.
QRect ScreenArea(const QWidget* w) {
  const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

CBelvPanWnd::CBelvPanWnd(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  // Move and Close only: its size follows the image, not the window buttons.
  setObjectName(QStringLiteral("PanWindow"));
  setProperty("dialogId", kDialogId);
  setWindowTitle(QString::fromStdString(res::DialogText(kDialogId, 0)));
  setModal(false);
  // Qt deletes the window once it is closed; closeEvent clears attachedIndex_ before that, so any
  // Update call that arrives in between returns 0.
  setAttribute(Qt::WA_DeleteOnClose, true);
  setMouseTracking(true);
  thumbnail_.SetZoomMode(CDIB::kZoomModeGray);
}

CBelvPanWnd::~CBelvPanWnd() {
  // The borrowed image goes back untouched.
  thumbnail_.Drop();
  attachedIndex_ = -1;
}

// Three quarters of the available height, divided before multiplying: a 1030-pixel height gives
// 257 * 3 = 771.
int CBelvPanWnd::LongestSide() const { return ScreenArea(this).height() / 4 * 3; }

// Always returns 1. LayoutWindow must run before RecomputeFromView because PanRect reads the
// sizes_.thumbnail it sets. Clearing rect_ and setting firstPaint_ makes that mode-0 recompute
// repaint even if the new rectangle matches the old one.
int CBelvPanWnd::Attach(CBelvAppView& v) {
  view_ = &v;
  attachedIndex_ = v.ViewIndex();
  thumbnail_.Drop();
  thumbnail_.Borrow(v.Dib());
  // Set again after each Borrow rather than relying on the constructor's setting.
  thumbnail_.SetZoomMode(CDIB::kZoomModeGray);
  rect_ = QRect();
  firstPaint_ = true;
  dragging_ = false;
  LayoutWindow();
  RecomputeFromView(0);
  update();
  return 1;
}

// With an empty image it returns at once and keeps the previous sizes_. laying_ stays set across
// the size changes so that resizeEvent neither corrects them for aspect nor overwrites sizes_.
void CBelvPanWnd::LayoutWindow() {
  const QSize image = thumbnail_.GetDIBSize();
  if (image.isEmpty()) return;
  sizes_ = PanLayout(longerSide_, image, LongestSide());
  longerSide_ = sizes_.longerSide;
  previousSize_ = sizes_.thumbnail;
  thumbnail_.SetZoom(sizes_.thumbnail, 0);
  laying_ = true;
  setMinimumSize(sizes_.minimum);
  setMaximumSize(sizes_.maximum);
  resize(sizes_.thumbnail);
  // Kept on the screen: right, then left, top and bottom edges.
  const QRect screen = ScreenArea(this);
  QRect frame = frameGeometry();
  // The frame decoration is added so the whole window is clamped. Bottom is checked after top, so
  // a frame taller than the screen ends up aligned to the bottom.
  const QSize extra(frame.width() - width(), frame.height() - height());
  QRect r(frame.topLeft(), sizes_.thumbnail + extra);
  if (r.right() > screen.right()) r.moveRight(screen.right());
  if (r.left() < screen.left()) r.moveLeft(screen.left());
  if (r.top() < screen.top()) r.moveTop(screen.top());
  if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
  move(r.topLeft());
  laying_ = false;
}

// The window's right frame edge goes two border widths inside the owner's right edge. For example,
// owner right 999, border 4 and frame width 200 give x = 1000 - 8 - 200 = 792. Only the left and
// top are clamped to the screen afterwards.
void CBelvPanWnd::PlaceAtOwner() {
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (!owner) return;
  const QRect screen = ScreenArea(this);
  const QRect frame = owner->frameGeometry();
  const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  const QSize extra(frameGeometry().width() - width(), frameGeometry().height() - height());
  const int w = width() + extra.width();
  int x = frame.right() + 1 - 2 * border - w;
  if (x > screen.right() - 10) x = screen.right() + 1 - border - w;
  const int y = owner->geometry().top() + 5;
  move(std::max(screen.left(), x), std::max(screen.top(), y));
}

// Does nothing before Attach. It passes the window's own index, so the check in Update always
// matches.
void CBelvPanWnd::RecomputeFromView(int mode) {
  if (!view_) return;
  Update(attachedIndex_, mode, view_->Dib().GetShowDIBSize(), view_->viewport()->size(), view_->ScrollPosition());
}

// Returns 0 for another view's index, so a call meant for every view only moves the attached one's
// rectangle. An unchanged rectangle skips the repaint, except in mode 0 before the first paint.
int CBelvPanWnd::Update(int index, int mode, QSize shown, QSize client, QPoint scroll) {
  if (index != attachedIndex_) return 0;
  const QRect r = PanRect(sizes_.thumbnail, shown, client, scroll);
  if (r == rect_ && !(mode == 0 && firstPaint_)) return 1;
  rect_ = r;
  // Mode 1 repaints only what changed; Qt merges the two areas into one paint.
  update();
  return 1;
}

void CBelvPanWnd::ShowImage(bool show) {
  imageShown_ = show;
  update();
}

// The zoom is reset to the current window size each time, so after a user resize the thumbnail
// fills the window. firstPaint_ is cleared only when a paint gets this far.
void CBelvPanWnd::paintEvent(QPaintEvent*) {
  if (!imageShown_ || !thumbnail_.HasImage()) return;
  QPainter painter(this);
  thumbnail_.SetZoom(size(), 0);
  thumbnail_.DisplayImage(&painter, QPoint(0, 0), true);
  if (rect_.width() > 0 && rect_.height() > 0) {
    // The visible part inverted.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(rect_, Qt::black);
  }
  firstPaint_ = false;
}

void CBelvPanWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  // Right and bottom edges excluded.
  if (!rect_.contains(p)) return;
  dragging_ = true;
  overRect_ = true;
  grabPoint_ = p;
  // The offset keeps the grabbed point under the pointer while dragging.
  grabOffset_ = p - rect_.topLeft();
  setCursor(Qt::SizeAllCursor);
}

void CBelvPanWnd::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    dragging_ = false;
    // The rectangle's right and bottom edges count as on it.
    overRect_ = p.x() >= rect_.left() && p.x() <= rect_.left() + rect_.width() && p.y() >= rect_.top() &&
                p.y() <= rect_.top() + rect_.height();
    setCursor(overRect_ ? Qt::SizeAllCursor : Qt::ArrowCursor);
    return;
  }
  if (!view_) return;
  // The rectangle may pass each edge of the thumbnail by one pixel at most.
  p.setX(std::clamp(p.x(), grabOffset_.x() - 1, width() - (rect_.width() - grabOffset_.x()) + 1));
  p.setY(std::clamp(p.y(), grabOffset_.y() - 1, height() - (rect_.height() - grabOffset_.y()) + 1));
  const QSize total = view_->Dib().GetShowDIBSize();
  const int nx = p.x() - grabOffset_.x(), ny = p.y() - grabOffset_.y();
  if (!((total.width() != 0 && p.x() != 0) || (total.height() != 0 && p.y() != 0))) return;
  QPoint s = view_->ScrollPosition();
  const int tw = sizes_.thumbnail.width(), th = sizes_.thumbnail.height();
  // Scales the rectangle's new left from thumbnail to shown-image pixels: nx 50, tw 200 and total
  // width 2000 give a scroll of 500. An axis changes only when the thumbnail is wider than the
  // rectangle.
  if (nx != 0 && tw > rect_.width() && tw > 0) s.setX(int(int64_t(total.width()) * nx / tw));
  if (ny != 0 && th > rect_.height() && th > 0) s.setY(int(int64_t(total.height()) * ny / th));
  if (nx != 0 || ny != 0) view_->ScrollTo(s);
}

void CBelvPanWnd::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  // Rebuilds rect_ from the view's actual scroll position rather than from the pointer.
  RecomputeFromView(0);
}

void CBelvPanWnd::focusOutEvent(QFocusEvent* event) {
  // Ends the drag so that a release which happened elsewhere cannot leave it running.
  dragging_ = false;
  QDialog::focusOutEvent(event);
}

void CBelvPanWnd::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Skipped while LayoutWindow resizes and before any layout has set a minimum.
  if (laying_ || sizes_.minimum.isEmpty()) return;
  // The user's resize keeps the image's aspect ratio (the window manager
  // does not say which edge moves: the bottom-right one is assumed).
  const QRect corrected = PanResize(kEdgeBottomRight, QRect(QPoint(0, 0), size()), QSize(0, 0), sizes_.minimum,
                                    sizes_.maximum);
  if (corrected.size() != size()) {
    laying_ = true;
    resize(corrected.size());
    laying_ = false;
  }
  previousSize_ = sizes_.thumbnail;
  sizes_.thumbnail = size();
  // Stored so that a later LayoutWindow starts from the user's size.
  longerSide_ = std::max(width(), height());
  sizes_.longerSide = longerSide_;
  RecomputeFromView(0);
}

void CBelvPanWnd::closeEvent(QCloseEvent* event) {
  // From here on, Update rejects every index until a new Attach.
  attachedIndex_ = -1;
  QDialog::closeEvent(event);
}

}  // namespace view
