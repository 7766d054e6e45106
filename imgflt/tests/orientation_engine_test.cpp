// Automatic orientation with the real engine (ocrmng.so on Tesseract's
// OSD): a table of text pages at 200 and 300 dpi in 1 bit, grey and colour,
// turned by 0, 90, 180 and 270 degrees, comes back upright through
// HUX_ImgFlt_Execute; a page of two lines may say "no orientation" but is
// never turned wrongly; the engine without its data gives 27; the locales
// it answers follow the installed data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "fixtures.h"
#include "testsupport/temp_env.h"
#include "text_page.h"
#include "tuning/orientation.h"

namespace imgflt {
namespace {

using test::GreyPage;
using test::NothingRecord;

// Leaves no engine behind for the next test (each test may choose its own).
class RealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ImgFltIdrTerminate();
    orientation::SetEngineLibraryName({});
  }
  void TearDown() override { ImgFltIdrTerminate(); }
};

HUX_IMG_INF Describe(std::vector<uint8_t>& rows, const GreyPage& p, uint8_t bits) {
  HUX_IMG_INF inf{};
  inf.pOrgImg = rows.data();
  inf.dwWidth = p.width;
  inf.dwHeight = p.height;
  inf.bitsPixel = bits;
  inf.orderRGB = IMG_FLT_COLOR_BGR;
  inf.inLineAlign = inf.outLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  inf.imgDpiX = inf.imgDpiY = p.dpi;
  return inf;
}

HUX_IMG_FILTER_PARAM OrientationRecord(uint32_t lcid = 1033) {
  HUX_IMG_FILTER_PARAM prm = NothingRecord(9);
  prm.autoOrientation = IMG_FLT_ON;
  prm.orientationLcid = lcid;
  return prm;
}

// The result's rows (hOutBuff when the page was turned).
std::vector<uint8_t> ResultRows(const HUX_IMG_INF& inf) {
  const size_t bytes = size_t{(inf.bitsPixel * inf.dwWidth + 31) / 32 * 4} * inf.dwHeight;
  if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(inf.hOutBuff));
    std::vector<uint8_t> out(p, p + bytes);
    GlobalUnlock(inf.hOutBuff);
    return out;
  }
  const auto* p = static_cast<const uint8_t*>(inf.pOrgImg);
  return {p, p + bytes};
}

struct Outcome {
  int32_t rc = -1;
  uint16_t detected = 0;
  int32_t idrError = 0;
  bool upright = false;
};

// Runs the pipeline on `turned` (the page in `bits`) and compares the
// result with `expected` (the upright page's rows).
Outcome RunRows(const GreyPage& turned, uint8_t bits, const std::vector<uint8_t>& expected, uint32_t lcid = 1033) {
  std::vector<uint8_t> rows = test::PageRows(turned, bits);
  HUX_IMG_INF inf = Describe(rows, turned, bits);
  HUX_IMG_FILTER_PARAM prm = OrientationRecord(lcid);
  Outcome o;
  o.rc = HUX_ImgFlt_Execute(&inf, &prm);
  o.detected = prm.detectedAngle;
  o.idrError = prm.idrError;
  if (o.rc == 0) o.upright = ResultRows(inf) == expected;
  if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW) GlobalFree(inf.hOutBuff);
  return o;
}

Outcome RunPage(const GreyPage& upright, int quarters, uint8_t bits, uint32_t lcid = 1033) {
  return RunRows(test::TurnClockwise(upright, quarters), bits, test::PageRows(upright, bits), lcid);
}

// The angle that turns a page turned clockwise by `quarters` back.
uint16_t Expected(int quarters) { return static_cast<uint16_t>(9000 * quarters); }

TEST_F(RealEngine, TurnedTextPagesComeBackUpright) {
  int right = 0, asked = 0;
  std::string table;
  for (uint32_t dpi : {200u, 300u}) {
    // A6 pages full of 10 point text: about 23 lines.
    // (The 1-bit pages are the same text thresholded: they are refused
    // before anything looks at them.)
    const GreyPage grey = test::RenderTextPage(dpi, 105, 148, 40, 10, false, static_cast<int>(dpi));
    ASSERT_GT(grey.width, 0u) << "DejaVu Sans is missing";
    const std::vector<uint8_t> expected8 = test::PageRows(grey, 8), expected24 = test::PageRows(grey, 24);
    for (int q = 0; q < 4; ++q) {
      const GreyPage turned = test::TurnClockwise(grey, q);
      for (uint8_t bits : {uint8_t{1}, uint8_t{8}, uint8_t{24}}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, " << int{bits} << " bit, turned " << 90 * q);
        const Outcome o = RunRows(turned, bits, bits == 24 ? expected24 : expected8);
        char line[128];
        std::snprintf(line, sizeof line, "  %3u dpi %2d bit %3d deg: rc %2d detected %5u %s\n", dpi, bits, 90 * q, o.rc,
                      o.detected, o.upright ? "upright" : "-");
        table += line;
        if (bits == 1) {
          // Orientation needs grey or colour: a 1-bit page is refused.
          EXPECT_EQ(o.rc, IMG_FLT_ERR_UNSUPPORTED);
          continue;
        }
        ++asked;
        EXPECT_EQ(o.rc, 0);
        EXPECT_EQ(o.detected, Expected(q));
        EXPECT_TRUE(o.upright);
        if (o.rc == 0 && o.detected == Expected(q) && o.upright) ++right;
      }
    }
  }
  std::printf("%sorientation table: %d of %d grey and colour pages right (1-bit pages are refused with 12)\n",
              table.c_str(), right, asked);
  EXPECT_EQ(right, asked);
}

