// Deskew + crop on pages that look like real scans (names start with
// "imgflt_", so "scripts/bench imgflt" picks them): generated A4, Letter and
// receipt pages with text in several sizes, a photo block, rules and a
// stamp on a textured, noisy backing with shadows along the paper edges,
// some with a dog-ear, turned across +-19 degrees, at 200, 300 and 600 dpi
// in 1, 8 and 24 bit.
//
// The grid: every depth x resolution x angle band (under 2, 2-8, 8-14,
// 14-19 degrees), one page each, the paper and the sign of the angle
// changing from case to case, so that a run stays within a few minutes.
// Each case times deskew + crop as the pipeline runs them (the crop follows,
// the turn writes only the page) and, in the same iterations, a warm memcpy
// of the same input page (for 1-bit pages, of the page expanded to 8 bits),
// and reports the ratio; both are the fastest of the iterations in thread
// CPU time, so that a busy machine moves the ratio little. ImageMagick's
// `convert -deskew 40%` runs once on the same page written as a file (its
// CPU time, one thread, file reading and writing included), on every page
// up to 300 dpi and on the 2-8 degree pages at 600 dpi: it takes seconds to
// minutes a page there, which would make the run far too long; convert_ms
// is -1 where it did not run or took more than a minute (IMGFLT_BENCH_NO_CONVERT
// set in the environment: nowhere, for quick runs of ours alone). The found angle
// and crop rectangle are checked against the page as generated: angle_err
// in degrees, crop_err the worst crop edge in pixels. A summary follows the
// table.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "deskew/deskew.h"
#include "real_scan_fixture.h"
#include "bench_clock.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr int kIterations = 3;

struct Band {
  const char* name;
  double degrees;  // the angle of this band's page (sign set per case)
};
constexpr Band kBands[] = {{"0-2", 0.6}, {"2-8", 4.3}, {"8-14", 10.7}, {"14-19", 17.9}};
constexpr uint32_t kDpis[] = {200, 300, 600};
constexpr uint8_t kDepths[] = {1, 8, 24};

struct Result {
  uint8_t bits;
  uint32_t dpi;
  const char* band;
  double ours, copy, convert;  // seconds
  double angleErr, cropErr;
};
std::vector<Result>& Results() {
  static std::vector<Result> r;
  return r;
}

std::string Folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/imgflt_scan_bench_XXXXXX";
  return mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

// Binary PNM: RGB for 24 bit, grey for 8, set = black bits for 1.
bool WritePnm(const imgflt::test::Scan& s, const std::string& path) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const uint8_t bits = s.inf.bitsPixel;
  std::fprintf(f, "%s\n%u %u\n%s", bits == 24 ? "P6" : bits == 8 ? "P5" : "P4", s.width, s.height,
               bits == 1 ? "" : "255\n");
  std::vector<uint8_t> line;
  for (uint32_t y = 0; y < s.height; ++y) {
    const uint8_t* r = s.Row(y);
    if (bits == 24) {
      line.assign(r, r + 3 * size_t{s.width});
      for (uint32_t x = 0; x < s.width; ++x) std::swap(line[3 * x], line[3 * x + 2]);
    } else {
      line.assign(r, r + (bits == 8 ? s.width : (s.width + 7) / 8));
    }
    fwrite(line.data(), 1, line.size(), f);
  }
  return fclose(f) == 0;
}

double ConvertSeconds(const imgflt::test::Scan& s) {
  const std::string dir = Folder();
  if (dir.empty()) return -1;
  const char* ext = s.inf.bitsPixel == 24 ? ".ppm" : s.inf.bitsPixel == 8 ? ".pgm" : ".pbm";
  double t = -1;
  if (WritePnm(s, dir + "in" + ext)) {
    const double c0 = bench::ChildSeconds();
    const std::string cmd = "MAGICK_THREAD_LIMIT=1 timeout 60 convert '" + dir + "in" + ext + "' -deskew 40% '" + dir + "out" +
                            ext + "' >/dev/null 2>&1";
    if (system(cmd.c_str()) == 0) t = bench::ChildSeconds() - c0;
  }
  std::filesystem::remove_all(dir);
  return t;
}

