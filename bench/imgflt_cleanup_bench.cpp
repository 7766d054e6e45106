// The clean-up steps and automatic orientation of Hux_ImgFlt (names start
// with "imgflt_", so "scripts/bench imgflt" picks them) on A4 pages at
// 300 dpi (2480 x 3508): a page of real text (DejaVu Sans 10 pt, set with
// FreeType) in 1, 8 and 24 bit; for the specks 3000 black specks of 1 to 3
// pixels sprinkled over its 1-bit form; for border removal and punch holes
// the page as a sheet-fed scan shows it, 2.5 mm of dark backing along every
// edge and three 6 mm punched holes centred 7.5 mm from the left edge (in
// the margin: the text begins at 12 mm); for orientation the grey and
// colour page turned by 90 degrees, through the orientation step with the
// real engine (ocrmng.so on Tesseract), engine loaded and session open.
//
// Each benchmark times only our step (thread CPU time, one thread: the
// engine's Tesseract is held to one thread too) on a fresh copy of its page
// each iteration, and reports beside it, in the same run, the nearest tool
// a Linux user would pick on the same page written as a file (CPU time of
// the process, start, file reading and writing included; tool_wall_ms is
// what a user waits): unpaper --no-deskew with only its noise filter for
// the specks, with its mask scan, border scan and black filter for the
// border, with all of its clean-up for the holes (it has no hole filter)
// and for the three steps in one pipeline run; tesseract --psm 0 for
// orientation. Counters: ours_ms, tool_ms, tool_wall_ms, tool/ours, and
// what the step did (ink_vs_text: set pixels beyond the clean text page;
// dark_left: backing left at the left edge; holes_left: dark pixels left
// in the holes; angle: detectedAngle).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"
#include "cleanup/cleanup.h"
#include "interface/image.h"
#include "text_page.h"
#include "tuning/orientation.h"
#include "bench_clock.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kDpi = 300;

uint32_t Stride(uint32_t w, uint32_t bits) { return (bits * w + 31) / 32 * 4; }

struct Page {
  uint32_t width = 0, height = 0;
  uint8_t bits = 8;
  std::vector<uint8_t> rows;
  std::string file;  // the same page for the outside tools
};

