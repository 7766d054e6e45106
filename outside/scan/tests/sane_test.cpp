// SANE devices on the SANE "test" backend: the device list, pages in each
// mode against what scanimage reads from the same device, batches through
// the feeder, every status the device can be made to return, cancelling,
// and how far the worker reads ahead.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "scan_fixture.h"

namespace {

using namespace zoscan;
using scanfix::RunBatch;
using scanfix::SaneId;

const testing::Environment* const kSane = testing::AddGlobalTestEnvironment(new scanfix::SaneTestBackend);

// 80 x 100 mm at 50 dpi keeps every page small.
ScanOptions SmallPages(ColorMode mode, Source source = Source::kAdf) {
  ScanOptions o;
  o.mode = mode;
  o.source = source;
  o.dpi = 50;
  o.pageWidth = 800;
  o.pageHeight = 1000;
  return o;
}

TEST(SaneDevices, ListsTheFeederFirstThenEachTestDeviceWithAStableId) {
  std::vector<DeviceInfo> first, second;
  ASSERT_EQ(EnumerateDevices(&first), kOk);
  ASSERT_EQ(EnumerateDevices(&second), kOk);
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0].id, kVirtualFeederId);
  std::set<int32_t> ids;
  for (const DeviceInfo& d : first) {
    EXPECT_TRUE(ids.insert(d.id).second) << "id " << d.id << " given twice";
    if (d.id != kVirtualFeederId) {
      EXPECT_GE(d.id, kFirstSaneDeviceId);
      EXPECT_FALSE(d.displayName.empty());
    }
  }
  EXPECT_NE(SaneId("test:0"), 0);
  EXPECT_NE(SaneId("test:1"), 0);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].id, second[i].id);
    EXPECT_EQ(first[i].deviceName, second[i].deviceName);
  }
  EXPECT_EQ(EnumerateDevices(nullptr), kErrArgument);
}

// scanimage's PNM of one page of test:0 with the same settings.
zoimg::PageImage ScanimagePage(const std::string& mode, int depth) {
  const std::string command = "scanimage -d test:0 --source Flatbed --mode " + mode + " --depth " +
                              std::to_string(depth) +
                              " --resolution 50 --test-picture 'Color pattern' -l 0 -t 0 -x 80 -y 100 --format=pnm";
  zoimg::PageImage page;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return page;
  // Header: magic, width, height and (but for P4) the largest value, with
  // comment lines anywhere between them.
  std::vector<std::string> tokens;
  const std::size_t wanted = 4;
  std::string token;
  while (tokens.size() < wanted) {
    const int ch = std::fgetc(pipe);
    if (ch == EOF) break;
    if (ch == '#' && token.empty()) {
      for (int c = 0; c != '\n' && c != EOF;) c = std::fgetc(pipe);
      continue;
    }
    if (std::isspace(ch)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (tokens.size() == 3 && tokens[0] == "P4") break;
      continue;
    }
    token += char(ch);
  }
  if (tokens.size() < 3) {
    pclose(pipe);
    return page;
  }
  const std::string kind = tokens[0];
  const int width = std::stoi(tokens[1]), height = std::stoi(tokens[2]);
  page.width = width;
  page.height = height;
  page.bitsPerPixel = kind == "P4" ? 1 : kind == "P5" ? 8 : 24;
  page.pixels.assign(std::size_t(page.Stride()) * std::size_t(height), 0);
  const std::size_t rowBytes = kind == "P4" ? std::size_t(width + 7) / 8 : std::size_t(width) * (kind == "P6" ? 3 : 1);
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; y < height; ++y) {
    if (std::fread(row.data(), 1, rowBytes, pipe) != rowBytes) break;
    uint8_t* out = page.pixels.data() + std::size_t(page.Stride()) * std::size_t(y);
    if (kind == "P6")
      for (int x = 0; x < width; ++x) {  // R, G, B -> B, G, R
        out[3 * x] = row[3 * std::size_t(x) + 2];
        out[3 * x + 1] = row[3 * std::size_t(x) + 1];
        out[3 * x + 2] = row[3 * std::size_t(x)];
      }
    else
      std::copy(row.begin(), row.end(), out);
  }
  pclose(pipe);
  return page;
}

struct ModeCase {
  ColorMode mode;
  const char* scanimageMode;
  int depth;
  int bits;
};

class SaneModes : public testing::TestWithParam<ModeCase> {};

