// ZoScan benchmarks: a 100-sheet batch of drawn A4 sheets from the virtual
// feeder at 300 dpi black and white (pages per minute); the SANE test
// device's feeder batch read by us and by scanimage --batch with the same
// settings in the same run (time per page of each and their ratio); and
// the resident memory of a virtual-feeder batch after 100 and after 1000
// sheets. The caller takes every page as it comes, so the figures are the
// device layer's own.
//
// The SANE device is the "test" backend, enabled in a configuration folder
// of the benchmark's own; scanimage writes its pages as PNM files to that
// folder (usually on /tmp), ours stay in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ZoScan.h"

namespace {

using Clock = std::chrono::steady_clock;

// The SANE configuration folder, made once before libsane starts and
// removed at exit (kept on the heap so that it outlives every destructor).
std::string* g_saneFolder = nullptr;

const std::string& SaneFolder() {
  if (g_saneFolder != nullptr) return *g_saneFolder;
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zoscan-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    g_saneFolder = new std::string();
    return *g_saneFolder;
  }
  std::ofstream(pattern + "/dll.conf") << "test\n";
  std::ofstream(pattern + "/test.conf") << "number_of_devices 1\n";
  setenv("SANE_CONFIG_DIR", pattern.c_str(), 1);
  g_saneFolder = new std::string(pattern + "/");
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(*g_saneFolder, ec);
  });
  return *g_saneFolder;
}

// Resident and peak resident memory of this process, in MB.
double StatusMb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return -1;
}

// Reads a whole batch, calling at(n) after the n-th page has come.
template <typename At>
int DrainBatch(zoscan::Scanner& scanner, const zoscan::ScanOptions& options, At at) {
  if (scanner.Start(options) != zoscan::kOk) return -1;
  zoscan::Sheet sheet;
  int pages = 0;
  while (scanner.WaitSheet(&sheet, -1) == zoscan::kOk) {
    ++pages;
    benchmark::DoNotOptimize(sheet.image.pixels.data());
    at(pages);
  }
  return scanner.Finish() == zoscan::kOk ? pages : -1;
}

zoscan::ScanOptions A4Lineart300(int sheets) {
  zoscan::ScanOptions o;
  o.mode = zoscan::ColorMode::kLineart;
  o.dpi = 300;
  o.generatedSheets = sheets;
  return o;
}

void BM_VirtualFeeder100Sheets300dpiBW(benchmark::State& state) {
  zoscan::Scanner scanner;
  if (scanner.Open(zoscan::kVirtualFeederId) != zoscan::kOk) {
    state.SkipWithError("no virtual feeder");
    return;
  }
  int pages = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    pages = DrainBatch(scanner, A4Lineart300(100), [](int) {});
    seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  if (pages != 100) state.SkipWithError("the batch did not give 100 pages");
  // Wall time: the pages are drawn on the worker thread, not the caller's.
  state.counters["pages_per_min"] = seconds > 0 ? double(pages) * double(state.iterations()) * 60 / seconds : -1;
}

// The test device's feeder holds ten sheets; 200 x 200 mm at 300 dpi in
// line art is 2362 x 2362 pixels.
void BM_SaneTestDeviceBesideScanimage(benchmark::State& state) {
  if (SaneFolder().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::vector<zoscan::DeviceInfo> devices;
  zoscan::EnumerateDevices(&devices);
  int32_t id = 0;
  for (const auto& d : devices)
    if (d.deviceName == "test:0") id = d.id;
  zoscan::Scanner scanner;
  if (id == 0 || scanner.Open(id) != zoscan::kOk) {
    state.SkipWithError("no SANE test device");
    return;
  }
  zoscan::ScanOptions o;
  o.source = zoscan::Source::kAdf;
  o.mode = zoscan::ColorMode::kLineart;
  o.dpi = 300;
  o.pageWidth = o.pageHeight = 2000;
  const std::string command = "scanimage -d test:0 --source 'Automatic Document Feeder' --mode Gray --depth 1 "
                              "--resolution 300 -l 0 -t 0 -x 200 -y 200 --format=pnm --batch='" +
                              SaneFolder() + "page%d.pnm' >/dev/null 2>&1";
  double ours = 0, theirs = 0;
  int pages = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    pages = DrainBatch(scanner, o, [](int) {});
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    t0 = Clock::now();
    // scanimage ends its batch with status 7 (feeder empty) or 0.
    const int status = system(command.c_str());
    theirs += std::chrono::duration<double>(Clock::now() - t0).count();
    if (status == -1) state.SkipWithError("scanimage did not run");
    state.ResumeTiming();
  }
  if (pages != 10) state.SkipWithError("the batch did not give 10 pages");
  const double n = double(state.iterations()) * 10;
  state.counters["ours_ms_per_page"] = ours / n * 1e3;
  state.counters["scanimage_ms_per_page"] = theirs / n * 1e3;
  state.counters["scanimage/ours"] = ours > 0 ? theirs / ours : -1;
}

void BM_VirtualFeederMemory1000Sheets(benchmark::State& state) {
  zoscan::Scanner scanner;
  if (scanner.Open(zoscan::kVirtualFeederId) != zoscan::kOk) {
    state.SkipWithError("no virtual feeder");
    return;
  }
  double at100 = 0, at1000 = 0;
  for (auto _ : state) {
    DrainBatch(scanner, A4Lineart300(1000), [&](int page) {
      if (page == 100) at100 = StatusMb("VmRSS:");
      if (page == 1000) at1000 = StatusMb("VmRSS:");
    });
  }
  state.counters["rss_MB_after_100"] = at100;
  state.counters["rss_MB_after_1000"] = at1000;
  state.counters["peak_rss_MB"] = StatusMb("VmHWM:");
}

}  // namespace

BENCHMARK(BM_VirtualFeeder100Sheets300dpiBW)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaneTestDeviceBesideScanimage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_VirtualFeederMemory1000Sheets)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
