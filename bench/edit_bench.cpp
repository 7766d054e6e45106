// Editing and saving: Save of a 500-page G4 TIFF (A4, 300 dpi) with one
// page rotated, beside tiffcp copying the same file; Rotate 90 of a 24-bit
// A4 page in a pane (edit file written, pane redrawn); blank-page detection
// over 100 pages.
//
//   Save500G4OneRotated   the whole save: 499 pages copied raw, one written, one flush
//   TiffcpSameFile        tiffcp doc.tif out.tif (a process)
//   Rotate90Colour        Rotate 90 of the active 24-bit page, painted
//   DetectBlank100        DetectBlankPage on 100 pages, pages per second
#include <benchmark/benchmark.h>

#include "bench_ratio.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench_pages.h"
#include "bench_viewer.h"
#include "model/file_saver.h"
#include "view/blank_page_skip.h"

namespace {

namespace fs = std::filesystem;
std::string g_folder;
std::string G4Path() { return g_folder + "doc500.tif"; }
std::string Blank100Path() { return g_folder + "doc100.tif"; }
std::string ColourPath() { return g_folder + "colour.tif"; }

struct QuietUi : SaveUi {
  int AskSaveModified(const std::string&, const std::string&, const std::string&) override { return kYes; }
  std::string AskAnotherName(const std::string&, const std::string&) override { return {}; }
  void ProgressBegin(const std::string&, int) override {}
  void ProgressStep() override {}
  void ProgressEnd() override {}
};

void BM_Save500G4OneRotated(benchmark::State& state) {
  QuietUi ui;
  CVEXOFileSaver saver(ui, SaveSettings{});
  const std::string work = g_folder + "save.tif";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(G4Path(), work, fs::copy_options::overwrite_existing);
    benchviewer::Viewer v(g_folder, 0);
    v.model.SetSaver(&saver);
    v.doc->OpenChosenFiles({work}, false);
    v.doc->RotateActivePage(9000);
    state.ResumeTiming();
    if (!v.model.Finish(false)) state.SkipWithError("save failed");
    state.PauseTiming();
    v.model.SetSaver(nullptr);
    v.model.Clear();
    state.ResumeTiming();
  }
}

void BM_TiffcpSameFile(benchmark::State& state) {
  const std::string command = "tiffcp '" + G4Path() + "' '" + g_folder + "copy.tif'";
  for (auto _ : state) {
    // tiffcp flushes nothing; the save it is measured against flushes once.
    if (std::system(command.c_str()) != 0) state.SkipWithError("tiffcp failed");
  }
}

void BM_Rotate90Colour(benchmark::State& state) {
  benchviewer::Viewer v(g_folder, 0);
  v.doc->OpenChosenFiles({ColourPath()}, false);
  v.panes.PaintShown();
  for (auto _ : state) {
    v.doc->RotateActivePage(9000);
    v.panes.PaintShown();
    state.PauseTiming();
    v.doc->UndoLastEdit();
    state.ResumeTiming();
  }
}

void BM_DetectBlank100(benchmark::State& state) {
  CVEXOFileInfo model;
  model.SetWorkFolder(g_folder + "work/");
  model.OpenFiles({Blank100Path()}, false);
  view::CBlankPageSkip skip;
  for (auto _ : state)
    if (!skip.Detect(model, 20)) state.SkipWithError("detection failed");
  state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()) * model.Total(), benchmark::Counter::kIsRate);
}


}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  g_folder = benchpages::MakeFolder("edit_bench");
  if (g_folder.empty() || !benchpages::RepeatedG4(g_folder, G4Path(), 500) ||
      !benchpages::RepeatedG4(g_folder, Blank100Path(), 100) ||
      zoimg::WritePage(ColourPath(), zoimg::TIFF_UNCOMPRESSED, benchpages::ColourPage(benchpages::TextPicture(1)), 75) !=
          zoimg::kOk) {
    std::fprintf(stderr, "cannot write the fixtures\n");
    return 1;
  }
  benchmark::RegisterBenchmark("edit/Save500G4OneRotated", BM_Save500G4OneRotated)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  benchmark::RegisterBenchmark("edit/TiffcpSameFile", BM_TiffcpSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
  benchmark::RegisterBenchmark("edit/Rotate90Colour", BM_Rotate90Colour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
  benchmark::RegisterBenchmark("edit/DetectBlank100", BM_DetectBlank100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  benchratio::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("edit/Save500G4OneRotated", "edit/TiffcpSameFile");
  std::system(("rm -rf '" + g_folder + "'").c_str());
  benchmark::Shutdown();
  return 0;
}
