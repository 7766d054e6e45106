// CMainFrame: creation, commands and their rules, bars, placement, the
// scanner interface's messages and closing.
#include "shell/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QShowEvent>
#include <algorithm>
#include <cstdio>

#include "BelvAplIF.h"
#include "model/vexo_file_info.h"
#include "platform/dynlib.h"
#include "platform/ini.h"
#include "platform/message_box.h"
#include "platform/message_channel.h"
#include "platform/paths.h"
#include "platform/document_open.h"
#include "platform/window_presence.h"
#include "res/menus.h"
#include "res/resource_module.h"
#include "shell/aplif_disk_checker.h"
#include "shell/app_cursors.h"
#include "shell/belv_app.h"
#include "view/belv_app_view.h"
#include "shell/splitter_wnd_ex.h"
#include "shell/toolbar_icons.h"
#include "shell/toolbars.h"
#include "view/belv_doc.h"
#include "view/go_to_page_dlg.h"
#include "view/file_list_bar.h"
#include "view/file_open_dlg.h"
#include "view/img_info_dlg.h"
#include "view/rotate_setting_dlg.h"
#include "view/image_crop_exec_dlg.h"
#include "view/blank_page_skip.h"
#include "view/image_print.h"
#include "scan/scan_naming.h"
#include "scan/scan_log.h"
#include "platform/disk.h"
#include <optional>
#include <filesystem>
#include "settings/app_setting_sheet.h"
#include "settings/user_patch_dlg.h"
#include <QPrinter>
#include "shell/shell_save_ui.h"
#include "shell/ext_hooks.h"
#include "view/file_save_dlg.h"
#include "view/file_list_bar.h"
#include "shell/frame_placement.h"
#include "message/message_presenter.h"

namespace {

// Loaded by name in Create; a missing library, entry point or data pointer makes Create fail, and
// InitInstance then ends start-up.
constexpr const char* kAplIFLibrary = "BelvAplIF.dll";
constexpr const char* kAplIFEntry = "AplIFGetGlobalDataPtr";
// Resource string and message ids used below: the file name and page status panes, the by-type
// scan naming entry, and the boxes of help, standby, naming, disk space and image-type checks.
constexpr uint32_t kIdsFileName = 111, kIdsPage = 112;
constexpr uint32_t kMsgHelpNoReader = 0x57, kMsgHelpFailed = 0x56, kMsgStandby = 0x7F;
constexpr uint32_t kIdsByImageType = 533;
constexpr uint32_t kMsgBadName = 0x38, kMsgLowDisk = 0x29;
constexpr uint32_t kMsgBadImageType = 0x4E, kMsgPdfImageType = 0x37, kMsgJpegImageType = 0x35;
// The title buffer of the frame holds 128 characters.
constexpr size_t kTitleChars = 127;
// Index of the View pop-up in the main menu; afterPopupUpdate acts only on this pop-up, on its
// items at positions 9 and 10.
constexpr int kViewPopup = 4;
// Room for the menus, the toolbars in one row and a page pane.
constexpr int kMinFrameWidth = 800, kMinFrameHeight = 600;

// The kIdsPage string is used as a printf format taking two ints, page then count; text beyond 63
// bytes is cut by snprintf.
QString PagePaneText(int page, int count) {
  char buf[64];
  std::snprintf(buf, sizeof buf, res::StringText(kIdsPage).c_str(), page, count);
  return QString::fromUtf8(buf);
}

}  // namespace

