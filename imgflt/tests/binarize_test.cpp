// Tests of the binarization family and the tone curves it uses: the fast
// methods against the straightforward ones, the behaviours a reader of a
// scan sees (threshold ends, diffusion of flat pages, dither periods, the
// dynamic threshold on a text page, automatic separation as the union of
// its two parts, sub-areas), the 1-bit result handed back (DIB copy-back
// with the two-entry palette, bare rows in hOutBuff) and refused records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "binarize/binarize.h"
#include "fixtures.h"
#include "tone/tone.h"

namespace imgflt::binarize {
namespace {

using test::MakeImage;
using test::NothingRecord;
using test::TestImage;

// Only the pixel format and 300 dpi are set; callers fill in data, width, height and stride
// themselves.
ImageView Format(uint8_t bits, uint8_t order = kOrderBGR) {
  ImageView f;
  f.bitsPixel = bits;
  f.orderRGB = order;
  f.dpiX = f.dpiY = 300;
  return f;
}

ImageBuffer Random(uint32_t w, uint32_t h, uint8_t bits, uint32_t seed, uint8_t order = kOrderBGR) {
  ImageBuffer b = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(bits, order), w, h);
  // Multiplying the seed by 2654435761 spreads consecutive seeds apart, so ++seed in the tests
  // still gives unrelated images.
  uint32_t s = seed * 2654435761u + 7;
  for (size_t i = 0; i < b.View().Bytes(); ++i) {
    s = s * 1664525u + 1013904223u;
    // Only the top byte of each linear congruential step is used, because its low bits repeat with
    // short periods. Every byte is filled, row padding included.
    b.View().data[i] = static_cast<uint8_t>(s >> 24);
  }
  return b;
}

// Smooth grey with a few dark strokes: what a dynamic threshold meets.
ImageBuffer Page(uint32_t w, uint32_t h, uint32_t seed) {
  ImageBuffer b = Random(w, h, 8, seed);
  const ImageView& v = b.View();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // The random byte's low four bits become per-pixel noise of 0..15.
      uint32_t noise = v.Row(y)[x] & 15;
      bool stroke = (x % 23) < 2 || (y % 17) == 3;
      // Strokes are 2-pixel columns every 23 pixels plus the row 17k+3, at 30..45. The background
      // ramps from 150 to 246; for example, x=5, y=0 with noise 8 gives 150 + 15 + 4 = 169.
      v.Row(y)[x] = static_cast<uint8_t>(stroke ? 30 + noise : 150 + (x * 3 + y) % 90 + noise / 2);
    }
  return b;
}

ImageBuffer Bits(uint32_t w, uint32_t h) { return ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(1), w, h); }

