// The virtual sheet feeder: drawn sheets (sizes, modes, repeatability,
// what makes them look scanned) and the pages of a feeder folder.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>

#include "scan_fixture.h"

namespace {

using namespace zoscan;
using scanfix::GreyAt;
using scanfix::RunBatch;

// Options for drawn sheets at 50 dpi. The seed picks what is drawn, the page size is left at its
// default (A4, per the size cases below), and so is the source, which the duplex test changes
// explicitly.
ScanOptions Drawn(ColorMode mode, int32_t sheets, uint32_t seed = 1) {
  ScanOptions o;
  o.mode = mode;
  o.dpi = 50;
  o.generatedSheets = sheets;
  o.seed = seed;
  return o;
}

// A fresh scanner on the virtual feeder for each batch. A failed Open is only flagged, and
// RunBatch then reports the Start result as the batch result.
scanfix::BatchOutcome Feed(const ScanOptions& o) {
  Scanner scanner;
  EXPECT_EQ(scanner.Open(kVirtualFeederId), kOk);
  return RunBatch(scanner, o);
}

struct SizeCase {
  ColorMode mode;
  int32_t dpi, pageWidth, pageHeight;
  // For example, A4 at 50 dpi: (210 + 12) mm / 25.4 × 50 = 437 and (297 + 12) mm gives 608. Letter
  // at 75 dpi: 227.9 mm gives 673.
  int bits, width, height;  // paper plus 6 mm of backing on each side
};

class FeederSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(FeederSizes, SheetsHaveTheAskedDepthResolutionAndSize) {
  const SizeCase& c = GetParam();
  ScanOptions o = Drawn(c.mode, 2);
  o.dpi = c.dpi;
  o.pageWidth = c.pageWidth;
  o.pageHeight = c.pageHeight;
  const scanfix::BatchOutcome batch = Feed(o);
  EXPECT_EQ(batch.result, kOk);
  ASSERT_EQ(batch.sheets.size(), 2u);
  for (const Sheet& s : batch.sheets) {
    EXPECT_TRUE(s.image.IsValid());
    EXPECT_EQ(s.image.bitsPerPixel, c.bits);
    EXPECT_EQ(s.image.xDpi, c.dpi);
    EXPECT_EQ(s.image.yDpi, c.dpi);
    EXPECT_EQ(s.image.width, c.width);
    EXPECT_EQ(s.image.height, c.height);
    if (c.bits == 8) {
      EXPECT_TRUE(s.image.IsGray());
    }
  }
}

// Page sizes are in tenths of a millimetre (1480 is 148 mm), and 0 × 0 falls back to A4.
INSTANTIATE_TEST_SUITE_P(Pages, FeederSizes,
                         testing::Values(SizeCase{ColorMode::kLineart, 50, 0, 0, 1, 437, 608},  // A4
                                         SizeCase{ColorMode::kGray, 100, 1480, 2100, 8, 630, 874},  // A5
                                         SizeCase{ColorMode::kColor, 75, 2159, 2794, 24, 673, 860}),  // Letter
                         [](const auto& info) { return "bits" + std::to_string(info.param.bits); });

// Compares only the pixel bytes, so dimensions and palette must be checked elsewhere.
bool SamePixels(const Sheet& a, const Sheet& b) { return a.image.pixels == b.image.pixels; }

// Drawing is repeatable for a seed, the seed changes every sheet, and sheets within one batch
// differ from each other.
TEST(FeederDrawn, SameSeedSameSheetsOtherSeedOtherSheets) {
  const scanfix::BatchOutcome a = Feed(Drawn(ColorMode::kGray, 3, 5));
  const scanfix::BatchOutcome b = Feed(Drawn(ColorMode::kGray, 3, 5));
  const scanfix::BatchOutcome c = Feed(Drawn(ColorMode::kGray, 3, 6));
  ASSERT_EQ(a.sheets.size(), 3u);
  ASSERT_EQ(b.sheets.size(), 3u);
  ASSERT_EQ(c.sheets.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(SamePixels(a.sheets[i], b.sheets[i])) << i;
    EXPECT_FALSE(SamePixels(a.sheets[i], c.sheets[i])) << i;
  }
  EXPECT_FALSE(SamePixels(a.sheets[0], a.sheets[1]));
}

// The paper's top edge, found from above in column x: the first row that
// is clearly lighter than the backing.
int TopEdge(const zoimg::PageImage& p, int x) {
  // Scans down from row 0 and returns -1 when the column never rises above 128, which the skew
  // test treats as a failure.
  for (int y = 0; y < p.height; ++y)
    if (GreyAt(p, x, y) > 128) return y;
  return -1;
}

// Ink inside the paper, away from its edges and the backing.
int InkPixels(const zoimg::PageImage& p) {
  // Counts pixels darker than 100 in the middle three quarters of each axis. For example, a width
  // of 800 scans x from 100 to 699.
  int ink = 0;
  for (int y = p.height / 8; y < p.height * 7 / 8; ++y)
    for (int x = p.width / 8; x < p.width * 7 / 8; ++x)
      if (GreyAt(p, x, y) < 100) ++ink;
  return ink;
}

// Only valid for 24-bit pages, because it reads three bytes per pixel. A pixel whose first and
// third channels differ by more than 60 counts as colour, so greys never do.
bool HasColour(const zoimg::PageImage& p) {
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = p.pixels.data() + std::size_t(p.Stride()) * std::size_t(y);
    for (int x = 0; x < p.width; ++x)
      if (std::abs(int(row[3 * x]) - int(row[3 * x + 2])) > 60) return true;
  }
  return false;
}

