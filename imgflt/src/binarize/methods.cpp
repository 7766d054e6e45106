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
// limit 1 ... 255. Window k is quads k and k + 4; each limit is stored to
// both columns as one 16-bit value.
IMGFLT_VECTOR_CLONES void WholeWindowLimits(const uint16_t* __restrict quads, uint32_t count, uint16_t white,
                                            uint16_t* __restrict pairs) noexcept {
  for (size_t k = 0; k < count; ++k) {
    const uint16_t m = static_cast<uint16_t>(static_cast<uint16_t>(quads[k] + quads[k + 4]) >> 8);
    const uint16_t floorEnd = static_cast<uint16_t>(static_cast<uint16_t>(kDthFloorPercent * m + 50) / 100);
    const uint16_t above = static_cast<uint16_t>(static_cast<uint16_t>(white * m - m / 2 + 254) / 255);
    const uint16_t black = floorEnd >= white ? white : std::max(floorEnd, above);
    const uint16_t last = static_cast<uint16_t>(m == 0 ? 255 : black - 1);
    pairs[k] = static_cast<uint16_t>(last * 0x0101u);
  }
}

// The last black value under mean m when it is N - 1 alone: m = 0 gives
// N = 0 and, as a byte, 255.
inline uint16_t NormalizedLast(uint16_t m, uint16_t white) noexcept {
  return static_cast<uint16_t>(static_cast<uint16_t>(white * m - m / 2 + 254) / 255 - 1);
}

// WholeWindowLimits for a white limit whose limits are all NormalizedLast
// (every built-in level: the floor never decides, see UsesNormalizedLimits).
IMGFLT_VECTOR_CLONES void NormalizedWindowLimits(const uint16_t* __restrict quads, uint32_t count, uint16_t white,
                                                 uint16_t* __restrict pairs) noexcept {
  for (size_t k = 0; k < count; ++k) {
    const uint16_t last = NormalizedLast(static_cast<uint16_t>(static_cast<uint16_t>(quads[k] + quads[k + 4]) >> 8), white);
    pairs[k] = static_cast<uint16_t>(last | last << 8);
  }
}