// The frame is not deleted on close: CBelvAppApp owns it through frame_ and destroys it in
// ExitInstance or when Create fails.
CMainFrame::CMainFrame(CBelvAppApp& app) : app_(app) {
  setObjectName(kWindowClass);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// Unregisters the message target and detaches everything the document or model keeps pointing at
// (disk checker, signal connections, pan window, host, saver), since the frame's members and
// children go away with it.
CMainFrame::~CMainFrame() {
  if (windowId_ != 0) platform::UnregisterMessageTarget(windowId_);
  if (diskChecker_) app_.Document().Model().SetDiskFreeChecker(nullptr);
  // The document outlives the frame: nothing of it may call back into a
  // frame being destroyed (the pan window is the frame's child).
  app_.Document().disconnect(this);
  app_.Document().ClosePanWindow();
  app_.Document().SetHost(nullptr);
  app_.Document().Model().SetSaver(nullptr);
}

bool CMainFrame::Create() {
  // The scanner interface, bound by name: without it there is no program.
  aplifLibrary_ = platform::DynamicLibrary::Load(kAplIFLibrary);
  if (!aplifLibrary_) return false;
  auto entry = aplifLibrary_->Function<CAplIFData* (*)()>(kAplIFEntry);
  if (!entry) return false;
  aplif_ = entry();
  if (!aplif_) return false;
  const std::string title = CBelvAppApp::Title();
  const std::string program = platform::ProgramFolder();
  int32_t status = 0;
  // The interface is initialized with the application title and the JobSet.ini and ScanSet.ini of
  // the program folder; status is not examined.
  aplif_->InitInstanceForVEXO(title.c_str(), 0, 1, 4, 0, (program + "JobSet.ini").c_str(),
                              (program + "ScanSet.ini").c_str(), &status);
  aplif_->SetHelpPath(app_.HelpFilePath().c_str());
  // The model consults this checker for free disk space; the destructor sets the model's pointer
  // back to null before the checker goes.
  diskChecker_ = std::make_unique<shell::AplIFDiskChecker>(aplif_);
  app_.Document().Model().SetDiskFreeChecker(diskChecker_.get());
  // The scanner used last, as the settings remember it.
  if (!app_.Settings().scannerName.empty()) aplif_->GetScannerID(app_.Settings().scannerName.c_str());

  // HandleMessage receives every message sent to this id, including the page events that
  // ScanCallback sends during a scan.
  windowId_ = static_cast<uint32_t>(winId());
  platform::RegisterMessageTarget(windowId_, [this](uint32_t m, uintptr_t w, intptr_t l) {
    return HandleMessage(m, w, l);
  });

  // Placement is applied before the menus and bars are built; a stored maximized state is
  // completed in showEvent.
  ApplyPlacement();
  BuildCommands();
  commands_.BuildMenuBar(menuBar(), res::kMenuMain);
  // Editing greys the View pop-up's Separation and Order sub-menus.
  commands_.afterPopupUpdate = [this](QMenu* popup, int top) {
    if (top != kViewPopup) return;
    const QList<QAction*> items = popup->actions();
    for (int position : {9, 10})
      if (position < items.size()) items[position]->setEnabled(Idle());
  };
  CreateBars();
  CreateStatusBar();
  // Restores the toolbar and dock layout saved by SaveBarState; it must follow CreateBars so the
  // bars it names already exist.
  LoadBarState();
  // The plug-in pop-up and bar appear only when the hooks offer a user function; the pop-up leaves
  // its unique_ptr when it is added to the menu bar.
  if (app_.Hooks().HasUserFunction()) {
    // The plug-in pop-up joins the menu bar under its own title.
    std::unique_ptr<QMenu> plugIn = commands_.BuildPopup(res::kMenuPlugIn, this);
    menuBar()->addMenu(plugIn.release());
  }
  plugInBar_->setVisible(app_.Hooks().HasUserFunction());

  // The title is exactly the application title: the single-instance check
  // of another start looks for it.
  QString windowTitle = QString::fromStdString(title);
  windowTitle.truncate(kTitleChars);
  setWindowTitle(windowTitle);
  presence_ = std::make_unique<platform::WindowPresence>(this, title);

  CBelvAppDoc& doc = app_.Document();
  doc.SetHost(this);
  doc.SetZoomStep(app_.Settings().zoomStep);
  doc.SetDisplayOptions(shell::DisplayHalftoneOn(app_.Settings()), app_.Settings().dispGrayScale);
  // A stored layout outside 0..6 is clamped, so 9 becomes 6 and -1 becomes 0; the order is passed
  // unchanged.
  doc.RestoreLayout(std::clamp(app_.Settings().viewSep, 0, 6), app_.Settings().viewOrder);
  // When the application has no cursor set, SetCursors is not called.
  if (const shell::CAppCursors* cursors = app_.Cursors()) {
    // The tools' pointers: the application's own pictures, the crosshair for cropping.
    using shell::AppCursor;
    doc.SetCursors({cursors->Get(AppCursor::kArrow), cursors->Get(AppCursor::kMagnify), cursors->Get(AppCursor::kSizeAll),
                    cursors->Get(AppCursor::kScroll), cursors->Get(AppCursor::kScrollDrag), cursors->Get(AppCursor::kWait),
                    QCursor(Qt::CrossCursor)});
  }
  // The default open dialog; OnFileOpen calls through openDialog, so another function can be put
  // in its place.
  openDialog = [this] { return RunOpenDialog(); };
  saveUi_ = std::make_unique<shell::ShellSaveUi>(this);
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The saver and the document's edit settings start from SaveSettingsNow(); OnSave, OnSavePageAs,
  // OnAppSetting and OnDeleteBlankPages refresh the saver's copy before use.
  saver_ = std::make_unique<CVEXOFileSaver>(*saveUi_, SaveSettingsNow());
  doc.Model().SetSaver(saver_.get());
  doc.SetEditSettings(SaveSettingsNow(), app_.Settings().compDiskSpace);
  // WireViews needs the splitter and the file list that CreateBars made.
  WireViews();

  // What the command line asked for runs as soon as the event loop starts.
  CBelvCmdLine& cmdLine = app_.CommandLine();
  // The named scan and naming settings are made current and the lists refilled, then the names are
  // cleared so they apply once only.
  if (cmdLine.RequestKind() == CBelvCmdLine::kRequestScan) {
    aplif_->SetCurSameName(APL_KIND_SCAN, app_.cmdScanSettingName.c_str());
    aplif_->SetCurSameName(APL_KIND_FILE_NAMING, app_.cmdJobSettingName.c_str());
    FillScanLists();
    app_.cmdScanSettingName.clear();
    app_.cmdJobSettingName.clear();
  }
  // Posted, not run: the command goes through the event queue and starts once exec() turns the
  // loop.
  if (const uint32_t command = shell::CmdLineStartCommand(cmdLine); command != 0) {
    PostCommand(command);
  }
  // Brings enable and check states and the status panes in line with the freshly wired document.
  commands_.Update();
  UpdateStatusPanes();
  return true;
}

// ---- commands -----------------------------------------------------------------

bool CMainFrame::JobMode() const noexcept { return app_.Settings().jobMode; }

// Unlike ActivePane, this gives -1 when the active pane shows no page (Page() of 0 or less), so
// rules and commands built on it treat an empty pane as no view.
int CMainFrame::ActiveView() const noexcept {
  if (!splitter_) return -1;
  const int pane = splitter_->ActiveView();
  const view::CBelvAppView* view = pane >= 0 ? splitter_->View(pane) : nullptr;
  return view && view->Page() > 0 ? pane : -1;
}

// Scanning is possible when idle and the interface reports the scan feature enabled for the
// current scanner id.
bool CMainFrame::ScanRule() const {
  return aplif_ && Idle() && aplif_->CheckEnableScannerID(aplif_->curScannerId, APL_FEATURE_SCAN, -1) != 0;
}

// Has a side effect: in job mode with the job's own scan setting, it makes that setting current
// and selects it in the scan bar's list, then disables the list command.
bool CMainFrame::ScanSettingListRule() {
  if (!aplif_ || !Idle() || aplif_->GetFileNamingSettingCnt() <= 0) return false;
  char name[APLIF_NAME_SIZE] = {};
  const bool ownSetting = aplif_->GetUseSpecifiedReadCond(name, sizeof name) != 0 && name[0] != '\0';
  if (ownSetting && JobMode()) {
    // The job's own scan setting is the current one, and the list shows it.
    if (scanBarEx_ && scanBarEx_->ScanSettingList()->currentText() != QString::fromUtf8(name)) {
      aplif_->SetCurSameName(APL_KIND_SCAN, name);
      scanBarEx_->SelectScanSetting(name);
    }
    return false;
  }
  return true;
}

// Each entry pairs an action with an enable rule and an optional check rule; lambdas hold model
// and doc by reference, which stays valid because the document outlives the frame.
void CMainFrame::BuildCommands() {
  auto idle = [this] { return Idle(); };
  auto page = [this] { return PageShown(); };
  auto always = shell::CommandTable::Rule{};
  const CVEXOFileInfo& model = app_.Document().Model();

  // Close and Crop are only on menus, which editing greys.
  commands_.Set(cmd::kSave, {[this] { OnSave(); }, [&model] { return model.Total() > 0; }, {}});
  commands_.Set(cmd::kSavePageAs, {[this] { OnSavePageAs(); }, [this, &model] {
                                     const int v = ActiveView();
                                     return v >= 0 && model.Slot(v).pageIndex >= 0;
                                   }, {}});
  commands_.Set(cmd::kPrintSetup, {[this] { view::RunPrintSetup(this, *printer_); }, always, {}});
  // Both print commands share one action and differ only in mode; they print from the active page
  // with the file list's side state, or -1 when there is no list.
  for (uint32_t id : {cmd::kPrintFit, cmd::kPrintActual}) {
    const int mode = id == cmd::kPrintFit ? view::kPrintFitPage : view::kPrintActualSize;
    commands_.Set(id, {[this, mode] {
                         CBelvAppDoc& doc = app_.Document();
                         view::PrintPages(this, doc.Model(), doc.ActivePage(), fileList_ ? fileList_->SideState() : -1,
                                          mode, *printer_);
                       },
                       page, {}});
  }
  commands_.Set(cmd::kExit, {[this] { close(); }, always, {}});

  commands_.Set(cmd::kScan, {[this] { OnScan(); }, [this] { return ScanRule(); }, {}});
  // prescan_ is set before OnScan reads it; OnScan clears it again on every path.
  commands_.Set(cmd::kPreScan, {[this] {
                                  prescan_ = true;
                                  OnScan();
                                },
                                [this] { return ScanRule(); }, {}});
  commands_.Set(cmd::kScanSetting, {[this] { aplif_->ScanSettingForAPL(); }, [this] { return ScanRule(); }, {}});
  commands_.Set(cmd::kScanSettingList,
                {[this] { aplif_->ScanSettingListDlg(); }, [this] { return ScanSettingListRule(); }, {}});
  // Toggles job mode in the settings; its enable rule repeats ScanRule's test and its check mark
  // follows JobMode().
  commands_.Set(cmd::kJob, {[this] { app_.Settings().jobMode = !app_.Settings().jobMode; },
                            [this] {
                              return aplif_ && Idle() &&
                                     aplif_->CheckEnableScannerID(aplif_->curScannerId, APL_FEATURE_SCAN, -1) != 0;
                            },
                            [this] { return JobMode(); }});
  // The interface's job dialog runs with the frame and bars disabled, and only when a scanner id
  // above 0 is current.
  commands_.Set(cmd::kJobSetting, {[this] {
                                     if (!aplif_ || aplif_->curScannerId <= 0) return;
                                     LockUI();
                                     aplif_->JobScanSetting();
                                     UnlockUI();
                                   },
                                   [this] { return aplif_ && aplif_->curScannerId > 0 && JobMode(); }, {}});
  commands_.Set(cmd::kJobSettingList,
                {[this] { aplif_->JobScanSettingListDlg(); },
                 [this] { return aplif_ && Idle() && aplif_->GetFileNamingSettingCnt() > 0 && JobMode(); }, {}});
  // The dialog is given toolkitUnit_, which OnAppSetting later passes to the settings sheet.
  commands_.Set(cmd::kUserControlSheet,
                {[this] { settings::RunUserPatchDlg(this, aplif_, &toolkitUnit_); }, [this] {
                   return aplif_ && Idle() &&
                          aplif_->CheckEnableScannerID(aplif_->curScannerId, APL_FEATURE_USER_SHEET, -1) != 0;
                 }, {}});

  // Undo, like page deletion and the rotations below, updates the commands afterwards because
  // their enable rules read the model's new state.
  commands_.Set(cmd::kUndo, {[this] {
                               app_.Document().UndoLastEdit();
                               commands_.Update();
                             },
                             [&model] { return model.HasUndo(); }, {}});
  commands_.Set(cmd::kCrop, {[this] { OnCrop(); }, [this] { return Idle() && PageShown(); }, {}});
  commands_.Set(cmd::kAboutImage, {[this] { ShowAboutImage(); }, page, {}});
  // The three fixed rotations pass 9000, 27000 and 18000 to RotateActivePage, with a wait cursor
  // during the edit.
  const struct {
    uint32_t id;
    int angle;
  } rotations[] = {{cmd::kRotate90, 9000}, {cmd::kRotateMinus90, 27000}, {cmd::kRotate180, 18000}};
  for (const auto& r : rotations) {
    const int angle = r.angle;
    commands_.Set(r.id, {[this, angle] {
                           QApplication::setOverrideCursor(Qt::WaitCursor);
                           app_.Document().RotateActivePage(angle);
                           QApplication::restoreOverrideCursor();
                           commands_.Update();
                         },
                         page, {}});
  }
  commands_.Set(cmd::kRotate, {[this] { OnRotateDialog(); }, page, {}});
  commands_.Set(cmd::kDeleteBlank, {[this] { OnDeleteBlankPages(); }, page, {}});
  commands_.Set(cmd::kReplaceScan, {[this] { OnReplaceScan(); }, [this] { return PageShown() && ScanRule(); }, {}});
  commands_.Set(cmd::kPanWindow, {[this] { app_.Document().TogglePanWindow(this); }, page,
                                  [this] { return app_.Document().PanShown(); }});

  CBelvAppDoc& doc = app_.Document();
  // A single view is refused while pairs are shown; its check mark follows layout 0.
  commands_.Set(cmd::kSeparation1, {[&doc] { doc.SetViewCount(1); }, [this] { return Idle() && !PairDisplay(); },
                                    [&doc] { return doc.Layout() == 0; }});
  const struct {
    uint32_t id;
    int views;  // layouts 2k−1 (horizontal) and 2k (vertical)
  } separations[] = {{cmd::kSeparation2, 2}, {cmd::kSeparation4, 4}, {cmd::kSeparation8, 8}};
  // Checked when the current layout has n views, whichever of its two orientations is in use.
  for (const auto& s : separations) {
    const int n = s.views;
    commands_.Set(s.id, {[&doc, n] { doc.SetViewCount(n); }, idle,
                         [&doc, n] { return CBelvAppDoc::ViewsOfLayout(doc.Layout()) == n; }});
  }
  // Order 1 is the horizontal command, 0 the vertical one.
  for (int order : {1, 0}) {
    commands_.Set(order == 1 ? cmd::kOrderHorizontal : cmd::kOrderVertical,
                  {[&doc, order] { doc.SetOrder(order); }, idle, [&doc, order] { return doc.Order() == order; }});
  }
  // Both insert commands need a shown page, a usable scanner and the model's consent for the
  // active view; they differ only in where the pages go.
  commands_.Set(cmd::kInsertPrev, {[this] { OnInsertScan(kInsertBefore); },
                                   [this, &model] { return PageShown() && ScanRule() && model.CanInsertPage(ActiveView()); },
                                   {}});
  commands_.Set(cmd::kInsertNext, {[this] { OnInsertScan(kInsertAfter); },
                                   [this, &model] { return PageShown() && ScanRule() && model.CanInsertPage(ActiveView()); },
                                   {}});
  commands_.Set(cmd::kDeletePage, {[this] {
                                     app_.Document().DeleteActivePage();
                                     commands_.Update();
                                   },
                                   [this, &model] { return PageShown() && model.CanDeletePage(ActiveView()); }, {}});
  commands_.Set(cmd::kScrollTool, {[&doc] { doc.SetToolMode(CBelvAppDoc::kToolScroll); }, idle,
                                    [&doc] { return doc.ToolMode() == CBelvAppDoc::kToolScroll; }});
  commands_.Set(cmd::kMagnifyTool, {[&doc] { doc.SetToolMode(CBelvAppDoc::kToolMagnify); }, idle,
                                     [&doc] { return doc.ToolMode() == CBelvAppDoc::kToolMagnify; }});

  // The document's commands.
  commands_.Set(cmd::kOpen, {[this] { OnFileOpen(); }, idle, {}});
  // Close is enabled while idle with any pages in the model.
  commands_.Set(cmd::kClose, {[this, &doc] {
                                // A save that could not be written keeps the working file.
                                if (!doc.Model().Finish(true)) return;
                                doc.CloseDocument();
                                commands_.Update();
                              },
                              [this, &model] { return Idle() && !model.Pages().empty(); }, {}});
  // Next page is enabled while the following screen starts within the total: with first page 5 and
  // 4 pages per screen, it needs a total of 9 or more.
  commands_.Set(cmd::kNextPage, {[&doc] { doc.NextPage(); }, [&doc, &model] {
                                   const int first = doc.FirstPage();
                                   return first >= 1 && first + model.PagesPerScreen() <= doc.Total();
                                 }, {}});
  commands_.Set(cmd::kPrevPage, {[&doc] { doc.PrevPage(); }, [&doc] { return doc.FirstPage() > 1; }, {}});
  commands_.Set(cmd::kGoTo, {[this] { OnGoToPage(); }, [&doc] { return doc.Total() > 1; }, {}});
  // The zoom actions take a view; each becomes a command through ForZoomTargets, enabled while a
  // page is shown.
  const struct {
    uint32_t id;
    std::function<void(view::CBelvAppView&)> fn;
  } zooms[] = {
      {cmd::kZoomIn, [&doc](view::CBelvAppView& v) { v.ZoomIn(doc.ZoomStep()); }},
      {cmd::kZoomOut, [&doc](view::CBelvAppView& v) { v.ZoomOut(doc.ZoomStep()); }},
      {cmd::kActualSize, [](view::CBelvAppView& v) { v.ActualSize(); }},
      {cmd::kFitWindow, [](view::CBelvAppView& v) { v.Fit(view::FitKind::kWindow); }},
      {cmd::kFitWidth, [](view::CBelvAppView& v) { v.Fit(view::FitKind::kWidth); }},
      {cmd::kFitLength, [](view::CBelvAppView& v) { v.Fit(view::FitKind::kLength); }},
  };
  for (const auto& z : zooms) {
    // The function is copied into the command's lambda because the zooms array ends with this
    // method.
    auto fn = z.fn;
    commands_.Set(z.id, {[this, fn] { ForZoomTargets(fn); }, page, {}});
  }
  commands_.Set(cmd::kAppSetting, {[this] { OnAppSetting(); }, always, {}});
  commands_.Set(cmd::kSelectScanner, {[this] {
                                        if (aplif_) aplif_->ScanSelectDlg();
                                      },
                                      always, {}});
  commands_.Set(cmd::kHelp, {[this] { OpenHelp(); }, always, {}});
  commands_.Set(cmd::kAbout, {[this] { app_.ShowAbout(); }, always, {}});
  commands_.Set(cmd::kPlugIn, {[this] { OnPlugIn(); }, [this] { return app_.Hooks().HasUserFunction(); }, {}});
}

// Stores the edit state and updates the commands at once, so the rules see it when OnCrop starts
// and when the crop finishes.
void CMainFrame::SetEditState(int state) {
  editState_ = state;
  commands_.Update();
}

int CMainFrame::Layout() const noexcept { return app_.Document().Layout(); }
int CMainFrame::Order() const noexcept { return app_.Document().Order(); }
bool CMainFrame::PairDisplay() const noexcept { return app_.Document().PairDisplay(); }
int CMainFrame::ToolMode() const noexcept { return app_.Document().ToolMode(); }

// ---- the panes ------------------------------------------------------------------

view::CBelvAppView* CMainFrame::Pane(int index) const { return splitter_ ? splitter_->View(index) : nullptr; }
void CMainFrame::ArrangePanes(int layout) {
  if (splitter_) splitter_->Arrange(layout);
}
int CMainFrame::ActivePane() const { return splitter_ ? splitter_->ActiveView() : -1; }
void CMainFrame::SetActivePane(int pane) {
  if (splitter_) splitter_->SetActiveView(pane);
}

// Connects each of the kPaneCount views to the frame, then the document, splitter and file list;
// Create calls it once.
void CMainFrame::WireViews() {
  CBelvAppDoc& doc = app_.Document();
  for (int i = 0; i < shell::CSplitterWndEx::kPaneCount; ++i) {
    view::CBelvAppView* v = splitter_->View(i);
    // Keys post their commands, as menu choices would arrive.
    connect(v, &view::CBelvAppView::commandRequested, this, [this](uint32_t command) {
      PostCommand(command);
    });
    connect(v, &view::CBelvAppView::popupRequested, this, &CMainFrame::ShowPagePopup);
    // Tab past the last pane: the file list when it shows, else the first pane.
    connect(v, &view::CBelvAppView::tabbedOut, this, [this, &doc] {
      if (fileList_ && fileList_->isVisible()) {
        fileList_->List()->setFocus(Qt::TabFocusReason);
      } else {
        doc.ActivateView(0);
      }
    });
  }
  // After the document refreshes its views, the status panes and command states follow.
  connect(&doc, &CBelvAppDoc::viewsRefreshed, this, [this] {
    UpdateStatusPanes();
    commands_.Update();
  });
  connect(&doc, &CBelvAppDoc::panToggled, this, [this] { commands_.Update(); });
  // The file list is refilled whenever the working file changes, in pair form when pairs are
  // shown.
  connect(&doc, &CBelvAppDoc::workingFileChanged, this, [this, &doc] { fileList_->Fill(doc.Model(), doc.PairDisplay()); });
  // Only a pane whose slot holds a page (page above 0) moves the file list's selection.
  connect(splitter_, &shell::CSplitterWndEx::activeViewChanged, this, [this, &doc](int pane) {
    if (pane >= 0 && doc.Model().Slot(pane).page > 0) fileList_->SelectForView(doc.Model(), pane, doc.PairDisplay());
  });
  view::CFileListDlgBarListCtrl* list = fileList_->List();
  // A chosen file resets a running crop to await a new rectangle and clears the rectangles; an
  // index outside the file list then stops there, and otherwise the file's first page shows, on
  // the chosen side only in pair display.
  connect(list, &view::CFileListDlgBarListCtrl::fileChosen, this, [this, &doc](int fileIndex, int side) {
    // A running crop waits for a new rectangle; the file's first page shows.
    if (doc.CropState() != 0) {
      doc.SetCropState(1);
      if (doc.cropDialogState) doc.cropDialogState(1);
    }
    doc.ClearCropRects();
    const auto& files = doc.Model().Files();
    if (fileIndex < 0 || fileIndex >= int(files.size())) return;
    doc.GoToPage(files[size_t(fileIndex)].firstPage, doc.PairDisplay() ? side : 0);
    fileList_->List()->setFocus();
    commands_.Update();
  });
  // With no active view (-1), focus goes to view 0.
  connect(list, &view::CFileListDlgBarListCtrl::focusToView, this, [&doc] { doc.ActivateView(std::max(0, doc.ActiveView())); });
  // Page keys pressed in the list run the page commands directly rather than posting them.
  connect(list, &view::CFileListDlgBarListCtrl::prevPage, this, [this] { commands_.Run(cmd::kPrevPage); });
  connect(list, &view::CFileListDlgBarListCtrl::nextPage, this, [this] { commands_.Run(cmd::kNextPage); });
  connect(list, &view::CFileListDlgBarListCtrl::firstPage, this, [&doc] { doc.GoToPage(1); });
  connect(list, &view::CFileListDlgBarListCtrl::lastPage, this, [&doc] { doc.GoToPage(doc.Total()); });
  // The pan window follows the active view.
  connect(splitter_, &shell::CSplitterWndEx::activeViewChanged, this, [this, &doc](int pane) {
    // activeViewChanged also reaches the handler connected in CreateBars and the file-list one
    // above; this one moves the pan window to the new pane when that pane exists.
    if (view::CBelvAppView* v = Pane(pane)) doc.ReattachPan(*v);
  });
}

// The page pop-up is built once and reused; commands are updated before each showing so its items
// reflect the current state.
void CMainFrame::ShowPagePopup(QPoint globalPos) {
  if (!pagePopup_) pagePopup_ = commands_.BuildPopup(res::kMenuPageEdit, this);
  commands_.Update();
  pagePopup_->popup(globalPos);
}

void CMainFrame::ForZoomTargets(const std::function<void(view::CBelvAppView&)>& fn) {
  // Ctrl held: every view; else the active one.
  const bool all = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
  // Ctrl is read at the moment the command runs, so a click with Ctrl held zooms every view.
  app_.Document().ForEachTarget(all, fn);
}

void CMainFrame::OnFileOpen() {
  CBelvAppDoc& doc = app_.Document();
  CBelvCmdLine& cmdLine = app_.CommandLine();
  // An open-files request from the command line is used once: Reset clears it so later Open
  // commands show the dialog.
  if (cmdLine.RequestKind() == CBelvCmdLine::kRequestOpenFiles) {
    // The command line's files open as single files, without a dialog.
    const std::vector<std::string> files = cmdLine.FileList();
    cmdLine.Reset();
    doc.OpenChosenFiles(files, false);
    commands_.Update();
    return;
  }
  if (openDialog) {
    // The working file is finished first; a save that fails leaves it open and no dialog appears.
    if (!doc.Model().Finish(true)) return;
    const int active = doc.ActiveView();
    // The side shown (1 when no view is active) and the active page are remembered so a cancelled
    // dialog reopens the same files at the same place.
    doc.Model().RememberFiles(active >= 0 ? doc.Model().Slot(active).side : 1, doc.ActivePage());
    const OpenChoice choice = openDialog();
    if (!choice.accepted) {
      doc.ShowReopened(doc.Model().ReopenFiles());
      commands_.Update();
      return;
    }
    doc.OpenChosenFiles(choice.paths, choice.pairs);
    commands_.Update();
  }
}

CMainFrame::OpenChoice CMainFrame::RunOpenDialog() {
  // Settings change only when the dialog is accepted, apart from the first default folder set
  // below.
  shell::AppSettings& settings = app_.Settings();
  // The first open starts in the program's Image folder.
  if (settings.openFilePath.empty()) settings.openFilePath = platform::ProgramFolder() + "Image";
  view::CBelvFileOpenDlg dialog(this);
  dialog.Init(view::StandardOpenFilters(), settings.openFileExt, settings.openFilePath,
              app_.Document().Model().WorkFolder());
  OpenChoice choice;
  if (dialog.exec() != QDialog::Accepted) return choice;
  settings.openFilePath = dialog.Folder();
  settings.openFileExt = dialog.TypeIndex();
  choice.accepted = true;
  choice.paths = dialog.Paths();
  // Pair mode 1 opens the chosen files as pairs.
  choice.pairs = dialog.PairMode() == 1;
  return choice;
}

void CMainFrame::ShowAboutImage() {
  const int v = ActiveView();
  if (v < 0) return;
  // ActiveView() of 0 or more means Pane(v) exists and shows a page.
  view::CBelvImgInfoDlg dialog(view::MakeImgInfoValues(app_.Document().Model(), v, Pane(v)->Dib()), this);
  dialog.exec();
}

SaveSettings CMainFrame::SaveSettingsNow() const {
  const shell::AppSettings& s = app_.Settings();
  SaveSettings out;
  // JPEG quality outside 1..100 becomes 75: 0 or 120 give 75, while 100 stays 100.
  out.jpegQuality = s.compJpegQ >= 1 && s.compJpegQ <= 100 ? s.compJpegQ : 75;
  out.compTiff1Bit = s.compTiff1BitBW;
  out.compTiff4Bit = s.compTiff4BitGR;
  out.compTiff8Bit = s.compTiff8BitGR;
  out.compTiff24Bit = s.compTiff24BitCLR;
  return out;
}

// Nothing happens with no pages. The active view's side, or 1, and the active page are remembered
// before Finish(false) writes, so the reopened files come back at the same place.
void CMainFrame::OnSave() {
  CBelvAppDoc& doc = app_.Document();
  CVEXOFileInfo& model = doc.Model();
  if (model.Total() <= 0) return;
  saver_->SetSettings(SaveSettingsNow());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int active = doc.ActiveView();
  model.RememberFiles(active >= 0 ? model.Slot(active).side : 1, doc.ActivePage());
  const bool saved = model.Finish(false);
  QApplication::restoreOverrideCursor();
  // Not written (a full disk …): every edit is still there for another try.
  if (!saved) return;
  doc.ShowReopened(model.ReopenFiles());
  commands_.Update();
}

// Saves a range of pages of one side under a new name; the working file stays open.
void CMainFrame::OnSavePageAs() {
  CBelvAppDoc& doc = app_.Document();
  CVEXOFileInfo& model = doc.Model();
  // The side the user looks at, as the file list tells it.
  const int sideState = fileList_ ? fileList_->SideState() : 0;
  // A negative side state from the file list means nothing is saved; side 2 is used only when
  // pairs are shown and the list reports 2, otherwise side 1.
  if (sideState < 0) return;
  const int side = doc.PairDisplay() && sideState == 2 ? 2 : 1;
  const int current = doc.ActivePage();
  if (current <= 0) return;
  shell::AppSettings& settings = app_.Settings();
  if (settings.saveAsFilePath.empty()) settings.saveAsFilePath = platform::ProgramFolder() + "Image";
  const std::string filter =
      "TIFF File (*.tif)|*.tif|PDF File (*.pdf)|*.pdf|Bitmap File (*.bmp)|*.bmp|Jpeg File (*.jpg)|*.jpg||";
  view::CBelvFileDialog dialog("tif", settings.saveAsFilePath + "/", filter, this);
  // The FactoryTest value from ScanOpt.ini, section Special, is passed to the dialog's page range
  // as a flag; a missing entry reads as 0.
  const bool factoryTest =
      platform::ini::ReadInt(platform::ProgramFolder() + "ScanOpt.ini", "Special", "FactoryTest", 0) != 0;
  dialog.EnablePageRange(1, doc.Total(), current, {0, 3, 1, 2}, factoryTest);
  dialog.SetWorkingFile(&model);
  // The stored type index is clamped to the four filter entries, 0..3.
  dialog.SelectFilterIndex(std::clamp(settings.saveAsFileExt, 0, 3));
  if (dialog.exec() != QDialog::Accepted) return;
  const std::string path = dialog.FinalPath();
  settings.saveAsFileExt = dialog.ChosenFilterIndex();
  // The next dialog starts in the folder of the path just chosen.
  settings.saveAsFilePath = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
  int from = current, to = current;
  // The range is the current page by default, every page for kRangeAll, or the dialog's From..To
  // for kRangePages.
  if (dialog.RangeChoice() == view::kRangeAll) {
    from = 1;
    to = doc.Total();
  } else if (dialog.RangeChoice() == view::kRangePages) {
    from = dialog.From();
    to = dialog.To();
  }
  saver_->SetSettings(SaveSettingsNow());
  model.SetPrintSide(side);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  saver_->SavePageAs(model, from, to, side, path);
  QApplication::restoreOverrideCursor();
}

view::CImageCropExecDlg* CMainFrame::CropDialog() const noexcept {
  return static_cast<view::CImageCropExecDlg*>(cropDialog_.data());
}

void CMainFrame::OnCrop() {
  CBelvAppDoc& doc = app_.Document();
  const int active = doc.ActiveView();
  // Only one crop dialog at a time, and only with an active view showing a page.
  if (active < 0 || cropDialog_) return;
  const int partner = doc.PartnerView(active);
  view::CBelvAppView* pv = partner >= 0 ? Pane(partner) : nullptr;
  // The partner pane joins the check only when its image is loaded; otherwise the check runs with
  // -1 and no second image.
  if (pv && pv->ImageState() != view::CBelvAppView::kImageLoaded) pv = nullptr;
  if (!doc.Model().CheckBeforeEdit(active, pv ? partner : -1, &Pane(active)->Dib(), pv ? &pv->Dib() : nullptr,
                                   app_.Settings().compDiskSpace))
    return;
  // Edit settings are refreshed from the current settings before the crop begins.
  doc.SetEditSettings(SaveSettingsNow(), app_.Settings().compDiskSpace);
  doc.BeginCrop();
  SetEditState(1);  // scanning and the other editing dialogs wait
  // The dialog is modeless and parented to the frame; its finishedCrop signal returns the edit
  // state to 0.
  auto* dialog = new view::CImageCropExecDlg(doc, this);
  cropDialog_ = dialog;
  connect(dialog, &view::CImageCropExecDlg::finishedCrop, this, [this] {
    SetEditState(0);
    commands_.Update();
  });
  cropDialog_->show();
}

// ---- scanning ----------------------------------------------------------------------

namespace {
// The frame that runs the scan in progress, for the interface's callback.
CMainFrame* g_scanFrame = nullptr;
}  // namespace

// The interface's page callback: the page event goes to the main window as
// a synchronous message; a refused page stops the scan.
int32_t CMainFrame::ScanCallback(const void* record) {
  // Static, since the interface calls a plain function; g_scanFrame is set only around
  // ScanExecForVEXO, so a call outside a scan, or with no record, answers -1.
  if (!g_scanFrame || !record) return -1;
  const auto* e = static_cast<const APLIF_PAGE_EVENT*>(record);
  ScanPageEvent event;
  if (e->fileReady != 0) {
    char file[APLIF_FILE_NAME_SIZE] = {};
    // The file name is asked for only when the event says a file is ready; otherwise the path
    // stays empty and OnScanPage refuses the page.
    if (g_scanFrame->aplif_->GetFileName(file, sizeof file) > 0) event.path = file;
  }
  event.attribute = e->attribute;
  event.fileType = e->fileType;
  event.pageInFile = e->pageInFile;
  // The event lives on this stack during the send; HandleMessage turns the pointer back into it
  // and hands it to OnScanPage.
  const intptr_t answer = platform::SendWindowMessage(g_scanFrame->windowId_, kMsgPageEvent, 0,
                                                      reinterpret_cast<intptr_t>(&event));
  // OnScanPage answering 0 becomes -1, which refuses the page; any other answer becomes 0.
  return answer == 0 ? -1 : 0;
}

intptr_t CMainFrame::OnScanPage(const ScanPageEvent& event) {
  CBelvAppDoc& doc = app_.Document();
  CVEXOFileInfo& model = doc.Model();
  // A page without a file is refused, which stops the scan.
  if (event.path.empty()) return 0;
  // Two streams: the companion file, named by the interface after the main one.
  if (event.attribute != 0) scanCompanionPath_ = event.path;
  // During a replace scan in pairs every page is accepted unchanged and OnReplaceScan builds the
  // edit afterwards; a single page is checked against the page's file type, saved for undo and
  // made the page's edit file.
  if (scanKind_ == ScanKind::kReplace) {
    // A pair is replaced as a whole once the scan is done.
    if (doc.PairDisplay()) return 1;
    // The sheet must suit the page's file; then it becomes the page.
    if (!model.CheckReplaceType(replaceView_, event.fileType)) {
      msg::Messages().ShowMessage(kMsgBadImageType, false);
      return 0;
    }
    model.SaveUndo(replaceView_, kUndoReplace);
    model.SetPageEdit(replaceView_, kUndoReplace, replaceEdit_, -1, -1);
    replaced_ = true;
    return 1;
  }
  if (scanKind_ == ScanKind::kInsert) {
    int newFile = 0;
    // Insert scans only add pages to the model; newFile is not used.
    return model.AddScanPage(event.path, event.attribute, event.fileType, &newFile) ? 1 : 0;
  }
  int newFile = 0;
  if (!model.AddScanPage(event.path, event.attribute, event.fileType, &newFile)) return 0;
  // scanPages_ counts page events, so in pairs each sheet counts twice.
  ++scanPages_;
  // The pane the page belongs in shows it at once, fitted; in pairs the
  // companion (odd events) is captioned "n-C" and its main page "n".
  view::CBelvAppView* pane = Pane(model.ScanPageView(event.attribute));
  if (pane) {
    const bool pairs = doc.PairDisplay();
    pane->LoadImage(event.path, std::max(1, event.pageInFile));
    // In pairs events 3 and 4 both show page 2, from (3-1)/2+1 and (4-1)/2+1; without pairs the
    // page number is the event count.
    pane->SetPage(pairs ? (scanPages_ - 1) / 2 + 1 : scanPages_);
    pane->Fit(view::FitKind::kWindow);
    pane->SetCaption(view::ScanCaption(scanPages_, pairs));
    // A page landing in view 0 starts a new screen, so every other pane is emptied.
    if (model.ScanPageView(event.attribute) == 0)
      for (int v = 1; v < shell::CSplitterWndEx::kPaneCount; ++v)
        if (view::CBelvAppView* other = Pane(v)) other->ClearImage();
  }
  // The counters grow with each page while the first page stays at least 1.
  doc.SetCounters(model.Total(), std::max(1, doc.FirstPage()));
  // The list is refilled only when the page opened a new file.
  if (newFile && fileList_) fileList_->Fill(model, doc.PairDisplay());
  // The page-end hook may stop the scan after this page.
  if (!prescan_ && CallHook(shell::CExtHooks::kPageEnd, event.path.c_str(), scanPages_, {}) == 0) return 0;
  // Reached unless the page-end hook answered 0; prescans never call the hook, and CallHook
  // answers 1 when no hook is loaded.
  return 1;
}

// Returns 1 without a call when the hook is not loaded. The record's file list points into the
// caller's strings, valid only during the call; the user-specified hook alone gets the two close
// flags.
int32_t CMainFrame::CallHook(int hook, const char* pageFile, int pageCount, const std::vector<std::string>& files,
                             int status, int32_t* closeDocument, int32_t* closeApplication) {
  void* fn = app_.Hooks().Function(shell::CExtHooks::Hook(hook));
  if (!fn) return 1;
  std::vector<const char*> list;
  for (const std::string& f : files) list.push_back(f.c_str());
  shell::HOOK_RECORD record{};
  record.eventKind = hook;
  record.mainWindow = windowId_;
  record.pageFile = pageFile;
  record.files = list.empty() ? nullptr : list.data();
  record.fileCount = int32_t(list.size());
  record.pageCount = pageCount;
  record.status = status;
  if (hook == shell::CExtHooks::kUserSpecified)
    return reinterpret_cast<shell::UserHookFn>(fn)(&record, closeDocument, closeApplication);
  return reinterpret_cast<shell::ScanHookFn>(fn)(&record);
}

std::vector<std::string> CMainFrame::OutputFiles() const {
  // Every file of the working file, the companion after its main file.
  std::vector<std::string> files;
  // Empty paths are skipped, so a file without a companion adds one entry.
  for (const VEXO_FILE_NAME_INF& file : app_.Document().Model().Files()) {
    if (!file.path.empty()) files.push_back(file.path);
    if (!file.path2.empty()) files.push_back(file.path2);
  }
  return files;
}

// While scanning, a sleep lock is held, described by the application title and the standby message
// text.
void CMainFrame::SetScanning(bool scanning) {
  scanning_ = scanning;
  if (scanning)
    sleepLock_.Acquire(app_.Title(),
                       msg::ComposeMessage(kMsgStandby, {}, msg::DetailPlacement::kAfterMessage, false).text);
  else
    sleepLock_.Release();
}

void CMainFrame::PostCommand(uint32_t command) {
  // Run once the event loop turns again, as a menu choice would arrive.
  QMetaObject::invokeMethod(this, [this, command] { commands_.Run(command); }, Qt::QueuedConnection);
}

// Runs plain, job, prescan and command-line scans: it finishes the working file, chooses the
// target, checks disk space and image type, empties the document and lets the interface deliver
// pages through ScanCallback, then shows the result, logs it and sets the exit status.
void CMainFrame::OnScan() {
  CBelvAppDoc& doc = app_.Document();
  CVEXOFileInfo& model = doc.Model();
  shell::AppSettings& settings = app_.Settings();
  // Copied before endScan clears prescan_, and recorded in the model at the end.
  const bool prescan = prescan_;
  CBelvCmdLine& cmdLine = app_.CommandLine();
  const bool fromCommandLine = cmdLine.RequestKind() == CBelvCmdLine::kRequestScan;
  // Another program started this scan: nobody is there to answer a box, so
  // every message goes to standard error with its answer.
  if (fromCommandLine) platform::SetUnattended(true);
  // Until the scan itself ran, a command-line scan that ends here did not scan.
  if (fromCommandLine) app_.SetExitStatus(CBelvAppApp::kExitScanCancelled);
  // endScan resets the per-scan state on each path after the callback is registered: prescan_ off,
  // the prescan noted in the model, unattended mode off and commands updated.
  auto endScan = [&] {
    prescan_ = false;
    model.SetLastScanWasPrescan(prescan);
    if (fromCommandLine) platform::SetUnattended(false);
    commands_.Update();
  };
  // If the callback cannot be registered, only prescan_ and unattended mode are reset; the exit
  // status stays at cancelled for a command-line scan.
  if (!aplif_ || aplif_->EntryEventFunc(&CMainFrame::ScanCallback, 0) < 0) {
    prescan_ = false;
    if (fromCommandLine) platform::SetUnattended(false);
    return;
  }
  const int active = doc.ActiveView();
  model.RememberFiles(active >= 0 ? model.Slot(active).side : 1, doc.ActivePage());
  // Mode 4 for a prescan, 2 in job mode, else 1; a prescan in job mode is still 4.
  const int mode = prescan ? 4 : JobMode() ? 2 : 1;
  // The current files are remembered above so each early exit below can reopen them with
  // ShowReopened.
  if (!model.Finish(true)) {
    endScan();
    return;
  }
  // The target: the naming dialog, or the working folder's scan output.
  std::string folder, name, extension;
  int32_t fileType = 0, digits = 0, initial = 0, multi = 1, overwrite = 0;
  if (fromCommandLine) {
    // The command line names the file; nobody is asked.
    // A relative name is taken from the folder the program was started in,
    // as a shell user means it.
    std::string scanFile = cmdLine.ScanFile();
    // A relative name resolves against the current directory: out/a.tif started in /work becomes
    // /work/out/a.tif.
    if (!scanFile.empty() && scanFile[0] != '/') scanFile = (std::filesystem::current_path() / scanFile).string();
    const scan::CommandLineTarget target =
        scan::CommandLineScanTarget(scanFile, cmdLine.ScanFileType(), platform::ProgramFolder());
    // An unusable name sets the failed status, shows the message, posts the command line's next
    // command if any and ends here.
    if (!target.valid) {
      app_.SetExitStatus(CBelvAppApp::kExitScanFailed);
      msg::Messages().ShowMessage(kMsgBadName, false);
      const uint32_t next = shell::FinishCmdLineScan(cmdLine);
      if (next != 0) PostCommand(next);
      endScan();
      return;
    }
    const std::filesystem::path out(target.path);
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    // For /work/out/a.tif the folder is /work/out/, the name a and the extension tif; a name
    // without extension passes an empty one.
    folder = out.parent_path().string() + "/";
    name = out.stem().string();
    extension = out.has_extension() ? out.extension().string().substr(1) : std::string();
    fileType = target.typeCode;
  } else if (prescan || mode == 2) {
    // Prescans and job scans write VEXO_TEMP.tif into the working folder with file type 0 and no
    // naming dialog.
    folder = model.WorkFolder();
    name = "VEXO_TEMP";
    extension = "tif";
  } else {
    // A cancelled naming dialog reopens the remembered files and ends.
    const ScanNaming naming = scanNamingDialog ? scanNamingDialog() : RunScanNamingDialog();
    if (!naming.accepted) {
      doc.ShowReopened(model.ReopenFiles());
      endScan();
      return;
    }
    folder = naming.folder;
    name = naming.name;
    extension = naming.extension;
    fileType = naming.fileType;
    digits = naming.digits;
    initial = naming.initialNumber;
    // Single-page output sets multi to 0, and the overwrite flag is passed only for single pages.
    multi = naming.singlePage ? 0 : 1;
    overwrite = naming.singlePage && naming.overwrite ? 1 : 0;
  }
  const SaveSettings comp = SaveSettingsNow();
  // The per-image-type file types from the settings go to the interface with the compression
  // settings.
  const EACH_FILETYPE types{settings.binFileType, settings.gr4FileType, settings.gr8FileType, settings.crFileType};
  if (aplif_->SetScanFileInfoForApl(folder.c_str(), name.c_str(), extension.c_str(), overwrite, fileType, digits,
                                    initial, comp.compTiff1Bit, comp.compTiff4Bit, comp.compTiff8Bit,
                                    comp.compTiff24Bit, comp.jpegQuality, &types, multi) < 0) {
    doc.ShowReopened(model.ReopenFiles());
    endScan();
    return;
  }
  // The folder is remembered only for mode 1, which includes non-job command-line scans.
  if (!prescan && mode == 1) settings.scanFilePath = folder;
  // Room on the disk of the scan folder, beyond the margin of the settings.
  const uint64_t threshold = uint64_t(std::max(0, settings.compDiskSpace)) * 1048576u;
  // Unknown free space shows a system error with errno, or EIO when errno is 0; free space at or
  // under the margin needs an OK from the low-disk message to go on.
  if (const std::optional<uint64_t> free = platform::FreeDiskBytes(folder); !free) {
    msg::Messages().SystemErrorBox(errno ? errno : EIO);
    doc.ShowReopened(model.ReopenFiles());
    endScan();
    return;
  } else if (*free <= threshold && msg::Messages().ShowMessage(kMsgLowDisk, folder, false) != msg::kResultOk) {
    doc.ShowReopened(model.ReopenFiles());
    endScan();
    return;
  }
  // The image type of the setting in force: the two-stream types deliver
  // main and companion pages, shown in pairs.
  const int32_t imageType = aplif_->GetImageType(JobMode() ? 1 : 0);
  // A negative image type from the interface ends the scan before the document is touched.
  if (imageType < 0) {
    doc.ShowReopened(model.ReopenFiles());
    endScan();
    return;
  }
  // Maintenance texts are refreshed before the scan, as in ScanIntoWorkFile.
  CheckMaintenance();
  // The document empties; pages arrive one by one.
  doc.CloseDocument();
  doc.SetPairDisplay(imageType == APL_IMAGE_BW_GRAY || imageType == APL_IMAGE_BW_COLOR);
  model.ResetScanFiles();
  scanPages_ = 0;
  // -1 marks that no end-of-scan count has arrived; kMsgScanEnded sets it.
  scanEndPages_ = -1;
  scanKind_ = ScanKind::kPlain;
  // From here to the reset below, ScanCallback routes pages to this frame.
  g_scanFrame = this;
  SetScanning(true);
  LockUI();
  // The job folder buffer: the interface may name the folder it used.
  char jobFolder[APLIF_JOB_FOLDER_SIZE] = {};
  // The job folder is copied into the fixed buffer, cut to its size; after a job scan (mode 2)
  // whatever the interface left there becomes the stored job folder.
  std::snprintf(jobFolder, sizeof jobFolder, "%s", settings.jobFilePath.c_str());
  const bool exitAfter = fromCommandLine && cmdLine.HasExit();
  // The second argument is 1 for prescans and for command-line scans that end the program.
  const int32_t result = aplif_->ScanExecForVEXO(mode, prescan || exitAfter ? 1 : 0, 1, 0, 1, jobFolder,
                                                  settings.supportContinueforJobScan ? 1 : 0);
  if (mode == 2) settings.jobFilePath = jobFolder;
  UnlockUI();
  SetScanning(false);
  g_scanFrame = nullptr;
  // Result 1 with no pages reopens the previous files; otherwise any pages received are shown from
  // the screen holding the last one.
  if (result == 1 && scanPages_ == 0) {
    doc.ShowReopened(model.ReopenFiles());
  } else if (model.Total() > 0) {
    // The pages received, from the screen that shows the last one.
    doc.SetCounters(model.Total(), model.FirstPageOfScreen(model.Total()));
    // The view slots are filled from the first page of that screen before the views refresh.
    model.FillViewSlots(doc.FirstPage());
    doc.RefreshViews();
    if (fileList_) fileList_->Fill(model, doc.PairDisplay());
    doc.GoToPage(model.Total(), 0, true);
  }
  // A failed scan was explained by the interface's own message.
  if (result == 0 && !prescan) {
    // The log of the last completed scan, with the files it wrote.
    const std::vector<std::string> files = scanPages_ > 0 ? OutputFiles() : std::vector<std::string>{};
    // The page count the interface reported at the end stands for the scan.
    const int pages = scanEndPages_ >= 0 ? scanEndPages_ : scanPages_;
    // Only a result of 0 outside prescans writes the log and calls the scan-end hook; the page
    // count is the interface's end count when one arrived, else scanPages_, and no pages means an
    // empty file list.
    scan::WriteScanLog(platform::ProgramFolder(), 0, pages, files);
    CallHook(shell::CExtHooks::kScanEnd, nullptr, pages, files);
  }
  // Exit status: result 0 gives 0, 1 gives kExitScanCancelled, any other value kExitScanFailed;
  // FinishCmdLineScan then names the next command, if any, which is posted.
  if (fromCommandLine) {
    // The program that started the scan learns how it went from the exit status.
    app_.SetExitStatus(result == 0   ? 0
                       : result == 1 ? CBelvAppApp::kExitScanCancelled
                                     : CBelvAppApp::kExitScanFailed);
    // An unattended scan ends the program when it asked to.
    const uint32_t next = shell::FinishCmdLineScan(cmdLine);
    if (next != 0) PostCommand(next);
  }
  // endScan runs last on the full path too.
  endScan();
}

namespace {
// The naming's file type code (0 TIFF, 1 BMP, 2 JPEG, 3 PDF) of a page file type.
int32_t NamingCodeOf(int32_t fileType) {
  // Any type other than BMP, JPEG and PDF maps to 0, TIFF.
  switch (fileType) {
    case zoimg::BMP_UNCOMPRESSED: return 1;
    case zoimg::JPEG: return 2;
    case zoimg::PDF: return 3;
    default: return 0;
  }
}
}  // namespace

void CMainFrame::OnPlugIn() {
  if (!app_.Hooks().Function(shell::CExtHooks::kUserSpecified)) return;
  // The working file is saved first: the function sees the files on disk.
  OnSave();
  // A plug-in that sets closeDocument gets the Close command posted; closeApplication closes the
  // frame once the loop turns again, through closeEvent's usual checks.
  int32_t closeDocument = 0, closeApplication = 0;
  CallHook(shell::CExtHooks::kUserSpecified, nullptr, 0, OutputFiles(), 0, &closeDocument, &closeApplication);
  if (closeDocument != 0) PostCommand(cmd::kClose);
  if (closeApplication != 0) QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void CMainFrame::CheckMaintenance() {
  // The interface keeps what the six texts mean; we keep the texts.
  shell::MaintenanceWarnings& warnings = app_.Settings().dispWarning;
  // Each stored text is copied into the interface's fixed fields, cut to APLIF_WARNING_TEXT_SIZE;
  // a failing check leaves the stored texts unchanged, and afterwards only non-empty fields
  // replace them.
  APL_WARNING_TEXTS texts{};
  char* fields[] = {texts.cleanRoller, texts.replaceRoller, texts.frReplaceLamp,
                    texts.bkReplaceLamp, texts.frCleanPlate, texts.bkCleanPlate};
  for (size_t i = 0; i < 6; ++i) std::snprintf(fields[i], APLIF_WARNING_TEXT_SIZE, "%s", warnings[i].c_str());
  if (!aplif_ || aplif_->CheckRollerWarning(&texts) < 0) return;
  for (size_t i = 0; i < 6; ++i)
    if (fields[i][0] != '\0') warnings[i] = fields[i];
}

// The scan path of replace and insert: no naming dialog, disk check or document reset, one
// multi-page file at path with the page file's type mapped by NamingCodeOf, and true for any
// result of 0 or more.
bool CMainFrame::ScanIntoWorkFile(int mode, const std::string& path, int32_t fileType) {
  CheckMaintenance();
  const std::filesystem::path p(path);
  const SaveSettings comp = SaveSettingsNow();
  const shell::AppSettings& settings = app_.Settings();
  const EACH_FILETYPE types{settings.binFileType, settings.gr4FileType, settings.gr8FileType, settings.crFileType};
  const std::string folder = p.parent_path().string() + "/";
  const std::string ext = p.has_extension() ? p.extension().string().substr(1) : std::string();
  if (aplif_->EntryEventFunc(&CMainFrame::ScanCallback, 0) < 0 ||
      aplif_->SetScanFileInfoForApl(folder.c_str(), p.stem().string().c_str(), ext.c_str(), 0, NamingCodeOf(fileType),
                                    0, 0, comp.compTiff1Bit, comp.compTiff4Bit, comp.compTiff8Bit, comp.compTiff24Bit,
                                    comp.jpegQuality, &types, 1) < 0)
    return false;
  g_scanFrame = this;
  SetScanning(true);
  LockUI();
  // The second argument is 1 only for mode 8, the replace scan; no job folder is passed.
  const int32_t result = aplif_->ScanExecForVEXO(mode, mode == 8 ? 1 : 0, 1, 0, 1, nullptr,
                                                  settings.supportContinueforJobScan ? 1 : 0);
  UnlockUI();
  SetScanning(false);
  g_scanFrame = nullptr;
  return result >= 0;
}

bool CMainFrame::ScanSettingSuits(int32_t pageFileType) {
  // Two-stream output and the pair display go together.
  const int32_t imageType = aplif_->GetImageType(JobMode() ? 1 : 0);
  // scanKind_ must be set before the call, since the JPEG test applies to replace scans only; each
  // refusal shows its own message.
  if (imageType < 0) return false;
  // The setting must match the document: two-stream output requires pairs shown, and one stream
  // requires them off.
  const bool twoStreams = imageType == APL_IMAGE_BW_GRAY || imageType == APL_IMAGE_BW_COLOR;
  if (twoStreams != app_.Document().PairDisplay()) {
    msg::Messages().ShowMessage(kMsgBadImageType, false);
    return false;
  }
  const int32_t bits = aplif_->GetBitPixel(JobMode() ? 1 : 0);
  // PDF pages refuse a 4-bit setting; replacing into a JPEG file refuses 1- and 4-bit settings.
  if (pageFileType == zoimg::PDF && bits == 4) {
    msg::Messages().ShowMessage(kMsgPdfImageType, false);
    return false;
  }
  if (scanKind_ == ScanKind::kReplace && pageFileType == zoimg::JPEG && (bits == 1 || bits == 4)) {
    msg::Messages().ShowMessage(kMsgJpegImageType, false);
    return false;
  }
  return true;
}

// Replaces the active page with one scanned sheet written into a new edit file; single pages are
// handled by OnScanPage as they arrive, pairs here once the scan ends.
void CMainFrame::OnReplaceScan() {
  CBelvAppDoc& doc = app_.Document();
  CVEXOFileInfo& model = doc.Model();
  const int view = doc.ActiveView();
  if (view < 0 || !aplif_) return;
  if (!model.CheckBeforeEdit(view, -1, nullptr, nullptr, app_.Settings().compDiskSpace)) return;
  const int page = model.Slot(view).page;
  const int fileIndex = model.Slot(view).fileIndex;
  const int32_t fileType =
      fileIndex >= 0 && fileIndex < int(model.Files().size()) ? model.Files()[size_t(fileIndex)].fileType : 0;
  // scanKind_ is set before ScanSettingSuits and set back to kPlain on each way out of this
  // method.
  scanKind_ = ScanKind::kReplace;
  if (!ScanSettingSuits(fileType)) {
    scanKind_ = ScanKind::kPlain;
    return;
  }
  std::string path;
  // replaceEdit_, replaceView_ and replaced_ are what OnScanPage uses when the sheet arrives.
  replaceEdit_ = model.NewEditFile(&path);
  replaceView_ = view;
  replaced_ = false;
  scanCompanionPath_.clear();
  const bool pairs = doc.PairDisplay();
  const bool scanned = ScanIntoWorkFile(8, path, fileType);
  scanKind_ = ScanKind::kPlain;
  // In pairs the model changes only when the scan succeeded, a companion arrived and the main file
  // exists.
  if (pairs && scanned && !scanCompanionPath_.empty() && std::filesystem::exists(path)) {
    // Both sides of the pair: the companion file becomes an edit file too.
    const int partner = doc.PartnerView(view);
    // Side 1 in the active slot makes the active view the companion and its partner the main view;
    // otherwise the other way round.
    const bool companionShown = model.Slot(view).side == 1;
    const int mainView = companionShown ? partner : view;
    const int companionView = companionShown ? view : partner;
    std::string companionPath;
    const int companionEdit = model.NewEditFile(&companionPath);
    std::error_code ec;
    std::filesystem::rename(scanCompanionPath_, companionPath, ec);
    // A failed rename or a missing view leaves replaced_ false, and the files are removed below.
    if (!ec && mainView >= 0 && companionView >= 0) {
      model.SaveUndo(mainView, kUndoReplace);
      model.SetPageEdit(mainView, kUndoReplace, replaceEdit_, companionView, companionEdit);
      replaced_ = true;
    }
  }
  // Nothing replaced: the new edit file and any companion file are deleted.
  if (!replaced_) {
    std::error_code ec;
    std::filesystem::remove(path, ec);  // nothing replaced: the sheet goes
    if (!scanCompanionPath_.empty()) std::filesystem::remove(scanCompanionPath_, ec);
  }
  // The page is shown again, refreshed, whether or not it changed.
  doc.GoToPage(page, 0, true);
  commands_.Update();
}

// Scans sheets into the model's insert files and merges them before or after the active page;
// EndInsert runs after every insert that PrepareInsert accepted.
void CMainFrame::OnInsertScan(int where) {
  CBelvAppDoc& doc = app_.Document();
  CVEXOFileInfo& model = doc.Model();
  const int view = doc.ActiveView();
  if (view < 0 || !aplif_) return;
  if (!model.CheckBeforeEdit(view, -1, nullptr, nullptr, app_.Settings().compDiskSpace)) return;
  const int fileIndex = model.Slot(view).fileIndex;
  const int32_t fileType =
      fileIndex >= 0 && fileIndex < int(model.Files().size()) ? model.Files()[size_t(fileIndex)].fileType : 0;
  scanKind_ = ScanKind::kInsert;
  if (!ScanSettingSuits(fileType)) {
    scanKind_ = ScanKind::kPlain;
    return;
  }
  // A negative result from PrepareInsert cancels before scanning; otherwise it is the page to show
  // if nothing is merged.
  const int show = model.PrepareInsert(view, where);
  if (show < 0) {
    scanKind_ = ScanKind::kPlain;
    return;
  }
  // In pairs the main pages go to the second insert file and their
  // companions, named after it by the interface, become the first.
  const bool pairs = doc.PairDisplay() && model.InsertTemp2() >= 0;
  // Cleared so a companion path from an earlier scan is not renamed.
  scanCompanionPath_.clear();
  // Mode 16; the result is not checked here, and MergeInserted works from what reached the insert
  // files.
  ScanIntoWorkFile(16, model.InsertFileName(pairs ? model.InsertTemp2() : model.InsertTemp1()), fileType);
  scanKind_ = ScanKind::kPlain;
  if (pairs && !scanCompanionPath_.empty()) {
    std::error_code ec;
    std::filesystem::rename(scanCompanionPath_, model.InsertFileName(model.InsertTemp1()), ec);
  }
  // MergeInserted returns the last inserted page, or 0 or less when nothing was merged.
  const int last = model.MergeInserted(where);
  if (last > 0) {
    model.RenumberFiles();
    doc.SetCounters(model.Total(), doc.FirstPage());
    doc.GoToPage(last, 0, true);
    // The undo record is made at the last inserted page: undo walks back from it.
    model.SaveUndo(doc.ActiveView(), where == kInsertBefore ? kUndoInsertBefore : kUndoInsertAfter);
  } else {
    // Nothing merged: back to the prepared page, kept within 1..Total, so show 7 with 5 pages
    // shows page 5.
    doc.GoToPage(std::min(show, std::max(1, doc.Total())), 0, true);
  }
  model.EndInsert();
  if (fileList_) fileList_->Fill(model, doc.PairDisplay());
  commands_.Update();
}

// On acceptance the dialog's options and type choices are stored in the settings and the target is
// split into folder, name and extension; on cancel nothing is stored.
CMainFrame::ScanNaming CMainFrame::RunScanNamingDialog() {
  shell::AppSettings& settings = app_.Settings();
  const std::string byType = res::StringText(kIdsByImageType);
  char entry[128];
  // The by-type entry that ends the filter matches every file; entry holds at most 127 bytes.
  std::snprintf(entry, sizeof entry, "|%s(*.*)|*.*", byType.c_str());
  const std::string filter = std::string("TIFF File (*.tif)|*.tif|PDF File (*.pdf)|*.pdf|Bitmap File (*.bmp)|*.bmp|"
                                         "Jpeg File (*.jpg)|*.jpg") + entry + "||";
  if (settings.scanFilePath.empty()) settings.scanFilePath = platform::ProgramFolder() + "Image";
  scan::CVEXOSimpleScanExecFileDlg dialog(filter, settings.scanFilePath + "/", this);
  const shell::ScanSaveOptions& o = settings.scanSave;
  dialog.SetOptions({o.overWriteCheck, o.filePageMode, o.initialNumber, o.digit},
                    {settings.binFileType, settings.gr4FileType, settings.gr8FileType, settings.crFileType});
  dialog.SetWorkingFile(app_.Document().Model().WorkFolder(), nullptr);
  // The entry of the type used last (codes 0, 3, 1, 2, −1 in list order).
  static constexpr int kCodes[] = {0, 3, 1, 2, -1};
  // The entry is the last one whose code equals scanFileExt: code 3 selects entry 1, and a code
  // not in the table selects entry 0.
  int entryIndex = 0;
  for (int i = 0; i < 5; ++i)
    if (kCodes[i] == settings.scanFileExt) entryIndex = i;
  dialog.SelectEntry(entryIndex);
  ScanNaming naming;
  if (dialog.exec() != QDialog::Accepted) return naming;
  const scan::NamingOptions chosen = dialog.Options();
  settings.scanSave = {chosen.overWriteCheck, chosen.filePageMode, chosen.initialNumber, chosen.digit};
  settings.binFileType = dialog.Types().bw;
  settings.gr4FileType = dialog.Types().gray16;
  settings.gr8FileType = dialog.Types().gray256;
  settings.crFileType = dialog.Types().color;
  settings.scanFileExt = dialog.FileTypeCode();
  naming.accepted = true;
  naming.singlePage = dialog.SinglePage();
  naming.overwrite = dialog.OverwriteWarning();
  naming.fileType = dialog.FileTypeCode();
  naming.digits = dialog.Digits();
  naming.initialNumber = dialog.InitialNumber();
  // The interface numbers single pages itself: it gets the name without them.
  const std::filesystem::path out(dialog.OutputPathName());
  // The folder gets a trailing slash and the extension loses its dot, the forms
  // SetScanFileInfoForApl receives in OnScan.
  naming.folder = out.parent_path().string() + "/";
  naming.extension = out.has_extension() ? out.extension().string().substr(1) : std::string();
  naming.name = out.stem().string();
  // With 4 digits, scan0001 becomes scan; a name shorter than the digit count is left as it is.
  if (naming.singlePage && int(naming.name.size()) >= naming.digits)
    naming.name.resize(naming.name.size() - size_t(naming.digits));
  return naming;
}

// Runs the settings sheet on the live settings and, when accepted, pushes zoom, display, edit and
// save settings to the document and saver.
void CMainFrame::OnAppSetting() {
  CBelvAppDoc& doc = app_.Document();
  std::string workFolder = app_.WorkFolder();
  const settings::AppSettingChanges changes = settings::RunAppSettingSheet(
      this, app_.Settings(), workFolder, app_.AppDataIni(), {doc.Model().Total() > 0, toolkitUnit_});
  if (!changes.accepted) return;
  // What the sheet changed takes effect at once.
  const shell::AppSettings& s = app_.Settings();
  doc.SetZoomStep(s.zoomStep);
  doc.SetDisplayOptions(shell::DisplayHalftoneOn(s), s.dispGrayScale);
  doc.SetEditSettings(SaveSettingsNow(), s.compDiskSpace);
  saver_->SetSettings(SaveSettingsNow());
  // A new work folder applies only while the working file is empty; otherwise the application and
  // model keep the old folder.
  if (changes.workFolder && doc.Model().Total() == 0) {
    app_.SetWorkFolder(workFolder);
    doc.Model().SetWorkFolder(workFolder);
  }
  // The active page is shown again so display changes take effect.
  if (doc.Total() > 0) doc.GoToPage(std::max(1, doc.ActivePage()), 0, true);
  commands_.Update();
}

void CMainFrame::OnDeleteBlankPages() {
  // The threshold lives in AppData.ini, read and written by this command alone.
  const std::string ini = app_.AppDataIni();
  // Read on each run, 20 when missing, kept within 1..500: 0 gives 1 and 900 gives 500.
  int threshold = std::clamp(platform::ini::ReadInt(ini, "Option", "DetectBlankPrm", 20), 1, 500);
  const int before = threshold;
  saver_->SetSettings(SaveSettingsNow());
  view::CBlankPageSkip skip;
  skip.Run(app_.Document(), &threshold, this);
  // Written back only when the run changed it.
  if (threshold != before) platform::ini::WriteString(ini, "Option", "DetectBlankPrm", std::to_string(threshold));
  commands_.Update();
}

void CMainFrame::OnRotateDialog() {
  CBelvAppDoc& doc = app_.Document();
  if (doc.ActiveView() < 0) return;
  view::CRotateSettingDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int angle = CBelvAppDoc::RotationOfTyped(dialog.Angle());
  // A typed angle that the document maps to 0 does nothing.
  if (angle == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  doc.RotateActivePage(angle);
  QApplication::restoreOverrideCursor();
  commands_.Update();
}

void CMainFrame::OnGoToPage() {
  CBelvAppDoc& doc = app_.Document();
  if (doc.Total() <= 0) return;
  // The dialog covers 1..Total and starts at the active page, or at 1.
  view::CGoToPageDlg dialog(doc.Total(), std::max(1, doc.ActivePage()), this);
  if (dialog.exec() != QDialog::Accepted) return;
  doc.GoToPage(dialog.Page());
  commands_.Update();
}

void CMainFrame::FillScanLists() {
  if (!scanBarEx_) return;
  scanBarEx_->FillScanSettingList();
  scanBarEx_->FillFileNamingList();
}

// ---- bars ---------------------------------------------------------------------

void CMainFrame::CreateBars() {
  // Builds the five toolbars in one top row, the splitter as central widget and the file list
  // dock, and registers the bar toggle commands; Create calls it before LoadBarState and
  // WireViews.
  setDockNestingEnabled(true);
  // The four custom bars ask this rule, so LockUI's uiEnabled_ reaches them; the file bar is
  // disabled directly.
  auto uiEnabled = [this] { return uiEnabled_; };
  fileBar_ = new QToolBar(this);
  fileBar_->setObjectName(QStringLiteral("FileToolBar"));
  // The file bar's title is the first main-menu pop-up's text with every & removed.
  fileBar_->setWindowTitle(QString::fromStdString(res::MenuText(res::kMenuMain, res::PopupKey(0))).remove('&'));
  commands_.FillToolBar(fileBar_, res::kToolbarFile);
  scanBarEx_ = new shell::CToolBarScan(commands_, this);
  scanBar_ = scanBarEx_;
  viewBar_ = new shell::CToolBarView1(commands_, this);
  pageBar_ = new shell::CToolBarPage(commands_, this);
  plugInBar_ = new shell::CToolBarPlugIn(commands_, this);
  for (QToolBar* bar : {fileBar_, scanBar_, viewBar_, pageBar_, plugInBar_}) bar->setIconSize(QSize(24, 24));
  for (QToolBar* bar : {scanBar_, viewBar_, pageBar_, plugInBar_})
    static_cast<shell::CToolBarEx*>(bar)->SetUiEnabledRule(uiEnabled);
  shell::SetToolbarIcons(commands_);
  // One row at the top: File, Scan, View, Page, Plug-in.
  for (QToolBar* bar : {fileBar_, scanBar_, viewBar_, pageBar_, plugInBar_}) addToolBar(Qt::TopToolBarArea, bar);
  // The scan bar builds its contents from the interface once it sits in the frame.
  scanBarEx_->Create(this, aplif_);
  connect(scanBarEx_, &shell::CToolBarScan::listSelectionChanged, this,
          [this](uint32_t listId, int) { scanBarEx_->ApplyListSelection(listId); });

  splitter_ = new shell::CSplitterWndEx(this);
  setCentralWidget(splitter_);
  // Switching panes refreshes the status panes and commands.
  connect(splitter_, &shell::CSplitterWndEx::activeViewChanged, this, [this] {
    UpdateStatusPanes();
    commands_.Update();
  });

  const struct {
    uint32_t id;
    QToolBar* bar;
  } toggles[] = {{cmd::kBarFile, fileBar_}, {cmd::kBarScan, scanBar_}, {cmd::kBarView, viewBar_}, {cmd::kBarPage, pageBar_}};
  for (const auto& t : toggles) {
    QToolBar* bar = t.bar;
    // Toggle commands pass an empty enable rule and show a check while the bar is visible.
    commands_.Set(t.id, {[this, bar] { ToggleBar(bar); }, {}, [bar] { return bar->isVisible(); }});
  }
  // The file list bar, docked at the left.
  fileList_ = new view::CResizableDlgBar(this);
  addDockWidget(Qt::LeftDockWidgetArea, fileList_);
  commands_.Set(cmd::kBarFileList, {[this] { fileList_->setVisible(!fileList_->isVisible()); }, {},
                                    [this] { return fileList_->isVisible(); }});
}

void CMainFrame::ToggleBar(QToolBar* bar) { bar->setVisible(!bar->isVisible()); }

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  for (int i = 0; i < kStatusPanes; ++i) {
    panes_[size_t(i)] = new QLabel(bar);
    panes_[size_t(i)]->setObjectName(QStringLiteral("statusPane%1").arg(i));
  }
  // Pane 0 is an ordinary status widget; pane 1 stretches with factor 1 and the rest keep their
  // size at the right.
  bar->addWidget(panes_[0]);
  // The file name pane stretches to fill.
  bar->addPermanentWidget(panes_[1], 1);
  for (int i = 2; i < kStatusPanes; ++i) bar->addPermanentWidget(panes_[size_t(i)]);
}

QLabel* CMainFrame::StatusPane(int index) const noexcept {
  return index >= 0 && index < kStatusPanes ? panes_[size_t(index)] : nullptr;
}

void CMainFrame::UpdateStatusPanes() {
  // Does nothing before CreateStatusBar has made the panes.
  if (!panes_[1]) return;
  const int view = ActiveView();
  // With no page shown the file name format gets an empty string, and the page pane shows 0 of 0
  // and is disabled.
  if (view < 0) {
    char buf[300];
    std::snprintf(buf, sizeof buf, res::StringText(kIdsFileName).c_str(), "");
    panes_[1]->setText(QString::fromUtf8(buf));
    panes_[2]->setText(PagePaneText(0, 0));
    panes_[2]->setEnabled(false);
    return;
  }
  // The page's place among the live pages of its own source file.
  const CVEXOFileInfo& model = app_.Document().Model();
  const VEXO_VIEW_SLOT_INF& slot = model.Slot(view);
  int position = 0, count = 0;
  const auto& pages = model.Pages();
  // Position counts the live pages of the slot's file up to its pageIndex: with pages 1, 2 and 4
  // of that file, page 2 deleted and pageIndex 4, count is 2 and position 2.
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].deleted != 0 || pages[i].fileIndex != slot.fileIndex) continue;
    ++count;
    if (static_cast<int>(i) <= slot.pageIndex) position = count;
  }
  std::string name;
  if (slot.fileIndex >= 0 && slot.fileIndex < static_cast<int>(model.Files().size())) {
    const VEXO_FILE_NAME_INF& file = model.Files()[size_t(slot.fileIndex)];
    // Side 2 names the companion path, else the main one; an index outside the file list leaves
    // the name empty.
    name = QFileInfo(QString::fromStdString(slot.side == 2 ? file.path2 : file.path)).fileName().toStdString();
  }
  char buf[600];
  std::snprintf(buf, sizeof buf, res::StringText(kIdsFileName).c_str(), name.c_str());
  panes_[1]->setText(QString::fromUtf8(buf));
  panes_[2]->setText(PagePaneText(position, count));
  panes_[2]->setEnabled(true);
}

