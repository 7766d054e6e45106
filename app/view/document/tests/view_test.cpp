// The document and its panes on real files: paging and layouts, zoom and
// fit with the display state kept per page side, the mouse tools, the pan
// window; and the arithmetic behind them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"
#include "message/scripted_presenter.h"
#include "model/vexo_file_info.h"
#include "testsupport/temp_env.h"
#include "view/belv_app_view.h"
#include "view/belv_doc.h"
#include "view/belv_pan_wnd.h"
#include "view/go_to_page_dlg.h"
#include "view/rotate_setting_dlg.h"
#include "view/view_geometry.h"

namespace {

namespace fs = std::filesystem;
using view::CBelvAppView;

// ---- arithmetic -------------------------------------------------------------------

TEST(ViewGeometry, ZoomStepsStopAtTheLimits) {
  // Zoom values are hundredths of a percent, so 10000 is 100 % and a step of 10 moves by 1000.
  // Results are held between 100 (1 %) and 80000 (800 %): 79500 + 1000 = 80500 gives 80000, and
  // 600 − 1000 gives 100.
  struct Case {
    // z is the starting zoom, step is in percentage points, and in and out are the expected
    // results of one step each way.
    int z, step, in, out;
  } cases[] = {
      {10000, 10, 11000, 9000},
      {79500, 10, 80000, 78500},
      {80000, 10, 80000, 79000},  // Zoom In at 800 % does nothing
      {100, 10, 1100, 100},       // Zoom Out at 1 % does nothing
      {600, 10, 1600, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view::ZoomInStep(c.z, c.step), c.in) << c.z;
    EXPECT_EQ(view::ZoomOutStep(c.z, c.step), c.out) << c.z;
  }
}

// The view is 800 × 600 and the drag runs from the rectangle's top-left to its bottom-right
// corner. The new zoom is the old one times the factor that makes the rectangle fill the view
// along its limiting side, then held at 800 %.
TEST(ViewGeometry, MagnifyFillsTheViewWithTheRectangle) {
  struct Case {
    QRect rect;
    int zoom;
    // changed is false when the rectangle has no area; the zoom is then not checked.
    bool changed;
    int expected;
  } cases[] = {
      {QRect(100, 100, 200, 100), 10000, true, 40000},  // wider than high: by width, 800 / 200
      {QRect(100, 100, 50, 40), 30000, true, 80000},    // 800 × 300 / 50 = 4800 %: held at 800 %
      {QRect(100, 100, 40, 120), 10000, true, 50000},   // higher than wide: by height, 600 / 120
      {QRect(100, 100, 0, 0), 10000, false, 0},         // a click
      {QRect(100, 100, 80, 0), 10000, false, 0},        // a flat rectangle
  };
  for (const Case& c : cases) {
    // The two points passed are the drag's start and end, here the rectangle's corners.
    const view::MagnifyResult r = view::Magnify(c.rect, QSize(800, 600), c.zoom, c.rect.topLeft(),
                                                c.rect.topLeft() + QPoint(c.rect.width(), c.rect.height()));
    EXPECT_EQ(r.changed, c.changed) << c.rect.width();
    if (c.changed) {
      EXPECT_EQ(r.zoom, c.expected) << c.rect.width();
    }
  }
  // The rectangle's centre comes to the view's centre.
  const view::MagnifyResult r = view::Magnify(QRect(300, 200, 200, 100), QSize(800, 600), 10000, {300, 200}, {500, 300});
  // At 400 % the rectangle's top-left (300, 200) lands at (1200, 800). Adding half the scaled
  // rectangle (400, 200) gives its centre, and subtracting half the view (400, 300) gives the
  // scroll position (1200, 700).
  EXPECT_EQ(r.scroll, QPoint(1200 + 400 - 400, 800 + 200 - 300));
}

TEST(ViewGeometry, ClientPointsMapToImagePixels) {
  // A 100 × 50 image shown at 200 × 100 in a 400 × 300 client: centred.
  EXPECT_TRUE(view::OnImage({100, 100}, {400, 300}, {200, 100}));
  // The image starts at (100, 100), so x = 99 is left of it and x = 300, one past 100 + 200 − 1,
  // is right of it.
  EXPECT_FALSE(view::OnImage({99, 100}, {400, 300}, {200, 100}));
  EXPECT_FALSE(view::OnImage({300, 100}, {400, 300}, {200, 100}));
  // (150, 150) is (50, 50) into the shown image, and the 100 / 200 scale halves that to (25, 25).
  EXPECT_EQ(view::ClientToImage({150, 150}, {400, 300}, {200, 100}, {100, 50}, {0, 0}), QPoint(25, 25));
  // Larger than the client: no offset, the scroll position counts.
  EXPECT_EQ(view::ClientToImage({10, 20}, {400, 300}, {800, 600}, {400, 300}, {100, 40}), QPoint(55, 30));
}

// PanLayout takes the thumbnail's longer side, the image size and the longest side allowed. The
// other side follows the image's aspect, so 3000 × 2000 gives 150 × 100 and a maximum of 540 ×
// 360.
TEST(ViewGeometry, PanWindowSizesFollowTheImageShape) {
  struct Case {
    QSize image, thumbnail, minimum, maximum;
  } cases[] = {
      {{3000, 2000}, {150, 100}, {150, 100}, {540, 360}},
      {{2000, 3000}, {100, 150}, {100, 150}, {360, 540}},
      {{1000, 1000}, {150, 150}, {150, 150}, {540, 540}},
  };
  for (const Case& c : cases) {
    const view::PanSizes s = view::PanLayout(150, c.image, 540);
    EXPECT_EQ(s.thumbnail, c.thumbnail) << c.image.width();
    EXPECT_EQ(s.minimum, c.minimum) << c.image.width();
    EXPECT_EQ(s.maximum, c.maximum) << c.image.width();
  }
  // The longer side is held between 150 and the longest allowed.
  EXPECT_EQ(view::PanLayout(20, {3000, 2000}, 540).longerSide, 150);
  EXPECT_EQ(view::PanLayout(2000, {3000, 2000}, 540).longerSide, 540);
}

// PanRect scales the visible client area by thumbnail size over shown size. With 150 / 3000 =
// 0.05, the scroll (1500, 1000) becomes (75, 50) and the 600 × 400 client becomes 30 × 20. Along
// an axis where the shown image fits the client, the rectangle spans the whole thumbnail.
TEST(ViewGeometry, PanRectangleIsTheVisiblePart) {
  // Whole image visible: the whole thumbnail.
  EXPECT_EQ(view::PanRect({150, 100}, {300, 200}, {400, 300}, {0, 0}), QRect(0, 0, 150, 100));
  // Shown 3000 × 2000 in 600 × 400, scrolled to (1500, 1000).
  EXPECT_EQ(view::PanRect({150, 100}, {3000, 2000}, {600, 400}, {1500, 1000}), QRect(75, 50, 30, 20));
  // Wide enough horizontally, scrolled vertically only.
  EXPECT_EQ(view::PanRect({150, 100}, {500, 2000}, {600, 400}, {0, 400}), QRect(0, 20, 150, 20));
}

// extra is added around an inner area, so minimum and maximum bound the inner size: the smallest
// outer result is 160 × 130 and the largest 550 × 390. For 310 × 180 from the bottom-right corner,
// the inner 300 × 150 keeps its height and gets the width 150 × 3 / 2 = 225, outer 235. From the
// right edge the width leads: 300 gives 200 high, outer 230.
TEST(ViewGeometry, PanResizeKeepsTheAspectRatioWithinTheLimits) {
  const QSize extra(10, 30), minimum(150, 100), maximum(540, 360);
  struct Case {
    int edge;
    QRect proposed, expected;
  } cases[] = {
      {view::kEdgeBottomRight, QRect(0, 0, 310, 180), QRect(0, 0, 235, 180)},  // aspect from the height
      {view::kEdgeRight, QRect(0, 0, 310, 180), QRect(0, 0, 310, 230)},        // aspect from the width
      {view::kEdgeBottomRight, QRect(0, 0, 50, 50), QRect(0, 0, 160, 130)},    // never below the minimum
      {view::kEdgeTopLeft, QRect(100, 100, 50, 50), QRect(-10, 20, 160, 130)},  // the moving edges move
      {view::kEdgeBottomRight, QRect(0, 0, 900, 900), QRect(0, 0, 550, 390)},  // never above the maximum
  };
  // Dragging the top-left corner keeps the right and bottom edges. (100, 100, 50, 50) ends at 149,
  // and the 160 × 130 minimum laid back from there starts at (−10, 20).
  for (const Case& c : cases)
    EXPECT_EQ(view::PanResize(c.edge, c.proposed, extra, minimum, maximum), c.expected) << c.edge << " " << c.proposed.width();
}

// MirrorRect scales each coordinate by the ratio of the two image sizes per axis. From 1000 × 500
// to 500 × 1000, x and width halve while y and height double.
TEST(ViewGeometry, CropRectangleMirrorsByTheImageSizes) {
  EXPECT_EQ(view::MirrorRect(QRect(100, 50, 200, 100), {1000, 500}, {500, 1000}), QRect(50, 100, 100, 200));
  EXPECT_EQ(view::MirrorRect(QRect(1, 1, 3, 3), {10, 10}, {10, 10}), QRect(1, 1, 3, 3));
}

// A typed angle in degrees becomes hundredths of a degree from 0 to 35999. −90 gains a full turn
// to become 27000, ±360 wraps to 0, and −0.01 becomes 35999.
TEST(RotateSetting, TypedAnglesBecomeRotations) {
  struct Case {
    double typed;
    int angle;
  } cases[] = {{-90, 27000}, {90, 9000}, {45.5, 4550}, {360, 0}, {-360, 0}, {0, 0}, {-0.01, 35999}, {359.99, 35999}};
  for (const Case& c : cases) EXPECT_EQ(CBelvAppDoc::RotationOfTyped(c.typed), c.angle) << c.typed;
}

TEST(RotateSetting, TheNumberBoxTakesThreeDigitsTwoDecimalsAndAMinus) {
  // The arguments are the integer digits, the decimals and whether a minus is allowed. Accepts
  // takes partial input such as a lone minus or a trailing point, so typing can pass through them.
  view::CNumEditCtrl edit(3, 2, true);
  for (const char* ok : {"", "-", "360", "-360.00", "45.5", "0.", "-.5"}) EXPECT_TRUE(edit.Accepts(ok)) << ok;
  for (const char* bad : {"1000", "1.234", "--1", "1-", "a", "1,5", "+1"}) EXPECT_FALSE(edit.Accepts(bad)) << bad;
  // Out of range is refused when OK is pressed: the dialog stays open.
  view::CRotateSettingDlg dialog;
  dialog.Edit()->setText("361");
  dialog.accept();
  EXPECT_EQ(dialog.result(), 0);
  dialog.Edit()->setText("-90");
  dialog.accept();
  // Angle gives the typed value in degrees, not the stored hundredths.
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  EXPECT_EQ(dialog.Angle(), -90.0);
}

TEST(RotateSetting, Screenshot) {
  const char* shots = std::getenv("VISTEL_SCREENSHOT_DIR");
  // An unset or empty variable skips the test, so normal runs write no image.
  if (!shots || !*shots) GTEST_SKIP() << "VISTEL_SCREENSHOT_DIR not set";
  fs::create_directories(shots);
  view::CRotateSettingDlg dialog;
  dialog.Edit()->setText("-90");
  // Showing the dialog and processing events lays it out before grab renders it.
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(QStringLiteral("%1/rotate_setting.png").arg(shots)));
}

