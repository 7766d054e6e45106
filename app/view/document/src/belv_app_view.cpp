// CBelvAppView: a page pane drawing its image object, its display state and
// its three mouse tools.
#include "view/belv_app_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "model/vexo_file_info.h"
#include "res/commands.h"
#include "view/belv_doc.h"
#include "view/belv_pan_wnd.h"

namespace view {

namespace {

// Holds v within lo … hi; when lo exceeds hi the result is lo, so Clamp(5, 10, 0) gives 10.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// A rectangle between two points with exclusive right and bottom edges, as
// the tools report what was dragged.
QRect Between(QPoint a, QPoint b) {
  // For a = (10, 20) and b = (4, 30) this gives the rectangle at (4, 20) of size 6 × 10. Points
  // sharing an x or a y give a zero width or height, which the tools read as "nothing dragged".
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

}  // namespace

// An out-of-range index is moved to the nearest pane index. Mouse tracking on the viewport makes
// mouseMoveEvent arrive with no button held, so SetToolCursor can follow the pointer while
// hovering.
CBelvAppView::CBelvAppView(int viewIndex, QWidget* parent)
    : QAbstractScrollArea(parent), viewIndex_(std::clamp(viewIndex, 0, kViewCount - 1)) {
  setProperty("viewIndex", viewIndex_);
  setFrameShape(QFrame::StyledPanel);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Mid);
  viewport()->setAutoFillBackground(true);
  viewport()->setMouseTracking(true);
  horizontalScrollBar()->setSingleStep(16);
  verticalScrollBar()->setSingleStep(16);
  // No image is loaded yet, so both scroll ranges collapse to 0.
  UpdateScrollRange();
}

CBelvAppView::~CBelvAppView() = default;

int CBelvAppView::LoadImage(const std::string& path, int page) {
  // The loader's result is passed back unchanged, but ImageChanged runs either way so the state,
  // the scroll ranges and the pan window match whatever dib_ now holds.
  const int ok = dib_.LoadForDisplay(path, page);
  ImageChanged();
  return ok;
}

void CBelvAppView::ClearImage() {
  dib_.ClearDIBObject();
  ImageChanged();
}

void CBelvAppView::ImageChanged() {
  // The pan window is reattached only for the active pane, so it follows the image of the pane the
  // user works in.
  imageState_ = dib_.HasImage() ? kImageLoaded : kImageNone;
  UpdateScrollRange();
  viewport()->update();
  if (doc_ && imageState_ == kImageLoaded && active_) doc_->ReattachPan(*this);
}

// Each range is the shown size minus the client size, never below 0; for example, shown 800 × 1200
// in a 600 × 500 client gives 0 … 200 and 0 … 700. The page step is at least 1 even for an empty
// viewport.
void CBelvAppView::UpdateScrollRange() {
  // Programmatic range changes move the bars; they are not the user's scrolls.
  const QSize shown = imageState_ == kImageLoaded ? dib_.GetShowDIBSize() : QSize();
  for (int pass = 0; pass < 2; ++pass) {
    // A second pass when showing or hiding one bar changed the other's room.
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - client.height()));
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    // A range change can show or hide a bar and so resize the viewport; the loop stops once the
    // size holds.
    if (viewport()->size() == client) break;
  }
}

// Gives the client position of the shown image's top-left pixel, each axis on its own: for
// example, shown 800 wide in a 600-wide client scrolled to 150 gives x = −150.
QPoint CBelvAppView::ImageOrigin() const {
  const QSize client = viewport()->size();
  const QSize shown = dib_.GetShowDIBSize();
  // Centred while it fits, else scrolled.
  const int x = shown.width() <= client.width() ? CentredOffset(client.width(), shown.width())
                                                : -horizontalScrollBar()->value();
  const int y = shown.height() <= client.height() ? CentredOffset(client.height(), shown.height())
                                                  : -verticalScrollBar()->value();
  return {x, y};
}

QPoint CBelvAppView::ScrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CBelvAppView::SetCaption(const QString& caption) {
  // Emitting only on a real change keeps repeated refreshes with the same label silent.
  if (caption == caption_) return;
  caption_ = caption;
  emit captionChanged(viewIndex_, caption_);
}

void CBelvAppView::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Only a repaint is needed: paintEvent draws the active frame from active_.
  viewport()->update();
}

