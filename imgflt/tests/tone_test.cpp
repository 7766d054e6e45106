// Tests of the tone and colour filters: the tone step at each depth, white
// level, saturation, colour to grey and one-channel grey (in place and as
// a DIB), linear calibration, the colour matrix on both row layouts and the
// paper grey level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "fixtures.h"
#include "tone/mtf.h"
#include "tone/tone.h"

namespace imgflt::tone {
namespace {

using test::MakeImage;
using test::NothingRecord;
using test::TestImage;

// Writes one colour into every pixel of a 24-bit test image. Red goes first or last depending on
// orderRGB, and green always sits in the middle. Only the 3 * width pixel bytes of each row are
// written, so row padding keeps whatever MakeImage put there.
void FillColour(TestImage& t, uint8_t r, uint8_t g, uint8_t b) {
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
    for (uint32_t x = 0; x < t.inf.dwWidth; ++x) {
      uint8_t* p = t.Row(y) + 3 * x;
      p[0] = t.inf.orderRGB == IMG_FLT_COLOR_BGR ? b : r;
      p[1] = g;
      p[2] = t.inf.orderRGB == IMG_FLT_COLOR_BGR ? r : b;
    }
}

// Custom curves that differ per channel: red is inverted, green halved and blue raised by 10 and
// capped at 255. Any channel sent through the wrong table gives a different number; for (100, 60,
// 20) the expected values are 155, 30 and 30.
TEST(ToneStep, EachDepthGoesThroughItsCurves) {
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.gamma = IMG_FLT_GAMMA_CSTM;
  for (int i = 0; i < 256; ++i) {
    prm.gamma_r[i] = static_cast<uint8_t>(255 - i);
    prm.gamma_g[i] = static_cast<uint8_t>(i / 2);
    prm.gamma_b[i] = static_cast<uint8_t>(std::min(255, i + 10));
  }
  // Both channel orders are run, so a step that ignores orderRGB would swap red and blue and fail
  // the first or the last check.
  for (uint8_t order : {IMG_FLT_COLOR_RGB, IMG_FLT_COLOR_BGR}) {
    TestImage t = MakeImage(5, 3, 24);
    t.inf.orderRGB = order;
    FillColour(t, 100, 60, 20);
    ASSERT_EQ(ToneStep(t.inf, prm), 0);
    // The second pixel of the second row, which is away from the image edges.
    const uint8_t* p = t.Row(1) + 3;
    EXPECT_EQ(order == IMG_FLT_COLOR_BGR ? p[2] : p[0], 155) << "red through gamma_r";
    EXPECT_EQ(p[1], 30) << "green through gamma_g";
    EXPECT_EQ(order == IMG_FLT_COLOR_BGR ? p[0] : p[2], 30) << "blue through gamma_b";
  }
  TestImage g8 = MakeImage(4, 2, 8);
  g8.Row(0)[0] = 10;
  ASSERT_EQ(ToneStep(g8.inf, prm), 0);
  // The 8-bit grey value 10 comes out as 255 - 10, the value the red table gives.
  EXPECT_EQ(g8.Row(0)[0], 245);
  TestImage g4 = MakeImage(4, 2, 4);
  g4.Row(0)[0] = 0x1E;  // nibbles 1 and 14: 16 -> 239 -> 14, 224 -> 31 -> 1
  ASSERT_EQ(ToneStep(g4.inf, prm), 0);
  EXPECT_EQ(g4.Row(0)[0], 0xE1);
  EXPECT_NE(prm.blackLevel, 0) << "the converted black level is stored";

  // Neutral brightness and contrast leave a page as it was.
  HUX_IMG_FILTER_PARAM neutral = NothingRecord();
  neutral.bright = -128;
  neutral.contrast = -128;
  // The whole buffer is compared, padding included, so neutral settings must not touch any byte.
  TestImage page = MakeImage(17, 5, 8);
  const std::vector<uint8_t> before = page.buffer;
  ASSERT_EQ(ToneStep(page.inf, neutral), 0);
  EXPECT_EQ(page.buffer, before);
}

TEST(WhiteLevel, TheSampledStripBecomesWhite) {
  // 254 dpi: strips at rows 30, 40, 50; columns width/2 - 100 ... + 99.
  TestImage t = MakeImage(400, 80, 8, false, 254);
  // Every row is 230 except row 40, which is 200. The three sampled strips at rows 30, 40 and 50
  // therefore disagree, and the darkest one sets the level. The pixel at row 60, column 0 lies
  // outside both the strips and the sampled columns 100 to 299.
  for (uint32_t y = 0; y < 80; ++y) std::memset(t.Row(y), y == 40 ? 200 : 230, 400);
  t.Row(60)[0] = 100;
  ASSERT_EQ(WhiteLevelStep(t.inf), 0);
  EXPECT_EQ(t.Row(40)[200], 255) << "the darkest strip, 200, maps to white";
  EXPECT_EQ(t.Row(60)[0], 128) << "100 * 255 / 200 rounded";
  EXPECT_EQ(t.Row(10)[5], 255) << "brighter than the level is capped";

  TestImage g4 = MakeImage(400, 80, 4, false, 254);
  // The 200 bytes hold all 400 four-bit pixels, two per byte with the high nibble first, so the
  // page is nibble 12 everywhere.
  for (uint32_t y = 0; y < 80; ++y) std::memset(g4.Row(y), 0xCC, 200);  // nibbles of 12
  g4.Row(70)[0] = 0x6C;
  ASSERT_EQ(WhiteLevelStep(g4.inf), 0);
  EXPECT_EQ(g4.Row(70)[0], 0x8F) << "6 -> 7.5 rounds to 8, 12 -> 15";

  // With rows 0 to 49 only, the strip at row 50 would fall past the last row. The step must then
  // return 0 and leave the buffer exactly as MakeImage filled it.
  TestImage shortPage = MakeImage(400, 50, 8, false, 254);  // under 51 rows
  const std::vector<uint8_t> before = shortPage.buffer;
  ASSERT_EQ(WhiteLevelStep(shortPage.inf), 0);
  EXPECT_EQ(shortPage.buffer, before);
}

TEST(Saturation, NeutralKeepsAndOneGreys) {
  TestImage t = MakeImage(64, 4, 24);
  uint32_t s = 1;
  // A linear congruential generator whose top byte fills every byte, padding included, with noisy
  // colour.
  for (uint8_t& b : t.buffer) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
  // Each copy is pointed at its own buffer. Otherwise both steps would run through the pointer
  // copied from t and change t's pixels.
  TestImage keep = t, grey = t;
  keep.inf.pOrgImg = keep.buffer.data();
  grey.inf.pOrgImg = grey.buffer.data();
  ASSERT_EQ(SaturationStep(keep.inf, 128), 0);
  ASSERT_EQ(SaturationStep(grey.inf, 1), 0);
  // worstKeep is the largest change of any channel under the neutral setting. worstSpread is the
  // largest gap between a greyed pixel's brightest and darkest channel.
  int worstKeep = 0, worstSpread = 0;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      const uint8_t *a = t.Row(y) + 3 * x, *b = keep.Row(y) + 3 * x, *c = grey.Row(y) + 3 * x;
      for (int k = 0; k < 3; ++k) worstKeep = std::max(worstKeep, std::abs(a[k] - b[k]));
      worstSpread = std::max(worstSpread, std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}));
    }
  EXPECT_LE(worstKeep, 6) << "128 changes a pixel only by the rounding of Y and the fixed-point chroma";
  EXPECT_LE(worstSpread, 8) << "1 leaves nearly grey pixels";
  TestImage g8 = MakeImage(4, 4, 8);
  // Saturation is refused for a grey page rather than applied to it.
  EXPECT_EQ(SaturationStep(g8.inf, 100), IMG_FLT_ERR_SATURATION);
}