TEST(GoToPage, TypedValuesAboveTheTotalGoToTheLastPage) {
  // Clamp holds a typed page between 1 and the total.
  EXPECT_EQ(view::CGoToPageDlg::Clamp(25, 10), 10);
  EXPECT_EQ(view::CGoToPageDlg::Clamp(0, 10), 1);
  EXPECT_EQ(view::CGoToPageDlg::Clamp(7, 10), 7);
}

// ---- the document on real files -------------------------------------------------------

// Pages of w × h, 8-bit grey, each with its page number in its grey level so
// that a loaded page tells which one it is.
zoimg::PageImage GreyPage(int number, int w = 400, int h = 300) {
  zoimg::PageImage img;
  img.width = w;
  img.height = h;
  img.bitsPerPixel = 8;
  img.xDpi = img.yDpi = 200;
  // i * 0x010101 repeats i in each of the three low bytes, so every entry is a grey whatever the
  // channel order.
  for (uint32_t i = 0; i < 256; ++i) img.palette.push_back(i * 0x010101u);
  // Every pixel holds number × 10, which fits a byte up to page 25.
  img.pixels.assign(size_t(img.Stride()) * h, uint8_t(number * 10));
  return img;
}

int PageNumberOf(const CBelvAppView& v) {
  const zoimg::PageImage* img = v.Dib().GetPageImage();
  // Dividing the first pixel by 10 undoes GreyPage; a pane with no image gives 0.
  return img ? img->pixels[0] / 10 : 0;
}