// Whether the limits of `white` are NormalizedLast for every mean.
bool UsesNormalizedLimits(const std::array<uint8_t, 256>& last, uint16_t white) noexcept {
  for (uint16_t m = 0; m < 256; ++m)
    if (static_cast<uint8_t>(NormalizedLast(m, white)) != last[m]) return false;
  return true;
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

// Adds the pixel pairs (2j, 2j + 1) of row `in` to the pair sums and takes
// those of row `out` away (either may be null), values below the clamp
// counted as the clamp. A pair is loaded as one 16-bit value: which byte
// is which does not matter to its sum.
IMGFLT_VECTOR_CLONES void SlidePairs(uint16_t* __restrict pairs, uint32_t n, const uint8_t* in, const uint8_t* out,
                                     uint8_t clamp) noexcept {
  const uint16_t cl = clamp;
  auto two = [cl](const uint8_t* row, uint32_t j) IMGFLT_ALWAYS_INLINE {
    uint16_t v;
    std::memcpy(&v, row + 2 * size_t{j}, 2);
    return static_cast<uint16_t>(std::max<uint16_t>(v & 255, cl) + std::max<uint16_t>(v >> 8, cl));
  };
  if (in != nullptr && out != nullptr) {
    for (uint32_t j = 0; j < n; ++j) pairs[j] = static_cast<uint16_t>(pairs[j] + two(in, j) - two(out, j));
  } else if (in != nullptr) {
    for (uint32_t j = 0; j < n; ++j) pairs[j] = static_cast<uint16_t>(pairs[j] + two(in, j));
  } else if (out != nullptr) {
    for (uint32_t j = 0; j < n; ++j) pairs[j] = static_cast<uint16_t>(pairs[j] - two(out, j));
  }
}

// Sums of four pairs from each pair j (pairs j ... j + 3), as two doubles.
IMGFLT_VECTOR_CLONES void QuadSums(const uint16_t* __restrict pairs, uint32_t pairCount,
                                   uint16_t* __restrict quads) noexcept {
  for (size_t j = 0; j + 1 < pairCount; ++j) quads[j] = static_cast<uint16_t>(pairs[j] + pairs[j + 1]);
  for (size_t j = 0; j + 3 < pairCount; ++j) quads[j] = static_cast<uint16_t>(quads[j] + quads[j + 2]);
}

#ifdef IMGFLT_BYTE_VECTORS
using tone::Bytes32;
using tone::Bytes4;
using tone::Words4;
using tone::Words8;
// Each byte's bit in its group of eight, the first byte the high bit.
constexpr Bytes32 kBitPlaces = {0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1, 0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1,
                                0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1, 0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1};
#endif

#ifdef IMGFLT_BYTE_VECTORS
// Four bytes from 32, each the OR of a group of eight whose bits are
// distinct: shifts gather a group into its low-order byte, which is kept.
// (By reference: a 32-byte vector argument has no fixed ABI without AVX.)
inline void PackGroups(const Bytes32& bits, uint8_t* out) noexcept {
  Words4 v = reinterpret_cast<Words4>(bits);
  v |= v >> 32;
  v |= v >> 16;
  v |= v >> 8;
  const Bytes32 r = reinterpret_cast<Bytes32>(v);
  if constexpr (std::endian::native == std::endian::little) {
    const Bytes4 packed = __builtin_shufflevector(r, r, 0, 8, 16, 24);
    std::memcpy(out, &packed, 4);
  } else {
    const Bytes4 packed = __builtin_shufflevector(r, r, 7, 15, 23, 31);
    std::memcpy(out, &packed, 4);
  }
}
#endif

// Bits of s[x] <= limit[x] for n pixels, eight a byte, the first in the
// high bit; the bits past n in the last byte are 0.
IMGFLT_VECTOR_CLONES void PackAtMost(const uint8_t* s, const uint8_t* limit, uint32_t n, uint8_t* out) noexcept {
  uint32_t x = 0;
#ifdef IMGFLT_BYTE_VECTORS
  if (tone::WideVectors()) {
    // 32 pixels at a time: each 0/-1 comparison byte keeps the bit of its
    // place in its group of eight.
    for (; x + 32 <= n; x += 32) {
      Bytes32 a, l;
      std::memcpy(&a, s + x, 32);
      std::memcpy(&l, limit + x, 32);
      const Bytes32 bits = reinterpret_cast<Bytes32>(a <= l) & kBitPlaces;
      PackGroups(bits, out + x / 8);
    }
  }
#endif
  for (; x + 32 <= n; x += 32) {
    const uint8_t* a = s + x;
    const uint8_t* l = limit + x;
    uint8_t ones[32];
    for (size_t k = 0; k < 32; ++k) ones[k] = a[k] <= l[k] ? 1 : 0;
    PackBytes(ones, 32, out + x / 8);
  }
  for (; x < n; x += 8) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < 8; ++k) byte = byte << 1 | (x + k < n && s[x + k] <= limit[x + k] ? 1u : 0u);
    out[x >> 3] = static_cast<uint8_t>(byte);
  }
}

// Pixels of s at or below their limit.
IMGFLT_VECTOR_CLONES uint32_t CountAtMost(const uint8_t* s, const uint8_t* limit, uint32_t n) noexcept {
  // 16-bit partial counts: four times as many pixels per instruction.
  uint32_t count = 0;
  for (uint32_t x = 0; x < n;) {
    const uint32_t end = x + std::min<uint32_t>(n - x, UINT16_MAX);
    uint16_t part = 0;
    for (; x < end; ++x) part = static_cast<uint16_t>(part + (s[x] <= limit[x] ? 1 : 0));
    count += part;
  }
  return count;
}