TEST(ColorToGray, InPlaceAndAsDib) {
  // (R, G, B) = (200, 100, 50): luminance 124, 4-bit 7.
  struct Case {
    // outBits is the depth the step is expected to leave. Both 8-bit inputs expect 4 bits whatever
    // target they ask for.
    uint8_t bits, target;
    bool dib;
    uint8_t outBits;
  } cases[] = {{24, 8, false, 8}, {24, 4, false, 4}, {24, 8, true, 8}, {24, 4, true, 4},
               {8, 8, false, 4},  {8, 4, true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " -> " + std::to_string(c.target) + (c.dib ? " DIB" : ""));
    // At 200 rows the page is tall enough for a DIB's grey palette to fit in place, unlike the
    // five-row page below.
    TestImage t = MakeImage(13, 200, c.bits, c.dib);
    if (c.bits == 24) {
      FillColour(t, 200, 100, 50);
    } else {
      // A grey input is filled with the luminance the colour case would yield, so one set of
      // expectations serves both.
      for (uint32_t y = 0; y < 200; ++y) std::memset(t.Row(y), 124, 13);
    }
    ASSERT_EQ(ColorToGrayStep(t.inf, c.target, t.buffer.size()), 0);
    EXPECT_EQ(t.inf.bitsPixel, c.outBits);
    EXPECT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);
    // A DIB result starts with its 40-byte header and palette; the bare rows start at offset 0.
    const uint32_t prefix = c.dib ? 40 + test::PaletteBytes(c.outBits) : 0;
    const uint8_t* row4 = t.buffer.data() + prefix + 4 * test::Stride(13, c.outBits);
    if (c.outBits == 8) {
      EXPECT_EQ(row4[12], 124);
    } else {
      // In 4-bit output, 13 pixels take 7 bytes. Byte 0 holds two pixels of 7, and byte 6 holds
      // only the thirteenth pixel in its high nibble.
      EXPECT_EQ(row4[0], 0x77);
      EXPECT_EQ(row4[6], 0x70) << "the odd last pixel and a clear low nibble";
    }
    if (c.dib) {
      // Offset 14 of the info header is its bit count and offset 32 its used-colour count: 256
      // entries for 8 bits, 16 for 4 bits.
      EXPECT_EQ(t.buffer[14], c.outBits);
      EXPECT_EQ(test::GetLE32(t.buffer.data() + 32), c.outBits == 8 ? 256u : 16u);
      const uint8_t* pal = t.buffer.data() + 40 + 4 * 3;
      // Palette entry 3 is grey 3 on the 256-level scale. On the 16-level scale it is 3 * 17 = 51.
      EXPECT_EQ(pal[0], c.outBits == 8 ? 3 : 51) << "grey palette";
    }
  }
  // A colour DIB too small to hold its grey palette in place keeps its
  // result in a block of its own.
  TestImage tiny = MakeImage(13, 5, 24, true);
  FillColour(tiny, 200, 100, 50);
  const std::vector<uint8_t> before = tiny.buffer;
  ASSERT_EQ(ColorToGrayStep(tiny.inf, 8, tiny.buffer.size()), 0);
  ASSERT_EQ(tiny.inf.outBuffKind, IMG_FLT_MEMAREA_NEW);
  // The input buffer must come back byte for byte unchanged.
  EXPECT_EQ(tiny.buffer, before);
  // The result lives in a separate global block: the header, then a 1024-byte palette at offset
  // 40. Row 4 begins at 1064 + 4 * 16, with 13 pixels padded to 16 bytes, so pixel 12 is at + 12.
  // The caller owns the block and must unlock and free it.
  const uint8_t* block = static_cast<const uint8_t*>(GlobalLock(tiny.inf.hOutBuff));
  EXPECT_EQ(block[14], 8);
  EXPECT_EQ(block[40 + 4 * 200], 200) << "grey palette";
  EXPECT_EQ(block[1064 + 16 * 4 + 12], 124);
  GlobalUnlock(tiny.inf.hOutBuff);
  GlobalFree(tiny.inf.hOutBuff);

  TestImage one = MakeImage(8, 8, 1);
  // A 1-bit page has no colour to convert and is refused.
  EXPECT_EQ(ColorToGrayStep(one.inf, 8, one.buffer.size()), IMG_FLT_ERR_COLORTOGRAY);
}