// The first pixel where two 1-bit views differ, including the bits past
// the width in a row's last byte (they must stay white).
std::string Diff(const ImageView& a, const ImageView& b) {
  // Pixels inside the width are compared first, so the message names the first differing pixel.
  // Only then is each row's last used byte compared, which catches stray bits past the width.
  for (uint32_t y = 0; y < a.height; ++y)
    for (uint32_t x = 0; x < a.width; ++x)
      if (GetPixel(a, x, y) != GetPixel(b, x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  for (uint32_t y = 0; y < a.height; ++y)
    if (a.Row(y)[a.UsedRowBytes() - 1] != b.Row(y)[b.UsedRowBytes() - 1])
      return "padding of row " + std::to_string(y);
  // An empty string means equal, so ASSERT_EQ(…, "") prints the location on failure.
  return "";
}

size_t CountBlack(const ImageView& v) {
  size_t n = 0;
  for (uint32_t y = 0; y < v.height; ++y)
    for (uint32_t x = 0; x < v.width; ++x) n += GetPixel(v, x, y);
  return n;
}

ImageView Flat(ImageBuffer& b, uint8_t value) {
  // The whole buffer is filled, padding included. The view is returned so a flat page can be
  // passed inline.
  std::memset(b.View().data, value, b.View().Bytes());
  return b.View();
}

// Widths below, at and past the clipped windows of both edges and the
// 32-pixel groups of the packed dynamic threshold; heights at its minimum.
constexpr uint32_t kSizes[][2] = {{1, 8},   {7, 9},   {8, 8},   {9, 16},  {14, 20}, {15, 19}, {16, 17},
                                  {17, 23}, {31, 9},  {32, 8},  {33, 12}, {40, 8},  {63, 10}, {64, 8},
                                  {65, 11}, {101, 37}, {130, 41}, {263, 30}};

// Every depth, channel order and threshold is compared, including the ends 0 and 255. Each
// combination draws a fresh seed so no two cases share an image.
TEST(BinarizeMethods, MatchTheStraightforwardVersions) {
  uint32_t seed = 1;
  for (auto [w, h] : kSizes) {
    SCOPED_TRACE("size " + std::to_string(w) + "x" + std::to_string(h));
    for (uint8_t bits : {4, 8, 24})
      for (uint8_t order : {kOrderRGB, kOrderBGR})
        for (uint8_t t : {0, 1, 100, 127, 128, 255}) {
          ImageBuffer src = Random(w, h, bits, ++seed, order);
          ImageBuffer fast = Bits(w, h), slow = Bits(w, h);
          Threshold(src.View(), t, fast.View());
          reference::Threshold(src.View(), t, slow.View());
          ASSERT_EQ(Diff(fast.View(), slow.View()), "") << "threshold " << int(t) << " at " << int(bits) << " bit";
        }
    // One grey page is shared by the two diffusions and all dither kinds at this size.
    ImageBuffer grey = Random(w, h, 8, ++seed);
    {
      ImageBuffer fast = Bits(w, h), slow = Bits(w, h);
      ASSERT_EQ(ErrorDiffusion(grey.View(), fast.View()), 0);
      reference::ErrorDiffusion(grey.View(), slow.View());
      EXPECT_EQ(Diff(fast.View(), slow.View()), "") << "error diffusion";
    }
    {
      ImageBuffer fast = Bits(w, h), slow = Bits(w, h);
      ASSERT_EQ(SubAreaDiffusion(grey.View(), fast.View()), 0);
      reference::SubAreaDiffusion(grey.View(), slow.View());
      EXPECT_EQ(Diff(fast.View(), slow.View()), "") << "sub-area diffusion";
    }
    // Only the first four entries are non-zero; the rest are zero-initialised.
    const uint8_t custom[64] = {9, 200, 3, 77};
    for (uint8_t kind = 1; kind <= 5; ++kind) {
      Matrix m{};
      ASSERT_TRUE(DitherMatrix(kind, custom, &m));
      ImageBuffer fast = Bits(w, h), slow = Bits(w, h);
      Dither(grey.View(), m, fast.View());
      reference::Dither(grey.View(), m, slow.View());
      EXPECT_EQ(Diff(fast.View(), slow.View()), "") << "dither kind " << int(kind);
    }
    // There is one DTH_PARAM row per level 0..4, including all-zero and 255 entries to reach
    // extreme settings. Each level is run both with the built-in settings (nullptr) and with this
    // table.
    const DTH_PARAM table[5] = {{0, 0, 0}, {90, 0, 10}, {255, 0, 255}, {60, 0, 45}, {1, 0, 0}};
    for (uint8_t level = 0; level <= 4; ++level)
      for (const DTH_PARAM* tbl : {static_cast<const DTH_PARAM*>(nullptr), table})
        for (uint8_t bits : {4, 8}) {
          // The 8-bit case uses the structured page that a dynamic threshold is built for. At 4
          // bits random bytes are used, so each byte holds two pixels.
          ImageBuffer page = bits == 8 ? Page(w, h, ++seed) : Random(w, h, 4, ++seed);
          ImageBuffer fast = Bits(w, h), slow = Bits(w, h);
          const DthSettings s = DthFor(level, tbl);
          ASSERT_EQ(DynamicThreshold(page.View(), s, fast.View()), 0);
          reference::DynamicThreshold(page.View(), s, slow.View());
          EXPECT_EQ(Diff(fast.View(), slow.View()), "")
              << "dynamic threshold level " << int(level) << (tbl ? " (table)" : "") << " at " << int(bits) << " bit";
        }
  }
}

// The count the blank decision takes instead of a 1-bit copy: the black
// pixels of the straightforward dynamic threshold inside a margin, at
// every level, 8 and 4 bit; a margin of 0, of one pixel, through the
// clipped windows and past a 32-pixel group; an empty area.
TEST(BinarizeMethods, DynamicThresholdCountMatchesTheBinarizedCopy) {
  uint32_t seed = 900;
  for (auto [w, h] : kSizes)
    for (uint8_t bits : {4, 8})
      for (uint8_t level = 0; level <= 4; ++level) {
        ImageBuffer page = bits == 8 ? Page(w, h, ++seed) : Random(w, h, 4, ++seed);
        const DthSettings s = DthFor(level, nullptr);
        ImageBuffer slow = Bits(w, h);
        reference::DynamicThreshold(page.View(), s, slow.View());
        for (uint32_t margin : {0u, 1u, 3u, 9u, 33u}) {
          // A margin wider than half the page is skipped. Exactly half, as with margin 33 at width
          // 65, is not possible with odd sizes, but 2 * margin == w would give an empty area with
          // an expected count of 0.
          if (2 * margin > w || 2 * margin > h) continue;
          uint64_t expected = 0;
          for (uint32_t y = margin; y < h - margin; ++y)
            for (uint32_t x = margin; x < w - margin; ++x) expected += GetPixel(slow.View(), x, y);
          // The count starts at 99 so the test sees that the function overwrote it.
          uint64_t black = 99;
          ASSERT_EQ(DynamicThresholdCount(page.View(), s, margin, w - margin, margin, h - margin, &black), 0);
          ASSERT_EQ(black, expected) << w << "x" << h << " at " << int(bits) << " bit, level " << int(level)
                                     << ", margin " << margin;
        }
      }
  ImageBuffer shortPage = Page(20, 7, 1);
  uint64_t black = 99;
  // Seven rows is below the minimum height, since every entry of kSizes has at least 8. The call
  // is refused with IMG_FLT_ERR_MEMORY and the count is reset to 0.
  EXPECT_EQ(DynamicThresholdCount(shortPage.View(), DthFor(0, nullptr), 0, 20, 0, 7, &black), IMG_FLT_ERR_MEMORY);
  EXPECT_EQ(black, 0u);
}

// Colour rows are thresholded a chunk at a time: widths that end inside,
// at and past a chunk, both channel orders.
TEST(BinarizeMethods, ColourThresholdAcrossChunks) {
  // Widths 1023, 1024, 1025 and 2051 end just before, on, and just after multiples of 1024 pixels.
  uint32_t seed = 500;
  for (uint32_t w : {1023u, 1024u, 1025u, 2051u})
    for (uint8_t order : {kOrderRGB, kOrderBGR})
      for (uint8_t t : {0, 90, 128, 255}) {
        ImageBuffer src = Random(w, 3, 24, ++seed, order);
        ImageBuffer fast = Bits(w, 3), slow = Bits(w, 3);
        Threshold(src.View(), t, fast.View());
        reference::Threshold(src.View(), t, slow.View());
        ASSERT_EQ(Diff(fast.View(), slow.View()), "") << "width " << w << " threshold " << int(t);
        // The view is rebuilt with a width of stride * 8 so that GetPixel can read every padding
        // bit of the row; each of those bits must be 0.
        for (uint32_t y = 0; y < 3; ++y)
          for (uint32_t x = w; x < fast.View().stride * 8; ++x)
            ASSERT_EQ(GetPixel(ImageView{fast.View().data, fast.View().stride * 8, 3, fast.View().stride, 1}, x, y), 0u)
                << "bits past the width stay white";
      }
}

// The fast dynamic threshold decides by a per-mean limit; every white
// limit, with smooth and with noisy pages (means from low to high).
TEST(BinarizeMethods, DynamicThresholdMatchesForEveryWhiteLimit) {
  // All 256 white limits are checked, each with clamp 0 and 60. Odd limits use the striped page
  // and even ones random noise, so the local means range from low to high.
  for (uint32_t white = 0; white < 256; ++white)
    for (uint8_t clamp : {0, 60}) {
      ImageBuffer page = white % 2 ? Page(41, 26, white) : Random(41, 26, 8, white);
      ImageBuffer fast = Bits(41, 26), slow = Bits(41, 26);
      const DthSettings s{clamp, static_cast<uint8_t>(white)};
      ASSERT_EQ(DynamicThreshold(page.View(), s, fast.View()), 0);
      reference::DynamicThreshold(page.View(), s, slow.View());
      ASSERT_EQ(Diff(fast.View(), slow.View()), "") << "white limit " << white << " clamp " << int(clamp);
    }
}

TEST(BinarizeMethods, ThresholdEnds) {
  ImageBuffer page = Random(37, 11, 8, 5);
  ImageBuffer out = Bits(37, 11);
  // With threshold 0, only pixel value 0 turns black and value 1 is already white. With 255, every
  // value turns black.
  Threshold(page.View(), 0, out.View());
  for (uint32_t y = 0; y < 11; ++y)
    for (uint32_t x = 0; x < 37; ++x)
      ASSERT_EQ(GetPixel(out.View(), x, y), page.View().Row(y)[x] == 0 ? 1u : 0u) << "threshold 0: only 0 is black";
  ImageBuffer all = Bits(37, 11);
  Threshold(page.View(), 255, all.View());
  EXPECT_EQ(CountBlack(all.View()), 37u * 11) << "threshold 255: the page is black";
}

TEST(BinarizeMethods, ErrorDiffusionOfFlatPages) {
  ImageBuffer page = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(8), 200, 100);
  struct Case {
    uint8_t value;
    double lo, hi;
  } cases[] = {{128, 0.45, 0.55}, {255, 0.0, 0.0}, {0, 1.0, 1.0}, {64, 0.70, 0.80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.value));
    ImageBuffer out = Bits(200, 100);
    ASSERT_EQ(ErrorDiffusion(Flat(page, c.value), out.View()), 0);
    const double share = static_cast<double>(CountBlack(out.View())) / (200 * 100);
    EXPECT_GE(share, c.lo);
    EXPECT_LE(share, c.hi);
  }
}