// The dynamic threshold of a grey view one row at a time: for each row,
// the last value that is black at each column (a pixel is black when it is
// at or below its column's limit). Rows are taken in order 0, 1, 2, ...
// Whole windows are summed from running sums of column pairs, updated
// straight from the entering and leaving rows; the columns near the left
// and right edges, whose windows are clipped, keep running sums of their
// own.
class DthLimits {
 public:
  // 0; 6 when the sums cannot be allocated. The white limit must be above 0.
  int32_t Open(const ImageView& grey, const DthSettings& st) noexcept {
    grey_ = grey;
    clamp_ = st.clamp;
    white_ = st.whiteLimit;
    const uint32_t w = grey.width;
    try {
      columns_.assign(size_t{w} + 1, 0);
      pairs_.assign(size_t{w} / 2 + 8, 0);
      quads_.assign(size_t{w} / 2 + 8, 0);
      windows_.assign(size_t{w} / 2 + 8, 0);
      limits_.assign(size_t{w} / 2 + 8, 0);
    } catch (...) {
      return IMG_FLT_ERR_DTH;
    }
    last_ = LastBlack(white_);
    normalized_ = UsesNormalizedLimits(last_, white_);
    innerEnd_ = w >= 2 * kDthHalf - 1 ? w - (kDthHalf - 1) : kDthHalf;
    windowCount_ = innerEnd_ > kDthHalf ? (innerEnd_ - kDthHalf + 1) / 2 : 0;
    leftEnd_ = std::min(w, kEdgeColumns);
    rightBegin_ = std::max(leftEnd_, w >= kEdgeColumns ? w - kEdgeColumns : 0);
    for (uint32_t r = 0; r < kDthHalf - 1 && r < grey.height; ++r) Slide(grey.Row(r), nullptr);
    return 0;
  }

  // The limits of row y, one byte per column.
  const uint8_t* Row(uint32_t y) noexcept {
    const uint32_t w = grey_.width, h = grey_.height;
    // Row y + 7 comes in, row y - 9 goes out.
    Slide(y + kDthHalf - 1 < h ? grey_.Row(y + kDthHalf - 1) : nullptr,
          y >= kDthHalf + 1 ? grey_.Row(y - kDthHalf - 1) : nullptr);
    const uint32_t top = y >= kDthHalf ? y - kDthHalf : 0;
    const uint32_t rows = std::min(h - 1, y + kDthHalf - 1) - top + 1;
    uint8_t* L = reinterpret_cast<uint8_t*>(limits_.data());
    const uint32_t pairCount = w / 2;
    if (windowCount_ != 0) {
      // Window k (of even column 2k + 8) is pairs k ... k + 7, summed as
      // two quads of two doubles.
      const uint16_t* Q = quads_.data();
      QuadSums(pairs_.data(), pairCount, quads_.data());
      // Interior: the mean of each even column serves the odd one after it
      // (an odd column past the interior is redone as an edge below).
      if (rows == 2 * kDthHalf && normalized_) {
        NormalizedWindowLimits(Q, windowCount_, white_, limits_.data() + kDthHalf / 2);
      } else if (rows == 2 * kDthHalf) {
        WholeWindowLimits(Q, windowCount_, white_, limits_.data() + kDthHalf / 2);
      } else {
        uint16_t* W = windows_.data();
        for (uint32_t k = 0; k < windowCount_; ++k) W[k] = static_cast<uint16_t>(Q[k] + Q[k + 4]);
        SpreadLimits(W, windowCount_, rows * 2 * kDthHalf, last_.data(), L + kDthHalf);
      }
    }
    // Clipped windows: [0, x + 7] on the left, [x - 8, w - 1] on the right,
    // each a running sum.
    const uint32_t* c = columns_.data();
    const uint32_t leftCount = std::min(kDthHalf, w);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < std::min(kDthHalf - 1, w); ++i) sum += c[i];
    for (uint32_t x = 0; x < leftCount; ++x) {
      if (x + kDthHalf - 1 < w) sum += c[x + kDthHalf - 1];
      L[x] = last_[Mean(sum, rows * (std::min(w - 1, x + kDthHalf - 1) + 1))];
    }
    const uint32_t rightStart = std::max(innerEnd_, kDthHalf);
    if (rightStart < w) {
      sum = 0;
      for (uint32_t i = rightStart - kDthHalf; i < w; ++i) sum += c[i];
      for (uint32_t x = rightStart; x < w; ++x) {
        L[x] = last_[Mean(sum, rows * (w - x + kDthHalf))];
        sum -= c[x - kDthHalf];
      }
    }
    return L;
  }

 private:
  // Columns whose clipped windows are summed one by one, at each side.
  static constexpr uint32_t kEdgeColumns = 2 * kDthHalf;

  // min(255, sum / area) for area 1 ... 256 and a sum of at most 65280:
  // multiplication by a reciprocal rounded up, exact in that range.
  static uint32_t Mean(uint32_t sum, uint32_t area) noexcept {
    return std::min<uint32_t>(255, static_cast<uint32_t>((uint64_t{sum} * kReciprocals[area]) >> 32));
  }
  static constexpr std::array<uint64_t, 257> kReciprocals = [] {
    std::array<uint64_t, 257> r{};
    for (uint64_t d = 1; d <= 256; ++d) r[d] = (uint64_t{1} << 32) / d + 1;
    return r;
  }();

  // Adds row `in` and removes row `out` (each may be null), values below
  // the clamp counted as the clamp.
  void Slide(const uint8_t* in, const uint8_t* out) noexcept {
    SlidePairs(pairs_.data(), grey_.width / 2, in, out, clamp_);
    uint32_t* c = columns_.data();
    auto column = [&](uint32_t x) {
      if (in != nullptr) c[x] += std::max(in[x], clamp_);
      if (out != nullptr) c[x] -= std::max(out[x], clamp_);
    };
    for (uint32_t x = 0; x < leftEnd_; ++x) column(x);
    for (uint32_t x = rightBegin_; x < grey_.width; ++x) column(x);
  }

  ImageView grey_;
  uint8_t clamp_ = 0;
  uint16_t white_ = 0;
  bool normalized_ = false;  // see UsesNormalizedLimits
  uint32_t innerEnd_ = 0, windowCount_ = 0, leftEnd_ = 0, rightBegin_ = 0;
  std::array<uint8_t, 256> last_{};
  std::vector<uint32_t> columns_;                 // only the edge columns are kept
  std::vector<uint16_t> pairs_, quads_, windows_;  // every sum fits 16 bits
  std::vector<uint16_t> limits_;                   // a byte per column, written in pairs
};