// The converted rows against the luminance of each pixel taken on its own:
// noisy pages, widths that end inside and past a conversion chunk, both
// channel orders, in place and through a DIB.
TEST(ColorToGray, EveryPixelIsItsLuminance) {
  uint32_t s = 12345;
  // Widths 1 and 31 end inside a conversion chunk; 1024, 1100 and 2051 end at or past one.
  for (uint32_t width : {1u, 31u, 1024u, 1100u, 2051u})
    for (uint8_t order : {IMG_FLT_COLOR_RGB, IMG_FLT_COLOR_BGR})
      for (bool dib : {false, true}) {
        SCOPED_TRACE("width " + std::to_string(width) + (order == IMG_FLT_COLOR_BGR ? " BGR" : " RGB") +
                     (dib ? " DIB" : ""));
        const uint32_t height = 5;
        TestImage t = MakeImage(width, height, 24, dib);
        t.inf.orderRGB = order;
        for (uint32_t y = 0; y < height; ++y)
          for (uint32_t x = 0; x < 3 * width; ++x) {
            s = s * 1664525u + 1013904223u;
            t.Row(y)[x] = static_cast<uint8_t>(s >> 24);
          }
        // The expected luminance is taken before the step, because the conversion overwrites these
        // rows in place.
        std::vector<uint8_t> expected;
        for (uint32_t y = 0; y < height; ++y)
          for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = t.Row(y) + 3 * x;
            expected.push_back(order == IMG_FLT_COLOR_BGR ? Luma(p[2], p[1], p[0]) : Luma(p[0], p[1], p[2]));
          }
        ASSERT_EQ(ColorToGrayStep(t.inf, 8, t.buffer.size()), 0);
        ASSERT_EQ(t.inf.bitsPixel, 8);
        // A DIB whose grey palette does not fit comes back in a block of its own.
        const bool own = t.inf.outBuffKind == IMG_FLT_MEMAREA_NEW;
        const uint8_t* base = own ? static_cast<const uint8_t*>(GlobalLock(t.inf.hOutBuff)) : t.buffer.data();
        const uint8_t* rows = base + (dib ? 40 + test::PaletteBytes(8) : 0);
        for (uint32_t y = 0; y < height; ++y) {
          const uint8_t* row = rows + size_t{y} * test::Stride(width, 8);
          for (uint32_t x = 0; x < width; ++x)
            EXPECT_EQ(row[x], expected[size_t{y} * width + x]) << "pixel (" << x << ", " << y << ")";
          // Bytes past the last pixel of each 8-bit row must be zero, not left over from the
          // colour data.
          for (uint32_t x = width; x < test::Stride(width, 8); ++x) EXPECT_EQ(row[x], 0) << "row padding";
        }
        if (own) {
          GlobalUnlock(t.inf.hOutBuff);
          GlobalFree(t.inf.hOutBuff);
        }
      }
}

