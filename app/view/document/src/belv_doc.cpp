// CBelvAppDoc: opening, paging, layouts, zoom targets, tools and the pan
// window.
#include "view/belv_doc.h"

#include <algorithm>
#include <filesystem>

#include "ZoImgFileIO.h"

#include "view/belv_app_view.h"
#include "view/belv_pan_wnd.h"

// The document registers itself with the model, and the destructor unregisters it, so the model
// never keeps a pointer to a destroyed document.
CBelvAppDoc::CBelvAppDoc(CVEXOFileInfo& model, QObject* parent) : QObject(parent), model_(model) {
  model_.SetLayoutOwner(this);
}

CBelvAppDoc::~CBelvAppDoc() {
  // An open pan window is deleted at once here, not later.
  if (!pan_.isNull()) delete pan_.data();
  model_.SetLayoutOwner(nullptr);
}

void CBelvAppDoc::SetHost(view::PaneHost* host) {
  host_ = host;
  if (!host_) return;
  // Every pane the host provides is tied to this document.
  for (int i = 0; i < kViewCount; ++i)
    if (view::CBelvAppView* v = host_->Pane(i)) v->SetDocument(this);
}

view::CBelvAppView* CBelvAppDoc::View(int index) const { return host_ ? host_->Pane(index) : nullptr; }

void CBelvAppDoc::Clear() {
  total_ = 0;
  firstPage_ = 0;
  model_.Clear();
  if (host_) host_->SetActivePane(-1);
  // Records whether the pan window was open before closing it.
  panWasOpen_ = !pan_.isNull();
  ClosePanWindow();
}

// ---- layout -----------------------------------------------------------------------

int CBelvAppDoc::ViewsOfLayout(int layout) noexcept {
  // Layout 0 shows one view, 1 and 2 show two, 3 and 4 show four, 5 and 6 show eight; any other
  // value counts as one.
  static constexpr int kViews[kLayouts] = {1, 2, 2, 4, 4, 8, 8};
  return layout >= 0 && layout < kLayouts ? kViews[layout] : 1;
}

int CBelvAppDoc::Step() const noexcept {
  const int views = ViewsOfLayout(layout_);
  // Pages move forward per screen; in pair display each page takes two panes, so layout 5 moves by
  // 4 and layout 0 by max(1, 0) = 1.
  return pairDisplay_ ? std::max(1, views / 2) : views;
}

void CBelvAppDoc::RestoreLayout(int layout, int order) {
  // Any order other than 0 becomes 1.
  order_ = order == 0 ? 0 : 1;
  SetLayout(std::clamp(layout, 0, kLayouts - 1));
}

void CBelvAppDoc::SetLayout(int layout) {
  layout_ = std::clamp(layout, 0, kLayouts - 1);
  if (host_) host_->ArrangePanes(layout_);
  emit layoutChanged(layout_);
}

void CBelvAppDoc::SetDisplayOptions(bool halftone, bool grayScale) {
  halftone_ = halftone;
  // Halftone is applied to the panes now; gray scale is only stored and read by each pane's next
  // Refresh.
  grayScale_ = grayScale;
  for (int i = 0; i < kViewCount; ++i)
    if (view::CBelvAppView* v = View(i)) v->SetHalftone(halftone);
}

// ---- opening and closing ------------------------------------------------------------

int CBelvAppDoc::OpenChosenFiles(const std::vector<std::string>& paths, bool pairs) {
  // Clear first closes the pan window and empties the model and counters.
  Clear();
  const int ok = pairs ? model_.OpenFilePairs(paths, true, false) : model_.OpenFiles(paths, true);
  pairDisplay_ = pairs;
  // A pair takes two panes: one view is not enough.
  if (pairs && layout_ == 0) SetLayout(order_ == 1 ? 1 : 2);
  // On failure the panes are emptied with zero counters, and the working-file signal is still
  // emitted.
  if (!ok || model_.Total() <= 0) {
    SetCounters(0, 0);
    RefreshViews();
    emit workingFileChanged();
    return 0;
  }
  SetCounters(model_.Total(), 1);
  model_.FillViewSlots(1);
  RefreshViews();
  emit workingFileChanged();
  // In pair display page 1 is activated on side 1; otherwise any side is taken.
  ActivateSide(1, pairs ? 1 : 0);
  return 1;
}

