// The program started in a temporary program folder (offscreen): what the
// main window looks like after start-up, the commands' rules in the states
// that matter, and what closing writes to AppData.ini. One run of the real
// executable shows that a missing scanner interface ends start-up quietly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <optional>
#include <QToolBar>
#include <filesystem>
#include <functional>

#include "BelvAplIF.h"
#include "ZoImgFileIO.h"
#include "model/vexo_file_info.h"
#include "platform/atoms.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/window_registry.h"
#include "shell/belv_app.h"
#include "view/belv_app_view.h"
#include "shell/splitter_wnd_ex.h"
#include "view/belv_doc.h"
#include "shell/main_frame.h"
#include "view/file_list_bar.h"
#include "view/image_crop_exec_dlg.h"
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include "message/scripted_presenter.h"
#include "testsupport/temp_env.h"

namespace fs = std::filesystem;

namespace {

// A G4 TIFF of blank 16 × 16 pages.
void WriteBlankTiff(const std::string& path, int pages) {
  zoimg::PageImage img;
  img.width = 16;
  img.height = 16;
  img.bitsPerPixel = 1;
  img.palette = {0xFFFFFF, 0};
  img.pixels.assign(size_t(img.Stride()) * 16, 0);
  for (int p = 0; p < pages; ++p) ASSERT_EQ(zoimg::WritePage(path, zoimg::TIFF_G4_FAX, img, 75), zoimg::kOk);
}

class AppTest : public ::testing::Test {
 protected:
  std::string Ini() const { return program.File("AppData.ini"); }
  std::string Read(const char* section, const char* key) const {
    return platform::ini::ReadString(Ini(), section, key, "<missing>");
  }

  testsupport::TempDir program;
  testsupport::ScopedEnv programDir{"VISTEL_PROGRAM_DIR", program.Path()};
  testsupport::ScopedEnv lang{"LC_ALL", "C"};
  CBelvAppApp app;

 protected:
  // No logo time and a short search: these tests are not about start-up time.
  AppTest() {
    app.logoTime = std::chrono::milliseconds(0);
    app.instanceSearch = {2, std::chrono::milliseconds(50)};
  }
};

TEST_F(AppTest, StartsWithItsWindowAndWritesTheSettingsWhenClosed) {
  testsupport::WriteFile(Ini(),
                         "[Option]\nCompJpeg-Q=0\n[Scanner]\njob=-1\n"
                         "[Window]\nleft=2000\ntop=100\nright=2900\nbottom=800\nViewSep=5\nViewOrder=0\n");
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  CMainFrame* frame = app.Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->objectName(), "Norvik_VEXO_Wnd");
  EXPECT_EQ(frame->windowTitle(), "Vexo Viewer");
  EXPECT_NE(frame->Interface(), nullptr);
  EXPECT_EQ(frame->Interface()->ownerWindow, frame->WindowId());
  EXPECT_NE(frame->WindowId(), 0u);
  EXPECT_EQ(frame->menuBar()->actions().size(), 8);
  EXPECT_EQ(frame->Layout(), 5);
  EXPECT_EQ(frame->Order(), 0);
  EXPECT_TRUE(frame->JobMode());
  // The off-screen left edge moved the window to x = 0, keeping its width.
  EXPECT_EQ(frame->geometry().left(), 0);
  EXPECT_EQ(frame->geometry().width(), 900);
  // Status bar: seven panes; no page shown.
  for (int i = 0; i < CMainFrame::kStatusPanes; ++i) EXPECT_NE(frame->StatusPane(i), nullptr) << i;
  EXPECT_EQ(frame->StatusPane(2)->text(), "Page:0/0");
  EXPECT_FALSE(frame->StatusPane(2)->isEnabled());
  EXPECT_EQ(frame->StatusPane(1)->text(), "FileName:");
  EXPECT_TRUE(fs::is_directory(program.File("Image")));

  frame->close();
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(Read("Option", "CompJpeg-Q"), "75");
  EXPECT_EQ(Read("Scanner", "job"), "1");
  EXPECT_EQ(Read("Window", "left"), "0");
  EXPECT_EQ(Read("Window", "right"), "900");
  EXPECT_EQ(Read("Window", "ViewSep"), "5");
  EXPECT_EQ(Read("Customize-Image", "BorderRemoval-Left"), "3.00");
  EXPECT_EQ(Read("Scanner", "Name"), "Virtual Sheet Feeder");
  EXPECT_NE(Read((Ini() + "-BarState").c_str(), "State"), "<missing>");
}

TEST_F(AppTest, MaximizedWindowWritesZeros) {
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  EXPECT_TRUE(app.Frame()->windowState() & Qt::WindowMaximized) << "no stored rectangle";
  app.Frame()->close();
  app.ExitInstance();
  for (const char* key : {"left", "top", "right", "bottom"}) EXPECT_EQ(Read("Window", key), "0") << key;
}

