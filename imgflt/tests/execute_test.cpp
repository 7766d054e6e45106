// The execute exports on real pixels: row order around the filters, the
// memory conventions (hOutBuff blocks, DIB headers, palettes, resolution),
// the multi-output entry, refusals before any pixel changes, and the steps
// whose families this build does not have.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "interface/execute.h"
#include "interface/srgb.h"

namespace imgflt::test {
namespace {

// A W x H 8-bit page with a distinct value per pixel.
TestImage NumberedPage(uint32_t w, uint32_t h, bool dib = false) {
  TestImage t = MakeImage(w, h, 8, dib);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) t.Row(y)[x] = static_cast<uint8_t>(1 + y * w + x);
  return t;
}

// Rows (used bytes only) of an 8-bit image block.
std::vector<std::vector<uint8_t>> Rows8(const uint8_t* rows, uint32_t w, uint32_t h) {
  std::vector<std::vector<uint8_t>> out;
  for (uint32_t y = 0; y < h; ++y) out.emplace_back(rows + size_t{y} * Stride(w, 8), rows + size_t{y} * Stride(w, 8) + w);
  return out;
}

// The pixels of a result delivered in hOutBuff.
std::vector<std::vector<uint8_t>> ResultRows(const HUX_IMG_INF& inf) {
  EXPECT_EQ(inf.outBuffKind, IMG_FLT_MEMAREA_NEW);
  auto* base = static_cast<uint8_t*>(GlobalLock(inf.hOutBuff));
  EXPECT_NE(base, nullptr);
  uint32_t prefix = inf.dataDIB == IMG_FLT_ON ? 40 + 1024 : 0;
  auto rows = Rows8(base + prefix, inf.dwWidth, inf.dwHeight);
  GlobalUnlock(inf.hOutBuff);
  return rows;
}

// The fixture pages are 5 x 3, so the turned result is 3 x 5 and each output row is one page
// column read from top to bottom: output row 0 is column 4, which holds 5, 10, 15.
TEST(Execute, QuarterTurnRespectsTheCallersRowOrder) {
  const uint32_t w = 5, h = 3;
  TestImage page = NumberedPage(w, h);
  // P keeps the page's logical rows in top-down order, which is the reference for both passes of
  // the loop below.
  auto P = Rows8(page.Rows(), w, h);
  // A 90-degree turn makes output row j from page column W-1-j, top to bottom.
  std::vector<std::vector<uint8_t>> turned(w, std::vector<uint8_t>(h));
  // turned is indexed [output row][output column]; with w = 5, turned[1] = {P[0][3], P[1][3],
  // P[2][3]} = {4, 9, 14}.
  for (uint32_t j = 0; j < w; ++j)
    for (uint32_t i = 0; i < h; ++i) turned[j][i] = P[i][w - 1 - j];

  for (bool turnover : {false, true}) {
    SCOPED_TRACE(turnover ? "rows bottom-up" : "rows top-down");
    TestImage t = NumberedPage(w, h);
    if (turnover) {
      // In the bottom-up pass, memory row y holds logical row h-1-y, so the flag alone tells the
      // step that the picture is the same one.
      for (uint32_t y = 0; y < h; ++y) std::memcpy(t.Row(y), P[h - 1 - y].data(), w);
      t.inf.dataUpDown = IMG_FLT_UPDOWN_TURNOVER;
    }
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.rotAngle = 9000;
    ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
    // The step keeps the caller's row order and only changes the pixels and the sizes.
    EXPECT_EQ(t.inf.dataUpDown, turnover ? IMG_FLT_UPDOWN_TURNOVER : IMG_FLT_UPDOWN_NORMAL);
    ASSERT_EQ(t.inf.dwWidth, h);
    ASSERT_EQ(t.inf.dwHeight, w);
    auto got = ResultRows(t.inf);
    // Result rows come back in memory order, so they are reversed here to read them top-down like
    // the reference.
    if (turnover) std::reverse(got.begin(), got.end());
    EXPECT_EQ(got, turned);
    // GlobalFree returns null on success, so this check also shows that the handle was a live
    // block owned by the caller.
    EXPECT_EQ(GlobalFree(t.inf.hOutBuff), nullptr);
  }
}

TEST(Execute, InPlaceStepsKeepTheResultInTheCallersBuffer) {
  TestImage t = NumberedPage(6, 4);
  auto before = Rows8(t.Rows(), 6, 4);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.invert = IMG_FLT_ON;
  prm.flip_H = IMG_FLT_ON;
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  // Both steps work in the caller's block, so no hOutBuff block is made and the result stays where
  // the page was.
  EXPECT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);
  auto after = Rows8(t.Rows(), 6, 4);
  // The complement of a byte does not depend on its position, so invert-then-mirror and
  // mirror-then-invert both give ~before[y][5-x].
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(after[y][x], static_cast<uint8_t>(~before[y][5 - x]));
}

