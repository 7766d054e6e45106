// The clean-up family: the component engine against a plain
// flood fill, isolated-noise removal at every size boundary, border
// removal of generated scans (each strip, the corners, both record
// generations, the tuning file), punch holes at the limits of their bands,
// and the margin fill; the text on the pages is counted before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "cleanup/cleanup.h"
#include "fixtures.h"
#include "platform/paths.h"
#include "testsupport/temp_env.h"

namespace imgflt {
namespace {

using cleanup::Pixels;
using test::MakeImage;
using test::NothingRecord;
using test::TestImage;

// ---- 1-bit pictures ----

TestImage Blank1(uint32_t w, uint32_t h, uint32_t dpi = 200) {
  TestImage t = MakeImage(w, h, 1, false, dpi);
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{0});
  return t;
}

ImageView ViewOf(TestImage& t) {
  ImageView v;
  v.data = t.Rows();
  v.width = t.inf.dwWidth;
  v.height = t.inf.dwHeight;
  v.bitsPixel = t.inf.bitsPixel;
  v.stride = test::Stride(v.width, v.bitsPixel);
  v.orderRGB = t.inf.orderRGB;
  v.dpiX = t.inf.imgDpiX;
  v.dpiY = t.inf.imgDpiY;
  return v;
}

bool Bit(TestImage& t, uint32_t x, uint32_t y) { return (t.Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
void SetBit(TestImage& t, uint32_t x, uint32_t y, bool on) {
  uint8_t& b = t.Row(y)[x >> 3];
  const auto m = static_cast<uint8_t>(0x80u >> (x & 7));
  b = static_cast<uint8_t>(on ? b | m : b & ~m);
}
void Block(TestImage& t, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, bool on = true) {
  for (uint32_t y = y0; y < y0 + h; ++y)
    for (uint32_t x = x0; x < x0 + w; ++x) SetBit(t, x, y, on);
}
size_t CountBits(TestImage& t) {
  size_t n = 0;
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
    for (uint32_t x = 0; x < t.inf.dwWidth; ++x) n += Bit(t, x, y);
  return n;
}

// The flood fill the engine must agree with: components of `value` pixels
// (8-connected) whose box is at most n x n get the other value.
void ReferenceSpecks(TestImage& t, uint32_t n, bool value) {
  const uint32_t w = t.inf.dwWidth, h = t.inf.dwHeight;
  std::vector<int> label(size_t{w} * h, -1);
  std::vector<std::pair<uint32_t, uint32_t>> stack, members;
  for (uint32_t y0 = 0; y0 < h; ++y0)
    for (uint32_t x0 = 0; x0 < w; ++x0) {
      if (label[size_t{y0} * w + x0] >= 0 || Bit(t, x0, y0) != value) continue;
      members.clear();
      stack = {{x0, y0}};
      label[size_t{y0} * w + x0] = 1;
      uint32_t l = x0, r = x0, top = y0, b = y0;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        members.push_back({x, y});
        l = std::min(l, x), r = std::max(r, x), top = std::min(top, y), b = std::max(b, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int64_t nx = int64_t{x} + dx, ny = int64_t{y} + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t at = size_t(ny) * w + size_t(nx);
            if (label[at] >= 0 || Bit(t, uint32_t(nx), uint32_t(ny)) != value) continue;
            label[at] = 1;
            stack.push_back({uint32_t(nx), uint32_t(ny)});
          }
      }
      if (r - l + 1 <= n && b - top + 1 <= n)
        for (auto [x, y] : members) SetBit(t, x, y, !value);
    }
}

// After a step that delivered its result in hOutBuff: the rows back into
// the test's buffer (bare rows).
void Settle(TestImage& t) {
  if (t.inf.outBuffKind != IMG_FLT_MEMAREA_NEW) return;
  const size_t bytes = size_t{test::Stride(t.inf.dwWidth, t.inf.bitsPixel)} * t.inf.dwHeight;
  const auto* p = static_cast<const uint8_t*>(GlobalLock(t.inf.hOutBuff));
  t.buffer.assign(p + t.prefix, p + t.prefix + bytes);
  t.prefix = 0;
  GlobalUnlock(t.inf.hOutBuff);
  GlobalFree(t.inf.hOutBuff);
  t.inf.hOutBuff = nullptr;
  t.inf.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  t.inf.pOrgImg = t.buffer.data();
}

// ---- The component engine ----

TEST(Components, AgreeWithAFloodFillOnRandomPictures) {
  std::mt19937 rng(15);
  for (int round = 0; round < 40; ++round) {
    const uint32_t w = 1 + rng() % 90, h = 1 + rng() % 40, n = 1 + rng() % 6;
    const uint32_t density = 5 + rng() % 60;  // percent of set pixels
    TestImage a = Blank1(w, h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) SetBit(a, x, y, rng() % 100 < density);
    for (Pixels p : {Pixels::Set, Pixels::Clear}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " " << w << "x" << h << " n " << n << " clear "
                                      << (p == Pixels::Clear));
      TestImage ours = a, theirs = a;
      ASSERT_EQ(cleanup::RemoveSpecks(ViewOf(ours), n, p), 0);
      ReferenceSpecks(theirs, n, p == Pixels::Set);
      EXPECT_EQ(ours.buffer, theirs.buffer);
    }
  }
}

TEST(Components, DiagonalNeighboursAreOneComponent) {
  TestImage t = Blank1(20, 10);
  Block(t, 2, 2, 2, 2);
  Block(t, 4, 4, 2, 2);  // touches the first only at a corner
  Block(t, 10, 2, 2, 2);
  std::vector<HUX_RECT> rects;
  ASSERT_EQ(cleanup::CollectRectangles(ViewOf(t), {0, 0, 20, 10}, Pixels::Set, {}, &rects), 0);
  ASSERT_EQ(rects.size(), 2u);
  std::sort(rects.begin(), rects.end(), [](const HUX_RECT& a, const HUX_RECT& b) { return a.left < b.left; });
  EXPECT_EQ(rects[0].left, 2);
  EXPECT_EQ(rects[0].top, 2);
  EXPECT_EQ(rects[0].right, 6);
  EXPECT_EQ(rects[0].bottom, 6);
  // Two dots touching diagonally are removed together only when the pair fits.
  ASSERT_EQ(cleanup::RemoveSpecks(ViewOf(t), 3, Pixels::Set), 0);
  EXPECT_EQ(CountBits(t), 8u) << "the 4 x 4 pair stays, the lone 2 x 2 goes";
}

TEST(Components, RectanglesInsideOthersAreDroppedAndReplaced) {
  TestImage t = Blank1(40, 30);
  // A ring whose box holds a dot: the dot's box lies inside the ring's.
  Block(t, 5, 5, 20, 1);
  Block(t, 5, 24, 20, 1);
  Block(t, 5, 5, 1, 20);
  Block(t, 24, 5, 1, 20);
  Block(t, 12, 12, 3, 3);
  Block(t, 30, 2, 2, 2);
  std::vector<HUX_RECT> rects;
  ASSERT_EQ(cleanup::CollectRectangles(ViewOf(t), {0, 0, 40, 30}, Pixels::Set, {}, &rects), 0);
  ASSERT_EQ(rects.size(), 2u) << "the dot finishes first and is removed when the ring comes";
  EXPECT_EQ(rects[0].left, 30);
  EXPECT_EQ(rects[1].left, 5);
  EXPECT_EQ(rects[1].right, 25);
  // Size limits and the area.
  rects.clear();
  cleanup::Limits small;
  small.maxWidth = small.maxHeight = 3;
  ASSERT_EQ(cleanup::CollectRectangles(ViewOf(t), {0, 0, 20, 30}, Pixels::Set, small, &rects), 0);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 12);
}