// ---- placement and bar state --------------------------------------------------

void CMainFrame::ApplyPlacement() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the placement is computed for a 1024x768 area at the origin.
  const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const shell::Placement p = shell::PlaceFrame(app_.Settings().window, available.width(), available.height());
  shell::WindowRect r = p.rect;
  if (p.maximized) {
    // What restoring the maximized window returns to.
    r = shell::DefaultRestoredRect(available.width(), available.height());
    // The restored rectangle is shifted by the available area's top-left corner.
    r = {r.left + available.left(), r.top + available.top(), r.right + available.left(), r.bottom + available.top()};
  }
  // Rectangles here use exclusive right and bottom; the enlarged one stays within the available
  // area's exclusive edges.
  r = shell::EnlargeToMinimum(r, kMinFrameWidth, kMinFrameHeight, available.right() + 1, available.bottom() + 1);
  // QRect's corners are inclusive, hence the -1: {0,0,800,600} becomes (0,0) to (799,599), 800 by
  // 600.
  setGeometry(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
  if (p.maximized) {
    setWindowState(windowState() | Qt::WindowMaximized);
    // showEvent consumes this flag once.
    maximizeOnShow_ = true;
  }
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!maximizeOnShow_) return;
  maximizeOnShow_ = false;
  // Where no window manager maximizes the window (a bare X display), it
  // fills the available screen area itself. A managed window has a frame by
  // then and is left to its manager.
  QTimer::singleShot(300, this, [this] {
    const QScreen* screen = this->screen();
    // Leaves the window alone unless it is still maximized and has no frame decoration, that is
    // frameGeometry equals geometry.
    if (!screen || !isMaximized() || frameGeometry() != geometry()) return;
    const QRect available = screen->availableGeometry();
    if (geometry() != available) setGeometry(available);
  });
}