TEST_F(AppTest, CommandRulesFollowTheState) {
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  CMainFrame& f = *app.Frame();
  shell::CommandTable& c = f.Commands();
  CAplIFData* aplif = f.Interface();
  ASSERT_GT(aplif->GetScannerID("Virtual Sheet Feeder"), 0);

  struct Case {
    uint32_t id;
    bool idle;     // enabled while idle, with the virtual scanner current
    bool editing;  // enabled while a page-editing dialog is active
  } cases[] = {
      {cmd::kOpen, true, false},         {cmd::kScan, true, false},         {cmd::kScanSetting, true, false},
      {cmd::kSeparation4, true, false},  {cmd::kOrderVertical, true, false}, {cmd::kScrollTool, true, false},
      {cmd::kExit, true, true},          {cmd::kHelp, true, true},           {cmd::kSelectScanner, true, true},
      {cmd::kAppSetting, true, true},    {cmd::kClose, false, false},        {cmd::kSave, false, false},
      {cmd::kUndo, false, false},        {cmd::kRotate90, false, false},     {cmd::kDeletePage, false, false},
      {cmd::kNextPage, false, false},    {cmd::kPrevPage, false, false},     {cmd::kGoTo, false, false},
      {cmd::kPlugIn, false, false},      {cmd::kJobSetting, false, false},   {cmd::kJobSettingList, false, false},
  };
  for (int editState : {0, 1}) {
    f.SetEditState(editState);
    for (const Case& k : cases) EXPECT_EQ(c.IsEnabled(k.id), editState ? k.editing : k.idle) << k.id << " edit " << editState;
  }
  // The View pop-up's sub-menus follow the edit state when it opens.
  QMenu* view = f.Commands().TopMenus()[4];
  f.SetEditState(2);
  emit view->aboutToShow();
  EXPECT_FALSE(view->actions()[9]->isEnabled());
  EXPECT_FALSE(view->actions()[10]->isEnabled());
  f.SetEditState(0);
  emit view->aboutToShow();
  EXPECT_TRUE(view->actions()[9]->isEnabled());

  // Job mode opens the job commands; the setting command needs a scanner.
  EXPECT_FALSE(f.JobMode());
  ASSERT_TRUE(c.Run(cmd::kJob));
  EXPECT_TRUE(c.IsChecked(cmd::kJob));
  EXPECT_TRUE(c.IsEnabled(cmd::kJobSetting));
  EXPECT_TRUE(c.IsEnabled(cmd::kJobSettingList));
  aplif->curScannerId = 0;
  EXPECT_FALSE(c.IsEnabled(cmd::kJobSetting));
  EXPECT_FALSE(c.IsEnabled(cmd::kScan)) << "no scanner, no scan";

  // Separation and order: the twin layouts, with their ticks.
  ASSERT_TRUE(c.Run(cmd::kSeparation4));
  EXPECT_EQ(f.Layout(), 3);
  ASSERT_TRUE(c.Run(cmd::kOrderVertical));
  EXPECT_EQ(f.Layout(), 4);
  EXPECT_TRUE(c.IsChecked(cmd::kSeparation4));
  EXPECT_TRUE(c.IsChecked(cmd::kOrderVertical));
  ASSERT_TRUE(c.Run(cmd::kSeparation8));
  EXPECT_EQ(f.Layout(), 6);
  ASSERT_TRUE(c.Run(cmd::kSeparation1));
  EXPECT_EQ(f.Layout(), 0);
  ASSERT_TRUE(c.Run(cmd::kOrderHorizontal));
  EXPECT_EQ(f.Layout(), 0) << "one view has no twin";
  EXPECT_EQ(f.Order(), 1);

  // The interface's messages.
  EXPECT_EQ(f.HandleMessage(kMsgOwnerQuery, 0, 0), 1);
  f.close();
  app.ExitInstance();
}

// With a page in the active pane: the page commands, the availability of
// Delete Page, and the status panes of that page.
TEST_F(AppTest, PageShownInTheActivePane) {
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  CMainFrame& f = *app.Frame();
  CVEXOFileInfo& model = app.Document().Model();
  const std::string one = program.File("one.tif"), three = program.File("three.tif");
  WriteBlankTiff(one, 1);
  WriteBlankTiff(three, 3);
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  model.Clear();
  ASSERT_EQ(model.OpenFiles({one, three}, false), 1);
  ASSERT_TRUE(f.Commands().Run(cmd::kSeparation2));
  model.FillViewSlots(2);  // pages 2 and 3: three.tif pages 1 and 2
  app.Document().SetCounters(model.Total(), 2);
  shell::CSplitterWndEx* panes = f.Panes();
  for (int v : {0, 1}) {
    panes->View(v)->SetPage(model.Slot(v).page);
    panes->View(v)->LoadImage(model.Slot(v).path, model.Slot(v).pageInPath);
  }
  f.Commands().Update();
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kRotate90)) << "no pane is active";
  panes->SetActiveView(1);
  for (uint32_t id : {cmd::kRotate90, cmd::kZoomIn, cmd::kFitWindow, cmd::kCrop, cmd::kDeletePage, cmd::kInsertPrev,
                      cmd::kSavePageAs, cmd::kPrevPage, cmd::kNextPage, cmd::kGoTo, cmd::kSave, cmd::kClose})
    EXPECT_TRUE(f.Commands().IsEnabled(id)) << id;
  EXPECT_EQ(f.StatusPane(1)->text(), "FileName:three.tif");
  EXPECT_EQ(f.StatusPane(2)->text(), "Page:2/3");
  EXPECT_TRUE(f.StatusPane(2)->isEnabled());

  // The single page of one.tif cannot be deleted; nor is there a next screen.
  model.FillViewSlots(1);
  app.Document().SetCounters(model.Total(), 1);
  panes->View(0)->SetPage(1);
  panes->SetActiveView(0);
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kDeletePage));
  EXPECT_TRUE(f.Commands().IsEnabled(cmd::kInsertNext));
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kPrevPage));
  EXPECT_EQ(f.StatusPane(2)->text(), "Page:1/1");
  EXPECT_TRUE(presenter.Calls().empty());
  model.Clear();
  f.close();
  app.ExitInstance();
}

// ExtFunc.ini: a section needs both names; a user function brings the
// plug-in menu and toolbar. Any exported function stands in for a hook here.
TEST_F(AppTest, ExtensionHooksFromExtFuncIni) {
  testsupport::WriteFile(program.File("ExtFunc.ini"),
                         "[ScanStart]\nDLLNAME=platform.so\n"
                         "[PageEnd]\nDLLNAME=platform.so\nFUNCNAME=NoSuchFunction\n"
                         "[ScanEnd]\nDLLNAME=missing.dll\nFUNCNAME=GlobalAlloc\n"
                         "[UserSpecified]\nDLLNAME=platform.dll\nFUNCNAME=_GlobalAlloc@8\n");
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  EXPECT_EQ(app.Hooks().Function(shell::CExtHooks::kScanStart), nullptr);
  EXPECT_EQ(app.Hooks().Function(shell::CExtHooks::kPageEnd), nullptr);
  EXPECT_EQ(app.Hooks().Function(shell::CExtHooks::kScanEnd), nullptr);
  EXPECT_NE(app.Hooks().Function(shell::CExtHooks::kUserSpecified), nullptr);
  CMainFrame& f = *app.Frame();
  EXPECT_EQ(f.menuBar()->actions().size(), 9) << "the plug-in pop-up joins the bar";
  EXPECT_EQ(f.menuBar()->actions().back()->text(), "&Plug In");
  EXPECT_FALSE(f.PlugInBar()->isHidden());
  EXPECT_TRUE(f.Commands().IsEnabled(cmd::kPlugIn));
  f.close();
  app.ExitInstance();
  EXPECT_EQ(app.Hooks().Function(shell::CExtHooks::kUserSpecified), nullptr) << "unloaded at exit";
}

