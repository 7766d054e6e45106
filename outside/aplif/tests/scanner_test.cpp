// The global object as the program sees it: field offsets of the live
// object, scanner selection, feature checks, the operation table guard and
// the scan hand-over arguments.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"

#include "aplif_test_support.h"

using aplif_test::AplIF;
using aplif_test::kVirtualName;
using aplif_test::g_data;
using aplif_test::g_events;
using aplif_test::g_files;
using aplif_test::RecordPage;
using aplif_test::g_stopAfter;

// The object's layout is checked byte by byte, not through member names. Moving the current
// scanner id away from byte 35368, or moving the value passed as the second argument of
// InitInstanceForVEXO out of the first four bytes, fails here even though member access would
// still compile.
TEST_F(AplIF, TheCurrentScannerIdLivesAtItsFixedOffset) {
  int32_t atOffset = 0;
  // memcpy reads the int32_t from an arbitrary byte offset without relying on its alignment or on
  // pointer aliasing.
  std::memcpy(&atOffset, reinterpret_cast<const unsigned char*>(data) + 35368, sizeof atOffset);
  EXPECT_EQ(atOffset, APL_SCANNER_ID_VIRTUAL_FEEDER);
  ASSERT_EQ(Init(), APLIF_OK);
  const uint32_t owner = 0x1234567u;
  ASSERT_EQ(data->InitInstanceForVEXO("t", owner, 1, 4, 0, jobIni.c_str(), scanIni.c_str()), APLIF_OK);
  uint32_t first = 0;
  std::memcpy(&first, data, sizeof first);
  EXPECT_EQ(first, owner);
}

TEST_F(AplIF, SelectsScannersByNameIgnoringCase) {
  char name[APLIF_NAME_SIZE];
  EXPECT_EQ(data->GetScannerID("virtual SHEET feeder"), APL_SCANNER_ID_VIRTUAL_FEEDER);
  // GetCurScannerName returns the number of characters copied, not a status code.
  EXPECT_EQ(data->GetCurScannerName(name, sizeof name), static_cast<int32_t>(std::strlen(kVirtualName)));
  EXPECT_STREQ(name, kVirtualName);
  // An unknown name and an empty name both report APLIF_ERR_NOT_FOUND; only a null pointer counts
  // as a bad argument.
  EXPECT_EQ(data->GetScannerID("No Such Scanner"), APLIF_ERR_NOT_FOUND);
  EXPECT_EQ(data->GetScannerID(""), APLIF_ERR_NOT_FOUND);
  EXPECT_EQ(data->GetScannerID(nullptr), APLIF_ERR_BAD_ARGUMENT);
  // None of the failed lookups above changed the current scanner.
  EXPECT_EQ(data->curScannerId, APL_SCANNER_ID_VIRTUAL_FEEDER);
  // An 8-byte buffer holds 7 characters and the terminator, so the name is cut to "Virtual" and
  // the result is 7.
  EXPECT_EQ(data->GetCurScannerName(name, 8), 7);
  EXPECT_STREQ(name, "Virtual");
  EXPECT_EQ(data->GetCurScannerName(name, 0), APLIF_ERR_BAD_ARGUMENT);
}

// Answers are 1 or 0, not error codes. For APL_FEATURE_SCAN the options 2 and 16 pass while 3, 32
// and 0 fail. Option -1 passes for both listed features. Feature 7 and the ids 0 and 25 fail
// whatever the option.
TEST_F(AplIF, CheckEnableScannerIdByFeatureAndOption) {
  struct Case {
    int32_t id, feature, option, expected;
  };
  const int32_t v = APL_SCANNER_ID_VIRTUAL_FEEDER;
  const Case cases[] = {
      {v, APL_FEATURE_SCAN, -1, 1},       {v, APL_FEATURE_SCAN, 2, 1},        {v, APL_FEATURE_SCAN, 16, 1},
      {v, APL_FEATURE_SCAN, 3, 0},        {v, APL_FEATURE_SCAN, 32, 0},       {v, APL_FEATURE_SCAN, 0, 0},
      {v, APL_FEATURE_USER_SHEET, -1, 1}, {v, APL_FEATURE_USER_SHEET, 9, 1},  {v, APL_FEATURE_USER_SHEET, 10, 0},
      {v, 7, -1, 0},                      {0, APL_FEATURE_SCAN, -1, 0},       {25, APL_FEATURE_SCAN, -1, 0},
  };
  // Streaming id, feature and option into the message names the failing row.
  for (const Case& c : cases)
    EXPECT_EQ(data->CheckEnableScannerID(c.id, c.feature, c.option), c.expected)
        << c.id << "/" << c.feature << "/" << c.option;
}

