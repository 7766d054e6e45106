/*
 * Builds the scan log as one KEY=value line per item and writes it over any earlier log in the
 * given folder; WriteScanLog takes the local time, formats it through ScanLogText and returns
 * false if opening, writing or closing fails.
 */
#include "scan/scan_log.h"

#include <cstdio>

namespace scan {

std::string ScanLogText(const std::tm& t, int status, int pages, const std::vector<std::string>& files) {
  char line[512];
  std::string text = std::string(kScanLogName) + "\n";
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets; no field is zero-padded, so
  // five minutes past prints as 5.
  std::snprintf(line, sizeof line, "DATE=%d.%d.%d %d:%d:%d\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  text += line;
  // The status is printed in hex; FILENUM is the count of the FILE lines that follow.
  std::snprintf(line, sizeof line, "STAT=0x%x\nPAGENUM=%d\nFILENUM=%d\n", unsigned(status), pages, int(files.size()));
  text += line;
  // The file lines are numbered from FILE0.
  for (size_t i = 0; i < files.size(); ++i) text += "FILE" + std::to_string(i) + "=" + files[i] + "\n";
  return text;
}

bool WriteScanLog(const std::string& folder, int status, int pages, const std::vector<std::string>& files) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string text = ScanLogText(local, status, pages, files);
  std::FILE* f = std::fopen((folder + kScanLogName).c_str(), "w");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing flushes the buffered text, so its result counts as much as the write's.
  return std::fclose(f) == 0 && ok;
}

}  // namespace scan