TEST_F(AppTest, LockedInterfaceDisablesTheWindowAndItsBars) {
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  CMainFrame& f = *app.Frame();
  f.LockUI();
  EXPECT_FALSE(f.UiEnabled());
  EXPECT_FALSE(f.isEnabled());
  EXPECT_FALSE(f.ViewBar()->isEnabled());
  f.UnlockUI();
  EXPECT_TRUE(f.UiEnabled());
  EXPECT_TRUE(f.PageBar()->isEnabled());
  f.close();
  app.ExitInstance();
}

TEST_F(AppTest, HelpWithoutAReaderOrWithoutTheManual) {
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  EXPECT_EQ(app.HelpFilePath(), program.File("VEXO_ENG.pdf"));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  // A desktop that knows no application for the manual's type.
  const std::string bin = program.File("bin/");
  fs::create_directories(bin);
  testsupport::WriteFile(bin + "xdg-mime", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod((bin + "xdg-mime").c_str(), 0755), 0);
  testsupport::ScopedEnv path("PATH", bin);
  testsupport::WriteFile(app.HelpFilePath(), "%PDF-1.4\n");
  EXPECT_EQ(app.Frame()->OpenHelp(), 0x57u);
  fs::remove(app.HelpFilePath());
  EXPECT_EQ(app.Frame()->OpenHelp(), 0x56u);
  ASSERT_EQ(presenter.Calls().size(), 2u);
  for (const auto& call : presenter.Calls()) {
    EXPECT_EQ(call.detail, app.HelpFilePath());
    EXPECT_TRUE(call.addCode);
  }
  app.Frame()->close();
  app.ExitInstance();
}

TEST_F(AppTest, EditChecksAskTheScannerInterfaceForFreeSpace) {
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  CVEXOFileInfo& model = app.Document().Model();
  const std::string file = program.File("a.tif");
  WriteBlankTiff(file, 1);
  model.Clear();
  ASSERT_EQ(model.OpenFiles({file}, false), 1);
  model.FillViewSlots(1);
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  EXPECT_EQ(model.CheckBeforeEdit(0, -1, nullptr, nullptr, 1), 1);
  // No disk has a thousand terabytes to spare.
  EXPECT_EQ(model.CheckBeforeEdit(0, -1, nullptr, nullptr, 1 << 30), 0);
  EXPECT_EQ(presenter.Codes(), (std::vector<uint32_t>{0x50}));
  model.Clear();
  app.Frame()->close();
  app.ExitInstance();
}

// A page of "text" lines, 8-bit grey, whose first line's position tells the
// page number.
zoimg::PageImage TextPage(int number, int w = 850, int h = 1100, int bits = 8) {
  zoimg::PageImage img;
  img.width = w;
  img.height = h;
  img.bitsPerPixel = 8;
  img.xDpi = img.yDpi = 100;
  for (uint32_t i = 0; i < 256; ++i) img.palette.push_back(i * 0x010101u);
  img.pixels.assign(size_t(img.Stride()) * size_t(h), 250);
  for (int y = h / 11 + number * 20; y < h - h / 11; y += 40)
    for (int x = w / 8; x < w - w / 8; ++x) img.pixels[size_t(y) * size_t(img.Stride()) + size_t(x)] = 40;
  if (bits == 24) {
    zoimg::PageImage c = img;
    c.bitsPerPixel = 24;
    c.palette.clear();
    c.pixels.assign(size_t(c.Stride()) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t v = img.pixels[size_t(y) * img.Stride() + size_t(x)];
        uint8_t* px = c.pixels.data() + size_t(y) * c.Stride() + size_t(x) * 3;
        px[0] = v;  // a blue-tinted page
        px[1] = uint8_t(v * 9 / 10);
        px[2] = uint8_t(v * 8 / 10);
      }
    return c;
  }
  return img;
}

// A folder of sheets text pages for the virtual feeder to feed.
std::string WriteFeeder(const std::string& folder, int sheets, int w, int h) {
  fs::create_directories(folder);
  for (int p = 1; p <= sheets; ++p)
    EXPECT_EQ(zoimg::WritePage(folder + "sheets.tif", zoimg::TIFF_UNCOMPRESSED, TextPage(p, w, h), 75), zoimg::kOk);
  return folder;
}

// The scan naming dialog's answer: one multi-page TIFF name.tif in folder.
std::function<CMainFrame::ScanNaming()> NamedTiff(const std::string& folder, const std::string& name) {
  return [folder, name] {
    CMainFrame::ScanNaming n;
    n.accepted = true;
    n.folder = folder;
    n.name = name;
    n.extension = "tif";
    return n;
  };
}

