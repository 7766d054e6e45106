// Tests of the decisions: blank pages with specks at two ratios, black
// pages, pages too small for their margin, colour stamps at two ratios,
// the reported ratio, paper measurement on tinted paper, reproducibility,
// refused records, the result files, and the colour/monochrome step of the
// two-record execute entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Hux_ImgFlt.h"
#include "distin/distin.h"
#include "tone/tone.h"
#include "fixtures.h"
#include "interface/srgb.h"
#include "testsupport/temp_env.h"

namespace imgflt::distin {
namespace {

using test::MakeImage;
using test::NothingRecord;
using test::TestImage;

// Sets every pixel to one value: on a 24-bit page the bytes a, b, c go to memory in that order, so
// a BGR page gets blue a, green b, red c; an 8-bit page takes a alone, and other depths are left
// untouched.
void Fill(TestImage& t, uint8_t a, uint8_t b, uint8_t c) {
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y) {
    uint8_t* row = t.Row(y);
    for (uint32_t x = 0; x < t.inf.dwWidth; ++x) {
      if (t.inf.bitsPixel == 24) {
        row[3 * x] = a, row[3 * x + 1] = b, row[3 * x + 2] = c;
      } else if (t.inf.bitsPixel == 8) {
        row[x] = a;
      }
    }
  }
}

// Paints a rectangle: grey level `v` (1 bit: black when v is 0), or the
// colour (r, g, b) of a 24-bit BGR page.
void Paint(TestImage& t, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  for (uint32_t y = y0; y < y0 + h; ++y) {
    uint8_t* row = t.Row(y);
    for (uint32_t x = x0; x < x0 + w; ++x) {
      switch (t.inf.bitsPixel) {
        // On a 1-bit page the pixel's bit is set whatever colour is asked, most significant bit
        // first, so x = 10 sets 0x20 of byte 1; on the pages of SpeckledPage, where white is 0, a
        // set bit is black.
        case 1: row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7))); break;
        // A 4-bit page keeps the top four bits of r, in the high nibble for even x and the low one
        // for odd x, and the other nibble is kept: r = 0xC8 at x = 3 puts 0xC into the low nibble
        // of byte 1.
        case 4: row[x >> 1] = static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 0xF0) | (r >> 4) : (row[x >> 1] & 0x0F) | (r & 0xF0)); break;
        case 8: row[x] = r; break;
        // Everything else is treated as 24 bit and written blue, green, red in memory, whatever
        // orderRGB says.
        default: row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
      }
    }
  }
}

// A white page of w x h with `specks` 2 x 2 black specks inside the margin.
TestImage SpeckledPage(uint8_t bits, uint32_t w, uint32_t h, uint32_t specks, uint32_t margin) {
  TestImage t = MakeImage(w, h, bits, false, 300);
  const size_t stride = test::Stride(w, bits);
  const uint8_t white = bits == 1 ? 0 : 255;
  // Whole rows, padding included, are set to white: 0 on 1-bit pages, where a set bit is black,
  // and 255 otherwise, which on 4-bit pages makes both nibbles 15.
  std::memset(t.Rows(), white, stride * h);
  // A fixed seed gives the same speck positions on every run, so the tests can assert exact
  // ratios.
  uint32_t s = 99;
  for (uint32_t i = 0; i < specks; ++i) {
    s = s * 1103515245u + 12345u;
    // The offset stays below w - 2 * margin - 2, so the 2 x 2 speck ends inside the examined area:
    // with w = 400 and margin 10, x comes out 10 to 387, and once made even the speck ends by
    // column 387, left of the margin at 390.
    uint32_t x = margin + (s >> 8) % (w - 2 * margin - 2);
    s = s * 1103515245u + 12345u;
    uint32_t y = margin + (s >> 8) % (h - 2 * margin - 2);
    // Aligned cells can coincide but never partly overlap; the tests' exact count of 27 * 4 black
    // pixels needs the 27 cells drawn from seed 99 to be distinct.
    x &= ~1u, y &= ~1u;  // disjoint 2 x 2 cells
    Paint(t, x, y, 2, 2, 0, 0, 0);
  }
  return t;
}

