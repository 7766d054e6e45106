// The binarization methods on views: fixed threshold, error diffusion, the
// dither matrices, the dynamic threshold and the sub-area diffusion. Each
// has a straightforward twin in reference.cpp that the tests hold it to.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "binarize/binarize.h"

namespace imgflt::binarize {

namespace {

// 45-degree clustered dot.
constexpr Matrix kDot45 = {23,  93,  170, 240, 232, 162, 85,  15,  77,  108, 155, 185, 178, 147, 100, 70,
                           209, 131, 116, 39,  46,  124, 139, 216, 224, 193, 54,  8,   31,  62,  201, 247,
                           232, 162, 85,  15,  23,  93,  170, 240, 178, 147, 100, 70,  77,  108, 155, 185,
                           46,  124, 139, 216, 209, 131, 116, 39,  31,  62,  201, 247, 224, 193, 54,  8};
// 0-degree clustered dot.
constexpr Matrix kDot0 = {243, 216, 173, 98,  141, 192, 228, 247, 220, 177, 102, 51,  94,  137, 188, 224,
                          180, 106, 55,  20,  47,  90,  133, 184, 110, 59,  24,  4,   16,  43,  86,  129,
                          114, 63,  27,  8,   12,  39,  82,  157, 161, 118, 67,  31,  35,  78,  153, 204,
                          208, 165, 122, 71,  75,  149, 200, 235, 239, 212, 169, 126, 145, 196, 231, 251};

// The recursive Bayer index matrix of side n (B2n from Bn by the quadrants
// 4B, 4B + 2 / 4B + 3, 4B + 1).
std::array<std::array<int, 8>, 8> Bayer8() noexcept {
  std::array<std::array<int, 8>, 8> b{};
  for (int side = 1; side < 8; side *= 2) {
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) {
        const int v = 4 * b[static_cast<size_t>(i)][static_cast<size_t>(j)];
        b[static_cast<size_t>(i)][static_cast<size_t>(j + side)] = v + 2;
        b[static_cast<size_t>(i + side)][static_cast<size_t>(j)] = v + 3;
        b[static_cast<size_t>(i + side)][static_cast<size_t>(j + side)] = v + 1;
        b[static_cast<size_t>(i)][static_cast<size_t>(j)] = v;
      }
  }
  return b;
}

constexpr int kDiffusionRows = 4;  // rows diffused side by side

#if defined(__GNUC__) || defined(__clang__)
#define IMGFLT_ALWAYS_INLINE __attribute__((always_inline))
#else
#define IMGFLT_ALWAYS_INLINE
#endif

// Built-in dynamic-threshold levels 0 ... 4.
constexpr DthSettings kDthLevels[5] = {{20, 190}, {40, 190}, {60, 190}, {60, 210}, {60, 234}};
constexpr uint32_t kDthHalf = 8;          // window rows/columns y-8 ... y+7
constexpr uint16_t kDthFloorPercent = 35;  // normalization floor, percent of the mean
constexpr uint32_t kDthMinRows = 8;

inline void PutBlack(uint8_t* row, uint32_t x) noexcept { row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

// Packs the decisions of one row, eight pixels a byte.
template <typename IsBlack>
inline void PackRow(uint8_t* out, uint32_t width, IsBlack black) noexcept {
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < 8; ++k) byte = byte << 1 | (black(x + k) ? 1u : 0u);
    out[x >> 3] = static_cast<uint8_t>(byte);
  }
  if (x < width) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < 8; ++k) byte = byte << 1 | (x + k < width && black(x + k) ? 1u : 0u);
    out[x >> 3] = static_cast<uint8_t>(byte);
  }
}