void CBelvAppDoc::ShowReopened(const CVEXOFileInfo::Reopened& reopened) {
  if (reopened.result != 1 || model_.Total() <= 0) {
    SetCounters(0, 0);
    RefreshViews();
    emit workingFileChanged();
    return;
  }
  pairDisplay_ = reopened.pairs;
  if (pairDisplay_ && layout_ == 0) SetLayout(order_ == 1 ? 1 : 2);
  // The views show what the model holds now, even on the same screen.
  const int page = std::clamp(reopened.page, 1, model_.Total());
  SetCounters(model_.Total(), model_.FirstPageOfScreen(page));
  model_.FillViewSlots(firstPage_);
  // FillViewSlots may settle on another first page, so it is read back from the model; PrevPage,
  // NextPage and GoToPage do the same.
  firstPage_ = model_.FirstPage();
  RefreshViews();
  emit workingFileChanged();
  ActivateSide(page, pairDisplay_ ? reopened.side : 0);
}

void CBelvAppDoc::SetPairDisplay(bool pairs) {
  pairDisplay_ = pairs;
  if (pairs && layout_ == 0) SetLayout(order_ == 1 ? 1 : 2);
}

void CBelvAppDoc::CloseDocument() {
  Clear();
  pairDisplay_ = false;
  RefreshViews();
  emit workingFileChanged();
}

void CBelvAppDoc::RefreshViews() {
  for (int i = 0; i < kViewCount; ++i)
    if (view::CBelvAppView* v = View(i)) v->Refresh();
  emit viewsRefreshed();
}

// ---- paging --------------------------------------------------------------------------

void CBelvAppDoc::SaveScrollStates() {
  // Each loaded pane's scroll goes into the model before the slots are refilled and the panes
  // reload.
  for (int i = 0; i < kViewCount; ++i)
    if (view::CBelvAppView* v = View(i); v && v->ImageState() == view::CBelvAppView::kImageLoaded)
      v->StoreViewState();
}

int CBelvAppDoc::ActiveView() const {
  if (!host_) return -1;
  const int pane = host_->ActivePane();
  const view::CBelvAppView* v = View(pane);
  // A focused pane with no page counts as no active view (−1).
  return v && v->Page() > 0 ? pane : -1;
}

int CBelvAppDoc::ActivePage() const {
  const int v = ActiveView();
  return v >= 0 ? model_.Slot(v).page : 0;
}

void CBelvAppDoc::ActivateSide(int page, int side) {
  if (!host_) return;
  // The view showing that page, on the side asked for when there is a choice.
  int found = -1;
  // The first pane showing the page is kept as a fallback. Side 0 takes it, and a matching side
  // replaces it: page 3 in slots 2 (side 1) and 3 (side 2), asked with side 2, gives slot 3. If no
  // slot shows the page, the active pane becomes −1.
  for (int i = 0; i < kViewCount; ++i) {
    const VEXO_VIEW_SLOT_INF& slot = model_.Slot(i);
    if (slot.page != page) continue;
    if (found < 0) found = i;
    if (side == 0 || slot.side == side) {
      found = i;
      break;
    }
  }
  host_->SetActivePane(found);
}

void CBelvAppDoc::NextPage() {
  const int step = Step();
  // Total 10, step 4: from first page 5 the next screen starts at 9; from 9 it would be 13, so
  // nothing happens.
  if (total_ <= 0 || firstPage_ + step > total_) return;
  const int active = ActiveView();
  const int side = active >= 0 ? model_.Slot(active).side : 0;
  const int offset = active >= 0 ? model_.Slot(active).page - firstPage_ : 0;
  SaveScrollStates();
  ResetRunningCrop();
  firstPage_ += step;
  model_.FillViewSlots(firstPage_);
  firstPage_ = model_.FirstPage();
  RefreshViews();
  (void)offset;
  // The view that shows the same side of the new first page becomes active.
  ActivateSide(firstPage_, pairDisplay_ ? side : 0);
}

