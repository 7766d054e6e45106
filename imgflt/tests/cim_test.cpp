// Colour image management: the library's HSV, RGB2HSVRange, the colour
// operations and the judgement of the multi-output entry on generated
// pages (red stamps, blue ink, coloured areas), and colour-range dropout
// to grey.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Hux_ImgFlt.h"
#include "cim/cim.h"
#include "fixtures.h"

namespace imgflt::test {
namespace {

TEST(CimHsv, TheLibrarysHsvAndItsInverse) {
  struct Case {
    int r, g, b;
    cim::Hsv hsv;
  } cases[] = {
      {255, 0, 0, {0, 255, 255}},   {0, 255, 0, {120, 255, 255}}, {0, 0, 255, {240, 255, 255}},
      {230, 30, 60, {351, 221, 230}},  // red with more blue than green: just below 360
      {220, 60, 30, {9, 220, 220}},   {128, 128, 128, {0, 0, 128}}, {0, 0, 0, {0, 0, 0}},
      {10, 20, 30, {210, 170, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(cim::RgbToHsv(c.r, c.g, c.b), c.hsv) << c.r << "," << c.g << "," << c.b;
  EXPECT_EQ(cim::HsvToRgb(0, 0, 255), (cim::Rgb{255, 255, 255}));
  EXPECT_EQ(cim::HsvToRgb(0, 255, 255), (cim::Rgb{255, 0, 0}));
  EXPECT_EQ(cim::HsvToRgb(240, 255, 200), (cim::Rgb{0, 0, 200}));
  EXPECT_EQ(cim::HsvToRgb(360 + 120, 255, 255), cim::HsvToRgb(120, 255, 255));
  // A wrapping hue range holds both sides of 0 and nothing in between.
  const cim::Range red{340, 20, 80, 255, 80, 255};
  EXPECT_TRUE(cim::InRange(230, 30, 60, red));
  EXPECT_TRUE(cim::InRange(220, 60, 30, red));
  EXPECT_FALSE(cim::InRange(30, 60, 220, red));
  EXPECT_FALSE(cim::InRange(250, 250, 250, red));  // S 0
  EXPECT_FALSE(cim::InRange(60, 10, 10, red));     // V below 80
}

TEST(CimHsv, RowListerAgreesWithThePlainTestPixelForPixel) {
  // Every grey and black pixel, and pseudo-random colours; ranges that
  // wrap, start at S 0 or V 0, and a luminance limit.
  std::vector<uint8_t> row;
  for (int v = 0; v < 256; ++v) row.insert(row.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
  uint32_t h = 7;
  for (int i = 0; i < 4000; ++i) {
    h = h * 1103515245u + 12345u;
    row.insert(row.end(), {uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24)});
  }
  const uint32_t n = static_cast<uint32_t>(row.size() / 3);
  const std::vector<std::vector<cim::Range>> sets = {
      {{340, 20, 80, 255, 80, 255}},
      {{0, 359, 0, 30, 0, 255}},
      {{200, 260, 80, 255, 80, 255}, {90, 150, 0, 255, 0, 40}},
      {{10, 5, 1, 254, 1, 254}},
  };
  cim::RowLister lister;
  ASSERT_TRUE(lister.Init(n));
  for (const auto& ranges : sets)
    for (bool bgr : {false, true})
      for (uint32_t limit : {UINT32_MAX, 120u << 24}) {
        lister.Row(row.data(), bgr, ranges, limit);
        const uint8_t* listed = lister.Listed();
        for (uint32_t x = 0; x < n; ++x) {
          const uint8_t* p = &row[3 * x];
          const int r = bgr ? p[2] : p[0], g = p[1], b = bgr ? p[0] : p[2];
          const uint32_t y = 5016387u * r + 9848225u * g + 1912602u * b;
          bool in = false;
          for (const auto& q : ranges) in = in || cim::InRange(r, g, b, q);
          ASSERT_EQ(listed[x] != 0, in && y <= limit) << x;
          ASSERT_EQ(lister.Plane(1)[x], g);
        }
      }
}

TEST(CimHsv, RgbToHsvRangeAroundAColour) {
  struct Case {
    uint32_t rgb[3], kind, low[3], high[3];
  } cases[] = {
      {{200, 30, 40}, 0, {354, 210, 193}, {0, 222, 207}},
      {{255, 0, 0}, 0, {0, 251, 248}, {0, 255, 255}},
      {{0, 0, 255}, 1, {240, 251, 248}, {240, 255, 255}},
  };
  for (const Case& c : cases) {
    uint32_t low[3], high[3];
    RGB2HSVRange(c.rgb, low, high, c.kind);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(low[i], c.low[i]) << i;
      EXPECT_EQ(high[i], c.high[i]) << i;
    }
  }
  // Wider tolerances widen the range; null pointers write nothing.
  const uint32_t green[3] = {40, 160, 60};
  uint32_t l0[3], h0[3], l2[3], h2[3];
  RGB2HSVRange(green, l0, h0, 0);
  RGB2HSVRange(green, l2, h2, 2);
  EXPECT_LT(l2[0], l0[0]);
  EXPECT_GT(h2[0], h0[0]);
  RGB2HSVRange(green, nullptr, h0, 0);
}

// A 24-bit BGR page at 200 dpi: near-white paper, a black text bar, a red
// stamp in two shades (hues just below and above 0).
constexpr uint32_t kW = 400, kH = 300;
struct Page {
  TestImage t = MakeImage(kW, kH, 24);
  void Put(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = t.Row(y) + 3 * x;
    p[0] = b, p[1] = g, p[2] = r;
  }
  std::array<uint8_t, 3> At(uint32_t x, uint32_t y) {
    uint8_t* p = t.Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
  }
  void Rect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t r, uint8_t g, uint8_t b) {
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) Put(x, y, r, g, b);
  }
  Page() { Rect(0, 0, kW, kH, 250, 250, 248); }
};

Page StampPage() {
  Page p;
  p.Rect(20, 20, 380, 40, 10, 10, 10);                // text
  for (uint32_t y = 100; y < 200; ++y)                 // the stamp: a ring
    for (uint32_t x = 200; x < 300; ++x) {
      const double d = std::hypot(x - 250.0, y - 150.0);
      if (d > 35 && d < 48) (x % 2) ? p.Put(x, y, 230, 30, 60) : p.Put(x, y, 220, 60, 30);
    }
  return p;
}

// One output of HUX_ImgFlt_Execute_Multi with a record and a CIM_INFO;
// the output's rows replace the page's.
int32_t RunMulti(Page& page, HUX_IMG_FILTER_PARAM& prm, CIM_INFO& cim) {
  HUX_IMG_FILTER_PARAM* prms[] = {&prm};
  CIM_INFO* cims[] = {&cim};
  HUX_IMG_INF out{};
  const int32_t rc = HUX_ImgFlt_Execute_Multi(&page.t.inf, prms, cims, &out, 1);
  if (rc == 0) {
    auto* p = static_cast<uint8_t*>(GlobalLock(out.hOutBuff));
    std::memcpy(page.t.Rows(), p, size_t{Stride(kW, 24)} * kH);
    GlobalUnlock(out.hOutBuff);
    GlobalFree(out.hOutBuff);
  }
  return rc;
}

CIM_INFO RedToWhite(uint8_t kind) {
  CIM_INFO cim{};
  cim.mngKind = kind;
  cim.dstClrIndexInfoNum = 1;
  cim.dstClrIndexInfo[0].srcClrIndexNum = 1;
  cim.dstClrIndexInfo[0].srcClrIndexNo[0] = 0;
  cim.dstClrIndexInfo[0].dstClrIndexNo = 0;
  cim.srcColor[0] = {340, 80, 80, 20, 255, 255};
  cim.dstColor[0] = {0, 0, 255};
  return cim;
}

TEST(CimStep, RedStampDroppedKeptAndSparedByTheExceptRectangle) {
  using Px = std::array<uint8_t, 3>;
  const Px white{255, 255, 255}, paper{250, 250, 248}, ink{10, 10, 10}, stampA{230, 30, 60}, stampB{220, 60, 30};
  struct Case {
    const char* name;
    uint8_t kind;
    bool except;
    Px stamp1, stamp2, text, background;
  } cases[] = {
      {"conversion drops the stamp", COLOR_CONVERT, false, white, white, ink, paper},
      {"extraction keeps only the stamp", COLOR_EXTRACT, false, stampA, stampB, white, white},
      {"the except rectangle spares it", COLOR_CONVERT, true, stampA, stampB, ink, paper},
  };
  for (const Case& c : cases) {
    Page page = StampPage();
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    CIM_INFO cim = RedToWhite(c.kind);
    if (c.except) cim.exceptRect = {190 * 254 / 200, 90 * 254 / 200, 310 * 254 / 200, 210 * 254 / 200};
    ASSERT_EQ(RunMulti(page, prm, cim), 0) << c.name;
    EXPECT_EQ(page.At(295, 150), c.stamp1) << c.name;  // x odd: first shade
    EXPECT_EQ(page.At(294, 150), c.stamp2) << c.name;
    EXPECT_EQ(page.At(100, 30), c.text) << c.name;
    EXPECT_EQ(page.At(100, 250), c.background) << c.name;
    EXPECT_EQ(page.At(250, 150), c.background) << c.name;  // inside the ring
    EXPECT_EQ(cim.outRectNum, 0u);
  }
}

TEST(CimStep, CutOutReportsAtMostEightAreasAndMaskPaintsThem) {
  // Blue 5 mm squares (40 px at 200 dpi) on white; minimum 2 mm.
  for (int areas : {3, 9}) {
    Page page;
    for (int i = 0; i < areas; ++i) {
      const uint32_t x = 10 + 70 * (i % 5), y = 60 + 80 * (i / 5);
      page.Rect(x, y, x + 40, y + 40, 20, 40, 200);
    }
    page.Rect(10, 250, 14, 254, 20, 40, 200);  // a speck below the minimum
    const std::vector<uint8_t> before = page.t.buffer;
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    CIM_INFO cim = RedToWhite(COLOR_CUTOUT);
    cim.srcColor[0] = {200, 80, 80, 260, 255, 255};
    cim.areaRecInfo = {20, 20, 5, 0, 0};
    ASSERT_EQ(RunMulti(page, prm, cim), 0);
    EXPECT_EQ(cim.outRectNum, std::min(areas, 8)) << areas;
    ASSERT_NE(cim.pOutRect, nullptr);
    for (uint32_t i = 0; i < cim.outRectNum; ++i) {
      EXPECT_EQ(cim.pOutRect[i].bottom - cim.pOutRect[i].top, 40);
      EXPECT_EQ(cim.pOutRect[i].right - cim.pOutRect[i].left, 40);
    }
    EXPECT_EQ(page.t.buffer, before);  // cut-out leaves the image
    EXPECT_EQ(ImgFltFreeOutRect(&cim), 0);
    EXPECT_EQ(cim.pOutRect, nullptr);
  }
  // Mask: a 3 mm wide area (24 px) with offsetHor -2 mm and minimum 2 mm
  // (16 px) stays 16 px wide, centred, and is painted white.
  Page page;
  page.Rect(100, 100, 124, 160, 20, 40, 200);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  CIM_INFO cim = RedToWhite(COLOR_MASK);
  cim.srcColor[0] = {200, 80, 80, 260, 255, 255};
  cim.areaRecInfo = {20, 20, 0, 0, -20};
  ASSERT_EQ(RunMulti(page, prm, cim), 0);
  ASSERT_EQ(cim.outRectNum, 1u);
  EXPECT_EQ(cim.pOutRect[0].left, 104);
  EXPECT_EQ(cim.pOutRect[0].right, 120);
  EXPECT_EQ(page.At(110, 120), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(page.At(101, 120), (std::array<uint8_t, 3>{20, 40, 200}));  // outside the shrunk box
  // The next run's list replaces this one (the old block is freed).
  ASSERT_EQ(RunMulti(page, prm, cim), 0);
  EXPECT_EQ(ImgFltFreeOutRect(&cim), 0);
  CIM_INFO foreign{};
  HUX_RECT mine{};
  foreign.pOutRect = &mine;
  EXPECT_EQ(ImgFltFreeOutRect(&foreign), IMG_FLT_ERR_UNSUPPORTED);
  EXPECT_EQ(foreign.pOutRect, nullptr);
}

TEST(CimStep, RectanglesFollowTheRotationAndBadRecordsAreRefused) {
  HUX_RECT r = cim::MapForRotation({10, 20, 30, 40}, 9000, 100, 200);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 90);
  r = cim::MapForRotation({10, 20, 30, 40}, 18000, 100, 200);
  EXPECT_EQ(r.left, 70);
  EXPECT_EQ(r.top, 160);

  Page page = StampPage();
  const std::vector<uint8_t> before = page.t.buffer;
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  CIM_INFO cim = RedToWhite(COLOR_CONVERT);
  cim.dstClrIndexInfo[0].srcClrIndexNo[0] = 8;
  EXPECT_EQ(RunMulti(page, prm, cim), IMG_FLT_ERR_UNSUPPORTED);
  cim = RedToWhite(COLOR_CONVERT);
  cim.dstClrIndexInfo[0].dstClrIndexNo = 3;
  EXPECT_EQ(RunMulti(page, prm, cim), IMG_FLT_ERR_UNSUPPORTED);
  EXPECT_EQ(page.t.buffer, before);
  // Colour operations need colour.
  TestImage grey = MakeImage(40, 30, 8);
  cim = RedToWhite(COLOR_CONVERT);
  HUX_IMG_FILTER_PARAM* prms[] = {&prm};
  CIM_INFO* cims[] = {&cim};
  HUX_IMG_INF out{};
  EXPECT_EQ(HUX_ImgFlt_Execute_Multi(&grey.inf, prms, cims, &out, 1), IMG_FLT_ERR_UNSUPPORTED);
  EXPECT_EQ(out.hOutBuff, nullptr);
}

// Red 60 x 60, blue 40 x 40, green 20 x 20 areas; candidates red, blue,
// green; entries convert each to white.
CIM_INFO ThreeColours(uint8_t kind) {
  CIM_INFO cim{};
  cim.mngKind = kind;
  cim.dstClrIndexInfoNum = 3;
  cim.srcColor[0] = {340, 80, 80, 20, 255, 255};
  cim.srcColor[1] = {200, 80, 80, 260, 255, 255};
  cim.srcColor[2] = {90, 80, 80, 150, 255, 255};
  for (uint8_t i = 0; i < 3; ++i) {
    cim.dstClrIndexInfo[i].srcClrIndexNum = 1;
    cim.dstClrIndexInfo[i].srcClrIndexNo[0] = i;
    cim.jdgClrIndexNo[i] = i;
  }
  cim.dstColor[0] = {0, 0, 255};
  return cim;
}

TEST(CimJudge, TheDominantOfThreeColoursIsJudgedAndConverted) {
  struct Case {
    uint8_t kind;
    uint32_t validPixels, lead;
    int16_t judged;
    bool redWhite;
  } cases[] = {
      {COLOR_JUDGE_CONVERT, 100, 100, 0, true},  // red wins, only red converted
      {COLOR_JUDGE, 100, 100, 0, false},         // judgement alone changes nothing
      {COLOR_JUDGE_CONVERT, 5000, 0, -1, false}, // too few pixels: nothing
      {COLOR_JUDGE_CONVERT, 0, 3000, -1, false}, // lead too small
  };
  for (const Case& c : cases) {
    Page page;
    page.Rect(10, 10, 70, 70, 220, 20, 20);
    page.Rect(100, 10, 140, 50, 20, 40, 200);
    page.Rect(200, 10, 220, 30, 20, 200, 40);
    CIM_INFO cim = ThreeColours(c.kind);
    cim.jdgValidPixel = c.validPixels;
    cim.jdgDiffPixel1st2nd = c.lead;
    const CIM_INFO original = cim;
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    ASSERT_EQ(RunMulti(page, prm, cim), 0);
    EXPECT_EQ(cim.outJudgedClNo, c.judged);
    EXPECT_EQ(page.At(40, 40), c.redWhite ? (std::array<uint8_t, 3>{255, 255, 255}) : (std::array<uint8_t, 3>{220, 20, 20}));
    EXPECT_EQ(page.At(120, 30), (std::array<uint8_t, 3>{20, 40, 200}));
    // Only outJudgedClNo changed in the record.
    CIM_INFO back = cim;
    back.outJudgedClNo = original.outJudgedClNo;
    EXPECT_EQ(std::memcmp(&back, &original, sizeof back), 0);
  }
  // The counting area: only the blue square inside it.
  Page page;
  page.Rect(10, 10, 70, 70, 220, 20, 20);
  page.Rect(100, 10, 140, 50, 20, 40, 200);
  CIM_INFO cim = ThreeColours(COLOR_JUDGE);
  cim.judgeRect = {90 * 254 / 200, 0, 0, 0};
  EXPECT_EQ(cim::JudgeColour(page.t.inf, cim), 1);
}

// Dropout table entry: hues in 256ths of 60 degrees.
void PutEntry(uint8_t* table, int i, uint16_t hLow, uint16_t hHigh, uint8_t sLow, uint8_t sHigh, uint8_t vLow, uint8_t vHigh) {
  uint8_t* e = table + 8 * i;
  e[0] = static_cast<uint8_t>(hLow), e[1] = static_cast<uint8_t>(hLow >> 8);
  e[2] = static_cast<uint8_t>(hHigh), e[3] = static_cast<uint8_t>(hHigh >> 8);
  e[4] = sLow, e[5] = sHigh, e[6] = vLow, e[7] = vHigh;
}

TEST(CimDropout, BlueInkDroppedOrKeptBlackTextStays) {
  struct Case {
    int keep, level;
    bool dib;
    uint8_t blue, text, paper;
  } cases[] = {
      {0, 0, false, 255, 10, 250},  // blue ink white, the rest its grey
      {1, 0, false, 52, 255, 255},  // only the blue ink, as grey
      {0, 0, true, 255, 10, 250},
      {0, 200, false, 200, 10, 200},  // dropped to the level; bright paper never listed, but not kept either
  };
  for (const Case& c : cases) {
    Page page;
    page.Rect(20, 20, 380, 40, 10, 10, 10);
    page.Rect(20, 100, 200, 140, 20, 40, 200);
    TestImage& t = page.t;
    TestImage dibImage;
    HUX_IMG_INF* inf = &t.inf;
    if (c.dib) {
      dibImage = MakeImage(kW, kH, 24, true);
      std::memcpy(dibImage.Rows(), t.Rows(), size_t{Stride(kW, 24)} * kH);
      inf = &dibImage.inf;
    }
    uint8_t table[48] = {};
    PutEntry(table, 2, 200 * 256 / 60, 260 * 256 / 60, 80, 255, 80, 255);  // blue, after two skipped entries
    ASSERT_EQ(ImgFltMcdColor2Gray(inf, c.keep, table, c.level), 0);
    EXPECT_EQ(inf->bitsPixel, 8);
    const uint8_t* rows = c.dib ? dibImage.Rows() + 1024 : t.Rows();
    const uint32_t stride = Stride(kW, 8);
    EXPECT_EQ(rows[size_t{120} * stride + 50], c.blue);
    EXPECT_EQ(rows[size_t{30} * stride + 50], c.text);
    if (c.level == 0) {
      EXPECT_EQ(rows[size_t{250} * stride + 50], c.paper);
    }
    if (c.dib) {
      EXPECT_EQ(dibImage.buffer[14], 8);           // bit count
      EXPECT_EQ(dibImage.buffer[40 + 4 * 77], 77);  // grey palette
      EXPECT_EQ(GetLE32(dibImage.buffer.data() + 32), 256u);
    }
  }
}

TEST(CimDropout, RedRangeWrapsAndBadImagesAreRefused) {
  Page page = StampPage();
  uint8_t table[48] = {};
  PutEntry(table, 0, 1451, 86, 80, 255, 80, 255);  // 340 ... 20 degrees
  ASSERT_EQ(ImgFltMcdColor2Gray(&page.t.inf, 0, table, 0), 0);
  const uint32_t stride = Stride(kW, 8);
  EXPECT_EQ(page.t.Rows()[size_t{150} * stride + 295], 255);
  EXPECT_EQ(page.t.Rows()[size_t{150} * stride + 294], 255);
  EXPECT_EQ(page.t.Rows()[size_t{30} * stride + 100], 10);

  TestImage grey = MakeImage(10, 10, 8);
  EXPECT_EQ(ImgFltMcdColor2Gray(&grey.inf, 0, table, 0), IMG_FLT_ERR_DROPOUT);
  TestImage tiny = MakeImage(2, 2, 24, true);  // no room for the grey palette
  const std::vector<uint8_t> before = tiny.buffer;
  EXPECT_EQ(ImgFltMcdColor2Gray(&tiny.inf, 0, table, 0), IMG_FLT_ERR_DROPOUT);
  EXPECT_EQ(tiny.buffer, before);
  EXPECT_EQ(ImgFltMcdColor2Gray(&page.t.inf, 0, nullptr, 0), IMG_FLT_ERR_UNSUPPORTED);
  EXPECT_EQ(ImgFltMcdColor2Gray(nullptr, 0, table, 0), IMG_FLT_ERR_UNSUPPORTED);
}

}  // namespace
}  // namespace imgflt::test
