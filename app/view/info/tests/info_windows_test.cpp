// The information windows: type names and the TIFF rule, About Image's
// values for real pages (a G4 TIFF with an uncompressed second page, a
// BMP), the dialog with its long path and tooltip, the middle-elided static
// and the status-bar progress bar with its layout rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"
#include "message/scripted_presenter.h"
#include "model/vexo_dib.h"
#include "model/vexo_file_info.h"
#include "testsupport/qt_dialogs.h"
#include "testsupport/temp_env.h"
#include "view/file_name_disp_sta.h"
#include "view/img_info_dlg.h"
#include "view/progress_bar.h"

namespace view {
namespace {
using testsupport::FindById;
using testsupport::Screenshot;


// Tests the information windows: FileTypeName and AboutImageTypeName mapping type codes to names,
// MakeImgInfoValues over pages written into temporary TIFF and BMP files and opened through
// CVEXOFileInfo, the About Image dialog's labels and path static, CFileNameDispSta's eliding and
// painting, and CProgressBar's layout rule and life in a frame. Page and OneView build the inputs
// the model needs; Frame builds a main window with a named first pane and a permanent pane to its
// right, as CProgressBar expects. Tests that check geometry or painting show their widgets and
// wait for them to be exposed first.
TEST(InfoTypeNames, NamesAndTheTiffRule) {
  struct Name {
    int code;
    const char* name;
  } names[] = {{0, "TIFF_UNCOMPRESSED"}, {1, "BMP_UNCOMPRESSED"}, {8, "TIFF_G3_FAX"}, {10, "TIFF_G4_FAX"},
               {13, "JPEG"},           {40, "TIFF_JPEG"},          {59, "PDF"},        {-1, "Unknown Type"},
               {2, "Unknown Type"},    {60, "Unknown Type"}};
  // Codes outside the table, negative or in its gaps, all fall back to "Unknown Type".
  for (const Name& n : names) EXPECT_EQ(FileTypeName(n.code), n.name) << n.code;

  struct Rule {
    int fileType, pageType;
    const char* shown;
  } rules[] = {
      {10, 0, "TIFF_UNCOMPRESSED"},  // a TIFF file: the page's own compression
      {0, 40, "TIFF_JPEG"},
      {8, 8, "TIFF_G3_FAX"},
      {40, -1, "Unknown Type"},
      {1, 10, "BMP_UNCOMPRESSED"},   // other files: the file's type
      {59, 13, "PDF"},
      {13, 0, "JPEG"},
      {-1, 10, "Unknown Type"},
  };
  // A TIFF file whose page type is unknown shows "Unknown Type", not the file's own type.
  for (const Rule& r : rules) EXPECT_EQ(AboutImageTypeName(r.fileType, r.pageType), r.shown) << r.fileType;
}

// Builds an in-memory page: 1-bit pages get a white-then-black palette, 8-bit pages a grey ramp
// where entry 128 is 0x808080, other depths no palette; every pixel byte holds the same value.
zoimg::PageImage Page(int width, int height, int bits, int dpi) {
  zoimg::PageImage img;
  img.width = width;
  img.height = height;
  img.bitsPerPixel = bits;
  img.xDpi = img.yDpi = dpi;
  if (bits == 1) {
    img.palette = {0xFFFFFFu, 0x000000u};
  } else if (bits == 8) {
    for (uint32_t i = 0; i < 256; ++i) img.palette.push_back(i * 0x010101u);
  }
  img.pixels.assign(size_t(img.Stride()) * size_t(height), 0x5A);
  return img;
}

// One view, no separation, no pair display, so each visible page fills a single view slot.
struct OneView : ViewLayoutOwner {
  int SeparationLayout() const noexcept override { return 0; }
  bool PairDisplay() const noexcept override { return false; }
};

TEST(AboutImage, ValuesOfRealPages) {
  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  msg::ScopedMessagePresenter scope(presenter);
  const std::string tiff = dir.File("mixed.tif"), bmp = dir.File("grey.bmp");
  ASSERT_EQ(zoimg::WritePage(tiff, zoimg::TIFF_G4_FAX, Page(320, 200, 1, 300), 90), zoimg::kOk);
  // A second write to the same path adds a page, which is why the first file counts 2 pages.
  ASSERT_EQ(zoimg::WritePage(tiff, zoimg::TIFF_UNCOMPRESSED, Page(100, 60, 1, 200), 90), zoimg::kOk);
  ASSERT_EQ(zoimg::WritePage(bmp, zoimg::BMP_UNCOMPRESSED, Page(64, 48, 8, 150), 90), zoimg::kOk);

  OneView layout;
  CVEXOFileInfo model;
  model.SetWorkFolder(dir.File("work/"));
  model.SetLayoutOwner(&layout);
  // Visible pages run across both files: pages 1 and 2 come from the TIFF, page 3 is the BMP's
  // first page.
  ASSERT_EQ(model.OpenFiles({tiff, bmp}, false), 1);

  struct Case {
    int page;
    ImgInfoValues expected;
  } cases[] = {
      {1, {tiff, "1/2", "1", "320", "200", "300", "TIFF_G4_FAX"}},
      {2, {tiff, "2/2", "1", "100", "60", "200", "TIFF_UNCOMPRESSED"}},
      {3, {bmp, "1/1", "8", "64", "48", "150", "BMP_UNCOMPRESSED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Loads the given visible page into view slot 0; the test requires the call to report 1.
    ASSERT_EQ(model.FillViewSlots(c.page), 1);
    CVexoDIB image;
    model.LoadViewSlot(0, image);
    // The values come from both the model's record for slot 0 and the loaded image.
    const ImgInfoValues v = MakeImgInfoValues(model, 0, image);
    EXPECT_EQ(v.path, c.expected.path);
    EXPECT_EQ(v.page, c.expected.page);
    EXPECT_EQ(v.bitDepth, c.expected.bitDepth);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.length, c.expected.length);
    EXPECT_EQ(v.resolution, c.expected.resolution);
    EXPECT_EQ(v.fileType, c.expected.fileType);
  }
  CVexoDIB empty;
  // With a one-view layout slot 3 never holds a page, so the path is empty.
  EXPECT_EQ(MakeImgInfoValues(model, 3, empty).path, "") << "a view without a page";
  // None of the above may raise a message.
  EXPECT_TRUE(presenter.Calls().empty());
}

TEST(AboutImage, DialogShowsTheValuesAndTheWholePathInItsTooltip) {
  // 105 characters, far wider than the dialog's path static.
  const std::string path = "/data/" + std::string(40, 'f') + "/scans/2026/december/" + std::string(30, 'g') + "/end.tif";
  const ImgInfoValues values{path, "2/7", "1", "2480", "3508", "300", "TIFF_G4_FAX"};
  CBelvImgInfoDlg dialog(values);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "About Image");
  struct Row {
    uint32_t id;
    const char* text;
  } rows[] = {{CBelvImgInfoDlg::kIdcPage, "2/7"},        {CBelvImgInfoDlg::kIdcBitDepth, "1"},
              {CBelvImgInfoDlg::kIdcWidth, "2480"},      {CBelvImgInfoDlg::kIdcLength, "3508"},
              {CBelvImgInfoDlg::kIdcResolution, "300"},  {CBelvImgInfoDlg::kIdcFileType, "TIFF_G4_FAX"}};
  for (const Row& r : rows) {
    auto* label = FindById<QLabel>(&dialog, r.id);
    ASSERT_NE(label, nullptr) << r.id;
    EXPECT_EQ(label->text().toStdString(), r.text) << r.id;
  }
  EXPECT_EQ(FindById<QPushButton>(&dialog, CBelvImgInfoDlg::kIdcClose)->text().toStdString(), "Close");

  dialog.show();
  // Waiting for exposure lets the static take its final width before its text is elided.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  CFileNameDispSta* shown = FindById<CFileNameDispSta>(&dialog, CBelvImgInfoDlg::kIdcPath);
  ASSERT_EQ(shown, dialog.PathControl());
  EXPECT_EQ(shown->toolTip().toStdString(), path);
  const std::string visible = shown->ShownText().toStdString();
  // Eliding keeps both ends and puts the ellipsis character U+2026 between them.
  EXPECT_LT(visible.size(), path.size()) << "the path is too long for the dialog";
  EXPECT_TRUE(visible.starts_with("/data/")) << visible;
  EXPECT_TRUE(visible.ends_with("end.tif")) << visible;
  EXPECT_NE(shown->ShownText().indexOf(QChar(0x2026)), -1) << visible;
  Screenshot(&dialog, QStringLiteral("about_image"));
}

TEST(FileNameDispSta, PaintsOnTheButtonFaceAndKeepsShortTextWhole) {
  CFileNameDispSta sta;
  // An ampersand must appear as itself in the shown text, not become a mnemonic.
  sta.setText(QStringLiteral("a&b.tif"));
  sta.resize(300, 24);
  EXPECT_EQ(sta.ShownText(), QStringLiteral("a&b.tif"));
  const QImage image = sta.grab().toImage();
  // A pixel near the top right, past the text, must carry the palette's Button colour: the static
  // fills its face with it.
  EXPECT_EQ(image.pixelColor(image.width() - 2, 1), sta.palette().color(QPalette::Button));
  // At 40 pixels the same name no longer fits and is shortened.
  sta.resize(40, 24);
  EXPECT_NE(sta.ShownText(), QStringLiteral("a&b.tif"));
}

TEST(ProgressBar, LayoutRule) {
  struct Case {
    QRect pane;
    int textWidth, margin;
    QRect bar;
  } cases[] = {
      {{0, 0, 400, 20}, 100, 10, {110, 2, 116, 16}},  // 40 % of the 290 pixels left
      {{50, 4, 200, 30}, 0, 0, {50, 7, 80, 24}},
      {{0, 0, 100, 20}, 150, 10, {100, 2, 0, 16}},    // the message fills the pane: nothing
  };
  // The second case traced: left 50, width 200, bar 80 wide, inset 30 / 10 = 3, height 24.
  for (const Case& c : cases) EXPECT_EQ(ProgressBarRect(c.pane, c.textWidth, c.margin), c.bar) << c.textWidth;
}

// A frame with the panes the main frame has: the first one named, then
// permanent ones on the right.
struct Frame {
  // The first pane carries the object name CProgressBar looks for; the permanent pane sits to its
  // right and ends PaneRect's reach.
  Frame() {
    pane0 = new QLabel(frame.statusBar());
    pane0->setObjectName(QStringLiteral("statusPane0"));
    frame.statusBar()->addWidget(pane0);
    auto* pane1 = new QLabel(QStringLiteral("FileName:a.tif"), frame.statusBar());
    frame.statusBar()->addPermanentWidget(pane1);
    frame.setCentralWidget(new QWidget);
    frame.resize(800, 300);
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
  }
  QMainWindow frame;
  QLabel* pane0;
};

TEST(ProgressBar, AdvancesPerStepAndLeavesTheIdleText) {
  Frame f;
  CProgressBar progress;
  ASSERT_TRUE(progress.Create(&f.frame, QStringLiteral("Saving..."), 5));
  // Lets the layout requests queued by Create reach the event filter.
  QApplication::processEvents();
  QProgressBar* bar = progress.Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentWidget(), f.frame.statusBar());
  EXPECT_EQ(f.pane0->text().toStdString(), "Saving...");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 5);
  EXPECT_GT(bar->width(), 0);
  // Right of the message, inside the status bar, short of the next pane.
  const QFontMetrics metrics(f.frame.statusBar()->font());
  // The bar starts no further left than the end of the measured message.
  EXPECT_GE(bar->x(), f.pane0->x() + metrics.horizontalAdvance(QStringLiteral("Saving...")));
  EXPECT_LT(bar->geometry().right(), f.frame.statusBar()->width() / 2 + f.pane0->x() + 100);
  EXPECT_GT(bar->y(), f.pane0->y() - 1);
  EXPECT_LT(bar->geometry().bottom(), f.pane0->geometry().bottom() + 1);
  // Each step adds one and leaves the bar visible.
  for (int i = 1; i <= 5; ++i) {
    progress.Step();
    EXPECT_EQ(bar->value(), i);
    EXPECT_TRUE(bar->isVisible());
  }
  Screenshot(&f.frame, QStringLiteral("status_progress"));
  // A sixth step on a range of 5 stays at 5.
  progress.Step();
  EXPECT_EQ(bar->value(), 5) << "no further than the range";

  // A wider window moves the bar's right edge with it.
  const int before = bar->width();
  f.frame.resize(1000, 300);
  // The resize reaches the status bar; the filter then lays the bar out again.
  QApplication::processEvents();
  EXPECT_GT(bar->width(), before);

  progress.Destroy();
  // Destroy puts the idle string into the pane and deletes the bar.
  EXPECT_EQ(f.pane0->text().toStdString(), "Ready");
  EXPECT_EQ(f.frame.statusBar()->findChild<QProgressBar*>(), nullptr);
  EXPECT_EQ(progress.Bar(), nullptr);
}

TEST(ProgressBar, NothingWithoutAStatusBar) {
  // A QMainWindow has no status bar until statusBar() is first called, so Create finds none and
  // fails.
  QMainWindow bare;
  CProgressBar progress;
  EXPECT_FALSE(progress.Create(&bare, QStringLiteral("Saving..."), 3));
  EXPECT_FALSE(progress.Create(nullptr, QStringLiteral("Saving..."), 3));
  EXPECT_EQ(bare.findChild<QStatusBar*>(), nullptr) << "none is made for it";
  // Step returns at once when no bar was made.
  progress.Step();  // harmless
  progress.Destroy();
}

}  // namespace
}  // namespace view