TEST(Components, RowsOfManyRunsAndWholeRowComponents) {
  // 6000 runs in one row (more than the 3760 of the fixed buffers).
  TestImage t = Blank1(12000, 3);
  for (uint32_t x = 0; x < 12000; x += 2) SetBit(t, x, 1, true);
  ASSERT_EQ(cleanup::RemoveSpecks(ViewOf(t), 1, Pixels::Set), 0);
  EXPECT_EQ(CountBits(t), 0u);
  // A set row is one component of the full width: beyond any speck size.
  Block(t, 0, 1, 12000, 1);
  ASSERT_EQ(cleanup::RemoveSpecks(ViewOf(t), 6, Pixels::Set), 0);
  EXPECT_EQ(CountBits(t), 12000u);
}

// ---- Isolated noise ----

HUX_IMG_FILTER_PARAM NoiseRecord(uint16_t size, uint8_t kind) {
  HUX_IMG_FILTER_PARAM p = NothingRecord();
  p.noise_matrix = size;
  p.noise_kind = kind;
  return p;
}

TEST(Noise, TwoByTwoGoesAndThreeByOneStaysAtSizeTwo) {
  TestImage t = Blank1(40, 20);
  Block(t, 5, 5, 2, 2);
  Block(t, 20, 5, 3, 1);
  HUX_IMG_FILTER_PARAM prm = NoiseRecord(2, IMG_FLT_RMVNS_BLACK);
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  EXPECT_FALSE(Bit(t, 5, 5));
  EXPECT_EQ(CountBits(t), 3u);
}

TEST(Noise, EverySizeAtItsBoundary) {
  for (uint16_t n = 1; n <= 6; ++n) {
    for (uint8_t kind : {uint8_t{IMG_FLT_RMVNS_BLACK}, uint8_t{IMG_FLT_RMVNS_WHITE}}) {
      SCOPED_TRACE(testing::Message() << "size " << n << " kind " << int{kind});
      const bool white = kind == IMG_FLT_RMVNS_WHITE;
      TestImage t = Blank1(80, 30);
      if (white) Block(t, 0, 0, 80, 30);  // white specks in black
      Block(t, 2, 2, n, n, !white);            // n x n: goes
      Block(t, 20, 2, n + 1, n, !white);       // one wider: stays
      Block(t, 40, 2, n, n + 1, !white);       // one higher: stays
      const size_t background = white ? 80 * 30 : 0;
      const size_t stays = (size_t{n} + 1) * n * 2;
      HUX_IMG_FILTER_PARAM prm = NoiseRecord(n, kind);
      ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
      EXPECT_EQ(CountBits(t), white ? background - stays : stays);
      // One size smaller keeps the n x n speck.
      if (n > 1) {
        TestImage u = Blank1(20, 20);
        if (white) Block(u, 0, 0, 20, 20);
        Block(u, 4, 4, n, n, !white);
        HUX_IMG_FILTER_PARAM smaller = NoiseRecord(static_cast<uint16_t>(n - 1), kind);
        ASSERT_EQ(HUX_ImgFlt_Execute(&u.inf, &smaller), 0);
        EXPECT_EQ(CountBits(u), white ? 400 - size_t{n} * n : size_t{n} * n);
      }
    }
  }
}