// Opens three files from the command line as a user starting "Vistel a.tif
// b.bmp c.pdf" would, pages to the end, switches to eight views, zooms and
// closes; screenshots of the views on the way when VISTEL_SCREENSHOT_DIR is set.
TEST_F(AppTest, OpensCommandLineFilesAndPagesThroughThem) {
  testsupport::WriteFile(Ini(), "[Window]\nleft=0\ntop=0\nright=1280\nbottom=800\nViewSep=0\n");
  const std::string tif = program.File("a.tif"), bmp = program.File("b.bmp"), pdf = program.File("c.pdf");
  for (int p = 1; p <= 5; ++p) ASSERT_EQ(zoimg::WritePage(tif, zoimg::TIFF_G4_FAX, [&] {
    zoimg::PageImage g = TextPage(p);
    zoimg::PageImage b;  // 1 bit, set = black
    b.width = g.width;
    b.height = g.height;
    b.bitsPerPixel = 1;
    b.xDpi = b.yDpi = 100;
    b.palette = {0xFFFFFF, 0};
    b.pixels.assign(size_t(b.Stride()) * size_t(b.height), 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.pixels[size_t(y) * g.Stride() + size_t(x)] < 128) b.pixels[size_t(y) * b.Stride() + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return b;
  }(), 75), zoimg::kOk);
  ASSERT_EQ(zoimg::WritePage(bmp, zoimg::BMP_UNCOMPRESSED, TextPage(6, 1100, 850, 24), 75), zoimg::kOk);
  for (int p = 7; p <= 9; ++p) ASSERT_EQ(zoimg::WritePage(pdf, zoimg::PDF, TextPage(p), 75), zoimg::kOk);

  ASSERT_TRUE(app.InitInstance({"Vistel", tif, bmp, pdf}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  // The command line's request runs once the event loop turns.
  for (int i = 0; i < 20 && app.Document().Total() == 0; ++i) QApplication::processEvents();
  CBelvAppDoc& doc = app.Document();
  ASSERT_EQ(doc.Total(), 9);
  EXPECT_TRUE(presenter.Codes().empty());
  EXPECT_EQ(f.ActiveView(), 0);
  EXPECT_EQ(f.StatusPane(1)->text(), "FileName:a.tif");
  EXPECT_EQ(f.StatusPane(2)->text(), "Page:1/5");
  const char* shots = std::getenv("VISTEL_SCREENSHOT_DIR");
  if (shots && *shots) fs::create_directories(shots);
  auto shoot = [&](const QString& name) {
    if (!shots || !*shots) return;
    fs::create_directories(shots);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QStringLiteral("%1/%2.png").arg(shots, name)));
  };
  shoot("main_window_1_view");
  // The file list: one row per file with its pages; choosing one shows its first page.
  const auto& rows = f.FileList()->List()->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "1-5");
  EXPECT_EQ(rows[1].label, "6");
  EXPECT_EQ(rows[2].label, "7-9");
  emit f.FileList()->List()->fileChosen(1, 1);
  EXPECT_EQ(doc.ActivePage(), 6);
  EXPECT_EQ(f.StatusPane(1)->text(), "FileName:b.bmp");
  // About Image on the BMP page, closed from a timer as a user would.
  QString typeShown;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (label->property("ctrlId").toInt() == 1164) typeShown = label->text();
    if (shots && *shots) dialog->grab().save(QStringLiteral("%1/about_image_bmp.png").arg(shots));
    dialog->close();
  });
  ASSERT_TRUE(f.Commands().Run(cmd::kAboutImage));
  EXPECT_EQ(typeShown, "BMP_UNCOMPRESSED");
  doc.GoToPage(1);
  // Page to the end: Next Page stops there.
  for (int i = 0; i < 12; ++i) f.Commands().Run(cmd::kNextPage);
  EXPECT_EQ(doc.FirstPage(), 9);
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kNextPage));
  EXPECT_EQ(f.StatusPane(1)->text(), "FileName:c.pdf");
  EXPECT_EQ(f.StatusPane(2)->text(), "Page:3/3");
  ASSERT_TRUE(f.Commands().Run(cmd::kSeparation2));
  EXPECT_EQ(doc.FirstPage(), 9);
  doc.GoToPage(5);
  shoot("main_window_2_views");
  ASSERT_TRUE(f.Commands().Run(cmd::kSeparation4));
  EXPECT_EQ(doc.FirstPage(), 5);
  shoot("main_window_4_views");
  ASSERT_TRUE(f.Commands().Run(cmd::kSeparation8));
  EXPECT_EQ(doc.Layout(), 5);
  EXPECT_EQ(doc.FirstPage(), 1);
  for (int v = 0; v < 8; ++v) EXPECT_EQ(f.Panes()->View(v)->Page(), v + 1) << v;
  shoot("main_window_8_views");
  // Zoom the active view: its page keeps the zoom.
  const int before = f.Panes()->View(f.ActiveView())->CurrentZoom();
  ASSERT_TRUE(f.Commands().Run(cmd::kZoomIn));
  EXPECT_EQ(f.Panes()->View(f.ActiveView())->CurrentZoom(), before + 1000);
  // The pan window opens at the active view and closes again.
  ASSERT_TRUE(f.Commands().Run(cmd::kPanWindow));
  ASSERT_TRUE(doc.PanShown());
  EXPECT_TRUE(f.Commands().IsChecked(cmd::kPanWindow));
  if (shots && *shots) {
    QApplication::processEvents();
    doc.PanWnd()->grab().save(QStringLiteral("%1/pan_window.png").arg(shots));
  }
  ASSERT_TRUE(f.Commands().Run(cmd::kPanWindow));
  EXPECT_FALSE(doc.PanShown());
  ASSERT_TRUE(f.Commands().Run(cmd::kClose));
  EXPECT_EQ(doc.Total(), 0);
  EXPECT_EQ(f.ActiveView(), -1);
  f.close();
  app.ExitInstance();
  EXPECT_EQ(Read("Window", "ViewSep"), "5");
}

// Edits made with the commands survive Save and reopening.
TEST_F(AppTest, DeleteRotateSaveAndReopen) {
  testsupport::WriteFile(Ini(), "[Window]\nleft=0\ntop=0\nright=1280\nbottom=800\nViewSep=0\n");
  const std::string tif = program.File("doc.tif");
  for (int p = 1; p <= 3; ++p) ASSERT_EQ(zoimg::WritePage(tif, zoimg::TIFF_UNCOMPRESSED, TextPage(p, 400, 600), 75), zoimg::kOk);
  ASSERT_TRUE(app.InitInstance({"Vistel", tif}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  CBelvAppDoc& doc = app.Document();
  for (int i = 0; i < 20 && doc.Total() == 0; ++i) QApplication::processEvents();
  ASSERT_EQ(doc.Total(), 3);
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kUndo));
  doc.GoToPage(2);
  ASSERT_TRUE(f.Commands().Run(cmd::kDeletePage));
  EXPECT_EQ(doc.Total(), 2);
  EXPECT_TRUE(f.Commands().IsEnabled(cmd::kUndo));
  doc.GoToPage(1);
  ASSERT_TRUE(f.Commands().Run(cmd::kRotate90));
  EXPECT_EQ(f.Panes()->View(0)->Dib().GetDIBSize(), QSize(600, 400));
  // Nothing on disk has changed yet.
  EXPECT_EQ(zoimg::GetTotalPage(tif), 3);
  ASSERT_TRUE(f.Commands().Run(cmd::kSave));
  EXPECT_EQ(zoimg::GetTotalPage(tif), 2);
  int bits = 0, w = 0, h = 0;
  zoimg::GetImageFileAttributes(tif, 1, &bits, &w, &h, nullptr, nullptr, nullptr);
  EXPECT_EQ(QSize(w, h), QSize(600, 400));
  // The saved file is open again, unmodified, at the page that was shown.
  EXPECT_EQ(doc.Total(), 2);
  EXPECT_EQ(doc.ActivePage(), 1);
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kUndo));
  EXPECT_TRUE(presenter.Codes().empty());
  f.close();
  app.ExitInstance();
}