TEST(OptGray, OneChannelOrLuminance) {
  struct Case {
    uint32_t mask;
    uint8_t want;
  } cases[] = {{7, 124}, {15, 124}, {1, 200}, {2, 100}, {4, 50}, {0, 100}};
  for (uint8_t order : {IMG_FLT_COLOR_RGB, IMG_FLT_COLOR_BGR})
    for (const Case& c : cases) {
      TestImage t = MakeImage(3, 2, 24);
      t.inf.orderRGB = order;
      FillColour(t, 200, 100, 50);
      ASSERT_EQ(ImgFltRGBtoOptGray(&t.inf, c.mask), 0);
      EXPECT_EQ(t.inf.bitsPixel, 8);
      EXPECT_EQ(t.Row(1)[2], c.want) << "mask " << c.mask;
    }
  TestImage g8 = MakeImage(3, 2, 8);
  EXPECT_EQ(ImgFltRGBtoOptGray(&g8.inf, 1), IMG_FLT_ERR_UNSUPPORTED);
  // Both a grey page and a null record are reported as unsupported rather than converted.
  EXPECT_EQ(ImgFltRGBtoOptGray(nullptr, 1), IMG_FLT_ERR_UNSUPPORTED);
}

TEST(CalibColorLinear, OnlyModesTenAndTwelve) {
  TestImage t = MakeImage(4, 2, 24);
  t.inf.orderRGB = IMG_FLT_COLOR_RGB;
  FillColour(t, 128, 128, 128);
  const std::vector<uint8_t> before = t.buffer;
  // Mode 11 is a no-op that returns 0. Mode 10 converts and returns 1.
  EXPECT_EQ(ImgFltCalibColorLinear(&t.inf, 11), 0);
  EXPECT_EQ(t.buffer, before);
  EXPECT_EQ(ImgFltCalibColorLinear(&t.inf, 10), 1);
  // Tables give 132, 139, 132; the matrix 125, 135, 129.
  EXPECT_EQ(t.Row(1)[3], 125);
  EXPECT_EQ(t.Row(1)[4], 135);
  EXPECT_EQ(t.Row(1)[5], 129);
  // Single entries of the three calibration tables are checked against fixed values.
  EXPECT_EQ(CalibrationCurve(0)[64], 65);
  EXPECT_EQ(CalibrationCurve(1)[192], 200);
  EXPECT_EQ(CalibrationCurve(2)[128], 132);
  TestImage g8 = MakeImage(4, 2, 8);
  // A grey page returns 0 even for a supported mode.
  EXPECT_EQ(ImgFltCalibColorLinear(&g8.inf, 12), 0);
}