TEST(Noise, GreyPagesAreCleanedAfterTheirBinarization) {
  // Text strokes and specks on grey paper: binarized, then cleaned.
  TestImage t = MakeImage(200, 100, 8, false, 300);
  std::fill(t.buffer.begin(), t.buffer.end(), uint8_t{230});
  for (uint32_t y = 20; y < 80; ++y) std::memset(t.Row(y) + 30, 20, 8);  // a stroke
  for (uint32_t y = 20; y < 28; ++y) std::memset(t.Row(y) + 60, 20, 40);
  for (uint32_t k = 0; k < 10; ++k) std::memset(t.Row(10 + 8 * k) + 150, 10, 2);  // 2 x 1 specks
  HUX_IMG_FILTER_PARAM prm = NoiseRecord(3, IMG_FLT_RMVNS_BLACK);
  EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), IMG_FLT_ERR_NOISE) << "grey pages need their binarization";
  prm.binaryMode = IMG_FLT_THRESHOLD;
  prm.threshold = 128;
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  Settle(t);
  ASSERT_EQ(t.inf.bitsPixel, 1);
  EXPECT_EQ(CountBits(t), 8u * 60 + 40u * 8) << "the text stays whole, the specks are gone";
}

TEST(Noise, NonBinaryImagesReachingTheStepAre8) {
  TestImage t = MakeImage(30, 30, 8);
  EXPECT_EQ(cleanup::NoiseStep(t.inf, NoiseRecord(2, IMG_FLT_RMVNS_BLACK)), IMG_FLT_ERR_NOISE);
}

// ---- Margin fill ----

TEST(MarginFill, FillsTheFourMarginsBitExactly) {
  for (uint8_t bits : {uint8_t{1}, uint8_t{4}, uint8_t{8}, uint8_t{24}}) {
    SCOPED_TRACE(int{bits});
    TestImage t = MakeImage(37, 21, bits, false, 254);  // 254 dpi: one pixel per tenth of a millimetre
    const std::vector<uint8_t> before = t.buffer;
    HUX_IMG_FILTER_PARAM prm = NothingRecord(9);
    prm.marginFill = IMG_FLT_ON;
    prm.fillLeft = 3;
    prm.fillTop = 2;
    prm.fillRight = 5;
    prm.fillBottom = 1;
    ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    ImageView v = ViewOf(t);
    TestImage old = t;
    old.buffer = before;
    ImageView o = ViewOf(old);
    const uint32_t white = bits == 1 ? 0 : bits == 4 ? 15 : bits == 8 ? 255 : 0xFFFFFF;
    for (uint32_t y = 0; y < 21; ++y)
      for (uint32_t x = 0; x < 37; ++x) {
        const bool margin = x < 3 || x >= 32 || y < 2 || y >= 20;
        ASSERT_EQ(GetPixel(v, x, y), margin ? white : GetPixel(o, x, y)) << x << "," << y;
      }
    // Row padding is left alone.
    const size_t used = (size_t{bits} * 37 + 7) / 8, stride = test::Stride(37, bits);
    for (uint32_t y = 0; y < 21; ++y)
      for (size_t i = used; i < stride; ++i) ASSERT_EQ(t.Row(y)[i], before[y * stride + i]);
  }
}

TEST(MarginFill, MarginsWiderThanThePageWhitenItAll) {
  TestImage t = MakeImage(20, 10, 8, false, 254);
  HUX_IMG_FILTER_PARAM prm = NothingRecord(9);
  prm.marginFill = IMG_FLT_ON;
  prm.fillLeft = 10;
  prm.fillRight = 10;
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 20; ++x) ASSERT_EQ(t.Row(y)[x], 255);
  // A page smaller than a single margin: 5 mm on a 3 mm page.
  TestImage small = MakeImage(30, 30, 1, false, 254);
  prm.fillLeft = prm.fillRight = 0;
  prm.fillTop = 50;
  ASSERT_EQ(HUX_ImgFlt_Execute(&small.inf, &prm), 0);
  EXPECT_EQ(CountBits(small), 0u);
}

TEST(MarginFill, OlderRecordsUseBorderIntervalPixels) {
  TestImage t = MakeImage(20, 12, 8, false, 300);
  HUX_IMG_FILTER_PARAM prm = NothingRecord(8);
  prm.borderInterval = 2;
  prm.marginFill = IMG_FLT_OFF;
  prm.fillLeft = 500;  // not read before version 9
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  EXPECT_EQ(t.Row(0)[10], 255);
  EXPECT_EQ(t.Row(5)[1], 255);
  EXPECT_EQ(t.Row(5)[18], 255);
  EXPECT_NE(t.Row(5)[2], 255);
  TestImage u = MakeImage(20, 12, 8, false, 300);
  const std::vector<uint8_t> before = u.buffer;
  prm.borderInterval = -4;
  ASSERT_EQ(HUX_ImgFlt_Execute(&u.inf, &prm), 0);
  EXPECT_EQ(u.buffer, before) << "a negative interval fills nothing";
}