TEST(BinarizeMethods, DitherPeriods) {
  // A flat page shows the matrix itself: period 4 for the 16-level Bayer
  // matrix, 8 (and not 4) for the others, at some level.
  ImageBuffer page = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(8), 32, 32);
  for (uint8_t kind = 1; kind <= 4; ++kind) {
    SCOPED_TRACE(int(kind));
    Matrix m{};
    ASSERT_TRUE(DitherMatrix(kind, nullptr, &m));
    bool period4 = true;
    // Levels run in steps of 5. An 8-pixel shift, sideways and diagonal, must always repeat the
    // pattern. period4 is cleared as soon as any 4-pixel shift differs at any level, so only
    // BDITHER16 may keep it.
    for (int level = 0; level < 256; level += 5) {
      ImageBuffer out = Bits(32, 32);
      Dither(Flat(page, static_cast<uint8_t>(level)), m, out.View());
      const ImageView& v = out.View();
      for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x) {
          ASSERT_EQ(GetPixel(v, x, y), GetPixel(v, x + 8, y + 8));
          ASSERT_EQ(GetPixel(v, x, y), GetPixel(v, x + 8, y));
          if (GetPixel(v, x, y) != GetPixel(v, x + 4, y) || GetPixel(v, x, y) != GetPixel(v, x, y + 4)) period4 = false;
        }
    }
    EXPECT_EQ(period4, kind == IMG_FLT_BDITHER16);
  }
  Matrix b64{};
  ASSERT_TRUE(DitherMatrix(IMG_FLT_BDITHER64, nullptr, &b64));
  // round((B + 1) * 255 / 65) of the Bayer row 0 32 8 40 2 34 10 42.
  EXPECT_EQ(b64[0], 4);
  // Entry 1 is (32 + 1) × 255 / 65 = 129.46, so 129. Entry 7 is 43 × 255 / 65 = 168.69, so 169.
  // Entry 0 is 255 / 65 = 3.92, so 4.
  EXPECT_EQ(b64[1], 129);
  EXPECT_EQ(b64[7], 169);
  // The custom kind needs a caller matrix, and kind 6 is outside the known kinds; both return
  // false.
  EXPECT_FALSE(DitherMatrix(IMG_FLT_CUSTOM_DITHER, nullptr, &b64));
  EXPECT_FALSE(DitherMatrix(6, nullptr, &b64));
}

