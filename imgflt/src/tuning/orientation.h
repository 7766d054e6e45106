// Automatic orientation (pipeline step 3) through the outside
// character recognition engine "ocrmng.dll" (ocrmng.so here), and the
// exports ImgFltIdrGetLcId and ImgFltIdrTerminate (orientation.cpp).
//
// The engine is module-wide state: loaded on first use (orientation or
// ImgFltIdrGetLcId) with all thirteen of its functions, kept with one
// recognition session for one locale until ImgFltIdrTerminate. Calls into
// the library never overlap, so nothing here is locked. Nothing throws.
#ifndef IMGFLT_TUNING_ORIENTATION_H
#define IMGFLT_TUNING_ORIENTATION_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Hux_ImgFlt.h"
#include "interface/image.h"

namespace imgflt::orientation {

// Angle of "no orientation" in detectedAngle.
inline constexpr uint16_t kNoAngle = 0xFFFF;

// The locales ImgFltIdrGetLcId asks the engine about, in this order.
inline constexpr uint32_t kLocales[] = {1041, 1033, 1036, 1031, 1040, 1042, 1049, 1034, 1046, 2052, 1028};
inline constexpr size_t kLcIdSlots = 20;  // DWORDs of the caller's array

// Engine codes: accepted (processing continues), 27 (the engine cannot
// work), 28 (it failed the page), or unlisted.
enum class CodeClass { Accepted, Unusable, PageFailed, Unlisted };
CodeClass Classify(int32_t code) noexcept;

// Stores a non-zero code into *idrError when that is still 0, then maps
// it: accepted -> 0, 1 -> 28, the load codes -> 27, any other code is
// appended to the engine error log and gives 29 when the log could be
// written (else 0).
int32_t MapEngineCode(int32_t code, int32_t* idrError) noexcept;

// detectedAngle for an orientation code: 0 -> 0, 1 -> 27000, 2 -> 18000,
// 3 -> 9000, anything else kNoAngle.
uint16_t AngleForCode(uint32_t code) noexcept;

// The orientation image of a 4-, 8- or 24-bit view: a
// packed bottom-up 1-bit DIB (header, white/black palette, rows) made from
// a grey copy limited to 420 mm of height at dpiY, the dynamic threshold
// with the [AutoImageOrientation] tuning (read now), black specks up to
// max(1, min(6, dpiX / 50)) pixels removed and a 3 mm white margin.
// Returns 0, or 12 when the image cannot be prepared (depth, size, memory).
int32_t PrepareImage(const ImageView& image, std::vector<uint8_t>* dib) noexcept;

// The rows the height limit leaves of `height` rows at `dpi`.
uint32_t HeightLimit(uint32_t height, uint32_t dpi) noexcept;

// Pipeline step 3: detectedAngle and idrError of the record are set
// (0 first). Returns 0; 12 for a 1-bit image or one that cannot be
// prepared; 27, 28, 29 from the engine (see MapEngineCode).
int32_t OrientationStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm) noexcept;

// ImgFltIdrGetLcId: the supported locales of kLocales in that order at the
// start of `slots` (kLcIdSlots entries, cleared first), and their number;
// 0 when the engine cannot be loaded.
int32_t SupportedLocales(uint32_t* slots) noexcept;

// ImgFltIdrTerminate: ends the session, forgets its locale, unloads.
void Terminate() noexcept;

// The name the engine is loaded by ("ocrmng.dll" unless a test sets
// another; a path is loaded as it is). Takes effect at the next load.
void SetEngineLibraryName(std::string_view name) noexcept;

// Whether the engine is loaded, and the locale of the open session (0 and
// false when none), for tests.
bool EngineLoaded() noexcept;
bool SessionLocale(uint32_t* locale) noexcept;

}  // namespace imgflt::orientation

#endif