TEST(AplIFHeader, ASlotTheLibraryLacksAnswersNotAvailable) {
  // An object whose table ends before GetImageType, as an older library's would.
  CAplIFData* live = aplif_test::Bound();
  ASSERT_NE(live, nullptr);
  APLIF_OPS shorter = *live->ops;
  // offsetof gives the byte count up to GetImageType, so that slot and every later one lies
  // outside the table. CheckDiskFree's refusal below shows it sits after that point, and
  // SetHelpPath's success shows it sits before it.
  shorter.size = static_cast<uint32_t>(offsetof(APLIF_OPS, GetImageType));
  // Value-initialised, so apart from ops every field is zero.
  CAplIFData old{};
  old.ops = &shorter;
  EXPECT_EQ(old.GetImageType(0), APLIF_ERR_NOT_AVAILABLE);
  EXPECT_EQ(old.CheckDiskFree(nullptr), APLIF_ERR_NOT_AVAILABLE);
  EXPECT_EQ(old.SetHelpPath(nullptr), APLIF_OK);  // within the table
  CAplIFData none{};
  // With no table at all, even a call before the cut-off answers APLIF_ERR_NOT_AVAILABLE.
  EXPECT_EQ(none.GetScannerID(kVirtualName), APLIF_ERR_NOT_AVAILABLE);
}