// Whether value v is black under local mean m: a value under the floor
// (35 m + 50) / 100 stays as it is, any other is normalized to
// min(255, (255 v + m / 2) / m) (0 for m = 0); black is below the white
// limit. v < floor is 100 v + 50 <= 35 m, floor(a / m) < white is
// a < white m.
inline bool DthBlack(uint32_t v, uint32_t m, uint32_t white) noexcept {
  if (100 * v + 50 <= kDthFloorPercent * m) return v < white;
  if (m == 0) return white > 0;
  return 255 * v + m / 2 < white * m;
}

// For every mean, the last value that comes out black, for a white limit
// above 0 (value 0 is then black under every mean). The black values of one
// mean are always 0 ... last: under the floor black is v < white, above it
// 255 v + m / 2 < white m, which grows with v and implies v < white.
std::array<uint8_t, 256> LastBlack(uint32_t white) noexcept {
  std::array<uint8_t, 256> t{};
  for (uint32_t m = 0; m < 256; ++m) {
    uint32_t lo = 1, hi = 256;  // first value that is not black
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      if (DthBlack(mid, m, white)) lo = mid + 1; else hi = mid;
    }
    t[m] = static_cast<uint8_t>(lo - 1);
  }
  return t;
}

// Each window's limit to its even column and the odd one after it, for
// windows of `area` pixels (the rows near the top and bottom).
void SpreadLimits(const uint16_t* windows, uint32_t count, uint32_t area, const uint8_t* last,
                  uint8_t* pairs) noexcept {
  for (uint32_t k = 0; k < count; ++k) pairs[2 * k] = pairs[2 * k + 1] = last[windows[k] / area];
}

// The same for whole 16 x 16 windows, computed instead of looked up so that
// it vectorizes: with m the mean and F = (35 m + 50) / 100 the first value
// above the floor, the values under the floor are black up to the white
// limit, and those above it up to N = ceil((white m - m / 2) / 255); m = 0
// makes every value black. Equal to LastBlack for every mean and white
// limit 1 ... 255. Each limit is stored to both columns as one 16-bit value.
IMGFLT_VECTOR_CLONES void WholeWindowLimits(const uint16_t* __restrict windows, uint32_t count, uint16_t white,
                                            uint16_t* __restrict pairs) noexcept {
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t m = static_cast<uint16_t>(windows[k] >> 8);
    const uint16_t floorEnd = static_cast<uint16_t>(static_cast<uint16_t>(kDthFloorPercent * m + 50) / 100);
    const uint16_t above = static_cast<uint16_t>(static_cast<uint16_t>(white * m - m / 2 + 254) / 255);
    const uint16_t black = floorEnd >= white ? white : std::max(floorEnd, above);
    const uint16_t last = static_cast<uint16_t>(m == 0 ? 255 : black - 1);
    pairs[k] = static_cast<uint16_t>(last * 0x0101u);
  }
}

// Packs 0/1 bytes, eight a byte, the first one in the high bit; reads
// whole groups of eight (the caller pads `ones` to a multiple of eight).
inline void PackBytes(const uint8_t* ones, uint32_t width, uint8_t* out) noexcept {
  for (uint32_t x = 0; x < width; x += 8) {
    uint64_t v;
    std::memcpy(&v, ones + x, 8);
    if constexpr (std::endian::native == std::endian::little) {
      // Byte i lands on bit 63 - i of the product, the other partial
      // products on distinct lower bits (no carries).
      out[x >> 3] = static_cast<uint8_t>((v * 0x8040201008040201ull) >> 56);
    } else {
      out[x >> 3] = static_cast<uint8_t>(ones[x] << 7 | ones[x + 1] << 6 | ones[x + 2] << 5 | ones[x + 3] << 4 |
                                         ones[x + 4] << 3 | ones[x + 5] << 2 | ones[x + 6] << 1 | ones[x + 7]);
    }
  }
}

constexpr uint32_t kThresholdChunk = 1024;  // pixels, a multiple of 8