// Builds a blank-page record with every other field zero; ratio is in hundredths of a percent (50
// asks for 0.5 %), margin is the ignored border width in pixels, and threshold defaults to 128.
DISTIN_BLANK Blank(uint8_t kind, uint16_t ratio, uint16_t margin, uint8_t threshold = 128) {
  DISTIN_BLANK d{};
  d.toBinKind = kind;
  d.threshold = threshold;
  d.ratio = ratio;
  d.ignWidth = margin;
  return d;
}

TEST(DistinBlank, SpecksOfATenthOfAPercent) {
  // 400 x 300 with a 10-pixel margin: 380 x 280 = 106400 pixels examined;
  // 27 specks of 4 pixels are about 0.1 %.
  struct Case {
    // Bits per pixel, toBinKind and the sRGB flag; 1-bit pages are tried with kind 0 only.
    uint8_t bits, kind, sRGB;
  } cases[] = {{1, 0, 0}, {4, 0, 0}, {4, 1, 0}, {8, 0, 0}, {8, 1, 0}, {24, 0, 0}, {24, 1, 0}, {24, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bit, kind " + std::to_string(c.kind) + ", sRGB " + std::to_string(c.sRGB));
    TestImage t = SpeckledPage(c.bits, 400, 300, 27, 10);
    const std::vector<uint8_t> before = t.buffer;
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.sRGB = c.sRGB;
    DISTIN_BLANK_RESULT r{};
    // A limit of 50 hundredths, i.e. 0.5 %, with the same 10-pixel margin that the specks avoid.
    DISTIN_BLANK d = Blank(c.kind, 50, 10);
    ASSERT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &d, &r), 0);
    EXPECT_EQ(r.content, 0u) << "0.1 % under a 0.5 % limit is blank";
    // 27 specks * 4 pixels = 108 black pixels of 106400 examined, about 0.1015 %.
    EXPECT_NEAR(r.blackRatio, 27 * 4 * 100.0 / (380 * 280), 1e-9);
    // White is the complement of black, so the two shares add up to 100.
    EXPECT_NEAR(r.blackRatio + r.whiteRatio, 100.0, 1e-9);
    // 5 hundredths is 0.05 %, which the same 0.1015 % now exceeds.
    d.ratio = 5;
    ASSERT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &d, &r), 0);
    EXPECT_EQ(r.content, 1u) << "0.1 % over a 0.05 % limit has content";
    // Compared after both calls, so neither decision wrote into the page.
    EXPECT_EQ(t.buffer, before) << "the page is never changed";
  }
}

TEST(DistinBlank, BlackPagesAndSmallPages) {
  for (uint8_t bits : {1, 8}) {
    TestImage t = MakeImage(64, 64, bits, true, 300);
    // Black on every pixel; on the 1-bit page this sets every bit.
    Paint(t, 0, 0, 64, 64, 0, 0, 0);
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    DISTIN_BLANK d = Blank(IMG_FLT_DISTIN_TOBIN_FTH, 50, 4);
    DISTIN_BLANK_RESULT r{};
    ASSERT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &d, &r), 0);
    // A page that is black all over counts as blank, although its black share is 100 %.
    EXPECT_EQ(r.content, 0u) << "an all-black page is blank";
    EXPECT_EQ(r.blackRatio, 100.0);
  }
  // 20 x 20 with a 10-pixel margin leaves nothing: the whole page is
  // examined at threshold 128, whatever was asked (here a dynamic
  // threshold, which would turn flat halves white).
  TestImage t = MakeImage(20, 20, 8, false, 300);
  // Right half grey 200 and left half grey 100: at threshold 128 the left 200 pixels count as
  // black and the right 200 as white, which gives 50.0 %, far over the 0.5 % limit.
  Fill(t, 200, 0, 0);
  Paint(t, 0, 0, 10, 20, 100, 0, 0);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  // A dynamic toBinKind with threshold 5 and a margin of 10, which on a 20-pixel page leaves no
  // examined area.
  DISTIN_BLANK d = Blank(IMG_FLT_DISTIN_TOBIN_DTH, 50, 10, 5);
  DISTIN_BLANK_RESULT r{};
  ASSERT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &d, &r), 0);
  EXPECT_EQ(r.blackRatio, 50.0);
  EXPECT_EQ(r.content, 1u);
}

