// The tuning-switch file "HuxImgFlt.ini" in the Windows folder. Every switch
// is read at the moment it is used; nothing is cached, so service staff can
// change a switch between two pages.
#ifndef IMGFLT_TUNING_TUNING_INI_H
#define IMGFLT_TUNING_TUNING_INI_H

#include <cstdint>
#include <string>
#include <string_view>

namespace imgflt::tuning {

inline constexpr std::string_view kIniFileName = "HuxImgFlt.ini";

// Full path of the tuning file; empty when the Windows folder is unknown.
std::string IniPath() noexcept;

// Integer and string switches; the default when the file, the section or the
// key is missing or the Windows folder is unknown.
int32_t ReadInt(std::string_view section, std::string_view key, int32_t defaultValue) noexcept;
std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) noexcept;

// [Deskew] allSideDetect = 1: measure the skew from all four page edges.
bool AllSideDetect() noexcept;
// [Crop] nRmvKind = 1: crop detection removes isolated specks instead of
// closing short runs.
bool CropRemovesSpecks() noexcept;
// [ImgFlt] outputDir: folder of the parameter dump; empty = no dump.
std::string DumpFolder() noexcept;

// [CLBW] shikisaNo (without paper measurement) or shikisaNoBG (with it):
// the grey tolerance level to use instead of `level` when the key is > 0.
int32_t ClbwToleranceLevel(bool paperMeasured, int32_t level) noexcept;
// [CLBW] filesaveResultCLBW = 1, [Blank] filesaveResultBlank = 1.
bool SaveClbwResult() noexcept;
bool SaveBlankResult() noexcept;

// True when the tuning file's folder (the Windows folder) is known.
bool IniFolderKnown() noexcept;

// [RmvBrdAuto] areaLimitCorner (default 150), areaLimitSide (default 30)
// and areaLimitBottom (default: the side value), tenths of a millimetre; a
// negative value means the default.
int32_t BorderCornerTenths() noexcept;
int32_t BorderSideTenths() noexcept;
int32_t BorderBottomTenths(int32_t side) noexcept;

// [HoleRemoval]: the values as the file gives them (the defaults when
// missing); the hole removal decides which of them apply.
struct HoleSwitches {
  int32_t minDepth = 10, maxDepth = 254, rangeMin = 38, rangeMax = 120, margin = 5;
  int32_t up = 1, down = 1, left = 1, right = 1, fillWhite = 0;
};
HoleSwitches ReadHoleSwitches() noexcept;

// [AutoImageOrientation] dthClamp, dthM, dthN (defaults 80, 0, 45; a value
// is used when >= 0, and at most 255): the dynamic-threshold tuning of the
// orientation image.
struct DthSwitches {
  uint8_t clamp = 80, m = 0, n = 45;
};
DthSwitches OrientationDth() noexcept;

// Appends text to a result file in the temporary folder (created when
// missing). Failures are ignored: a result file never fails a decision.
// Returns whether the text was written.
bool AppendResultFile(std::string_view name, std::string_view text) noexcept;
inline constexpr std::string_view kClbwResultFile = "resultCLBW.txt";
inline constexpr std::string_view kBlankResultFile = "resultBlank.txt";

// The recognition engine's error log: one line "Error of IDR = <code>, "
// and the local time "%d-%m-%Y_%H_%M_%S \n" per unlisted engine code.
// Returns whether the line was written (the log could be opened).
bool AppendEngineErrorLog(int32_t code) noexcept;
inline constexpr std::string_view kEngineErrorLogFile = "idrError.csv";

}  // namespace imgflt::tuning

#endif