TEST(BinarizeMethods, DynamicThresholdOfTextOnTintedPaper) {
  // Background 200, sparse text strokes 40, level 0: the background
  // normalizes to white, the text stays below 35 % of its mean and black.
  const uint32_t w = 120, h = 60;
  ImageBuffer page = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(8), w, h);
  const ImageView& v = page.View();
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) v.Row(y)[x] = (x % 20 == 5 || (y == 30 && x > 40 && x < 60)) ? 40 : 200;
  ImageBuffer out = Bits(w, h);
  ASSERT_EQ(DynamicThreshold(v, DthFor(0, nullptr), out.View()), 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(GetPixel(out.View(), x, y), v.Row(y)[x] == 40 ? 1u : 0u) << x << "," << y;
  ImageBuffer shortPage = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(8), w, 7);
  ImageBuffer shortOut = Bits(w, 7);
  // Seven rows is again under the minimum height, so the whole-page call is refused as well.
  EXPECT_EQ(DynamicThreshold(shortPage.View(), DthFor(0, nullptr), shortOut.View()), IMG_FLT_ERR_MEMORY);
}

// ---- The step through the pipeline ----

TestImage GreyPage(uint32_t w, uint32_t h, bool dib, uint8_t bits = 8) {
  // At 24 bit the three channels are derived differently from the grey value (g, g^5, g/2+60), so
  // a conversion that mixed up channel order would change the result.
  TestImage t = MakeImage(w, h, bits, dib, 300);
  ImageBuffer p = Page(w, h, 3);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = t.Row(y);
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t g = p.View().Row(y)[x];
      if (bits == 8) row[x] = g;
      else row[3 * x] = g, row[3 * x + 1] = static_cast<uint8_t>(g ^ 5), row[3 * x + 2] = static_cast<uint8_t>(g / 2 + 60);
    }
  }
  return t;
}