// The fixed-threshold count against a pixel-by-pixel count: noisy grey
// and colour pages (both orders), long rows and rows of a few groups of
// eight colour pixels and a remainder, a margin, thresholds at both ends.
TEST(DistinBlank, FixedThresholdCountsEveryExaminedPixel) {
  // One generator is shared by all cases, so each case gets fresh noise and the run can still be
  // repeated.
  uint32_t s = 7;
  // A margin of 3 leaves examined rows of 1094, 31 and 16 pixels: 31 is three groups of eight plus
  // 7, and 16 is exactly two groups.
  for (uint8_t bits : {8, 24})
    for (uint32_t w : {1100u, 37u, 22u})
      for (uint8_t order : {IMG_FLT_COLOR_RGB, IMG_FLT_COLOR_BGR})
        for (uint8_t threshold : {1, 100, 127, 128, 200, 254, 255}) {
          SCOPED_TRACE(std::to_string(bits) + " bit, width " + std::to_string(w) + ", order " + std::to_string(order) +
                       ", threshold " + std::to_string(threshold));
          const uint32_t h = 24, margin = 3;
          TestImage t = MakeImage(w, h, bits, false, 300);
          t.inf.orderRGB = order;
          uint64_t black = 0;
          for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
              uint8_t* p = t.Row(y) + (bits == 24 ? 3 * x : x);
              for (int k = 0; k < bits / 8; ++k) {
                s = s * 1664525u + 1013904223u;
                p[k] = static_cast<uint8_t>(s >> 24);
              }
              // The reference grey is the byte itself on 8-bit pages; otherwise it is tone::Luma
              // of red, green, blue, taken from bytes 2, 1, 0 on a BGR page and bytes 0, 1, 2 on
              // an RGB page.
              const uint8_t grey = bits == 8 ? p[0]
                                   : order == IMG_FLT_COLOR_BGR ? tone::Luma(p[2], p[1], p[0])
                                                                 : tone::Luma(p[0], p[1], p[2]);
              const bool inside = x >= margin && x < w - margin && y >= margin && y < h - margin;
              // A pixel counts as black when its grey is at or below the threshold, so 255 counts
              // every examined pixel and 1 counts only greys 0 and 1.
              if (inside && grey <= threshold) ++black;
            }
          HUX_IMG_FILTER_PARAM prm = NothingRecord();
          DISTIN_BLANK d = Blank(IMG_FLT_DISTIN_TOBIN_FTH, 50, margin, threshold);
          DISTIN_BLANK_RESULT r{};
          ASSERT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &d, &r), 0);
          // The examined area: width 22 gives 16 * 18 = 288 pixels.
          const double total = (w - 2.0 * margin) * (h - 2.0 * margin);
          // The doubles must be exactly equal, so the decision has to compute black / total * 100
          // in this order to match bit for bit.
          EXPECT_EQ(r.blackRatio, static_cast<double>(black) / total * 100.0);
        }
}

TEST(DistinBlank, RefusedRecords) {
  TestImage t = MakeImage(40, 40, 8, false, 300);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  DISTIN_BLANK_RESULT r{};
  // Expected codes: ratio 0 or 501, threshold 0 with kind 0, and kind 2 are refused with 13; ratio
  // 500 with kind 1 passes although its threshold is 0, and ratio 1 passes, so ratios run from 1
  // to 500.
  struct Case {
    DISTIN_BLANK d;
    int32_t code;
  } cases[] = {{Blank(0, 0, 0), 13},   {Blank(0, 501, 0), 13}, {Blank(0, 50, 0, 0), 13},
               {Blank(2, 50, 0), 13},  {Blank(1, 500, 0, 0), 0}, {Blank(0, 1, 0), 0}};
  for (const Case& c : cases) {
    // A non-zero sentinel, so the check below proves that the refused call wrote content = 0.
    r.content = 77;
    EXPECT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &c.d, &r), c.code);
    if (c.code != 0) {
      EXPECT_EQ(r.content, 0u) << "the result is defined on refusal";
    }
  }
  DISTIN_BLANK d = Blank(0, 50, 0);
  // A missing decision record or result gives 13; a missing image or a 16-bit page gives 12.
  EXPECT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, nullptr, &r), 13);
  EXPECT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &d, nullptr), 13);
  EXPECT_EQ(ImgFlt_Distin_Blank(nullptr, &prm, &d, &r), 12);
  // Changed last, since the page is not used again.
  t.inf.bitsPixel = 16;
  EXPECT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &d, &r), 12);
}

// ---- Colour or monochrome ----