// Crop: the dialog waits for a rectangle, OK crops the page to it, the
// whole image crops nothing, Exit ends the crop mode.
TEST_F(AppTest, CropDialogCropsTheDraggedRectangle) {
  testsupport::WriteFile(Ini(), "[Window]\nleft=0\ntop=0\nright=1280\nbottom=800\nViewSep=0\n");
  const std::string tif = program.File("crop.tif");
  ASSERT_EQ(zoimg::WritePage(tif, zoimg::TIFF_UNCOMPRESSED, TextPage(1, 400, 300), 75), zoimg::kOk);
  ASSERT_TRUE(app.InitInstance({"Vistel", tif}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  CBelvAppDoc& doc = app.Document();
  for (int i = 0; i < 20 && doc.Total() == 0; ++i) QApplication::processEvents();
  ASSERT_EQ(doc.Total(), 1);
  view::CBelvAppView& v = *f.Panes()->View(0);
  v.ActualSize();
  ASSERT_TRUE(f.Commands().Run(cmd::kCrop));
  view::CImageCropExecDlg* dialog = f.CropDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->State(), 1);
  EXPECT_FALSE(dialog->OkButton()->isEnabled());
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kScan));
  QApplication::processEvents();
  // Drag from image pixel (50, 40) to (250, 140).
  QWidget* port = v.viewport();
  const QPoint o = v.ImageOrigin();
  QTest::mousePress(port, Qt::LeftButton, {}, o + QPoint(50, 40));
  QMouseEvent move(QEvent::MouseMove, QPointF(o + QPoint(250, 140)), port->mapToGlobal(QPointF(o + QPoint(250, 140))),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(port, &move);
  QTest::mouseRelease(port, Qt::LeftButton, {}, o + QPoint(250, 140));
  EXPECT_EQ(dialog->State(), 3);
  EXPECT_TRUE(dialog->OkButton()->isEnabled());
  EXPECT_EQ(v.CropRect(), QRect(50, 40, 200, 100));
  if (const char* shots = std::getenv("VISTEL_SCREENSHOT_DIR"); shots && *shots) {
    fs::create_directories(shots);
    QApplication::processEvents();
    f.grab().save(QStringLiteral("%1/crop_rectangle.png").arg(shots));
    dialog->grab().save(QStringLiteral("%1/crop_dialog.png").arg(shots));
  }
  dialog->OkButton()->click();
  EXPECT_EQ(v.Dib().GetDIBSize(), QSize(200, 100));
  EXPECT_EQ(dialog->State(), 1);
  EXPECT_TRUE(f.Commands().IsEnabled(cmd::kUndo));
  // The whole image: nothing is cropped and the undo record stays the crop's.
  v.SetCropRect(QRect(QPoint(0, 0), v.Dib().GetDIBSize()));
  doc.SetCropState(3);
  dialog->OkButton()->click();
  EXPECT_EQ(v.Dib().GetDIBSize(), QSize(200, 100));
  ASSERT_TRUE(f.Commands().Run(cmd::kUndo));
  EXPECT_EQ(f.Panes()->View(0)->Dib().GetDIBSize(), QSize(400, 300));
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->property("ctrlId").toInt() == 2) b->click();  // Exit
  QApplication::processEvents();
  EXPECT_EQ(doc.CropState(), 0);
  EXPECT_EQ(doc.ToolMode(), CBelvAppDoc::kToolScroll);
  EXPECT_TRUE(f.Idle());
  EXPECT_TRUE(presenter.Codes().empty());
  f.close();
  app.ExitInstance();
}

// Scan from the virtual sheet feeder: the pages land in the named file and
// show as they arrive; the working file is that file afterwards.
TEST_F(AppTest, ScanFromTheVirtualFeederShowsEachPageAndOpensTheFile) {
  testsupport::WriteFile(Ini(), "[Window]\nleft=0\ntop=0\nright=1280\nbottom=800\nViewSep=3\n");
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", WriteFeeder(program.File("feeder/"), 3, 400, 560));
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  const std::string out = program.File("scans/");
  fs::create_directories(out);
  f.scanNamingDialog = NamedTiff(out, "batch");
  ASSERT_TRUE(f.Commands().IsEnabled(cmd::kScan));
  ASSERT_TRUE(f.Commands().Run(cmd::kScan));
  CBelvAppDoc& doc = app.Document();
  EXPECT_EQ(zoimg::GetTotalPage(out + "batch.tif"), 3);
  EXPECT_EQ(doc.Total(), 3);
  EXPECT_FALSE(f.Scanning());
  EXPECT_TRUE(f.UiEnabled());
  EXPECT_EQ(f.FileList()->List()->Rows().size(), 1u);
  EXPECT_EQ(f.Panes()->View(4)->Page(), 3) << "four panes fill the top row first: page 3 is bottom left";
  EXPECT_TRUE(presenter.Codes().empty());
  if (const char* shots = std::getenv("VISTEL_SCREENSHOT_DIR"); shots && *shots) {
    fs::create_directories(shots);
    QApplication::processEvents();
    f.grab().save(QStringLiteral("%1/main_window_after_scan.png").arg(shots));
  }
  // The log of the completed scan.
  const std::string log = testsupport::ReadFile(program.File("VEXO_ScanLog.txt"));
  EXPECT_NE(log.find("PAGENUM=3\nFILENUM=1\nFILE0=" + out + "batch.tif\n"), std::string::npos) << log;
  // A cancelled naming scans nothing and keeps the working file.
  auto naming = f.scanNamingDialog;
  f.scanNamingDialog = [] { return CMainFrame::ScanNaming{}; };
  ASSERT_TRUE(f.Commands().Run(cmd::kScan));
  EXPECT_EQ(doc.Total(), 3);
  // No disk has a petabyte to spare: the low-space question, answered Cancel, scans nothing.
  f.scanNamingDialog = naming;
  app.Settings().compDiskSpace = 1 << 30;
  presenter.QueueResult(msg::kResultCancel);
  ASSERT_TRUE(f.Commands().Run(cmd::kScan));
  EXPECT_EQ(presenter.Codes(), (std::vector<uint32_t>{0x29}));
  EXPECT_EQ(doc.Total(), 3);
  f.close();
  app.ExitInstance();
}

