// What a scan makes of the sheets under a scan setting's image processing
// and a job's division: depths, companion files, dropped blank sheets,
// rotation, the files a job divides into and a job continued.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZoImgFileIO.h"
#include "platform/message_box.h"

#include "aplif_test_support.h"

using aplif_test::AplIF;
using aplif_test::g_data;
using aplif_test::g_events;
using aplif_test::g_files;
using aplif_test::RecordPage;

namespace {

// A grey sheet: white paper with a dark bar, or nothing at all.
zoimg::PageImage Sheet(bool blank, int width = 400, int height = 560) {
  zoimg::PageImage p;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = 8;
  p.xDpi = p.yDpi = 100;
  for (uint32_t v = 0; v < 256; ++v) p.palette.push_back(v * 0x010101u);
  p.pixels.assign(size_t(p.Stride()) * size_t(height), 235);
  if (!blank)
    for (int y = height / 3; y < height / 3 + 40; ++y)
      for (int x = 40; x < width - 40; ++x) p.pixels[size_t(y) * p.Stride() + size_t(x)] = 20;
  return p;
}

class ScanOutput : public AplIF {
 protected:
  void SetUp() override {
    AplIF::SetUp();
    feeder = dir.File("feeder/");
    out = dir.File("out/");
    std::filesystem::create_directories(feeder);
    std::filesystem::create_directories(out);
    // A box nobody answers would hold the test: messages go to standard error.
    platform::SetUnattended(true);
  }
  void TearDown() override {
    platform::SetUnattended(false);
    AplIF::TearDown();
  }

  // Feeds the sheets given (true: blank) from a multi-page file.
  void Feed(const std::vector<bool>& blanks) {
    std::filesystem::remove(feeder + "in.tif");
    for (bool b : blanks) ASSERT_EQ(zoimg::WritePage(feeder + "in.tif", zoimg::TIFF_UNCOMPRESSED, Sheet(b), 75), zoimg::kOk);
  }

  // One scan setting with the lines given for its section; one job.
  void Settings(const std::string& scanLines, const std::string& jobLines = "") {
    // The first of two equal keys counts: the case's lines come before the
    // defaults of these tests (no straightening, no cut).
    std::ofstream(scanIni) << "[ScanSet]\nCount=1\nCurrent=0\n[ScanSetting1]\nName=\"t\"\nResolution=100\nPaper=3\n"
                           << scanLines << "Deskew=0\nCrop=0\n";
    std::ofstream(jobIni) << "[JobSet]\nCount=1\nCurrent=0\n[JobSetting1]\nName=\"j\"\nFilePrefix=\"JOB\"\nDigits=4\n"
                          << jobLines;
    ASSERT_EQ(Init(), APLIF_OK);
    g_data = data;
    ASSERT_EQ(data->EntryEventFunc(&RecordPage, 0), APLIF_OK);
  }

  int32_t Scan(int32_t mode = 1, int32_t multi = 1, char* folder = nullptr, int32_t continueOption = 0) {
    const EACH_FILETYPE types{0, 0, 0, 0};
    EXPECT_EQ(data->SetScanFileInfoForApl(out.c_str(), "doc", "", 0, 0, 3, 1, 2, 0, 0, 0, 75, &types, multi),
              APLIF_OK);
    g_events.clear();
    g_files.clear();
    char local[APLIF_JOB_FOLDER_SIZE] = "";
    return data->ScanExecForVEXO(mode, 0, 1, 0, 1, folder ? folder : local, continueOption);
  }