TEST_F(AplIF, ScansTheFeederIntoTheNamedFilesAndAnnouncesEachPage) {
  ASSERT_EQ(Init(), APLIF_OK);
  g_data = data;
  // Three pages in the feeder folder.
  const std::string feeder = dir.File("feeder/");
  std::filesystem::create_directories(feeder);
  zoimg::PageImage page;
  page.width = 200;
  page.height = 100;
  page.bitsPerPixel = 1;
  page.xDpi = page.yDpi = 200;
  page.palette = {0xFFFFFF, 0};
  // A 200-pixel 1-bit row is (200 + 31) / 32 × 4 = 28 bytes. Each byte 0x0F gives four white then
  // four black pixels, since a set bit is black.
  page.pixels.assign(size_t(page.Stride()) * 100, 0x0F);
  // WritePage appends to TIFF files, so the three calls leave one three-page in.tif.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(zoimg::WritePage(feeder + "in.tif", zoimg::TIFF_G4_FAX, page, 75), zoimg::kOk);
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", feeder);
  char folder[APLIF_JOB_FOLDER_SIZE] = "";
  // Nothing runs without a callback and a naming.
  EXPECT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, folder, 1), APLIF_ERR_BAD_ARGUMENT);
  ASSERT_EQ(data->EntryEventFunc(&RecordPage, 0), APLIF_OK);
  // A null callback is refused and leaves the earlier one registered; the events recorded below
  // prove it.
  EXPECT_EQ(data->EntryEventFunc(nullptr, 0), APLIF_ERR_BAD_ARGUMENT);
  const std::string out = dir.File("out/");
  std::filesystem::create_directories(out);
  const EACH_FILETYPE types{0, 0, 2, 2};
  struct Case {
    int32_t multi;
    std::vector<std::string> files;
  } cases[] = {{1, {"doc.tif", "doc.tif", "doc.tif"}}, {0, {"doc0007.tif", "doc0008.tif", "doc0009.tif"}}};
  for (const Case& c : cases) {
    ASSERT_EQ(data->SetScanFileInfoForApl(out.c_str(), "doc", "tif", 0, 0, 4, 7, 2, 0, 0, 0, 75, &types, c.multi),
              APLIF_OK);
    g_events.clear();
    g_files.clear();
    // A scan that empties the feeder returns 0.
    EXPECT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, folder, 1), 0);
    ASSERT_EQ(g_events.size(), 3u) << c.multi;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(g_files[i], out + c.files[i]);
      EXPECT_EQ(g_events[i].pageNumber, int32_t(i + 1));
      EXPECT_EQ(g_events[i].fileReady, 1);
      EXPECT_EQ(g_events[i].fileType, zoimg::TIFF_G4_FAX);
      // Inside one multi-page file pages count up 1, 2, 3; separate files each hold page 1.
      EXPECT_EQ(g_events[i].pageInFile, c.multi ? int32_t(i + 1) : 1);
    }
    EXPECT_EQ(zoimg::GetTotalPage(out + c.files[0]), c.multi ? 3 : 1);
  }
  // A callback that refuses a page stops the batch: a cancelled scan.
  g_events.clear();
  g_files.clear();
  // The callback refuses every page after the first, so the scan returns 1 and only one event is
  // seen. The value is reset afterwards so later scans run to the end.
  g_stopAfter = 1;
  EXPECT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, folder, 1), 1);
  EXPECT_EQ(g_events.size(), 1u);
  g_stopAfter = 0;
  // A replace scan takes one sheet; an unknown mode is refused.
  g_events.clear();
  // Mode 8 with a null folder is accepted and yields exactly one page even though two sheets
  // remain in the feeder.
  EXPECT_EQ(data->ScanExecForVEXO(8, 1, 1, 0, 1, nullptr, 1), 0);
  EXPECT_EQ(g_events.size(), 1u);
  EXPECT_EQ(data->ScanExecForVEXO(3, 0, 1, 0, 1, nullptr, 1), APLIF_ERR_BAD_ARGUMENT);
  // Outside a callback there is no page.
  char file[APLIF_FILE_NAME_SIZE] = "x";
  // GetFileName answers only while a page callback is running; outside one it reports
  // APLIF_ERR_NO_PAGE.
  EXPECT_EQ(data->GetFileName(file, sizeof file), APLIF_ERR_NO_PAGE);
}

// Generated sheets lie skewed on a dark backing: the pages written are
// straightened and cut to the paper, so their corners are paper, not backing.
TEST_F(AplIF, ScannedPagesAreStraightenedAndCutToThePaper) {
  ASSERT_EQ(Init(), APLIF_OK);
  g_data = data;
  const std::string empty = dir.File("empty/");
  std::filesystem::create_directories(empty);
  // The feeder folder is empty, which is the case where the scanner supplies generated sheets.
  testsupport::ScopedEnv feed("VISTEL_FEEDER_DIR", empty);
  ASSERT_EQ(data->EntryEventFunc(&RecordPage, 0), APLIF_OK);
  const EACH_FILETYPE types{0, 0, 2, 2};
  // With multi set, every page lands in <dir>/gen.tif.
  ASSERT_EQ(data->SetScanFileInfoForApl(dir.Path().c_str(), "gen", "tif", 0, 0, 4, 1, 2, 0, 0, 0, 75, &types, 1),
            APLIF_OK);
  g_events.clear();
  g_files.clear();
  char folder[APLIF_JOB_FOLDER_SIZE] = "";
  ASSERT_EQ(data->ScanExecForVEXO(1, 0, 1, 0, 1, folder, 1), 0);
  ASSERT_FALSE(g_events.empty());
  zoimg::PageImage page;
  ASSERT_EQ(zoimg::ReadPage(dir.File("gen.tif"), 1, &page), zoimg::kOk);
  // The dark() count below assumes 1 bit a pixel; any other depth would misread the bytes.
  ASSERT_EQ(page.bitsPerPixel, 1);
  // The black in a 16 × 16 block near each corner, 24 pixels (3 mm) in: the
  // cut may leave a sliver of backing of a few pixels along an edge.
  auto dark = [&](int x0, int y0) {
    int black = 0;
    for (int y = y0; y < y0 + 16; ++y)
      for (int x = x0; x < x0 + 16; ++x)
        black += (page.pixels[size_t(y) * page.Stride() + size_t(x / 8)] >> (7 - x % 8)) & 1;
    return black;
  };
  const int w = page.width, h = page.height;
  // w - 40 is 24 + 16 in from the far edge, so each 16 × 16 block ends 24 pixels before the right
  // or bottom edge. Fewer than 64 of its 256 pixels may be black.
  for (auto [x, y] : {std::pair{24, 24}, {w - 40, 24}, {24, h - 40}, {w - 40, h - 40}})
    EXPECT_LT(dark(x, y), 64) << "corner " << x << "," << y << " of " << w << "x" << h;
}