DISTIN_CLBW Clbw(uint16_t ratio, uint16_t margin, uint8_t back = 0, uint8_t end = 0) {
  // Builds a colour/monochrome record: colorRatio is the colour-share limit in hundredths of a
  // percent (50 asks for 0.5 %), margin is the ignored border in pixels, and back and end are the
  // backDistin and endDistin switches, off by default.
  DISTIN_CLBW d{};
  d.colorRatio = ratio;
  d.ignWidth = margin;
  d.backDistin = back;
  d.endDistin = end;
  return d;
}

// A white 300-dpi page (cells of 12 pixels) with a red stamp of 15 cells
// of the 47 x 30 examined (1.06 %) and some black text.
TestImage StampedPage() {
  // At 300 dpi a cell is (300 * 10 + 127) / 254 = 12 pixels; the 20-pixel margin leaves 560 x 360,
  // which rounds up to 47 x 30 = 1410 cells.
  TestImage t = MakeImage(600, 400, 24, false, 300);
  Fill(t, 255, 255, 255);
  // The stamp starts on a cell boundary, 10 cells in and 5 down, and its 60 x 36 covers exactly 5
  // x 3 = 15 cells, so 15 / 1410 = 1.0638 %.
  Paint(t, 20 + 12 * 10, 20 + 12 * 5, 60, 36, 220, 30, 30);
  // Near-black text lines three pixels high every 24 rows; being grey, they add no colour cells.
  for (uint32_t y = 100; y < 380; y += 24) Paint(t, 300, y, 250, 3, 10, 10, 10);
  return t;
}

TEST(DistinClbw, StampOfOnePercent) {
  TestImage t = StampedPage();
  // Version 4, from which endDistin and backDistin are read.
  HUX_IMG_FILTER_PARAM prm = NothingRecord(4);
  DISTIN_CLBW_RESULT r{};
  DISTIN_CLBW d = Clbw(50, 20);
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  EXPECT_EQ(r.monochrome, 0u) << "1 % over 0.5 % is colour";
  // A colour decision with endDistin off reports the 0.5 % limit rather than the measured share.
  EXPECT_DOUBLE_EQ(r.colorRatio, 0.5) << "without endDistin the limit is reported";
  d.endDistin = IMG_FLT_ON;
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  EXPECT_EQ(r.monochrome, 0u);
  EXPECT_NEAR(r.colorRatio, 15 * 100.0 / (47 * 30), 1e-9) << "with endDistin the measured share";
  prm.verNo = 3;  // endDistin is read from version 4 on
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  EXPECT_DOUBLE_EQ(r.colorRatio, 0.5);
  // A new record turns endDistin off again while verNo stays 3; a monochrome decision still
  // reports the measured 1.0638 %.
  d = Clbw(200, 20);
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  EXPECT_EQ(r.monochrome, 1u) << "1 % under 2 % is monochrome";
  EXPECT_NEAR(r.colorRatio, 15 * 100.0 / (47 * 30), 1e-9);
}

TEST(DistinClbw, TintedPaperNeedsThePaperMeasurement) {
  TestImage t = MakeImage(500, 400, 24, false, 300);
  Fill(t, 170, 240, 250);  // B, G, R: yellowish paper (250, 240, 170)
  // Dark grey lines, 3 pixels high every 20 rows, so the paper tint is the only colour on the
  // page.
  for (uint32_t y = 60; y < 360; y += 20) Paint(t, 50, y, 400, 3, 20, 20, 20);
  HUX_IMG_FILTER_PARAM prm = NothingRecord(4);
  DISTIN_CLBW_RESULT r{};
  // A limit of 1 %, which the paper alone exceeds when it is compared with white.
  DISTIN_CLBW d = Clbw(100, 20);
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  EXPECT_EQ(r.monochrome, 0u) << "against white the paper itself is colour";
  d.backDistin = IMG_FLT_ON;
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  EXPECT_EQ(r.monochrome, 1u) << "against the measured paper it is grey";
  prm.verNo = 3;
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  EXPECT_EQ(r.monochrome, 0u) << "records before version 4 do not measure";

  // A view of the same pixels, BGR like the test page, for calling PaperColour directly.
  ImageView v;
  v.data = t.Rows();
  v.width = 500, v.height = 400, v.stride = test::Stride(500, 24), v.bitsPixel = 24, v.orderRGB = kOrderBGR;
  v.dpiX = v.dpiY = 300;
  // The identity tone table uses channels as stored.
  ToneTable identity{};
  for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  Rgb paper;
  // With a 20-pixel margin the paper colour outweighs the text lines and comes back as red 250,
  // green 240, blue 170.
  EXPECT_TRUE(PaperColour(v, 20, identity, &paper));
  EXPECT_EQ(paper, (Rgb{250, 240, 170}));
  // Half the page one colour, half another: no paper is found.
  Paint(t, 0, 0, 250, 400, 30, 120, 200);
  EXPECT_FALSE(PaperColour(v, 0, identity, &paper));
  // On failure the paper is set to a value-initialised Rgb.
  EXPECT_EQ(paper, Rgb{});
}

