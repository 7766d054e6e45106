/*
 * Pure geometry for the document view: zoom steps and fits, centring, pointer-to-image mapping,
 * magnifying to a rectangle, mirroring a rectangle between sizes, and the pan thumbnail's sizes,
 * view rectangle and resize. Zoom values are in kUnitZoom units. Products are taken in 64 bits
 * before dividing, and results that could exceed int are capped.
 */
#include "view/view_geometry.h"

#include <algorithm>
#include <cstdint>

namespace view {

int ZoomInStep(int z, int stepPercent) noexcept {
  if (z >= kMaxZoom) return z;
  // Each step adds 100 times stepPercent zoom units, capped at kMaxZoom; a value already at or
  // past the cap is returned as is.
  return int(std::min<int64_t>(int64_t(z) + 100 * int64_t(stepPercent), kMaxZoom));
}

int ZoomOutStep(int z, int stepPercent) noexcept {
  if (z <= kMinZoom) return z;
  return int(std::max<int64_t>(int64_t(z) - 100 * int64_t(stepPercent), kMinZoom));
}

int FitZoom(FitKind kind, QSize image, QSize client) noexcept {
  // An image with no area gives kUnitZoom. A negative client size counts as 0.
  if (image.width() <= 0 || image.height() <= 0) return kUnitZoom;
  const int64_t zx = int64_t(std::max(0, client.width())) * kUnitZoom / image.width();
  const int64_t zy = int64_t(std::max(0, client.height())) * kUnitZoom / image.height();
  // kWidth fits the width and kLength the height; any other kind takes the smaller of the two, so
  // the whole image fits. A client of 800x600 and an image of 1600x1000 give half of kUnitZoom.
  int64_t z = kind == FitKind::kWidth ? zx : kind == FitKind::kLength ? zy : std::min(zx, zy);
  return int(std::min<int64_t>(z, INT32_MAX));
}

// An odd remainder goes to the leading side: client 101 and shown 50 give 26.
int CentredOffset(int client, int shown) noexcept { return shown <= client ? (client - shown + 1) / 2 : 0; }

namespace {
bool OnAxis(int v, int client, int shown) {
  // An image at least as large as the client covers every coordinate on that axis.
  if (shown >= client) return true;
  const int offset = (client - shown + 1) / 2;
  return offset <= v && v < offset + shown;
}
}  // namespace

bool OnImage(QPoint p, QSize client, QSize shown) noexcept {
  if (shown.isEmpty()) return false;
  return OnAxis(p.x(), client.width(), shown.width()) && OnAxis(p.y(), client.height(), shown.height());
}

QPoint ClientToImage(QPoint p, QSize client, QSize shown, QSize image, QPoint scroll) noexcept {
  if (shown.width() <= 0) return {};
  // Equal sizes give offset 0, as in CentredOffset. Example: client 800, shown 400 and image 1600
  // give ox 200 and f 4, so x 300 maps to 400.
  const int ox = shown.width() < client.width() ? (client.width() - shown.width() + 1) / 2 : 0;
  const int oy = shown.height() < client.height() ? (client.height() - shown.height() + 1) / 2 : 0;
  // One ratio for both axes: the width's.
  const double f = double(image.width()) / shown.width();
  return {int((p.x() + scroll.x() - ox) * f), int((p.y() + scroll.y() - oy) * f)};
}

MagnifyResult Magnify(const QRect& rect, QSize client, int zoom, QPoint topLeft, QPoint bottomRight) noexcept {
  MagnifyResult r;
  const int rw = rect.width(), rh = rect.height();
  if (rw <= 0 || rh <= 0 || zoom <= 0) return r;
  // The longer side of the rectangle sets the zoom: a 200x100 rectangle in an 800-wide client at
  // zoom Z gives 4Z. An empty rectangle or a zero zoom returns the result unchanged.
  int64_t z = rw > rh ? int64_t(client.width()) * zoom / rw : int64_t(client.height()) * zoom / rh;
  z = std::min<int64_t>(z, kMaxZoom);  // no lower limit: the rectangle only ever enlarges
  const int64_t l = int64_t(topLeft.x()) * z / kUnitZoom, t = int64_t(topLeft.y()) * z / kUnitZoom;
  const int64_t rr = int64_t(bottomRight.x()) * z / kUnitZoom, b = int64_t(bottomRight.y()) * z / kUnitZoom;
  const int64_t sw = rr - l, sh = b - t;
  int64_t sx = l, sy = t;
  // Scrolls so that the middle of the scaled span lies at the middle of the client, never below 0.
  if (client.width() > sw) sx = std::max<int64_t>(0, l + (sw + 1) / 2 - client.width() / 2);
  if (client.height() > sh) sy = std::max<int64_t>(0, t + (sh + 1) / 2 - client.height() / 2);
  r.changed = true;
  r.zoom = int(z);
  r.scroll = QPoint(int(std::min<int64_t>(sx, INT32_MAX)), int(std::min<int64_t>(sy, INT32_MAX)));
  return r;
}

QRect MirrorRect(const QRect& rect, QSize from, QSize to) noexcept {
  if (from.width() <= 0 || from.height() <= 0) return {};
  auto sx = [&](int v) { return int(int64_t(v) * to.width() / from.width()); };
  auto sy = [&](int v) { return int(int64_t(v) * to.height() / from.height()); };
  // Right and bottom as exclusive edges, as the rectangle was dragged.
  const int l = sx(rect.left()), t = sy(rect.top());
  // Example: rect (10,20) 30x40 mapped from 100x100 to 200x50 gives (20,10) 60x20.
  const int r = sx(rect.left() + rect.width()), b = sy(rect.top() + rect.height());
  return QRect(QPoint(l, t), QSize(r - l, b - t));
}

PanSizes PanLayout(int longerSide, QSize image, int longest) noexcept {
  PanSizes s;
  longest = std::max(longest, kPanMinSide);
  // longest is first raised to kPanMinSide, so this clamp always has a valid range. Image 400x300
  // with side 200 gives 200x150. A zero image side counts as 1.
  s.longerSide = std::min(std::max(longerSide, kPanMinSide), longest);
  const int64_t w = std::max(1, image.width()), h = std::max(1, image.height());
  const int64_t side = s.longerSide;
  auto sized = [&](int64_t longer) {
    if (w > h) return QSize(int(longer), int(longer * h / w));
    if (w == h) return QSize(int(longer), int(longer));
    return QSize(int(longer * w / h), int(longer));
  };
  s.thumbnail = sized(side);
  s.minimum = sized(kPanMinSide);
  s.maximum = sized(longest);
  return s;
}

QRect PanRect(QSize thumbnail, QSize shown, QSize client, QPoint scroll) noexcept {
  const int tw = thumbnail.width(), th = thumbnail.height();
  const int W = shown.width(), H = shown.height();
  // When the view shows the whole image, the rectangle is the whole thumbnail.
  if (W <= client.width() && H <= client.height()) return QRect(0, 0, tw, th);
  int left = 0, right = tw, top = 0, bottom = th;
  if (client.width() < W && W > 0) {
    left = scroll.x() == 0 ? 0 : int(int64_t(tw) * scroll.x() / W);
    // Example: tw 200, W 2000, scroll 500 and client 800 give left 50 and width 80.
    right = left + int(int64_t(tw) * client.width() / W);
  }
  if (client.height() < H && H > 0) {
    top = scroll.y() == 0 ? 0 : int(int64_t(th) * scroll.y() / H);
    bottom = top + int(int64_t(th) * client.height() / H);
  }
  return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

// A size below the minimum or above the maximum snaps to exactly that size. Otherwise one side is
// derived from the other using the minimum's ratio: side edges derive the height from the width,
// and the other edges derive the width from the height. Left or top edges keep the right or bottom
// fixed. extra is the frame decoration, subtracted before scaling and added back after.
QRect PanResize(int edge, const QRect& proposed, QSize extra, QSize minimum, QSize maximum) noexcept {
  int l = proposed.left(), t = proposed.top();
  int r = l + proposed.width(), b = t + proposed.height();
  const int fw = r - l, fh = b - t;
  const int ew = extra.width(), eh = extra.height();
  const bool movesLeft = edge == kEdgeLeft || edge == kEdgeTopLeft || edge == kEdgeBottomLeft;
  const bool movesTop = edge == kEdgeTop || edge == kEdgeTopLeft || edge == kEdgeTopRight;
  auto exactly = [&](QSize s) {
    const int w = s.width() + ew, h = s.height() + eh;
    if (movesLeft) l = r - w; else r = l + w;
    if (movesTop) t = b - h; else b = t + h;
  };
  const int mw = std::max(1, minimum.width()), mh = std::max(1, minimum.height());
  if (fw < mw + ew || fh < mh + eh) {
    exactly(minimum);
  } else if (fw > maximum.width() + ew || fh > maximum.height() + eh) {
    exactly(maximum);
  } else {
    switch (edge) {
      case kEdgeLeft:
      case kEdgeRight: b = t + eh + int(int64_t(mh) * (fw - ew) / mw); break;
      case kEdgeTop:
      case kEdgeBottom: r = l + ew + int(int64_t(mw) * (fh - eh) / mh); break;
      case kEdgeTopLeft:
      case kEdgeBottomLeft: l = r - ew - int(int64_t(mw) * (fh - eh) / mh); break;
      case kEdgeTopRight:
      case kEdgeBottomRight: r = l + ew + int(int64_t(mw) * (fh - eh) / mh); break;
      default: break;
    }
  }
  return QRect(QPoint(l, t), QSize(r - l, b - t));
}

}  // namespace view