void CBelvAppView::SetHalftone(bool halftone) {
  halftone_ = halftone;
  viewport()->update();
}

void CBelvAppView::SetCropRect(const QRect& rect) {
  cropRect_ = rect;
  viewport()->update();
}

// ---- refresh and scanned images -------------------------------------------------

void CBelvAppView::Refresh() {
  // A crop rectangle or a running crop drag never survives into the next page's image.
  cropRect_ = QRect();
  cropTool_.active = false;
  // With no document or no pages the pane goes empty: page 0, no image, no caption.
  if (!doc_ || doc_->Model().Total() <= 0) {
    page_ = 0;
    ClearImage();
    SetCaption(QString());
    return;
  }
  dib_.ClearDIBObject();
  // The zoom mode is set before loading so the slot's image is loaded gray or plain as the
  // document asks.
  dib_.SetZoomMode(doc_->GrayScale() ? CDIB::kZoomModeGray : CDIB::kZoomModePlain);
  const CVEXOFileInfo::SlotImage slot = doc_->Model().LoadViewSlot(viewIndex_, dib_);
  page_ = slot.page;
  SetCaption(QString::fromStdString(slot.label));
  // The state is set before ApplyDisplayState because SetZoomValue, ActualSize and Fit return at
  // once unless an image is loaded.
  imageState_ = dib_.HasImage() ? kImageLoaded : kImageNone;
  if (imageState_ != kImageLoaded) {
    ImageChanged();
    return;
  }
  const ViewState state = doc_->Model().GetViewState(viewIndex_);
  ApplyDisplayState(state.mode, state.zoom, QPoint(state.scrollX, state.scrollY));
  ImageChanged();
}

// Restores the model's mode for this pane. A stored zoom outside 100 … 80000, such as 0, and any
// unknown mode fall back to fitting the window.
void CBelvAppView::ApplyDisplayState(int mode, int zoom, QPoint scroll) {
  switch (mode) {
    case kViewModeZoom:
      if (zoom >= kMinZoom && zoom <= kMaxZoom) {
        SetZoomValue(zoom);
      } else {
        Fit(FitKind::kWindow);
      }
      break;
    case kViewModeActualSize: ActualSize(); break;
    case kViewModeFitWidth: Fit(FitKind::kWidth); break;
    case kViewModeFitLength: Fit(FitKind::kLength); break;
    default: Fit(FitKind::kWindow); break;
  }
  // Scrolling comes after the zoom because ScrollTo clamps to the bar maximum, which depends on
  // the new shown size.
  ScrollTo(scroll);
}

// n counts scanned images from 1. With pairs, two images share one page number: n = 1 gives "1-C",
// n = 2 gives "1", n = 3 gives "2-C".
QString ScanCaption(int n, bool pairs) {
  if (!pairs) return QString::number(n);
  const int page = (n - 1) / 2 + 1;
  return n % 2 == 1 ? QStringLiteral("%1-C").arg(page) : QString::number(page);
}

int CBelvAppView::SetScanDIBObject(const void* dib, size_t size, int n, bool pairs) {
  dib_.ClearDIBObject();
  const QSize client = viewport()->size();
  return ShowScanned(dib_.CDIB::SetScanDIBObject(dib, size, client.width(), client.height()) != 0, n, pairs);
}

int CBelvAppView::SetScanJPEGObject(const void* data, size_t size, int n, bool pairs) {
  dib_.ClearDIBObject();
  const QSize client = viewport()->size();
  return ShowScanned(dib_.CDIB::SetScanJPEGObject(data, size, client.width(), client.height()) != 0, n, pairs);
}

// On failure the error is shown, the pane is left with page 0 and no caption, and 0 is returned.
// On success ImageChanged runs before Fit, since Fit needs the loaded state.
int CBelvAppView::ShowScanned(bool ok, int n, bool pairs) {
  if (!ok) CVexoDIB::ShowError();
  page_ = ok ? n : 0;
  ImageChanged();
  if (ok) Fit(FitKind::kWindow);
  SetCaption(ok ? ScanCaption(n, pairs) : QString());
  return ok ? 1 : 0;
}

// ---- zoom and fit ---------------------------------------------------------------