// Eight panes of a fixed size, shown as the layout says.
class TestPanes : public QWidget, public view::PaneHost {
 public:
  // The eight panes sit in a 4 × 2 grid of 300 × 240 cells, 310 and 250 apart. A click on a pane
  // makes it the active one.
  TestPanes() {
    for (int i = 0; i < 8; ++i) {
      views_[i] = new CBelvAppView(i, this);
      views_[i]->setGeometry((i % 4) * 310, (i / 4) * 250, 300, 240);
      QObject::connect(views_[i], &CBelvAppView::clicked, this, [this](int v) { SetActivePane(v); });
    }
    resize(1240, 500);
  }
  CBelvAppView* Pane(int index) const override { return index >= 0 && index < 8 ? views_[index] : nullptr; }
  // The layout indexes the table: 0 shows one pane, 1 shows panes 0 and 1 side by side, 2 shows
  // panes 0 and 4 one above the other, 3 and 4 show the top-left 2 × 2, and 5 and 6 show all
  // eight. The layout must be 0 to 6.
  void ArrangePanes(int layout) override {
    static const std::vector<std::vector<int>> shown = {{0}, {0, 1}, {0, 4}, {0, 1, 4, 5}, {0, 1, 4, 5},
                                                        {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}};
    for (int i = 0; i < 8; ++i)
      views_[i]->setVisible(std::find(shown[layout].begin(), shown[layout].end(), i) != shown[layout].end());
  }
  int ActivePane() const override { return active_; }
  // Every pane is told whether it is the active one, so at most one is.
  void SetActivePane(int pane) override {
    active_ = pane;
    for (int i = 0; i < 8; ++i) views_[i]->SetActive(i == pane);
  }

