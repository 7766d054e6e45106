// CBelvAppView: one page pane. It owns the image object of the page it
// shows and draws it at its displayed size, centred while it is smaller
// than the client area and scrolled otherwise; an empty pane draws nothing
// and has no scroll range. Exactly one pane is active; a mouse press on a
// pane asks for it to become the active one.
//
// Display state: zoom (ZoomIn/ZoomOut/SetZoomValue), actual size and the
// three fits; each stores its mode, zoom and scroll position in the view's
// slot of the working file model, so a page side comes back as it was left.
//
// Mouse tools (the document's tool mode): the scroll tool drags the image,
// the magnify tool zooms a dragged rectangle to fill the pane, the crop
// tool drags the crop rectangle (mirrored to the partner pane of a pair).
//
// GUI thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

#include "model/vexo_dib.h"
#include "view/view_geometry.h"

class CBelvAppDoc;

namespace view {

// The caption of scanned image n of a scan: n itself, or in pairs the
// pair's number, with "-C" on its companion (odd n).
QString ScanCaption(int n, bool pairs);

// The scroll tool's drag state.
struct CScrollTool {
  QPoint last;
  bool dragging = false;
};

// The magnify tool's rectangle (client coordinates, normalized).
struct CRectTool {
  QPoint start, current;
  QRect rect;
  bool dragging = false;
  static constexpr int kPenWidth = 2;
};

// The crop rectangle's drag state.
struct CCropRectTool {
  bool active = false;
  QPoint clientStart, clientCurrent;
  QPoint imageStart, imageCurrent;
  QSize shownSize, imageSize;  // taken when the drag begins
  QRect Result() const { return QRect(imageStart, imageCurrent).normalized().adjusted(0, 0, -1, -1); }
};

class CBelvAppView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kImageNone = -1;
  static constexpr int kImageLoaded = 1;
  static constexpr int kViewCount = 8;

  // viewIndex 0 … 7: 0–3 the top row of the pane grid, 4–7 the bottom row.
  explicit CBelvAppView(int viewIndex, QWidget* parent = nullptr);
  ~CBelvAppView() override;

  // The document whose model, tool mode and pan window the pane uses (null:
  // a bare pane, as the layout tests use it).
  void SetDocument(CBelvAppDoc* doc) noexcept { doc_ = doc; }

  int ViewIndex() const noexcept { return viewIndex_; }

  // The visible page number shown (1-based; 0 none).
  int Page() const noexcept { return page_; }
  void SetPage(int page) noexcept { page_ = page; }

  // kImageNone or kImageLoaded.
  int ImageState() const noexcept { return imageState_; }
  CVexoDIB& Dib() noexcept { return dib_; }
  const CVexoDIB& Dib() const noexcept { return dib_; }

  // Loads page (1-based) of a file; on failure the image object reports it
  // (message 7) and the pane is empty. Returns 1 or 0.
  int LoadImage(const std::string& path, int page);
  // Empties the pane.
  void ClearImage();
  // After the image object changed (loaded, taken from the scanner, zoomed,
  // fitted): takes its state, adjusts the scroll range, repaints.
  void ImageChanged();

  // Refreshes the pane from its slot: loads the slot's image, sets the
  // caption and applies the page side's stored display state.
  void Refresh();
  // Applies a stored display state (mode kViewMode*, zoom, scroll).
  void ApplyDisplayState(int mode, int zoom, QPoint scroll);

  // A scanned image arriving: sequence number n of this scan; pairs: the
  // caption is the page and "-C" for odd n. Returns 1 or 0 (reported).
  int SetScanDIBObject(const void* dib, size_t size, int n, bool pairs);
  int SetScanJPEGObject(const void* data, size_t size, int n, bool pairs);

  // ---- zoom and fit (each stores the display state in the slot) ----------
  int CurrentZoom() const noexcept;
  void SetZoomValue(int zoom);
  void ZoomIn(int stepPercent);
  void ZoomOut(int stepPercent);
  void ActualSize();
  void Fit(FitKind kind);

  // Scroll position (0 along an axis where the image fits).
  QPoint ScrollPosition() const;
  // Scrolls, clamped; stores the position and moves the pan rectangle.
  void ScrollTo(QPoint position);
  // Writes the current mode, zoom and scroll position into the slot.
  void StoreViewState();

  // Where the image's top-left corner is drawn, in viewport coordinates.
  QPoint ImageOrigin() const;

  // The caption label shown in the pane's header.
  const QString& Caption() const noexcept { return caption_; }
  void SetCaption(const QString& caption);

  bool IsActive() const noexcept { return active_; }
  void SetActive(bool active);

  // Area-averaged reduction of grey and colour images (on by default).
  bool Halftone() const noexcept { return halftone_; }
  void SetHalftone(bool halftone);

  // The crop rectangle in image pixels (empty: none).
  const QRect& CropRect() const noexcept { return cropRect_; }
  void SetCropRect(const QRect& rect);

  // The tools' state, for the document and tests.
  const CRectTool& MagnifyTool() const noexcept { return rectTool_; }
  const CScrollTool& ScrollTool() const noexcept { return scrollTool_; }
  const CCropRectTool& CropTool() const noexcept { return cropTool_; }
  void CancelCropTool() noexcept { cropTool_.active = false; }

 signals:
  // A mouse button went down on the pane (or the wheel turned over it).
  void clicked(int viewIndex);
  void captionChanged(int viewIndex, const QString& caption);
  // A key asks the main window for a command (Page Up/Down, keypad +/−).
  void commandRequested(uint32_t command);
  // The right button was released: the page pop-up at a screen point.
  void popupRequested(QPoint globalPos);
  // Tab past the last pane of the layout.
  void tabbedOut(int viewIndex);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // What the two SetScan… share once the image is set (ok) or refused.
  int ShowScanned(bool ok, int n, bool pairs);
  void UpdateScrollRange();
  void SetShownSize(QSize size, QPoint keepFraction);
  void StoreState(int mode, int zoom);
  void NotifyPan(int mode);
  int ToolMode() const;
  int CropState() const;
  bool PointOnImage(QPoint p) const;
  QPoint PointToImage(QPoint p) const;
  void SetToolCursor(QPoint p, bool buttonHeld);
  // tools
  void MagnifyPress(QPoint p);
  void MagnifyFollow(QPoint p);
  void MagnifyRelease(QPoint p);
  void ScrollPress(QPoint p);
  void ScrollFollow(QPoint p);
  void ScrollRelease(QPoint p);
  void CropPress(QPoint p);
  void CropFollow(QPoint p, bool onImage);
  void CropRelease();
  void MirrorCropToPartner();

  const int viewIndex_;
  CBelvAppDoc* doc_ = nullptr;
  int page_ = 0;
  int imageState_ = kImageNone;
  CVexoDIB dib_;
  QString caption_;
  bool active_ = false;
  bool halftone_ = true;
  QRect cropRect_;
  bool buttonHeld_ = false;
  int viewMode_ = 4;  // kViewModeFitWindow
  CScrollTool scrollTool_;
  CRectTool rectTool_;
  CCropRectTool cropTool_;
};

}  // namespace view