TEST_F(RealEngine, APageOfTwoLinesIsNeverTurnedWrongly) {
  const GreyPage page = test::RenderTextPage(200, 105, 148, 2, 10, false);
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(90 * q);
    const Outcome o = RunPage(page, q, 8);
    ASSERT_EQ(o.rc, 0);
    EXPECT_TRUE(o.detected == Expected(q) || o.detected == orientation::kNoAngle) << o.detected;
  }
}

TEST_F(RealEngine, BlankAndTinyPagesHaveNoOrientation) {
  GreyPage blank;
  blank.dpi = 200;
  blank.width = 800;
  blank.height = 1100;
  blank.pixels.assign(size_t{800} * 1100, 255);
  Outcome o = RunPage(blank, 0, 8);
  EXPECT_EQ(o.rc, 0);
  EXPECT_EQ(o.detected, orientation::kNoAngle);
  EXPECT_TRUE(o.upright) << "a page without orientation is not turned";

  GreyPage tiny = blank;
  tiny.width = tiny.height = 10;
  tiny.pixels.assign(100, 0);
  o = RunPage(tiny, 0, 24);
  EXPECT_EQ(o.rc, 0);
  EXPECT_EQ(o.detected, orientation::kNoAngle);
}

TEST_F(RealEngine, EngineWithoutOsdDataCannotWork) {
  testsupport::TempDir empty;
  testsupport::ScopedEnv data("TESSDATA_PREFIX", empty.Path());
  const GreyPage page = test::RenderTextPage(200, 105, 148, 40, 10, false);
  const Outcome o = RunPage(page, 2, 8);
  EXPECT_EQ(o.rc, IMG_FLT_ERR_IDR_LOAD);
  EXPECT_EQ(o.idrError, 65542) << "the engine's data code is kept";
  uint32_t lcids[20];
  std::memset(lcids, 0xAB, sizeof lcids);
  EXPECT_EQ(ImgFltIdrGetLcId(lcids), 0);
  for (uint32_t v : lcids) EXPECT_EQ(v, 0u);
}

TEST_F(RealEngine, LocalesFollowTheInstalledOsdData) {
  const bool osd = std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/osd.traineddata");
  ASSERT_TRUE(osd) << "tesseract-ocr-osd is not installed";
  uint32_t lcids[20];
  // Debian's osd.traineddata covers the scripts of all eleven locales.
  ASSERT_EQ(ImgFltIdrGetLcId(lcids), 11);
  const uint32_t order[] = {1041, 1033, 1036, 1031, 1040, 1042, 1049, 1034, 1046, 2052, 1028};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(lcids[i], order[i]);
  for (int i = 11; i < 20; ++i) EXPECT_EQ(lcids[i], 0u);

  // A data folder whose OSD knows Latin only: the Latin locales remain.
  testsupport::TempDir folder;
  const std::string path = folder.File("osd.traineddata");
  {
    const std::string unicharset = "3\nNULL 0 Common 0\na 3 0,255,0,255 Latin 1 0 1 a\nb 3 0,255,0,255 Latin 2 0 2 b\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const int32_t entries = 2;
    const int64_t offsets[2] = {-1, 4 + 16};
    std::fwrite(&entries, 4, 1, f);
    std::fwrite(offsets, 8, 2, f);
    std::fwrite(unicharset.data(), 1, unicharset.size(), f);
    std::fclose(f);
  }
  testsupport::ScopedEnv data("TESSDATA_PREFIX", folder.Path());
  ASSERT_EQ(ImgFltIdrGetLcId(lcids), 6);
  const uint32_t latin[] = {1033, 1036, 1031, 1040, 1034, 1046};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lcids[i], latin[i]);
  // Japanese is not supported there: setting it fails the step with 27.
  const GreyPage page = test::RenderTextPage(200, 105, 148, 40, 10, false);
  const Outcome o = RunPage(page, 0, 8, 1041);
  EXPECT_EQ(o.rc, IMG_FLT_ERR_IDR_LOAD);
  EXPECT_EQ(o.idrError, 513);
}

}  // namespace
}  // namespace imgflt
