// CBelvPanWnd: the pan window (dialog 155). A small modeless window that
// shows the whole page of one view as a thumbnail, with the part the view
// shows marked by an inverted rectangle. Dragging the rectangle scrolls the
// view; every scroll, zoom or resize of the view moves the rectangle. Its
// size keeps the image's aspect ratio between 150 pixels and three quarters
// of the screen height along the longer side.
//
// CBelvPanWndDIB shows the attached view's image without owning or copying
// it (the image object library shares an image between objects).
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include "model/vexo_dib.h"
#include "view/belv_app_view.h"
#include "view/view_geometry.h"

namespace view {

class CBelvAppView;

class CBelvPanWndDIB : public CVexoDIB {
 public:
  // Refers to the view's image; the view keeps ownership.
  bool Borrow(const CDIB& image) noexcept { return ShareImage(image) != 0; }
  void Drop() noexcept { ClearDIBObject(); }
};

class CBelvPanWnd : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 155;

  explicit CBelvPanWnd(QWidget* owner);
  ~CBelvPanWnd() override;

  // Attaches to a view: borrows its image, lays the window out and
  // recomputes the rectangle. Returns 1.
  int Attach(CBelvAppView& view);
  // The view's notification (mode 0 repaint, 1 move the rectangle in
  // place). Returns 0 when index is not the attached view's.
  int Update(int index, int mode, QSize shown, QSize client, QPoint scroll);
  void ShowImage(bool show);

  int AttachedIndex() const noexcept { return attachedIndex_; }
  CBelvAppView* AttachedView() const noexcept { return view_.data(); }
  const QRect& Rect() const noexcept { return rect_; }
  QSize ThumbnailSize() const noexcept { return sizes_.thumbnail; }
  const PanSizes& Sizes() const noexcept { return sizes_; }
  // Places the window at the owner's top right.
  void PlaceAtOwner();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LayoutWindow();
  void RecomputeFromView(int mode);
  int LongestSide() const;

  CBelvPanWndDIB thumbnail_;
  bool imageShown_ = true;
  QPointer<CBelvAppView> view_;
  int attachedIndex_ = -1;
  PanSizes sizes_;
  QSize previousSize_;
  int longerSide_ = kPanMinSide;
  QRect rect_;
  bool firstPaint_ = true;
  bool dragging_ = false;
  bool overRect_ = false;
  QPoint grabPoint_, grabOffset_;
  bool laying_ = false;  // inside our own resize
};

}  // namespace view