// The measured colour share, cell by cell with plain division: what the
// decision's cell loop must reproduce exactly.
double StraightforwardColourShare(const ImageView& v, bool srgb, const DISTIN_CLBW& d) {
  ToneTable tone{};
  // The tone table is the sRGB decode table when asked for, otherwise the identity.
  for (int i = 0; i < 256; ++i) tone[static_cast<size_t>(i)] = srgb ? SrgbDecodeTable()[static_cast<size_t>(i)] : static_cast<uint8_t>(i);
  Rgb paper;
  int level = 1;
  if (d.backDistin == IMG_FLT_ON) {
    PaperColour(v, d.ignWidth, tone, &paper);
    // The GreyTolerance level is 1 without paper measurement; with it, the level is 3 when any
    // paper channel is below 128 and 2 otherwise.
    level = paper.r < 128 || paper.g < 128 || paper.b < 128 ? 3 : 2;
  }
  // The cell side in pixels is dpi * 10 / 254, rounded, and at least 1: 300 dpi gives 12, 60 dpi
  // gives 2, 25 dpi gives 1, and 1 dpi would give 0 and is raised to 1.
  uint64_t cell = std::max<uint64_t>(1, (uint64_t{v.dpiX} * 10 + 127) / 254);
  uint64_t m = d.ignWidth;
  // A margin that leaves less than one cell is dropped, and with no margin each pixel is its own
  // cell: 301 x 203 with margin 500 becomes margin 0 and cell 1.
  if (v.width < 2 * m + cell || v.height < 2 * m + cell) m = 0;
  if (m == 0) cell = 1;
  const uint64_t aw = v.width - 2 * m, ah = v.height - 2 * m;
  // Cells per row and per column, rounded up so that a partial last cell counts: 560 / 12 gives
  // 47.
  const uint64_t nx = (aw + cell - 1) / cell, ny = (ah + cell - 1) / cell;
  // Each cell is judged on one square of side 4, 2 or 1, placed up to spread pixels into the cell:
  // cell 12 gives side 4 and spread 8, while cells 2 and 1 give spread 0 and no random offset.
  const uint64_t side = cell >= 4 ? 4 : cell >= 2 ? 2 : 1, spread = cell - side;
  const bool bgr = v.orderRGB == kOrderBGR;
  // A linear congruential generator, restarted at 1 on every call, that gives 15-bit values; the
  // sampling is the same on every run, and its draws, x then y for each cell taken row by row,
  // must match the decision's.
  uint32_t state = 1;
  auto rnd = [&state] {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  };
  uint64_t colour = 0;
  for (uint64_t j = 0; j < ny; ++j)
    for (uint64_t i = 0; i < nx; ++i) {
      uint64_t x = m + i * cell, y = m + j * cell;
      if (spread != 0) {
        x += rnd() % spread;
        y += rnd() % spread;
      }
      // Keeps the square inside the examined area in a partial last cell: at margin 20 and cell
      // 12, i = 46 puts x at 572 plus up to 7, and the clamp brings it to 20 + 560 - 4 = 576.
      x = std::min(x, m + aw - side);
      y = std::min(y, m + ah - side);
      uint64_t sum[3] = {};  // red, green, blue
      for (uint64_t yy = y; yy < y + side; ++yy)
        for (uint64_t xx = x; xx < x + side; ++xx) {
          const uint8_t* p = v.Row(static_cast<uint32_t>(yy)) + 3 * xx;
          // The sums are kept in red, green, blue order whatever the memory order, and each byte
          // goes through the tone table first.
          sum[0] += tone[bgr ? p[2] : p[0]];
          sum[1] += tone[p[1]];
          sum[2] += tone[bgr ? p[0] : p[2]];
        }
      // Paper channels are at least 1, so the division below never divides by zero.
      const uint64_t channelPaper[3] = {std::max<uint64_t>(1, paper.r), std::max<uint64_t>(1, paper.g),
                                        std::max<uint64_t>(1, paper.b)};
      uint64_t n[3];
      for (int k = 0; k < 3; ++k) {
        // Each channel's average becomes a share of the paper, scaled to 256, rounded half up and
        // held to 1..255: an average of 200 on paper 250 gives 204.8, so 205.
        const double exact = 256.0 * static_cast<double>(sum[k]) / static_cast<double>(side * side * channelPaper[k]);
        n[k] = std::clamp<uint64_t>(static_cast<uint64_t>(std::floor(exact + 0.5)), 1, 255);
      }
      // The tolerance row is picked by level and normalised green; the cell is colour when red or
      // blue falls outside that row.
      const GreyRange& range = GreyTolerance(level, static_cast<uint8_t>(n[1]));
      if (n[0] < range.rLow || n[0] > range.rHigh || n[2] < range.bLow || n[2] > range.bHigh) ++colour;
    }
  // The share of colour cells, in percent of all cells.
  return static_cast<double>(colour) / static_cast<double>(nx * ny) * 100.0;
}