// Binary PNM: P4 (1 = black), P5, P6 (RGB).
std::string WritePnm(const Page& p, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return path;
  std::fprintf(f, "%s\n%u %u\n%s", p.bits == 24 ? "P6" : p.bits == 8 ? "P5" : "P4", p.width, p.height,
               p.bits == 1 ? "" : "255\n");
  std::vector<uint8_t> line;
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* r = p.rows.data() + size_t{y} * Stride(p.width, p.bits);
    if (p.bits == 24) {
      line.assign(r, r + 3 * size_t{p.width});
      for (uint32_t x = 0; x < p.width; ++x) std::swap(line[3 * x], line[3 * x + 2]);
    } else {
      line.assign(r, r + (p.bits == 8 ? p.width : (p.width + 7) / 8));
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  std::fclose(f);
  return path;
}

struct Pages {
  std::string dir;
  Page text1, specks1, scan1, scan8, scan24, turned8, turned24;

  Pages() {
    char tmpl[] = "/tmp/imgflt_cleanup_bench_XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    const imgflt::test::GreyPage text = imgflt::test::RenderTextPage(kDpi, 210, 297, 200, 10, false);
    auto make = [&](const imgflt::test::GreyPage& g, uint8_t bits, const char* name) {
      Page p;
      p.width = g.width;
      p.height = g.height;
      p.bits = bits;
      p.rows = imgflt::test::PageRows(g, bits);
      p.file = WritePnm(p, dir + name);
      return p;
    };
    text1 = make(text, 1, "text.pbm");
    // Specks: 3000 black dots of 1 ... 3 pixels, anywhere.
    specks1 = text1;
    std::mt19937 rng(15);
    for (int i = 0; i < 3000; ++i) {
      const uint32_t n = 1 + rng() % 3, x0 = rng() % (text.width - 3), y0 = rng() % (text.height - 3);
      for (uint32_t y = y0; y < y0 + n; ++y)
        for (uint32_t x = x0; x < x0 + n; ++x)
          specks1.rows[size_t{y} * Stride(text.width, 1) + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
    specks1.file = WritePnm(specks1, dir + "specks.pbm");
    // The scan: backing along the edges and three punched holes.
    imgflt::test::GreyPage scan = text;
    const auto mm = [](double v) { return v * kDpi / 25.4; };
    for (uint32_t y = 0; y < scan.height; ++y)
      for (uint32_t x = 0; x < scan.width; ++x) {
        const double edge = std::min({double(x), double(y), double(scan.width - 1 - x), double(scan.height - 1 - y)});
        if (edge < mm(2.5)) scan.At(x, y) = static_cast<uint8_t>(18 + (x * 7 + y * 3) % 12);
        for (double cy : {mm(60), mm(148), mm(236)}) {
          const double dx = x - mm(7.5), dy = y - cy;
          if (dx * dx + dy * dy <= mm(3) * mm(3)) scan.At(x, y) = 22;
        }
      }
    scan1 = make(scan, 1, "scan.pbm");
    scan8 = make(scan, 8, "scan.pgm");
    scan24 = make(scan, 24, "scan.ppm");
    const imgflt::test::GreyPage turned = imgflt::test::TurnClockwise(text, 1);
    turned8 = make(turned, 8, "turned.pgm");
    turned24 = make(turned, 24, "turned.ppm");
  }
  ~Pages() { std::filesystem::remove_all(dir); }
};

Pages& P() {
  static Pages pages;
  return pages;
}

HUX_IMG_INF Describe(std::vector<uint8_t>& rows, const Page& p) {
  HUX_IMG_INF inf{};
  inf.pOrgImg = rows.data();
  inf.dwWidth = p.width;
  inf.dwHeight = p.height;
  inf.bitsPixel = p.bits;
  inf.orderRGB = IMG_FLT_COLOR_BGR;
  inf.inLineAlign = inf.outLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  inf.imgDpiX = inf.imgDpiY = kDpi;
  return inf;
}

HUX_IMG_FILTER_PARAM Record() {
  HUX_IMG_FILTER_PARAM p{};
  p.verNo = 9;
  p.binaryMode = IMG_FLT_BINARY_OFF;
  p.detectedAngle = 0xFFFF;
  p.blackLevel = 64;
  for (int i = 0; i < 4; ++i) p.bdrRmvlArea[i] = 30;
  return p;
}

struct ToolTime {
  double wall = -1, cpu = -1;
};

// Average wall and CPU time of a shell command; -1 when it fails.
ToolTime TimeCommand(const std::string& command, int runs = 3) {
  const auto start = Clock::now();
  const double cpu0 = bench::ChildSeconds();
  for (int i = 0; i < runs; ++i)
    if (system(("OMP_THREAD_LIMIT=1 " + command + " >/dev/null 2>&1").c_str()) != 0) return {};
  return {std::chrono::duration<double>(Clock::now() - start).count() / runs, (bench::ChildSeconds() - cpu0) / runs};
}

std::string Unpaper(const Page& p, const std::string& options) {
  const std::string ext = p.bits == 24 ? ".ppm" : p.bits == 8 ? ".pgm" : ".pbm";
  return "unpaper --quiet --overwrite --no-deskew " + options + " '" + p.file + "' '" + P().dir + "unpaper_out" + ext + "'";
}

// Times `op` on a fresh copy of the page each iteration (thread CPU time,
// the copy not timed), looks at the result with `check` (not timed), then
// times the outside command.
template <typename Op, typename Check>
void SideBySide(benchmark::State& state, const Page& page, Op op, const std::string& tool, Check check) {
  std::vector<uint8_t> work;
  double total = 0;
  int64_t n = 0;
  for (auto _ : state) {
    work = page.rows;
    HUX_IMG_INF inf = Describe(work, page);
    const double start = bench::ThreadSeconds();
    op(inf);
    const double t = bench::ThreadSeconds() - start;
    state.SetIterationTime(t);
    total += t;
    ++n;
    check(inf);
    if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW) GlobalFree(inf.hOutBuff);
  }
  const double ours = total / static_cast<double>(n);
  state.counters["ours_ms"] = ours * 1e3;
  if (!tool.empty() && std::getenv("IMGFLT_BENCH_NO_TOOLS") == nullptr) {
    const ToolTime t = TimeCommand(tool);
    state.counters["tool_ms"] = t.cpu * 1e3;
    state.counters["tool_wall_ms"] = t.wall * 1e3;
    state.counters["tool/ours"] = t.cpu > 0 ? t.cpu / ours : -1;
  }
}

template <typename Op>
void SideBySide(benchmark::State& state, const Page& page, Op op, const std::string& tool) {
  SideBySide(state, page, op, tool, [](HUX_IMG_INF&) {});
}

size_t SetBits(const Page& p, const uint8_t* rows) {
  size_t n = 0;
  const uint32_t stride = Stride(p.width, 1);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) n += (rows[size_t{y} * stride + x / 8] >> (7 - x % 8)) & 1;
  return n;
}

const Page& Scan(int64_t bits) { return bits == 24 ? P().scan24 : bits == 8 ? P().scan8 : P().scan1; }

imgflt::ImageView ViewOf(HUX_IMG_INF& inf) {
  imgflt::ImageView v;
  v.data = static_cast<uint8_t*>(inf.pOrgImg);
  v.width = inf.dwWidth;
  v.height = inf.dwHeight;
  v.bitsPixel = inf.bitsPixel;
  v.stride = Stride(inf.dwWidth, inf.bitsPixel);
  v.dpiX = v.dpiY = kDpi;
  return v;
}

// Dark pixels within 2.5 mm of the holes' centres.
size_t DarkAtHoles(HUX_IMG_INF& inf) {
  const imgflt::ImageView v = ViewOf(inf);
  size_t n = 0;
  for (double cyMm : {60.0, 148.0, 236.0}) {
    const auto cx = static_cast<uint32_t>(7.5 * kDpi / 25.4), cy = static_cast<uint32_t>(cyMm * kDpi / 25.4);
    for (uint32_t y = cy - 30; y < cy + 30; ++y)
      for (uint32_t x = cx - 30; x < cx + 30; ++x) {
        const uint32_t p = imgflt::GetPixel(v, x, y);
        n += v.bitsPixel == 1 ? p : (p & 0xFF) < 64;
      }
  }
  return n;
}

void imgflt_SpeckRemoval(benchmark::State& state) {
  const bool white = state.range(0) != 0;
  HUX_IMG_FILTER_PARAM prm = Record();
  prm.noise_matrix = 3;
  prm.noise_kind = white ? IMG_FLT_RMVNS_WHITE : IMG_FLT_RMVNS_BLACK;
  double change = 0;
  const size_t text = SetBits(P().text1, P().text1.rows.data());
  SideBySide(
      state, P().specks1, [&](HUX_IMG_INF& inf) { imgflt::cleanup::NoiseStep(inf, prm); },
      white ? "" : Unpaper(P().specks1, "--no-blackfilter --no-blurfilter --no-grayfilter --no-mask-scan "
                                        "--no-mask-center --no-border-scan --no-border-align"),
      [&](HUX_IMG_INF& inf) {
        change = double(SetBits(P().specks1, static_cast<uint8_t*>(inf.pOrgImg))) - double(text);
      });
  // Set pixels beyond the clean text page (specks left, or text lost).
  state.counters["ink_vs_text"] = change;
}

void imgflt_SpeckRemovalFullUnpaper(benchmark::State& state) {
  HUX_IMG_FILTER_PARAM prm = Record();
  prm.noise_matrix = 3;
  prm.noise_kind = IMG_FLT_RMVNS_BLACK;
  SideBySide(
      state, P().specks1, [&](HUX_IMG_INF& inf) { imgflt::cleanup::NoiseStep(inf, prm); }, Unpaper(P().specks1, ""));
}

void imgflt_BorderRemoval(benchmark::State& state) {
  const Page& page = Scan(state.range(0));
  HUX_IMG_FILTER_PARAM prm = Record();
  double dark = 0;
  SideBySide(
      state, page, [&](HUX_IMG_INF& inf) { imgflt::cleanup::BorderRemovalStep(inf, prm); },
      Unpaper(page, "--no-noisefilter --no-blurfilter --no-grayfilter"),
      [&](HUX_IMG_INF& inf) {
        const imgflt::ImageView v = ViewOf(inf);
        const uint32_t p = imgflt::GetPixel(v, 5, 1000);
        dark = (v.bitsPixel == 1 ? p == 1 : (p & 0xFF) < 64) ? 1 : 0;
      });
  state.counters["dark_left"] = dark;
}

void imgflt_HoleRemoval(benchmark::State& state) {
  const Page& page = Scan(state.range(0));
  HUX_IMG_FILTER_PARAM prm = Record();
  size_t left = 0;
  SideBySide(
      state, page, [&](HUX_IMG_INF& inf) { imgflt::cleanup::HoleRemovalStep(inf, prm); }, Unpaper(page, ""),
      [&](HUX_IMG_INF& inf) { left = DarkAtHoles(inf); });
  state.counters["holes_left"] = static_cast<double>(left);
}

// All three clean-ups of the 1-bit scan, as one pipeline run.
void imgflt_CleanUpPipeline(benchmark::State& state) {
  HUX_IMG_FILTER_PARAM prm = Record();
  prm.noise_matrix = 3;
  prm.noise_kind = IMG_FLT_RMVNS_BLACK;
  prm.autoBdrRmvl2 = IMG_FLT_ON;
  prm.holeRemoval = IMG_FLT_ON;
  SideBySide(
      state, P().scan1, [&](HUX_IMG_INF& inf) { HUX_ImgFlt_Execute(&inf, &prm); }, Unpaper(P().scan1, ""));
}

void imgflt_Orientation(benchmark::State& state) {
  const Page& page = state.range(0) == 24 ? P().turned24 : P().turned8;
  imgflt::orientation::SetEngineLibraryName(OCRMNG_PATH);
  // The engine is loaded and its session opened before the timing.
  {
    std::vector<uint8_t> warm = page.rows;
    HUX_IMG_INF inf = Describe(warm, page);
    HUX_IMG_FILTER_PARAM prm = Record();
    prm.autoOrientation = IMG_FLT_ON;
    prm.orientationLcid = 1033;
    imgflt::orientation::OrientationStep(inf, prm);
  }
  uint16_t angle = 0;
  SideBySide(
      state, page,
      [&](HUX_IMG_INF& inf) {
        HUX_IMG_FILTER_PARAM prm = Record();
        prm.autoOrientation = IMG_FLT_ON;
        prm.orientationLcid = 1033;
        imgflt::orientation::OrientationStep(inf, prm);
        angle = prm.detectedAngle;
      },
      "tesseract '" + page.file + "' - --psm 0");
  state.counters["angle"] = angle;
}

// The library's preparation of the orientation image alone.
void imgflt_OrientationImage(benchmark::State& state) {
  const Page& page = state.range(0) == 24 ? P().turned24 : P().turned8;
  SideBySide(
      state, page,
      [&](HUX_IMG_INF& inf) {
        std::vector<uint8_t> dib;
        imgflt::orientation::PrepareImage(ViewOf(inf), &dib);
        benchmark::DoNotOptimize(dib.data());
      },
      "");
}

}  // namespace

BENCHMARK(imgflt_SpeckRemoval)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_SpeckRemovalFullUnpaper)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_BorderRemoval)->Arg(1)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_HoleRemoval)->Arg(1)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_CleanUpPipeline)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_Orientation)->Arg(8)->Arg(24)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(imgflt_OrientationImage)->Arg(8)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