// ---- Border removal ----

// A grey scan: paper 225 with "text" (blocks of 30) inside 15 mm margins,
// dark backing (25) outside `frame` (pixels left, top, right, bottom).
struct Scan {
  TestImage t;
  uint32_t left, top, right, bottom;
};

Scan GreyScan(uint32_t w, uint32_t h, uint32_t dpi, uint32_t l, uint32_t top, uint32_t r, uint32_t b,
              uint8_t bits = 8) {
  Scan s{MakeImage(w, h, bits, false, dpi), l, top, r, b};
  const auto mm = [dpi](double v) { return static_cast<uint32_t>(v * dpi / 25.4); };
  ImageView v = ViewOf(s.t);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const bool paper = x >= l && y >= top && x < w - r && y < h - b;
      const bool text = x >= mm(15) && x < w - mm(15) && y >= mm(15) && y < h - mm(15) && (y / 6) % 3 == 0 &&
                        (x / 9) % 4 != 3;
      const uint32_t level = !paper ? 25 : text ? 30 : 225;
      uint32_t value = level;
      if (bits == 1) value = level < 128;
      else if (bits == 4) value = level / 17;
      else if (bits == 24) value = level | level << 8 | level << 16;
      SetPixel(v, x, y, value);
    }
  return s;
}

// Dark pixels (at or below 64) inside and outside the paper.
struct DarkCount {
  size_t paper = 0, backing = 0;
};
DarkCount CountDark(Scan& s) {
  ImageView v = ViewOf(s.t);
  DarkCount c;
  for (uint32_t y = 0; y < v.height; ++y)
    for (uint32_t x = 0; x < v.width; ++x) {
      const uint32_t p = GetPixel(v, x, y);
      const bool dark = v.bitsPixel == 1 ? p == 1 : v.bitsPixel == 4 ? p * 17 <= 64 : (p & 0xFF) <= 64;
      const bool paper = x >= s.left && y >= s.top && x < v.width - s.right && y < v.height - s.bottom;
      (paper ? c.paper : c.backing) += dark;
    }
  return c;
}

HUX_IMG_FILTER_PARAM BorderRecord(uint32_t l, uint32_t t, uint32_t r, uint32_t b) {
  HUX_IMG_FILTER_PARAM p = NothingRecord(9);
  p.autoBdrRmvl2 = IMG_FLT_ON;
  p.blackLevel = 64;
  p.bdrRmvlArea[0] = l;
  p.bdrRmvlArea[1] = t;
  p.bdrRmvlArea[2] = r;
  p.bdrRmvlArea[3] = b;
  return p;
}

TEST(BorderRemoval, BackingAlongEachSideGoesTheTextStays) {
  // 100 dpi, 120 x 160 mm; backing 4 mm wide on one side at a time, then
  // on all four.
  const uint32_t w = 472, h = 630, band = 16;
  const uint32_t sides[5][4] = {{band, 0, 0, 0}, {0, band, 0, 0}, {0, 0, band, 0}, {0, 0, 0, band},
                                {band, band, band, band}};
  for (uint8_t bits : {uint8_t{1}, uint8_t{4}, uint8_t{8}, uint8_t{24}}) {
    for (const auto& s : sides) {
      SCOPED_TRACE(testing::Message() << int{bits} << " bit, backing " << s[0] << " " << s[1] << " " << s[2] << " "
                                      << s[3]);
      Scan scan = GreyScan(w, h, 100, s[0], s[1], s[2], s[3], bits);
      const DarkCount before = CountDark(scan);
      ASSERT_GT(before.backing, 0u);
      HUX_IMG_FILTER_PARAM prm = BorderRecord(30, 30, 30, 30);
      ASSERT_EQ(HUX_ImgFlt_Execute(&scan.t.inf, &prm), 0);
      const DarkCount after = CountDark(scan);
      EXPECT_EQ(after.backing, 0u);
      EXPECT_EQ(after.paper, before.paper) << "text pixels";
    }
  }
}

TEST(BorderRemoval, APageWithoutBackingIsUnchanged) {
  for (uint8_t bits : {uint8_t{1}, uint8_t{8}, uint8_t{24}}) {
    Scan scan = GreyScan(300, 400, 100, 0, 0, 0, 0, bits);
    const std::vector<uint8_t> before = scan.t.buffer;
    HUX_IMG_FILTER_PARAM prm = BorderRecord(30, 30, 30, 30);
    ASSERT_EQ(HUX_ImgFlt_Execute(&scan.t.inf, &prm), 0);
    EXPECT_EQ(scan.t.buffer, before) << int{bits};
  }
}