// 1 where 299 R + 587 G + 114 B <= limit, for n pixels with the outer
// weights `w0` and `w2` by memory position.
IMGFLT_VECTOR_CLONES void ThresholdRow24(const uint8_t* s, uint32_t n, uint32_t w0, uint32_t w2, uint32_t limit,
                                         uint8_t* ones) noexcept {
  for (uint32_t x = 0; x < n; ++x) {
    const uint8_t* p = s + size_t{x} * 3;
    ones[x] = w0 * p[0] + 587u * p[1] + w2 * p[2] <= limit ? 1 : 0;
  }
}

}  // namespace

bool DitherMatrix(uint8_t kind, const uint8_t* custom, Matrix* out) noexcept {
  switch (kind) {
    case IMG_FLT_BDITHER64: {
      const auto b = Bayer8();
      for (int i = 0; i < 64; ++i)  // round((B + 1) * 255 / 65)
        (*out)[static_cast<size_t>(i)] =
            static_cast<uint8_t>(((b[static_cast<size_t>(i / 8)][static_cast<size_t>(i % 8)] + 1) * 510 + 65) / 130);
      return true;
    }
    case IMG_FLT_BDITHER16: {
      const auto b = Bayer8();  // its top-left 4 x 4 is B4
      for (int i = 0; i < 64; ++i)
        (*out)[static_cast<size_t>(i)] =
            static_cast<uint8_t>((b[static_cast<size_t>(i / 8 % 4)][static_cast<size_t>(i % 8 % 4)] + 1) * 15);
      return true;
    }
    case IMG_FLT_DOT45: *out = kDot45; return true;
    case IMG_FLT_DOT0: *out = kDot0; return true;
    case IMG_FLT_CUSTOM_DITHER:
      if (custom == nullptr) return false;
      std::memcpy(out->data(), custom, 64);
      return true;
    default: return false;
  }
}

DthSettings DthFor(uint8_t level, const DTH_PARAM* table) noexcept {
  DthSettings s = kDthLevels[std::min<uint8_t>(level, 4)];
  if (table != nullptr && level <= 4) {
    s.clamp = table[level].clamp;
    s.whiteLimit = static_cast<uint8_t>(255 - table[level].n);
  }
  return s;
}

void Threshold(const ImageView& src, uint8_t t, const ImageView& dst) noexcept {
  const uint32_t w = src.width;
  if (src.bitsPixel == 8) {
    for (uint32_t y = 0; y < src.height; ++y) {
      const uint8_t* s = src.Row(y);
      PackRow(dst.Row(y), w, [s, t](uint32_t x) { return s[x] <= t; });
    }
  } else if (src.bitsPixel == 4) {
    const uint32_t t4 = t >> 4;
    for (uint32_t y = 0; y < src.height; ++y) {
      const uint8_t* s = src.Row(y);
      PackRow(dst.Row(y), w, [s, t4](uint32_t x) {
        const uint32_t p = (x & 1) ? (s[x >> 1] & 15u) : (s[x >> 1] >> 4);
        return p <= t4;
      });
    }
  } else if (src.bitsPixel == 24) {
    // Weights by memory position; a chunk of 0/1 bytes at a time, packed
    // eight a byte.
    const bool bgr = src.orderRGB == kOrderBGR;
    const uint32_t w0 = bgr ? 114 : 299, w2 = bgr ? 299 : 114;
    const uint32_t limit = 1000u * t;
    uint8_t ones[kThresholdChunk + 8];
    for (uint32_t y = 0; y < src.height; ++y) {
      const uint8_t* s = src.Row(y);
      uint8_t* out = dst.Row(y);
      for (uint32_t x = 0; x < w; x += kThresholdChunk) {
        const uint32_t n = std::min(kThresholdChunk, w - x);
        ThresholdRow24(s + size_t{x} * 3, n, w0, w2, limit, ones);
        std::memset(ones + n, 0, 8);  // the bits past the width stay white
        PackBytes(ones, n, out + x / 8);
      }
    }
  }
}