// Fills the 3 x 3 matrix row by row from the list. Entries the list leaves out stay zero from the
// value initialisation.
HUX_ADJUST_COEF Coef(std::initializer_list<int32_t> m, uint32_t shift) {
  HUX_ADJUST_COEF c{};
  int i = 0;
  for (int32_t v : m) c.m[i++] = v;
  c.shift = shift;
  return c;
}

TEST(AdjustRgb, PlaneLayouts) {
  // Layout 0, three planes of 4: rotate the channels with one record, halve
  // them with the other on the right half.
  const HUX_ADJUST_COEF rotate = Coef({0, 1, 0, 0, 0, 1, 1, 0, 0}, 0);
  const HUX_ADJUST_COEF half = Coef({1, 0, 0, 0, 1, 0, 0, 0, 1}, 1);
  std::vector<uint8_t> rows = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
  ASSERT_EQ(HUX_ImgFlt_AdjustRGB(rows.data(), 4, 1, 0, 1, &rotate, &half), 0);
  // The left two pixels are rotated, so (10, 20, 30) becomes (20, 30, 10). The right two are
  // halved, so (12, 22, 32) becomes (6, 11, 16). Each run of four is one plane.
  EXPECT_EQ(rows, (std::vector<uint8_t>{20, 21, 6, 6, 30, 31, 11, 11, 10, 11, 16, 16}));
  // Clamping: a large product saturates, a negative one is 0.
  const HUX_ADJUST_COEF wild = Coef({4, 0, 0, -4, 0, 0, 0, 0, 1}, 0);
  std::vector<uint8_t> one = {100, 0, 7};
  ASSERT_EQ(HUX_ImgFlt_AdjustRGB(one.data(), 1, 1, 0, 0, &wild, nullptr), 0);
  EXPECT_EQ(one, (std::vector<uint8_t>{255, 0, 7}));

  // Layout 1, three lines of width 1: a pair (P0 third, P1 second of line 1,
  // P2 first, P3 second of line 2) and a single line (third, second) that
  // borrows the pair's first channel. The matrix swaps first and third.
  const HUX_ADJUST_COEF swap = Coef({0, 0, 1, 0, 1, 0, 1, 0, 0}, 0);
  std::vector<uint8_t> pairs = {3, 2, 1, 5, /* single line */ 9, 8};
  ASSERT_EQ(HUX_ImgFlt_AdjustRGB(pairs.data(), 1, 3, 1, 0, &swap, nullptr), 0);
  // P0' = r2·(1, 2, 3) = 1; P1' = 2; P2' = r0·(1, 5, 3) = 3; P3' = 5;
  // single: P0' = r2·(1, 8, 9) = 1, P1' = 8.
  EXPECT_EQ(pairs, (std::vector<uint8_t>{1, 2, 3, 5, 1, 8}));
  std::vector<uint8_t> single = {1, 2};
  ASSERT_EQ(HUX_ImgFlt_AdjustRGB(single.data(), 1, 1, 1, 0, &swap, nullptr), 0);
  EXPECT_EQ(single, (std::vector<uint8_t>{1, 2})) << "fewer than two lines: nothing";
  // A layout value of 2 returns 2 instead of 0.
  EXPECT_EQ(HUX_ImgFlt_AdjustRGB(single.data(), 1, 1, 2, 0, &swap, nullptr), 2);
  EXPECT_EQ(HUX_ImgFlt_AdjustRGB(nullptr, 1, 1, 0, 0, &swap, nullptr), IMG_FLT_ERR_UNSUPPORTED);
}

TEST(PaperGrayLevel, LuminanceOfTheMeasuredPaper) {
  // The page is black lines every 12 rows over paper (240, 235, 225). The measured level must be
  // the paper's luminance, so the lines must not pull it down.
  TestImage t = MakeImage(300, 300, 24, false, 200);
  FillColour(t, 240, 235, 225);
  for (uint32_t y = 60; y < 240; y += 12)
    for (uint32_t x = 40; x < 260; ++x) std::memset(t.Row(y) + 3 * x, 0, 3);
  uint8_t level = 0;
  ASSERT_EQ(ImgFltGetPaperGrayLevel(&t.inf, &level), 1);
  EXPECT_EQ(level, Luma(240, 235, 225));
  TestImage g8 = MakeImage(30, 30, 8);
  // A grey page gives 0 and no level.
  EXPECT_EQ(ImgFltGetPaperGrayLevel(&g8.inf, &level), 0);
}