// A dark bar from the middle of each edge 6 mm into the page: the strip of
// that side decides how much of it is backing.
TEST(BorderRemoval, StripsDecideHowFarInEdgeDarknessGoes) {
  const uint32_t w = 400, h = 560, dpi = 100, bar = 24;  // 6 mm at 100 dpi
  auto page = [&]() {
    Scan s = GreyScan(w, h, dpi, 0, 0, 0, 0);
    ImageView v = ViewOf(s.t);
    for (uint32_t k = 0; k < bar; ++k)
      for (uint32_t j = 0; j < 10; ++j) {
        SetPixel(v, k, 280 + j, 20);          // left
        SetPixel(v, w - 1 - k, 280 + j, 20);  // right
        SetPixel(v, 200 + j, k, 20);          // top
        SetPixel(v, 200 + j, h - 1 - k, 20);  // bottom
      }
    return s;
  };
  auto darkIn = [&](Scan& s, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    size_t n = 0;
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) n += s.t.Row(y)[x] <= 64;
    return n;
  };
  // 3 mm strips (12 pixels): the outer 12 pixels of each bar go, 12 stay.
  Scan s = page();
  HUX_IMG_FILTER_PARAM prm = BorderRecord(30, 30, 30, 30);
  ASSERT_EQ(HUX_ImgFlt_Execute(&s.t.inf, &prm), 0);
  EXPECT_EQ(darkIn(s, 0, 280, 12, 290), 0u);
  EXPECT_EQ(darkIn(s, 12, 280, 24, 290), 120u);
  EXPECT_EQ(darkIn(s, w - 12, 280, w, 290), 0u);
  EXPECT_EQ(darkIn(s, w - 24, 280, w - 12, 290), 120u);
  EXPECT_EQ(darkIn(s, 200, 0, 210, 12), 0u);
  EXPECT_EQ(darkIn(s, 200, 12, 210, 24), 120u);
  EXPECT_EQ(darkIn(s, 200, h - 12, 210, h), 0u);
  EXPECT_EQ(darkIn(s, 200, h - 24, 210, h - 12), 120u);
  // 10 mm strips on the left and at the bottom only: those bars go whole.
  s = page();
  prm = BorderRecord(100, 30, 30, 100);
  ASSERT_EQ(HUX_ImgFlt_Execute(&s.t.inf, &prm), 0);
  EXPECT_EQ(darkIn(s, 0, 280, 24, 290), 0u);
  EXPECT_EQ(darkIn(s, 200, h - 24, 210, h), 0u);
  EXPECT_EQ(darkIn(s, w - 24, 280, w - 12, 290), 120u);
  EXPECT_EQ(darkIn(s, 200, 12, 210, 24), 120u);
}

TEST(BorderRemoval, CutCornersGoWithinTheCornerSize) {
  // A dark triangle over the top left corner (a folded-over corner shows
  // the backing): 8 mm legs, inside the 15 mm corner size.
  const uint32_t w = 400, h = 560, dpi = 100, leg = 32;
  Scan s = GreyScan(w, h, dpi, 0, 0, 0, 0);
  for (uint32_t y = 0; y < leg; ++y)
    for (uint32_t x = 0; x + y < leg; ++x) s.t.Row(y)[x] = 20;
  const DarkCount before = CountDark(s);
  HUX_IMG_FILTER_PARAM prm = BorderRecord(30, 30, 30, 30);
  ASSERT_EQ(HUX_ImgFlt_Execute(&s.t.inf, &prm), 0);
  size_t corner = 0;
  for (uint32_t y = 0; y < leg; ++y)
    for (uint32_t x = 0; x < leg; ++x) corner += s.t.Row(y)[x] <= 64;
  EXPECT_EQ(corner, 0u);
  EXPECT_EQ(CountDark(s).paper, before.paper - leg * (leg + 1) / 2) << "only the triangle went";
}

TEST(BorderRemoval, StripsWiderThanThePageLeaveNoInteriorAndNoCrash) {
  Scan s = GreyScan(200, 260, 100, 8, 8, 8, 8);
  const DarkCount before = CountDark(s);
  HUX_IMG_FILTER_PARAM prm = BorderRecord(0xFFFFFFFFu, 5000, 5000, 0x7FFFFFFFu);
  ASSERT_EQ(HUX_ImgFlt_Execute(&s.t.inf, &prm), 0);
  const DarkCount after = CountDark(s);
  EXPECT_EQ(after.backing, 0u) << "the backing is outside the paper all the same";
  EXPECT_EQ(after.paper, before.paper);
  // An all-dark page has no paper at all: it is all backing.
  TestImage dark = MakeImage(50, 40, 8, false, 100);
  std::fill(dark.buffer.begin(), dark.buffer.end(), uint8_t{10});
  prm = BorderRecord(30, 30, 30, 30);
  ASSERT_EQ(HUX_ImgFlt_Execute(&dark.inf, &prm), 0);
  for (uint32_t y = 0; y < 40; ++y)
    EXPECT_TRUE(std::all_of(dark.Row(y), dark.Row(y) + 50, [](uint8_t v) { return v == 255; })) << y;
  // A ten by ten page.
  TestImage tiny = MakeImage(10, 10, 24, true, 100);
  ASSERT_EQ(HUX_ImgFlt_Execute(&tiny.inf, &prm), 0);
}