void CBelvAppDoc::PrevPage() {
  if (total_ <= 0 || firstPage_ <= 1) return;
  const int active = ActiveView();
  const int side = active >= 0 ? model_.Slot(active).side : 0;
  SaveScrollStates();
  ResetRunningCrop();
  // Moving back never starts before page 1.
  firstPage_ = std::max(1, firstPage_ - Step());
  model_.FillViewSlots(firstPage_);
  firstPage_ = model_.FirstPage();
  RefreshViews();
  ActivateSide(firstPage_, pairDisplay_ ? side : 0);
}

void CBelvAppDoc::GoToPage(int page, int side, bool refresh) {
  if (total_ <= 0) return;
  page = std::clamp(page, 1, total_);
  if (side == 0) {
    const int active = ActiveView();
    // Side 0 keeps the active pane's side in pair display.
    side = active >= 0 && pairDisplay_ ? model_.Slot(active).side : 0;
  }
  const int first = model_.FirstPageOfScreen(page);
  ResetRunningCrop();
  // Panes reload only when asked, when the page is on another screen, or when no view is active;
  // otherwise only the activation moves.
  if (refresh || first != firstPage_ || ActiveView() < 0) {
    SaveScrollStates();
    firstPage_ = first;
    model_.FillViewSlots(firstPage_);
    firstPage_ = model_.FirstPage();
    RefreshViews();
  }
  ActivateSide(page, side);
}

// ---- layouts ---------------------------------------------------------------------------

void CBelvAppDoc::SetViewCount(int views) {
  if (ViewsOfLayout(layout_) == views) return;
  // 2, 4 and 8 views map to k = 1, 2, 3 and any other count to layout 0. Order 1 takes the odd
  // layout 2k − 1, order 0 the even 2k: four views in order 0 give layout 4.
  const int k = views == 2 ? 1 : views == 4 ? 2 : views == 8 ? 3 : 0;
  const int layout = k == 0 ? 0 : (order_ == 1 ? 2 * k - 1 : 2 * k);
  const int active = ActiveView();
  const int page = active >= 0 ? model_.Slot(active).page : firstPage_;
  const int side = active >= 0 && pairDisplay_ ? model_.Slot(active).side : 0;
  SaveScrollStates();
  SetLayout(layout);
  if (total_ > 0 && page > 0) {
    const int n = Step();
    // The first page is aligned to the step: page 7 with step 4 gives (6 / 4) × 4 + 1 = 5.
    firstPage_ = layout == 0 ? page : (page - 1) / n * n + 1;
    model_.FillViewSlots(firstPage_);
    firstPage_ = model_.FirstPage();
  }
  RefreshViews();
  if (total_ > 0 && page > 0) ActivateSide(page, side);
}

void CBelvAppDoc::SetOrder(int order) {
  order = order == 0 ? 0 : 1;
  if (order_ == order) return;
  const int active = ActiveView();
  const int page = active >= 0 ? model_.Slot(active).page : 0;
  const int side = active >= 0 && pairDisplay_ ? model_.Slot(active).side : 0;
  order_ = order;
  if (layout_ != 0) {
    SaveScrollStates();
    // Swaps between a layout pair of the same view count: 3 and 4 give 3 in order 1 and 4 in order
    // 0. In layout 0 only the order is stored.
    SetLayout(order == 1 ? (layout_ + 1) / 2 * 2 - 1 : (layout_ + 1) / 2 * 2);
    if (total_ > 0) model_.FillViewSlots(firstPage_);
    RefreshViews();
    if (page > 0) ActivateSide(page, side);
  }
}

void CBelvAppDoc::ForEachTarget(bool all, const std::function<void(view::CBelvAppView&)>& fn) {
  // With all false, only the active pane is used. With all true, every visible pane holding an
  // image is used.
  if (!all) {
    if (view::CBelvAppView* v = View(ActiveView())) fn(*v);
    return;
  }
  for (int i = 0; i < kViewCount; ++i)
    if (view::CBelvAppView* v = View(i); v && v->isVisible() && v->ImageState() == view::CBelvAppView::kImageLoaded)
      fn(*v);
}

