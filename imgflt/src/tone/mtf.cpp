// MTF sharpening: the tuning tables, the kernel lookup, the filters and the
// step.
#include "tone/mtf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "geometry/geometry.h"
#include "tone/tone.h"

namespace imgflt::tone::mtf {

namespace {

// Tuning lookups are by model family (model 1, model 5, model 6, model 9,
// all others; the second shape: models 2 and 7 with two dropout tables),
// resolution class 0 ... 2, binarization class (0 threshold-like, 1
// halftone, 2 diffusion or unbinarized grey, 3 none) and level 0 ... 5.
constexpr uint32_t kSpreadTenths = 30;  // 3 mm tap spacing with mtf bit 7

// The sixteen standard sets: D, then C, H1, H2, V1, V2, X1, N, X2.
constexpr int kSets[16][9] = {
    {16, 16, 0, 0, 0, 0, 0, 0, 0},        {16, 2, 2, 2, 2, 1, 0, 0, 0},
    {16, 4, 2, 1, 2, 1, 0, 0, 0},         {16, 6, 2, 0, 2, 1, 0, 0, 0},
    {16, 6, 2, 1, 2, 0, 0, 0, 0},         {16, 28, -2, -1, -2, -1, 0, 0, 0},
    {16, 36, -4, -2, -4, 0, 0, 0, 0},     {16, 40, -4, -2, -4, -2, 0, 0, 0},
    {16, 52, -6, -3, -6, -3, 0, 0, 0},    {16, 56, -8, -4, -8, 0, 0, 0, 0},
    {16, 64, -8, -4, -8, -4, 0, 0, 0},    {16, 76, -12, -6, -12, 0, 0, 0, 0},
    {16, 88, -12, -6, -12, -6, 0, 0, 0},  {16, 96, -16, -8, -16, 0, 0, 0, 0},
    {16, 116, -20, -10, -20, 0, 0, 0, 0}, {8, 6, 6, 5, -1, -1, -1, -1, -1},
};

// Row n of kSets becomes kernel n: column 0 is the divisor and column g + 1 goes to w[g], so the
// column order must match the group indices. Each row's weights, counted over all their taps, add
// up to the divisor. Set 5 gives 28 + 2 * (-2 - 1 - 2 - 1) = 16, and set 15 gives 6 + 2 * (6 + 5 -
// 1 - 1) - 4 - 8 - 4 = 8, with N on eight taps.
std::array<Kernel, 16> BuildSets() noexcept {
  std::array<Kernel, 16> s{};
  for (int n = 0; n < 16; ++n) {
    s[static_cast<size_t>(n)].divisor = static_cast<uint32_t>(kSets[n][0]);
    for (int g = 0; g < kGroups; ++g) s[static_cast<size_t>(n)].w[g] = kSets[n][g + 1];
  }
  return s;
}

// General-shape tuning: which standard set each (family, resolution class,
// binarization class, level) uses. Sharpening grows with the level and the
// resolution, is milder before halftones and diffusion (they amplify
// noise) and stronger before a threshold; smoothing is lighter at higher
// resolutions.
int GeneralSet(int family, int res, int bin, int level) noexcept {
  // At or below NONE, the identity set 0 is used.
  if (level <= IMG_FLT_MTF_NONE) return 0;
  // Smoothing picks set 2 before a halftone; otherwise it picks set 4, 3 or 1 as the resolution
  // class rises.
  if (level == IMG_FLT_MTF_SMOOTH) return bin == 1 ? 2 : res == 0 ? 4 : res == 1 ? 3 : 1;
  constexpr int base[3] = {5, 7, 10};  // low, medium, high
  // level - IMG_FLT_MTF_LOW must be 0 ... 2 here. Example: medium level, resolution class 1 and a
  // threshold give 7 + 1 + 1 = 9, the set {16, 56, -8, -4, -8, 0, ...}.
  int s = base[level - IMG_FLT_MTF_LOW] + res;
  if (bin == 1 || bin == 2) s -= 2;
  if (bin == 0) s += 1;
  if (level == IMG_FLT_MTF_HIGH) s += family % 2;
  // The clamp keeps sharpening within sets 5 ... 14, so set 15 is never chosen here.
  return std::clamp(s, 5, 14);
}

// Second-shape tuning entries (7 bytes: divisor flag, C / 2, then H1, H2,
// V1, X1, W in sign-magnitude): identity, three sharpenings and a
// smoothing, each summing to its divisor.
using Entry7 = std::array<uint8_t, 7>;
constexpr Entry7 kShape2Identity = {0, 8, 0, 0, 0, 0, 0};
constexpr Entry7 kShape2Sharpen[3] = {
    {0, 14, 0x82, 0x81, 0x83, 0, 0},     // 28 - 4 - 2 - 6 = 16
    {0, 20, 0x84, 0x82, 0x86, 0, 0},     // 40 - 8 - 4 - 12 = 16
    {1, 40, 0x88, 0x84, 0x8C, 0, 0},     // 80 - 16 - 8 - 24 = 32
};
constexpr Entry7 kShape2Smooth = {1, 8, 4, 1, 3, 0, 0};  // 16 + 8 + 2 + 6 = 32

// Strength is the level step, plus one at resolution class 2, minus one before a halftone and
// minus one with the blue dropout, clamped to the three entries. Low level, class 2, halftone and
// no dropout give 0 + 1 - 1 - 0 = 0.
Entry7 Shape2Entry(int res, int bin, int dropBlue, int level) noexcept {
  if (level <= IMG_FLT_MTF_NONE) return kShape2Identity;
  if (level == IMG_FLT_MTF_SMOOTH) return kShape2Smooth;
  int s = level - IMG_FLT_MTF_LOW + (res == 2 ? 1 : 0) - (bin == 1 ? 1 : 0) - dropBlue;
  return kShape2Sharpen[std::clamp(s, 0, 2)];
}

// Bit 7 is the sign and the low five bits the magnitude; bits 5 and 6 are ignored, so 0x83 is -3.
int SignMagnitude(uint8_t b) noexcept { return (b & 0x80) != 0 ? -(b & 31) : (b & 31); }

// Flag 1 selects divisor 32, else 16, and the centre byte is stored halved. Decoded kernels are
// wideOnly, so N applies only at the (2, 1) offsets.
Kernel Decode7(const Entry7& e) noexcept {
  Kernel k;
  k.divisor = e[0] == 1 ? 32 : 16;
  k.w[C] = (e[1] & 63) * 2;
  k.w[H1] = SignMagnitude(e[2]);
  k.w[H2] = SignMagnitude(e[3]);
  k.w[V1] = SignMagnitude(e[4]);
  k.w[X1] = SignMagnitude(e[5]);
  k.w[N] = SignMagnitude(e[6]);
  k.wideOnly = true;
  return k;
}

// The centre must equal the divisor and every other weight must be zero, so the filter would
// reproduce its input.
bool IsIdentity(const Kernel& k) noexcept {
  if (k.w[C] != static_cast<int32_t>(k.divisor)) return false;
  for (int g = 1; g < kGroups; ++g)
    if (k.w[g] != 0) return false;
  return true;
}

// Every tap of a kernel as (dx, dy, weight) in spacings.
struct Tap {
  int dx, dy, w;
};
// Lists nonzero taps only, so out needs room for 25: the centre, eight on the axes and sixteen
// diagonal and knight offsets. wideOnly kernels drop the four knight offsets with |dy| = 2.
int Taps(const Kernel& k, Tap* out) noexcept {
  int n = 0;
  auto add = [&](int dx, int dy, int w) {
    if (w != 0) out[n++] = {dx, dy, w};
  };
  add(0, 0, k.w[C]);
  for (int s : {-1, 1}) {
    add(s, 0, k.w[H1]);
    add(2 * s, 0, k.w[H2]);
    add(0, s, k.w[V1]);
    add(0, 2 * s, k.w[V2]);
  }
  for (int sy : {-1, 1})
    for (int sx : {-1, 1}) {
      add(sx, sy, k.w[X1]);
      add(2 * sx, 2 * sy, k.w[X2]);
      add(2 * sx, sy, k.w[N]);
      if (!k.wideOnly) add(sx, 2 * sy, k.w[N]);
    }
  return n;
}

// Even x is the high nibble and odd x the low one.
uint8_t Nibble(const uint8_t* row, uint32_t x) noexcept {
  return static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 15u) : (row[x >> 1] >> 4));
}
// v must already be 0 ... 15; the other nibble of the byte is kept.
void PutNibble(uint8_t* row, uint32_t x, uint32_t v) noexcept {
  row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | v) : static_cast<uint8_t>((row[x >> 1] & 0x0F) | v << 4);
}