// The view points at the caller's pixel rows, using the fixture's stride for this width and depth.
ImageView ViewOf(TestImage& t) {
  ImageView v = Format(t.inf.bitsPixel, t.inf.orderRGB);
  v.data = t.Rows();
  v.width = t.inf.dwWidth;
  v.height = t.inf.dwHeight;
  v.stride = test::Stride(v.width, v.bitsPixel);
  return v;
}

// The result of a run as a view: pOrgImg or hOutBuff, after any prefix.
struct Result {
  // copy owns the bytes, so view and header stay valid after hOutBuff is unlocked or freed.
  ImageView view;
  const uint8_t* header = nullptr;
  std::vector<uint8_t> copy;
};
Result ResultOf(const HUX_IMG_INF& inf) {
  Result r;
  // A DIB result carries the 40-byte bitmap info header and its palette before the rows; bare rows
  // have no prefix.
  const uint32_t prefix = inf.dataDIB == IMG_FLT_ON ? 40 + test::PaletteBytes(inf.bitsPixel) : 0;
  const size_t bytes = prefix + size_t{test::Stride(inf.dwWidth, inf.bitsPixel)} * inf.dwHeight;
  const uint8_t* base = nullptr;
  // A new block is reached through GlobalLock and copied before the unlock. Otherwise the result
  // was written back into pOrgImg.
  if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW) {
    base = static_cast<const uint8_t*>(GlobalLock(inf.hOutBuff));
    r.copy.assign(base, base + bytes);
    GlobalUnlock(inf.hOutBuff);
  } else {
    base = static_cast<const uint8_t*>(inf.pOrgImg);
    r.copy.assign(base, base + bytes);
  }
  r.header = prefix != 0 ? r.copy.data() : nullptr;
  // bitsPixel is read after the run, so the view takes the result's depth, which is 1 after
  // binarization.
  r.view = Format(inf.bitsPixel);
  r.view.data = r.copy.data() + prefix;
  r.view.width = inf.dwWidth;
  r.view.height = inf.dwHeight;
  r.view.stride = test::Stride(inf.dwWidth, inf.bitsPixel);
  return r;
}

void FreeResult(HUX_IMG_INF& inf) {
  // Only a block the library allocated is freed. The handle is cleared so a second call does
  // nothing.
  if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW && inf.hOutBuff != nullptr) GlobalFree(inf.hOutBuff);
  inf.hOutBuff = nullptr;
}

// Both 8-bit and 24-bit DIBs must come back in place as 1-bit DIBs, compared against the fast
// threshold at 120.
TEST(BinarizeStep, DibResultIsCopiedBackWithTheTwoEntryPalette) {
  for (uint8_t bits : {8, 24}) {
    SCOPED_TRACE(int(bits));
    TestImage t = GreyPage(45, 20, true, bits);
    t.buffer[20] = 0x5A;  // a header field the copy-back must keep
    ImageBuffer expected = Bits(45, 20);
    Threshold(ViewOf(t), 120, expected.View());
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.binaryMode = IMG_FLT_THRESHOLD;
    prm.threshold = 120;
    ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    EXPECT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);
    EXPECT_EQ(t.inf.bitsPixel, 1);
    // The header starts at byte 0: width at 4, bit count at 14, image size at 20, colours used at
    // 32.
    const uint8_t* h = t.buffer.data();
    EXPECT_EQ(h[14], 1) << "bit count";
    EXPECT_EQ(test::GetLE32(h + 32), 2u) << "colours used";
    EXPECT_EQ(test::GetLE32(h + 20), test::Stride(45, 1) * 20) << "image size";
    EXPECT_EQ(test::GetLE32(h + 4), 45u);
    // Palette entry 0 is white and entry 1 is black, matching GetPixel's 1 for black. The rows
    // start at 40 + 8 = 48.
    const uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(h + 40, palette, 8), 0);
    ImageView got = Format(1);
    got.data = t.buffer.data() + 48;
    got.width = 45;
    got.height = 20;
    got.stride = test::Stride(45, 1);
    EXPECT_EQ(Diff(got, expected.View()), "");
  }
}