// At 100 dpi a degree is 1.7 pixels of rise per 100 pixels; the tolerance
// of 0.3 degrees is two pixels over the measured width.
TEST(FeederDrawn, SheetsLieSkewedOnDarkBackingSomeBlankSomeInColour) {
  // Fourteen sheets with seed 3 give enough variety to expect at least one blank, one colour and
  // ten text sheets.
  ScanOptions o = Drawn(ColorMode::kColor, 14, 3);
  o.dpi = 100;
  const scanfix::BatchOutcome batch = Feed(o);
  ASSERT_EQ(batch.sheets.size(), 14u);
  int blank = 0, colour = 0, text = 0;
  for (const Sheet& s : batch.sheets) {
    const zoimg::PageImage& p = s.image;
    for (auto [x, y] : {std::pair{0, 0}, {p.width - 1, 0}, {0, p.height - 1}, {p.width - 1, p.height - 1}})
      EXPECT_LT(GreyAt(p, x, y), 70) << "corner of sheet " << s.index << " is not backing";
    // The edge is sampled at a quarter and three quarters of the width. For example, an A4 page at
    // 100 dpi is 874 wide, so x0 = 218 and x1 = 655.
    const int x0 = p.width / 4, x1 = p.width * 3 / 4;
    const int y0 = TopEdge(p, x0), y1 = TopEdge(p, x1);
    ASSERT_GE(y0, 0);
    ASSERT_GE(y1, 0);
    // abs ignores the direction of the skew. Over 437 pixels, 1 degree is a rise of about 7.6
    // pixels.
    const double degrees = std::atan2(std::abs(y1 - y0), x1 - x0) * 180 / M_PI;
    EXPECT_GE(degrees, 0.5 - 0.3) << "sheet " << s.index;
    EXPECT_LE(degrees, 3.5 + 0.3) << "sheet " << s.index;
    const int ink = InkPixels(p);
    // Blank and text are exclusive, so the two counts add up to 14.
    if (ink == 0) ++blank;
    else ++text;
    if (HasColour(p)) ++colour;
  }
  EXPECT_GE(blank, 1);
  EXPECT_GE(colour, 1);
  EXPECT_GE(text, 10);
}