void imgflt_ScanDeskewCrop(benchmark::State& state, uint8_t bits, uint32_t dpi, size_t band, int index) {
  imgflt::test::RealPlan plan;
  plan.bits = bits;
  plan.dpi = dpi;
  plan.paper = static_cast<imgflt::test::Paper>(index % 3);
  plan.dogEar = index % 2 == 1;
  plan.angle = (index % 4 < 2 ? 1 : -1) * (kBands[band].degrees + 0.13 * (index % 5)) * kDegree;
  plan.seed = static_cast<uint32_t>(index + 1);
  const imgflt::test::Scan scan = imgflt::test::MakeRealScan(plan);
  const size_t copyBytes = bits == 1 ? size_t{(scan.width + 3) / 4 * 4} * scan.height : scan.buffer.size();
  std::vector<uint8_t> copySrc(copyBytes, 1), copyDst(copyBytes, 2);

  HUX_IMG_FILTER_PARAM prm{};
  prm.verNo = 9;
  prm.deskew = IMG_FLT_ON;
  prm.crop = IMG_FLT_ON;
  prm.blackLevel = 64;
  prm.binaryMode = IMG_FLT_BINARY_OFF;
  double ours = 1e9, copy = 1e9;
  HUX_IMG_FILTER_PARAM out{};
  std::vector<uint8_t> work;
  for (auto _ : state) {
    const double c0 = bench::ThreadSeconds();
    std::memcpy(copyDst.data(), copySrc.data(), copyBytes);
    benchmark::DoNotOptimize(copyDst.data());
    benchmark::ClobberMemory();
    copy = std::min(copy, bench::ThreadSeconds() - c0);
    work = scan.buffer;
    HUX_IMG_INF inf = scan.inf;
    inf.pOrgImg = work.data();
    HUX_IMG_FILTER_PARAM p = prm;
    const double t0 = bench::ThreadSeconds();
    imgflt::deskew::ResetWorkingImage();
    imgflt::deskew::DeskewPage found;
    imgflt::deskew::DeskewStep(inf, p, false, true, &found);
    imgflt::deskew::CropStep(inf, p, found, false);
    const double t = bench::ThreadSeconds() - t0;
    ours = std::min(ours, t);
    state.SetIterationTime(t);
    out = p;
  }
  const imgflt::test::ExpectedRect e = imgflt::test::StraightenedPage(scan, out.deskewAngle);
  const double cropErr = std::max({std::fabs(out.cropSquare.t.x - e.left), std::fabs(out.cropSquare.t.y - e.top),
                                   std::fabs(out.cropSquare.b.x + 1.0 - e.right),
                                   std::fabs(out.cropSquare.b.y + 1.0 - e.bottom)});
  const double angleErr = std::fabs(out.deskewAngle - plan.angle) / kDegree;
  const double convert = (dpi <= 300 || band == 1) && std::getenv("IMGFLT_BENCH_NO_CONVERT") == nullptr ? ConvertSeconds(scan) : -1;
  state.counters["angle"] = plan.angle / kDegree;
  state.counters["angle_err"] = angleErr;
  state.counters["crop_err"] = cropErr;
  state.counters["Mpx"] = scan.width * double(scan.height) * 1e-6;
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["memcpy_ms"] = copy * 1e3;
  state.counters["ours/memcpy"] = ours / copy;
  state.counters["convert_ms"] = convert * 1e3;
  state.counters["convert/ours"] = convert > 0 ? convert / ours : -1;
  Results().push_back({bits, dpi, kBands[band].name, ours, copy, convert, angleErr, cropErr});
}

void Summary() {
  auto& r = Results();
  if (r.empty()) return;
  std::printf("\n%-5s %-4s %-6s %10s %10s %8s %12s %10s %10s\n", "bits", "dpi", "band", "ours_ms", "memcpy_ms",
              "ratio", "convert_ms", "angle_err", "crop_err");
  std::vector<double> ratios;
  double errSum = 0, errWorst = 0, cropWorst = 0;
  for (const Result& x : r) {
    const double ratio = x.ours / x.copy;
    ratios.push_back(ratio);
    errSum += x.angleErr;
    errWorst = std::max(errWorst, x.angleErr);
    cropWorst = std::max(cropWorst, x.cropErr);
    std::printf("%-5u %-4u %-6s %10.2f %10.3f %8.1f %12.0f %10.4f %10.1f\n", x.bits, x.dpi, x.band, x.ours * 1e3,
                x.copy * 1e3, ratio, x.convert * 1e3, x.angleErr, x.cropErr);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("ratio to memcpy: median %.1f, worst %.1f; angle error mean %.4f worst %.4f deg; crop worst %.1f px\n",
              ratios[ratios.size() / 2], ratios.back(), errSum / static_cast<double>(r.size()), errWorst,
              cropWorst);
}

}  // namespace

int main(int argc, char** argv) {
  int index = 0;
  for (uint8_t bits : kDepths)
    for (uint32_t dpi : kDpis)
      for (size_t band = 0; band < std::size(kBands); ++band, ++index) {
        const std::string name = "imgflt_ScanDeskewCrop/" + std::to_string(bits) + "bit/" + std::to_string(dpi) +
                                 "dpi/" + kBands[band].name + "deg";
        benchmark::RegisterBenchmark(name.c_str(), imgflt_ScanDeskewCrop, bits, dpi, band, index)
            ->Iterations(kIterations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary();
  return 0;
}