TEST(Execute, RotatedDibGetsAFreshHeaderAndPaletteInHOutBuff) {
  TestImage t = NumberedPage(30, 10, true);
  t.inf.imgDpiX = 200;
  t.inf.imgDpiY = 300;
  // A palette of our own, to see that the result keeps it.
  for (int i = 0; i < 256; ++i) t.buffer[40 + 4 * i + 3] = static_cast<uint8_t>(255 - i);
  const std::vector<uint8_t> original = t.buffer;
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.rotAngle = 27000;
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  // The turn writes into a new block, so the caller's header, palette and rows must still equal
  // the snapshot.
  EXPECT_EQ(t.buffer, original) << "the caller's block is left alone";
  ASSERT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_NEW);
  EXPECT_EQ(t.inf.dwWidth, 10u);
  EXPECT_EQ(t.inf.dwHeight, 30u);
  // A quarter turn swaps the two resolutions along with the two sizes.
  EXPECT_EQ(t.inf.imgDpiX, 300u);
  EXPECT_EQ(t.inf.imgDpiY, 200u);
  // A 10-pixel 8-bit row takes 12 bytes once rounded to 4, so the 30 rows need 360 bytes after the
  // 40-byte header and the 1024-byte palette.
  ASSERT_GE(GlobalSize(t.inf.hOutBuff), size_t{40 + 1024 + 12 * 30});
  auto* dib = static_cast<uint8_t*>(GlobalLock(t.inf.hOutBuff));
  ASSERT_NE(dib, nullptr);
  // The result header is rebuilt with the new size (10 x 30) and keeps 8 bits per pixel at offset
  // 14.
  EXPECT_EQ(GetLE32(dib), 40u);
  EXPECT_EQ(GetLE32(dib + 4), 10u);
  EXPECT_EQ(GetLE32(dib + 8), 30u);
  EXPECT_EQ(dib[14], 8);
  // The +127 rounds to the nearest pixel per metre: (3000000 + 127) / 254 = 11811, and the swapped
  // Y side gives (2000000 + 127) / 254 = 7874.
  EXPECT_EQ(GetLE32(dib + 24), (300u * 10000 + 127) / 254);  // pixels per metre
  EXPECT_EQ(GetLE32(dib + 28), (200u * 10000 + 127) / 254);
  // The palette is copied from the caller's block, including the marker bytes set above.
  EXPECT_EQ(std::memcmp(dib + 40, original.data() + 40, 1024), 0);
  GlobalUnlock(t.inf.hOutBuff);
  EXPECT_EQ(GlobalFree(t.inf.hOutBuff), nullptr) << "the caller frees the result";
}

TEST(Execute, ResolutionChangeUpdatesSizeAndHeader) {
  TestImage t = NumberedPage(40, 20, true);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  // The expected sizes are half the page's, so the page starts at twice 100 dpi.
  prm.chgResolution = 100;
  ASSERT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 0);
  EXPECT_EQ(t.inf.outBuffKind, IMG_FLT_MEMAREA_ORGN);
  EXPECT_EQ(t.inf.dwWidth, 20u);
  EXPECT_EQ(t.inf.dwHeight, 10u);
  EXPECT_EQ(t.inf.imgDpiX, 100u);
  // The step works in place, so the caller's own DIB header gets the new size.
  EXPECT_EQ(GetLE32(t.buffer.data() + 4), 20u);
  EXPECT_EQ(GetLE32(t.buffer.data() + 8), 10u);
  // (100 * 10000 + 127) / 254 = 3937 pixels per metre.
  EXPECT_EQ(GetLE32(t.buffer.data() + 24), 3937u);
}