// The panes of each layout in the order Tab walks them (the layout's page order).
namespace {
constexpr int kTab0[] = {0};
constexpr int kTab1[] = {0, 1};
constexpr int kTab2[] = {0, 4};
constexpr int kTab3[] = {0, 1, 4, 5};
constexpr int kTab4[] = {0, 4, 1, 5};
constexpr int kTab5[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr int kTab6[] = {0, 4, 1, 5, 2, 6, 3, 7};
// Unknown layouts walk pane 0 alone.
std::span<const int> TabOrder(int layout) {
  switch (layout) {
    case 1: return kTab1;
    case 2: return kTab2;
    case 3: return kTab3;
    case 4: return kTab4;
    case 5: return kTab5;
    case 6: return kTab6;
    default: return kTab0;
  }
}
}  // namespace

bool CBelvAppDoc::ActivateNextView(int from) {
  const std::span<const int> order = TabOrder(layout_);
  const auto it = std::find(order.begin(), order.end(), from);
  // False when the pane is not in the layout's list or is its last; the caller then emits
  // tabbedOut.
  if (it == order.end() || it + 1 == order.end()) return false;
  ActivateView(*(it + 1));
  return true;
}

void CBelvAppDoc::ActivateView(int index) {
  if (!host_) return;
  host_->SetActivePane(index);
  if (view::CBelvAppView* v = View(index)) v->setFocus(Qt::TabFocusReason);
}

// ---- tools --------------------------------------------------------------------------------

void CBelvAppDoc::ResetRunningCrop() {
  // Only a running crop is reset: it goes back to waiting with every rectangle cleared, and the
  // dialog is told.
  if (cropState_ == 0) return;
  cropState_ = 1;
  ClearCropRects();
  if (cropDialogState) cropDialogState(1);
}

void CBelvAppDoc::ClearCropRects() {
  for (int i = 0; i < kViewCount; ++i)
    if (view::CBelvAppView* v = View(i)) {
      v->SetCropRect(QRect());
      v->CancelCropTool();
    }
}

int CBelvAppDoc::PartnerView(int view) const {
  // No partner outside pair display or for an index outside the panes.
  if (!pairDisplay_ || view < 0 || view >= kViewCount) return -1;
  return model_.Slot(view).partnerView;
}

// ---- pan window ---------------------------------------------------------------------------

void CBelvAppDoc::TogglePanWindow(QWidget* owner) {
  // A second toggle closes the window; a new one opens only when a view is active.
  if (!pan_.isNull()) {
    ClosePanWindow();
    return;
  }
  view::CBelvAppView* v = View(ActiveView());
  if (!v) return;
  auto* pan = new view::CBelvPanWnd(owner);
  pan_ = pan;
  // The panToggled(false) signal also fires when the window is destroyed by another path.
  connect(pan, &QObject::destroyed, this, [this] { emit panToggled(false); });
  pan->Attach(*v);
  NotifyPan(*v, 0);
  pan->PlaceAtOwner();
  pan->show();
  emit panToggled(true);
}

void CBelvAppDoc::ClosePanWindow() {
  if (pan_.isNull()) return;
  view::CBelvPanWnd* pan = pan_.data();
  // The pointer is cleared before deleteLater so that NotifyPan and ReattachPan stop reaching the
  // window at once.
  pan_.clear();
  pan->hide();
  pan->deleteLater();
  emit panToggled(false);
}

void CBelvAppDoc::NotifyPan(const view::CBelvAppView& v, int mode) {
  if (pan_.isNull() || v.ImageState() != view::CBelvAppView::kImageLoaded) return;
  // The window's Update ignores notices from panes other than its attached one.
  pan_->Update(v.ViewIndex(), mode, v.Dib().GetShowDIBSize(), v.viewport()->size(), v.ScrollPosition());
}

void CBelvAppDoc::ReattachPan(view::CBelvAppView& v) {
  if (pan_.isNull() || v.ImageState() != view::CBelvAppView::kImageLoaded) return;
  pan_->Attach(v);
}

// ---- page edits -------------------------------------------------------------------

int CBelvAppDoc::RotationOfTyped(double degrees) noexcept {
  // Hundredths of a degree, rounded half away from zero: 90.5 gives 9050. Negative angles wrap by
  // adding 36000: −90 gives 27000, and 360 or −360 gives 0.
  int angle = int(degrees * 100 + (degrees < 0 ? -0.5 : 0.5));  // two decimals, exactly
  if (angle < 0) angle += 36000;
  return angle == 0 || angle == 36000 || angle == -36000 ? 0 : angle;
}

namespace {

// Writes image, the changed page of view v, into a new edit file in the
// type the page keeps (edit files are the working file's scratch: no flush).
// The file's number, or −1 after a reported failure.
int WriteEditFile(CVEXOFileInfo& model, const view::CBelvAppView& v, CVexoDIB& image, const SaveSettings& settings) {
  const VEXO_VIEW_SLOT_INF& slot = model.Slot(v.ViewIndex());
  int bits = 0;
  // The source page's type and bit depth choose the edit file's write type, together with the
  // image's own bit count.
  const int sourceType = CDIB::GetPageFileType(slot.path, slot.pageInPath);
  CDIB::GetImageFileAttributes(slot.path, slot.pageInPath, &bits, nullptr, nullptr, nullptr, nullptr, nullptr);
  std::string path;
  const int number = model.NewEditFile(&path);
  zoimg::NoSyncPerWrite noSync;
  image.SetJpegQuality(settings.jpegQuality);
  if (!image.Write2File(path, EditWriteType(settings, sourceType, bits, image.GetDIBitCount()))) {
    CVexoDIB::ShowError();
    std::error_code ec;
    // A failed write removes the partial file; the error_code form keeps remove from throwing.
    std::filesystem::remove(path, ec);
    return -1;
  }
  return number;
}

// Rotates one view's image into a new edit file; its number, or −1 after a
// reported failure (the view shows its page unchanged again).
int RotateInto(CVEXOFileInfo& model, view::CBelvAppView& v, int angle, const SaveSettings& settings) {
  // The pane's own image is rotated in place, so a failure reloads the page with Refresh.
  if (!v.Dib().RotateImage(angle, 0, 0)) {
    CVexoDIB::ShowError();
    v.Refresh();
    return -1;
  }
  const int number = WriteEditFile(model, v, v.Dib(), settings);
  if (number < 0) v.Refresh();
  return number;
}

}  // namespace

int CBelvAppDoc::RotateActivePage(int angle) {
  const int active = ActiveView();
  view::CBelvAppView* v = View(active);
  // No active pane or an angle of 0 does nothing and returns 0.
  if (!v || angle == 0) return 0;
  ResetRunningCrop();
  const int partner = PartnerView(active);
  view::CBelvAppView* pv = View(partner);
  if (pv && pv->ImageState() != view::CBelvAppView::kImageLoaded) pv = nullptr;
  if (!model_.CheckBeforeEdit(active, pv ? partner : -1, &v->Dib(), pv ? &pv->Dib() : nullptr, compDiskSpaceMb_))
    return 0;
  // The pane is stored as fit-to-window with zoom 0, so later loads show the turned page fitted.
  model_.SetViewState(active, kViewModeFitWindow, 0, 0, 0);
  const int number = RotateInto(model_, *v, angle, editSettings_);
  // A failed main rotation returns before any undo record. A failed partner rotation leaves
  // partnerNumber at −1, and the edit is recorded without the partner.
  if (number < 0) return 0;
  const int partnerNumber = pv ? RotateInto(model_, *pv, angle, editSettings_) : -1;
  model_.SaveUndo(active, kUndoRotateCrop);
  model_.SetPageEdit(active, kUndoRotateCrop, number, pv ? partner : -1, partnerNumber);
  // The panes already hold the turned images: fitted again, not reloaded.
  for (view::CBelvAppView* shown : {v, partnerNumber >= 0 ? pv : nullptr}) {
    if (!shown) continue;
    shown->ImageChanged();
    shown->Fit(view::FitKind::kWindow);
  }
  emit viewsRefreshed();
  return 1;
}

int CBelvAppDoc::DeleteActivePage() {
  const int active = ActiveView();
  if (active < 0 || !model_.CanDeletePage(active)) return 0;
  ResetRunningCrop();
  const int page = model_.Slot(active).page;
  const int partner = PartnerView(active);
  model_.SaveUndo(active, kUndoDelete);
  // The undo record is saved before the delete is tried.
  if (!model_.DeletePage(active, partner)) return 0;
  SetCounters(model_.Total(), firstPage_);
  // The same page number is shown again, or the new last page when the deleted page was last; the
  // forced refresh reloads the panes.
  GoToPage(std::min(page, total_), 0, true);
  emit workingFileChanged();
  return 1;
}

int CBelvAppDoc::UndoLastEdit() {
  int pageToShow = 0;
  const int kind = model_.Undo(&pageToShow);
  if (kind == kUndoNone) return kind;
  ResetRunningCrop();
  SetCounters(model_.Total(), firstPage_);
  // Rotate, crop and replace undos refill the same screen and keep the active pane; other kinds go
  // to the model's page, at least 1.
  if (kind == kUndoRotateCrop || kind == kUndoReplace) {
    const int active = ActiveView();
    model_.FillViewSlots(firstPage_);
    RefreshViews();
    if (active >= 0 && host_) host_->SetActivePane(active);
  } else {
    GoToPage(std::max(1, pageToShow), 0, true);
  }
  emit workingFileChanged();
  return kind;
}

void CBelvAppDoc::BeginCrop() {
  toolMode_ = kToolCrop;
  cropState_ = 1;
  ClearCropRects();
}

void CBelvAppDoc::EndCrop() {
  cropState_ = 0;
  toolMode_ = kToolScroll;
  ClearCropRects();
  for (int i = 0; i < kViewCount; ++i)
    if (view::CBelvAppView* v = View(i)) v->viewport()->update();
}

namespace {

// Crops one view's image into a new edit file; its number, or −1 after a
// reported failure.
int CropInto(CVEXOFileInfo& model, view::CBelvAppView& v, const QRect& rect, const SaveSettings& settings) {
  CVexoDIB cropped;
  // The copy shares the pane's image, so the crop changes only the copy and the pane still shows
  // the uncropped page until the refresh.
  if (!cropped.ShareImage(v.Dib()) || !cropped.Crop(rect)) {
    CVexoDIB::ShowError();
    return -1;
  }
  return WriteEditFile(model, v, cropped, settings);
}

bool WholeImage(const view::CBelvAppView* v) {
  if (!v) return false;
  const QRect r = v->CropRect();
  // A rectangle from (0, 0) with the image's full size counts as the whole image; a missing pane
  // does not.
  return r.topLeft() == QPoint(0, 0) && r.size() == v->Dib().GetDIBSize();
}

}  // namespace

int CBelvAppDoc::CropActivePage() {
  const int active = ActiveView();
  view::CBelvAppView* v = View(active);
  if (!v || v->CropRect().width() <= 0 || v->CropRect().height() <= 0) return 0;
  const int partner = PartnerView(active);
  view::CBelvAppView* pv = View(partner);
  // The partner is cropped only if it holds an image and has a rectangle of its own.
  if (pv && (pv->ImageState() != view::CBelvAppView::kImageLoaded || pv->CropRect().isEmpty())) pv = nullptr;
  cropState_ = 1;
  // The whole image is no crop: nothing changes, not even the undo record.
  if (WholeImage(v) || WholeImage(pv)) {
    ClearCropRects();
    for (int i = 0; i < kViewCount; ++i)
      if (view::CBelvAppView* shown = View(i)) shown->viewport()->update();
    return 0;
  }
  // The undo record is saved before the edit files are written.
  model_.SaveUndo(active, kUndoRotateCrop);
  const int number = CropInto(model_, *v, v->CropRect(), editSettings_);
  if (number < 0) return 0;
  const int partnerNumber = pv ? CropInto(model_, *pv, pv->CropRect(), editSettings_) : -1;
  model_.SetPageEdit(active, kUndoRotateCrop, number, pv ? partner : -1, partnerNumber);
  ClearCropRects();
  // The panes reload so they show the new edit files, and the active pane is restored afterwards.
  model_.FillViewSlots(firstPage_);
  RefreshViews();
  if (host_) host_->SetActivePane(active);
  return 1;
}