// A 4-bit view read as 16 x nibble, widened once into `wide`; an 8-bit
// view as it is. 0 or 6.
int32_t GreyOf(const ImageView& src, std::vector<uint8_t>& wide, ImageView* grey) noexcept {
  *grey = src;
  if (src.bitsPixel != 4) return 0;
  const uint32_t w = src.width, h = src.height;
  try {
    wide.assign(size_t{w} * h, 0);
  } catch (...) {
    return IMG_FLT_ERR_DTH;
  }
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = wide.data() + size_t{y} * w;
    for (uint32_t x = 0; x < w; ++x) d[x] = static_cast<uint8_t>(16 * ((x & 1) ? (s[x >> 1] & 15u) : (s[x >> 1] >> 4)));
  }
  grey->data = wide.data();
  grey->stride = w;
  grey->bitsPixel = 8;
  return 0;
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

// Error diffusion of K rows together. Each pixel's error depends on the
// one before it, so one row is a chain of dependent steps; K rows, each two
// pixels behind the row above (pixel x needs the errors of pixels x - 1
// ... x + 1 above), are K independent chains the processor overlaps.
// The rows' data are interleaved by column, so that every chain reaches its
// data from the same two pointers and all state stays in registers:
//   cells[x S + q], S >= K slots: the error cells (cell x + 1 for pixel x);
//     row r writes slot S - K + r, each cell once, and reads the slot
//     before it; the first row reads the last slot, what the row above the
//     group left. It may overwrite it: the last row writes a cell only
//     after the first row has read it (2 (K - 1) pixels later);
//   pixels[x K + r]: row r's grey values, replaced by its decisions (0
//     black, 0xFF white: the step's white mask as it stands).
template <int K, int S>
void DiffuseRows(uint32_t w, int32_t* __restrict cells, uint8_t* __restrict pixels) noexcept {
  static_assert(K <= S);
  constexpr size_t kCells = S;
  auto written = [](int r) { return static_cast<ptrdiff_t>(S - K + r); };
  auto read = [written](int r) { return r == 0 ? static_cast<ptrdiff_t>(S - 1) : written(r) - 1; };
  // The error of the previous pixel (it carries 4/8 of itself to the right)
  // and, for the cell below it, 1/8 of the one before plus its own 2/8.
  int32_t last[K], pending[K];
  for (int r = 0; r < K; ++r) last[r] = pending[r] = 0;
  // Row r at the pixel whose value is at p, its errors from above at
  // `above`, and the cell below the pixel before it at `below`.
  auto step = [&](int r, uint8_t* p, const int32_t* above, int32_t* below) IMGFLT_ALWAYS_INLINE {
    int32_t n = *p + (*above + 4 * last[r]) / 8;
    // Without a branch: the outcome is a coin toss on halftone areas.
    const int32_t white = (127 - n) >> 31;  // all ones when n >= 128
    n -= 255 & white;
    *p = static_cast<uint8_t>(white);
    // Cell x (pixel x - 1 below) is complete now: 1-2-1 of the last three.
    *below = pending[r] + n;
    pending[r] = last[r] + 2 * n;
    last[r] = n;
  };
  auto stepAt = [&](int r, size_t x) IMGFLT_ALWAYS_INLINE {
    step(r, pixels + x * K + static_cast<size_t>(r), cells + (x + 1) * kCells + read(r), cells + x * kCells + written(r));
  };
  constexpr size_t lag = 2 * (K - 1);
  const size_t total = w + lag;
  // The row's last pixel also completes cell w (cell w + 1 is never read),
  // before the row below reaches it.
  auto checked = [&](size_t i) {
    for (int r = 0; r < K; ++r) {
      const size_t back = 2 * static_cast<size_t>(r);
      if (i < back || i - back >= w) continue;
      stepAt(r, i - back);
      if (i - back == w - 1) cells[size_t{w} * kCells + written(r)] = pending[r];
    }
  };
  size_t i = 0;
  for (; i < std::min(lag, total); ++i) checked(i);
  // Every row inside: row r is at pixel i - 2r, all at fixed distances.
  for (; i + 1 < w; ++i) {
    uint8_t* p = pixels + i * K;
    int32_t* c = cells + i * kCells;
    for (int r = 0; r < K; ++r) {
      const ptrdiff_t back = 2 * r;
      step(r, p - back * K + r, c + (1 - back) * static_cast<ptrdiff_t>(kCells) + read(r),
           c - back * static_cast<ptrdiff_t>(kCells) + written(r));
    }
  }
  for (; i < total; ++i) checked(i);
}