TEST(Execute, RefusedRecordChangesNoPixel) {
  for (bool turnover : {false, true}) {
    SCOPED_TRACE(turnover ? "bottom-up" : "top-down");
    // The page is 4-bit, and both row orders must be refused before anything is written.
    TestImage t = MakeImage(33, 7, 4);
    if (turnover) t.inf.dataUpDown = IMG_FLT_UPDOWN_TURNOVER;
    const std::vector<uint8_t> original = t.buffer;
    HUX_IMG_FILTER_PARAM prm = NothingRecord();
    prm.binaryMode = IMG_FLT_HALFTONE;
    prm.invert = IMG_FLT_ON;
    EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), IMG_FLT_ERR_HALFTONE);
    // The snapshot comparison covers every byte, so no partial step may have run.
    EXPECT_EQ(t.buffer, original);
    prm.binaryMode = IMG_FLT_THRESHOLD;
    // With the same record switched to a fixed threshold, the check accepts it, which ties the
    // refusal to the halftone choice alone.
    EXPECT_EQ(ExportCheckParam(&t.inf, &prm, IMG_FLT_MASK_EXECUTE), 0) << "fixed threshold is accepted";
  }
}

TEST(Execute, NullAndUnaddressableArgumentsAreRefused) {
  TestImage t = MakeImage(8, 8, 8);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  EXPECT_EQ(HUX_ImgFlt_Execute(nullptr, &prm), 12);
  EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, nullptr), 12);
  // An 8 x 8 page at 8 bits needs 64 bytes of rows, so a 63-byte block claimed as the current
  // result is too small to address.
  HGLOBAL small = GlobalAlloc(GHND, 63);
  t.inf.outBuffKind = IMG_FLT_MEMAREA_NEW;
  t.inf.hOutBuff = small;
  t.inf.dataUpDown = IMG_FLT_UPDOWN_TURNOVER;
  prm.invert = IMG_FLT_ON;
  EXPECT_EQ(HUX_ImgFlt_Execute(&t.inf, &prm), 12);
  // The handle is neither freed nor replaced on refusal, so the test frees it itself.
  EXPECT_EQ(t.inf.hOutBuff, small) << "a refused claim is left to its owner";
  GlobalFree(small);
}

TEST(ReversUpBottom, SwapsRowsOfTheCurrentImage) {
  // Heights 1, 2 and 5 cover a single row that stays put, one swap, and an odd count whose middle
  // row stays.
  for (uint32_t h : {1u, 2u, 5u}) {
    SCOPED_TRACE(h);
    TestImage t = NumberedPage(3, h, true);
    auto before = Rows8(t.Rows(), 3, h);
    ASSERT_EQ(ImgFltReversUpBottom(&t.inf), 0);
    auto after = Rows8(t.Rows(), 3, h);
    std::reverse(before.begin(), before.end());
    EXPECT_EQ(after, before);
  }
  // An image that lives in hOutBuff is reversed there.
  TestImage t = NumberedPage(3, 2);
  // The block holds two 3-byte rows padded to 4, so reversing it must swap whole padded rows.
  HGLOBAL h = GlobalAlloc(GHND, 8);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  std::memcpy(p, "abc\0def\0", 8);
  GlobalUnlock(h);
  t.inf.outBuffKind = IMG_FLT_MEMAREA_NEW;
  t.inf.hOutBuff = h;
  // Because outBuffKind says NEW, the rows in hOutBuff are reversed and the page's own rows are
  // left as they were.
  ASSERT_EQ(ImgFltReversUpBottom(&t.inf), 0);
  p = static_cast<uint8_t*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "def\0abc\0", 8), 0);
  GlobalUnlock(h);
  GlobalFree(h);
  EXPECT_EQ(ImgFltReversUpBottom(nullptr), 12);
}