TEST(DistinClbw, MeasuredShareMatchesACellByCellCount) {
  // Grey paper with soft colour patches: some cells grey, some colour, many
  // near the tolerance edges. Cells of 12, 2 and 1 pixels; with and without
  // sRGB decoding and paper measurement; both channel orders.
  struct Case {
    uint32_t dpi;
    uint16_t margin;
    uint8_t srgb, back, order;
  } cases[] = {{300, 20, 0, 0, IMG_FLT_COLOR_BGR}, {300, 20, 1, 0, IMG_FLT_COLOR_BGR}, {300, 7, 0, 1, IMG_FLT_COLOR_RGB},
               {300, 0, 1, 1, IMG_FLT_COLOR_BGR},  {60, 3, 0, 0, IMG_FLT_COLOR_RGB},   {25, 5, 1, 0, IMG_FLT_COLOR_BGR},
               {300, 500, 0, 0, IMG_FLT_COLOR_BGR}};
  for (const Case& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpi) + " margin " + std::to_string(c.margin) + " sRGB " +
                 std::to_string(c.srgb) + " paper " + std::to_string(c.back));
    TestImage t = MakeImage(301, 203, 24, false, c.dpi);
    t.inf.orderRGB = c.order;
    uint32_t s = 3;
    for (uint32_t y = 0; y < 203; ++y)
      for (uint32_t x = 0; x < 301; ++x) {
        s = s * 1664525u + 1013904223u;
        // A grey base of 150..239 that changes in 9 x 7 blocks, so the normalised values spread
        // across many tolerance rows.
        const int base = 150 + static_cast<int>((x / 9 + y / 7) % 90);
        // In one block of three in a 23 x 17 grid the tint is 0 to 45 in steps of 3, elsewhere 0
        // to 3, so cells fall on both sides of the tolerance edges.
        const int tint = ((x / 23 + y / 17) % 3 == 0) ? static_cast<int>(s >> 28) * 3 : static_cast<int>(s >> 30);
        uint8_t* p = t.Row(y) + 3 * x;
        // The tint lowers byte 0 and raises byte 2 (capped at 255), so the way the colour leans
        // depends on the channel order.
        p[0] = static_cast<uint8_t>(base - tint);
        p[1] = static_cast<uint8_t>(base);
        p[2] = static_cast<uint8_t>(std::min(255, base + tint));
      }
    ImageView v;
    v.data = t.Rows();
    v.width = 301, v.height = 203, v.stride = test::Stride(301, 24), v.bitsPixel = 24, v.orderRGB = c.order;
    v.dpiX = v.dpiY = c.dpi;
    HUX_IMG_FILTER_PARAM prm = NothingRecord(9);
    prm.sRGB = c.srgb;
    // A limit of 5000, i.e. 50 %, the highest accepted; endDistin is on, so the measured share is
    // reported whatever the decision.
    DISTIN_CLBW d = Clbw(5000, c.margin, c.back, IMG_FLT_ON);
    DISTIN_CLBW_RESULT r{};
    ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
    const double expected = StraightforwardColourShare(v, c.srgb == IMG_FLT_ON, d);
    EXPECT_GT(expected, 0.0) << "the page must have colour cells to tell anything";
    EXPECT_LT(expected, 100.0) << "and grey ones";
    // The doubles must be exactly equal, so the decision's cell loop has to match the reference
    // step by step.
    EXPECT_EQ(r.colorRatio, expected);
  }
}