TEST(FeederDrawn, DuplexGivesFrontAndBackAndTheFlatbedOnePage) {
  ScanOptions o = Drawn(ColorMode::kGray, 3);
  o.source = Source::kAdfDuplex;
  scanfix::BatchOutcome batch = Feed(o);
  EXPECT_EQ(batch.result, kOk);
  // Duplex turns 3 sheets into 6 pages that alternate front (side 0) and back (side 1).
  ASSERT_EQ(batch.sheets.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(batch.sheets[i].side, int32_t(i % 2));
    if (i % 2 == 1) {
      EXPECT_EQ(InkPixels(batch.sheets[i].image), 0) << "backs are blank";
    }
  }
  // The flatbed gives one page even though generatedSheets is still 3.
  o.source = Source::kFlatbed;
  batch = Feed(o);
  EXPECT_EQ(batch.result, kOk);
  EXPECT_EQ(batch.sheets.size(), 1u);
}

// A GUI posts itself an event from the notifier; here the notifier also
// stops the batch, as a Cancel button handled at once would.
TEST(FeederDrawn, NotifierComesPerPageAndAtTheEndAndMayCancel) {
  Scanner scanner;
  ASSERT_EQ(scanner.Open(kVirtualFeederId), kOk);
  std::atomic<int> calls{0};
  // The notifier runs once per page and once at the end. Cancelling on the second call leaves two
  // pages, and the end still notifies, giving three calls in all.
  scanner.SetNotifier([&] {
    if (++calls == 2) scanner.Cancel();
  });
  const scanfix::BatchOutcome batch = RunBatch(scanner, Drawn(ColorMode::kLineart, 10));
  EXPECT_EQ(batch.result, kCancelled);
  EXPECT_EQ(batch.sheets.size(), 2u) << "pages read before the cancel stay available";
  EXPECT_EQ(scanner.PagesRead(), 2);
  EXPECT_EQ(calls.load(), 3);
}

TEST(FeederDrawn, EmptyFeederAndBadValuesAreRefused) {
  // Zero drawn sheets with no folder reads as an empty feeder, and 20 or 700 dpi are refused at
  // Start.
  EXPECT_EQ(Feed(Drawn(ColorMode::kGray, 0)).result, kErrNoPaper);
  ScanOptions o = Drawn(ColorMode::kGray, 1);
  o.dpi = 20;
  EXPECT_EQ(Feed(o).result, kErrArgument);
  o.dpi = 700;
  EXPECT_EQ(Feed(o).result, kErrArgument);
  Scanner scanner;
  ASSERT_EQ(scanner.Open(kVirtualFeederId), kOk);
  // The virtual feeder has no device options at all.
  EXPECT_EQ(scanner.SetDeviceOption("mode", "Gray"), kErrOption);
}

// A page whose left half is black and right half white, 100 dpi.
zoimg::PageImage HalfBlack(int bits, int width, int height) {
  zoimg::PageImage p;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = bits;
  p.xDpi = p.yDpi = 100;
  // In the 1-bit palette index 0 is white, so the zero-filled rows start white and only the black
  // bits are set.
  if (bits == 1) p.palette = {0xFFFFFF, 0x000000};
  if (bits == 8)
    for (uint32_t i = 0; i < 256; ++i) p.palette.push_back(i * 0x010101u);
  p.pixels.assign(std::size_t(p.Stride()) * std::size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = p.pixels.data() + std::size_t(p.Stride()) * std::size_t(y);
    for (int x = 0; x < width; ++x) {
      const bool black = x < width / 2;
      // The most significant bit is the leftmost pixel. For example, with width 80, x 0..39 set
      // bits in bytes 0..4.
      if (bits == 1 && black) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      if (bits == 8) row[x] = black ? 0 : 255;
      if (bits == 24) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = black ? 0 : 255;
    }
  }
  return p;
}