// Filtering needs a margin of two spacings on each side plus at least one pixel inside; with
// spacing 36 the width must exceed 4 * 36 = 144.
bool TooSmall(const ImageView& v, uint32_t sx, uint32_t sy) noexcept {
  return v.width < 5 || v.height < 5 || uint64_t{v.width} <= 4ull * sx || uint64_t{v.height} <= 4ull * sy;
}

// Nibble images, used by both versions: few pages are 4 bit.
void FilterNibbles(const ImageView& v, const std::vector<uint8_t>& copy, const Kernel& k, uint32_t sx,
                   uint32_t sy) noexcept {
  Tap taps[25];
  const int n = Taps(k, taps);
  const int d = static_cast<int>(k.divisor);
  // Reads every tap from the unfiltered copy and writes into the image, so the border of two
  // spacings keeps its values. The sum is divided with truncation toward zero, then clamped to 0
  // ... 15.
  for (uint32_t y = 2 * sy; y + 2 * sy < v.height; ++y)
    for (uint32_t x = 2 * sx; x + 2 * sx < v.width; ++x) {
      int sum = 0;
      for (int t = 0; t < n; ++t) {
        const uint8_t* row = copy.data() + size_t{y + static_cast<uint32_t>(taps[t].dy * static_cast<int>(sy))} * v.stride;
        sum += taps[t].w * Nibble(row, x + static_cast<uint32_t>(taps[t].dx * static_cast<int>(sx)));
      }
      PutNibble(v.Row(y), x, static_cast<uint32_t>(std::clamp(sum / d, 0, 15)));
    }
}