// Error diffusion of rows y0 ... y0 + K - 1 together. Each pixel's error
// depends on the one before it, so one row is a chain of dependent steps;
// K rows, each two pixels behind the row above (pixel x needs the errors
// of pixels x - 1 ... x + 1 above), are K independent chains the processor
// overlaps. err[r] holds what row y0 + r - 1 left (cell x + 1 for pixel
// x, cell 0 a guard); row y0 + r writes each cell of err[r + 1] once.
template <int K>
void DiffuseRows(const ImageView& src, const ImageView& dst, uint32_t y0, int32_t* const* err) noexcept {
  const uint32_t w = src.width;
  const uint8_t* s[K];
  uint8_t* out[K];
  int32_t* above[K];
  int32_t* below[K];
  int32_t carry[K];
  int32_t last[K], older[K];  // errors of the previous two pixels
  uint32_t byte[K];
  for (int r = 0; r < K; ++r) {
    s[r] = src.Row(y0 + static_cast<uint32_t>(r));
    out[r] = dst.Row(y0 + static_cast<uint32_t>(r));
    above[r] = err[r];
    below[r] = err[r + 1];
    carry[r] = 0;
    last[r] = older[r] = 0;
    byte[r] = 0;
  }
  auto step = [&](int r, uint32_t x) IMGFLT_ALWAYS_INLINE {
    int32_t n = s[r][x] + (above[r][x + 1] + carry[r]) / 8;
    // Without a branch: the outcome is a coin toss on halftone areas.
    const int32_t black = n < 128 ? 1 : 0;
    n -= 255 & (black - 1);
    byte[r] = byte[r] << 1 | static_cast<uint32_t>(black);
    // Cell x (pixel x - 1 below) is complete now: 1-2-1 of the last three.
    below[r][x] = older[r] + 2 * last[r] + n;
    older[r] = last[r];
    last[r] = n;
    carry[r] = 4 * n;
    if ((x & 7) == 7) out[r][x >> 3] = static_cast<uint8_t>(byte[r]), byte[r] = 0;
  };
  constexpr uint32_t lag = 2 * (K - 1);
  const uint32_t total = w + lag;
  // The row's last pixel also completes cell w (cell w + 1 is never read),
  // before the row below reaches it.
  auto checked = [&](uint32_t i) {
    for (int r = 0; r < K; ++r) {
      const uint32_t back = 2 * static_cast<uint32_t>(r);
      if (i < back || i - back >= w) continue;
      step(r, i - back);
      if (i - back == w - 1) below[r][w] = older[r] + 2 * last[r];
    }
  };
  uint32_t i = 0;
  for (; i < std::min(lag, total); ++i) checked(i);
  for (; i + 1 < w; ++i)
    for (int r = 0; r < K; ++r) step(r, i - 2 * static_cast<uint32_t>(r));
  for (; i < total; ++i) checked(i);
  for (int r = 0; r < K; ++r)
    if ((w & 7) != 0) out[r][w >> 3] = static_cast<uint8_t>(byte[r] << (8 - (w & 7)));
}