  std::string feeder, out;
  testsupport::ScopedEnv feed{"VISTEL_FEEDER_DIR", ""};
};

TEST_F(ScanOutput, ImageTypeAndProcessingDecideWhatIsWritten) {
  struct Case {
    const char* lines;
    std::vector<bool> sheets;
    std::vector<int> bits;        // of the events, in order
    std::vector<int> attributes;  // 1: companion
    std::vector<std::string> files;
  } const cases[] = {
      // Black and white is made from grey by every binarization kind.
      {"ImageType=0\nBinarization=0\n", {false}, {1}, {0}, {"doc.tif"}},
      {"ImageType=0\nBinarization=1\n", {false}, {1}, {0}, {"doc.tif"}},
      {"ImageType=0\nBinarization=2\n", {false}, {1}, {0}, {"doc.tif"}},
      {"ImageType=0\nBinarization=4\n", {false}, {1}, {0}, {"doc.tif"}},
      {"ImageType=2\n", {false}, {8}, {0}, {"doc.tif"}},
      // Two streams: the grey companion first, then its black-and-white page.
      {"ImageType=4\n", {false, false}, {8, 1, 8, 1}, {1, 0, 1, 0}, {"doc-C.tif", "doc.tif", "doc-C.tif", "doc.tif"}},
      // Blank sheets are dropped only when asked.
      {"ImageType=0\nBlankSkip=1\n", {false, true, false}, {1, 1}, {0, 0}, {"doc.tif", "doc.tif"}},
      {"ImageType=0\n", {false, true}, {1, 1}, {0, 0}, {"doc.tif", "doc.tif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Feed(c.sheets);
    testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
    Settings(c.lines);
    ASSERT_EQ(Scan(), 0);
    ASSERT_EQ(g_events.size(), c.bits.size());
    for (size_t i = 0; i < c.bits.size(); ++i) {
      EXPECT_EQ(g_events[i].bitsPerPixel, c.bits[i]) << i;
      EXPECT_EQ(g_events[i].attribute, c.attributes[i]) << i;
      EXPECT_EQ(g_files[i], out + c.files[i]) << i;
      zoimg::PageImage page;
      ASSERT_EQ(zoimg::ReadPage(g_files[i], g_events[i].pageInFile, &page), zoimg::kOk);
      EXPECT_EQ(page.bitsPerPixel, c.bits[i]);
    }
    data->ExitInstance();
  }
}

// A colour setting with colour detection keeps colour sheets in colour and
// stores the others in black and white.
TEST_F(ScanOutput, ColourDetectionKeepsColourSheetsOnly) {
  auto colourSheet = [](bool stamp) {
    zoimg::PageImage p;
    p.width = 400;
    p.height = 560;
    p.bitsPerPixel = 24;
    p.xDpi = p.yDpi = 100;
    p.pixels.assign(size_t(p.Stride()) * 560, 236);
    for (int y = 100; y < 140; ++y)
      for (int x = 40; x < 360; ++x) std::memset(&p.pixels[size_t(y) * p.Stride() + size_t(x) * 3], 30, 3);
    if (stamp)  // a red stamp, 3 % of the page
      for (int y = 300; y < 380; ++y)
        for (int x = 200; x < 280; ++x) {
          uint8_t* px = &p.pixels[size_t(y) * p.Stride() + size_t(x) * 3];
          px[0] = 40, px[1] = 40, px[2] = 220;  // blue, green, red
        }
    return p;
  };
  std::filesystem::remove(feeder + "in.tif");
  for (bool stamp : {true, false, true})
    ASSERT_EQ(zoimg::WritePage(feeder + "in.tif", zoimg::TIFF_UNCOMPRESSED, colourSheet(stamp), 75), zoimg::kOk);
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
  Settings("ImageType=3\nAutoColor=1\n");
  ASSERT_EQ(Scan(1, 0), 0);
  ASSERT_EQ(g_events.size(), 3u);
  EXPECT_EQ(g_events[0].bitsPerPixel, 24);
  EXPECT_EQ(g_events[1].bitsPerPixel, 1);
  EXPECT_EQ(g_events[2].bitsPerPixel, 24);
  // Each in the file type its depth asks for.
  for (size_t i = 0; i < 3; ++i) {
    zoimg::PageImage page;
    ASSERT_EQ(zoimg::ReadPage(g_files[i], 1, &page), zoimg::kOk);
    EXPECT_EQ(page.bitsPerPixel, g_events[i].bitsPerPixel);
  }
}

TEST_F(ScanOutput, TheBarSurvivesBinarizationAndRotationTurnsThePage) {
  Feed({false});
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
  Settings("ImageType=0\nRotation=1\n");
  ASSERT_EQ(Scan(), 0);
  ASSERT_EQ(g_events.size(), 1u);
  zoimg::PageImage page;
  ASSERT_EQ(zoimg::ReadPage(g_files[0], 1, &page), zoimg::kOk);
  // A quarter turn clockwise: the bar across the upper third of the sheet
  // now runs down the right third of the page.
  ASSERT_EQ(page.width, 560);
  ASSERT_EQ(page.height, 400);
  auto black = [&](int x, int y) { return (page.pixels[size_t(y) * page.Stride() + size_t(x / 8)] >> (7 - x % 8)) & 1; };
  EXPECT_EQ(black(560 - 560 / 3 - 20, 200), 1);
  EXPECT_EQ(black(560 / 3, 200), 0);
  EXPECT_EQ(black(560 - 560 / 3 - 20, 20), 0);  // the bar stops 40 pixels from the paper's edge
}

TEST_F(ScanOutput, AJobDividesItsSheetsIntoNumberedFilesAndCanGoOn) {
  char folder[APLIF_JOB_FOLDER_SIZE] = "";
  const std::string jobs = dir.File("jobs/");
  std::snprintf(folder, sizeof folder, "%s", jobs.c_str());
  std::filesystem::create_directories(jobs);
  // An earlier job's file: numbering goes on after it.
  std::ofstream(jobs + "JOB0007.tif") << "old";
  // Three sheets a file, and a blank sheet ends a file (two in a row make
  // no empty file): 3 | 2 | 2 | 1 sheets.
  Feed({false, false, false, false, false, true, false, false, true, true, false});
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
  Settings("ImageType=0\n", "PagesPerFile=3\nSeparator=1\n");
  ASSERT_EQ(Scan(2, 1, folder), 0);
  const std::vector<std::pair<std::string, int>> expected = {
      {"JOB0008.tif", 3}, {"JOB0009.tif", 2}, {"JOB0010.tif", 2}, {"JOB0011.tif", 1}};
  std::vector<std::pair<std::string, int>> got;
  for (size_t i = 0; i < g_files.size(); ++i) {
    if (g_events[i].newFile) got.push_back({std::filesystem::path(g_files[i]).filename().string(), 0});
    ++got.back().second;
  }
  EXPECT_EQ(got, expected);
  for (const auto& [name, pages] : expected) EXPECT_EQ(zoimg::GetTotalPage(jobs + name), pages) << name;
  EXPECT_EQ(std::string(folder), jobs);

  // The next job scan asks whether it goes on; unattended, Yes: the last
  // file takes sheets until it holds three.
  platform::SetUnattended(true);
  Feed({false, false, false});
  testing::internal::CaptureStderr();
  ASSERT_EQ(Scan(2, 1, folder, 1), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Execute scanning as continuation of previous?"), std::string::npos) << err;
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "JOB0011.tif"), 3);
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "JOB0012.tif"), 1);
  // Without the option nobody is asked and a new file starts.
  Feed({false});
  testing::internal::CaptureStderr();
  ASSERT_EQ(Scan(2, 1, folder, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "JOB0012.tif"), 1);
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "JOB0013.tif"), 1);
}

