// CMainFrame: the program's one main window. Creating it binds the scanner
// interface (BelvAplIF.so, by name), places the window, lays out the
// toolbars, the status bar and the eight page panes, and posts what the
// command line asked for. Every menu and toolbar command goes through its
// command table (id → handler, enable rule, tick rule); the scanner
// interface's private messages arrive through the message channel under
// the window's 32-bit id.
//
// GUI thread only.
#pragma once

#include <QMainWindow>
#include <QDialog>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/file_saver.h"
#include "model/vexo_file_info.h"
#include "res/commands.h"
#include "shell/command_table.h"
#include "view/belv_doc.h"
#include "platform/sleep_inhibitor.h"

class CAplIFData;
class CBelvAppApp;
class CBelvAppDoc;
class QLabel;
class QMenu;
class QPrinter;
class QToolBar;

namespace shell {
class AplIFDiskChecker;
class CSplitterWndEx;
class CToolBarScan;
}

namespace view {
class CResizableDlgBar;
class CImageCropExecDlg;
}

namespace platform {
class DynamicLibrary;
class WindowPresence;
}

// Private window messages.
inline constexpr uint32_t kMsgOwnerQuery = 0x502, kMsgStandbyRefused = 0x510, kMsgPageEvent = 0x511,
                          kMsgScanSettingsChanged = 0x521, kMsgFileNamingChanged = 0x522,
                          kMsgRefreshFileList = 0x523, kMsgScanStarted = 0x551, kMsgScanEnded = 0x552,
                          kMsgRedrawViews = 0x701;

// The frame hosts the document's eight panes.
class CMainFrame : public QMainWindow, public view::PaneHost {
 public:
  static constexpr const char* kWindowClass = "Norvik_VEXO_Wnd";

  explicit CMainFrame(CBelvAppApp& app);
  ~CMainFrame() override;

  // The creation steps. False (with no message of its own) when the scanner
  // interface cannot be bound: the program then ends.
  bool Create();

  shell::CommandTable& Commands() noexcept { return commands_; }
  CAplIFData* Interface() const noexcept { return aplif_; }
  uint32_t WindowId() const noexcept { return windowId_; }

  // Edit state (0 idle; 1–3 while a page-editing dialog is active).
  int EditState() const noexcept { return editState_; }
  void SetEditState(int state);
  bool Idle() const noexcept { return editState_ == 0; }
  bool UiEnabled() const noexcept { return uiEnabled_; }
  void LockUI();
  void UnlockUI();

  int Layout() const noexcept;
  int Order() const noexcept;
  bool PairDisplay() const noexcept;
  bool JobMode() const noexcept;
  int ToolMode() const noexcept;
  bool Scanning() const noexcept { return scanning_; }
  // While the flag is set the machine may not go to sleep: a suspend is
  // refused with message 0x7F's text as the reason.
  void SetScanning(bool scanning);

  // The view index of the active pane that shows a page, or −1.
  int ActiveView() const noexcept;
  bool PageShown() const noexcept { return ActiveView() >= 0; }

  QToolBar* FileBar() const noexcept { return fileBar_; }
  QToolBar* ScanBar() const noexcept { return scanBar_; }
  QToolBar* ViewBar() const noexcept { return viewBar_; }
  QToolBar* PageBar() const noexcept { return pageBar_; }
  QToolBar* PlugInBar() const noexcept { return plugInBar_; }
  shell::CToolBarScan* ScanToolBar() const noexcept { return scanBarEx_; }
  shell::CSplitterWndEx* Panes() const noexcept { return splitter_; }
  QLabel* StatusPane(int index) const noexcept;
  static constexpr int kStatusPanes = 7;

  // Shows the status panes for the page of the active view ("FileName:%s",
  // "Page:%d/%d"); with no page shown the page pane is "Page:0/0" and
  // disabled.
  void UpdateStatusPanes();

  // view::PaneHost
  view::CBelvAppView* Pane(int index) const override;
  void ArrangePanes(int layout) override;
  int ActivePane() const override;
  void SetActivePane(int pane) override;

  // What the open dialog answered.
  struct OpenChoice {
    bool accepted = false;
    std::vector<std::string> paths;
    bool pairs = false;
  };
  // Runs the open dialog (tests may script it).
  std::function<OpenChoice()> openDialog;

  // What the scan naming dialog answered: the interface's naming values.
  struct ScanNaming {
    bool accepted = false;
    std::string folder, name, extension;  // folder ends in '/'; name without the number
    bool singlePage = false, overwrite = false;
    int32_t fileType = 0, digits = 0, initialNumber = 0;
  };
  // Runs the scan naming dialog (tests may script it).
  std::function<ScanNaming()> scanNamingDialog;
  // Scan and PreScan (the prescan flag set first).
  void OnScan();
  // Replace Scan: one sheet becomes the active page. Insert Scan: the sheets
  // go before or after it (kInsertBefore / kInsertAfter).
  void OnReplaceScan();
  // Whether the scan setting in force suits a replace or insert among pages
  // of the given file type: its streams match the pair display, and its
  // depth the file's type (0x4E, 0x37, 0x35 otherwise).
  bool ScanSettingSuits(int32_t pageFileType);
  void OnInsertScan(int where);