// Copies the whole image block; an allocation failure returns false instead of throwing.
bool CopyOf(const ImageView& v, std::vector<uint8_t>* copy) noexcept {
  try {
    copy->assign(v.data, v.data + v.Bytes());
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

// Built once; an n outside 0 ... 15 clamps to the nearest set.
const Kernel& StandardSet(int n) noexcept {
  static const std::array<Kernel, 16> sets = BuildSets();
  return sets[static_cast<size_t>(std::clamp(n, 0, 15))];
}

// Returns the index of an equal standard set, or -1; wideOnly kernels never match one.
int StandardSetOf(const Kernel& k) noexcept {
  if (k.wideOnly) return -1;
  for (int n = 0; n < 16; ++n)
    if (StandardSet(n) == k) return n;
  return -1;
}

// Resets *plan, validates the model, level, dropout and halftone kind, then classifies
// binarization and resolution. It picks the kernel and, with mtf bit 7, the tap spacing. Returns 0
// without choosing a kernel for 1-bit images and for 4-bit images outside shape 2 and model 1.
int32_t PlanFor(const HUX_IMG_FILTER_PARAM& prm, uint8_t bits, uint32_t dpiX, uint32_t dpiY, Plan* plan) noexcept {
  *plan = Plan{};
  const uint8_t model = prm.scannerID;
  if (model > 12) return IMG_FLT_ERR_UNSUPPORTED;
  // The low seven bits are the level; bit 7 asks for spread taps.
  const int level = prm.mtf & 0x7F;
  if (level > IMG_FLT_MTF_SMOOTH) return IMG_FLT_ERR_UNSUPPORTED;
  const bool shape2 = model == SCANNER_MODEL_2 || model == SCANNER_MODEL_7;
  if (shape2 && prm.led > IMG_FLT_DROPOUT_BLUE) return IMG_FLT_ERR_UNSUPPORTED;
  int bin;
  switch (prm.binaryMode) {
    case IMG_FLT_THRESHOLD:
    case IMG_FLT_DTH:
    case IMG_FLT_ASEPARATION: bin = 0; break;
    case IMG_FLT_HALFTONE:
      if (prm.halftoneKind > IMG_FLT_CUSTOM_DITHER) return IMG_FLT_ERR_UNSUPPORTED;
      bin = 1;
      break;
    case IMG_FLT_BINARY_OFF: bin = 3; break;
    default: return IMG_FLT_ERR_UNSUPPORTED;
  }
  const bool off = prm.binaryMode == IMG_FLT_BINARY_OFF;
  // Moves three cases to class 2: model 1 with an error-diffusion halftone, shape 2 with
  // binarization off, and any other model except model 1 with binarization off below 24 bit.
  if ((model == SCANNER_MODEL_1 && prm.binaryMode == IMG_FLT_HALFTONE && prm.halftoneKind == IMG_FLT_ERRDFSN) ||
      (shape2 && off) || (!shape2 && model != SCANNER_MODEL_1 && off && bits != 24))
    bin = 2;
  const bool coarse400 = model == SCANNER_MODEL_1 || model == SCANNER_MODEL_5 || model == SCANNER_MODEL_6 ||
                         model == SCANNER_MODEL_10;
  const uint32_t fine = coarse400 ? 400 : 300;
  // Only dpiX decides the class. Model 1 at 400 dpi is class 1 and at 300 dpi class 0, model 2 at
  // 300 dpi is class 1, and 500 dpi and above is class 2 for every model.
  const int res = dpiX < fine ? 0 : dpiX < 500 ? 1 : 2;

  if (bits == 1 || (bits == 4 && !shape2 && model != SCANNER_MODEL_1)) return 0;
  const bool spread = (prm.mtf & 0x80) != 0;
  // Spread with bits 0 and 2 both set forces a fixed smoothing kernel that sums to 32: 16 + 2 * (4
  // + 1 + 2 + 1), or 16 + 2 * (4 + 1 + 3) for shape 2. The spacing is left at its reset value.
  if (spread && (prm.mtf & 5) == 5) {
    plan->kernel = shape2 ? Kernel{32, {16, 4, 1, 3, 0, 0, 0, 0}, true} : Kernel{32, {16, 4, 1, 2, 1, 0, 0, 0}, false};
  } else {
    if (shape2) {
      plan->kernel = Decode7(Shape2Entry(res, bin, prm.led == IMG_FLT_DROPOUT_BLUE ? 1 : 0, level));
    } else {
      const int family = model == SCANNER_MODEL_1   ? 0
                         : model == SCANNER_MODEL_5 ? 1
                         : model == SCANNER_MODEL_6 ? 2
                         : (model == SCANNER_MODEL_9 || model == SCANNER_MODEL_9_ALT) ? 3
                                                                                     : 4;
      plan->kernel = StandardSet(GeneralSet(family, res, bin, level));
    }
    if (spread) {
      // The tap spacing is 3 mm rounded to whole pixels, at least 2, plus 1: 300 dpi gives (9000 +
      // 127) / 254 = 35, so 36 pixels.
      plan->spaceX = std::max<uint32_t>(2, static_cast<uint32_t>((uint64_t{dpiX} * kSpreadTenths + 127) / 254)) + 1;
      plan->spaceY = std::max<uint32_t>(2, static_cast<uint32_t>((uint64_t{dpiY} * kSpreadTenths + 127) / 254)) + 1;
    }
  }
  // An identity kernel turns the step into a no-op.
  plan->apply = !IsIdentity(plan->kernel);
  return 0;
}

// Filters in place row by row, applying the divisor as a right shift, so the divisor must be a
// power of two (16, 32 or 8 in the shown kernels); the shift floors negative sums. Too-small
// images and identity kernels return 0 untouched, and 4-bit images go through a full copy instead.
IMGFLT_VECTOR_CLONES int32_t Filter(const ImageView& v, const Kernel& k, uint32_t sx, uint32_t sy) noexcept {
  if (TooSmall(v, sx, sy) || IsIdentity(k)) return 0;  // the first standard set is a plain copy
  if (v.bitsPixel == 4) {
    std::vector<uint8_t> copy;
    if (!CopyOf(v, &copy)) return IMG_FLT_ERR_MEMORY;
    FilterNibbles(v, copy, k, sx, sy);
    return 0;
  }
  // Rows above the one being written are read from a ring of their
  // unfiltered copies; the rows below are still unfiltered in place.
  const uint32_t ringRows = 2 * sy + 1;
  std::vector<uint8_t> ring;
  try {
    ring.assign(size_t{ringRows} * v.stride, 0);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  const size_t bpp = v.bitsPixel / 8;
  const size_t dx = bpp * sx;
  // Each byte is filtered against bytes dx away, so every channel of a pixel meets only its own
  // channel in the neighbours. For 24 bit and spacing 1, dx is 3 and bytes 6 ... (width - 2) * 3 -
  // 1 are written.
  const size_t first = 2 * dx, last = (size_t{v.width} - 2 * sx) * bpp;  // byte range of filtered pixels
  const int shift = std::countr_zero(k.divisor);
  uint32_t current = 0;  // rows below this one are unfiltered in the image
  // Rows up to the current one come from the ring because they, or the current row itself, get
  // overwritten; rows below have not been touched yet.
  auto src = [&](uint32_t r) -> const uint8_t* {
    return r <= current ? ring.data() + size_t{r % ringRows} * v.stride : v.Row(r);
  };
  // Without diagonal and knight weights, the fixed nine-tap expression replaces the general tap
  // loop.
  const bool cross = k.w[X1] == 0 && k.w[N] == 0 && k.w[X2] == 0;
  Tap taps[25];
  const int n = Taps(k, taps);
  for (uint32_t y = 0; y + 2 * sy < v.height; ++y) {
    current = y;
    // Saving row y before it is written lets later rows read its unfiltered values; the top 2 * sy
    // rows are saved but left unfiltered.
    std::memcpy(ring.data() + size_t{y % ringRows} * v.stride, v.Row(y), v.stride);
    if (y < 2 * sy) continue;
    uint8_t* out = v.Row(y);
    const uint8_t* r0 = src(y);
    if (cross) {
      // Pixel, row neighbours and column neighbours: nine taps at most.
      const uint8_t *u1 = src(y - sy), *u2 = src(y - 2 * sy), *d1 = src(y + sy), *d2 = src(y + 2 * sy);
      const int c = k.w[C], h1 = k.w[H1], h2 = k.w[H2], v1 = k.w[V1], v2 = k.w[V2];
      for (size_t i = first; i < last; ++i) {
        const int sum = c * r0[i] + h1 * (r0[i - dx] + r0[i + dx]) + h2 * (r0[i - 2 * dx] + r0[i + 2 * dx]) +
                        v1 * (u1[i] + d1[i]) + v2 * (u2[i] + d2[i]);
        out[i] = static_cast<uint8_t>(std::clamp(sum >> shift, 0, 255));
      }
    } else {
      const uint8_t* rowOf[5];
      // Gathers the rows at offsets of -2 ... 2 spacings; y is at least 2 * sy here, so no row
      // index goes negative.
      for (int d = -2; d <= 2; ++d) rowOf[d + 2] = src(static_cast<uint32_t>(static_cast<int64_t>(y) + d * int64_t{sy}));
      for (size_t i = first; i < last; ++i) {
        int sum = 0;
        for (int t = 0; t < n; ++t)
          sum += taps[t].w * rowOf[taps[t].dy + 2][static_cast<ptrdiff_t>(i) + taps[t].dx * static_cast<ptrdiff_t>(dx)];
        out[i] = static_cast<uint8_t>(std::clamp(sum >> shift, 0, 255));
      }
    }
  }
  return 0;
}

// Opens the current image, plans from its depth and resolution, and filters. Open and plan errors
// are returned unchanged, and an identity plan returns 0.
int32_t MtfStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView& v = current.View();
  Plan plan;
  if (int32_t rc = PlanFor(prm, v.bitsPixel, v.dpiX, v.dpiY, &plan); rc != 0) return rc;
  if (!plan.apply) return 0;
  return Filter(v, plan.kernel, plan.spaceX, plan.spaceY);
}

namespace reference {

// A direct per-pixel form of the same filter. It reads a full copy through GetPixel, treats each
// 8-bit lane of the packed pixel as a channel and does not skip identity kernels.
int32_t Filter(const ImageView& v, const Kernel& k, uint32_t sx, uint32_t sy) noexcept {
  if (TooSmall(v, sx, sy)) return 0;
  std::vector<uint8_t> copy;
  if (!CopyOf(v, &copy)) return IMG_FLT_ERR_MEMORY;
  if (v.bitsPixel == 4) {
    FilterNibbles(v, copy, k, sx, sy);
    return 0;
  }
  ImageView before = v;
  before.data = copy.data();
  const int channels = v.bitsPixel / 8;
  for (int64_t y = 2 * int64_t{sy}; y + 2 * int64_t{sy} < v.height; ++y)
    for (int64_t x = 2 * int64_t{sx}; x + 2 * int64_t{sx} < v.width; ++x)
      for (int ch = 0; ch < channels; ++ch) {
        int64_t sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
            int w = 0;
            if (ax == 0 && ay == 0) w = k.w[C];
            else if (ay == 0) w = ax == 1 ? k.w[H1] : k.w[H2];
            else if (ax == 0) w = ay == 1 ? k.w[V1] : k.w[V2];
            else if (ax == 1 && ay == 1) w = k.w[X1];
            else if (ax == 2 && ay == 2) w = k.w[X2];
            else if (ax == 2 && ay == 1) w = k.w[N];
            else w = k.wideOnly ? 0 : k.w[N];
            const uint32_t p = GetPixel(before, static_cast<uint32_t>(x + dx * int64_t{sx}),
                                        static_cast<uint32_t>(y + dy * int64_t{sy}));
            sum += w * int64_t{(p >> (8 * ch)) & 255};
          }
        // Floor division by the divisor: the arithmetic shift.
        const int64_t d = k.divisor;
        // Rounding negative sums down matches the arithmetic shift in Filter: -17 with divisor 16
        // gives -2.
        const int64_t q = sum >= 0 ? sum / d : -((-sum + d - 1) / d);
        const uint8_t out = static_cast<uint8_t>(std::clamp<int64_t>(q, 0, 255));
        uint32_t p = GetPixel(v, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        p = (p & ~(255u << (8 * ch))) | uint32_t{out} << (8 * ch);
        SetPixel(v, static_cast<uint32_t>(x), static_cast<uint32_t>(y), p);
      }
  return 0;
}

}  // namespace reference

}  // namespace imgflt::tone::mtf
