// Hux_ImgFlt benchmarks of the two-sided, colour and overlay families on
// generated A4 pages at 300 dpi (2480 x 3508), one thread, CPU time of the
// timed operation only (fresh input copies are made outside the timing):
//   imgflt_ColourDropout   ImgFltMcdColor2Gray of a 24-bit page with a red
//                          stamp and blue ink, one wrapping red range;
//                          beside it a memcpy of the same page in the same
//                          iteration, and ImageMagick doing a comparable
//                          dropout (-fuzz -fill white -opaque, then grey)
//   imgflt_ColourConvert   the colour management step (conversion of the
//                          red range to white) on the same page
//   imgflt_Overlay60       a 60-character line stamped on the 24-bit page
//                          (faces already open), beside ImageMagick's
//                          -annotate of the same text
//   imgflt_MultiCrop4      the search for four cards on a dark backing
//   imgflt_Duplex          one sheet through ImgFltExecutePluralFunc (the
//                          front alone, then both sides) with deskew, crop
//                          and both decisions; range 1 runs the same sides
//                          one after the other through HUX_ImgFlt_Execute
//                          with the two decisions after each
// Counters: ours_ms, and where there is one, memcpy_ms, ours/memcpy,
// convert_ms, convert/ours. The run prints the duplex ratio at the end.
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
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "bench_clock.h"
#include "bench_ratio.h"
#include "cim/cim.h"
#include "overlay/overlay.h"

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508, kDpi = 300;
constexpr double kPi = 3.14159265358979323846;

uint32_t Stride(uint32_t bits) { return (bits * kWidth + 31) / 32 * 4; }