// The 1 × 100000 colour DIB has 4-byte rows both as 24-bit and as 1-bit. The result would need 8
// palette bytes more than the original's 40 + 400000, so it cannot go back.
TEST(BinarizeStep, ResultsThatCannotGoBackStayInTheirOwnBlock) {
  // Bare rows always go to hOutBuff; a one-pixel-wide colour DIB is
  // smaller than its 1-bit result with palette, so it is not copied back.
  struct Case {
    const char* name;
    uint32_t w, h;
    uint8_t bits;
    bool dib;
  } cases[] = {{"bare rows", 30, 12, 8, false}, {"1 x 100000 colour DIB", 1, 100000, 24, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage t = MakeImage(c.w, c.h, c.bits, c.dib, 300);
    const std::vector<uint8_t> before = t.buffer;
    ImageBuffer expected = Bits(c.w, c.h);
    reference::Threshold(ViewOf(t), 128, expected.View());
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.binaryMode = IMG_FLT_THRESHOLD;
    prm.threshold = 128;
    ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    ASSERT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_NEW);
    EXPECT_EQ(t.buffer, before) << "the caller's block is not written";
    EXPECT_EQ(t.inf.bitsPixel, 1);
    Result r = ResultOf(t.inf);
    // A DIB in a new block still gets the header and the white-then-black palette.
    if (c.dib) {
      EXPECT_EQ(r.header[14], 1);
      EXPECT_EQ(r.header[40], 255);
      EXPECT_EQ(r.header[44], 0);
    }
    EXPECT_EQ(Diff(r.view, expected.View()), "");
    FreeResult(t.inf);
  }
}

// dth_level is set to 2 before each case so the test can confirm that a refused call leaves the
// caller's record unchanged. The page bytes and outBuffKind must also stay as they were.
TEST(BinarizeStep, RefusedRecordsLeaveThePageAsItWas) {
  struct Case {
    const char* name;
    uint8_t bits;
    uint32_t h;
    void (*ask)(HUX_IMG_FILTER_PARAM&);
    int32_t code;
  } cases[] = {
      {"halftone kind 6", 8, 20, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_HALFTONE, p.halftoneKind = 6; }, 4},
      {"custom dither without matrix", 8, 20,
       [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_HALFTONE, p.halftoneKind = IMG_FLT_CUSTOM_DITHER; }, 4},
      {"dth_level 5", 8, 20, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_DTH, p.dth_level = 5; }, 12},
      {"dynamic threshold of 7 rows", 8, 7, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_DTH; }, 10},
      {"separation of 7 rows", 24, 7, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_ASEPARATION; }, 10},
      {"halftone of 4 bit", 4, 20, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = IMG_FLT_HALFTONE; }, 4},
      {"unknown mode", 8, 20, [](HUX_IMG_FILTER_PARAM& p) { p.binaryMode = 7; }, 12},
      {"sub-area without main binarization", 8, 20,
       [](HUX_IMG_FILTER_PARAM& p) {
         p.binaryMode = IMG_FLT_BINARY_OFF;
         p.subArea1.enable = IMG_FLT_ON;
         p.subArea1.dwWidth = p.subArea1.dwHeight = 4;
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage t = MakeImage(33, c.h, c.bits, true, 300);
    const std::vector<uint8_t> before = t.buffer;
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.dth_level = 2;
    c.ask(prm);
    const uint8_t level = prm.dth_level;
    EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), c.code);
    EXPECT_EQ(t.buffer, before);
    EXPECT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);
    EXPECT_EQ(prm.dth_level, level);
  }
}