TEST(DistinClbw, DecisionsAreReproducible) {
  TestImage t = MakeImage(640, 480, 24, false, 300);
  uint32_t s = 5;
  // Random bytes across the whole buffer, padding included.
  for (uint8_t& b : t.buffer) {
    s = s * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(s >> 24);
  }
  HUX_IMG_FILTER_PARAM prm = NothingRecord(9);
  DISTIN_CLBW d = Clbw(300, 10, IMG_FLT_ON, IMG_FLT_ON);
  DISTIN_CLBW_RESULT a{}, b{};
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &a), 0);
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &b), 0);
  // The whole results are compared byte by byte: the second call must give the same bytes as the
  // first.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_GT(a.colorRatio, 0.0) << "the noise must give the sampling something to find";
  // The blank decision with a dynamic threshold is checked the same way.
  DISTIN_BLANK bd = Blank(IMG_FLT_DISTIN_TOBIN_DTH, 20, 10);
  DISTIN_BLANK_RESULT x{}, y{};
  ASSERT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &bd, &x), 0);
  ASSERT_EQ(ImgFlt_Distin_Blank(&t.inf, &prm, &bd, &y), 0);
  EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
}

TEST(DistinClbw, RefusedRecords) {
  TestImage t = StampedPage();
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  DISTIN_CLBW_RESULT r{};
  // Limits 0 and 5001 are refused; 5000 is accepted below.
  for (uint16_t ratio : {0, 5001}) {
    DISTIN_CLBW d = Clbw(ratio, 0);
    EXPECT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 13);
  }
  DISTIN_CLBW d = Clbw(5000, 0);
  EXPECT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  // Unlike the blank decision, a missing filter record gives 13 here, and so does an 8-bit page.
  EXPECT_EQ(ImgFlt_Distin_CLBW(&t.inf, nullptr, &d, &r), 13);
  TestImage grey = MakeImage(40, 40, 8, false, 300);
  EXPECT_EQ(ImgFlt_Distin_CLBW(&grey.inf, &prm, &d, &r), 13);
  // Tiny resolution: the cell would be 0 pixels.
  t.inf.imgDpiX = 1;
  EXPECT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
}

TEST(DistinFiles, ResultLinesAndToleranceKeys) {
  testsupport::TempDir windows, temp;
  // The tuning file is looked up in the folder named by VISTEL_WINDOWS_DIR, and the result files
  // go to TMPDIR.
  testsupport::ScopedEnv windowsEnv("VISTEL_WINDOWS_DIR", windows.Path());
  testsupport::ScopedEnv tempEnv("TMPDIR", temp.Path());
  // Switches on both result files.
  testsupport::WriteFile(windows.File("HuxImgFlt.ini"),
                         "[CLBW]\nfilesaveResultCLBW=1\n[Blank]\nfilesaveResultBlank=1\n");
  TestImage t = StampedPage();
  HUX_IMG_FILTER_PARAM prm = NothingRecord(4);
  DISTIN_CLBW d = Clbw(200, 20);
  DISTIN_CLBW_RESULT r{};
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  // Two calls give two lines, so the result file is appended to, not replaced.
  ASSERT_EQ(ImgFlt_Distin_CLBW(&t.inf, &prm, &d, &r), 0);
  TestImage page = SpeckledPage(8, 400, 300, 27, 10);
  DISTIN_BLANK bd = Blank(0, 50, 10);
  DISTIN_BLANK_RESULT br{};
  ASSERT_EQ(ImgFlt_Distin_Blank(&page.inf, &prm, &bd, &br), 0);
  // colorRatio is written with four decimals, 15 / 1410 * 100 = 1.06383; the decision is
  // monochrome at the 2 % limit, so the measured share is what gets written.
  EXPECT_EQ(testsupport::ReadFile(temp.File("resultCLBW.txt")), "[colorRatio] 1.0638\n[colorRatio] 1.0638\n");
  // Ratios are written with two decimals and a percent sign: 0.1015 % and 99.8985 %.
  EXPECT_EQ(testsupport::ReadFile(temp.File("resultBlank.txt")), "[blackRatio] 0.10%\n[whiteRatio] 99.90%\n");

  // The widest tolerance level takes yellowish paper for grey even
  // without measuring it.
  TestImage tinted = MakeImage(200, 200, 24, false, 300);
  Fill(tinted, 170, 240, 250);
  DISTIN_CLBW plain = Clbw(100, 10);
  // A limit of 1 %: at the default tolerance the unmeasured paper counts as colour.
  ASSERT_EQ(ImgFlt_Distin_CLBW(&tinted.inf, &prm, &plain, &r), 0);
  EXPECT_EQ(r.monochrome, 0u);
  // Rewrites the file; the next call reads the new shikisaNo.
  testsupport::WriteFile(windows.File("HuxImgFlt.ini"), "[CLBW]\nshikisaNo=3\n");
  ASSERT_EQ(ImgFlt_Distin_CLBW(&tinted.inf, &prm, &plain, &r), 0);
  EXPECT_EQ(r.monochrome, 1u);
}