int32_t ErrorDiffusion(const ImageView& src, const ImageView& dst) noexcept {
  constexpr int kRows = kDiffusionRows;
  const uint32_t w = src.width;
  std::vector<int32_t> cells;
  try {
    cells.assign((size_t{w} + 3) * (kRows + 1), 0);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  int32_t* err[kRows + 1];
  for (int r = 0; r <= kRows; ++r) err[r] = cells.data() + (size_t{w} + 3) * static_cast<size_t>(r);
  uint32_t y = 0;
  for (; y + kRows <= src.height; y += kRows) {
    DiffuseRows<kRows>(src, dst, y, err);
    std::rotate(err, err + kRows, err + kRows + 1);  // the last row's errors feed the next group
  }
  for (; y < src.height; ++y) {
    DiffuseRows<1>(src, dst, y, err);
    std::swap(err[0], err[1]);
  }
  return 0;
}

void Dither(const ImageView& src, const Matrix& m, const ImageView& dst) noexcept {
  for (uint32_t y = 0; y < src.height; ++y) {
    const uint8_t* s = src.Row(y);
    const uint8_t* mr = m.data() + (y & 7) * 8;
    PackRow(dst.Row(y), src.width, [s, mr](uint32_t x) { return s[x] < mr[x & 7]; });
  }
}

IMGFLT_VECTOR_CLONES int32_t DynamicThreshold(const ImageView& src, const DthSettings& st, const ImageView& dst) noexcept {
  const uint32_t w = src.width, h = src.height;
  if (h < kDthMinRows) return IMG_FLT_ERR_MEMORY;
  // A 4-bit source is read as 16 x nibble; it is widened once.
  std::vector<uint8_t> wide;
  // Every running sum fits 16 bits (a window is at most 16 x 16 x 255), so
  // the row loops below run eight or more columns per instruction.
  std::vector<uint16_t> columns, pairs, quads, windows;
  std::vector<uint16_t> limits;  // a byte per column, written in pairs
  std::vector<uint8_t> black;
  const size_t half = size_t{w} / 2 + 8;
  try {
    columns.assign(size_t{w} + 1, 0);
    pairs.assign(half, 0);
    quads.assign(half, 0);
    windows.assign(half, 0);
    limits.assign(size_t{w} / 2 + 8, 0);
    black.assign(size_t{w} + 8, 0);
    if (src.bitsPixel == 4) wide.assign(size_t{w} * h, 0);
  } catch (...) {
    return IMG_FLT_ERR_DTH;
  }
  ImageView grey = src;
  if (src.bitsPixel == 4) {
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* s = src.Row(y);
      uint8_t* d = wide.data() + size_t{y} * w;
      for (uint32_t x = 0; x < w; ++x) d[x] = static_cast<uint8_t>(16 * ((x & 1) ? (s[x >> 1] & 15u) : (s[x >> 1] >> 4)));
    }
    grey.data = wide.data();
    grey.stride = w;
    grey.bitsPixel = 8;
  }
  const uint8_t clampValue = st.clamp;
  uint16_t* c = columns.data();
  for (uint32_t r = 0; r < kDthHalf - 1 && r < h; ++r) {
    const uint8_t* s = grey.Row(r);
    for (uint32_t x = 0; x < w; ++x) c[x] = static_cast<uint16_t>(c[x] + std::max(s[x], clampValue));
  }
  // Columns whose window is whole across: x - 8 >= 0 and x + 7 < w.
  const uint32_t innerBegin = kDthHalf;
  const uint32_t innerEnd = w >= 2 * kDthHalf - 1 ? w - (kDthHalf - 1) : kDthHalf;  // exclusive
  // Pairs of columns 2j, 2j + 1; window k (of even column 2k + 8) is pairs
  // k ... k + 7, summed as two quads of two doubles.
  const uint32_t pairCount = w / 2;
  const uint32_t windowCount = innerEnd > innerBegin ? (innerEnd - innerBegin + 1) / 2 : 0;
  uint16_t* P = pairs.data();
  uint16_t* Q = quads.data();
  uint16_t* W = windows.data();
  uint8_t* L = reinterpret_cast<uint8_t*>(limits.data());
  uint8_t* b = black.data();
  if (st.whiteLimit == 0) {  // nothing is below the limit
    for (uint32_t y = 0; y < h; ++y) std::memset(dst.Row(y), 0, dst.UsedRowBytes());
    return 0;
  }
  const std::array<uint8_t, 256> last = LastBlack(st.whiteLimit);
  for (uint32_t y = 0; y < h; ++y) {
    // Slide the column sums: row y + 7 comes in, row y - 9 goes out.
    const bool in = y + kDthHalf - 1 < h, out = y >= kDthHalf + 1;
    if (in && out) {
      const uint8_t* a = grey.Row(y + kDthHalf - 1);
      const uint8_t* r = grey.Row(y - kDthHalf - 1);
      for (uint32_t x = 0; x < w; ++x)
        c[x] = static_cast<uint16_t>(c[x] + std::max(a[x], clampValue) - std::max(r[x], clampValue));
    } else if (in) {
      const uint8_t* a = grey.Row(y + kDthHalf - 1);
      for (uint32_t x = 0; x < w; ++x) c[x] = static_cast<uint16_t>(c[x] + std::max(a[x], clampValue));
    } else if (out) {
      const uint8_t* r = grey.Row(y - kDthHalf - 1);
      for (uint32_t x = 0; x < w; ++x) c[x] = static_cast<uint16_t>(c[x] - std::max(r[x], clampValue));
    }
    const uint32_t top = y >= kDthHalf ? y - kDthHalf : 0;
    const uint32_t bottom = std::min(h - 1, y + kDthHalf - 1);
    const uint32_t rows = bottom - top + 1;
    if (windowCount != 0) {
      for (uint32_t j = 0; j < pairCount; ++j) P[j] = static_cast<uint16_t>(c[2 * j] + c[2 * j + 1]);
      for (uint32_t j = 0; j + 1 < pairCount; ++j) Q[j] = static_cast<uint16_t>(P[j] + P[j + 1]);
      for (uint32_t j = 0; j + 3 < pairCount; ++j) Q[j] = static_cast<uint16_t>(Q[j] + Q[j + 2]);
      for (uint32_t k = 0; k < windowCount; ++k) W[k] = static_cast<uint16_t>(Q[k] + Q[k + 4]);
      // Interior: the mean of each even column serves the odd one after it
      // (an odd column past the interior is redone as an edge below).
      if (rows == 2 * kDthHalf) {
        WholeWindowLimits(W, windowCount, static_cast<uint16_t>(st.whiteLimit), limits.data() + innerBegin / 2);
      } else {
        SpreadLimits(W, windowCount, rows * 2 * kDthHalf, last.data(), L + innerBegin);
      }
    }
    auto edge = [&](uint32_t x) {
      const uint32_t left = x >= kDthHalf ? x - kDthHalf : 0;
      const uint32_t right = std::min(w - 1, x + kDthHalf - 1);
      uint32_t sum = 0;
      for (uint32_t i = left; i <= right; ++i) sum += c[i];
      L[x] = last[std::min<uint32_t>(255, sum / (rows * (right - left + 1)))];
    };
    for (uint32_t x = 0; x < std::min(innerBegin, w); ++x) edge(x);
    for (uint32_t x = std::max(innerEnd, innerBegin); x < w; ++x) edge(x);
    const uint8_t* s = grey.Row(y);
    for (uint32_t x = 0; x < w; ++x) b[x] = s[x] <= L[x] ? 1 : 0;
    // The bits past the width come from the zeroed tail of `black`.
    PackBytes(b, w, dst.Row(y));
  }
  return 0;
}

int32_t SubAreaDiffusion(const ImageView& src, const ImageView& dst) noexcept {
  const uint32_t w = src.width;
  std::vector<int32_t> a, b;
  try {
    a.assign(size_t{w} + 3, 0);
    b.assign(size_t{w} + 3, 0);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  int32_t* above = a.data();
  int32_t* below = b.data();
  for (uint32_t y = 0; y < src.height; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* out = dst.Row(y);
    int32_t carry = 0;
    for (uint32_t x = 0; x < w; ++x) {
      int32_t n = s[x] + ((above[x + 1] + carry) >> 3);
      above[x + 1] = 0;
      if (n >= 128) {
        n -= 255;
      } else {
        PutBlack(out, x);
      }
      if (n != 0) {
        below[x] += n;
        below[x + 1] += 2 * n;
        below[x + 2] += n;
        carry = 4 * n;
      }
    }
    above[0] = above[w + 1] = above[w + 2] = 0;
    std::swap(above, below);
  }
  return 0;
}

}  // namespace imgflt::binarize