// Four cards on the dark backing of one sheet become four pages, each cut
// to its card.
TEST_F(ScanOutput, SeveralDocumentsOnOneSheetBecomeAPageEach) {
  zoimg::PageImage sheet = Sheet(true, 800, 1000);
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), uint8_t{30});
  struct Card {
    int x, y, w, h;
  } const cards[] = {{60, 80, 300, 180}, {440, 80, 280, 200}, {60, 500, 320, 190}, {450, 560, 260, 170}};
  for (const Card& c : cards)
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) sheet.pixels[size_t(y) * sheet.Stride() + size_t(x)] = 235;
  std::filesystem::remove(feeder + "in.tif");
  ASSERT_EQ(zoimg::WritePage(feeder + "in.tif", zoimg::TIFF_UNCOMPRESSED, sheet, 75), zoimg::kOk);
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
  Settings("ImageType=2\nMultiCrop=1\nDeskew=1\nCrop=1\n");
  ASSERT_EQ(Scan(1, 0), 0);
  ASSERT_EQ(g_events.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    zoimg::PageImage page;
    ASSERT_EQ(zoimg::ReadPage(g_files[i], 1, &page), zoimg::kOk);
    // Within 2 mm (8 pixels at 100 dpi) of the card.
    EXPECT_NEAR(page.width, cards[i].w, 8) << i;
    EXPECT_NEAR(page.height, cards[i].h, 8) << i;
  }
}

