// The two-sided family: control-sheet marks at every orientation, the
// composition and division of images, the multi-crop search on generated
// scans, and the two-sided entry's phases, geometry mirroring and results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Hux_ImgFlt.h"
#include "fixtures.h"
#include "geometry/geometry.h"
#include "duplex/duplex.h"
#include "scan_fixture.h"

namespace imgflt::test {
namespace {

// Turns tenths of a millimetre into pixels as tenths·dpi/254, rounded to nearest; for example 35
// tenths at 200 dpi is 7000/254 ≈ 27.6, so 28 pixels.
int32_t Px(double tenths, uint32_t dpi) { return static_cast<int32_t>(std::lround(tenths * dpi / 254.0)); }

// An 8-bit page of `wTenths` x `hTenths` with a control-sheet mark for the
// code (d1, d2) in its top band, white paper, black bars.
TestImage SheetWithMark(int d1, int d2, uint32_t dpi, double keepFraction = 1.0) {
  // The page is 120 by 100 mm; at 200 dpi that is Px(1200) = 945 by Px(1000) = 787 pixels.
  const int wT = 1200, hT = 1000;
  TestImage t = MakeImage(static_cast<uint32_t>(Px(wT, dpi)), static_cast<uint32_t>(Px(hT, dpi)), 8, false, dpi);
  // Every byte, header bytes included, is set to 255, so the page starts as white paper before any
  // bar is drawn.
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{255});
  // Each digit is five gaps; a 'W' gives a 50-tenth gap and any other letter a 15-tenth one (see
  // the loops below).
  static const char* kDigits[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                    "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
  // Runs in tenths, black first: start bar, digit one, digit two, end bar.
  std::vector<std::pair<int, bool>> runs{{35, true}};
  // The comma operator pushes two runs per element: the digit's white gap, then a 15-tenth black
  // bar that separates it from the next gap.
  for (int k = 0; k < 5; ++k) runs.push_back({kDigits[d1][k] == 'W' ? 50 : 15, false}), runs.push_back({15, true});
  // The second digit's last gap gets no bar of its own, because the 35-tenth end bar pushed next
  // closes it.
  for (int k = 0; k < 5; ++k) {
    runs.push_back({kDigits[d2][k] == 'W' ? 50 : 15, false});
    if (k < 4) runs.push_back({15, true});
  }
  runs.push_back({35, true});
  // With two wide gaps per digit the runs sum to 35 + 145 + 75 + 145 + 60 + 35 = 495 tenths,
  // whichever digits are chosen.
  int total = 0;
  for (auto& r : runs) total += r.first;
  // The line is centred across the page: (1200 − 495) / 2 = 352.5 tenths from the left edge.
  const double left = (wT - total) / 2.0;
  // With keepFraction 0.5 nothing is drawn past 352.5 + 247.5 = 600 tenths. A bar that lies wholly
  // beyond that point gets x1 ≤ x0, so its inner loop draws nothing.
  const double stopAt = left + total * keepFraction;
  double at = left;
  for (auto& [len, black] : runs) {
    if (black) {
      const int x0 = Px(at, dpi), x1 = Px(std::min(at + len, stopAt), dpi);
      // Bars run from 25 mm to 44 mm down the page; at 200 dpi those are rows 197 to 345.
      for (int32_t y = Px(250, dpi); y < Px(440, dpi); ++y)
        for (int32_t x = x0; x < x1; ++x) t.Row(static_cast<uint32_t>(y))[x] = 0;
    }
    // The position advances over white runs as well as black ones, so the gaps keep their width.
    at += len;
  }
  return t;
}

// A copy turned by quarter turns (counter-clockwise) and, with `flip`,
// mirrored along the mark line (the line keeps its place).
TestImage Turned(TestImage& src, uint32_t quarterTurns, bool flip) {
  const uint32_t w = src.inf.dwWidth, h = src.inf.dwHeight;
  // An odd number of quarter turns swaps width and height, so the copy is made with the other
  // shape.
  const bool swap = quarterTurns % 2 == 1;
  TestImage out = MakeImage(swap ? h : w, swap ? w : h, 8, false, src.inf.imgDpiX);
  // Both views use the 8-bit stride of their own width, so source and target rows can differ in
  // length after a swap.
  ImageView s{src.Rows(), w, h, Stride(w, 8), 8};
  ImageView d{out.Rows(), out.inf.dwWidth, out.inf.dwHeight, Stride(out.inf.dwWidth, 8), 8};
  if (quarterTurns == 0) {
    CopyRows(d, s);
  } else {
    // A failing rotation is only reported through EXPECT; the copy is still returned, so the
    // reading tests that follow go on with whatever it holds.
    EXPECT_EQ(geometry::RotateRightAngle(s, quarterTurns, d), 0);
  }
  // After an even turn the mark is still horizontal and Mirror is applied to the whole copy. After
  // an odd turn the mark runs down the page, so the flip exchanges row y with row height−1−y. This
  // reverses the bars along the line and leaves it in the same column.
  if (flip) {
    if (!swap) {
      geometry::Mirror(d);
    } else {
      for (uint32_t y = 0; y < d.height / 2; ++y)
        for (uint32_t x = 0; x < d.width; ++x) std::swap(d.Row(y)[x], d.Row(d.height - 1 - y)[x]);
    }
  }
  return out;
}

// Covers both resolutions, all four kinds and both mirror flags. The expected value packs the
// first digit into the high byte: 4·256 + 7 = 1031.
TEST(ControlSheet, ReadAtEveryOrientationAndMirrored) {
  for (uint32_t dpi : {200u, 300u}) {
    TestImage sheet = SheetWithMark(4, 7, dpi);
    for (uint8_t kind = 0; kind < 4; ++kind)
      for (bool mirror : {false, true}) {
        TestImage page = Turned(sheet, kind, mirror);
        EXPECT_EQ(ImgFltRecognizeControlSheet(&page.inf, mirror, kind, 0), 4u * 256 + 7)
            << "dpi " << dpi << " kind " << int(kind) << " mirror " << mirror;
        // Read with the wrong mirror flag the digits come out reversed: no
        // valid code in this pair.
        EXPECT_NE(ImgFltRecognizeControlSheet(&page.inf, !mirror, kind, 0), 4u * 256 + 7);
      }
  }
}

// Every digit is read in both positions: d is paired with 9 − d, so d = 3 must give 3·256 + 6 =
// 774.
TEST(ControlSheet, DigitsDepthsRowOrderAndInvertedMarks) {
  for (int d = 0; d < 10; ++d) {
    TestImage sheet = SheetWithMark(d, 9 - d, 200);
    EXPECT_EQ(ImgFltRecognizeControlSheet(&sheet.inf, 0, IMG_FLT_ANGLE_0, 0), uint32_t(d * 256 + 9 - d));
  }
  // Light on dark, 1 bit, rows turned over.
  TestImage sheet = SheetWithMark(2, 5, 200);
  // The copy's record is pointed at its own buffer, so the inversion below is what gets read.
  TestImage negative = sheet;
  negative.inf.pOrgImg = negative.buffer.data();
  // Every byte is inverted, the header bytes with the pixels, so the bars become 255 on a 0 page.
  for (uint8_t& b : negative.buffer) b = static_cast<uint8_t>(255 - b);
  EXPECT_EQ(ImgFltRecognizeControlSheet(&negative.inf, 0, 0, 1), 2u * 256 + 5);
  EXPECT_EQ(ImgFltRecognizeControlSheet(&negative.inf, 0, 0, 0), 0u);

  const uint32_t w = sheet.inf.dwWidth, h = sheet.inf.dwHeight;
  // A 1-bit image made with the same size; its fill below starts at `prefix`, so the bytes ahead
  // of the pixels keep what MakeImage put there.
  TestImage bits = MakeImage(w, h, 1, true, 200);
  std::fill(bits.buffer.begin() + bits.prefix, bits.buffer.end(), uint8_t{0});
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      if (sheet.Row(y)[x] < 128) bits.Row(h - 1 - y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
  bits.inf.dataUpDown = IMG_FLT_UPDOWN_TURNOVER;
  EXPECT_EQ(ImgFltRecognizeControlSheet(&bits.inf, 0, 0, 0), 2u * 256 + 5);
}

// Every case reads 0: half a mark, a blank page, a page too narrow for the line, orientation kind
// 4 (past the four kinds 0–3 used above) and a null image.
TEST(ControlSheet, HalfAMarkTooSmallPagesAndBadKindsReadNothing) {
  TestImage half = SheetWithMark(3, 3, 200, 0.5);
  EXPECT_EQ(ImgFltRecognizeControlSheet(&half.inf, 0, 0, 0), 0u);
  TestImage blank = MakeImage(900, 700, 8, false, 200);
  std::fill(blank.buffer.begin(), blank.buffer.end(), uint8_t{255});
  EXPECT_EQ(ImgFltRecognizeControlSheet(&blank.inf, 0, 0, 0), 0u);
  // 300 pixels at 200 dpi is only 38 mm across.
  TestImage narrow = MakeImage(300, 700, 8, false, 200);  // the 68 mm line does not fit
  EXPECT_EQ(ImgFltRecognizeControlSheet(&narrow.inf, 0, 0, 0), 0u);
  TestImage sheet = SheetWithMark(1, 2, 200);
  EXPECT_EQ(ImgFltRecognizeControlSheet(&sheet.inf, 0, 4, 0), 0u);
  EXPECT_EQ(ImgFltRecognizeControlSheet(nullptr, 0, 0, 0), 0u);
}

// ---- Composition ----

TestImage Filled(uint32_t w, uint32_t h, uint8_t bits, uint8_t value, bool dib = false) {
  TestImage t = MakeImage(w, h, bits, dib);
  std::fill(t.buffer.begin() + t.prefix, t.buffer.end(), value);
  return t;
}

// Holds an output record filled by the library and frees its global buffer when the record goes
// out of scope. Any output made by a call is released even when a later ASSERT returns early.
struct Output {
  HUX_IMG_INF inf{};
  ~Output() {
    if (inf.hOutBuff != nullptr) GlobalFree(inf.hOutBuff);
  }
  // For a DIB output the pixels follow a 40-byte header and the palette for that depth, so the
  // returned pointer skips both.
  const uint8_t* Rows() {
    auto* p = static_cast<const uint8_t*>(GlobalLock(inf.hOutBuff));
    GlobalUnlock(inf.hOutBuff);
    return p + (inf.dataDIB == IMG_FLT_ON ? 40 + PaletteBytes(inf.bitsPixel) : 0);
  }
  // Reads one byte at column x of row y using the output's stride, so it gives pixel values only
  // for 8-bit outputs.
  uint32_t Pixel8(uint32_t x, uint32_t y) { return Rows()[size_t{y} * Stride(inf.dwWidth, inf.bitsPixel) + x]; }
};

// a is 100×200 with value 50 and b is 120×150 with value 100. Side by side this gives 220 wide and
// the taller 200 high; stacked it gives the wider 120 and 200 + 150 = 350 high. Each case probes
// one pixel on each side of the seam.
TEST(Compose, PlacesBothImagesForEveryTypeWithTheBandOnTheSeam) {
  struct Case {
    uint8_t type;
    uint32_t w, h;
    uint32_t firstX, firstY, secondX, secondY;  // a pixel inside each
  } cases[] = {
      {IMG_FLT_COMP_L1R2, 220, 200, 10, 10, 150, 10},
      {IMG_FLT_COMP_L2R1, 220, 200, 150, 10, 10, 10},
      {IMG_FLT_COMP_T1B2, 120, 350, 10, 10, 10, 250},
      {IMG_FLT_COMP_T2B1, 120, 350, 10, 200, 10, 10},
  };
  TestImage a = Filled(100, 200, 8, 50), b = Filled(120, 150, 8, 100);
  for (const Case& c : cases) {
    // Only the layout type and interval colour are set; band width and the other fields stay 0.
    HUX_COMPO_INF compo{c.type, IMG_FLT_COMP_WHITE, 0, 0, 0, 0, 0, 0, 0};
    Output out;
    ASSERT_EQ(ImgFlt_ComposeImg(&a.inf, &b.inf, &compo, &out.inf), 0);
    EXPECT_EQ(out.inf.dwWidth, c.w);
    EXPECT_EQ(out.inf.dwHeight, c.h);
    // The result is a new global buffer rather than a pointer into either input, so pOrgImg is
    // left null.
    EXPECT_EQ(out.inf.outBuffKind, IMG_FLT_MEMAREA_NEW);
    EXPECT_EQ(out.inf.pOrgImg, nullptr);
    EXPECT_EQ(out.Pixel8(c.firstX, c.firstY), 50u) << int(c.type);
    EXPECT_EQ(out.Pixel8(c.secondX, c.secondY), 100u) << int(c.type);
  }
  // L1R2, 10-pixel black band centred on the seam at x = 100; the shorter
  // second image leaves the interval colour below it.
  HUX_COMPO_INF compo{IMG_FLT_COMP_L1R2, IMG_FLT_COMP_BLACK, 10, 0, 0, 0, 0, 0, 0};
  Output out;
  ASSERT_EQ(ImgFlt_ComposeImg(&a.inf, &b.inf, &compo, &out.inf), 0);
  EXPECT_EQ(out.Pixel8(94, 5), 50u);
  for (uint32_t x = 95; x < 105; ++x) EXPECT_EQ(out.Pixel8(x, 5), 0u) << x;
  EXPECT_EQ(out.Pixel8(105, 5), 100u);
  // Row 160 is below b's 150 rows, so that corner shows the black interval colour.
  EXPECT_EQ(out.Pixel8(150, 160), 0u);
}

TEST(Compose, TurnsMixedDepthsAndRefusesMixedResolutions) {
  // The second, a 1-bit image with its left column black, turned a quarter
  // counter-clockwise: that column becomes the bottom row.
  TestImage a = Filled(100, 200, 8, 50, true);
  // b is 1-bit and all 0. Setting the top bit of each row's first byte marks column 0, and that
  // column reads as black after composition.
  TestImage b = Filled(120, 150, 1, 0);
  for (uint32_t y = 0; y < 150; ++y) b.Row(y)[0] |= 0x80;
  // With a quarter turn counter-clockwise, the 120×150 b becomes 150×120. The page is then 100 +
  // 150 = 250 wide and max(200, 120) = 200 high.
  HUX_COMPO_INF compo{IMG_FLT_COMP_L1R2, IMG_FLT_COMP_WHITE, 0, 0, IMG_FLT_ANGLE_90, 0, 0, 0, 0};
  Output out;
  ASSERT_EQ(ImgFlt_ComposeImg(&a.inf, &b.inf, &compo, &out.inf), 0);
  EXPECT_EQ(out.inf.dwWidth, 250u);
  EXPECT_EQ(out.inf.dwHeight, 200u);
  // Mixing 8-bit and 1-bit inputs gives an 8-bit result.
  EXPECT_EQ(out.inf.bitsPixel, 8);
  EXPECT_EQ(out.Pixel8(100, 119), 0u);    // the black column, now the last row of the second
  EXPECT_EQ(out.Pixel8(100, 118), 255u);  // white 1-bit pixels are 255 in grey
  EXPECT_EQ(out.Pixel8(100, 150), 255u);  // below the second: interval colour
  // The output starts with a DIB header, which stores the width at offset 4 and the bit depth at
  // offset 14.
  auto* header = static_cast<const uint8_t*>(GlobalLock(out.inf.hOutBuff));
  EXPECT_EQ(GetLE32(header + 4), 250u);
  EXPECT_EQ(header[14], 8);
  GlobalUnlock(out.inf.hOutBuff);

  // c has 300 dpi against a's resolution, so composition is refused and no buffer is put in the
  // output record.
  TestImage c = Filled(10, 10, 8, 1);
  c.inf.imgDpiX = 300;
  HUX_IMG_INF untouched{};
  EXPECT_EQ(ImgFlt_ComposeImg(&a.inf, &c.inf, &compo, &untouched), IMG_FLT_ERR_UNSUPPORTED);
  EXPECT_EQ(untouched.hOutBuff, nullptr);
  HUX_COMPO_INF badType = compo;
  badType.type = 4;
  EXPECT_EQ(ImgFlt_ComposeImg(&a.inf, &b.inf, &badType, &untouched), IMG_FLT_ERR_UNSUPPORTED);
  TestImage odd = Filled(10, 10, 8, 1);
  // A 16-bit first image is refused with the rotation error code.
  odd.inf.bitsPixel = 16;
  EXPECT_EQ(ImgFlt_ComposeImg(&odd.inf, &b.inf, &compo, &untouched), IMG_FLT_ERR_ROTATION);
  EXPECT_EQ(ImgFlt_ComposeImg(nullptr, &b.inf, &compo, &untouched), IMG_FLT_ERR_UNSUPPORTED);
}

// ---- Division ----

TEST(Divide, HalvesShareTheMiddleLineOfOddSizes) {
  struct Case {
    uint32_t kind;
    uint8_t bits;
    uint32_t w, h;
    uint32_t keptW, keptH, outW, outH;
    uint32_t keptFrom, outFrom;  // first source column (kinds 1, 2) or row (3, 4)
  } cases[] = {
      {1, 8, 101, 20, 51, 20, 51, 20, 0, 50},  {2, 8, 101, 20, 51, 20, 51, 20, 50, 0},
      {3, 8, 20, 101, 20, 51, 20, 51, 0, 50},  {4, 8, 20, 101, 20, 51, 20, 51, 50, 0},
      {1, 1, 37, 9, 19, 9, 19, 9, 0, 18},      {2, 4, 37, 9, 19, 9, 19, 9, 18, 0},
      {2, 24, 100, 7, 50, 7, 50, 7, 50, 0},
  };
  for (const Case& c : cases) {
    TestImage t = MakeImage(c.w, c.h, c.bits);
    // The division changes t in place, so an untouched copy is taken first as the reference for
    // both halves.
    const TestImage original = t;
    ImageView src{const_cast<uint8_t*>(original.buffer.data()), c.w, c.h, Stride(c.w, c.bits), c.bits};
    Output out;
    // The input record keeps one half and the output record receives the other.
    ASSERT_EQ(ImgProDivideImage(&t.inf, &out.inf, nullptr, c.kind), 0);
    EXPECT_EQ(t.inf.dwWidth, c.keptW);
    EXPECT_EQ(t.inf.dwHeight, c.keptH);
    EXPECT_EQ(out.inf.dwWidth, c.outW);
    EXPECT_EQ(out.inf.dwHeight, c.outH);
    // The kept half is read with the stride of its new width, so it is stored packed to its own
    // width rather than to the old stride.
    ImageView kept{t.Rows(), c.keptW, c.keptH, Stride(c.keptW, c.bits), c.bits};
    ImageView given{const_cast<uint8_t*>(out.Rows()), c.outW, c.outH, Stride(c.outW, c.bits), c.bits};
    const bool columns = c.kind <= 2;
    for (uint32_t y = 0; y < c.keptH; ++y)
      for (uint32_t x = 0; x < c.keptW; ++x)
        ASSERT_EQ(GetPixel(kept, x, y), GetPixel(src, columns ? x + c.keptFrom : x, columns ? y : y + c.keptFrom))
            << "kind " << c.kind << " bits " << int(c.bits);
    for (uint32_t y = 0; y < c.outH; ++y)
      for (uint32_t x = 0; x < c.outW; ++x)
        ASSERT_EQ(GetPixel(given, x, y), GetPixel(src, columns ? x + c.outFrom : x, columns ? y : y + c.outFrom));
  }
}

// With 5 bottom-up rows, kind 3 keeps the page's top 3 rows, which were buffer rows 2–4.
// Afterwards the last kept buffer row, row 2, holds the former row 4.
TEST(Divide, TurnedOverRowsKindsOutOfRangeAndKindZero) {
  // Bottom-up rows: kind 3 (top half stays) keeps the page's top, which is
  // the end of the buffer.
  TestImage t = MakeImage(8, 5, 8);
  t.inf.dataUpDown = IMG_FLT_UPDOWN_TURNOVER;
  const uint8_t lastRow = t.Row(4)[0];
  Output out;
  ASSERT_EQ(ImgProDivideImage(&t.inf, &out.inf, nullptr, 3), 0);
  EXPECT_EQ(t.inf.dwHeight, 3u);
  EXPECT_EQ(t.Row(2)[0], lastRow);
  TestImage u = MakeImage(8, 5, 8);
  HUX_IMG_INF none{};
  // Kind 5 is past the four divide kinds and returns the divide error.
  EXPECT_EQ(ImgProDivideImage(&u.inf, &none, nullptr, 5), IMG_FLT_ERR_DIVIDE);
  // Kind 0 succeeds and copies the width into the output record but allocates no buffer.
  EXPECT_EQ(ImgProDivideImage(&u.inf, &none, nullptr, 0), 0);
  EXPECT_EQ(none.dwWidth, 8u);
  EXPECT_EQ(none.hOutBuff, nullptr);
  EXPECT_EQ(ImgProDivideImage(nullptr, &none, nullptr, 1), IMG_FLT_ERR_UNSUPPORTED);
}

// ---- Multi-crop ----

struct Card {
  double xMm, yMm, wMm, hMm, angle;  // centre, size, turn in radians
};

// An 8-bit scan of dark backing with light cards.
TestImage CardsOnBacking(uint32_t dpi, double wMm, double hMm, const std::vector<Card>& cards) {
  TestImage t = MakeImage(static_cast<uint32_t>(MmToPx(wMm, dpi)), static_cast<uint32_t>(MmToPx(hMm, dpi)), 8, false, dpi);
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
    for (uint32_t x = 0; x < t.inf.dwWidth; ++x) {
      // The backing is dark noise in the range 15–26, well below the 80 black level set in
      // CropRecord.
      uint8_t v = static_cast<uint8_t>(15 + Hash(x, y, 3) % 12);
      for (const Card& c : cards) {
        // The pixel centre is taken in millimetres relative to the card centre and then rotated
        // into the card's own axes (u, w).
        const double dx = (x + 0.5) * 25.4 / dpi - c.xMm, dy = (y + 0.5) * 25.4 / dpi - c.yMm;
        const double u = dx * std::cos(c.angle) - dy * std::sin(c.angle);
        const double w = dx * std::sin(c.angle) + dy * std::cos(c.angle);
        // The pixel is inside when both card-frame coordinates lie within half the card's size. A
        // later card in the list overwrites an earlier one where they overlap.
        if (std::fabs(u) <= c.wMm / 2 && std::fabs(w) <= c.hMm / 2) {
          // Paper with a dark print line that must not split the card.
          v = std::fabs(w) < 0.5 ? 40 : static_cast<uint8_t>(225 + Hash(x, y, 5) % 20);
        }
      }
      t.Row(y)[x] = v;
    }
  return t;
}

// The default record with black level 80, which falls between the backing and print-line values
// and the paper values of 225–244.
HUX_IMG_FILTER_PARAM CropRecord() {
  HUX_IMG_FILTER_PARAM p = NothingRecord();
  p.blackLevel = 80;
  return p;
}

TEST(MultiCrop, FindsFourCardsWithinTwoMillimetres) {
  const uint32_t dpi = 200;
  const std::vector<Card> cards = {
      {60, 50, 85.6, 54, 0}, {160, 60, 85.6, 54, 0.05}, {60, 160, 54, 85.6, 0}, {150, 200, 85.6, 54, -0.03}};
  TestImage scan = CardsOnBacking(dpi, 215, 280, cards);
  HUX_IMG_FILTER_PARAM prm = CropRecord();
  MULTI_CROP_INF info{};
  ASSERT_EQ(ImgProGetMultiCropInf(&scan.inf, &prm, &info), 0);
  ASSERT_EQ(info.count, 4u);
  // Listed by topmost pixel: the first card, the turned one, then the other two.
  const int order[4] = {0, 1, 2, 3};
  // Two millimetres at 200 dpi is about 15.7 pixels.
  const double tolerance = MmToPx(2, dpi);
  for (uint32_t i = 0; i < info.count; ++i) {
    const Card& c = cards[static_cast<size_t>(order[i])];
    // The upright bounding box of a turned rectangle. For the second card (0.05 rad) it is
    // 85.6·0.9988 + 54·0.05 ≈ 88.2 mm wide and 85.6·0.05 + 54·0.9988 ≈ 58.2 mm high.
    const double bw = c.wMm * std::fabs(std::cos(c.angle)) + c.hMm * std::fabs(std::sin(c.angle));
    const double bh = c.wMm * std::fabs(std::sin(c.angle)) + c.hMm * std::fabs(std::cos(c.angle));
    HUX_RECT box{};
    ASSERT_TRUE(duplex::RegionBox(info.regions[i], &box));
    // Region boxes are in the search image's coordinates (info.width by info.height), so they are
    // scaled back to scan pixels before comparison.
    const double sx = double(scan.inf.dwWidth) / info.width, sy = double(scan.inf.dwHeight) / info.height;
    EXPECT_NEAR(box.left * sx, MmToPx(c.xMm - bw / 2, dpi), tolerance) << i;
    EXPECT_NEAR(box.top * sy, MmToPx(c.yMm - bh / 2, dpi), tolerance) << i;
    EXPECT_NEAR(box.right * sx, MmToPx(c.xMm + bw / 2, dpi), tolerance) << i;
    EXPECT_NEAR(box.bottom * sy, MmToPx(c.yMm + bh / 2, dpi), tolerance) << i;
    Output out;
    // Each cut-out is the size of its card's bounding box.
    ASSERT_EQ(ImgProCropFromMulti(&scan.inf, &info, &out.inf, i), 0);
    EXPECT_NEAR(out.inf.dwWidth, MmToPx(bw, dpi), tolerance);
    EXPECT_NEAR(out.inf.dwHeight, MmToPx(bh, dpi), tolerance);
    // A quarter of the way down the middle column is paper, clear of the print line at half
    // height.
    EXPECT_GT(out.Pixel8(out.inf.dwWidth / 2, out.inf.dwHeight / 4), 200u);  // card paper
  }
  Output none;
  // An index equal to the count is out of range; the call returns an error and leaves the output
  // without a buffer.
  EXPECT_EQ(ImgProCropFromMulti(&scan.inf, &info, &none.inf, info.count), IMG_FLT_ERR_MULTICROP_INDEX);
  EXPECT_EQ(none.inf.hOutBuff, nullptr);
  // Deleting empties the list, and a second delete on the empty list still succeeds. Any crop from
  // it afterwards is an index error.
  EXPECT_EQ(ImgProDeleteMultiCropInf(&info), 0);
  EXPECT_EQ(info.count, 0u);
  EXPECT_EQ(info.regions, nullptr);
  EXPECT_EQ(ImgProDeleteMultiCropInf(&info), 0);  // twice: nothing left
  EXPECT_EQ(ImgProCropFromMulti(&scan.inf, &info, &none.inf, 0), IMG_FLT_ERR_MULTICROP_INDEX);
}

// At 150 dpi. The 5 mm speck is too small to count, so only the two cards are listed.
TEST(MultiCrop, TurnedOverRowsSpecksAndOtherCardsPaintedOut) {
  const uint32_t dpi = 150;
  // Two cards 3 mm apart whose boxes overlap (the second is turned), and a
  // 5 mm speck.
  const std::vector<Card> cards = {{50, 40, 70, 40, 0}, {118, 68, 60, 40, 0.5}, {160, 140, 5, 5, 0}};
  TestImage scan = CardsOnBacking(dpi, 190, 170, cards);
  HUX_IMG_FILTER_PARAM prm = CropRecord();
  MULTI_CROP_INF info{};
  ASSERT_EQ(ImgProGetMultiCropInf(&scan.inf, &prm, &info), 0);
  ASSERT_EQ(info.count, 2u);
  Output turned;
  ASSERT_EQ(ImgProCropFromMulti(&scan.inf, &info, &turned.inf, 1), 0);
  // The turned card's box begins inside the first card; in the cut-out
  // that paper is backing (0), the rest of the backing stays as scanned.
  EXPECT_EQ(turned.Pixel8(5, 30), 0u);
  EXPECT_GT(turned.Pixel8(turned.inf.dwWidth - 3, 3), 10u);
  EXPECT_LT(turned.Pixel8(turned.inf.dwWidth - 3, 3), 40u);

  // The same scan stored bottom-up: the same boxes, in page coordinates.
  TestImage flipped = scan;
  const uint32_t h = scan.inf.dwHeight;
  for (uint32_t y = 0; y < h; ++y) std::memcpy(flipped.Row(y), scan.Row(h - 1 - y), Stride(scan.inf.dwWidth, 8));
  flipped.inf.pOrgImg = flipped.buffer.data();
  flipped.inf.dataUpDown = IMG_FLT_UPDOWN_TURNOVER;
  MULTI_CROP_INF other{};
  ASSERT_EQ(ImgProGetMultiCropInf(&flipped.inf, &prm, &other), 0);
  ASSERT_EQ(other.count, 2u);
  HUX_RECT a{}, b{};
  ASSERT_TRUE(duplex::RegionBox(info.regions[0], &a));
  // Order may differ between the two searches, so the first original box must match either region
  // to within one pixel on left, top and bottom.
  bool matched = false;
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(duplex::RegionBox(other.regions[i], &b));
    matched = matched || (std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 &&
                          std::abs(a.bottom - b.bottom) <= 1);
  }
  EXPECT_TRUE(matched);
  // A second search on the same list replaces it.
  ASSERT_EQ(ImgProGetMultiCropInf(&flipped.inf, &prm, &other), 0);
  EXPECT_EQ(ImgProDeleteMultiCropInf(&other), 0);
  EXPECT_EQ(ImgProDeleteMultiCropInf(&info), 0);
}

// At 100 dpi on a 150×120 mm scan, the first card (centre 130, 100, turned 0.2 rad) runs past both
// the right and bottom edges.
TEST(MultiCrop, ACardRunningOffTheScanIsOneDocumentUpToTheEdge) {
  // A card cut by the right and bottom edges, and one inside.
  TestImage scan = CardsOnBacking(100, 150, 120, {{130, 100, 60, 50, 0.2}, {40, 40, 50, 30, 0}});
  HUX_IMG_FILTER_PARAM prm = CropRecord();
  MULTI_CROP_INF info{};
  ASSERT_EQ(ImgProGetMultiCropInf(&scan.inf, &prm, &info), 0);
  ASSERT_EQ(info.count, 2u);
  HUX_RECT cut{};
  ASSERT_TRUE(duplex::RegionBox(info.regions[1], &cut));
  // The cut card's box ends exactly at the search image's width and height, so the edge is
  // exclusive.
  EXPECT_EQ(cut.right, static_cast<int32_t>(info.width));
  EXPECT_EQ(cut.bottom, static_cast<int32_t>(info.height));
  Output out;
  ASSERT_EQ(ImgProCropFromMulti(&scan.inf, &info, &out.inf, 1), 0);
  // The cut-out reaches the scan's corner, where the card's paper is visible.
  EXPECT_GT(out.Pixel8(out.inf.dwWidth - 1, out.inf.dwHeight - 1), 200u);  // the card's paper at the scan's corner
  EXPECT_EQ(ImgProDeleteMultiCropInf(&info), 0);
}

TEST(MultiCrop, ListsItDidNotMakeAndOutlinesTooLongToKeep) {
  // A list of garbage: refused, never freed or read through.
  HRGN fake[2] = {reinterpret_cast<HRGN>(0x10), reinterpret_cast<HRGN>(0x20)};
  // Width, height, a count of 2 and the fake list.
  MULTI_CROP_INF garbage{100, 100, 2, fake};
  TestImage scan = CardsOnBacking(100, 60, 60, {{30, 30, 40, 30, 0}});
  Output out;
  EXPECT_EQ(ImgProCropFromMulti(&scan.inf, &garbage, &out.inf, 0), IMG_FLT_ERR_REGION);
  // Deleting a list of foreign handles is refused, but its count is still set to 0.
  EXPECT_EQ(ImgProDeleteMultiCropInf(&garbage), IMG_FLT_ERR_REGION);
  EXPECT_EQ(garbage.count, 0u);
  // A search over a stale caller list starts from an empty one.
  MULTI_CROP_INF stale{1, 1, 2, fake};
  HUX_IMG_FILTER_PARAM prm = CropRecord();
  // The stale contents are ignored; the one card on the scan gives a fresh list of one.
  ASSERT_EQ(ImgProGetMultiCropInf(&scan.inf, &prm, &stale), 0);
  EXPECT_EQ(stale.count, 1u);
  EXPECT_EQ(ImgProDeleteMultiCropInf(&stale), 0);
  EXPECT_EQ(ImgProDeleteMultiCropInf(nullptr), IMG_FLT_ERR_UNSUPPORTED);

  // A comb whose outline has more points than a region may keep: 22 and
  // an empty list.
  const uint32_t dpi = 200;
  // A comb 3200×900 at 200 dpi. Teeth are 24 pixels wide every 48 pixels across 3120 pixels, which
  // makes 65 teeth, and the outline gains corners at each tooth. The search fails with the region
  // error and leaves the list empty.
  TestImage comb = MakeImage(3200, 900, 8, false, dpi);
  for (uint32_t y = 0; y < 900; ++y)
    for (uint32_t x = 0; x < 3200; ++x) {
      const bool spine = y >= 760 && y < 840 && x >= 40 && x < 3160;
      const bool tooth = y >= 40 && y < 760 && x >= 40 && x < 3160 && (x - 40) % 48 < 24;
      comb.Row(y)[x] = spine || tooth ? 230 : 20;
    }
  MULTI_CROP_INF list{};
  EXPECT_EQ(ImgProGetMultiCropInf(&comb.inf, &prm, &list), IMG_FLT_ERR_REGION);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.regions, nullptr);
  EXPECT_EQ(ImgProGetMultiCropInf(nullptr, &prm, &list), IMG_FLT_ERR_UNSUPPORTED);
}

TEST(MultiCrop, OutlineTracingAndPolygonFill) {
  // A ring with a one-pixel neck: the trace must not stop at the neck.
  const char* rows[] = {
      "........",
      ".####...",
      ".#..#...",
      ".####...",
      "...#....",
      "..###...",
      "........",
  };
  // The 8-pixel rows fit in one byte each; bits are set most significant first, with set bits as
  // the shape.
  TestImage t = MakeImage(8, 7, 1);
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{0});
  for (uint32_t y = 0; y < 7; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      if (rows[y][x] == '#') t.Row(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> x);
  // Stride 4: a 1-bit row of 8 pixels is padded to four bytes.
  ImageView v{t.Rows(), 8, 7, 4, 1};
  std::vector<duplex::Point> outline;
  // Tracing starts at the ring's top-left pixel with room for 100 points. Row 5 lies past the
  // one-pixel neck at (3, 4), so a point on it shows the trace went through the neck.
  ASSERT_TRUE(duplex::TraceOutline(v, {1, 1}, 100, &outline));
  bool reachedBottom = false;
  for (const auto& p : outline) reachedBottom = reachedBottom || p.y == 5;
  EXPECT_TRUE(reachedBottom);
  // The filled polygon covers every set pixel and the hole.
  const std::vector<duplex::Span> spans = duplex::PolygonSpans(outline, 8, 7);
  auto covered = [&](int32_t x, int32_t y) {
    for (const auto& s : spans)
      if (s.y == y && x >= s.x0 && x <= s.x1) return true;
    return false;
  };
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(covered(x, y), rows[y][x] == '#' || (y == 2 && (x == 2 || x == 3))) << x << "," << y;
  // A limit of 5 points is too few for this outline, so the trace reports failure.
  EXPECT_FALSE(duplex::TraceOutline(v, {1, 1}, 5, &outline));
}

// ---- Two sides ----

TEST(Plural, MirrorGeometryOfTheFrontOntoTheBack) {
  HUX_IMG_FILTER_PARAM front = NothingRecord(), back = NothingRecord();
  front.deskew = IMG_FLT_ON;
  front.deskewAngle = 0.05;
  front.crop = IMG_FLT_ON;
  front.cropSquare = {{10, 20}, {59, 119}, {10, 20}, {59, 119}};  // rectangle form
  duplex::MirrorGeometry(front, 100, &back);
  EXPECT_EQ(back.deskew, IMG_FLT_SPECIFIED);
  EXPECT_DOUBLE_EQ(back.deskewAngle, -0.05);
  EXPECT_EQ(back.crop, IMG_FLT_SPECIFIED);
  // Mirrored at x = 99: left 10 ... right 59 becomes left 40 ... right 89.
  EXPECT_EQ(back.cropSquare.l.x, 40u);
  EXPECT_EQ(back.cropSquare.r.x, 89u);
  EXPECT_EQ(back.cropSquare.t.y, 20u);
  EXPECT_EQ(back.cropSquare.b.y, 119u);
  HUX_IMG_FILTER_PARAM off = NothingRecord(), untouched = NothingRecord();
  duplex::MirrorGeometry(off, 100, &untouched);
  EXPECT_EQ(untouched.deskew, IMG_FLT_OFF);
  EXPECT_EQ(untouched.crop, IMG_FLT_OFF);
}

// Records 0 and 1 belong to the front and 2 and 3 to the back. Records 0 and 2 carry deskew, crop
// and black level 80; records 1 and 3 carry a 128 threshold. The back is scanned with the opposite
// angle and another seed.
struct Sheet {
  Scan front, back;
  HUX_IMG_FILTER_PARAM prm[4];
  DISTIN_CLBW clbw{1000, 0, 0, 0};
  DISTIN_BLANK blank{IMG_FLT_DISTIN_TOBIN_FTH, 128, 10, 20, {}};
  PLURAL_RESULT results[2]{};
  Sheet(uint8_t bits, double angle) {
    ScanPlan plan;
    plan.bits = bits;
    plan.angle = angle;
    front = MakeScan(plan);
    plan.angle = -angle;
    plan.seed = 2;
    back = MakeScan(plan);
    for (auto& p : prm) p = NothingRecord();
    for (int i : {0, 2}) {
      prm[i].deskew = IMG_FLT_ON;
      prm[i].crop = IMG_FLT_ON;
      prm[i].blackLevel = 80;
    }
    for (int i : {1, 3}) {
      prm[i].binaryMode = IMG_FLT_THRESHOLD;
      prm[i].threshold = 128;
    }
  }
};

TEST(Plural, FrontAloneThenBothSidesWithTheBackMirrored) {
  Sheet s(24, 0.04);
  HUX_IMG_INF* images[2] = {&s.front.inf, nullptr};
  HUX_IMG_FILTER_PARAM* prms[4] = {&s.prm[0], &s.prm[1], &s.prm[2], &s.prm[3]};
  const DISTIN_CLBW* clbw[2] = {&s.clbw, &s.clbw};
  const DISTIN_BLANK* blank[2] = {&s.blank, &s.blank};
  PLURAL_RESULT* results[2] = {&s.results[0], &s.results[1]};
  // With the second image null only the front is processed. Its found deskew angle is written back
  // into record 0, and its pixels are replaced by the 1-bit result.
  ASSERT_EQ(ImgFltExecutePluralFunc(images, prms, clbw, blank, nullptr, nullptr, results, 0), 0);
  // The front was deskewed, cropped, judged monochrome and thresholded with
  // its second record.
  EXPECT_NEAR(s.prm[0].deskewAngle, 0.04, 0.01);
  EXPECT_EQ(s.results[0].flags, uint32_t{PLURAL_CLBW_DONE});
  EXPECT_EQ(s.results[0].clbw.monochrome, 1u);
  EXPECT_EQ(s.front.inf.bitsPixel, 1);
  EXPECT_EQ(s.results[0].image.dwWidth, s.front.inf.dwWidth);
  EXPECT_EQ(s.results[0].image.bitsPixel, 1);
  EXPECT_EQ(s.results[0].blank.content, 1u);
  // The cropped front is about 100 mm wide at 200 dpi, roughly 787 pixels, within 6.
  EXPECT_NEAR(s.front.inf.dwWidth, MmToPx(100, 200), 6);
  const double frontAngle = s.prm[0].deskewAngle;

  // Both sides: only the back is processed, with the front's geometry.
  images[1] = &s.back.inf;
  const uint32_t frontWidth = s.front.inf.dwWidth;
  // The second call processes only the back. It gets the front's geometry mirrored into record 2,
  // and record 0 and the front image are left as they were.
  ASSERT_EQ(ImgFltExecutePluralFunc(images, prms, clbw, blank, nullptr, nullptr, results, 0), 0);
  EXPECT_EQ(s.prm[2].deskew, IMG_FLT_SPECIFIED);
  EXPECT_DOUBLE_EQ(s.prm[2].deskewAngle, -frontAngle);
  EXPECT_EQ(s.prm[2].crop, IMG_FLT_SPECIFIED);
  EXPECT_DOUBLE_EQ(s.prm[0].deskewAngle, frontAngle);
  EXPECT_EQ(s.front.inf.dwWidth, frontWidth);
  EXPECT_EQ(s.back.inf.bitsPixel, 1);
  EXPECT_NEAR(s.back.inf.dwWidth, MmToPx(100, 200), 6);
  EXPECT_EQ(s.results[1].image.dwHeight, s.back.inf.dwHeight);
  EXPECT_EQ(s.results[1].flags, uint32_t{PLURAL_CLBW_DONE});
  // The front's decisions of the first call are kept, not repeated on the
  // (now 1-bit) front.
  EXPECT_EQ(s.results[0].flags, uint32_t{PLURAL_CLBW_DONE});
  EXPECT_EQ(s.results[0].clbw.monochrome, 1u);
  EXPECT_EQ(s.results[0].blank.content, 1u);
  // Images whose result went to a new global buffer are freed here, since no Output owns them.
  for (HUX_IMG_INF* i : {&s.front.inf, &s.back.inf})
    if (i->outBuffKind == IMG_FLT_MEMAREA_NEW) GlobalFree(i->hOutBuff);
}

TEST(Plural, ComposesBothSidesUnlessOneIsBlankOrThePageTooLarge) {
  struct Case {
    bool blankBack;
    // Limit in tenths; 500 is 50 mm, far below the two 120 mm pages side by side.
    uint16_t maxWidth;  // tenths; 0 = no limit
    uint32_t frontFlags, backFlags;
  } cases[] = {
      {false, 0, PLURAL_COMPOSED | PLURAL_CONTROL_SHEET, PLURAL_COMPOSED},
      {true, 0, PLURAL_CONTROL_SHEET, PLURAL_BLANK_DROPPED},
      {false, 500, PLURAL_SIZE_REFUSED | PLURAL_CONTROL_SHEET, PLURAL_SIZE_REFUSED},
  };
  for (const Case& c : cases) {
    // The front carries mark (6, 1), so every case reports the control sheet and code 6·256 + 1 =
    // 1537.
    TestImage front = SheetWithMark(6, 1, 200);
    TestImage back = MakeImage(front.inf.dwWidth, front.inf.dwHeight, 8, false, 200);
    std::fill(back.buffer.begin(), back.buffer.end(), uint8_t{255});
    // A 500×200 black block makes the back non-blank; without it the back is dropped as blank and
    // nothing is composed.
    if (!c.blankBack)
      for (uint32_t y = 300; y < 500; ++y) std::memset(back.Row(y) + 100, 0, 500);
    HUX_IMG_FILTER_PARAM prm[4] = {NothingRecord(), NothingRecord(), NothingRecord(), NothingRecord()};
    HUX_IMG_INF* images[2] = {&front.inf, &back.inf};
    HUX_IMG_FILTER_PARAM* prms[4] = {&prm[0], &prm[1], &prm[2], &prm[3]};
    DISTIN_BLANK blankRecord{IMG_FLT_DISTIN_TOBIN_FTH, 128, 10, 20, {}};
    const DISTIN_BLANK* blank[2] = {&blankRecord, &blankRecord};
    RECOGNIZE_INFO sheet{0, IMG_FLT_ANGLE_0, {}, 0};
    const RECOGNIZE_INFO* recognize[2] = {&sheet, &sheet};
    // Fields five to seven are the width limit, 2000, and whether the limit is on.
    HUX_COMPO_INF compo{IMG_FLT_COMP_L1R2, IMG_FLT_COMP_WHITE, 0, 0, 0, c.maxWidth, 2000,
                        static_cast<uint8_t>(c.maxWidth != 0 ? IMG_FLT_ON : IMG_FLT_OFF), 0};
    PLURAL_RESULT r[2]{};
    PLURAL_RESULT* results[2] = {&r[0], &r[1]};
    ASSERT_EQ(ImgFltExecutePluralFunc(images, prms, nullptr, blank, recognize, &compo, results, 0), 0);
    EXPECT_EQ(r[0].flags, c.frontFlags);
    EXPECT_EQ(r[1].flags, c.backFlags);
    EXPECT_EQ(r[0].controlSheet, 6u * 256 + 1);
    // A composed page is twice the front's width in a new buffer that the caller frees. Otherwise
    // the result still points at the front's own pixels.
    if (c.frontFlags & PLURAL_COMPOSED) {
      EXPECT_EQ(r[0].image.dwWidth, 2 * front.inf.dwWidth);
      EXPECT_EQ(r[0].image.outBuffKind, IMG_FLT_MEMAREA_NEW);
      GlobalFree(r[0].image.hOutBuff);
    } else {
      EXPECT_EQ(r[0].image.pOrgImg, front.inf.pOrgImg);
    }
  }
}

TEST(Plural, AFrontDroppedWhenItCameAloneIsNotComposedWithItsBack) {
  // The front is all white and the back has a 300×100 black block.
  TestImage front = MakeImage(400, 300, 8, false, 200), back = MakeImage(400, 300, 8, false, 200);
  std::fill(front.buffer.begin(), front.buffer.end(), uint8_t{255});
  std::fill(back.buffer.begin(), back.buffer.end(), uint8_t{255});
  for (uint32_t y = 100; y < 200; ++y) std::memset(back.Row(y) + 50, 0, 300);
  HUX_IMG_FILTER_PARAM prm[4] = {NothingRecord(), NothingRecord(), NothingRecord(), NothingRecord()};
  HUX_IMG_INF* images[2] = {&front.inf, nullptr};
  HUX_IMG_FILTER_PARAM* prms[4] = {&prm[0], &prm[1], &prm[2], &prm[3]};
  DISTIN_BLANK blankRecord{IMG_FLT_DISTIN_TOBIN_FTH, 128, 10, 20, {}};
  const DISTIN_BLANK* blank[2] = {&blankRecord, &blankRecord};
  HUX_COMPO_INF compo{IMG_FLT_COMP_L1R2, IMG_FLT_COMP_WHITE, 0, 0, 0, 0, 0, 0, 0};
  PLURAL_RESULT r[2]{};
  PLURAL_RESULT* results[2] = {&r[0], &r[1]};
  ASSERT_EQ(ImgFltExecutePluralFunc(images, prms, nullptr, blank, nullptr, &compo, results, 0), 0);
  EXPECT_EQ(r[0].flags, uint32_t{PLURAL_BLANK_DROPPED});
  images[1] = &back.inf;
  // The front, already dropped on its own call, keeps that flag. Its back is not composed with it:
  // the back's flags stay 0 and its result points at its own pixels.
  ASSERT_EQ(ImgFltExecutePluralFunc(images, prms, nullptr, blank, nullptr, &compo, results, 0), 0);
  EXPECT_EQ(r[0].flags, uint32_t{PLURAL_BLANK_DROPPED});
  EXPECT_EQ(r[1].flags, 0u);
  EXPECT_EQ(r[1].image.pOrgImg, back.inf.pOrgImg);
}

TEST(Plural, PhasesRunTheirStepsAndErrorsStopTheCall) {
  // Watched through the step runner: the geometry phase, the filters with
  // the first record, the rotation; the failing step's code comes back.
  TestImage front = MakeImage(64, 48, 8);
  HUX_IMG_FILTER_PARAM prm[4] = {NothingRecord(), NothingRecord(), NothingRecord(), NothingRecord()};
  prm[0].deskew = IMG_FLT_ON;
  prm[0].invert = IMG_FLT_ON;
  prm[0].rotAngle = 9000;
  HUX_IMG_INF* images[2] = {&front.inf, nullptr};
  HUX_IMG_FILTER_PARAM* prms[4] = {&prm[0], &prm[1], &prm[2], &prm[3]};
  RecordingSteps steps;
  duplex::PluralArgs args{images, prms, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
  ASSERT_EQ(duplex::ExecutePlural(args, steps), 0);
  // Steps run in phase order: geometry first, then the filter from the first record, then the
  // rotation.
  EXPECT_EQ(steps.Steps(), (std::vector<Step>{Step::Deskew, Step::Invert, Step::Rotate}));
  steps.calls.clear();
  // Making inversion fail returns its code and stops the call before the rotation.
  steps.failAt = Step::Invert;
  steps.failCode = IMG_FLT_ERR_INVERT;
  EXPECT_EQ(duplex::ExecutePlural(args, steps), IMG_FLT_ERR_INVERT);
  EXPECT_FALSE(steps.Ran(Step::Rotate));
  // Without filter records the call is refused.
  duplex::PluralArgs noRecords{images, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(duplex::ExecutePlural(noRecords, steps), IMG_FLT_ERR_UNSUPPORTED);
}

}  // namespace
}  // namespace imgflt::test
