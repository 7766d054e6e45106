// CBelvAppDoc: the document of the main window. It holds the page counters
// of the working file (the pages themselves live in the working file
// model), the separation layout, view order and pair display, the mouse
// tool mode and crop state, and the pan window; it runs the commands that
// act on the working file as a whole: opening, closing, paging, Go To Page,
// the number of views and their order, and zoom or fit for one view or all.
//
// The eight panes belong to the main window; the document reaches them
// through PaneHost.
//
// GUI thread only.
#pragma once

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/file_saver.h"
#include "model/vexo_file_info.h"
#include "view/belv_pan_wnd.h"
#include "view/view_geometry.h"

namespace view {
class CBelvAppView;
class CBelvPanWnd;

// What the main window offers the document.
class PaneHost {
 public:
  virtual ~PaneHost() = default;
  virtual CBelvAppView* Pane(int index) const = 0;  // 0 … 7
  // Shows and lays out the panes of a separation layout.
  virtual void ArrangePanes(int layout) = 0;
  virtual int ActivePane() const = 0;  // −1: none
  virtual void SetActivePane(int pane) = 0;
};

// Cursors the tools use, in the application's order.
enum class ToolCursor { kArrow = 0, kMagnify, kSizeAll, kScroll, kScrollDrag, kWait, kCross };
}  // namespace view

class CBelvAppDoc : public QObject, public ViewLayoutOwner {
  Q_OBJECT

 public:
  static constexpr int kLayouts = 7;
  static constexpr int kToolCrop = 0, kToolMagnify = 1, kToolScroll = 2;

  explicit CBelvAppDoc(CVEXOFileInfo& model, QObject* parent = nullptr);
  ~CBelvAppDoc() override;

  CVEXOFileInfo& Model() noexcept { return model_; }
  const CVEXOFileInfo& Model() const noexcept { return model_; }
  void SetHost(view::PaneHost* host);
  view::CBelvAppView* View(int index) const;

  // ---- counters -------------------------------------------------------------
  int Total() const noexcept { return total_; }
  int FirstPage() const noexcept { return firstPage_; }
  void SetCounters(int total, int firstPage) noexcept {
    total_ = total;
    firstPage_ = firstPage;
  }
  // Empties the document and the model, deactivates the active view and
  // closes the pan window (remembering that it was open).
  void Clear();

  // ---- layout ---------------------------------------------------------------
  int SeparationLayout() const noexcept override { return layout_; }
  bool PairDisplay() const noexcept override { return pairDisplay_; }
  // Pages shown as main and companion pairs (a two-stream scan); pairs
  // need two panes, so one view becomes two.
  void SetPairDisplay(bool pairs);
  int Layout() const noexcept { return layout_; }
  int Order() const noexcept { return order_; }  // 1 horizontal, 0 vertical
  // Start-up: the stored layout and order, without refreshing anything.
  void RestoreLayout(int layout, int order);
  static int ViewsOfLayout(int layout) noexcept;
  // Pages per screen (views, halved while pairs are shown).
  int Step() const noexcept;

  // ---- settings the views use --------------------------------------------------
  void SetZoomStep(int percent) noexcept { zoomStep_ = percent; }
  int ZoomStep() const noexcept { return zoomStep_; }
  void SetDisplayOptions(bool halftone, bool grayScale);
  bool GrayScale() const noexcept { return grayScale_; }
  void SetCursors(std::array<QCursor, 7> cursors) { cursors_ = std::move(cursors); }
  const QCursor& Cursor(view::ToolCursor which) const { return cursors_[size_t(which)]; }

  // ---- commands -------------------------------------------------------------
  // Opens the files (the dialog's or the command line's), after the caller
  // finished the working file. pairs: with their "-C" companions. Returns 1
  // when anything opened.
  int OpenChosenFiles(const std::vector<std::string>& paths, bool pairs);
  // Shows the working file again after the model reopened it (after a save).
  void ShowReopened(const CVEXOFileInfo::Reopened& reopened);
  // Close: the working file is finished by the caller; the document empties.
  void CloseDocument();
  void RefreshViews();
  void NextPage();
  void PrevPage();
  // Shows the screen holding page (clamped to 1 … total) and activates the
  // view showing the side given (0: the active view's side). refresh: the
  // views are refreshed even when the screen stays (after an edit).
  void GoToPage(int page, int side = 0, bool refresh = false);
  // The active view's page (0 without one).
  int ActivePage() const;
  void SetViewCount(int views);
  void SetOrder(int order);
  // Zoom and fit: the active view, or every view showing an image.
  void ForEachTarget(bool all, const std::function<void(view::CBelvAppView&)>& fn);
  // Tab: the view after `from` in layout order; false past the last one.
  bool ActivateNextView(int from);
  void ActivateView(int index);
  int ActiveView() const;  // the active pane showing a page, −1