// A scan setting of two streams: each sheet arrives as its grey companion
// and its black-and-white page, shown side by side as "n-C" and "n"; a job
// scan writes the job's files into the job folder, remembered for next time.
TEST_F(AppTest, TwoStreamScanShowsPairsAndAJobScanFillsTheJobFolder) {
  testsupport::WriteFile(Ini(), "[Window]\nleft=0\ntop=0\nright=1280\nbottom=800\nViewSep=0\n");
  testsupport::WriteFile(program.File("ScanSet.ini"),
                         "[ScanSet]\nCount=1\nCurrent=0\n[ScanSetting1]\nName=\"pairs\"\nImageType=4\n"
                         "Resolution=100\nPaper=3\nDeskew=0\nCrop=0\n");
  testsupport::WriteFile(program.File("JobSet.ini"),
                         "[JobSet]\nCount=1\nCurrent=0\n[JobSetting1]\nName=\"j\"\nFilePrefix=\"BOX\"\n"
                         "Digits=3\nPagesPerFile=1\n");
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", WriteFeeder(program.File("feeder/"), 2, 400, 560));
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  const std::string out = program.File("scans/");
  fs::create_directories(out);
  f.scanNamingDialog = NamedTiff(out, "pair");
  ASSERT_TRUE(f.Commands().Run(cmd::kScan));
  CBelvAppDoc& doc = app.Document();
  EXPECT_TRUE(doc.PairDisplay());
  EXPECT_NE(doc.Layout(), 0) << "one view becomes two for pairs";
  EXPECT_EQ(doc.Total(), 2);
  EXPECT_EQ(zoimg::GetTotalPage(out + "pair.tif"), 2);
  EXPECT_EQ(zoimg::GetTotalPage(out + "pair-C.tif"), 2);
  zoimg::PageImage companion;
  ASSERT_EQ(zoimg::ReadPage(out + "pair-C.tif", 1, &companion), zoimg::kOk);
  EXPECT_EQ(companion.bitsPerPixel, 8);
  EXPECT_EQ(f.Panes()->View(0)->Caption(), QStringLiteral("2-C"));
  EXPECT_EQ(f.Panes()->View(1)->Caption(), QStringLiteral("2"));
  EXPECT_EQ(doc.Model().Files().size(), 1u);
  EXPECT_EQ(doc.Model().Files()[0].path2, out + "pair.tif");
  EXPECT_TRUE(presenter.Codes().empty());

  // Replacing a page of a pair rescans both sides; undo brings both back.
  doc.GoToPage(1);
  CVEXOFileInfo& model = doc.Model();
  const std::string before0 = model.Slot(0).path, before1 = model.Slot(1).path;
  ASSERT_TRUE(f.Commands().Run(cmd::kReplaceScan));
  EXPECT_EQ(doc.Total(), 2);
  EXPECT_NE(model.Slot(0).path, before0);
  EXPECT_NE(model.Slot(1).path, before1);
  EXPECT_EQ(f.Panes()->View(0)->Dib().GetDIBitCount(), 8) << "the companion side";
  EXPECT_EQ(f.Panes()->View(1)->Dib().GetDIBitCount(), 1) << "the black-and-white side";
  ASSERT_TRUE(f.Commands().Run(cmd::kUndo));
  EXPECT_EQ(model.Slot(0).path, before0);
  EXPECT_EQ(model.Slot(1).path, before1);
  // Inserting after the first pair adds the feeder's two pairs.
  ASSERT_TRUE(f.Commands().Run(cmd::kInsertNext));
  EXPECT_EQ(doc.Total(), 4);
  doc.GoToPage(2);
  EXPECT_EQ(f.Panes()->View(0)->Dib().GetDIBitCount(), 8);
  EXPECT_EQ(f.Panes()->View(1)->Dib().GetDIBitCount(), 1);
  ASSERT_TRUE(f.Commands().Run(cmd::kUndo));
  EXPECT_EQ(doc.Total(), 2);
  EXPECT_TRUE(presenter.Codes().empty());

  // A job scan: a file a sheet, in the job folder the settings name.
  const std::string jobs = program.File("jobs/");
  app.Settings().jobFilePath = jobs;
  app.Settings().jobMode = true;
  ASSERT_TRUE(f.Commands().Run(cmd::kScan));
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "BOX001.tif"), 1);
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "BOX002-C.tif"), 1);
  EXPECT_EQ(doc.Model().Files().size(), 2u);
  EXPECT_EQ(app.Settings().jobFilePath, jobs);
  // A file shown alone cannot take a two-stream insert: 0x4E, nothing scanned.
  ASSERT_EQ(doc.OpenChosenFiles({out + "pair.tif"}, false), 1);
  app.Settings().jobMode = false;
  const int total = doc.Total();
  ASSERT_TRUE(f.Commands().Run(cmd::kInsertNext));
  EXPECT_EQ(presenter.Codes(), (std::vector<uint32_t>{0x4E}));
  EXPECT_EQ(doc.Total(), total);
  f.close();
  app.ExitInstance();
}