TEST(ExecuteMulti, EveryOutputIsAHandleEvenWhenNothingChangedItsSize) {
  for (bool turnover : {false, true}) {
    SCOPED_TRACE(turnover ? "bottom-up" : "top-down");
    TestImage src = NumberedPage(7, 5, true);
    if (turnover) src.inf.dataUpDown = IMG_FLT_UPDOWN_TURNOVER;
    const std::vector<uint8_t> original = src.buffer;
    HUX_IMG_FILTER_PARAM plain = NothingRecord(), inverted = NothingRecord(), turned = NothingRecord();
    inverted.invert = IMG_FLT_ON;
    turned.rotAngle = 18000;
    HUX_IMG_FILTER_PARAM* prms[] = {&plain, &inverted, &turned};
    HUX_IMG_INF outs[3];
    // Filling the outputs with 0xAB makes any field that the call leaves unwritten show up as a
    // mismatch.
    std::memset(outs, 0xAB, sizeof outs);
    ASSERT_EQ(HUX_ImgFlt_Execute_Multi(&src.inf, prms, nullptr, outs, 3), 0);
    // Every output gets its own block, so the source buffer stays byte for byte the same.
    EXPECT_EQ(src.buffer, original);
    auto srcRows = Rows8(src.Rows(), 7, 5);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(outs[i].outBuffKind, IMG_FLT_MEMAREA_NEW);
      // Outputs live only in hOutBuff, so pOrgImg is cleared rather than left pointing at the
      // source.
      EXPECT_EQ(outs[i].pOrgImg, nullptr);
      EXPECT_EQ(outs[i].dataUpDown, src.inf.dataUpDown);
      EXPECT_EQ(outs[i].reserved32[0], src.inf.reserved32[0]);
      ASSERT_NE(outs[i].hOutBuff, nullptr);
      auto rows = ResultRows(outs[i]);
      for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x) {
          // Output 0 is a copy, output 1 is the complement, and output 2 is a half turn; a half
          // turn maps memory row 4-y to row y in either row order, so one formula covers both
          // passes.
          uint8_t expected = i == 0 ? srcRows[y][x]
                             : i == 1 ? static_cast<uint8_t>(~srcRows[y][x])
                                      : srcRows[4 - y][6 - x];
          ASSERT_EQ(rows[y][x], expected) << x << "," << y;
        }
      EXPECT_EQ(GlobalFree(outs[i].hOutBuff), nullptr);
    }
  }
}

TEST(ExecuteMulti, SharedGeometryRunsOnceOnTheSource) {
  TestImage src = NumberedPage(40, 20);
  HUX_IMG_FILTER_PARAM first = NothingRecord(), second = NothingRecord();
  // The shared resampling changes the source itself, which is why src.inf.dwWidth is checked below
  // as well as the outputs.
  first.chgResolution = 100;  // shared: the source is resampled once
  first.flip_H = IMG_FLT_ON;  // per output
  // Only the first record's resolution change is run; the second output still comes out at 100 dpi
  // and 20 pixels wide.
  second.chgResolution = 50;  // per output: not a step of the outputs
  HUX_IMG_FILTER_PARAM* prms[] = {&first, &second};
  HUX_IMG_INF outs[2]{};
  ASSERT_EQ(HUX_ImgFlt_Execute_Multi(&src.inf, prms, nullptr, outs, 2), 0);
  EXPECT_EQ(src.inf.dwWidth, 20u);
  for (const HUX_IMG_INF& o : outs) {
    EXPECT_EQ(o.dwWidth, 20u);
    EXPECT_EQ(o.imgDpiX, 100u);
  }
  auto a = ResultRows(outs[0]), b = ResultRows(outs[1]);
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 20; ++x) EXPECT_EQ(a[y][x], b[y][19 - x]);
  for (const HUX_IMG_INF& o : outs) GlobalFree(o.hOutBuff);
}

