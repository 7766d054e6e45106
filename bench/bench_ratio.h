// The console table of a benchmark run, keeping each benchmark's time so
// that the run can print ratios of ours to the outside tool measured beside
// it (one run: the machine's noise hits both).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // "ratio theirs / ours": how many times longer the outside tool took.
  void PrintRatio(const std::string& ours, const std::string& theirs) const {
    const auto a = Find(ours), b = Find(theirs);
    if (a > 0 && b > 0) std::printf("ratio %s / %s = %.2f\n", theirs.c_str(), ours.c_str(), b / a);
  }

 private:
  double Find(const std::string& prefix) const {
    for (const auto& [name, t] : times_)
      if (name.rfind(prefix, 0) == 0) return t;
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace benchratio