int CBelvAppView::CurrentZoom() const noexcept {
  // The model's stored zoom wins while a page is shown. Otherwise the zoom comes from the width
  // ratio: an image 2000 wide shown 500 wide gives 500 × 10000 / 2000 = 2500 (25 %). With no image
  // it is 10000.
  if (doc_ && page_ > 0) {
    const ViewState state = doc_->Model().GetViewState(viewIndex_);
    if (state.zoom > 0) return state.zoom;
  }
  const QSize image = dib_.GetDIBSize();
  if (image.width() <= 0) return kUnitZoom;
  return int(int64_t(dib_.GetShowDIBSize().width()) * kUnitZoom / image.width());
}

// The second parameter is unused. The ranges are updated before the bars are set, or setValue
// would clamp to the old maximum.
void CBelvAppView::SetShownSize(QSize size, QPoint) {
  // The scroll position keeps its place relative to the image.
  const QSize before = dib_.GetShowDIBSize();
  const QPoint scroll = ScrollPosition();
  dib_.SetZoom(size, 0);
  UpdateScrollRange();
  viewport()->update();
  const QSize after = dib_.GetShowDIBSize();
  if (before.width() > 0 && before.height() > 0) {
    // Scales the scroll by the size change: a scroll of 300 with the shown width going from 1000
    // to 2000 becomes 600. There is no rescale when nothing was shown before.
    horizontalScrollBar()->setValue(int(int64_t(scroll.x()) * after.width() / before.width()));
    verticalScrollBar()->setValue(int(int64_t(scroll.y()) * after.height() / before.height()));
  }
}

void CBelvAppView::SetZoomValue(int zoom) {
  if (imageState_ != kImageLoaded) return;
  zoom = Clamp(zoom, kMinZoom, kMaxZoom);
  const QSize image = dib_.GetDIBSize();
  // Image 1700 × 2200 at zoom 5000 gives 850 × 1100. max(1, …) keeps a tiny zoom from giving a
  // zero size, and the 64-bit product keeps large images from overflowing.
  const QSize size(std::max(1, int(int64_t(image.width()) * zoom / kUnitZoom)),
                   std::max(1, int(int64_t(image.height()) * zoom / kUnitZoom)));
  SetShownSize(size, {});
  StoreState(kViewModeZoom, zoom);
  // Mode 0 makes the pan window repaint, because the thumbnail's rectangle changes size.
  NotifyPan(0);
}

void CBelvAppView::ZoomIn(int stepPercent) {
  const int z = CurrentZoom();
  // CurrentZoom is the start value for the step; a view already at the limit does nothing.
  if (imageState_ != kImageLoaded || z >= kMaxZoom) return;
  SetZoomValue(ZoomInStep(z, stepPercent));
}

void CBelvAppView::ZoomOut(int stepPercent) {
  const int z = CurrentZoom();
  if (imageState_ != kImageLoaded || z <= kMinZoom) return;
  SetZoomValue(ZoomOutStep(z, stepPercent));
}

void CBelvAppView::ActualSize() {
  if (imageState_ != kImageLoaded) return;
  SetShownSize(dib_.GetDIBSize(), {});
  // Actual size is stored as exactly 10000 (100 %).
  StoreState(kViewModeActualSize, kUnitZoom);
  NotifyPan(0);
}

void CBelvAppView::Fit(FitKind kind) {
  if (imageState_ != kImageLoaded) return;
  const QSize image = dib_.GetDIBSize();
  const int z = FitZoom(kind, image, viewport()->size());
  // Out of range, the view shows the nearest limit and is stored as a plain zoom, not as a fit.
  // For example, a FitZoom above 80000 shows 800 % in zoom mode.
  if (z > kMaxZoom || z < kMinZoom) {
    SetZoomValue(z > kMaxZoom ? kMaxZoom : kMinZoom);
    return;
  }
  // Fitting may show or hide scroll bars, which changes the room: fit once more then.
  for (int pass = 0; pass < 2; ++pass) {
    const QSize client = viewport()->size();
    const QRect rect(QPoint(0, 0), client);
    // The image's own fit call sets the shown size; FitZoom only decided whether a fit is
    // possible.
    if (kind == FitKind::kWidth) dib_.FitWidth(rect, 0);
    else if (kind == FitKind::kLength) dib_.FitHeight(rect, 0);
    else dib_.FitWindow(rect, 0);
    UpdateScrollRange();
    if (viewport()->size() == client) break;
  }
  viewport()->update();
  const int mode = kind == FitKind::kWidth ? kViewModeFitWidth
                   : kind == FitKind::kLength ? kViewModeFitLength : kViewModeFitWindow;
  // The stored zoom is read back from the shown width, so it matches what the fit produced.
  const int shownZoom = image.width() > 0 ? int(int64_t(dib_.GetShowDIBSize().width()) * kUnitZoom / image.width()) : 0;
  StoreState(mode, shownZoom);
  NotifyPan(0);
}

