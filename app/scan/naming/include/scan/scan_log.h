// The scan log: VEXO_ScanLog.txt in the program folder, rewritten at the
// end of every completed scan that was not a prescan.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace scan {

inline constexpr const char* kScanLogName = "VEXO_ScanLog.txt";

// The log's text: its name, the local date and time, the status, the page
// count and the output files, a line each.
std::string ScanLogText(const std::tm& local, int status, int pages, const std::vector<std::string>& files);
// Rewrites folder + kScanLogName; a file that cannot be written is skipped
// silently (the scan itself succeeded). True when written.
bool WriteScanLog(const std::string& folder, int status, int pages, const std::vector<std::string>& files);

}  // namespace scan