// A control sheet: white paper with the two-digit mark (start bar, five
// bars a digit, wide or narrow gaps, end bar) centred in its top band.
zoimg::PageImage ControlSheet(int d1, int d2) {
  zoimg::PageImage p = Sheet(true);
  static const char* kDigits[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                    "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
  std::vector<std::pair<int, bool>> runs{{35, true}};  // tenths of a millimetre, black or not
  for (int k = 0; k < 5; ++k) runs.push_back({kDigits[d1][k] == 'W' ? 50 : 15, false}), runs.push_back({15, true});
  for (int k = 0; k < 5; ++k) {
    runs.push_back({kDigits[d2][k] == 'W' ? 50 : 15, false});
    if (k < 4) runs.push_back({15, true});
  }
  runs.push_back({35, true});
  auto px = [](double tenths) { return int(std::lround(tenths * 100 / 254.0)); };
  int total = 0;
  for (const auto& r : runs) total += r.first;
  double at = (p.width * 254.0 / 100 - total) / 2;  // centred across the sheet
  for (const auto& [len, black] : runs) {
    if (black)
      for (int y = px(250); y < px(440); ++y)
        for (int x = px(at); x < px(at + len); ++x) p.pixels[size_t(y) * p.Stride() + size_t(x)] = 0;
    at += len;
  }
  return p;
}

TEST_F(ScanOutput, AControlSheetEndsAJobFileAndIsDropped) {
  std::filesystem::remove(feeder + "in.tif");
  for (int s = 0; s < 5; ++s) {
    const zoimg::PageImage page = s == 2 ? ControlSheet(4, 7) : Sheet(false);
    ASSERT_EQ(zoimg::WritePage(feeder + "in.tif", zoimg::TIFF_UNCOMPRESSED, page, 75), zoimg::kOk);
  }
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
  Settings("ImageType=0\n", "PagesPerFile=0\n");
  char folder[APLIF_JOB_FOLDER_SIZE] = "";
  const std::string jobs = dir.File("jobs/");
  std::snprintf(folder, sizeof folder, "%s", jobs.c_str());
  ASSERT_EQ(Scan(2, 1, folder), 0);
  ASSERT_EQ(g_events.size(), 4u);
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "JOB0001.tif"), 2);
  EXPECT_EQ(zoimg::GetTotalPage(jobs + "JOB0002.tif"), 2);
  // Outside a job the mark is just a page.
  Settings("ImageType=0\n");
  ASSERT_EQ(Scan(1, 1), 0);
  EXPECT_EQ(g_events.size(), 5u);
}

// Duplex sheets go through the two-sided entry: the back is cut with the
// front's geometry (the generated backs are blank paper on the backing),
// and blank backs are dropped when asked.
TEST_F(ScanOutput, BothSidesOfASheetAreCutAlikeAndBlankBacksDropped) {
  const std::string empty = dir.File("empty/");
  std::filesystem::create_directories(empty);
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", empty);
  testsupport::ScopedEnv sheets("VISTEL_FEEDER_SHEETS", "2");
  Settings("ImageType=0\nDuplex=1\nDeskew=1\nCrop=1\n");
  ASSERT_EQ(Scan(1, 0), 0);
  ASSERT_EQ(g_events.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g_events[i].side, i % 2) << i;
  for (size_t i = 0; i < 4; i += 2) {
    EXPECT_NEAR(g_events[i + 1].width, g_events[i].width, 4) << i;
    EXPECT_NEAR(g_events[i + 1].height, g_events[i].height, 4) << i;
  }
  data->ExitInstance();
  Settings("ImageType=0\nDuplex=1\nDeskew=1\nCrop=1\nBlankSkip=1\n");
  ASSERT_EQ(Scan(1, 0), 0);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].side, 0);
  EXPECT_EQ(g_events[1].side, 0);
}

