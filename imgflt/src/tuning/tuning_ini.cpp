// Reading the tuning switches of "HuxImgFlt.ini".
#include "tuning/tuning_ini.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/ini.h"
#include "platform/paths.h"

namespace imgflt::tuning {

// The Windows folder is looked up on every call, and nothing is cached. An empty folder gives an
// empty path, which ReadInt, ReadString and IniFolderKnown all treat as "no tuning file".
std::string IniPath() noexcept {
  std::string folder = platform::WindowsFolder();
  if (folder.empty()) return {};
  return platform::JoinPath(folder, kIniFileName);
}

// The path is rebuilt for each read, so a switch edited in the file takes effect at the next call.
// An unknown Windows folder short-circuits to defaultValue without touching the file.
int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) noexcept {
  std::string path = IniPath();
  if (path.empty()) return defaultValue;
  return platform::ini::ReadInt(path, section, key, defaultValue);
}

// Any exception while building the path or reading yields an empty string rather than
// defaultValue. For DumpFolder, whose default is empty, both mean "no dump".
std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) noexcept {
  try {
    std::string path = IniPath();
    if (path.empty()) return std::string(defaultValue);
    return platform::ini::ReadString(path, section, key, defaultValue);
  } catch (...) {
    return {};
  }
}

// Only the exact value 1 turns the switch on; 2 or -1 leave it off. The same holds for the other
// boolean switches here.
bool AllSideDetect() noexcept { return ReadInt("Deskew", "allSideDetect", 0) == 1; }

bool CropRemovesSpecks() noexcept { return ReadInt("Crop", "nRmvKind", 0) == 1; }

std::string DumpFolder() noexcept { return ReadString("ImgFlt", "outputDir", ""); }

// The key depends on paperMeasured, and a key value of 0 or less keeps the caller's level. For
// example, with shikisaNo=3 and level 5 the result is 3; with shikisaNo=0 or -2 it is 5.
int32_t ClbwToleranceLevel(bool paperMeasured, int32_t level) noexcept {
  int32_t v = ReadInt("CLBW", paperMeasured ? "shikisaNoBG" : "shikisaNo", 0);
  return v > 0 ? v : level;
}

bool SaveClbwResult() noexcept { return ReadInt("CLBW", "filesaveResultCLBW", 0) == 1; }

bool SaveBlankResult() noexcept { return ReadInt("Blank", "filesaveResultBlank", 0) == 1; }

bool IniFolderKnown() noexcept { return !IniPath().empty(); }

// A negative value falls back to 150, but 0 is kept as a real limit.
int32_t BorderCornerTenths() noexcept {
  const int32_t v = ReadInt("RmvBrdAuto", "areaLimitCorner", 150);
  return v >= 0 ? v : 150;
}

int32_t BorderSideTenths() noexcept {
  const int32_t v = ReadInt("RmvBrdAuto", "areaLimitSide", 30);
  return v >= 0 ? v : 30;
}

// The default is the caller's side value, so a missing or negative areaLimitBottom follows
// whatever side limit was passed in.
int32_t BorderBottomTenths(int32_t side) noexcept {
  const int32_t v = ReadInt("RmvBrdAuto", "areaLimitBottom", side);
  return v >= 0 ? v : side;
}

// d holds only the struct's default values, so each key missing from the file keeps its own
// default. The values read are not range-checked.
HoleSwitches ReadHoleSwitches() noexcept {
  HoleSwitches d;
  HoleSwitches s;
  s.minDepth = ReadInt("HoleRemoval", "minDepth", d.minDepth);
  s.maxDepth = ReadInt("HoleRemoval", "maxDepth", d.maxDepth);
  s.rangeMin = ReadInt("HoleRemoval", "rangeMin", d.rangeMin);
  s.rangeMax = ReadInt("HoleRemoval", "rangeMax", d.rangeMax);
  s.margin = ReadInt("HoleRemoval", "margin", d.margin);
  s.up = ReadInt("HoleRemoval", "Up", d.up);
  s.down = ReadInt("HoleRemoval", "Down", d.down);
  s.left = ReadInt("HoleRemoval", "Left", d.left);
  s.right = ReadInt("HoleRemoval", "Right", d.right);
  s.fillWhite = ReadInt("HoleRemoval", "FillWhite", d.fillWhite);
  return s;
}

DthSwitches OrientationDth() noexcept {
  DthSwitches d;
  // A negative value falls back to the default, and anything above 255 is cut to 255 before
  // narrowing to uint8_t. For example, dthClamp=300 gives 255, and dthClamp=-1 gives 80.
  auto value = [](std::string_view key, uint8_t def) {
    const int32_t v = ReadInt("AutoImageOrientation", key, def);
    return v >= 0 ? static_cast<uint8_t>(std::min(v, 255)) : def;
  };
  DthSwitches s;
  s.clamp = value("dthClamp", d.clamp);
  s.m = value("dthM", d.m);
  s.n = value("dthN", d.n);
  return s;
}

bool AppendResultFile(std::string_view name, std::string_view text) noexcept {
  try {
    std::string folder = platform::TempFolder();
    if (folder.empty()) return false;
    std::string path = platform::JoinPath(folder, name);
    // "ab" appends to an existing file or creates it, so repeated calls accumulate lines.
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, so the handle is always released. The result is true
    // only when every byte went out and the close succeeded.
    return std::fclose(f) == 0 && written;
  } catch (...) {
    return false;
  }
}

bool AppendEngineErrorLog(int32_t code) noexcept {
  char line[96];
  // Code -5 gives the 19-character prefix "Error of IDR = -5, ". A result that is negative or does
  // not fit the buffer fails before any file is touched.
  int n = std::snprintf(line, sizeof line, "Error of IDR = %d, ", code);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof line) return false;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return false;
  // The date is written right after the prefix into the remaining space, taking 21 characters
  // including " \n". strftime returns 0 when it does not fit, and then nothing is logged.
  const size_t date = std::strftime(line + n, sizeof line - static_cast<size_t>(n), "%d-%m-%Y_%H_%M_%S \n", &local);
  if (date == 0) return false;
  // The length is prefix plus date, 19 + 21 = 40 in the example, so the terminating NUL is not
  // written.
  return AppendResultFile(kEngineErrorLogFile, std::string_view(line, static_cast<size_t>(n) + date));
}

}  // namespace imgflt::tuning