TEST(BackUniform, NearPaperPixelsTakeThePaperOrTurnWhite) {
  const CDeltaE::Lab paper = CDeltaE::ToLab(240, 235, 225);
  struct Px {
    uint8_t r, g, b;
  };
  // The ring colour's green has no colour within 6.5 of the paper at all.
  const Px near = {241, 234, 226}, ring = {185, 178, 165}, ink = {30, 30, 40};
  const double dNear = CDeltaE::Difference(CDeltaE::ToLab(near.r, near.g, near.b), paper);
  const double dRing = CDeltaE::Difference(CDeltaE::ToLab(ring.r, ring.g, ring.b), paper);
  // These assertions pin the test colours to the two distance bands the expectations rely on: near
  // within 6.5, ring between 6.5 and 13. A change to the colour difference code shows up here
  // first.
  ASSERT_LT(dNear, 6.5);
  ASSERT_GT(dRing, 6.5);
  ASSERT_LT(dRing, 13.0);
  for (bool two : {false, true}) {
    SCOPED_TRACE(two ? "two levels" : "one level");
    TestImage t = MakeImage(200, 200, 24, false, 200);
    FillColour(t, 240, 235, 225);
    // Pixels are stored blue first, matching the default BGR order that FillColour also follows.
    auto put = [&](uint32_t x, uint32_t y, Px c) {
      uint8_t* p = t.Row(y) + 3 * x;
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    };
    // Ink lines sit every 10 rows from row 50. The near-paper pixels at row 55 and the ring pixels
    // at row 57 lie between them, over columns 45 to 84.
    for (uint32_t y = 50; y < 150; y += 10)
      for (uint32_t x = 40; x < 160; ++x) put(x, y, ink);
    for (uint32_t i = 0; i < 40; ++i) put(45 + i, 55, near), put(45 + i, 57, ring);
    ASSERT_EQ(BackUniformStep(t.inf, two), 0);
    auto at = [&](uint32_t x, uint32_t y) {
      const uint8_t* p = t.Row(y) + 3 * x;
      return std::vector<int>{p[2], p[1], p[0]};
    };
    if (!two) {
      EXPECT_EQ(at(50, 55), (std::vector<int>{240, 235, 225})) << "near-paper pixels become the paper";
      EXPECT_EQ(at(50, 57), (std::vector<int>{185, 178, 165})) << "farther ones stay";
      EXPECT_EQ(at(5, 5), (std::vector<int>{240, 235, 225}));
    } else {
      EXPECT_EQ(at(50, 55), (std::vector<int>{255, 255, 255}));
      EXPECT_EQ(at(5, 5), (std::vector<int>{255, 255, 255}));
      // In two-level mode the second band moves half-way to white, with integer halving of each
      // channel.
      EXPECT_EQ(at(50, 57), (std::vector<int>{(185 + 255) / 2, (178 + 255) / 2, (165 + 255) / 2}))
          << "the next ring is lightened half-way";
    }
    EXPECT_EQ(at(50, 60), (std::vector<int>{30, 30, 40})) << "ink stays";
  }
  TestImage g8 = MakeImage(20, 20, 8);
  EXPECT_EQ(BackUniformStep(g8.inf, false), IMG_FLT_ERR_BACKUNIFORM);
}

// ---- MTF ----

