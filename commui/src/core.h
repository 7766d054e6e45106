// Private header of QelScnCommUI: the Qt-free part — argument checks, the
// readers of the caller's records, the gamma table, the slider scale, the
// dialog and orientation languages, name trimming and the library's own
// run-time locale. The fuzz target and the tests use it directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "QelScnCommUI.h"

namespace commui {

// ---- Records from the caller ----

// The name of a name field: its bytes up to the first NUL, never past the
// field, so an unterminated field cannot make us read beyond it.
std::string NameOf(const char (&field)[COMMUI_NAME_FIELD]);

// Writes name (at most 32 bytes) into a field, zero-filled after it.
void SetName(char (&field)[COMMUI_NAME_FIELD], std::string_view name);

// The reserved names, each read no further than one byte past the longest
// name that can be saved (a longer one can never equal a saved name).
// Null list, null array and null entries give no name.
std::vector<std::string> ReadReservedNames(const CSTM_NAME_LIST* reserved);

// Argument checks of the entries, in their order; COMMUI_OK when all pass.
int32_t CheckGammaArguments(const CSTM_GAMMA_LIST* list, const int32_t* selection);
int32_t CheckSizeArguments(const CSTM_SIZE_LIST* list, int32_t minWidth, int32_t minLength, int32_t maxWidth,
                           int32_t maxLength, const int32_t* unit);

// ---- Gamma ----

constexpr int32_t kGammaMin = 20;   // hundredths
constexpr int32_t kGammaMax = 500;  // hundredths
constexpr int kGammaPositions = 80; // last slider position

// The 256-entry tone table of gamma g (as a double) between the black and
// white levels. A white level at or below the black one is a hard threshold.
std::array<uint8_t, 256> GammaTable(double gamma, uint8_t black, uint8_t white);

// CommUIGetGammaTable without the export's exception guard.
int32_t GetGammaTable(int32_t red, int32_t green, int32_t blue, uint32_t clip, uint8_t color, uint8_t** tables);

double PositionToGamma(int position);
int GammaToPosition(double gamma);
int32_t GammaToStored(double gamma);            // truncation of gamma × 100 + 0.5
inline double StoredToGamma(int32_t v) { return v * 0.01; }

// ---- Sizes ----

constexpr double kInchPerMm = 0.03937007874015748;
constexpr double kMmPerInch = 25.4;
inline double TenthsToMm(int32_t v) { return v * 0.1; }
int32_t MmToTenths(double mm);  // truncation of mm × 10 + 0.5

// ---- Languages ----

// The resource language of the dialogs for a LANGID argument (0: the
// user's default language).
uint16_t ResolveDialogLanguage(uint16_t langId);

// Rows of the orientation language list: LANGID and name string id.
struct OrientationRow {
  uint16_t langId;
  int nameId;
};
extern const std::array<OrientationRow, 11> kOrientationRows;

// The default target language derived from a LANGID (0: the user's).
uint16_t DefaultOrientationLanguage(uint16_t langId);

// The row preselected for a language (the English row when none matches).
std::size_t PreselectedRow(uint16_t language);

// Drop-down position of each row for the offered LANGIDs; rows not offered
// have none. LANGIDs outside the table take no position.
std::array<std::optional<int>, 11> OfferedPositions(std::span<const int32_t> offered);

// ---- Names ----

// Trims bytes 0x20 and below and the ideographic space at both ends.
std::string TrimName(std::string_view name);

// ---- The library's run-time locale ----

// setlocale on the library's own locale object; see CommUISetLocale.
const char* SetLocale(int32_t category, const char* name);

// printf / strtod in the library's locale.
std::string Format(const char* format, double value);
std::string FormatInt(int value);
double ParseNumber(const std::string& text);

// The decimal separator: the second character of 0.1 formatted "%.1f".
char DecimalSeparator();

}  // namespace commui