void CBelvAppView::ScrollTo(QPoint position) {
  const QSize client = viewport()->size();
  const QSize shown = dib_.GetShowDIBSize();
  // On an axis where the image fits, the scroll is forced to 0 because the image is centred there.
  // Otherwise the value is held to the bar maximum set by UpdateScrollRange.
  const int x = shown.width() <= client.width() ? 0 : Clamp(position.x(), 0, horizontalScrollBar()->maximum());
  const int y = shown.height() <= client.height() ? 0 : Clamp(position.y(), 0, verticalScrollBar()->maximum());
  // Setting the bars calls scrollContentsBy for each changed value, which repaints and moves the
  // pan rectangle.
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
  StoreViewState();
}

void CBelvAppView::StoreState(int mode, int zoom) {
  // The mode is always kept in the pane, but it is written to the model only while the pane shows
  // a page.
  viewMode_ = mode;
  if (!doc_ || page_ <= 0) return;
  const QPoint s = ScrollPosition();
  doc_->Model().SetViewState(viewIndex_, mode, zoom, s.x(), s.y());
}

void CBelvAppView::StoreViewState() {
  if (!doc_ || page_ <= 0 || imageState_ != kImageLoaded) return;
  const ViewState state = doc_->Model().GetViewState(viewIndex_);
  const QPoint s = ScrollPosition();
  // The model's zoom is kept and only the mode and scroll are refreshed; a zoom of 0 or less is
  // replaced by the width-derived value.
  doc_->Model().SetViewState(viewIndex_, viewMode_, state.zoom > 0 ? state.zoom : CurrentZoom(), s.x(), s.y());
}

void CBelvAppView::NotifyPan(int mode) {
  if (doc_ && imageState_ == kImageLoaded) doc_->NotifyPan(*this, mode);
}

// ---- painting -------------------------------------------------------------------