TEST(ExecuteWithDistinClbw, TheDecisionChoosesTheRecordForTheRestOfTheRun) {
  // Limit 0.5 % makes the 1 % stamp colour, 2 % makes it monochrome, and 0 is refused with 13 and
  // leaves the page 24-bit.
  struct Case {
    uint16_t ratio;
    int32_t code;
    uint8_t bitsAfter;  // 24: the colour record ran, 1: the monochrome one
  } cases[] = {{50, 0, 24}, {200, 0, 1}, {0, 13, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    TestImage t = StampedPage();
    HUX_IMG_FILTER_PARAM mono = NothingRecord(9), colour = NothingRecord(9);
    mono.crop = IMG_FLT_SPECIFIED;
    // A crop from 20, 20 to 579, 379 inclusive, which is 560 x 360 pixels.
    mono.cropSquare.t = mono.cropSquare.l = {20, 20};
    mono.cropSquare.b = mono.cropSquare.r = {579, 379};
    // The monochrome record binarises at 128, so a run with it ends in a 1-bit page.
    mono.binaryMode = IMG_FLT_THRESHOLD;
    mono.threshold = 128;
    DISTIN_CLBW d = Clbw(c.ratio, 0);
    DISTIN_CLBW_RESULT r{};
    EXPECT_EQ(HUX_ImgFlt_Execute_With_Distin_CLBW(&t.inf, &mono, &colour, &d, &r), c.code);
    // Checked in the refused case too: the crop has already run when the decision record is
    // refused.
    EXPECT_EQ(t.inf.dwWidth, 560u) << "the crop ran with the first record before the decision";
    EXPECT_EQ(t.inf.dwHeight, 360u);
    EXPECT_EQ(t.inf.bitsPixel, c.bitsAfter);
    if (c.code == 0) {
      EXPECT_EQ(r.monochrome, c.bitsAfter == 1 ? 1u : 0u);
      if (c.bitsAfter == 24) {
        EXPECT_EQ(std::memcmp(&colour.cropSquare, &mono.cropSquare, sizeof mono.cropSquare), 0)
            << "the geometry found with the first record is carried over";
      }
    }
    // The library may put the result in a new buffer, which the caller frees.
    if (t.inf.outBuffKind == IMG_FLT_MEMAREA_NEW) GlobalFree(t.inf.hOutBuff);
  }
  TestImage grey = MakeImage(64, 64, 8, false, 300);
  HUX_IMG_FILTER_PARAM mono = NothingRecord(9), colour = NothingRecord(9);
  DISTIN_CLBW d = Clbw(100, 0);
  DISTIN_CLBW_RESULT r{};
  // An 8-bit page or a missing decision record gives 13; a missing colour record gives 12.
  EXPECT_EQ(HUX_ImgFlt_Execute_With_Distin_CLBW(&grey.inf, &mono, &colour, &d, &r), 13);
  EXPECT_EQ(HUX_ImgFlt_Execute_With_Distin_CLBW(&grey.inf, &mono, &colour, nullptr, &r), 13);
  EXPECT_EQ(HUX_ImgFlt_Execute_With_Distin_CLBW(&grey.inf, &mono, nullptr, &d, &r), 12);
}

}  // namespace
}  // namespace imgflt::distin