  // ---- page edits (the active view's page; both sides of a pair) -------------
  // What edits read: the compression settings, the JPEG quality and the
  // free-space margin in megabytes.
  void SetEditSettings(const SaveSettings& settings, int compDiskSpaceMb) noexcept {
    editSettings_ = settings;
    compDiskSpaceMb_ = compDiskSpaceMb;
  }
  const SaveSettings& EditSettings() const noexcept { return editSettings_; }
  // Turns the page by angle hundredths of a degree into new edit files. 1
  // when turned; 0 after a refused check or a reported failure.
  int RotateActivePage(int angle);
  // The angle a typed value gives (degrees, two decimals), 0 for none.
  static int RotationOfTyped(double degrees) noexcept;
  int DeleteActivePage();
  // The crop mode: views drag a crop rectangle until EndCrop.
  void BeginCrop();
  void EndCrop();
  // Crops the active page (and its partner) to the dragged rectangle. 1
  // when cropped; 0 for a rectangle covering the whole image, or after a
  // reported failure.
  int CropActivePage();
  // Undoes the last edit; its kind, or kUndoNone.
  int UndoLastEdit();

  // ---- tools ----------------------------------------------------------------
  int ToolMode() const noexcept { return toolMode_; }
  void SetToolMode(int mode) noexcept { toolMode_ = mode; }
  int CropState() const noexcept { return cropState_; }
  void SetCropState(int state) noexcept { cropState_ = state; }
  // The crop command's dialog follows the crop state (1 waiting, 3 set).
  std::function<void(int)> cropDialogState;
  void ClearCropRects();
  // Paging, deleting, rotating and undoing return a running crop to waiting.
  void ResetRunningCrop();
  // The partner view of a pair (−1 none).
  int PartnerView(int view) const;

  // ---- pan window -----------------------------------------------------------
  view::CBelvPanWnd* PanWnd() const noexcept { return pan_.data(); }
  bool PanShown() const noexcept { return !pan_.isNull(); }
  void TogglePanWindow(QWidget* owner);
  void ClosePanWindow();
  bool PanWasOpen() const noexcept { return panWasOpen_; }
  // A view's notification: mode 0 repaint, 1 move the rectangle in place.
  void NotifyPan(const view::CBelvAppView& view, int mode);
  void ReattachPan(view::CBelvAppView& view);

 signals:
  // The views were refreshed (a new screen, layout or working file).
  void viewsRefreshed();
  // Other files, or none, make up the working file (the file list refills).
  void workingFileChanged();
  // The layout number changed (the frame stores it and updates its menus).
  void layoutChanged(int layout);
  void panToggled(bool open);

 private:
  void SetLayout(int layout);
  void SaveScrollStates();
  void ActivateSide(int page, int side);

  CVEXOFileInfo& model_;
  view::PaneHost* host_ = nullptr;
  int total_ = 0;
  int firstPage_ = 0;
  int layout_ = 0;
  int order_ = 1;
  bool pairDisplay_ = false;
  int toolMode_ = kToolScroll;
  int cropState_ = 0;
  int zoomStep_ = 10;
  bool halftone_ = true;
  bool grayScale_ = false;
  std::array<QCursor, 7> cursors_{QCursor(Qt::ArrowCursor), QCursor(Qt::CrossCursor), QCursor(Qt::SizeAllCursor),
                                  QCursor(Qt::OpenHandCursor), QCursor(Qt::ClosedHandCursor),
                                  QCursor(Qt::WaitCursor), QCursor(Qt::CrossCursor)};
  SaveSettings editSettings_;
  int compDiskSpaceMb_ = 1;
  QPointer<view::CBelvPanWnd> pan_;
  bool panWasOpen_ = false;
};
