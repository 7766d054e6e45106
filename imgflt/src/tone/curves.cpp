// Tone curves: the eleven built-in curves, the curve a model and situation
// choose, brightness and contrast, the black-level conversion, the tone
// step and luminance grey.
#include <algorithm>
#include <cmath>

#include "geometry/geometry.h"
#include "tone/tone.h"

namespace imgflt::tone {

namespace {

// Contrast factors in percent, indexed by contrast / 16 (128 neutral).
constexpr int kContrastFactor[16] = {-80, -70, -60, -50, -40, -30, -20, -10, 0, 10, 20, 30, 40, 50, 60, 70};

// The separation curve of the second scanner model (also curve C2):
// indexes 0 ... 219, then 255 up to the end.
constexpr uint8_t kSeparationCurve[220] = {
    0,   15,  21,  27,  31,  35,  38,  42,  45,  47,  50,  53,  55,  58,  60,  62,  64,  66,  68,  70,  72,  74,
    76,  78,  79,  81,  83,  85,  86,  88,  89,  91,  92,  94,  95,  97,  98,  100, 101, 103, 104, 105, 107, 108,
    109, 111, 112, 113, 114, 116, 117, 118, 119, 121, 122, 123, 124, 125, 126, 128, 129, 130, 131, 132, 133, 134,
    135, 136, 137, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 156,
    157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 168, 169, 170, 171, 172, 173, 174, 174, 175, 176,
    177, 178, 179, 180, 180, 181, 182, 183, 184, 185, 185, 186, 187, 188, 189, 189, 190, 191, 192, 193, 193, 194,
    195, 196, 196, 197, 198, 199, 199, 200, 201, 202, 203, 203, 204, 205, 206, 206, 207, 208, 208, 209, 210, 211,
    211, 212, 213, 214, 214, 215, 216, 216, 217, 218, 218, 219, 220, 221, 221, 222, 223, 223, 224, 225, 225, 226,
    227, 227, 228, 229, 229, 230, 231, 231, 232, 233, 233, 234, 235, 235, 236, 237, 237, 238, 239, 239, 240, 241,
    241, 242, 243, 243, 244, 244, 245, 246, 246, 247, 248, 248, 249, 249, 250, 251, 251, 252, 253, 253, 254, 254};

// The tuning curves C3 ... C10 by their characteristic points: the first
// index above 0, the values at 32, 64, 128 and 192, and the first index
// that reaches 255. Between the points the curve is linear (rounded down),
// so each curve rises monotonically through exactly these points.
struct CurvePoints {
  int firstAboveZero;
  int at32, at64, at128, at192;
  int fullFrom;
};
// Row n is built-in curve n + 3, because BuildCurves stores FromPoints of row n at that index.
constexpr CurvePoints kTuningCurves[8] = {
    {1, 134, 169, 213, 244, 219},  // C3
    {9, 58, 114, 176, 221, 254},   // C4
    {1, 41, 76, 140, 199, 255},    // C5
    {11, 83, 132, 186, 226, 255},  // C6
    {21, 74, 134, 202, 250, 200},  // C7
    {14, 89, 140, 202, 247, 205},  // C8
    {3, 88, 126, 180, 221, 255},   // C9
    {1, 99, 137, 188, 225, 254},   // C10
};

// Builds 256 entries by linear interpolation between the knots (firstAboveZero - 1, 0), the kept
// characteristic points and (fullFrom, 255). Integer division rounds each value down. For C5, i =
// 16 lies between (0, 0) and (32, 41) and gives 41 * 16 / 32 = 20.
Curve FromPoints(const CurvePoints& p) noexcept {
  struct Knot {
    int x, y;
  };
  // The knot before fullFrom is (192, at192) or, when the curve is full
  // before 192, the last knot below it.
  Knot knots[7];
  int n = 0;
  knots[n++] = {p.firstAboveZero - 1, 0};
  // A point at or past fullFrom is skipped, so the knots stay strictly increasing in x and the
  // last segment ends at (fullFrom, 255). For C3 (fullFrom 219) all four points stay and the last
  // segment runs from (192, 244).
  for (Knot k : {Knot{32, p.at32}, Knot{64, p.at64}, Knot{128, p.at128}, Knot{192, p.at192}})
    if (k.x < p.fullFrom) knots[n++] = k;
  knots[n++] = {p.fullFrom, 255};
  Curve c{};
  for (int i = 0; i < 256; ++i) {
    // Indexes past fullFrom find no knot and keep this 255.
    int v = 255;
    if (i <= knots[0].x) {
      v = 0;
    } else {
      for (int k = 1; k < n; ++k) {
        if (i <= knots[k].x) {
          const Knot a = knots[k - 1], b = knots[k];
          v = a.y + (b.y - a.y) * (i - a.x) / (b.x - a.x);
          // Ensures the first index above zero is not 0 even when the slope rounds down to
          // nothing.
          if (i == p.firstAboveZero && v == 0) v = 1;
          // Only fullFrom itself may reach 255; every earlier index is capped at 254.
          if (i < p.fullFrom && v > 254) v = 254;
          break;
        }
      }
    }
    c[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
  }
  return c;
}

// Index 0 is the identity and index 1 a square-root curve (i = 64 gives round(255 * sqrt(64 /
// 255)) = 128). Index 2 is the separation table padded with 255 from 220, and indexes 3 ... 10 are
// the tuning curves in table order.
std::array<Curve, kBuiltinCurves> BuildCurves() noexcept {
  std::array<Curve, kBuiltinCurves> curves{};
  for (int i = 0; i < 256; ++i) {
    curves[0][static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    curves[1][static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(255.0 * std::sqrt(i / 255.0)));
    curves[2][static_cast<size_t>(i)] = i < 220 ? kSeparationCurve[i] : 255;
  }
  for (int n = 0; n < 8; ++n) curves[static_cast<size_t>(n + 3)] = FromPoints(kTuningCurves[n]);
  return curves;
}

uint8_t Clamp255(int v) noexcept { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Curve choice by model family and situation: {threshold, halftone,
// dynamic threshold, none at 4/8 bit, none at 24 bit}, STD then CRT.
struct Choice {
  // Each array is indexed by the situation number BuiltinCurveFor computes, and its values are
  // built-in curve numbers.
  int8_t std[5];
  int8_t crt[5];
};
// For model 1 under STD gamma, a threshold selects curve 0 (the identity) and a halftone selects
// curve 2.
constexpr Choice kModel1 = {{0, 2, 4, 4, 4}, {1, 3, 4, 1, 4}};
constexpr Choice kModel2 = {{0, 0, 0, 5, 5}, {0, 5, 0, 6, 6}};
constexpr Choice kModel7 = {{0, 0, 0, 7, 7}, {0, 5, 0, 6, 6}};
constexpr Choice kModel8 = {{0, 8, 8, 8, 8}, {0, 9, 8, 9, 9}};
constexpr Choice kOthers = {{0, 7, 7, 7, 7}, {0, 6, 7, 6, 6}};

}  // namespace

// The table is built on the first call and shared afterwards. An n outside 0 ... kBuiltinCurves -
// 1 is clamped to the nearest end rather than rejected.
const Curve& BuiltinCurve(int n) noexcept {
  static const std::array<Curve, kBuiltinCurves> curves = BuildCurves();
  return curves[static_cast<size_t>(std::clamp(n, 0, kBuiltinCurves - 1))];
}

// Returns kNoCurve for a gamma kind other than STD or CRT, a scanner ID above 12, or an unlisted
// binary mode; IDs not named in the switch use kOthers. Example: SCANNER_MODEL_8 with 24-bit grey
// and binarization off, under CRT, picks kModel8.crt[4] = 9.
int BuiltinCurveFor(uint8_t scannerID, uint8_t binaryMode, uint8_t bitsPixel, uint8_t gammaKind) noexcept {
  if (gammaKind != IMG_FLT_GAMMA_STD && gammaKind != IMG_FLT_GAMMA_CRT) return kNoCurve;
  if (scannerID > 12) return kNoCurve;
  int situation;
  switch (binaryMode) {
    case IMG_FLT_THRESHOLD: situation = 0; break;
    case IMG_FLT_HALFTONE: situation = 1; break;
    case IMG_FLT_DTH: situation = 2; break;
    // Unbinarized images split by depth: 24 bit is situation 4 and every other depth is situation
    // 3.
    case IMG_FLT_BINARY_OFF: situation = bitsPixel == 24 ? 4 : 3; break;
    default: return kNoCurve;  // automatic separation has none
  }
  const Choice* c = &kOthers;
  switch (scannerID) {
    case SCANNER_MODEL_1: c = &kModel1; break;
    case SCANNER_MODEL_2: c = &kModel2; break;
    case SCANNER_MODEL_7: c = &kModel7; break;
    case SCANNER_MODEL_8:
    case SCANNER_MODEL_10: c = &kModel8; break;
    default: break;
  }
  return gammaKind == IMG_FLT_GAMMA_STD ? c->std[situation] : c->crt[situation];
}

// contrast / 16 yields 0 ... 15 for any uint8_t, so the index never leaves the table. Contrast 128
// ... 143 gives factor 0, and 200 gives index 12 and 40 percent.
int ContrastFactor(uint8_t contrast) noexcept { return kContrastFactor[contrast / 16]; }

// v stretched by k percent about h: (v (100 + k) - h k) / 100, truncated
// toward zero. One division keeps 128 fixed on the identity for every k.
static int Stretch(int v, int h, int k) noexcept { return (v * (100 + k) - h * k) / 100; }

// Starts from the identity and replaces it with the caller's 256-byte curve under custom gamma, or
// with the chosen built-in curve. It then shifts by brightness and stretches by contrast, clamping
// each entry to 0 ... 255 after each stage.
Curve BuildCurve(const uint8_t* custom, uint8_t bitsPixel, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  Curve c = BuiltinCurve(0);
  // A custom gamma with a null curve falls through to the built-in lookup. That lookup returns
  // kNoCurve for a non-STD, non-CRT kind, so the identity stays.
  if (prm.gamma == IMG_FLT_GAMMA_CSTM && custom != nullptr) {
    std::copy(custom, custom + 256, c.begin());
  } else {
    int n = BuiltinCurveFor(prm.scannerID, prm.binaryMode, bitsPixel, prm.gamma);
    if (n != kNoCurve) c = BuiltinCurve(n);
  }
  const auto bright = static_cast<uint8_t>(prm.bright);
  // Both 0 and 128 leave the curve unshifted; bright 160 adds 32 to every entry before clamping.
  if (bright != 0 && bright != 128)
    for (uint8_t& v : c) v = Clamp255(v + bright - 128);
  const auto contrast = static_cast<uint8_t>(prm.contrast);
  // Contrast 0 means no contrast change, although contrast / 16 would map it to -80 percent.
  if (contrast != 0) {
    const int k = ContrastFactor(contrast);
    // The pivot is the curve's own value at 128 after the brightness shift, so the stretch keeps
    // that output where it is.
    const int h = c[128];
    // Skipped when h * k / 100 truncates to 0, which covers k = 0 (contrast 128 ... 143) and, for
    // k = 10, any h below 10. With h = 128 and k = 40, v = 200 becomes (28000 - 5120) / 100 = 228.
    if (h * k / 100 != 0)
      for (uint8_t& v : c) v = Clamp255(Stretch(v, h, k));
  }
  return c;
}

// Runs a reference input through the same curve choice, brightness and contrast as BuildCurve and
// returns the result limited to 10 ... 245. The reference is 64 for models 2 and 7 and 50
// otherwise. With no curve, no brightness shift and contrast 255 (k = 70, h = 128), 50 becomes
// (8500 - 8960) / 100 = -4, so the result is 10.
uint8_t ConvBlackLevel(uint8_t model, uint8_t bitsPixel, uint8_t binaryMode, uint8_t gammaKind, uint8_t bright,
                       uint8_t contrast, const uint8_t* custom) noexcept {
  const Curve* curve = nullptr;
  Curve chosen{};
  if (gammaKind == IMG_FLT_GAMMA_CSTM && custom != nullptr) {
    std::copy(custom, custom + 256, chosen.begin());
    curve = &chosen;
  } else if (gammaKind == IMG_FLT_GAMMA_STD || gammaKind == IMG_FLT_GAMMA_CRT) {
    int n = BuiltinCurveFor(model, binaryMode, bitsPixel, gammaKind);
    if (n != kNoCurve) curve = &BuiltinCurve(n);
  } else if (gammaKind == 4) {
    curve = &BuiltinCurve(10);
  }
  const int r = model == SCANNER_MODEL_2 || model == SCANNER_MODEL_7 ? 64 : 50;
  int g = curve != nullptr ? (*curve)[static_cast<size_t>(r)] : r;
  int h = curve != nullptr ? (*curve)[128] : 128;
  if (bright != 0 && bright != 128) {
    g = std::clamp(g + bright - 128, 0, 255);
    h = std::clamp(h + bright - 128, 0, 255);
  }
  if (contrast != 0) {
    const int k = ContrastFactor(contrast);
    // Only when the stretch runs is a result outside 0 ... 255 sent straight to the nearest limit;
    // the final clamp covers every other path.
    if (h * k / 100 != 0) {
      g = Stretch(g, h, k);
      if (g >= 256) return 245;
      if (g < 0) return 10;
    }
  }
  return static_cast<uint8_t>(std::clamp(g, 10, 245));
}

// Maps each of the width bytes in every row through the curve in place, so it suits
// one-byte-per-pixel rows.
void MapGray(const ImageView& image, const Curve& curve) noexcept {
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* row = image.Row(y);
    for (uint32_t x = 0; x < image.width; ++x) row[x] = curve[row[x]];
  }
}

// The three weights add up to 2^24 - 2, so a white pixel gives (4278189570 + 2^23) >> 24 = 255 and
// the largest sum stays within uint32_t. Adding 2^23 rounds to nearest. Swapping w0 and w2 for BGR
// keeps each weight on the same colour.
IMGFLT_VECTOR_CLONES void LumaRow(const uint8_t* src, uint8_t* dst, uint32_t width, bool bgr) noexcept {
  // Weights by memory position: one multiply-add chain per pixel, which
  // vectorizes.
  const uint32_t w0 = bgr ? 1912602u : 5016387u, w2 = bgr ? 5016387u : 1912602u;
  for (uint32_t x = 0; x < width; ++x) {
    const uint8_t* p = src + size_t{x} * 3;
    dst[x] = static_cast<uint8_t>((w0 * p[0] + 9848225u * p[1] + w2 * p[2] + (1u << 23)) >> 24);
  }
}

// Writes src.height rows of src.width bytes into dst, each row handled independently.
void LumaGray(const ImageView& src, const ImageView& dst) noexcept {
  const bool bgr = src.orderRGB == kOrderBGR;
  for (uint32_t y = 0; y < src.height; ++y) LumaRow(src.Row(y), dst.Row(y), src.width, bgr);
}

// Builds curves from the filter parameters, applies them in place to the current image, then
// records the black level for the same settings in prm.blackLevel. Built-in gamma with automatic
// separation returns 0 with the image and the black level untouched; a failing Open returns its
// code.
int32_t ToneStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm) noexcept {
  const bool builtin = prm.gamma == IMG_FLT_GAMMA_STD || prm.gamma == IMG_FLT_GAMMA_CRT;
  if (builtin && prm.binaryMode == IMG_FLT_ASEPARATION) return 0;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView& v = current.View();
  // The red curve also serves 8-bit and 4-bit images.
  const Curve red = BuildCurve(prm.gamma_r, v.bitsPixel, prm);
  if (v.bitsPixel == 8) {
    MapGray(v, red);
  } else if (v.bitsPixel == 24) {
    const Curve green = BuildCurve(prm.gamma_g, v.bitsPixel, prm);
    const Curve blue = BuildCurve(prm.gamma_b, v.bitsPixel, prm);
    // In BGR order the first byte is blue, so the blue curve goes there and the red curve goes to
    // the third byte.
    const Curve& first = v.orderRGB == kOrderBGR ? blue : red;
    const Curve& third = v.orderRGB == kOrderBGR ? red : blue;
    for (uint32_t y = 0; y < v.height; ++y) {
      uint8_t* p = v.Row(y);
      for (uint32_t x = 0; x < v.width; ++x, p += 3) {
        p[0] = first[p[0]];
        p[1] = green[p[1]];
        p[2] = third[p[2]];
      }
    }
  } else if (v.bitsPixel == 4) {
    // A byte holds two pixels. Nibble n is sampled at curve index n * 16 and divided by 16, and
    // one 256-entry table maps both nibbles at once. With the identity, nibble 8 reads 128 and
    // stays 8, so byte 0x8F stays 0x8F.
    Curve bytes{};
    for (int b = 0; b < 256; ++b) {
      const int hi = red[static_cast<size_t>((b >> 4) * 16)] / 16;
      const int lo = red[static_cast<size_t>((b & 15) * 16)] / 16;
      bytes[static_cast<size_t>(b)] = static_cast<uint8_t>(hi << 4 | lo);
    }
    // Only the used bytes of each row are remapped, leaving any row padding as it was.
    const size_t used = v.UsedRowBytes();
    for (uint32_t y = 0; y < v.height; ++y) {
      uint8_t* row = v.Row(y);
      for (size_t x = 0; x < used; ++x) row[x] = bytes[row[x]];
    }
  }
  // Runs for every depth, including depths no branch above remaps, and takes gamma_r as the custom
  // curve.
  prm.blackLevel = ConvBlackLevel(prm.scannerID, v.bitsPixel, prm.binaryMode, prm.gamma,
                                  static_cast<uint8_t>(prm.bright), static_cast<uint8_t>(prm.contrast), prm.gamma_r);
  return 0;
}

}  // namespace imgflt::tone