// The section name is the ini path with -BarState appended.
std::string CMainFrame::BarStateSection() const { return app_.AppDataIni() + "-BarState"; }

void CMainFrame::SaveBarState() {
  // The main window's toolbar and dock state, stored as base64 text.
  platform::ini::WriteString(app_.AppDataIni(), BarStateSection(), "State", saveState().toBase64().toStdString());
}

void CMainFrame::LoadBarState() {
  const std::string ini = app_.AppDataIni();
  // Without the ini file, or with no saved state, the bars keep the layout CreateBars gave them.
  if (ini.empty() || !QFileInfo::exists(QString::fromStdString(ini))) return;
  const std::string state = platform::ini::ReadString(ini, BarStateSection(), "State", "");
  if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
}

// ---- locking ------------------------------------------------------------------

void CMainFrame::LockUI() {
  // Locking clears uiEnabled_ first and disables list, frame and four bars; UnlockUI undoes it in
  // reverse order and sets uiEnabled_ last.
  uiEnabled_ = false;
  if (fileList_) fileList_->Enable(false);
  setEnabled(false);
  for (QToolBar* bar : {fileBar_, scanBar_, viewBar_, pageBar_})
    if (bar) bar->setEnabled(false);
}

void CMainFrame::UnlockUI() {
  for (QToolBar* bar : {fileBar_, scanBar_, viewBar_, pageBar_})
    if (bar) bar->setEnabled(true);
  setEnabled(true);
  if (fileList_) fileList_->Enable(true);
  uiEnabled_ = true;
}