// A page fed upside down comes out upright when the setting turns pages
// automatically (the recognition engine reads the text): its text, set in
// the upper part of the page, is in the upper part again.
TEST_F(ScanOutput, APageFedUpsideDownComesOutUpright) {
  QImage text(1650, 2200, QImage::Format_Grayscale8);  // Letter at 200 dpi
  text.fill(245);
  {
    QPainter painter(&text);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    for (int line = 0; line < 16; ++line)
      painter.drawText(150, 200 + line * 55,
                       QStringLiteral("Invoice %1: the goods were delivered on time and in good order.").arg(line + 1));
  }
  const QImage upsideDown = text.transformed(QTransform().rotate(180));
  zoimg::PageImage sheet = Sheet(true, 1650, 2200);
  sheet.xDpi = sheet.yDpi = 200;
  for (int y = 0; y < 2200; ++y) std::memcpy(&sheet.pixels[size_t(y) * sheet.Stride()], upsideDown.constScanLine(y), 1650);
  std::filesystem::remove(feeder + "in.tif");
  ASSERT_EQ(zoimg::WritePage(feeder + "in.tif", zoimg::TIFF_UNCOMPRESSED, sheet, 75), zoimg::kOk);
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
  Settings("ImageType=2\nResolution=200\nAutoOrientation=1\n");
  ASSERT_EQ(Scan(1, 0), 0);
  ASSERT_EQ(g_events.size(), 1u);
  zoimg::PageImage page;
  ASSERT_EQ(zoimg::ReadPage(g_files[0], 1, &page), zoimg::kOk);
  auto ink = [&](int y0, int y1) {
    int64_t dark = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < page.width; ++x) dark += page.pixels[size_t(y) * page.Stride() + size_t(x)] < 128;
    return dark;
  };
  EXPECT_GT(ink(0, page.height / 2), 10 * ink(page.height / 2, page.height));
}

// The clean-up choices reach the library: a punch hole near the left edge
// and a speck go, the text bar stays.
TEST_F(ScanOutput, PunchHolesAndSpecksGoTheTextStays) {
  zoimg::PageImage sheet = Sheet(false);
  auto dot = [&](double cxMm, double cyMm, double diameterMm) {
    const double r = diameterMm * 100 / 25.4 / 2, x0 = cxMm * 100 / 25.4, y0 = cyMm * 100 / 25.4;
    for (int y = int(y0 - r) - 1; y <= int(y0 + r) + 1; ++y)
      for (int x = int(x0 - r) - 1; x <= int(x0 + r) + 1; ++x)
        if (std::hypot(x + 0.5 - x0, y + 0.5 - y0) <= r) sheet.pixels[size_t(y) * sheet.Stride() + size_t(x)] = 15;
  };
  dot(13, 110, 6);    // a 6 mm punch hole 10 mm from the left edge
  dot(60, 120, 0.3);  // a speck of about a pixel
  std::filesystem::remove(feeder + "in.tif");
  ASSERT_EQ(zoimg::WritePage(feeder + "in.tif", zoimg::TIFF_UNCOMPRESSED, sheet, 75), zoimg::kOk);
  testsupport::ScopedEnv env("VISTEL_FEEDER_DIR", feeder);
  struct Case {
    const char* lines;
    bool holeGone, speckGone;
  } const cases[] = {
      {"ImageType=0\n", false, false},
      {"ImageType=0\nHoleRemoval=1\nNoiseRemoval=3\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    Settings(c.lines);
    ASSERT_EQ(Scan(1, 0), 0);
    ASSERT_EQ(g_events.size(), 1u);
    zoimg::PageImage page;
    ASSERT_EQ(zoimg::ReadPage(g_files[0], 1, &page), zoimg::kOk);
    ASSERT_EQ(page.bitsPerPixel, 1);
    auto black = [&](int x0, int y0, int x1, int y1) {
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += (page.pixels[size_t(y) * page.Stride() + size_t(x / 8)] >> (7 - x % 8)) & 1;
      return n;
    };
    EXPECT_EQ(black(30, 410, 70, 460) == 0, c.holeGone);       // around the hole
    EXPECT_EQ(black(230, 465, 245, 480) == 0, c.speckGone);    // around the speck
    EXPECT_GT(black(40, 560 / 3, 360, 560 / 3 + 40), 12000);  // the bar
    data->ExitInstance();
  }
}

}  // namespace