namespace mtf_test {

using mtf::Kernel;

// A 300 dpi BGR scratch buffer filled by a generator seeded from seed. Equal seeds give identical
// buffers, padding included, which lets two copies be filtered by different code.
ImageBuffer RandomView(uint32_t w, uint32_t h, uint8_t bits, uint32_t seed) {
  ImageView f;
  f.bitsPixel = bits;
  f.orderRGB = kOrderBGR;
  f.dpiX = f.dpiY = 300;
  ImageBuffer b = ImageBuffer::Create(ImageBuffer::Storage::Scratch, f, w, h);
  uint32_t s = seed * 747796405u + 1;
  for (size_t i = 0; i < b.View().Bytes(); ++i) b.View().data[i] = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
  return b;
}

std::vector<uint8_t> Bytes(const ImageView& v) { return {v.data, v.data + v.Bytes()}; }

TEST(Mtf, FastFiltersMatchTheTapByTapVersion) {
  std::vector<Kernel> kernels;
  for (int n = 0; n < 16; ++n) kernels.push_back(mtf::StandardSet(n));
  // Four hand-made kernels besides the sixteen standard sets, including ones with negative taps.
  // The sizes include pages narrower or shorter than a kernel and sample spacings above 1.
  kernels.push_back(Kernel{32, {16, 4, 1, 2, 1, 0, 0, 0}, false});
  kernels.push_back(Kernel{32, {16, 4, 1, 3, 0, 0, 0, 0}, true});
  kernels.push_back(Kernel{16, {60, -6, -2, -5, -1, -2, 1, 0}, true});
  kernels.push_back(Kernel{16, {30, -1, 0, -1, 0, -1, -1, 2}, false});
  struct Size {
    uint32_t w, h, sx, sy;
  } sizes[] = {{4, 9, 1, 1}, {5, 5, 1, 1}, {9, 7, 1, 1}, {33, 21, 1, 1}, {40, 30, 3, 4}, {12, 12, 3, 3}, {131, 11, 1, 1}, {257, 13, 2, 1}};
  uint32_t seed = 0;
  for (const Kernel& k : kernels)
    for (const Size& s : sizes)
      for (uint8_t bits : {8, 24}) {
        // ++seed runs for a only, and b reuses the new value, so both start from the same bytes.
        ImageBuffer a = RandomView(s.w, s.h, bits, ++seed), b = RandomView(s.w, s.h, bits, seed);
        ASSERT_EQ(mtf::Filter(a.View(), k, s.sx, s.sy), 0);
        ASSERT_EQ(mtf::reference::Filter(b.View(), k, s.sx, s.sy), 0);
        ASSERT_EQ(Bytes(a.View()), Bytes(b.View()))
            << "set " << mtf::StandardSetOf(k) << " size " << s.w << "x" << s.h << " spacing " << s.sx << "," << s.sy
            << " at " << int(bits) << " bit";
      }
}

TEST(Mtf, FlatPagesStayFlatAndEdgesSharpen) {
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  // prm is reused, but scannerID and mtf are set anew on every pass. Every other field keeps
  // NothingRecord's values.
  for (uint8_t model : {SCANNER_MODEL_1, SCANNER_MODEL_2, SCANNER_MODEL_7, SCANNER_MODEL_9_ALT})
    for (uint8_t level : {IMG_FLT_MTF_LOW, IMG_FLT_MTF_MEDIUM, IMG_FLT_MTF_HIGH, IMG_FLT_MTF_SMOOTH}) {
      SCOPED_TRACE(std::to_string(model) + "/" + std::to_string(level));
      prm.scannerID = model;
      prm.mtf = level;
      TestImage flat = MakeImage(30, 20, 8, false, 300);
      for (uint32_t y = 0; y < 20; ++y) std::memset(flat.Row(y), 150, 30);
      const std::vector<uint8_t> before = flat.buffer;
      ASSERT_EQ(ImgProMTF(&flat.inf, &prm), 0);
      EXPECT_EQ(flat.buffer, before);
      TestImage edge = MakeImage(30, 20, 8, false, 300);
      for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 30; ++x) edge.Row(y)[x] = x < 15 ? 60 : 200;
      ASSERT_EQ(ImgProMTF(&edge.inf, &prm), 0);
      if (level == IMG_FLT_MTF_SMOOTH) {
        EXPECT_GT(edge.Row(10)[14], 60) << "smoothing blurs the edge";
      } else {
        EXPECT_LT(edge.Row(10)[14], 60) << "sharpening undershoots the dark side";
        EXPECT_GT(edge.Row(10)[15], 200);
      }
      EXPECT_EQ(edge.Row(0)[14], 60) << "the outer two rows stay";
      EXPECT_EQ(edge.Row(10)[1], 60) << "the outer two columns stay";
    }
}