TEST_F(AplIF, ScanHandOverArgumentsAreChecked) {
  ASSERT_EQ(Init(), APLIF_OK);
  const EACH_FILETYPE types{0, 0, 2, 2};
  // The argument order follows SetScanFileInfoForApl. The name fields stay fixed at "/tmp/", "doc"
  // and "tif", and the middle numbers stay at 1, 5, 5, 5.
  auto info = [&](int32_t overwrite, int32_t fileType, int32_t digits, int32_t initial, int32_t quality,
                  const EACH_FILETYPE* t, int32_t multi) {
    return data->SetScanFileInfoForApl("/tmp/", "doc", "tif", overwrite, fileType, digits, initial, 1, 5, 5, 5,
                                       quality, t, multi);
  };
  // This valid baseline makes each refusal below come from the one argument changed.
  EXPECT_EQ(info(0, 0, 3, 1, 75, &types, 0), APLIF_OK);
  // fileType -1, digits 0, initial 0 and quality 1 are all accepted together with multi 1.
  EXPECT_EQ(info(0, -1, 0, 0, 1, &types, 1), APLIF_OK);
  EXPECT_EQ(info(2, 0, 3, 1, 75, &types, 0), APLIF_ERR_BAD_ARGUMENT);
  EXPECT_EQ(info(0, 4, 3, 1, 75, &types, 0), APLIF_ERR_BAD_ARGUMENT);
  EXPECT_EQ(info(0, 0, 8, 1, 75, &types, 0), APLIF_ERR_BAD_ARGUMENT);
  // Initial 10000000 is refused with digits 3.
  EXPECT_EQ(info(0, 0, 3, 10000000, 75, &types, 0), APLIF_ERR_BAD_ARGUMENT);
  EXPECT_EQ(info(0, 0, 3, 1, 0, &types, 0), APLIF_ERR_BAD_ARGUMENT);
  EXPECT_EQ(info(0, 0, 3, 1, 75, nullptr, 0), APLIF_ERR_BAD_ARGUMENT);
  const EACH_FILETYPE badTypes{0, 0, 9, 2};
  // A bad third entry in the per-type table is enough to refuse the call.
  EXPECT_EQ(info(0, 0, 3, 1, 75, &badTypes, 0), APLIF_ERR_BAD_ARGUMENT);

  APL_CSTM_INF widths{10, 10, 10, 10, 0, 0, 0, 4318};
  EXPECT_EQ(data->SetCustomizeInfo(&widths), APLIF_OK);
  widths.shadowTop = -1;
  int32_t status = 0;
  // The optional status output receives the same code as the return value.
  EXPECT_EQ(data->SetCustomizeInfo(&widths, &status), APLIF_ERR_BAD_ARGUMENT);
  EXPECT_EQ(status, APLIF_ERR_BAD_ARGUMENT);
  EXPECT_EQ(data->SetCustomizeInfo(nullptr), APLIF_ERR_BAD_ARGUMENT);
}