 private:
  std::array<CBelvAppView*, 8> views_{};
  // −1 until a pane is made active.
  int active_ = -1;
};

class DocTest : public ::testing::Test {
 protected:
  // The work folder is set before the document is built on the model. The panes are shown and
  // exposed before each test so that viewports have their real sizes.
  void SetUp() override {
    model.SetWorkFolder(dir.File("work/"));
    doc = std::make_unique<CBelvAppDoc>(model);
    doc->SetHost(&panes);
    panes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panes));
  }
  // The document goes first, while the panes it was given as host and the model still exist.
  void TearDown() override { doc.reset(); }

  // Each WritePage call on the same path adds one page, numbered from firstNumber, as the totals
  // checked below show.
  std::string WriteFile(const std::string& name, int pages, int firstNumber = 1, int w = 400, int h = 300) {
    const std::string path = dir.File(name);
    for (int p = 0; p < pages; ++p)
      EXPECT_EQ(zoimg::WritePage(path, zoimg::TIFF_UNCOMPRESSED, GreyPage(firstNumber + p, w, h), 75), zoimg::kOk);
    return path;
  }
  // Zero stands for a pane with no page.
  std::vector<int> Shown() const {
    std::vector<int> pages;
    for (int i = 0; i < 8; ++i) pages.push_back(panes.Pane(i)->Page());
    return pages;
  }

  // Members are destroyed in reverse order, so the temporary folder outlives everything that uses
  // its files.
  testsupport::TempDir dir;
  msg::ScriptedPresenter presenter;
  // Built on presenter, which must be declared before it; the tests read the raised message codes
  // from presenter.
  msg::ScopedMessagePresenter scoped{presenter};
  CVEXOFileInfo model;
  TestPanes panes;
  std::unique_ptr<CBelvAppDoc> doc;
};

// Layout 5 shows all eight panes, so a screen is eight pages and NextPage moves the first page by
// eight: 1–8, then 9 and 10 with six empty panes.
TEST_F(DocTest, EightViewsPageThroughTenPages) {
  doc->RestoreLayout(5, 1);
  ASSERT_EQ(doc->OpenChosenFiles({WriteFile("ten.tif", 10)}, false), 1);
  EXPECT_EQ(doc->Total(), 10);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(PageNumberOf(*panes.Pane(7)), 8);
  doc->PrevPage();  // on the first screen: nothing
  EXPECT_EQ(doc->FirstPage(), 1);
  doc->NextPage();
  EXPECT_EQ(Shown(), (std::vector<int>{9, 10, 0, 0, 0, 0, 0, 0}));
  for (int i = 2; i < 8; ++i) EXPECT_EQ(panes.Pane(i)->ImageState(), CBelvAppView::kImageNone) << i;
  EXPECT_EQ(doc->ActiveView(), 0);
  doc->NextPage();  // on the last screen: nothing
  EXPECT_EQ(doc->FirstPage(), 9);
  doc->PrevPage();
  EXPECT_EQ(doc->FirstPage(), 1);
  // Vertical order fills column by column.
  doc->SetOrder(0);
  EXPECT_EQ(doc->Layout(), 6);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 3, 5, 7, 2, 4, 6, 8}));
}

