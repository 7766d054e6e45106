// Private header of the tone family: tone curves (built-in curves, custom
// curves, brightness and contrast), the tone step, the black-level
// conversion and luminance grey. Exported from here (C linkage, in
// exports.cpp): ImgFltConvBlackLevel.
//
// Binarization and the decisions use the curves and the luminance rows;
// the pipeline reaches ToneStep. Nothing here throws; every function
// returns 0 or a result code of Hux_ImgFlt.h where it returns int32_t.
#ifndef IMGFLT_TONE_TONE_H
#define IMGFLT_TONE_TONE_H

#include <array>
#include <cstdint>

#include "Hux_ImgFlt.h"
#include "distin/distin.h"
#include "interface/image.h"

// Hot row loops are compiled for the baseline and for AVX2, and the loader
// picks one by the processor. Integer arithmetic only, so both give the
// same bytes.
#ifndef IMGFLT_VECTOR_CLONES
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define IMGFLT_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define IMGFLT_VECTOR_CLONES
#endif
#endif

namespace imgflt::tone {

// Whether the processor runs the AVX2 clones. Loops written with 32-byte
// vectors that shuffle bytes take their wide path only then: the baseline
// has no byte shuffle and would take them apart byte by byte.
// IMGFLT_NO_WIDE_VECTORS keeps every such loop on its narrow path (to test
// that path on any machine).
inline bool WideVectors() noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(IMGFLT_NO_WIDE_VECTORS)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// The vector types of those loops (the compiler's generic vectors; the
// clones pick the instructions).
#if defined(__GNUC__) || defined(__clang__)
#define IMGFLT_BYTE_VECTORS 1
typedef uint8_t Bytes4 __attribute__((vector_size(4)));
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint8_t Bytes32 __attribute__((vector_size(32)));
typedef uint32_t Words8 __attribute__((vector_size(32)));
typedef uint64_t Words4 __attribute__((vector_size(32)));
#endif

using Curve = std::array<uint8_t, 256>;

inline constexpr int kBuiltinCurves = 11;  // C0 ... C10
inline constexpr int kNoCurve = -1;

// Built-in curve n (0 ... 10).
const Curve& BuiltinCurve(int n) noexcept;

// The built-in curve a record's STD or CRT gamma chooses for a scanner
// model and situation (binaryMode, and the depth when binaryMode is
// IMG_FLT_BINARY_OFF); kNoCurve when there is none (automatic separation,
// a model above 12, an unknown mode).
int BuiltinCurveFor(uint8_t scannerID, uint8_t binaryMode, uint8_t bitsPixel, uint8_t gammaKind) noexcept;

// Contrast factor in percent for a contrast byte (128 neutral).
int ContrastFactor(uint8_t contrast) noexcept;

// The tone curve of one channel: base from gamma (custom curve, built-in
// curve or identity), then brightness, then contrast stretched about the
// curve's value at 128. `custom` is the channel's gamma_x array.
Curve BuildCurve(const uint8_t* custom, uint8_t bitsPixel, const HUX_IMG_FILTER_PARAM& prm) noexcept;

// Black level after the tone curve (ImgFltConvBlackLevel): 10 ... 245.
uint8_t ConvBlackLevel(uint8_t model, uint8_t bitsPixel, uint8_t binaryMode, uint8_t gammaKind, uint8_t bright,
                       uint8_t contrast, const uint8_t* custom) noexcept;

// Tone step (gamma, brightness, contrast) on the current image; replaces
// prm.blackLevel by the converted black level. 0 or 12.
int32_t ToneStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm) noexcept;

// Maps every pixel of an 8-bit view through a curve.
void MapGray(const ImageView& image, const Curve& curve) noexcept;

// Luminance of one 24-bit pixel: (5016387 R + 9848225 G + 1912602 B +
// 2^23) >> 24, R and B by the colour order.
inline constexpr uint32_t kLumaRed = 5016387u, kLumaGreen = 9848225u, kLumaBlue = 1912602u;
inline uint8_t Luma(uint8_t r, uint8_t g, uint8_t b) noexcept {
  return static_cast<uint8_t>((kLumaRed * r + kLumaGreen * g + kLumaBlue * b + (1u << 23)) >> 24);
}