// ---- messages, help, closing --------------------------------------------------

intptr_t CMainFrame::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Called for messages sent to this window's id; unknown messages answer 0.
  switch (message) {
    case kMsgPageEvent:
      // lParam is the address of the ScanPageEvent that ScanCallback built.
      return OnScanPage(*reinterpret_cast<const ScanPageEvent*>(lParam));
    // Only plain, non-prescan scans call the scan-start hook; replace and insert scans set another
    // scan kind.
    case kMsgScanStarted:
      // The scan-start hook, for plain, job and command-line scans.
      if (Scanning() && scanKind_ == ScanKind::kPlain && !prescan_) CallHook(shell::CExtHooks::kScanStart, nullptr, 0, {});
      return 0;
    case kMsgScanEnded:
      // wParam carries the interface's end page count, used for the log and the scan-end hook.
      scanEndPages_ = int(wParam);
      return 0;
    case kMsgOwnerQuery:
      return 1;
    case kMsgStandbyRefused:
      msg::Messages().ShowMessage(kMsgStandby, false);
      return 0;
    case kMsgScanSettingsChanged:
    case kMsgFileNamingChanged:
      FillScanLists();
      commands_.Update();
      return 0;
    case kMsgRedrawViews:
      // Repaints the viewports of eight views.
      if (splitter_)
        for (int i = 0; i < 8; ++i) splitter_->View(i)->viewport()->update();
      return 0;
    default:
      return 0;
  }
}