// Four rows' grey values interleaved by column.
IMGFLT_VECTOR_CLONES void InterleaveFour(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d,
                                         uint32_t w, uint8_t* __restrict out) noexcept {
  for (size_t x = 0; x < w; ++x) {
    out[4 * x] = a[x];
    out[4 * x + 1] = b[x];
    out[4 * x + 2] = c[x];
    out[4 * x + 3] = d[x];
  }
}

// Four rows of decisions (0 black, 0xFF white), interleaved by column, to
// black bits: eight a byte, the first in the high bit. `whites` holds whole
// groups of eight columns (0xFF past w).
IMGFLT_VECTOR_CLONES void PackFour(const uint8_t* whites, uint32_t w, uint8_t* const* out) noexcept {
  for (uint32_t x = 0; x < w; x += 8) {
    uint32_t group = 0;  // row r's byte at memory offset r
#ifdef IMGFLT_BYTE_VECTORS
    // Each column's four bytes keep the bit of the column's place; the
    // eight columns are ORed together.
    const Words8 place = {0x80808080u, 0x40404040u, 0x20202020u, 0x10101010u,
                          0x08080808u, 0x04040404u, 0x02020202u, 0x01010101u};
    Words8 v;
    std::memcpy(&v, whites + size_t{x} * 4, 32);
    v = ~v & place;
    v |= __builtin_shufflevector(v, v, 4, 5, 6, 7, 4, 5, 6, 7);
    v |= __builtin_shufflevector(v, v, 2, 3, 2, 3, 2, 3, 2, 3);
    group = v[0] | v[1];
#else
    for (uint32_t k = 0; k < 8; ++k) {
      uint32_t column;
      std::memcpy(&column, whites + (size_t{x} + k) * 4, 4);
      group |= ~column & (0x01010101u << (7 - k));
    }
#endif
    uint8_t bytes[4];
    std::memcpy(bytes, &group, 4);
    for (int r = 0; r < 4; ++r) out[r][x >> 3] = bytes[r];
  }
}

