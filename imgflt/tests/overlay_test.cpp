// The text overlay step through HUX_ImgFlt_Execute on white pages: the
// place and size of the ink, every direction and angle, the draw modes on
// every depth, bold, faces that do not exist, and the bad strings and
// sizes a caller can hand over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "fixtures.h"
#include "overlay/overlay.h"

namespace imgflt::test {
namespace {

constexpr uint32_t kDpi = 300;

struct Box {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
  bool Empty() const { return right < 0; }
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
};

TestImage WhitePage(uint32_t w = 1200, uint32_t h = 900, uint8_t bits = 8) {
  TestImage t = MakeImage(w, h, bits, false, kDpi);
  std::fill(t.buffer.begin(), t.buffer.end(), static_cast<uint8_t>(bits == 1 ? 0 : 255));
  return t;
}

// Ink of an 8-bit page: pixels darker than mid-grey.
Box Ink(TestImage& t) {
  Box b;
  for (uint32_t y = 0; y < t.inf.dwHeight; ++y)
    for (uint32_t x = 0; x < t.inf.dwWidth; ++x)
      if (t.Row(y)[x] < 128) {
        b.left = std::min<int32_t>(b.left, x), b.right = std::max<int32_t>(b.right, x);
        b.top = std::min<int32_t>(b.top, y), b.bottom = std::max<int32_t>(b.bottom, y);
      }
  return b;
}

HUX_IMG_FILTER_PARAM Text(const char* s, uint32_t xTenths, uint32_t yTenths, uint8_t dir = STR_DIR_LEFT_TO_RIGHT,
                          uint8_t angle = IMG_FLT_ANGLE_0) {
  HUX_IMG_FILTER_PARAM p = NothingRecord();
  p.superImpose.string = s;
  p.superImpose.bndRectX = xTenths;
  p.superImpose.bndRectY = yTenths;
  p.superImpose.fontName = "DejaVu Sans";
  p.superImpose.fontSize = 120;  // 50 pixels at 300 dpi
  p.superImpose.drawMode = IMG_FLT_SI_OR;
  p.superImpose.strDir = dir;
  p.superImpose.strAngle = angle;
  return p;
}

TEST(Overlay, FirstCellAtTheTenthsOfAMillimetreAndTheCharacterHeight) {
  TestImage page = WhitePage();
  HUX_IMG_FILTER_PARAM p = Text("HELLO", 100, 100);
  ASSERT_EQ(HUX_ImgFlt_Execute(&page.inf, &p), 0);
  const Box ink = Ink(page);
  // The cell starts at (118, 118) and is 50 pixels high: capitals fill
  // most of it below a small top margin.
  EXPECT_GE(ink.left, 118);
  EXPECT_LE(ink.left, 118 + 8);
  EXPECT_GE(ink.top, 118);
  EXPECT_LE(ink.bottom, 118 + 50);
  EXPECT_GT(ink.Height(), 30);
  EXPECT_LT(ink.Height(), 45);
  EXPECT_GT(ink.Width(), 5 * 25);
}

TEST(Overlay, TextAtEachCornerStaysInsideThePage) {
  // The ink box of the text at the top-left, measured once, then the text
  // placed 2 mm from each corner.
  TestImage probe = WhitePage();
  HUX_IMG_FILTER_PARAM p = Text("Corner 42", 0, 0);
  ASSERT_EQ(HUX_ImgFlt_Execute(&probe.inf, &p), 0);
  const Box unit = Ink(probe);
  const int32_t w = unit.right + 1, h = 50;  // cell width up to the last ink, cell height
  const uint32_t W = 1200, H = 900;
  const int32_t margin = 24;  // 2 mm
  struct Case {
    const char* name;
    int32_t x, y;  // cell origin in pixels
  } cases[] = {{"top left", margin, margin},
               {"top right", int32_t(W) - margin - w, margin},
               {"bottom left", margin, int32_t(H) - margin - h},
               {"bottom right", int32_t(W) - margin - w, int32_t(H) - margin - h}};
  for (const Case& c : cases) {
    TestImage page = WhitePage(W, H);
    // Not every pixel is a whole number of tenths away: the cell starts
    // where the tenths land.
    const uint32_t tx = uint32_t(c.x * 254 / kDpi), ty = uint32_t(c.y * 254 / kDpi);
    const int32_t ox = int32_t((kDpi * tx + 127) / 254), oy = int32_t((kDpi * ty + 127) / 254);
    HUX_IMG_FILTER_PARAM q = Text("Corner 42", tx, ty);
    ASSERT_EQ(HUX_ImgFlt_Execute(&page.inf, &q), 0);
    const Box ink = Ink(page);
    EXPECT_EQ(ink.left - ox, unit.left) << c.name;
    EXPECT_EQ(ink.top - oy, unit.top) << c.name;
    EXPECT_EQ(ink.Width(), unit.Width()) << c.name;
    EXPECT_GE(ink.left, margin) << c.name;
    EXPECT_LE(ink.right, int32_t(W) - margin) << c.name;
    EXPECT_LE(ink.bottom, int32_t(H) - margin) << c.name;
  }
}

TEST(Overlay, EveryDirectionAndAngle) {
  struct Case {
    uint8_t dir, angle;
    bool wide;  // a line of four characters is wider than high
  } cases[] = {
      {STR_DIR_LEFT_TO_RIGHT, IMG_FLT_ANGLE_0, true},   {STR_DIR_LEFT_TO_RIGHT, IMG_FLT_ANGLE_90, true},
      {STR_DIR_LEFT_TO_RIGHT, IMG_FLT_ANGLE_180, true}, {STR_DIR_LEFT_TO_RIGHT, IMG_FLT_ANGLE_270, true},
      {STR_DIR_RIGHT_TO_LEFT, IMG_FLT_ANGLE_0, true},   {STR_DIR_TOP_TO_BOTTOM, IMG_FLT_ANGLE_0, false},
      {STR_DIR_TOP_TO_BOTTOM, IMG_FLT_ANGLE_90, false}, {STR_DIR_BOTTOM_TO_TOP, IMG_FLT_ANGLE_270, false},
  };
  for (const Case& c : cases) {
    TestImage page = WhitePage();
    HUX_IMG_FILTER_PARAM p = Text("Wxyz", 200, 200, c.dir, c.angle);
    ASSERT_EQ(HUX_ImgFlt_Execute(&page.inf, &p), 0);
    const Box ink = Ink(page);
    ASSERT_FALSE(ink.Empty());
    EXPECT_EQ(ink.Width() > ink.Height(), c.wide) << int(c.dir) << "/" << int(c.angle);
    EXPECT_GE(ink.left, 236 - 50);  // never left of or above the first cell (by more than a centring)
    EXPECT_GE(ink.top, 236 - 50);
  }
  // Right to left is the reversed string left to right, bottom to top the
  // reversed string top to bottom: pixel for pixel (brackets aside, which
  // turn with the direction).
  struct Pair {
    uint8_t dir, reversedDir, angle;
  } pairs[] = {{STR_DIR_RIGHT_TO_LEFT, STR_DIR_LEFT_TO_RIGHT, IMG_FLT_ANGLE_0},
               {STR_DIR_BOTTOM_TO_TOP, STR_DIR_TOP_TO_BOTTOM, IMG_FLT_ANGLE_90}};
  for (const Pair& pr : pairs) {
    TestImage a = WhitePage(), b = WhitePage();
    HUX_IMG_FILTER_PARAM pa = Text("ABc", 200, 200, pr.dir, pr.angle), pb = Text("cBA", 200, 200, pr.reversedDir, pr.angle);
    ASSERT_EQ(HUX_ImgFlt_Execute(&a.inf, &pa), 0);
    ASSERT_EQ(HUX_ImgFlt_Execute(&b.inf, &pb), 0);
    EXPECT_EQ(a.buffer, b.buffer);
  }
  // A character at 180 degrees is the upright one turned within its cell.
  TestImage up = WhitePage(), down = WhitePage();
  HUX_IMG_FILTER_PARAM pu = Text("F", 200, 200), pd = Text("F", 200, 200, STR_DIR_LEFT_TO_RIGHT, IMG_FLT_ANGLE_180);
  ASSERT_EQ(HUX_ImgFlt_Execute(&up.inf, &pu), 0);
  ASSERT_EQ(HUX_ImgFlt_Execute(&down.inf, &pd), 0);
  overlay::Glyphs g;
  ASSERT_TRUE(g.Open("DejaVu Sans", false, 50));
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(g.Extent(U'F', &w, &h));
  for (uint32_t j = 0; j < h; ++j)
    for (uint32_t i = 0; i < w; ++i) ASSERT_EQ(up.Row(236 + j)[236 + i], down.Row(236 + h - 1 - j)[236 + w - 1 - i]);
  // Brackets run along a column; letters in a column stay upright.
  EXPECT_EQ(overlay::Escapement(U'(', STR_DIR_TOP_TO_BOTTOM, IMG_FLT_ANGLE_0), 2700u);
  EXPECT_EQ(overlay::Escapement(U'(', STR_DIR_RIGHT_TO_LEFT, IMG_FLT_ANGLE_90), 1800u);
  EXPECT_EQ(overlay::Escapement(U'_', STR_DIR_LEFT_TO_RIGHT, IMG_FLT_ANGLE_270), 1800u);
  EXPECT_EQ(overlay::Escapement(U'~', STR_DIR_BOTTOM_TO_TOP, IMG_FLT_ANGLE_90), 900u);
  EXPECT_EQ(overlay::Escapement(U'A', STR_DIR_TOP_TO_BOTTOM, IMG_FLT_ANGLE_270), 2700u);
}

TEST(Overlay, BoldIsWiderAndMissingFacesFallBack) {
  TestImage regular = WhitePage(), bold = WhitePage();
  HUX_IMG_FILTER_PARAM pr = Text("Bold text", 100, 100), pb = pr;
  pb.superImpose.bold = IMG_FLT_ON;
  ASSERT_EQ(HUX_ImgFlt_Execute(&regular.inf, &pr), 0);
  ASSERT_EQ(HUX_ImgFlt_Execute(&bold.inf, &pb), 0);
  EXPECT_GT(Ink(bold).Width(), Ink(regular).Width());
  // A face that does not exist is drawn with fontconfig's substitute for
  // it: the same as asking for no face at all.
  TestImage missing = WhitePage(), none = WhitePage();
  HUX_IMG_FILTER_PARAM pm = pr, pn = pr;
  pm.superImpose.fontName = "No Such Face 12345";
  pn.superImpose.fontName = nullptr;
  ASSERT_EQ(HUX_ImgFlt_Execute(&missing.inf, &pm), 0);
  ASSERT_EQ(HUX_ImgFlt_Execute(&none.inf, &pn), 0);
  EXPECT_FALSE(Ink(missing).Empty());
  EXPECT_EQ(missing.buffer, none.buffer);
  // Characters the face lacks come from a face that has them.
  TestImage cjk = WhitePage();
  HUX_IMG_FILTER_PARAM pc = Text("\xE6\x97\xA5\xE6\x9C\xAC", 100, 100);  // two CJK ideographs
  ASSERT_EQ(HUX_ImgFlt_Execute(&cjk.inf, &pc), 0);
  const Box ink = Ink(cjk);
  EXPECT_GT(ink.Width(), 70);
  EXPECT_GT(ink.Height(), 30);
}

TEST(Overlay, DrawModesOnEveryDepth) {
  // A dark 8-bit page: the outline mode leaves white around the ink.
  TestImage dark = WhitePage();
  std::fill(dark.buffer.begin(), dark.buffer.end(), uint8_t{60});
  HUX_IMG_FILTER_PARAM hum = Text("I", 100, 100);
  hum.superImpose.drawMode = IMG_FLT_SI_HUM;
  ASSERT_EQ(HUX_ImgFlt_Execute(&dark.inf, &hum), 0);
  size_t white = 0, black = 0;
  for (uint8_t v : dark.buffer) white += v == 255, black += v == 0;
  EXPECT_GT(black, 100u);
  EXPECT_GT(white, 50u);

  // 24 bit: the colour bytes as stored, whatever the colour order says.
  for (uint8_t order : {IMG_FLT_COLOR_RGB, IMG_FLT_COLOR_BGR}) {
    TestImage colour = WhitePage(300, 200, 24);
    colour.inf.orderRGB = order;
    HUX_IMG_FILTER_PARAM p = Text("I", 100, 100);
    p.superImpose.fontColor[0] = 10, p.superImpose.fontColor[1] = 20, p.superImpose.fontColor[2] = 30;
    ASSERT_EQ(HUX_ImgFlt_Execute(&colour.inf, &p), 0);
    bool found = false;
    for (size_t i = 0; i + 2 < colour.buffer.size() && !found; i += 3)
      found = colour.buffer[i] == 10 && colour.buffer[i + 1] == 20 && colour.buffer[i + 2] == 30;
    EXPECT_TRUE(found);
  }

  // Inverted text twice restores the page, on every depth; 1 bit sets ink.
  for (uint8_t bits : {1, 4, 8, 24}) {
    TestImage page = MakeImage(300, 200, bits, true, kDpi);
    const std::vector<uint8_t> original = page.buffer;
    HUX_IMG_FILTER_PARAM x = Text("Xor 1", 50, 50);
    x.superImpose.drawMode = IMG_FLT_SI_XOR;
    ASSERT_EQ(HUX_ImgFlt_Execute(&page.inf, &x), 0);
    EXPECT_NE(page.buffer, original) << int(bits);
    ASSERT_EQ(HUX_ImgFlt_Execute(&page.inf, &x), 0);
    EXPECT_EQ(page.buffer, original) << int(bits);
  }
  TestImage bits = WhitePage(300, 200, 1);
  HUX_IMG_FILTER_PARAM p = Text("I", 50, 50);
  ASSERT_EQ(HUX_ImgFlt_Execute(&bits.inf, &p), 0);
  EXPECT_NE(std::count(bits.buffer.begin(), bits.buffer.end(), uint8_t{0}), long(bits.buffer.size()));
}

TEST(Overlay, StringsAndSizesACallerCanHandOver) {
  std::string longText(10000, 'x');
  const std::string notUtf8 = "ab\xC3\x28 \xFF";
  struct Case {
    const char* name;
    const char* text;
    uint16_t size;
    uint32_t dpi;
    int32_t rc;
    bool changes;
  } cases[] = {
      {"empty", "", 120, kDpi, 0, false},
      {"ten thousand characters", longText.c_str(), 120, kDpi, 0, true},
      {"not UTF-8", notUtf8.c_str(), 120, kDpi, IMG_FLT_ERR_UNSUPPORTED, false},
      {"size 0: the default height", "Ab", 0, kDpi, 0, true},
      {"size 10000 at 100 dpi", "W", 10000, 100, 0, true},
      {"size 10000 at 300 dpi: too high", "W", 10000, kDpi, IMG_FLT_ERR_UNSUPPORTED, false},
  };
  for (const Case& c : cases) {
    TestImage page = WhitePage(600, 400);
    page.inf.imgDpiX = page.inf.imgDpiY = c.dpi;
    const std::vector<uint8_t> original = page.buffer;
    HUX_IMG_FILTER_PARAM p = Text(c.text, 10, 10);
    p.superImpose.fontSize = c.size;
    EXPECT_EQ(HUX_ImgFlt_Execute(&page.inf, &p), c.rc) << c.name;
    EXPECT_EQ(page.buffer != original, c.changes) << c.name;
  }
  // No string: the step does not run at all; an old record neither.
  TestImage page = WhitePage(100, 100);
  const std::vector<uint8_t> original = page.buffer;
  HUX_IMG_FILTER_PARAM none = Text(nullptr, 10, 10), old = Text("A", 10, 10);
  old.verNo = 6;
  EXPECT_EQ(HUX_ImgFlt_Execute(&page.inf, &none), 0);
  EXPECT_EQ(HUX_ImgFlt_Execute(&page.inf, &old), 0);
  EXPECT_EQ(page.buffer, original);
  std::vector<char32_t> cps;
  EXPECT_TRUE(overlay::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &cps));
  EXPECT_EQ(cps, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F600}));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) EXPECT_FALSE(overlay::DecodeUtf8(bad, &cps));
}

}  // namespace
}  // namespace imgflt::test