uint32_t CMainFrame::OpenHelp() {
  const std::string& manual = app_.HelpFilePath();
  const int result = platform::OpenDocument(manual);
  // Results above 32 count as opened and return 0; otherwise the returned message code tells which
  // box was shown.
  if (result > 32) return 0;
  const uint32_t code = result == platform::kOpenNoAssociation ? kMsgHelpNoReader : kMsgHelpFailed;
  msg::Messages().ShowMessage(code, manual, true);
  return code;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Closing first finishes the working file; a failed save ignores the event so the window stays.
  if (!app_.Document().Model().Finish(true)) {
    // Edits that could not be saved stay open for another try or another name.
    event->ignore();
    return;
  }
  SaveBarState();
  shell::WindowRect current;
  const QRect r = geometry();
  // Geometry is stored with exclusive right and bottom, the +1 undoing QRect's inclusive corners.
  current = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  // Placement, layout and order go into the settings here; ExitInstance writes them to the ini
  // file.
  app_.Settings().window =
      shell::PlacementToStore(app_.Settings().window, current, isMinimized(), isMaximized());
  app_.Settings().viewSep = app_.Document().Layout();
  app_.Settings().viewOrder = app_.Document().Order();
  event->accept();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The scan bar lays itself out again on each resize unless the window is minimized.
  if (scanBarEx_ && !isMinimized()) scanBarEx_->Layout(false);
}