// Started by another program to scan unattended: the named file is written
// and the program ends by itself; a name the path check refuses is 0x38.
TEST_F(AppTest, CommandLineScanWritesTheFileAndExits) {
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", WriteFeeder(program.File("feeder/"), 2, 300, 420));
  const std::string out = program.File("out/unattended");
  ASSERT_TRUE(app.InitInstance({"Vistel", "/Scan", "/ScanFile", out, "/ScanFileType", "pdf", "/Exit"}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  for (int i = 0; i < 50 && f.isVisible(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(f.isVisible()) << "the program ends after an unattended scan that asked to";
  EXPECT_EQ(zoimg::GetTotalPage(out + ".pdf"), 2);
  EXPECT_EQ(zoimg::GetPageFileType(out + ".pdf", 0), zoimg::PDF);
  EXPECT_TRUE(presenter.Codes().empty());
  app.ExitInstance();
}

// The program that started an unattended scan learns from the exit status
// whether it worked: 0 scanned, 1 failed (a name the path check refuses, a
// folder that cannot be written).
TEST_F(AppTest, CommandLineScanTellsHowItWentInTheExitStatus) {
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", WriteFeeder(program.File("feeder/"), 1, 300, 420));
  struct Case {
    std::string file;
    int status;
    std::optional<std::vector<uint32_t>> codes;  // none: whatever the system says
  } const cases[] = {
      {program.File("ok"), 0, std::vector<uint32_t>{}},
      {program.File("sc?an"), CBelvAppApp::kExitScanFailed, std::vector<uint32_t>{0x38}},
      {"/proc/no-such-folder/scan", CBelvAppApp::kExitScanFailed, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CBelvAppApp run;
    run.logoTime = std::chrono::milliseconds(0);
    run.instanceSearch = {2, std::chrono::milliseconds(50)};
    ASSERT_TRUE(run.InitInstance({"Vistel", "/Scan", "/ScanFile", c.file, "/Exit"}));
    msg::ScriptedPresenter presenter;
    msg::ScopedMessagePresenter scoped(presenter);
    testing::internal::CaptureStderr();
    run.Frame()->show();
    for (int i = 0; i < 50 && run.Frame()->isVisible(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.ExitStatus(), c.status) << err;
    if (c.codes) {
      EXPECT_EQ(presenter.Codes(), *c.codes);
    }
    run.ExitInstance();
  }
}

// Insert Scan puts the fed sheets after the page and Undo takes them out
// again; Replace Scan puts one sheet in the page's place.
TEST_F(AppTest, InsertAndReplaceByRescanning) {
  testsupport::WriteFile(Ini(), "[Window]\nleft=0\ntop=0\nright=1280\nbottom=800\nViewSep=0\n");
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", WriteFeeder(program.File("feeder/"), 2, 300, 420));
  const std::string doc2 = program.File("doc.tif");
  for (int p = 1; p <= 2; ++p)
    ASSERT_EQ(zoimg::WritePage(doc2, zoimg::TIFF_UNCOMPRESSED, TextPage(p, 400, 600), 75), zoimg::kOk);
  ASSERT_TRUE(app.InitInstance({"Vistel", doc2}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  CBelvAppDoc& doc = app.Document();
  for (int i = 0; i < 20 && doc.Total() == 0; ++i) QApplication::processEvents();
  ASSERT_EQ(doc.Total(), 2);
  doc.GoToPage(1);
  ASSERT_TRUE(f.Commands().IsEnabled(cmd::kInsertNext));
  ASSERT_TRUE(f.Commands().Run(cmd::kInsertNext));
  EXPECT_EQ(doc.Total(), 4);
  EXPECT_EQ(doc.ActivePage(), 3) << "the last inserted page shows";
  EXPECT_EQ(f.FileList()->List()->Rows().front().label, "1-4");
  ASSERT_TRUE(f.Commands().Run(cmd::kUndo));
  EXPECT_EQ(doc.Total(), 2);
  doc.GoToPage(1);
  ASSERT_TRUE(f.Commands().Run(cmd::kReplaceScan));
  EXPECT_EQ(doc.Total(), 2);
  const QSize replaced = f.Panes()->View(0)->Dib().GetDIBSize();
  EXPECT_NE(replaced, QSize(400, 600));
  EXPECT_EQ(f.Panes()->View(0)->Dib().GetDIBitCount(), 1) << "the sheet as the scan setting read it";
  ASSERT_TRUE(f.Commands().Run(cmd::kUndo));
  EXPECT_EQ(f.Panes()->View(0)->Dib().GetDIBSize(), QSize(400, 600));
  EXPECT_TRUE(presenter.Codes().empty());
  f.close();
  app.ExitInstance();
}

// Extension hooks around a scan, from a real library named in ExtFunc.ini:
// ScanStart, PageEnd for every page, ScanEnd with the output files; a
// PageEnd answering 0 ends the scan after that page.
TEST_F(AppTest, ScanHooksSeeTheScan) {
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", WriteFeeder(program.File("feeder/"), 3, 300, 420));
  const std::string log = program.File("hooks.log");
  testsupport::ScopedEnv hookLog("VISTEL_HOOK_LOG", log);
  const std::string probe = QCoreApplication::applicationDirPath().toStdString() + "/HookProbe.so";
  ASSERT_TRUE(fs::exists(probe));
  testsupport::WriteFile(program.File("ExtFunc.ini"), "[ScanStart]\nDLLNAME=" + probe + "\nFUNCNAME=ProbeScanStart\n"
                         "[PageEnd]\nDLLNAME=" + probe + "\nFUNCNAME=ProbePageEnd\n"
                         "[ScanEnd]\nDLLNAME=" + probe + "\nFUNCNAME=ProbeScanEnd\n"
                         "[UserSpecified]\nDLLNAME=" + probe + "\nFUNCNAME=ProbeUser\n");
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  const std::string out = program.File("scans/");
  fs::create_directories(out);
  f.scanNamingDialog = NamedTiff(out, "hooked");
  ASSERT_TRUE(f.Commands().Run(cmd::kScan));
  const std::string file = out + "hooked.tif";
  EXPECT_EQ(testsupport::ReadFile(log), "kind=0 window=1 pages=0 files=0\n"
                                        "kind=1 window=1 pages=1 files=0 page=" + file + "\n"
                                        "kind=1 window=1 pages=2 files=0 page=" + file + "\n"
                                        "kind=1 window=1 pages=3 files=0 page=" + file + "\n"
                                        "kind=2 window=1 pages=3 files=1 file=" + file + "\n");
  fs::remove(log);
  {
    testsupport::ScopedEnv stop("VISTEL_HOOK_STOP_AT", "2");
    ASSERT_TRUE(f.Commands().Run(cmd::kScan));
  }
  EXPECT_EQ(app.Document().Total(), 2) << "PageEnd answered 0 on page 2";
  EXPECT_EQ(testsupport::ReadFile(log).find("kind=2"), std::string::npos) << "a stopped scan has no scan end";
  // Plug In: the user function gets the working file's files and may close the document.
  fs::remove(log);
  {
    testsupport::ScopedEnv closeDoc("VISTEL_HOOK_CLOSE", "1");
    ASSERT_TRUE(f.Commands().Run(cmd::kPlugIn));
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }
  EXPECT_EQ(testsupport::ReadFile(log), "kind=3 window=1 pages=0 files=1 file=" + file + "\n");
  EXPECT_EQ(app.Document().Total(), 0) << "the function asked for the document to close";
  f.close();
  app.ExitInstance();
}

// Pairs: each page takes two panes, the "-C" side first.
TEST_F(AppTest, OpensPairsSideBySide) {
  testsupport::WriteFile(Ini(), "[Window]\nleft=0\ntop=0\nright=1280\nbottom=800\nViewSep=0\n");
  const std::string main = program.File("scan.tif"), companion = program.File("scan-C.tif");
  for (int p = 1; p <= 3; ++p) {
    ASSERT_EQ(zoimg::WritePage(main, zoimg::TIFF_UNCOMPRESSED, TextPage(p), 75), zoimg::kOk);
    ASSERT_EQ(zoimg::WritePage(companion, zoimg::TIFF_UNCOMPRESSED, TextPage(p + 3, 850, 1100, 24), 75), zoimg::kOk);
  }
  ASSERT_TRUE(app.InitInstance({"Vistel"}));
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scoped(presenter);
  CMainFrame& f = *app.Frame();
  f.show();
  bool asked = false;
  f.openDialog = [&] {
    asked = true;
    return CMainFrame::OpenChoice{true, {main}, true};
  };
  ASSERT_TRUE(f.Commands().Run(cmd::kOpen));
  EXPECT_TRUE(asked);
  CBelvAppDoc& doc = app.Document();
  ASSERT_EQ(doc.Total(), 3);
  EXPECT_TRUE(f.PairDisplay());
  EXPECT_EQ(f.Layout(), 1);
  EXPECT_FALSE(f.Commands().IsEnabled(cmd::kSeparation1));
  EXPECT_EQ(f.Panes()->View(0)->Caption(), "1-C");
  EXPECT_EQ(f.Panes()->View(1)->Caption(), "1");
  ASSERT_TRUE(f.Commands().Run(cmd::kSeparation4));
  EXPECT_EQ(f.Panes()->View(4)->Caption(), "1");
  EXPECT_EQ(f.Panes()->View(1)->Caption(), "2-C");
  if (const char* shots = std::getenv("VISTEL_SCREENSHOT_DIR"); shots && *shots) {
    fs::create_directories(shots);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QStringLiteral("%1/main_window_pairs.png").arg(shots)));
  }
  // Cancelling the dialog shows the same files again.
  f.openDialog = [] { return CMainFrame::OpenChoice{}; };
  ASSERT_TRUE(f.Commands().Run(cmd::kOpen));
  EXPECT_EQ(doc.Total(), 3);
  EXPECT_TRUE(f.PairDisplay());
  f.close();
  app.ExitInstance();
}

// Runs the built program with its own program folder and runtime folder.
class VistelProcess {
 public:
  VistelProcess(const std::string& programDir, const std::string& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VISTEL_PROGRAM_DIR", QString::fromStdString(programDir));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
  }
  void Start() { process.start(QString::fromStdString(platform::ProgramFolder() + "Vistel"), {}); }
  QProcess process;
};

// Waits until a window titled "Vexo Viewer" is registered; the time taken.
std::optional<std::chrono::milliseconds> WaitForWindow(std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < limit) {
    platform::WindowEntry e;
    if (platform::FindWindowByTitle("Vexo Viewer", &e))
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    QThread::msleep(20);
  }
  return std::nullopt;
}

TEST(VistelProgram, SecondStartBringsTheFirstForwardAndLeavesTheSettingsAlone) {
  testsupport::TempDir program, runtime;
  testsupport::ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path());
  VistelProcess first(program.Path(), runtime.Path());
  first.Start();
  ASSERT_TRUE(WaitForWindow(std::chrono::seconds(20))) << "the first instance did not open its window";
  ASSERT_FALSE(fs::exists(program.File("AppData.ini")));

  VistelProcess second(program.Path(), runtime.Path());
  const auto start = std::chrono::steady_clock::now();
  second.Start();
  ASSERT_TRUE(second.process.waitForFinished(10000));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(second.process.exitCode(), 1);
  EXPECT_LT(took, std::chrono::milliseconds(3000)) << "found within about one round";
  EXPECT_FALSE(fs::exists(program.File("AppData.ini"))) << "the second start wrote settings";

  first.process.terminate();  // closes the window as a logout would
  ASSERT_TRUE(first.process.waitForFinished(10000));
  EXPECT_EQ(first.process.exitCode(), 0);
  EXPECT_TRUE(fs::exists(program.File("AppData.ini")));
}

TEST(VistelProgram, StaleAtomDelaysStartUpAboutEightSeconds) {
  testsupport::TempDir program, runtime;
  testsupport::ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path());
  // Left behind by an instance that crashed.
  ASSERT_NE(platform::GlobalAddAtom("Vexo Viewer"), 0);
  VistelProcess vistel(program.Path(), runtime.Path());
  vistel.Start();
  const auto took = WaitForWindow(std::chrono::seconds(30));
  ASSERT_TRUE(took) << "a stale atom must not block the program";
  EXPECT_GE(*took, std::chrono::milliseconds(7500));
  vistel.process.terminate();
  ASSERT_TRUE(vistel.process.waitForFinished(10000));
  EXPECT_EQ(platform::GlobalFindAtom("Vexo Viewer"), 0) << "a completed start deletes its atom at exit";
}

// The real program in a copy of the build's folder without BelvAplIF.so:
// it ends at once, shows nothing (a box would never be answered here) and
// leaves AppData.ini as it was.
TEST(VistelProgram, MissingScannerInterfaceEndsStartUpQuietly) {
  testsupport::TempDir dir;
  const fs::path bin = fs::path(platform::ProgramFolder());
  for (const auto& e : fs::directory_iterator(bin)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != "BelvAplIF.so" && (name == "Vistel" || e.path().extension() == ".so"))
      fs::copy_file(e.path(), dir.File(name));
  }
  ASSERT_TRUE(fs::exists(dir.File("Vistel")));
  testsupport::WriteFile(dir.File("AppData.ini"), "[Option]\nCompJpeg-Q=0\n");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.remove("VISTEL_PROGRAM_DIR");
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(dir.File("Vistel")), {});
  ASSERT_TRUE(p.waitForFinished(20000)) << "start-up did not end";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_EQ(testsupport::ReadFile(dir.File("AppData.ini")), "[Option]\nCompJpeg-Q=0\n");
  EXPECT_FALSE(p.readAllStandardError().contains("Vexo Viewer")) << "a message was raised";
}

}  // namespace