TEST(Mtf, KernelChoiceAndRefusals) {
  struct Case {
    const char* name;
    uint8_t model, mtf, led, binaryMode, halftoneKind, bits;
    int32_t code;
    bool apply;
    uint32_t spaceX;
  } cases[] = {
      {"model above 12", 13, 2, 0, 99, 0, 8, 12, false, 1},
      {"second model, dropout 4", SCANNER_MODEL_2, 2, 4, 99, 0, 8, 12, false, 1},
      {"unknown binary mode", SCANNER_MODEL_3, 2, 0, 7, 0, 8, 12, false, 1},
      {"halftone kind 6", SCANNER_MODEL_3, 2, 0, IMG_FLT_HALFTONE, 6, 8, 12, false, 1},
      {"level 6", SCANNER_MODEL_3, 6, 0, 99, 0, 8, 12, false, 1},
      {"none is the identity", SCANNER_MODEL_3, 1, 0, 99, 0, 8, 0, false, 1},
      {"1 bit stays", SCANNER_MODEL_1, 2, 0, 99, 0, 1, 0, false, 1},
      {"4 bit on model 3 stays", SCANNER_MODEL_3, 2, 0, 99, 0, 4, 0, false, 1},
      {"4 bit on model 1", SCANNER_MODEL_1, 2, 0, 99, 0, 4, 0, true, 1},
      {"4 bit on model 7", SCANNER_MODEL_7, 2, 0, 99, 0, 4, 0, true, 1},
      {"wide taps at 300 dpi", SCANNER_MODEL_3, 0x82, 0, 99, 0, 8, 0, true, 36},
      {"wide smoothing is narrow", SCANNER_MODEL_3, 0x85, 0, 99, 0, 8, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.scannerID = c.model;
    prm.mtf = c.mtf;
    prm.led = c.led;
    prm.binaryMode = c.binaryMode;
    prm.halftoneKind = c.halftoneKind;
    mtf::Plan plan;
    EXPECT_EQ(mtf::PlanFor(prm, c.bits, 300, 300, &plan), c.code);
    EXPECT_EQ(plan.apply, c.apply);
    EXPECT_EQ(plan.spaceX, c.spaceX);
  }
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.mtf = 0x85;
  mtf::Plan plan;
  ASSERT_EQ(mtf::PlanFor(prm, 8, 300, 300, &plan), 0);
  // The default model and the second model get different kernels for level 0x85. These are the
  // same two hand-made kernels checked in the fast-versus-reference test.
  EXPECT_EQ(plan.kernel, (Kernel{32, {16, 4, 1, 2, 1, 0, 0, 0}, false}));
  prm.scannerID = SCANNER_MODEL_2;
  ASSERT_EQ(mtf::PlanFor(prm, 8, 300, 300, &plan), 0);
  EXPECT_EQ(plan.kernel, (Kernel{32, {16, 4, 1, 3, 0, 0, 0, 0}, true}));
}

TEST(Mtf, ColourPageIsGreyedBeforeSharpeningAndThresholding) {
  TestImage t = MakeImage(40, 30, 24, false, 300);
  uint32_t s = 3;
  for (uint8_t& b : t.buffer) b = static_cast<uint8_t>((s = s * 1664525u + 1013904223u) >> 24);
  // Expected: luminance, MTF with the plan of an 8-bit page before a
  // threshold, threshold 128.
  ImageView f;
  f.bitsPixel = 8;
  f.dpiX = f.dpiY = 300;
  ImageBuffer grey = ImageBuffer::Create(ImageBuffer::Storage::Scratch, f, 40, 30);
  ImageView in = f;
  in.bitsPixel = 24;
  in.orderRGB = kOrderBGR;
  in.data = t.Rows();
  // The view borrows the test image's rows without copying them, so it must be read before
  // HUX_ImgFlt_Execute changes them.
  in.width = 40, in.height = 30, in.stride = test::Stride(40, 24);
  LumaGray(in, grey.View());
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.mtf = IMG_FLT_MTF_HIGH;
  prm.binaryMode = IMG_FLT_THRESHOLD;
  prm.threshold = 128;
  mtf::Plan plan;
  ASSERT_EQ(mtf::PlanFor(prm, 8, 300, 300, &plan), 0);
  ASSERT_TRUE(plan.apply);
  ASSERT_EQ(mtf::reference::Filter(grey.View(), plan.kernel, 1, 1), 0);

  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  EXPECT_EQ(prm.colortoGray, IMG_FLT_OFF) << "the temporary grey setting is undone";
  ASSERT_EQ(t.inf.bitsPixel, 1);
  ASSERT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_NEW);
  const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(t.inf.hOutBuff));
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 40; ++x) {
      // In the 1-bit result the highest bit of each byte is the leftmost pixel. A set bit marks
      // grey at or below the threshold of 128.
      const uint32_t got = (bits[y * test::Stride(40, 1) + x / 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(got, grey.View().Row(y)[x] <= 128 ? 1u : 0u) << x << "," << y;
    }
  // The 1-bit page comes back in a new global block, which the test unlocks and frees.
  GlobalUnlock(t.inf.hOutBuff);
  GlobalFree(t.inf.hOutBuff);
}

}  // namespace mtf_test

}  // namespace
}  // namespace imgflt::tone