void CBelvAppView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (imageState_ == kImageLoaded) {
    const QPoint origin = ImageOrigin();
    dib_.DisplayImage(&painter, origin, halftone_);
    const int crop = CropState();
    // The crop rectangle is drawn only in states 2 (dragging) and 3 (ready). It is held in image
    // pixels and scaled here to shown pixels: image 2000 wide shown 1000, left 400 width 600 gives
    // x from 200 to 500, minus 1 so the outline sits inside the exclusive right edge.
    if ((crop == 2 || crop == 3) && cropRect_.width() > 0 && cropRect_.height() > 0) {
      const QSize shown = dib_.GetShowDIBSize(), image = dib_.GetDIBSize();
      auto sx = [&](int v) { return int(int64_t(v) * shown.width() / std::max(1, image.width())); };
      auto sy = [&](int v) { return int(int64_t(v) * shown.height() / std::max(1, image.height())); };
      const QRect r(QPoint(sx(cropRect_.left()), sy(cropRect_.top())) + origin,
                    QPoint(sx(cropRect_.left() + cropRect_.width()), sy(cropRect_.top() + cropRect_.height())) +
                        origin - QPoint(1, 1));
      painter.setPen(QPen(QColor(255, 0, 0), 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(r);
    }
    if (rectTool_.dragging && rectTool_.rect.width() > 0 && rectTool_.rect.height() > 0) {
      // Inverted outline: the page under it stays readable.
      painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
      painter.setPen(QPen(Qt::black, CRectTool::kPenWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rectTool_.rect);
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  // The active frame appears only when the layout has more than one view.
  if (active_ && doc_ && CBelvAppDoc::ViewsOfLayout(doc_->Layout()) > 1) {
    // With several panes the active one is framed in the highlight colour.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
  }
}

void CBelvAppView::resizeEvent(QResizeEvent* event) {
  // The base class runs first so the viewport has its new size before the ranges are recomputed.
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
  NotifyPan(0);
}

// The deltas are ignored: the image is redrawn at ImageOrigin, which reads the bars. Mode 1 moves
// the pan rectangle without a full repaint.
void CBelvAppView::scrollContentsBy(int, int) {
  viewport()->update();
  NotifyPan(1);
}

// ---- tools ----------------------------------------------------------------------

int CBelvAppView::ToolMode() const { return doc_ ? doc_->ToolMode() : CBelvAppDoc::kToolScroll; }
// With no document, 0 means no crop is running.
int CBelvAppView::CropState() const { return doc_ ? doc_->CropState() : 0; }

bool CBelvAppView::PointOnImage(QPoint p) const {
  return imageState_ == kImageLoaded && OnImage(p, viewport()->size(), dib_.GetShowDIBSize());
}

QPoint CBelvAppView::PointToImage(QPoint p) const {
  return ClientToImage(p, viewport()->size(), dib_.GetShowDIBSize(), dib_.GetDIBSize(), ScrollPosition());
}

// Magnify shows its cursor on the image or while held; scroll shows the drag cursor only on the
// image with the button down; any other tool shows a cross only while crop mode is running.
void CBelvAppView::SetToolCursor(QPoint p, bool held) {
  if (!doc_) return;
  const bool on = PointOnImage(p);
  ToolCursor c = ToolCursor::kArrow;
  switch (ToolMode()) {
    case CBelvAppDoc::kToolMagnify: c = on || held ? ToolCursor::kMagnify : ToolCursor::kArrow; break;
    case CBelvAppDoc::kToolScroll: c = on ? (held ? ToolCursor::kScrollDrag : ToolCursor::kScroll) : ToolCursor::kArrow; break;
    default: c = CropState() != 0 && (on || held) ? ToolCursor::kCross : ToolCursor::kArrow; break;
  }
  viewport()->setCursor(doc_->Cursor(c));
}

void CBelvAppView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // A right press only activates the pane; the popup menu comes on release.
  if (event->button() == Qt::RightButton) {
    emit clicked(viewIndex_);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Every left press activates the pane, but a second press before the release, or a press on an
  // empty pane, starts no tool.
  if (buttonHeld_ || imageState_ != kImageLoaded) {
    emit clicked(viewIndex_);
    return;
  }
  emit clicked(viewIndex_);
  buttonHeld_ = true;
  switch (ToolMode()) {
    case CBelvAppDoc::kToolMagnify: MagnifyPress(p); break;
    case CBelvAppDoc::kToolScroll: ScrollPress(p); break;
    default: CropPress(p); break;
  }
  SetToolCursor(p, true);
}

void CBelvAppView::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  const bool held = (event->buttons() & Qt::LeftButton) != 0;
  SetToolCursor(p, held);
  if (!held) return;
  switch (ToolMode()) {
    case CBelvAppDoc::kToolMagnify:
      if (rectTool_.dragging) MagnifyFollow(p);
      break;
    case CBelvAppDoc::kToolScroll:
      if (scrollTool_.dragging) ScrollFollow(p);
      break;
    default:
      // The crop drag follows only when the press started on the image and set cropTool_.active.
      if (CropState() != 0 && cropTool_.active) CropFollow(p, PointOnImage(p));
      break;
  }
}

void CBelvAppView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    // The popup is requested at the screen position of the right-button release.
    emit popupRequested(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || !buttonHeld_) return;
  buttonHeld_ = false;
  // Each tool finishes only if its own drag flag is set. The crop release runs whenever crop mode
  // is on, so a press that dragged nothing returns the crop to state 1.
  if (rectTool_.dragging) MagnifyRelease(p);
  if (scrollTool_.dragging) ScrollRelease(p);
  if (CropState() != 0 && ToolMode() == CBelvAppDoc::kToolCrop) CropRelease();
  SetToolCursor(p, false);
}

// Magnify: the rectangle follows the pointer inside the pane; on release the
// view zooms so that the rectangle fills it.
void CBelvAppView::MagnifyPress(QPoint p) {
  // A drag can start only on the drawn image.
  if (!PointOnImage(p)) return;
  rectTool_.start = rectTool_.current = p;
  rectTool_.rect = QRect();
  rectTool_.dragging = true;
}

void CBelvAppView::MagnifyFollow(QPoint p) {
  const QRect client = viewport()->rect();
  // The pointer is confined to the pane while the rectangle is dragged.
  rectTool_.current = QPoint(Clamp(p.x(), client.left(), client.right()), Clamp(p.y(), client.top(), client.bottom()));
  rectTool_.rect = Between(rectTool_.start, rectTool_.current);
  viewport()->update();
}

void CBelvAppView::MagnifyRelease(QPoint p) {
  MagnifyFollow(p);
  rectTool_.dragging = false;
  viewport()->update();
  const QRect rect = Between(rectTool_.start, rectTool_.current);
  if (rect.width() == 0 || rect.height() == 0) return;
  const QPoint topLeft = PointToImage(rect.topLeft());
  // The bottom-right corner is exclusive, the pixel just past the rectangle, so topLeft and
  // bottomRight together span the dragged width.
  const QPoint bottomRight = PointToImage(QPoint(rect.left() + rect.width(), rect.top() + rect.height()));
  const MagnifyResult r = Magnify(rect, viewport()->size(), CurrentZoom(), topLeft, bottomRight);
  if (!r.changed) return;
  SetZoomValue(r.zoom);
  ScrollTo(r.scroll);
  // Records zoom mode with the zoom held to the same limits SetZoomValue applied, together with
  // the scroll ScrollTo just set.
  StoreState(kViewModeZoom, Clamp(r.zoom, kMinZoom, kMaxZoom));
  NotifyPan(0);
}

void CBelvAppView::ScrollPress(QPoint p) {
  // Dragging to scroll starts only on the image.
  if (!PointOnImage(p)) return;
  scrollTool_.dragging = true;
  scrollTool_.last = p;
}

void CBelvAppView::ScrollFollow(QPoint p) {
  const int dx = p.x() - scrollTool_.last.x(), dy = p.y() - scrollTool_.last.y();
  if (dx == 0 && dy == 0) return;
  const QPoint s = ScrollPosition();
  // The content follows the hand: moving the pointer 10 pixels right scrolls 10 pixels left. The
  // last point moves only when the pointer does.
  ScrollTo(QPoint(s.x() - dx, s.y() - dy));
  scrollTool_.last = p;
  emit clicked(viewIndex_);
}

void CBelvAppView::ScrollRelease(QPoint) {
  scrollTool_.dragging = false;
  StoreViewState();
}

void CBelvAppView::CropPress(QPoint p) {
  const int state = CropState();
  // A new press is taken only while waiting (state 1) or with a rectangle ready (state 3). It
  // discards the rectangles in every pane and tells the dialog to wait again, even when the press
  // misses the image.
  if (state != 1 && state != 3) return;
  doc_->ClearCropRects();
  doc_->SetCropState(1);
  if (doc_->cropDialogState) doc_->cropDialogState(1);
  if (!PointOnImage(p)) {
    cropTool_.active = false;
    return;
  }
  const QSize image = dib_.GetDIBSize();
  const QPoint ip = PointToImage(p);
  cropTool_.active = true;
  cropTool_.clientStart = cropTool_.clientCurrent = p;
  cropTool_.imageStart = cropTool_.imageCurrent =
      QPoint(Clamp(ip.x(), 0, image.width()), Clamp(ip.y(), 0, image.height()));
  cropTool_.shownSize = dib_.GetShowDIBSize();
  cropTool_.imageSize = image;
  // The zero-size rectangle is mirrored too, clearing the partner's old one.
  cropRect_ = QRect(cropTool_.imageStart, QSize(0, 0));
  MirrorCropToPartner();
  viewport()->update();
}

void CBelvAppView::CropFollow(QPoint p, bool onImage) {
  const QSize client = viewport()->size();
  const QSize shown = dib_.GetShowDIBSize();
  const QSize image = dib_.GetDIBSize();
  if (!onImage) {
    // Off the image the point is held to the drawn area's edges.
    const QPoint o = ImageOrigin();
    // Off the image, the point is held to the drawn area, from the origin to the origin plus the
    // shown size.
    p = QPoint(Clamp(p.x(), o.x(), o.x() + shown.width()), Clamp(p.y(), o.y(), o.y() + shown.height()));
  }
  // Beyond the pane's edge the view scrolls by the overshoot.
  const int dx = p.x() < 0 ? p.x() : (p.x() > client.width() && shown.width() > client.width() ? p.x() - client.width() : 0);
  const int dy = p.y() < 0 ? p.y() : (p.y() > client.height() && shown.height() > client.height() ? p.y() - client.height() : 0);
  const QPoint ip = PointToImage(p);
  cropTool_.imageCurrent = QPoint(Clamp(ip.x(), 0, image.width()), Clamp(ip.y(), 0, image.height()));
  cropTool_.clientCurrent = QPoint(p.x() + dx, p.y() + dy);
  if (dx != 0 || dy != 0) {
    const QPoint s = ScrollPosition();
    // The first clamp uses the shown size, and ScrollTo then holds the value to the bar maximum.
    ScrollTo(QPoint(Clamp(s.x() + dx, 0, shown.width()), Clamp(s.y() + dy, 0, shown.height())));
  }
  cropRect_ = Between(cropTool_.imageStart, cropTool_.imageCurrent);
  // State 2 makes paintEvent draw the growing rectangle.
  doc_->SetCropState(2);
  viewport()->update();
  MirrorCropToPartner();
}

void CBelvAppView::CropRelease() {
  const bool wasActive = cropTool_.active;
  cropTool_.active = false;
  const QRect r = Between(cropTool_.imageStart, cropTool_.imageCurrent);
  // Only a rectangle with area becomes ready (state 3, which the dialog reads as "OK crops");
  // anything else returns to waiting.
  if (wasActive && r.width() > 0 && r.height() > 0) {
    doc_->SetCropState(3);
    if (doc_->cropDialogState) doc_->cropDialogState(3);
    cropRect_ = r;
    MirrorCropToPartner();
  } else {
    doc_->SetCropState(1);
    if (doc_->cropDialogState) doc_->cropDialogState(1);
  }
  viewport()->update();
  // Focus goes to the pane's top-level window once the drag ends.
  if (QWidget* w = window()) w->setFocus();
}

void CBelvAppView::MirrorCropToPartner() {
  if (!doc_) return;
  // Only pair display has a partner; the partner must hold an image, and the rectangle is scaled
  // to its size.
  const int partner = doc_->PartnerView(viewIndex_);
  CBelvAppView* other = partner >= 0 ? doc_->View(partner) : nullptr;
  if (!other || other->ImageState() != kImageLoaded) return;
  other->SetCropRect(MirrorRect(cropRect_, dib_.GetDIBSize(), other->Dib().GetDIBSize()));
}

// ---- keys and wheel ---------------------------------------------------------------

bool CBelvAppView::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Tab is caught here because QWidget::event uses Tab for focus moves before keyPressEvent sees
    // it. Tab walks the layout's panes, and tabbedOut is emitted after the last one.
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
      if (doc_ && !doc_->ActivateNextView(viewIndex_)) emit tabbedOut(viewIndex_);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

void CBelvAppView::keyPressEvent(QKeyEvent* event) {
  const bool image = imageState_ == kImageLoaded;
  const bool pages = doc_ && doc_->Total() > 0;
  const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
  switch (event->key()) {
    case Qt::Key_PageUp:
      // Paging goes through commands rather than the document, so it is handled like the menu
      // entries.
      if (image || pages) emit commandRequested(cmd::kPrevPage);
      return;
    case Qt::Key_PageDown:
      if (image || pages) emit commandRequested(cmd::kNextPage);
      return;
    case Qt::Key_Home:
      if (pages) doc_->GoToPage(1);
      return;
    case Qt::Key_End:
      if (pages) doc_->GoToPage(doc_->Total());
      return;
    case Qt::Key_Plus:
      // Only the keypad's plus and minus zoom; the main keyboard's keys do nothing here.
      if (image && keypad) emit commandRequested(cmd::kZoomIn);
      return;
    case Qt::Key_Minus:
      if (image && keypad) emit commandRequested(cmd::kZoomOut);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (!image) return;
      const QPoint s = ScrollPosition();
      const int h = horizontalScrollBar()->singleStep(), v = verticalScrollBar()->singleStep();
      const QPoint d = event->key() == Qt::Key_Left    ? QPoint(-h, 0)
                       : event->key() == Qt::Key_Right ? QPoint(h, 0)
                       : event->key() == Qt::Key_Up    ? QPoint(0, -v)
                                                       : QPoint(0, v);
      // An arrow scrolls one single step (16 pixels, set in the constructor); ScrollTo clamps the
      // value and stores it.
      ScrollTo(s + d);
      return;
    }
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void CBelvAppView::wheelEvent(QWheelEvent* event) {
  // The base class does the scrolling; then the pane is activated and its scroll is stored.
  QAbstractScrollArea::wheelEvent(event);
  emit clicked(viewIndex_);
  StoreViewState();
}

}  // namespace view