// Luminance of `width` 24-bit pixels (blue first when `bgr`) into `dst`,
// which must not overlap `src`.
void LumaRow(const uint8_t* src, uint8_t* dst, uint32_t width, bool bgr) noexcept;

// 24-bit rows to 8-bit luminance rows of the same size (dst 8 bit).
void LumaGray(const ImageView& src, const ImageView& dst) noexcept;

// ---- Colour and level filters ----

// White-level correction of a 4- or 8-bit image: the darkest of three
// sampled strips near the top becomes full white. Skipped on pages shorter
// than about 5 mm. 0 or 12.
int32_t WhiteLevelStep(HUX_IMG_INF& img) noexcept;
// The white level a page is stretched to, and the stretch itself, on a view.
uint32_t MeasureWhiteLevel(const ImageView& image) noexcept;
void StretchToWhite(const ImageView& image, uint32_t white) noexcept;

// Saturation of a 24-bit image; s = 128 keeps the colours. 0, 12 or 14.
int32_t SaturationStep(HUX_IMG_INF& img, uint8_t s) noexcept;
void Saturate(const ImageView& image, uint8_t s) noexcept;

// Colour to grey (pipeline step 11): 24 bit to 8 or 4 bit as `target`
// says, 8 bit to 4 bit. Bare rows are converted in place; a DIB gets its
// grey palette and is copied back into the caller's block when it fits
// `callerBytes`, else it is delivered in hOutBuff. 0, 10, 12, 16.
int32_t ColorToGrayStep(HUX_IMG_INF& img, uint8_t target, uint64_t callerBytes) noexcept;

// One channel or the luminance of a 24-bit image as 8-bit grey
// (ImgFltRGBtoOptGray): mask with bits 0-2 all set → luminance, 1 → red,
// 4 → blue, anything else → green. 0, 10, 12.
int32_t OneChannelGray(HUX_IMG_INF& img, uint32_t mask, uint64_t callerBytes) noexcept;

// Linear colour calibration (ImgFltCalibColorLinear): 1 when applied
// (24 bit, mode 10 or 12), else 0 and nothing changes.
int32_t CalibColorLinear(HUX_IMG_INF& img, uint8_t mode) noexcept;
const Curve& CalibrationCurve(int channel) noexcept;  // 0 red, 1 green, 2 blue

// HUX_ImgFlt_AdjustRGB on caller rows (layout 0: three planes per line;
// layout 1: pairs of lines in four planes). 0; the layout value for another
// layout; 10 (scratch line).
int32_t AdjustRgb(uint8_t* rows, uint32_t width, uint32_t height, uint8_t layout, uint8_t split,
                  const HUX_ADJUST_COEF& first, const HUX_ADJUST_COEF& second) noexcept;

// ImgFltGetPaperGrayLevel: 1 and the luminance of the paper colour (5 mm
// margin), 0 when not found or the image is not 24 bit.
int32_t PaperGrayLevel(const HUX_IMG_INF& img, uint8_t* level) noexcept;

// ---- Background uniforming ----

// Colour difference: 8-bit R, G, B taken as they are to CIE XYZ with the
// sRGB primaries, to CIE L*a*b* against the D65 white (scaled by 2.55),
// CIE 1976 distance. ToRgb is the inverse primaries matrix.
class CDeltaE {
 public:
  struct Lab {
    double L, a, b;
  };
  static Lab ToLab(uint8_t r, uint8_t g, uint8_t b) noexcept;
  static double Difference(const Lab& x, const Lab& y) noexcept;
  static void ToRgb(double X, double Y, double Z, double* r, double* g, double* b) noexcept;
};

// For each green value, the smallest red/blue box holding every colour of
// that green closer to the paper than a limit; greens without such a
// colour are not valid.
struct NearBox {
  int rLow = 0, rHigh = -1, bLow = 0, bHigh = -1;
  bool valid = false;
};
using NearPaperTable = std::array<NearBox, 256>;
NearPaperTable NearPaper(const distin::Rgb& paper, double limit) noexcept;

// Background uniforming of a 24-bit image (one or two levels); nothing
// changes when no paper colour is found. 0, 12, 26.
int32_t BackUniformStep(HUX_IMG_INF& img, bool twoLevels) noexcept;

}  // namespace imgflt::tone

#endif
