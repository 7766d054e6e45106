// The viewer: a 1000-page G4 TIFF (A4, 300 dpi) opened and shown, paged in
// the one- and eight-view layouts, a zoomed 24-bit page scrolled, and the
// memory kept while paging through every page; beside ImageMagick and Qt's
// own image reader doing the same work on the same file.
//
//   OpenAndShowFirstPage   open the 1000-page file, show page 1 fitted (1 view)
//   NextPage1ViewFit       Next Page in one view, fitted, painted
//   NextPage8Views         Next Page with 8 views: 8 pages decoded, reduced, painted
//   ScrollZoomed24         one scroll step of an actual-size 24-bit page, painted
//   PagingMemory           resident memory at pages 10 and 1000 of a page-through
//   ConvertFirstPage       convert 'doc.tif[0]' -resize … (a process per page)
//   QtReaderPage           QImageReader: jump to a page, read, scale to the pane
#include <benchmark/benchmark.h>

#include "bench_ratio.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ZoImgFileIO.h"
#include "bench_pages.h"
#include "bench_viewer.h"
#include "model/vexo_file_info.h"
#include "view/belv_app_view.h"
#include "view/belv_doc.h"

namespace {

using benchpages::kH;
using benchpages::kW;
constexpr int kPages = 1000;
std::string g_folder;
std::string G4Path() { return g_folder + "doc.tif"; }
std::string ColourPath() { return g_folder + "colour.tif"; }

bool MakeFiles() {
  g_folder = benchpages::MakeFolder("view_bench");
  if (g_folder.empty() || !benchpages::RepeatedG4(g_folder, G4Path(), kPages)) return false;
  const QImage text = benchpages::TextPicture(1);
  const zoimg::PageImage colour = benchpages::ColourPage(text);
  return zoimg::WritePage(ColourPath(), zoimg::TIFF_UNCOMPRESSED, colour, 75) == zoimg::kOk;
}

using benchviewer::Panes;

struct Viewer : benchviewer::Viewer {
  explicit Viewer(int layout) : benchviewer::Viewer(g_folder, layout) {}
};

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_OpenAndShowFirstPage(benchmark::State& state) {
  Viewer v(0);
  for (auto _ : state) {
    v.doc->OpenChosenFiles({G4Path()}, false);
    v.panes.PaintShown();
  }
  if (v.doc->Total() != kPages) state.SkipWithError("wrong page count");
}

void Paging(benchmark::State& state, int layout) {
  Viewer v(layout);
  v.doc->OpenChosenFiles({G4Path()}, false);
  v.panes.PaintShown();
  for (auto _ : state) {
    if (v.doc->FirstPage() + v.doc->Step() > v.doc->Total()) {
      state.PauseTiming();
      v.doc->GoToPage(1);
      state.ResumeTiming();
    }
    v.doc->NextPage();
    v.panes.PaintShown();
  }
}
void BM_NextPage1ViewFit(benchmark::State& state) { Paging(state, 0); }
void BM_NextPage8Views(benchmark::State& state) { Paging(state, 5); }

void BM_ScrollZoomed24(benchmark::State& state) {
  Viewer v(0);
  v.doc->OpenChosenFiles({ColourPath()}, false);
  view::CBelvAppView& pane = *v.panes.Pane(0);
  pane.ActualSize();
  int y = 0;
  for (auto _ : state) {
    y = (y + 16) % (kH - 1000);
    pane.ScrollTo(QPoint(600, y));
    pane.viewport()->repaint();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PagingMemory(benchmark::State& state) {
  for (auto _ : state) {
    Viewer v(0);
    v.doc->OpenChosenFiles({G4Path()}, false);
    long at10 = 0;
    for (int page = 1; page < kPages; ++page) {
      v.doc->NextPage();
      v.panes.PaintShown();
      if (v.doc->FirstPage() == 10) at10 = ResidentKiB();
    }
    state.counters["rss_page10_MiB"] = double(at10) / 1024;
    state.counters["rss_page1000_MiB"] = double(ResidentKiB()) / 1024;
  }
}

void BM_ConvertFirstPage(benchmark::State& state) {
  const std::string command = "convert '" + G4Path() + "[0]' -resize 1200x900 '" + g_folder + "out.png'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("convert failed");
}

void BM_QtReaderPage(benchmark::State& state) {
  int page = 0;
  for (auto _ : state) {
    QImageReader reader(QString::fromStdString(G4Path()));
    if (!reader.canRead()) {
      state.SkipWithError("no TIFF reader plug-in for Qt");
      return;
    }
    reader.jumpToImage(page);
    page = (page + 1) % kPages;
    const QImage img = reader.read().scaled(QSize(1200, 900), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(img.constBits());
  }
}


}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (!MakeFiles()) {
    std::fprintf(stderr, "cannot write the fixtures\n");
    return 1;
  }
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> runs[] = {{"view/OpenAndShowFirstPage", BM_OpenAndShowFirstPage},
                                             {"view/NextPage1ViewFit", BM_NextPage1ViewFit},
                                             {"view/NextPage8Views", BM_NextPage8Views},
                                             {"view/ScrollZoomed24", BM_ScrollZoomed24},
                                             {"view/QtReaderPage", BM_QtReaderPage}};
  for (const auto& [name, fn] : runs) benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("view/ConvertFirstPage", BM_ConvertFirstPage)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("view/PagingMemory", BM_PagingMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchratio::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("view/OpenAndShowFirstPage", "view/ConvertFirstPage");
  reporter.PrintRatio("view/NextPage1ViewFit", "view/QtReaderPage");
  reporter.PrintRatio("view/NextPage1ViewFit", "view/ConvertFirstPage");
  std::system(("rm -rf '" + g_folder + "'").c_str());
  benchmark::Shutdown();
  return 0;
}