TEST(BorderRemoval, OlderRecordsTakeTheirStripsFromTheTuningFile) {
  const uint32_t w = 400, h = 560, dpi = 100;
  auto page = [&]() {
    Scan s = GreyScan(w, h, dpi, 0, 0, 0, 0);
    for (uint32_t k = 0; k < 24; ++k)
      for (uint32_t j = 0; j < 10; ++j) {
        s.t.Row(280 + j)[k] = 20;          // left bar, 6 mm
        s.t.Row(h - 1 - k)[200 + j] = 20;  // bottom bar
      }
    return s;
  };
  auto darkLeft = [&](Scan& s) {
    size_t n = 0;
    for (uint32_t y = 280; y < 290; ++y)
      for (uint32_t x = 0; x < 24; ++x) n += s.t.Row(y)[x] <= 64;
    return n;
  };
  auto darkBottom = [&](Scan& s) {
    size_t n = 0;
    for (uint32_t y = h - 24; y < h; ++y)
      for (uint32_t x = 200; x < 210; ++x) n += s.t.Row(y)[x] <= 64;
    return n;
  };
  HUX_IMG_FILTER_PARAM prm = NothingRecord(8);
  prm.autoBdrRmvl = IMG_FLT_ON;
  prm.blackLevel = 64;
  prm.bdrRmvlArea[0] = 100;  // not read before version 9
  Scan s = page();
  ASSERT_EQ(HUX_ImgFlt_Execute(&s.t.inf, &prm), 0);
  EXPECT_EQ(darkLeft(s), 120u) << "default side strip 3 mm";
  EXPECT_EQ(darkBottom(s), 120u) << "the bottom strip defaults to the side's";
  const std::string ini = platform::JoinPath(platform::WindowsFolder(), "HuxImgFlt.ini");
  testsupport::WriteFile(ini, "[RmvBrdAuto]\nareaLimitSide=100\nareaLimitBottom=10\n");
  s = page();
  ASSERT_EQ(HUX_ImgFlt_Execute(&s.t.inf, &prm), 0);
  EXPECT_EQ(darkLeft(s), 0u);
  EXPECT_EQ(darkBottom(s), 200u) << "1 mm (4 pixels) of the bar went";
  std::remove(ini.c_str());
}

TEST(BorderRemoval, TheCornerSizeComesFromTheTuningFile) {
  // The left bar of the page above, 2 mm below the top: inside the corner
  // zone (15 mm + 3 mm) the cut is wider than the strip.
  const uint32_t w = 400, h = 560, dpi = 100;
  auto run = [&](const char* iniText) {
    const std::string ini = platform::JoinPath(platform::WindowsFolder(), "HuxImgFlt.ini");
    testsupport::WriteFile(ini, iniText);
    Scan s = GreyScan(w, h, dpi, 0, 0, 0, 0);
    for (uint32_t y = 8; y < 18; ++y)
      for (uint32_t x = 0; x < 24; ++x) s.t.Row(y)[x] = 20;
    HUX_IMG_FILTER_PARAM prm = BorderRecord(30, 30, 30, 30);
    EXPECT_EQ(HUX_ImgFlt_Execute(&s.t.inf, &prm), 0);
    std::remove(ini.c_str());
    size_t n = 0;
    for (uint32_t y = 8; y < 18; ++y)
      for (uint32_t x = 0; x < 24; ++x) n += s.t.Row(y)[x] <= 64;
    return n;
  };
  EXPECT_EQ(run(""), 0u) << "the corner cut takes the whole bar";
  // No corner: rows 8 ... 11 lie in the top strip (the whole bar row
  // goes), rows 12 ... 17 keep what lies beyond the 3 mm left strip.
  EXPECT_EQ(run("[RmvBrdAuto]\nareaLimitCorner=0\n"), 6u * 12u);
  EXPECT_EQ(run("[RmvBrdAuto]\nareaLimitCorner=-5\n"), 0u) << "negative: the default";
}

// ---- Punch holes ----

// A white page (8 bit, paper 240) at 200 dpi, 120 x 160 mm, with a few
// lines of "text" away from the edges.
TestImage HolePage(uint8_t bits = 8, uint32_t dpi = 200) {
  const uint32_t w = static_cast<uint32_t>(120 * dpi / 25.4), h = static_cast<uint32_t>(160 * dpi / 25.4);
  TestImage t = MakeImage(w, h, bits, false, dpi);
  ImageView v = ViewOf(t);
  const uint32_t paper = bits == 1 ? 0 : bits == 4 ? 15 : bits == 8 ? 240 : 0xF0F0F0;
  const uint32_t ink = bits == 1 ? 1 : bits == 4 ? 1 : bits == 8 ? 20 : 0x141414;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const bool text = x > w / 3 && x < w - w / 5 && y > h / 4 && y < h - h / 4 && (y / 5) % 4 == 0 && (x / 7) % 3;
      SetPixel(v, x, y, text ? ink : paper);
    }
  return t;
}

double Mm(double mm, uint32_t dpi) { return mm * dpi / 25.4; }