TEST(ExecuteMulti, AFailingOutputFreesEveryOutput) {
  TestImage src = NumberedPage(7, 5);
  HUX_IMG_FILTER_PARAM ok = NothingRecord(), failing = NothingRecord();
  failing.flip_H = IMG_FLT_ON;
  HUX_IMG_FILTER_PARAM* prms[] = {&ok, &ok, &failing};
  HUX_IMG_INF outs[3]{};
  RecordingSteps steps;
  HGLOBAL firstOutput = nullptr;
  steps.failAt = Step::Mirror;
  steps.failCode = IMG_FLT_ERR_MEMORY;
  // The callback runs at the failing Mirror step, when output 0 has already been made, and saves
  // its handle so the test can check it after the cleanup.
  steps.act = [&](Step step, StepCall&) {
    if (step == Step::Mirror) firstOutput = outs[0].hOutBuff;
  };
  EXPECT_EQ(ExecuteMulti(&src.inf, prms, nullptr, outs, 3, steps), IMG_FLT_ERR_MEMORY);
  ASSERT_NE(firstOutput, nullptr);
  // GlobalSize reports 0 for a handle that has been freed, which shows the earlier output's block
  // was released.
  EXPECT_EQ(GlobalSize(firstOutput), 0u) << "freed (no longer a known handle)";
  for (const HUX_IMG_INF& o : outs) {
    // Every output is cleared on failure, including ones that had been filled before the failing
    // step.
    EXPECT_EQ(o.pOrgImg, nullptr);
    EXPECT_EQ(o.hOutBuff, nullptr);
  }
}

TEST(ExecuteMulti, MasksOfTheSourceAndTheOutputs) {
  TestImage src = NumberedPage(50, 20);
  HUX_IMG_FILTER_PARAM prm = NothingRecord();
  prm.deskew = IMG_FLT_ON;
  prm.crop = IMG_FLT_ON;
  prm.chgResolution = 100;
  prm.invert = IMG_FLT_ON;
  HUX_IMG_FILTER_PARAM* prms[] = {&prm, &prm};
  HUX_IMG_INF outs[2]{};
  RecordingSteps steps;
  ASSERT_EQ(ExecuteMulti(&src.inf, prms, nullptr, outs, 2, steps), 0);
  // Deskew, crop and the resolution change run once on the source because both records share them;
  // invert runs once per output.
  EXPECT_EQ(steps.Steps(), (std::vector<Step>{Step::Deskew, Step::Crop, Step::ChangeResolution, Step::Invert,
                                               Step::Invert}));
  for (const HUX_IMG_INF& o : outs) GlobalFree(o.hOutBuff);
  // A count of zero with null arrays is accepted as nothing to do.
  EXPECT_EQ(HUX_ImgFlt_Execute_Multi(&src.inf, nullptr, nullptr, nullptr, 0), 0);
  // A positive count with no output array, or a null source, gives 12.
  EXPECT_EQ(HUX_ImgFlt_Execute_Multi(&src.inf, prms, nullptr, nullptr, 2), 12);
  EXPECT_EQ(HUX_ImgFlt_Execute_Multi(nullptr, prms, nullptr, outs, 2), 12);
}

TEST(Srgb, DecodingTableAndItsUse) {
  const auto& table = SrgbDecodeTable();
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[10], 1);     // linear segment: 255 * (10/255) / 12.92
  EXPECT_EQ(table[128], 55);   // 255 * ((128/255 + 0.055) / 1.055)^2.4
  EXPECT_EQ(table[255], 255);
  // The table never decreases, so decoding keeps the order of the input values.
  for (int i = 1; i < 256; ++i) EXPECT_LE(table[i - 1], table[i]);
  // A 5-pixel 24-bit row uses 15 bytes and is 16 bytes long, which is where y * 16 + x comes from;
  // every byte is decoded on its own through the table.
  TestImage t = MakeImage(5, 2, 24);
  const std::vector<uint8_t> before = t.buffer;
  ASSERT_EQ(SrgbDecode(t.inf), 0);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 15; ++x) EXPECT_EQ(t.Row(y)[x], table[before[y * 16 + x]]);
  TestImage one = MakeImage(5, 2, 1);
  // 1-bit images have no bytes to decode per channel and are refused with 12.
  EXPECT_EQ(SrgbDecode(one.inf), 12);
}

}  // namespace
}  // namespace imgflt::test