// The expected text part uses level 3 even though the record asks for level 1. The record's
// dth_level must still read 1 afterwards.
TEST(BinarizeStep, SeparationIsTheDynamicThresholdOverTheHalftone) {
  for (uint8_t kind : {IMG_FLT_ERRDFSN, IMG_FLT_DOT45}) {
    SCOPED_TRACE(int(kind));
    TestImage t = GreyPage(64, 40, false);
    ImageView in = ViewOf(t);
    // Second scanner model: the text copy is the page itself, the picture
    // copy goes through the fixed separation curve.
    ImageBuffer text = Bits(64, 40), picture = Bits(64, 40);
    reference::DynamicThreshold(in, DthFor(3, nullptr), text.View());
    ImageBuffer mapped = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(8), 64, 40);
    // The picture part is built from a copy mapped through built-in curve 2, so the page itself
    // stays untouched for the text part.
    CopyRows(mapped.View(), in);
    tone::MapGray(mapped.View(), tone::BuiltinCurve(2));
    Matrix m{};
    if (kind == IMG_FLT_ERRDFSN) {
      reference::ErrorDiffusion(mapped.View(), picture.View());
    } else {
      ASSERT_TRUE(DitherMatrix(kind, nullptr, &m));
      reference::Dither(mapped.View(), m, picture.View());
    }
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.binaryMode = IMG_FLT_ASEPARATION;
    prm.halftoneKind = kind;
    prm.scannerID = SCANNER_MODEL_2;
    prm.dth_level = 1;
    ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    EXPECT_EQ(prm.dth_level, 1);
    Result r = ResultOf(t.inf);
    size_t fromText = 0;
    for (uint32_t y = 0; y < 40; ++y)
      for (uint32_t x = 0; x < 64; ++x) {
        // The run's result must be exactly the union of the two parts, pixel by pixel.
        uint32_t want = GetPixel(text.View(), x, y) | GetPixel(picture.View(), x, y);
        ASSERT_EQ(GetPixel(r.view, x, y), want) << x << "," << y;
        // This counts pixels that only the text part made black. If it were zero, the union check
        // would not show the text part doing anything.
        fromText += GetPixel(text.View(), x, y) & ~GetPixel(picture.View(), x, y) & 1;
      }
    EXPECT_GT(fromText, 0u) << "the fixture must show the text part at work";
    FreeResult(t.inf);
  }
}

TEST(BinarizeStep, SubAreasAreClippedPastedAndIgnoredOutside) {
  // A page of 100 thresholded at 50 is white; sub-areas thresholding at
  // 200 turn their rectangle black. One runs past the right and bottom
  // edges (cut, and read only up to the page's last byte: the rows of 40
  // pixels have no padding),
  // one starts outside the page (ignored), one is dithered.
  const uint32_t w = 40, h = 30;
  TestImage t = MakeImage(w, h, 8, true, 300);
  // Value 100 is white under the main threshold of 50 and black under the sub-areas' threshold of
  // 200.
  for (uint32_t y = 0; y < h; ++y) std::memset(t.Row(y), 100, w);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.binaryMode = IMG_FLT_THRESHOLD;
  prm.threshold = 50;
  auto area = [](SUBAREA_PARAM& s, uint32_t l, uint32_t tp, uint32_t wd, uint32_t ht) {
    s.enable = IMG_FLT_ON;
    s.dwLeft = l, s.dwTop = tp, s.dwWidth = wd, s.dwHeight = ht;
    s.binaryMode = IMG_FLT_THRESHOLD;
    s.threshold = 200;
  };
  // The area starts at (35, 26) and is cut to the page's last 5 × 4 pixels.
  area(prm.subArea1, w - 5, h - 4, 1000, 1000);  // the page's last pixels
  // The left edge of 43 lies past the 40-pixel width, so this area leaves the page untouched.
  area(prm.subArea2, w + 3, 0, 10, 10);
  area(prm.subArea3, 3, 10, 16, 8);
  prm.subArea3.binaryMode = IMG_FLT_HALFTONE;
  prm.subArea3.halftoneKind = IMG_FLT_BDITHER16;
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  ASSERT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);
  ImageView got = Format(1);
  got.data = t.buffer.data() + 48;
  got.width = w, got.height = h, got.stride = test::Stride(w, 1);
  Matrix m{};
  ASSERT_TRUE(DitherMatrix(IMG_FLT_BDITHER16, nullptr, &m));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t want = 0;
      if (x >= w - 5 && y >= h - 4) want = 1;
      // The dither is anchored at the area's top-left corner, (3, 10), and the matrix is indexed
      // as 8 × 8. A pixel is black when 100 is less than its entry.
      if (x >= 3 && x < 19 && y >= 10 && y < 18) want = 100 < m[((y - 10) % 8) * 8 + (x - 3) % 8] ? 1 : 0;
      ASSERT_EQ(GetPixel(got, x, y), want) << x << "," << y;
    }
}

// ---- Tone curves ----

