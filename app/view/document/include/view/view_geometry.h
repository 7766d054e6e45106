// The arithmetic of the page panes, the mouse tools and the pan window,
// as pure functions so that every rule is tested without windows:
//
//   zoom            ZoomInStep, ZoomOutStep, FitZoom, kMinZoom/kMaxZoom
//   panes           CentredOffset, ClientToImage, OnImage
//   magnify tool    Magnify
//   crop tool       MirrorRect
//   pan window      PanLayout, PanRect, PanResize
//
// Zoom values are hundredths of a percent (10000 = 100 %).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace view {

inline constexpr int kMinZoom = 100;     // 1 %
inline constexpr int kMaxZoom = 80000;   // 800 %
inline constexpr int kUnitZoom = 10000;  // 100 %

// Zoom In / Zoom Out from z by step percent; z itself when already at the limit.
int ZoomInStep(int z, int stepPercent) noexcept;
int ZoomOutStep(int z, int stepPercent) noexcept;

enum class FitKind { kWindow, kWidth, kLength };
// The zoom a fit gives for an image in a client area (not limited).
int FitZoom(FitKind kind, QSize image, QSize client) noexcept;

// Where an image of the shown extent starts along one axis of a client
// extent: centred while it fits, else 0.
int CentredOffset(int client, int shown) noexcept;

// Whether a client point lies on the drawn image.
bool OnImage(QPoint p, QSize client, QSize shown) noexcept;
// The image pixel under a client point (truncated toward zero; not clamped).
QPoint ClientToImage(QPoint p, QSize client, QSize shown, QSize image, QPoint scroll) noexcept;

struct MagnifyResult {
  bool changed = false;  // false: a click or a flat rectangle, nothing happens
  int zoom = 0;
  QPoint scroll;
};
// The magnify tool's release: rect (normalized, client coordinates) of a
// view whose stored zoom is zoom; topLeft / bottomRight are the rectangle's
// corners in image pixels.
MagnifyResult Magnify(const QRect& rect, QSize client, int zoom, QPoint topLeft, QPoint bottomRight) noexcept;

// A crop rectangle of an image of size from, shown on a partner image of
// size to (integer division per coordinate).
QRect MirrorRect(const QRect& rect, QSize from, QSize to) noexcept;

// Pan window sizes for an image of w × h pixels.
struct PanSizes {
  int longerSide = 150;  // after the limits
  QSize thumbnail, minimum, maximum;
};
inline constexpr int kPanMinSide = 150;
// longest: the largest allowed longer side ((screen height / 4) × 3).
PanSizes PanLayout(int longerSide, QSize image, int longest) noexcept;

// The visible part of a view in thumbnail pixels: thumbnail tw × th, the
// view's displayed size W × H, client cw × ch and scroll position.
QRect PanRect(QSize thumbnail, QSize shown, QSize client, QPoint scroll) noexcept;

// Edge codes of a frame being resized.
enum PanEdge { kEdgeLeft = 1, kEdgeRight, kEdgeTop, kEdgeTopLeft, kEdgeTopRight, kEdgeBottom, kEdgeBottomLeft,
               kEdgeBottomRight };
// Corrects a proposed frame rectangle: never below the minimum nor above
// the maximum thumbnail (plus the frame extra), else the image's aspect
// ratio kept (the minimum size gives the ratio).
QRect PanResize(int edge, const QRect& proposed, QSize extra, QSize minimum, QSize maximum) noexcept;

}  // namespace view