TEST_F(DocTest, FewerViewsKeepTheActivePageOnScreen) {
  doc->RestoreLayout(5, 1);
  ASSERT_EQ(doc->OpenChosenFiles({WriteFile("thirteen.tif", 13)}, false), 1);
  doc->NextPage();
  panes.SetActivePane(3);  // page 12
  ASSERT_EQ(doc->ActivePage(), 12);
  // Pane 3 shows 12 on the second screen, which starts at 9. Cutting to two views picks the first
  // page of the pair holding 12, which is 11; cutting to one view picks 12 itself.
  doc->SetViewCount(2);
  EXPECT_EQ(doc->Layout(), 1);
  EXPECT_EQ(doc->FirstPage(), 11);
  EXPECT_EQ(Shown()[0], 11);
  EXPECT_EQ(Shown()[1], 12);
  EXPECT_EQ(doc->ActivePage(), 12);
  doc->SetViewCount(1);
  EXPECT_EQ(doc->FirstPage(), 12);
  // Go To beyond the end shows the last page.
  doc->GoToPage(99);
  EXPECT_EQ(doc->ActivePage(), 13);
  EXPECT_EQ(PageNumberOf(*panes.Pane(0)), 13);
}

TEST_F(DocTest, ZoomAndFitStayWithThePageSide) {
  ASSERT_EQ(doc->OpenChosenFiles({WriteFile("big.tif", 2, 1, 1200, 900)}, false), 1);
  CBelvAppView& v = *panes.Pane(0);
  // Opened fitted to the window.
  EXPECT_LE(v.Dib().GetShowDIBSize().width(), v.viewport()->width());
  v.ActualSize();
  EXPECT_EQ(v.Dib().GetShowDIBSize(), QSize(1200, 900));
  // At 100 % the 1200 × 900 page shows at its own size, and 110 % makes it 1320 × 990.
  v.ZoomIn(10);
  EXPECT_EQ(v.CurrentZoom(), 11000);
  EXPECT_EQ(v.Dib().GetShowDIBSize(), QSize(1320, 990));
  v.ScrollTo({200, 100});
  // Page 2 has no state of its own yet, so it opens fitted; coming back restores page 1's zoom and
  // scroll.
  doc->NextPage();
  EXPECT_EQ(PageNumberOf(v), 2);
  EXPECT_LE(v.Dib().GetShowDIBSize().width(), v.viewport()->width());  // page 2: still fitted
  doc->PrevPage();
  EXPECT_EQ(v.CurrentZoom(), 11000);
  EXPECT_EQ(v.ScrollPosition(), QPoint(200, 100));
  // The limits.
  v.SetZoomValue(80000);
  const QSize at800 = v.Dib().GetShowDIBSize();
  v.ZoomIn(10);
  EXPECT_EQ(v.Dib().GetShowDIBSize(), at800);
  // At 1 % the 1200 × 900 page shows at 12 × 9, and Zoom Out keeps it there.
  v.SetZoomValue(100);
  v.ZoomOut(10);
  EXPECT_EQ(v.CurrentZoom(), 100);
  EXPECT_EQ(v.Dib().GetShowDIBSize(), QSize(12, 9));
}

TEST_F(DocTest, ScrollToolDragsTheImageAndStopsAtTheEdge) {
  ASSERT_EQ(doc->OpenChosenFiles({WriteFile("big.tif", 1, 1, 1200, 900)}, false), 1);
  CBelvAppView& v = *panes.Pane(0);
  v.ActualSize();
  v.ScrollTo({100, 50});
  QWidget* port = v.viewport();
  QTest::mousePress(port, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(port, QPoint(130, 110));
  {
    // QTest::mouseMove does not report a held button, so moves with the left button held are sent
    // as QMouseEvent directly.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 110), port->mapToGlobal(QPointF(130, 110)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
  }
  EXPECT_EQ(v.ScrollPosition(), QPoint(70, 40));  // dragged right: the position decreases
  {
    // Relative to the press at (100, 100), this move would take the position from (100, 50) to
    // (−200, −50), below the smallest scroll position.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 200), port->mapToGlobal(QPointF(400, 200)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
  }
  EXPECT_EQ(v.ScrollPosition(), QPoint(0, 0));  // and stops at 0
  QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(400, 200));
  // Releasing the mouse stores the scroll position in the model's state for view 0.
  EXPECT_EQ(model.GetViewState(0).scrollX, 0);
}