// A filled disc (or, with ring, a ring of a quarter of its radius; with
// square, a square) of `diameter` mm centred at (cx, cy) mm.
void DrawHole(TestImage& t, double cx, double cy, double diameter, bool ring = false, bool square = false) {
  ImageView v = ViewOf(t);
  const uint32_t dpi = t.inf.imgDpiX;
  const double r = Mm(diameter, dpi) / 2, x0 = Mm(cx, dpi), y0 = Mm(cy, dpi);
  const uint32_t dark = v.bitsPixel == 1 ? 1 : v.bitsPixel == 4 ? 1 : v.bitsPixel == 8 ? 15 : 0x101010;
  for (int y = static_cast<int>(y0 - r) - 1; y <= static_cast<int>(y0 + r) + 1; ++y)
    for (int x = static_cast<int>(x0 - r) - 1; x <= static_cast<int>(x0 + r) + 1; ++x) {
      const double dx = x + 0.5 - x0, dy = y + 0.5 - y0, d = std::sqrt(dx * dx + dy * dy);
      const bool in = square ? std::max(std::abs(dx), std::abs(dy)) <= r : d <= r && (!ring || d >= r * 0.75);
      if (in && x >= 0 && y >= 0 && x < int(v.width) && y < int(v.height))
        SetPixel(v, static_cast<uint32_t>(x), static_cast<uint32_t>(y), dark);
    }
}

// Dark pixels within `radius` mm of (cx, cy) mm.
size_t DarkAround(TestImage& t, double cx, double cy, double radius) {
  ImageView v = ViewOf(t);
  const uint32_t dpi = t.inf.imgDpiX;
  size_t n = 0;
  const double r = Mm(radius, dpi), x0 = Mm(cx, dpi), y0 = Mm(cy, dpi);
  for (int y = std::max(0, int(y0 - r)); y <= std::min(int(v.height) - 1, int(y0 + r)); ++y)
    for (int x = std::max(0, int(x0 - r)); x <= std::min(int(v.width) - 1, int(x0 + r)); ++x) {
      const uint32_t p = GetPixel(v, uint32_t(x), uint32_t(y));
      n += v.bitsPixel == 1 ? p == 1 : v.bitsPixel == 4 ? p < 8 : (p & 0xFF) < 128;
    }
  return n;
}

size_t DarkTotal(TestImage& t) { return DarkAround(t, 60, 80, 200); }

HUX_IMG_FILTER_PARAM HoleRecord() {
  HUX_IMG_FILTER_PARAM p = NothingRecord(9);
  p.holeRemoval = IMG_FLT_ON;
  p.blackLevel = 64;
  return p;
}

TEST(HoleRemoval, APunchedHoleGoesALargeSquareAndARingStay) {
  for (uint8_t bits : {uint8_t{1}, uint8_t{4}, uint8_t{8}, uint8_t{24}}) {
    SCOPED_TRACE(int{bits});
    TestImage t = HolePage(bits);
    const size_t text = DarkTotal(t);
    DrawHole(t, 13, 40, 6);                      // 6 mm hole 10 mm from the left edge
    DrawHole(t, 15, 80, 20, false, true);        // 20 mm dark square: too large
    DrawHole(t, 14, 120, 8, true);               // 8 mm ring: neither round nor square
    const size_t square = DarkAround(t, 15, 80, 15), ring = DarkAround(t, 14, 120, 5);
    HUX_IMG_FILTER_PARAM prm = HoleRecord();
    ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    EXPECT_EQ(DarkAround(t, 13, 40, 4), 0u);
    EXPECT_EQ(DarkAround(t, 15, 80, 15), square);
    EXPECT_EQ(DarkAround(t, 14, 120, 5), ring);
    EXPECT_EQ(DarkTotal(t), text + square + ring) << "the text stays";
  }
}

TEST(HoleRemoval, HolesOnEverySideAndSquareHoles) {
  TestImage t = HolePage();
  const size_t text = DarkTotal(t);
  DrawHole(t, 13, 80, 6);    // left
  DrawHole(t, 107, 80, 6);   // right (120 mm wide)
  DrawHole(t, 60, 12, 5);    // top
  DrawHole(t, 60, 148, 5);   // bottom
  DrawHole(t, 40, 10, 5, false, true);  // a square one at the top
  HUX_IMG_FILTER_PARAM prm = HoleRecord();
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  EXPECT_EQ(DarkTotal(t), text);
  // The fill is the paper around: 240 everywhere here.
  EXPECT_EQ(t.Row(static_cast<uint32_t>(Mm(80, 200)))[static_cast<uint32_t>(Mm(13, 200))], 240);
}