// The test device's colour pattern differs in every channel and row, so a
// swapped channel, a lost row padding or a misplaced bit shows.
TEST_P(SaneModes, PageMatchesWhatScanimageReads) {
  const ModeCase& c = GetParam();
  Scanner scanner;
  ASSERT_EQ(scanfix::OpenTestDevice(scanner, "test:0"), kOk);
  ASSERT_EQ(scanner.SetDeviceOption("test-picture", "color pattern"), kOk);
  ScanOptions o = SmallPages(c.mode, Source::kFlatbed);
  o.maxSheets = 1;
  const scanfix::BatchOutcome batch = RunBatch(scanner, o);
  ASSERT_EQ(batch.result, kOk);
  ASSERT_EQ(batch.sheets.size(), 1u);
  const zoimg::PageImage& ours = batch.sheets[0].image;
  EXPECT_TRUE(ours.IsValid());
  EXPECT_EQ(ours.bitsPerPixel, c.bits);
  EXPECT_EQ(ours.xDpi, 50);
  EXPECT_EQ(ours.width, 157);  // 80 mm at 50 dpi
  EXPECT_EQ(ours.height, 196);
  if (c.bits == 8) {
    EXPECT_TRUE(ours.IsGray());
  }
  if (c.bits == 1) {
    EXPECT_EQ(ours.palette, (std::vector<uint32_t>{0xFFFFFF, 0x000000}));
  }

  const zoimg::PageImage theirs = ScanimagePage(c.scanimageMode, c.depth);
  ASSERT_EQ(theirs.width, ours.width);
  ASSERT_EQ(theirs.height, ours.height);
  const std::size_t used = c.bits == 1 ? std::size_t(ours.width) / 8 : std::size_t(ours.width) * std::size_t(c.bits / 8);
  for (int y = 0; y < ours.height; ++y) {
    const uint8_t* a = ours.pixels.data() + std::size_t(ours.Stride()) * std::size_t(y);
    const uint8_t* b = theirs.pixels.data() + std::size_t(theirs.Stride()) * std::size_t(y);
    ASSERT_TRUE(std::equal(a, a + used, b)) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SaneModes,
                         testing::Values(ModeCase{ColorMode::kLineart, "Gray", 1, 1},
                                         ModeCase{ColorMode::kGray, "Gray", 8, 8},
                                         ModeCase{ColorMode::kColor, "Color", 8, 24}),
                         [](const auto& info) { return "bits" + std::to_string(info.param.bits); });

TEST(SaneBatch, FeederBatchEndsWhenTheFeederIsEmptyAndTheNextBatchReadsAgain) {
  Scanner scanner;
  ASSERT_EQ(scanfix::OpenTestDevice(scanner, "test:1"), kOk);
  ASSERT_EQ(scanner.SetDeviceOption("test-picture", "Solid black"), kOk);
  for (int round = 0; round < 2; ++round) {
    const scanfix::BatchOutcome batch = RunBatch(scanner, SmallPages(ColorMode::kGray));
    EXPECT_EQ(batch.result, kOk);
    // The test device's feeder holds ten sheets.
    ASSERT_EQ(batch.sheets.size(), 10u);
    EXPECT_EQ(scanner.PagesRead(), 10);
    for (std::size_t i = 0; i < batch.sheets.size(); ++i) {
      EXPECT_EQ(batch.sheets[i].index, int32_t(i));
      EXPECT_EQ(batch.sheets[i].side, 0);
      EXPECT_EQ(scanfix::GreyAt(batch.sheets[i].image, 50, 50), 0);
    }
  }
}

TEST(SaneBatch, MaxSheetsStopsEarlyAndLineartComesFromOneBitGrey) {
  Scanner scanner;
  ASSERT_EQ(scanfix::OpenTestDevice(scanner, "test:0"), kOk);
  ASSERT_EQ(scanner.SetDeviceOption("test-picture", "Solid white"), kOk);
  ScanOptions o = SmallPages(ColorMode::kLineart);
  o.maxSheets = 3;
  const scanfix::BatchOutcome batch = RunBatch(scanner, o);
  EXPECT_EQ(batch.result, kOk);
  ASSERT_EQ(batch.sheets.size(), 3u);
  const zoimg::PageImage& page = batch.sheets[2].image;
  EXPECT_EQ(page.bitsPerPixel, 1);
  for (int x = 0; x < page.width; ++x) ASSERT_EQ(scanfix::GreyAt(page, x, page.height - 1), 255) << x;
}

TEST(SaneOptions, RefusedOptionsAndCallsOutOfTurnAreReported) {
  Scanner scanner;
  EXPECT_EQ(scanner.SetDeviceOption("mode", "Gray"), kErrState);
  EXPECT_EQ(scanner.Start(SmallPages(ColorMode::kGray)), kErrState);
  Sheet sheet;
  EXPECT_EQ(scanner.WaitSheet(&sheet, 0), kErrState);
  EXPECT_EQ(scanner.Finish(), kErrState);
  EXPECT_EQ(scanner.Open(kFirstSaneDeviceId + 500), kErrNoDevice);
  EXPECT_EQ(scanner.Open(7), kErrNoDevice);

  ASSERT_EQ(scanfix::OpenTestDevice(scanner, "test:0"), kOk);
  EXPECT_EQ(scanner.SetDeviceOption("no-such-option", "1"), kErrOption);
  EXPECT_EQ(scanner.SetDeviceOption("test-picture", "Mona Lisa"), kErrOption);
  EXPECT_EQ(scanner.SetDeviceOption("read-limit", "perhaps"), kErrOption);
  EXPECT_EQ(scanner.SetDeviceOption("read-limit", "yes"), kOk);
  EXPECT_EQ(scanner.SetDeviceOption("read-limit", "no"), kOk);
  // The test device has no duplex feeder.
  EXPECT_EQ(scanner.Start(SmallPages(ColorMode::kGray, Source::kAdfDuplex)), kErrOption);
  ScanOptions bad = SmallPages(ColorMode::kGray);
  bad.dpi = 0;
  EXPECT_EQ(scanner.Start(bad), kErrArgument);
  bad = SmallPages(ColorMode::kGray);
  bad.pageWidth = -1;
  EXPECT_EQ(scanner.Start(bad), kErrArgument);
  EXPECT_EQ(scanner.WaitSheet(nullptr, 0), kErrArgument);

  // A second batch cannot start before the first is finished.
  ASSERT_EQ(scanner.Start(SmallPages(ColorMode::kGray)), kOk);
  EXPECT_EQ(scanner.Start(SmallPages(ColorMode::kGray)), kErrState);
  EXPECT_EQ(scanner.Open(SaneId("test:1")), kErrState);
  EXPECT_EQ(scanner.Finish(), kCancelled);
}

struct FaultCase {
  const char* status;
  int32_t atFirstPage;
  int32_t later;  // after three pages
};

class SaneFaults : public testing::TestWithParam<FaultCase> {};

// Pages are read only when asked for (readAhead 0), so the status set after
// the third page hits exactly the fourth. A page larger than a pipe holds
// keeps the test device's reader thread waiting in its write when the
// status ends the page (it deadlocks when cancelled inside malloc).
TEST_P(SaneFaults, StatusEndsTheBatchWithItsResultKeepingThePagesBefore) {
  const FaultCase& c = GetParam();
  Scanner scanner;
  ASSERT_EQ(scanfix::OpenTestDevice(scanner, "test:0"), kOk);
  ScanOptions o = SmallPages(ColorMode::kGray);
  o.dpi = 100;  // 314 x 393 bytes
  o.readAhead = 0;

  ASSERT_EQ(scanner.SetDeviceOption("read-return-value", c.status), kOk);
  scanfix::BatchOutcome first = RunBatch(scanner, o);
  EXPECT_EQ(first.result, c.atFirstPage) << ResultText(first.result);
  EXPECT_TRUE(first.sheets.empty());
  EXPECT_EQ(scanner.PagesRead(), 0);

  // The device is usable again after the failed batch.
  ASSERT_EQ(scanner.SetDeviceOption("read-return-value", "Default"), kOk);
  ASSERT_EQ(scanner.Start(o), kOk);
  Sheet sheet;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(scanner.WaitSheet(&sheet, 10000), kOk);
  ASSERT_EQ(scanner.SetDeviceOption("read-return-value", c.status), kOk);
  EXPECT_EQ(scanner.WaitSheet(&sheet, 10000), kEndOfBatch);
  EXPECT_EQ(scanner.Finish(), c.later);
  EXPECT_EQ(scanner.PagesRead(), 3);
  ASSERT_EQ(scanner.SetDeviceOption("read-return-value", "Default"), kOk);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, SaneFaults,
    testing::Values(FaultCase{"SANE_STATUS_JAMMED", kErrJammed, kErrJammed},
                    // An empty feeder before a page's first byte is the batch's normal end.
                    FaultCase{"SANE_STATUS_NO_DOCS", kErrNoPaper, kOk},
                    FaultCase{"SANE_STATUS_COVER_OPEN", kErrCoverOpen, kErrCoverOpen},
                    FaultCase{"SANE_STATUS_IO_ERROR", kErrIo, kErrIo},
                    FaultCase{"SANE_STATUS_NO_MEM", kErrNoMemory, kErrNoMemory},
                    FaultCase{"SANE_STATUS_DEVICE_BUSY", kErrBusy, kErrBusy},
                    FaultCase{"SANE_STATUS_INVAL", kErrInvalid, kErrInvalid},
                    FaultCase{"SANE_STATUS_ACCESS_DENIED", kErrAccessDenied, kErrAccessDenied},
                    FaultCase{"SANE_STATUS_UNSUPPORTED", kErrUnsupported, kErrUnsupported},
                    FaultCase{"SANE_STATUS_CANCELLED", kCancelled, kCancelled}),
    [](const auto& info) { return std::string(info.param.status).substr(12); });

class SaneCancel : public testing::TestWithParam<bool> {};

// Waitable: Cancel wakes the worker, which cancels the page itself; else
// Cancel cancels it from its own thread while the worker blocks in sane_read.
TEST_P(SaneCancel, CancelStopsAReadUnderWay) {
  Scanner scanner;
  ASSERT_EQ(scanfix::OpenTestDevice(scanner, "test:0", GetParam()), kOk);
  std::atomic<int> notified{0};
  scanner.SetNotifier([&notified] { ++notified; });
  // Every buffer of the device waits 200 ms: this page would take 17 s.
  ASSERT_EQ(scanner.SetDeviceOption("read-delay", "yes"), kOk);
  ASSERT_EQ(scanner.SetDeviceOption("read-delay-duration", "200000"), kOk);
  ScanOptions o = SmallPages(ColorMode::kGray);
  o.dpi = 300;
  o.pageWidth = o.pageHeight = 2000;
  ASSERT_EQ(scanner.Start(o), kOk);
  Sheet sheet;
  EXPECT_EQ(scanner.WaitSheet(&sheet, 300), kPending);
  const auto before = std::chrono::steady_clock::now();
  std::thread other([&scanner] { scanner.Cancel(); });
  other.join();
  EXPECT_EQ(scanner.WaitSheet(&sheet, 10000), kEndOfBatch);
  EXPECT_EQ(scanner.Finish(), kCancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_EQ(scanner.PagesRead(), 0);
  EXPECT_EQ(notified.load(), 1);  // the end only
  ASSERT_EQ(scanner.SetDeviceOption("read-delay", "no"), kOk);
}

INSTANTIATE_TEST_SUITE_P(Ways, SaneCancel, testing::Bool(),
                         [](const auto& info) { return info.param ? "waitable" : "blocking"; });

struct AheadCase {
  int32_t readAhead;
};

class SaneReadAhead : public testing::TestWithParam<AheadCase> {};

// The flatbed of the test device never runs empty: only the flow control
// keeps the worker from reading on.
TEST_P(SaneReadAhead, WorkerHoldsAtMostReadAheadPlusOnePages) {
  const int32_t ahead = GetParam().readAhead;
  Scanner scanner;
  ASSERT_EQ(scanfix::OpenTestDevice(scanner, "test:0"), kOk);
  ScanOptions o = SmallPages(ColorMode::kGray, Source::kFlatbed);
  o.readAhead = ahead;
  ASSERT_EQ(scanner.Start(o), kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(scanner.PagesRead(), ahead) << "read before anybody asked";
  Sheet sheet;
  for (int taken = 1; taken <= 3; ++taken) {
    ASSERT_EQ(scanner.WaitSheet(&sheet, 10000), kOk);
    EXPECT_EQ(sheet.index, taken - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(scanner.PagesRead(), taken + ahead);
    EXPECT_GE(scanner.PagesRead(), taken);
  }
  EXPECT_EQ(scanner.Finish(), kCancelled);
}

INSTANTIATE_TEST_SUITE_P(Depths, SaneReadAhead, testing::Values(AheadCase{0}, AheadCase{1}, AheadCase{3}),
                         [](const auto& info) { return "ahead" + std::to_string(info.param.readAhead); });

}  // namespace