uint32_t Hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// CPU time of ImageMagick over a few runs, held to one thread; -1 if it fails.
double ConvertSeconds(const std::string& args, int runs = 3) {
  const double cpu0 = bench::ChildSeconds();
  for (int i = 0; i < runs; ++i)
    if (system(("MAGICK_THREAD_LIMIT=1 convert " + args + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return (bench::ChildSeconds() - cpu0) / runs;
}

HUX_IMG_INF Describe(std::vector<uint8_t>& rows, uint8_t bits, uint32_t w = kWidth, uint32_t h = kHeight) {
  HUX_IMG_INF inf{};
  inf.pOrgImg = rows.data();
  inf.dwWidth = w;
  inf.dwHeight = h;
  inf.bitsPixel = bits;
  inf.orderRGB = IMG_FLT_COLOR_BGR;
  inf.inLineAlign = inf.outLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  inf.imgDpiX = inf.imgDpiY = kDpi;
  return inf;
}

void Put(std::vector<uint8_t>& rows, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = rows.data() + size_t{y} * Stride(24) + 3 * size_t{x};
  p[0] = b, p[1] = g, p[2] = r;
}

// A form: paper with text lines, a red stamp and blue handwriting.
struct FormPage {
  std::vector<uint8_t> rows;
  std::string dir, file;
  FormPage() {
    rows.assign(size_t{Stride(24)} * kHeight, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t n = Hash(x, y);
        const uint8_t paper = static_cast<uint8_t>(236 + n % 16);
        const bool text = y > 200 && y < 3300 && (y % 60) > 20 && (y % 60) < 44 && ((x / 14 + y / 60) % 9) < 6 &&
                          x > 180 && x < 2300;
        if (text) {
          Put(rows, x, y, static_cast<uint8_t>(30 + n % 20), static_cast<uint8_t>(30 + n % 20), static_cast<uint8_t>(35 + n % 20));
        } else {
          Put(rows, x, y, paper, paper, static_cast<uint8_t>(paper - 4));
        }
        const double d = std::hypot(x - 1800.0, y - 2900.0);
        if (d > 200 && d < 260) Put(rows, x, y, static_cast<uint8_t>(200 + n % 40), static_cast<uint8_t>(30 + n % 30), static_cast<uint8_t>(40 + n % 30));
        if (y > 1500 && y < 1540 && x > 300 && x < 1500 && (x / 5 + y) % 7 < 3) Put(rows, x, y, 30, 50, 190);
      }
    char tmpl[] = "/tmp/imgflt_layout_bench_XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    file = dir + "form.ppm";
    FILE* f = fopen(file.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%u %u\n255\n", kWidth, kHeight);
    std::vector<uint8_t> line(3 * kWidth);
    for (uint32_t y = 0; y < kHeight; ++y) {
      const uint8_t* r = rows.data() + size_t{y} * Stride(24);
      for (uint32_t x = 0; x < kWidth; ++x) line[3 * x] = r[3 * x + 2], line[3 * x + 1] = r[3 * x + 1], line[3 * x + 2] = r[3 * x];
      fwrite(line.data(), 1, line.size(), f);
    }
    fclose(f);
  }
  ~FormPage() { std::filesystem::remove_all(dir); }
};

FormPage& Form() {
  static FormPage page;
  return page;
}

// Times op on a fresh copy of the form page, with a memcpy of the same bytes
// in the same iteration.
template <typename Op>
void OnForm(benchmark::State& state, Op op, const std::string& convertArgs) {
  const FormPage& page = Form();
  std::vector<uint8_t> work, copy(page.rows.size(), 1);
  double total = 0, copied = 0;
  int64_t n = 0;
  for (auto _ : state) {
    work = page.rows;
    const double c0 = bench::ThreadSeconds();
    std::memcpy(copy.data(), work.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    copied += bench::ThreadSeconds() - c0;
    work = page.rows;
    HUX_IMG_INF inf = Describe(work, 24);
    const double start = bench::ThreadSeconds();
    op(inf);
    const double t = bench::ThreadSeconds() - start;
    state.SetIterationTime(t);
    total += t;
    ++n;
    if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW) GlobalFree(inf.hOutBuff);
  }
  const double ours = total / static_cast<double>(n), memcpyTime = copied / static_cast<double>(n);
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["memcpy_ms"] = memcpyTime * 1e3;
  state.counters["ours/memcpy"] = ours / memcpyTime;
  if (!convertArgs.empty()) {
    const double t = ConvertSeconds("'" + page.file + "' " + convertArgs);
    state.counters["convert_ms"] = t * 1e3;
    state.counters["convert/ours"] = t > 0 ? t / ours : -1;
  }
}

void imgflt_ColourDropout(benchmark::State& state) {
  uint8_t table[48] = {};
  const uint16_t low = 340 * 256 / 60 + 1, high = 20 * 256 / 60 + 1;  // 340 ... 20 degrees
  table[0] = static_cast<uint8_t>(low), table[1] = static_cast<uint8_t>(low >> 8);
  table[2] = static_cast<uint8_t>(high), table[3] = static_cast<uint8_t>(high >> 8);
  table[4] = 80, table[5] = 255, table[6] = 80, table[7] = 255;
  OnForm(
      state, [&](HUX_IMG_INF& inf) { ImgFltMcdColor2Gray(&inf, 0, table, 0); },
      "-fuzz 25% -fill white -opaque '#d83848' -colorspace gray '" + Form().dir + "out.pgm'");
}

void imgflt_ColourConvert(benchmark::State& state) {
  CIM_INFO cim{};
  cim.mngKind = COLOR_CONVERT;
  cim.dstClrIndexInfoNum = 1;
  cim.dstClrIndexInfo[0].srcClrIndexNum = 1;
  cim.srcColor[0] = {340, 80, 80, 20, 255, 255};
  cim.dstColor[0] = {0, 0, 255};
  HUX_IMG_FILTER_PARAM prm{};
  prm.verNo = 9;
  prm.binaryMode = IMG_FLT_BINARY_OFF;
  OnForm(
      state, [&](HUX_IMG_INF& inf) { imgflt::cim::ColorManagementStep(inf, cim, prm); },
      "-fuzz 25% -fill white -opaque '#d83848' '" + Form().dir + "out.ppm'");
}

void imgflt_Overlay60(benchmark::State& state) {
  static const char kLine[] = "Scanned 2026-12-13 09:41  Batch 0042  Page 0017 of 0120  OK.";
  static_assert(sizeof kLine - 1 == 60);
  HUX_IMG_FILTER_PARAM prm{};
  prm.verNo = 9;
  prm.binaryMode = IMG_FLT_BINARY_OFF;
  prm.superImpose.string = kLine;
  prm.superImpose.bndRectX = 100;
  prm.superImpose.bndRectY = 100;
  prm.superImpose.fontName = "DejaVu Sans";
  prm.superImpose.fontSize = 100;  // 10 point
  prm.superImpose.drawMode = static_cast<uint8_t>(state.range(0));
  prm.superImpose.strDir = STR_DIR_LEFT_TO_RIGHT;
  {  // open the face once, as a scan batch does
    std::vector<uint8_t> warm = Form().rows;
    HUX_IMG_INF inf = Describe(warm, 24);
    imgflt::overlay::OverlayStep(inf, prm);
  }
  OnForm(
      state, [&](HUX_IMG_INF& inf) { imgflt::overlay::OverlayStep(inf, prm); },
      "-font DejaVu-Sans -pointsize 10 -density 300 -fill black -annotate +118+118 '" + std::string(kLine) + "' '" +
          Form().dir + "out.ppm'");
}

// Four cards (85.6 x 54 mm, two turned a little) on a dark backing, 8 bit.
std::vector<uint8_t> CardsScan() {
  struct Card {
    double x, y, w, h, a;
  } cards[] = {{55, 45, 85.6, 54, 0.02}, {150, 50, 85.6, 54, -0.04}, {60, 160, 54, 85.6, 0}, {150, 230, 85.6, 54, 0.1}};
  std::vector<uint8_t> g(size_t{Stride(8)} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t v = static_cast<uint8_t>(12 + Hash(x, y) % 16);
      const double mx = (x + 0.5) * 25.4 / kDpi, my = (y + 0.5) * 25.4 / kDpi;
      for (const Card& c : cards) {
        const double dx = mx - c.x, dy = my - c.y;
        const double u = dx * std::cos(c.a) - dy * std::sin(c.a), w = dx * std::sin(c.a) + dy * std::cos(c.a);
        if (std::fabs(u) <= c.w / 2 && std::fabs(w) <= c.h / 2)
          v = (std::fmod(std::fabs(w), 6.0) < 0.4) ? 50 : static_cast<uint8_t>(220 + Hash(x, y) % 30);
      }
      g[size_t{y} * Stride(8) + x] = v;
    }
  return g;
}

void imgflt_MultiCrop4(benchmark::State& state) {
  static std::vector<uint8_t> scan = CardsScan();
  HUX_IMG_FILTER_PARAM prm{};
  prm.verNo = 9;
  prm.blackLevel = 80;
  prm.binaryMode = IMG_FLT_BINARY_OFF;
  uint32_t found = 0;
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    HUX_IMG_INF inf = Describe(scan, 8);
    MULTI_CROP_INF info{};
    const double start = bench::ThreadSeconds();
    ImgProGetMultiCropInf(&inf, &prm, &info);
    const double t = bench::ThreadSeconds() - start;
    found = info.count;
    ImgProDeleteMultiCropInf(&info);
    state.SetIterationTime(t);
    total += t;
    ++n;
  }
  state.counters["ours_ms"] = total / static_cast<double>(n) * 1e3;
  state.counters["documents"] = found;
}

// Front and back of a sheet: a 200 x 287 mm page turned on a dark backing,
// 24 bit, text lines on the front, a few on the back.
std::vector<uint8_t> SideScan(double angle, int lines) {
  std::vector<uint8_t> rows(size_t{Stride(24)} * kHeight);
  const double c = std::cos(angle), s = std::sin(angle);
  const double halfW = 200 / 25.4 * kDpi / 2, halfH = 287 / 25.4 * kDpi / 2;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double dx = x + 0.5 - kWidth / 2.0, dy = y + 0.5 - kHeight / 2.0;
      const double u = dx * c - dy * s + halfW, v = dx * s + dy * c + halfH;
      const double inside = std::min(std::min(u, 2 * halfW - u), std::min(v, 2 * halfH - v));
      const double cover = std::clamp(inside + 0.5, 0.0, 1.0);
      const uint32_t n = Hash(x, y);
      const auto line = static_cast<int>(v) / 50, inLine = static_cast<int>(v) % 50;
      const bool ink = line < lines && u > 180 && u < 2 * halfW - 180 && v > 240 && inLine > 14 && inLine < 36 &&
                       ((static_cast<int>(u) / 14 + line * 3) % 9) < 6;
      const double paper = ink ? 40.0 + n % 20 : 228.0 + (n >> 8) % 20;
      const auto g = static_cast<uint8_t>(18 + n % 14 + (paper - 18) * cover);
      uint8_t* p = rows.data() + size_t{y} * Stride(24) + 3 * size_t{x};
      p[0] = static_cast<uint8_t>(g > 10 ? g - 6 : g), p[1] = g, p[2] = static_cast<uint8_t>(g < 250 ? g + 4 : g);
    }
  return rows;
}

void imgflt_Duplex(benchmark::State& state) {
  static std::vector<uint8_t> front = SideScan(0.02, 60), back = SideScan(-0.02, 6);
  const bool sequential = state.range(0) != 0;
  HUX_IMG_FILTER_PARAM base{};
  base.verNo = 9;
  base.deskew = IMG_FLT_ON;
  base.crop = IMG_FLT_ON;
  base.blackLevel = 64;
  base.binaryMode = IMG_FLT_BINARY_OFF;
  const DISTIN_CLBW clbw{50, 30, 0, IMG_FLT_ON};
  const DISTIN_BLANK blank{IMG_FLT_DISTIN_TOBIN_FTH, 128, 50, 30, {}};
  double total = 0;
  int64_t n = 0;
  std::vector<uint8_t> f, b;
  for (auto _ : state) {
    f = front;
    b = back;
    HUX_IMG_INF fi = Describe(f, 24), bi = Describe(b, 24);
    HUX_IMG_FILTER_PARAM p[4] = {base, base, base, base};
    const double start = bench::ThreadSeconds();
    if (sequential) {
      for (auto [img, prm] : {std::pair{&fi, &p[0]}, std::pair{&bi, &p[2]}}) {
        HUX_ImgFlt_Execute(img, prm);
        DISTIN_CLBW_RESULT cr{};
        DISTIN_BLANK_RESULT br{};
        ImgFlt_Distin_CLBW(img, prm, &clbw, &cr);
        ImgFlt_Distin_Blank(img, prm, &blank, &br);
      }
    } else {
      HUX_IMG_INF* images[2] = {&fi, nullptr};
      HUX_IMG_FILTER_PARAM* prms[4] = {&p[0], &p[1], &p[2], &p[3]};
      const DISTIN_CLBW* clbws[2] = {&clbw, &clbw};
      const DISTIN_BLANK* blanks[2] = {&blank, &blank};
      PLURAL_RESULT r[2]{};
      PLURAL_RESULT* results[2] = {&r[0], &r[1]};
      ImgFltExecutePluralFunc(images, prms, clbws, blanks, nullptr, nullptr, results, 0);
      images[1] = &bi;
      ImgFltExecutePluralFunc(images, prms, clbws, blanks, nullptr, nullptr, results, 0);
    }
    const double t = bench::ThreadSeconds() - start;
    state.SetIterationTime(t);
    total += t;
    ++n;
    for (HUX_IMG_INF* i : {&fi, &bi})
      if (i->outBuffKind == IMG_FLT_MEMAREA_NEW) GlobalFree(i->hOutBuff);
  }
  state.counters["ours_ms"] = total / static_cast<double>(n) * 1e3;
}

}  // namespace

BENCHMARK(imgflt_ColourDropout)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_ColourConvert)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_Overlay60)->Arg(IMG_FLT_SI_OR)->Arg(IMG_FLT_SI_HUM)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_MultiCrop4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_Duplex)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchratio::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("imgflt_Duplex/1", "imgflt_Duplex/0");  // two-sided entry / one side after the other
  benchmark::Shutdown();
  return 0;
}