TEST(HoleRemoval, HolesAtTheLimitsOfTheirBand) {
  // 200 dpi: the band reaches from 8 to 200 pixels (1 to 25.4 mm); sizes
  // 30 ... 94 pixels (3.8 ... 12 mm).
  struct Case {
    const char* name;
    double cx, diameter;
    bool filled;
  } cases[] = {
      {"well inside", 13, 6, true},
      {"ends just inside the far edge", 25.4 - 3.2 - 0.3, 6, true},
      {"crosses the far edge", 25.4 - 2.0, 6, false},
      {"touches the paper edge", 3.0 - 0.1, 6, false},
      {"smallest size", 13, 3.9, true},
      {"below the smallest size", 13, 3.4, false},
      {"largest size", 13, 11.9, true},
      {"above the largest size", 13, 12.6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage t = HolePage();
    DrawHole(t, c.cx, 80, c.diameter);
    const size_t dark = DarkAround(t, c.cx, 80, c.diameter / 2 + 1);
    ASSERT_GT(dark, 0u);
    HUX_IMG_FILTER_PARAM prm = HoleRecord();
    ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    EXPECT_EQ(DarkAround(t, c.cx, 80, c.diameter / 2 + 1), c.filled ? 0u : dark);
  }
}

TEST(HoleRemoval, TheTuningFileChoosesSidesSizesAndWhiteFill) {
  const std::string ini = platform::JoinPath(platform::WindowsFolder(), "HuxImgFlt.ini");
  auto run = [&](const char* iniText, double diameter, bool* leftFilled, bool* rightFilled, uint8_t* centre) {
    testsupport::WriteFile(ini, iniText);
    TestImage t = HolePage();
    // Grey paper around the left hole, to tell paper from white.
    for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
      for (uint32_t x = 0; x < static_cast<uint32_t>(Mm(30, 200)); ++x) t.Row(y)[x] = 200;
    DrawHole(t, 13, 80, diameter);
    DrawHole(t, 107, 80, diameter);
    HUX_IMG_FILTER_PARAM prm = HoleRecord();
    EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    *leftFilled = DarkAround(t, 13, 80, diameter / 2 + 1) == 0;
    *rightFilled = DarkAround(t, 107, 80, diameter / 2 + 1) == 0;
    *centre = t.Row(static_cast<uint32_t>(Mm(80, 200)))[static_cast<uint32_t>(Mm(13, 200))];
    std::remove(ini.c_str());
  };
  bool left = false, right = false;
  uint8_t centre = 0;
  run("", 6, &left, &right, &centre);
  EXPECT_TRUE(left && right);
  EXPECT_EQ(centre, 200) << "the surrounding paper";
  run("[HoleRemoval]\nLeft=0\n", 6, &left, &right, &centre);
  EXPECT_FALSE(left);
  EXPECT_TRUE(right);
  run("[HoleRemoval]\nFillWhite=1\n", 6, &left, &right, &centre);
  EXPECT_TRUE(left && right);
  EXPECT_EQ(centre, 255);
  run("[HoleRemoval]\nrangeMax=50\n", 6, &left, &right, &centre);
  EXPECT_FALSE(left || right) << "5 mm at most";
  run("[HoleRemoval]\nrangeMin=70\n", 6, &left, &right, &centre);
  EXPECT_FALSE(left || right) << "7 mm at least";
  run("[HoleRemoval]\nmaxDepth=150\n", 6, &left, &right, &centre);
  EXPECT_FALSE(left || right) << "a band ending at 15 mm cuts the hole at 10 ... 16 mm";
  run("[HoleRemoval]\nmaxDepth=200\n", 6, &left, &right, &centre);
  EXPECT_TRUE(left && right);
}

TEST(HoleRemoval, SizesOfZeroAndTinyPagesAreHarmless) {
  const std::string ini = platform::JoinPath(platform::WindowsFolder(), "HuxImgFlt.ini");
  testsupport::WriteFile(ini,
                         "[HoleRemoval]\nminDepth=0\nmaxDepth=0\nrangeMin=0\nrangeMax=0\nmargin=0\n");
  TestImage t = HolePage();
  DrawHole(t, 13, 80, 6);
  HUX_IMG_FILTER_PARAM prm = HoleRecord();
  EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  std::remove(ini.c_str());
  // Pages smaller than the band: nothing happens.
  TestImage tiny = MakeImage(10, 10, 8, false, 200);
  const std::vector<uint8_t> before = tiny.buffer;
  EXPECT_EQ(HUX_ImgFlt_Execute(&tiny.inf, &prm), 0);
  EXPECT_EQ(tiny.buffer, before);
  // Older records do not ask for it.
  TestImage old = HolePage();
  DrawHole(old, 13, 80, 6);
  const std::vector<uint8_t> oldBefore = old.buffer;
  prm.verNo = 6;
  EXPECT_EQ(HUX_ImgFlt_Execute(&old.inf, &prm), 0);
  EXPECT_EQ(old.buffer, oldBefore);
}

TEST(HoleRemoval, TheFillBlendsTheFourSides) {
  // A hole on a horizontal gradient: each filled pixel is the weighted
  // mean of the pixels just outside its row and column of the grown box.
  TestImage t = HolePage();
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
    for (uint32_t x = 0; x < 200; ++x) t.Row(y)[x] = static_cast<uint8_t>(150 + x / 4);
  const std::vector<uint8_t> paper = t.buffer;
  DrawHole(t, 13, 80, 6);
  HUX_IMG_FILTER_PARAM prm = HoleRecord();
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  // Every pixel of the page is back within 3 levels of the gradient.
  const uint32_t stride = test::Stride(t.inf.dwWidth, 8);
  int worst = 0;
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
    for (uint32_t x = 0; x < 200; ++x) worst = std::max(worst, std::abs(int(t.Row(y)[x]) - int(paper[y * stride + x])));
  EXPECT_LE(worst, 3);
}

}  // namespace
}  // namespace imgflt