// Decisions (0 black, 0xFF white) to black bits, eight a byte, the first in
// the high bit; `whites` holds whole groups of eight (0xFF past n).
IMGFLT_VECTOR_CLONES void PackWhites(const uint8_t* whites, uint32_t n, uint8_t* out) noexcept {
  uint32_t x = 0;
#ifdef IMGFLT_BYTE_VECTORS
  if (tone::WideVectors()) {
    for (; x + 32 <= n; x += 32) {
      Bytes32 a;
      std::memcpy(&a, whites + x, 32);
      const Bytes32 bits = ~a & kBitPlaces;
      PackGroups(bits, out + x / 8);
    }
  }
#endif
  for (; x < n; x += 8) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < 8; ++k) byte = byte << 1 | (~whites[x + k] & 1u);
    out[x >> 3] = static_cast<uint8_t>(byte);
  }
}

int32_t ErrorDiffusion(const ImageView& src, const ImageView& dst) noexcept {
  constexpr int kRows = kDiffusionRows;
  static_assert(kRows == 4, "the rows are interleaved and packed four at a time");
  const uint32_t w = src.width;
  const size_t columns = (size_t{w} + 7) / 8 * 8;  // whole groups of eight, white past w
  std::vector<int32_t> cells;
  std::vector<uint8_t> pixels;
  try {
    cells.assign((size_t{w} + 3) * kRows, 0);
    pixels.assign(columns * kRows, 0xFF);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  uint32_t y = 0;
  for (; y + kRows <= src.height; y += kRows) {
    InterleaveFour(src.Row(y), src.Row(y + 1), src.Row(y + 2), src.Row(y + 3), w, pixels.data());
    DiffuseRows<kRows, kRows>(w, cells.data(), pixels.data());
    uint8_t* out[kRows] = {dst.Row(y), dst.Row(y + 1), dst.Row(y + 2), dst.Row(y + 3)};
    PackFour(pixels.data(), w, out);
  }
  // The last rows one at a time, each in the last slot.
  for (; y < src.height; ++y) {
    std::memcpy(pixels.data(), src.Row(y), w);
    std::memset(pixels.data() + w, 0xFF, columns - w);
    DiffuseRows<1, kRows>(w, cells.data(), pixels.data());
    PackWhites(pixels.data(), w, dst.Row(y));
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

int32_t DynamicThreshold(const ImageView& src, const DthSettings& st, const ImageView& dst) noexcept {
  const uint32_t h = src.height;
  if (h < kDthMinRows) return IMG_FLT_ERR_MEMORY;
  if (st.whiteLimit == 0) {  // nothing is below the limit
    for (uint32_t y = 0; y < h; ++y) std::memset(dst.Row(y), 0, dst.UsedRowBytes());
    return 0;
  }
  std::vector<uint8_t> wide;
  ImageView grey;
  if (int32_t rc = GreyOf(src, wide, &grey); rc != 0) return rc;
  DthLimits limits;
  if (int32_t rc = limits.Open(grey, st); rc != 0) return rc;
  for (uint32_t y = 0; y < h; ++y) PackAtMost(grey.Row(y), limits.Row(y), grey.width, dst.Row(y));
  return 0;
}

int32_t DynamicThresholdCount(const ImageView& src, const DthSettings& st, uint32_t x0, uint32_t x1, uint32_t y0,
                              uint32_t y1, uint64_t* black) noexcept {
  *black = 0;
  if (src.height < kDthMinRows) return IMG_FLT_ERR_MEMORY;
  if (st.whiteLimit == 0 || x0 >= x1) return 0;
  std::vector<uint8_t> wide;
  ImageView grey;
  if (int32_t rc = GreyOf(src, wide, &grey); rc != 0) return rc;
  DthLimits limits;
  if (int32_t rc = limits.Open(grey, st); rc != 0) return rc;
  for (uint32_t y = 0; y < std::min(y1, src.height); ++y) {
    const uint8_t* L = limits.Row(y);  // every row, for the running sums
    if (y >= y0) *black += CountAtMost(grey.Row(y) + x0, L + x0, x1 - x0);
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