TEST_F(DocTest, MagnifyToolZoomsTheDraggedRectangle) {
  ASSERT_EQ(doc->OpenChosenFiles({WriteFile("big.tif", 1, 1, 1200, 900)}, false), 1);
  CBelvAppView& v = *panes.Pane(0);
  v.ActualSize();
  doc->SetToolMode(CBelvAppDoc::kToolMagnify);
  QWidget* port = v.viewport();
  const int cw = port->width();
  QTest::mousePress(port, Qt::LeftButton, {}, QPoint(20, 20));
  QMouseEvent move(QEvent::MouseMove, QPointF(120, 60), port->mapToGlobal(QPointF(120, 60)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(port, &move);
  QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(120, 60));
  // At 100 % the drag from (20, 20) to (120, 60) is 100 × 40. The width leads, so the zoom is the
  // client width over 100, times 100 %.
  EXPECT_EQ(v.CurrentZoom(), cw * 10000 / 100);
  EXPECT_EQ(model.GetViewState(0).mode, kViewModeZoom);
}

TEST_F(DocTest, PairsShowTheCompanionFirstAndMirrorTheCropRectangle) {
  const std::string main = WriteFile("A.tif", 2, 1, 800, 600);
  WriteFile("A-C.tif", 2, 5, 400, 300);
  // Pair display finds A-C.tif beside A.tif as the companion; its pages carry the numbers 5 and 6.
  ASSERT_EQ(doc->OpenChosenFiles({main}, true), 1);
  EXPECT_TRUE(doc->PairDisplay());
  EXPECT_EQ(doc->Layout(), 1);  // one view is not enough for a pair
  EXPECT_EQ(panes.Pane(0)->Caption(), "1-C");
  EXPECT_EQ(PageNumberOf(*panes.Pane(0)), 5);
  EXPECT_EQ(panes.Pane(1)->Caption(), "1");
  EXPECT_EQ(PageNumberOf(*panes.Pane(1)), 1);
  // A crop rectangle dragged on the main side shows, scaled, on the companion.
  doc->SetToolMode(CBelvAppDoc::kToolCrop);
  doc->SetCropState(1);
  CBelvAppView& side2 = *panes.Pane(1);
  // Pane 1 is the 800 × 600 main page at 100 % with no scroll, so its client and image coordinates
  // agree.
  side2.ActualSize();
  QWidget* port = side2.viewport();
  QTest::mousePress(port, Qt::LeftButton, {}, QPoint(40, 20));
  QMouseEvent move(QEvent::MouseMove, QPointF(140, 120), port->mapToGlobal(QPointF(140, 120)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(port, &move);
  QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(140, 120));
  EXPECT_EQ(doc->CropState(), 3);
  EXPECT_EQ(side2.CropRect(), QRect(40, 20, 100, 100));
  // The companion is 400 × 300, half the main page on each axis, so (40, 20, 100, 100) becomes
  // (20, 10, 50, 50).
  EXPECT_EQ(panes.Pane(0)->CropRect(), QRect(20, 10, 50, 50));
}

TEST_F(DocTest, PanWindowFollowsTheView) {
  ASSERT_EQ(doc->OpenChosenFiles({WriteFile("wide.tif", 1, 1, 3000, 2000)}, false), 1);
  panes.SetActivePane(0);
  doc->TogglePanWindow(&panes);
  view::CBelvPanWnd* pan = doc->PanWnd();
  ASSERT_NE(pan, nullptr);
  // 3000 × 2000 with a longer side of 150 gives 150 × 100.
  EXPECT_EQ(pan->ThumbnailSize(), QSize(150, 100));
  EXPECT_EQ(pan->AttachedIndex(), 0);
  // Fitted: the whole thumbnail is the rectangle.
  EXPECT_EQ(pan->Rect(), QRect(0, 0, 150, 100));
  CBelvAppView& v = *panes.Pane(0);
  v.ActualSize();
  v.ScrollTo({1500, 1000});
  const QSize client = v.viewport()->size();
  // At 100 % the thumbnail scale is 150 / 3000 = 0.05 on both axes. The scroll (1500, 1000)
  // therefore maps to (75, 50), and the client size shrinks by the same factor.
  EXPECT_EQ(pan->Rect(), QRect(75, 50, 150 * client.width() / 3000, 100 * client.height() / 2000));
  // An update from another view is not the attached one's.
  EXPECT_EQ(pan->Update(3, 1, {10, 10}, {5, 5}, {0, 0}), 0);
  doc->TogglePanWindow(&panes);
  EXPECT_FALSE(doc->PanShown());
}

TEST_F(DocTest, AnUnreadablePageShowsMessageSevenAndTheOthersStill) {
  const std::string good = WriteFile("good.tif", 2);
  const std::string bad = dir.File("bad.tif");
  fs::copy_file(good, bad);
  // Layout 3 shows panes 0, 1, 4 and 5, so pane 4 holds page 3, the first page of bad.tif.
  doc->RestoreLayout(3, 1);
  ASSERT_EQ(doc->OpenChosenFiles({good, bad}, false), 1);
  ASSERT_EQ(doc->Total(), 4);
  // The file loses its pages' bytes after it was listed.
  fs::resize_file(bad, 16);
  // The 16 bytes left keep the file present but cut its pages' data; RefreshViews then reads the
  // shown pages again.
  doc->RefreshViews();
  EXPECT_EQ(PageNumberOf(*panes.Pane(0)), 1);
  EXPECT_EQ(PageNumberOf(*panes.Pane(1)), 2);
  EXPECT_EQ(panes.Pane(4)->ImageState(), CBelvAppView::kImageNone);
  bool sawSeven = false;
  for (const auto& call : presenter.Calls()) sawSeven |= call.code == 7;
  EXPECT_TRUE(sawSeven);
}

TEST_F(DocTest, RotationTurnsBothSidesOfAPairAndUndoBringsThemBack) {
  const std::string main = WriteFile("P.tif", 2, 1, 400, 300);
  WriteFile("P-C.tif", 2, 5, 200, 100);
  ASSERT_EQ(doc->OpenChosenFiles({main}, true), 1);
  panes.SetActivePane(1);
  // Pane 1 is the main side, and 9000 is 90°. The turn swaps width and height on both sides: 400 ×
  // 300 becomes 300 × 400, and the companion's 200 × 100 becomes 100 × 200.
  ASSERT_EQ(doc->RotateActivePage(9000), 1);
  EXPECT_EQ(panes.Pane(1)->Dib().GetDIBSize(), QSize(300, 400));
  EXPECT_EQ(panes.Pane(0)->Dib().GetDIBSize(), QSize(100, 200));
  // The turned page is what the model shows from now on.
  doc->NextPage();
  doc->PrevPage();
  EXPECT_EQ(panes.Pane(1)->Dib().GetDIBSize(), QSize(300, 400));
  EXPECT_EQ(PageNumberOf(*panes.Pane(1)), 1);
  // One undo turns both sides back; a second finds nothing left to undo.
  EXPECT_EQ(doc->UndoLastEdit(), kUndoRotateCrop);
  EXPECT_EQ(panes.Pane(1)->Dib().GetDIBSize(), QSize(400, 300));
  EXPECT_EQ(panes.Pane(0)->Dib().GetDIBSize(), QSize(200, 100));
  EXPECT_EQ(doc->UndoLastEdit(), kUndoNone);
}

TEST_F(DocTest, DeletingAPageShowsTheSameNumberAndUndoRestoresIt) {
  // Layout 1 shows panes 0 and 1.
  doc->RestoreLayout(1, 1);
  ASSERT_EQ(doc->OpenChosenFiles({WriteFile("four.tif", 4)}, false), 1);
  doc->GoToPage(4);
  ASSERT_EQ(doc->ActivePage(), 4);
  ASSERT_EQ(doc->DeleteActivePage(), 1);  // the last page: the new last one shows
  EXPECT_EQ(doc->Total(), 3);
  EXPECT_EQ(doc->ActivePage(), 3);
  doc->GoToPage(2);
  // Deleting page 2 keeps the active page number at 2, now filled by what was page 3.
  ASSERT_EQ(doc->DeleteActivePage(), 1);
  EXPECT_EQ(doc->ActivePage(), 2);
  EXPECT_EQ(PageNumberOf(*panes.Pane(doc->ActiveView())), 3);
  // Undo puts the deleted page back at 2 and the total back to 3.
  EXPECT_EQ(doc->UndoLastEdit(), kUndoDelete);
  EXPECT_EQ(doc->Total(), 3);
  EXPECT_EQ(doc->ActivePage(), 2);
  EXPECT_EQ(PageNumberOf(*panes.Pane(doc->ActiveView())), 2);
}

// Files a user may hand over: each bad one gets its message, the good
// files around it open and show, and nothing hangs.
TEST_F(DocTest, BadFilesAmongGoodOnesAreReportedAndSkipped) {
  const std::string good = WriteFile("good.tif", 2);
  const std::string empty = dir.File("empty.tif");
  { std::ofstream(empty, std::ios::binary); }
  const std::string vanished = WriteFile("vanished.tif", 1);
  fs::remove(vanished);  // listed by the dialog, gone when opened
  // This file is never created; only the length of its name matters.
  const std::string longPath = dir.File(std::string(4000, 'a') + ".tif");
  const std::string latin1 = dir.File("\xe9t\xe9.tif");  // a name that is not UTF-8
  fs::copy_file(good, latin1);
  const std::string notImage = dir.File("notes.tif");
  { std::ofstream(notImage, std::ios::binary) << "just some text, not a picture"; }
  doc->RestoreLayout(3, 1);
  // Only good.tif and its copy are readable, two pages each, so the total is 4 and pane 4 in
  // layout 3 shows the copy's first page.
  ASSERT_EQ(doc->OpenChosenFiles({empty, good, vanished, longPath, latin1, notImage}, false), 1);
  EXPECT_EQ(doc->Total(), 4);
  EXPECT_EQ(PageNumberOf(*panes.Pane(0)), 1);
  EXPECT_EQ(PageNumberOf(*panes.Pane(4)), 1);  // the Latin-1 name's copy
  const struct {
    uint32_t code;
    const char* what;
  } expected[] = {{0x39, "empty file: not a supported format"}, {0x04, "vanished file"},
                  {0x53, "4000-character path"}, {0x39, "text named .tif"}};
  std::vector<uint32_t> codes = presenter.Codes();
  // Each expected code is matched and removed once, so 0x39 must appear at least twice; any code
  // left over fails the final check.
  for (const auto& e : expected) {
    const auto it = std::find(codes.begin(), codes.end(), e.code);
    ASSERT_NE(it, codes.end()) << e.what;
    codes.erase(it);
  }
  EXPECT_TRUE(codes.empty()) << "unexpected message " << std::hex << (codes.empty() ? 0 : codes[0]);
}

// A multi-page TIFF whose middle page lost its data: that page reports
// message 7 and stays empty, its neighbours show.
TEST_F(DocTest, ATruncatedMiddlePageLeavesTheOthersShown) {
  const std::string path = WriteFile("three.tif", 3);
  // Page 2's strip offsets are made to point past the end of the file.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // Reads the whole file into memory.
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  // Find the second IFD's StripOffsets (tag 273) and point it past the end.
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
           uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  ASSERT_EQ(bytes[0], 'I');
  // Offset 4 holds the first directory's offset. A directory is a two-byte entry count, then
  // 12-byte entries, then the next directory's offset.
  size_t ifd = u32(4);
  ifd = u32(ifd + 2 + 12 * u16(ifd));  // the second directory
  bool damaged = false;
  for (int e = 0; e < u16(ifd); ++e) {
    // An entry holds the tag, type and count, then at byte 8 the value or the offset of the
    // values; either way it now points past the end.
    const size_t entry = ifd + 2 + 12 * size_t(e);
    if (u16(entry) != 273) continue;
    // 4096 bytes beyond the file's end, so the page's data lies outside the file.
    const uint32_t far = uint32_t(bytes.size()) + 4096;
    for (int b = 0; b < 4; ++b) bytes[entry + 8 + size_t(b)] = char((far >> (8 * b)) & 0xFF);
    damaged = true;
  }
  ASSERT_TRUE(damaged);
  // The bytes are the same length as the file, so writing them from the start replaces its
  // content.
  f.seekp(0);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  f.close();
  // Layout 3 puts pages 1, 2 and 3 in panes 0, 1 and 4.
  doc->RestoreLayout(3, 1);
  ASSERT_EQ(doc->OpenChosenFiles({path}, false), 1);
  ASSERT_EQ(doc->Total(), 3);
  EXPECT_EQ(PageNumberOf(*panes.Pane(0)), 1);
  EXPECT_EQ(panes.Pane(1)->ImageState(), CBelvAppView::kImageNone);
  EXPECT_EQ(PageNumberOf(*panes.Pane(4)), 3);
  const std::vector<uint32_t> codes = presenter.Codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 7u), codes.end());
}

}  // namespace