TEST(FeederFolder, FeedsEveryPageInNameOrderInTheAskedModeAndResolution) {
  testsupport::TempDir dir;
  // b.tif holds two pages, A.TIF one; the name order ignores case.
  ASSERT_EQ(zoimg::WritePage(dir.File("b.tif"), zoimg::TIFF_G4_FAX, HalfBlack(1, 80, 60), 0), zoimg::kOk);
  // Writing to b.tif a second time adds its second page.
  ASSERT_EQ(zoimg::WritePage(dir.File("b.tif"), zoimg::TIFF_UNCOMPRESSED, HalfBlack(24, 40, 60), 0), zoimg::kOk);
  ASSERT_EQ(zoimg::WritePage(dir.File("A.TIF"), zoimg::TIFF_UNCOMPRESSED, HalfBlack(8, 120, 60), 0), zoimg::kOk);
  testsupport::WriteFile(dir.File("notes.txt"), "not an image");

  ScanOptions o = Drawn(ColorMode::kGray, 5);
  o.feederFolder = dir.Path();
  // generatedSheets is 5 but only the folder's three pages come out. notes.txt is skipped, and
  // A.TIF comes before b.tif.
  const scanfix::BatchOutcome batch = Feed(o);
  EXPECT_EQ(batch.result, kOk);
  ASSERT_EQ(batch.sheets.size(), 3u);
  // Each page is halved: A.TIF 120 px gives 60, then b.tif's 80 px gives 40 and 40 px gives 20,
  // while 60 rows give 30.
  const int widths[] = {60, 40, 20};  // 100 dpi pages read at 50 dpi
  for (std::size_t i = 0; i < 3; ++i) {
    const zoimg::PageImage& p = batch.sheets[i].image;
    EXPECT_EQ(p.bitsPerPixel, 8);
    EXPECT_EQ(p.xDpi, 50);
    EXPECT_EQ(p.width, widths[i]) << i;
    EXPECT_EQ(p.height, 30);
    // Every page, whatever its stored depth, arrives as 8-bit grey with the black half still on
    // the left.
    EXPECT_EQ(GreyAt(p, 1, 10), 0);
    EXPECT_EQ(GreyAt(p, p.width - 2, 10), 255);
  }
}

TEST(FeederFolder, AFolderWithoutImagesFeedsDrawnSheets) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("readme.txt"), "no images here");
  ScanOptions o = Drawn(ColorMode::kLineart, 2);
  o.feederFolder = dir.Path();
  // A folder holding no images, and a folder that does not exist, both fall back to drawn sheets.
  EXPECT_EQ(Feed(o).sheets.size(), 2u);
  o.feederFolder = dir.File("missing/");
  EXPECT_EQ(Feed(o).sheets.size(), 2u);
}

TEST(FeederFolder, RemovingTheFolderMidBatchIsTheDeviceGoing) {
  testsupport::TempDir dir;
  const std::string folder = dir.File("feeder/");
  std::filesystem::create_directories(folder);
  for (const char* name : {"1.tif", "2.tif", "3.tif"})
    ASSERT_EQ(zoimg::WritePage(folder + name, zoimg::TIFF_G4_FAX, HalfBlack(1, 64, 32), 0), zoimg::kOk);
  Scanner scanner;
  ASSERT_EQ(scanner.Open(kVirtualFeederId), kOk);
  // Zero drawn sheets means only the folder's pages feed. readAhead 0 keeps the second page unread
  // until the first has been taken.
  ScanOptions o = Drawn(ColorMode::kLineart, 0);
  o.feederFolder = folder;
  o.readAhead = 0;
  ASSERT_EQ(scanner.Start(o), kOk);
  Sheet sheet;
  ASSERT_EQ(scanner.WaitSheet(&sheet, 10000), kOk);
  // The remaining pages vanish before they are read, so the batch ends with kErrDeviceGone rather
  // than with an empty feeder.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(scanner.WaitSheet(&sheet, 10000), kEndOfBatch);
  EXPECT_EQ(scanner.Finish(), kErrDeviceGone);
  EXPECT_EQ(scanner.PagesRead(), 1);
}

}  // namespace