TEST(ToneCurves, BuiltinCurvesHaveTheirCharacteristicPoints) {
  // Each row gives, for one curve: the first input mapped above 0, the outputs at 32, 64, 128 and
  // 192, and the first input mapped to 255. Every curve must also be non-decreasing.
  struct Row {
    int curve, firstAboveZero, at32, at64, at128, at192, fullFrom;
  } rows[] = {{3, 1, 134, 169, 213, 244, 219}, {4, 9, 58, 114, 176, 221, 254}, {5, 1, 41, 76, 140, 199, 255},
              {6, 11, 83, 132, 186, 226, 255}, {7, 21, 74, 134, 202, 250, 200}, {8, 14, 89, 140, 202, 247, 205},
              {9, 3, 88, 126, 180, 221, 255},  {10, 1, 99, 137, 188, 225, 254}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.curve);
    const tone::Curve& c = tone::BuiltinCurve(r.curve);
    EXPECT_EQ(c[static_cast<size_t>(r.firstAboveZero - 1)], 0);
    EXPECT_GT(c[static_cast<size_t>(r.firstAboveZero)], 0);
    EXPECT_EQ(c[32], r.at32);
    EXPECT_EQ(c[64], r.at64);
    EXPECT_EQ(c[128], r.at128);
    EXPECT_EQ(c[192], r.at192);
    EXPECT_LT(c[static_cast<size_t>(r.fullFrom - 1)], 255);
    EXPECT_EQ(c[static_cast<size_t>(r.fullFrom)], 255);
    EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
  }
  EXPECT_EQ(tone::BuiltinCurve(1)[64], 128);  // round(255 * sqrt(64 / 255))
  EXPECT_EQ(tone::BuiltinCurve(2)[1], 15);
  EXPECT_EQ(tone::BuiltinCurve(2)[219], 254);
  EXPECT_EQ(tone::BuiltinCurve(2)[220], 255);
}

TEST(ToneCurves, BrightnessAndContrast) {
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.bright = -128;  // 128: neutral
  prm.contrast = -128;
  EXPECT_EQ(tone::BuildCurve(prm.gamma_r, 8, prm), tone::BuiltinCurve(0));
  prm.bright = 0;
  prm.contrast = static_cast<int8_t>(255);  // +70 %
  // The curve keeps 128 and stretches distances from it by 1.7. For example, 200 becomes 128 + 72
  // × 1.7 = 250.4, so 250, and 60 becomes 128 − 68 × 1.7 = 12.4, so 12.
  const tone::Curve c = tone::BuildCurve(prm.gamma_r, 8, prm);
  EXPECT_EQ(c[128], 128);
  EXPECT_EQ(c[200], 250);
  EXPECT_EQ(c[60], 12);
  prm.contrast = 0;
  // Byte 138 lifts each value by 10, so 100 becomes 110, and 250 would reach 260 but is clipped to
  // 255.
  prm.bright = static_cast<int8_t>(138);
  EXPECT_EQ(tone::BuildCurve(prm.gamma_r, 8, prm)[250], 255);
  EXPECT_EQ(tone::BuildCurve(prm.gamma_r, 8, prm)[100], 110);
}

TEST(ToneCurves, ConvertedBlackLevel) {
  struct Case {
    uint8_t model, bits, mode, gamma, bright, contrast;
    uint8_t want;
  } cases[] = {
      {SCANNER_MODEL_3, 8, IMG_FLT_THRESHOLD, IMG_FLT_GAMMA_OFF, 0, 0, 50},
      {SCANNER_MODEL_2, 8, IMG_FLT_THRESHOLD, IMG_FLT_GAMMA_OFF, 0, 0, 64},
      {SCANNER_MODEL_3, 8, IMG_FLT_THRESHOLD, IMG_FLT_GAMMA_OFF, 148, 0, 70},
      {SCANNER_MODEL_3, 8, IMG_FLT_THRESHOLD, IMG_FLT_GAMMA_OFF, 1, 0, 10},   // clamped up
      {SCANNER_MODEL_3, 8, IMG_FLT_THRESHOLD, IMG_FLT_GAMMA_OFF, 255, 0, 177},
      {SCANNER_MODEL_3, 8, IMG_FLT_THRESHOLD, IMG_FLT_GAMMA_OFF, 0, 255, 10},  // (50*170 - 128*70)/100 < 0
      {SCANNER_MODEL_3, 8, IMG_FLT_BINARY_OFF, 4, 0, 0, 0},                     // curve C10 at 50
  };
  for (const Case& c : cases) {
    // want 0 marks a case whose expected value comes from curve 10 at input 50, clipped to 10..245
    // like the other results.
    uint8_t want = c.want != 0 ? c.want : std::clamp<uint8_t>(tone::BuiltinCurve(10)[50], 10, 245);
    EXPECT_EQ(tone::ConvBlackLevel(c.model, c.bits, c.mode, c.gamma, c.bright, c.contrast, nullptr), want);
  }
}

}  // namespace
}  // namespace imgflt::binarize