  // Open File: from the command line's list, or through the open dialog.
  void OnFileOpen();
  // Go To Page: the dialog, then the page.
  void OnGoToPage();
  // About Image for the active view's page.
  void ShowAboutImage();
  void OnSave();
  void OnSavePageAs();
  void OnRotateDialog();
  void OnCrop();
  void OnDeleteBlankPages();
  void OnAppSetting();
  view::CImageCropExecDlg* CropDialog() const noexcept;
  view::CResizableDlgBar* FileList() const noexcept { return fileList_; }

  // What the scanner interface's messages do (also reachable directly).
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

  // Runs the Help command's opening of the manual; returns the message code
  // shown (0x57, 0x56) or 0.
  uint32_t OpenHelp();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildCommands();
  void CreateBars();
  void CreateStatusBar();
  void ApplyPlacement();
  void SaveBarState();
  void LoadBarState();
  bool ScanRule() const;
  bool ScanSettingListRule();
  void ToggleBar(QToolBar* bar);
  void WireViews();
  ScanNaming RunScanNamingDialog();
  // A page event of a scan (message 0x511); 0 refuses the page.
  struct ScanPageEvent {
    std::string path;
    int32_t attribute = 0, fileType = 0, pageInFile = 1;
  };
  intptr_t OnScanPage(const ScanPageEvent& event);
  static int32_t ScanCallback(const void* record);
  // Scans into a file of the working folder (replace, insert); false after
  // a reported failure.
  bool ScanIntoWorkFile(int mode, const std::string& path, int32_t fileType);
  enum class ScanKind { kPlain, kReplace, kInsert };
  // Calls an extension hook (CExtHooks::Hook) with its record; 1 without
  // one. The close flags are the user function's answers.
  int32_t CallHook(int hook, const char* pageFile, int pageCount, const std::vector<std::string>& files,
                   int status = 0, int32_t* closeDocument = nullptr, int32_t* closeApplication = nullptr);
  // The working file's files, for the hooks and the scan log.
  std::vector<std::string> OutputFiles() const;
  void PostCommand(uint32_t command);
  // The Plug In command: the user function with the working file's files.
  void OnPlugIn();
  // The maintenance warnings before a scan, through the interface.
  void CheckMaintenance();
  SaveSettings SaveSettingsNow() const;
  OpenChoice RunOpenDialog();
  void ShowPagePopup(QPoint globalPos);
  void ForZoomTargets(const std::function<void(view::CBelvAppView&)>& fn);
  void FillScanLists();
  std::string BarStateSection() const;

  CBelvAppApp& app_;
  shell::CommandTable commands_;
  std::unique_ptr<platform::DynamicLibrary> aplifLibrary_;
  CAplIFData* aplif_ = nullptr;
  std::unique_ptr<shell::AplIFDiskChecker> diskChecker_;
  uint32_t windowId_ = 0;
  std::unique_ptr<platform::WindowPresence> presence_;

  QToolBar* fileBar_ = nullptr;
  QToolBar* scanBar_ = nullptr;
  QToolBar* viewBar_ = nullptr;
  QToolBar* pageBar_ = nullptr;
  QToolBar* plugInBar_ = nullptr;
  shell::CToolBarScan* scanBarEx_ = nullptr;
  shell::CSplitterWndEx* splitter_ = nullptr;
  std::array<QLabel*, kStatusPanes> panes_{};
  std::unique_ptr<QMenu> pagePopup_;
  view::CResizableDlgBar* fileList_ = nullptr;
  std::unique_ptr<SaveUi> saveUi_;
  std::unique_ptr<CVEXOFileSaver> saver_;
  QPointer<QDialog> cropDialog_;
  std::unique_ptr<QPrinter> printer_;  // keeps the printer chosen and its setup
  int32_t toolkitUnit_ = 0;
  int scanPages_ = 0;  // page events of the scan in progress
  int scanEndPages_ = -1;  // the page count of the scan-end message
  ScanKind scanKind_ = ScanKind::kPlain;
  int replaceView_ = -1, replaceEdit_ = -1;
  std::string scanCompanionPath_;  // the companion file of a two-stream replace or insert
  bool replaced_ = false;

  int editState_ = 0;
  bool prescan_ = false;
  bool maximizeOnShow_ = false;
  bool uiEnabled_ = true;
  bool scanning_ = false;
  platform::SleepInhibitor sleepLock_;
};
