// The binarization methods on views: fixed threshold, error diffusion, the
// dither matrices, the dynamic threshold and the sub-area diffusion. Each
// has a straightforward twin in reference.cpp that the tests hold it to.
#include <algorithm>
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
    // Per-channel weights by memory position, so the inner loop is three
    // lookups and a compare.
    uint32_t w0[256], w1[256], w2[256];
    const bool bgr = src.orderRGB == kOrderBGR;
    for (uint32_t i = 0; i < 256; ++i) {
      w0[i] = (bgr ? 114 : 299) * i;
      w1[i] = 587 * i;
      w2[i] = (bgr ? 299 : 114) * i;
    }
    const uint32_t limit = 1000u * t;
    for (uint32_t y = 0; y < src.height; ++y) {
      const uint8_t* s = src.Row(y);
      PackRow(dst.Row(y), w, [&](uint32_t x) {
        const uint8_t* p = s + size_t{x} * 3;
        return w0[p[0]] + w1[p[1]] + w2[p[2]] <= limit;
      });
    }
  }
}

int32_t ErrorDiffusion(const ImageView& src, const ImageView& dst) noexcept {
  const uint32_t w = src.width;
  std::vector<int32_t> a, b;
  try {
    a.assign(size_t{w} + 3, 0);
    b.assign(size_t{w} + 3, 0);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  // Cell x + 1 holds the error of pixel x; cells 0 and w + 1 are guards.
  int32_t* above = a.data();
  int32_t* below = b.data();
  for (uint32_t y = 0; y < src.height; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* out = dst.Row(y);
    below[0] = below[1] = 0;  // cell 0 is a guard no pixel reads
    int32_t carry = 0;
    uint32_t byte = 0;
    for (uint32_t x = 0; x < w; ++x) {
      int32_t n = s[x] + (above[x + 1] + carry) / 8;
      // Without a branch: the outcome is a coin toss on halftone areas.
      const int32_t black = n < 128 ? 1 : 0;
      n -= 255 & (black - 1);
      byte = byte << 1 | static_cast<uint32_t>(black);
      below[x] += n;
      below[x + 1] += 2 * n;
      below[x + 2] = n;
      carry = 4 * n;
      if ((x & 7) == 7) out[x >> 3] = static_cast<uint8_t>(byte), byte = 0;
    }
    if ((w & 7) != 0) out[w >> 3] = static_cast<uint8_t>(byte << (8 - (w & 7)));
    std::swap(above, below);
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
  const uint32_t w = src.width, h = src.height;
  if (h < kDthMinRows) return IMG_FLT_ERR_MEMORY;
  // A 4-bit source is read as 16 x nibble; it is widened once.
  std::vector<uint8_t> wide;
  std::vector<uint16_t> columns;
  std::vector<uint32_t> prefix;
  std::vector<uint16_t> means;
  std::vector<uint8_t> black;
  try {
    columns.assign(w, 0);
    prefix.assign(size_t{w} + 1, 0);
    means.assign(w, 0);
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
  const int32_t white = st.whiteLimit;
  auto addRow = [&](uint32_t r, bool add) {
    const uint8_t* s = grey.Row(r);
    uint16_t* c = columns.data();
    if (add) {
      for (uint32_t x = 0; x < w; ++x) c[x] = static_cast<uint16_t>(c[x] + std::max(s[x], clampValue));
    } else {
      for (uint32_t x = 0; x < w; ++x) c[x] = static_cast<uint16_t>(c[x] - std::max(s[x], clampValue));
    }
  };
  for (uint32_t r = 0; r < kDthHalf - 1 && r < h; ++r) addRow(r, true);
  // Columns whose window is whole across: x - 8 >= 0 and x + 7 < w.
  const uint32_t innerBegin = kDthHalf;
  const uint32_t innerEnd = w >= 2 * kDthHalf - 1 ? w - (kDthHalf - 1) : kDthHalf;  // exclusive
  for (uint32_t y = 0; y < h; ++y) {
    if (y + kDthHalf - 1 < h) addRow(y + kDthHalf - 1, true);
    if (y >= kDthHalf + 1) addRow(y - kDthHalf - 1, false);
    const uint32_t top = y >= kDthHalf ? y - kDthHalf : 0;
    const uint32_t bottom = std::min(h - 1, y + kDthHalf - 1);
    const uint32_t rows = bottom - top + 1;
    // Window sums from the prefix sums of the column sums.
    uint32_t* P = prefix.data();
    for (uint32_t x = 0; x < w; ++x) P[x + 1] = P[x] + columns[x];
    uint16_t* M = means.data();
    if (rows == 2 * kDthHalf) {
      // Interior: the mean of each even column serves the odd one after it.
      for (uint32_t x = innerBegin; x < innerEnd; x += 2) {
        const uint16_t m = static_cast<uint16_t>((P[x + kDthHalf] - P[x - kDthHalf]) >> 8);
        M[x] = m;
        if (x + 1 < w) M[x + 1] = m;  // an odd column past the interior is redone below
      }
    } else {
      for (uint32_t x = innerBegin; x < innerEnd; ++x) {
        const uint32_t e = x & ~1u;
        M[x] = static_cast<uint16_t>((P[e + kDthHalf] - P[e - kDthHalf]) / (rows * 2 * kDthHalf));
      }
    }
    auto edge = [&](uint32_t x) {
      const uint32_t left = x >= kDthHalf ? x - kDthHalf : 0;
      const uint32_t right = std::min(w - 1, x + kDthHalf - 1);
      M[x] = static_cast<uint16_t>(std::min<uint32_t>(255, (P[right + 1] - P[left]) / (rows * (right - left + 1))));
    };
    for (uint32_t x = 0; x < std::min(innerBegin, w); ++x) edge(x);
    for (uint32_t x = std::max(innerEnd, innerBegin); x < w; ++x) edge(x);
    // v >= F = (35 M + 50) / 100 is normalized to min(255, (255 v + M / 2) / M)
    // (0 for M = 0) and black below the white limit; a value under F stays
    // and is black below the limit too. floor(a / M) < white is a < white M.
    // Everything fits 16 bits (255 v + M / 2 <= 65152, white M <= 65025), so
    // the loop vectorizes; v < (35 M + 50) / 100, the floor, is
    // 100 v + 50 <= 35 M.
    const uint8_t* s = grey.Row(y);
    uint8_t* b = black.data();
    const uint16_t w16 = static_cast<uint16_t>(white);
    const uint16_t zeroMeanBlack = white > 0 ? 1 : 0;
    for (uint32_t x = 0; x < w; ++x) {
      const uint16_t m = M[x], v = s[x];
      const bool under = static_cast<uint16_t>(100 * v + 50) <= static_cast<uint16_t>(kDthFloorPercent * m);
      const uint16_t normalizedBlack =
          m == 0 ? zeroMeanBlack : static_cast<uint16_t>(static_cast<uint16_t>(255 * v + m / 2) < static_cast<uint16_t>(w16 * m));
      b[x] = static_cast<uint8_t>(under ? (v < w16) : normalizedBlack);
    }
    uint8_t* out = dst.Row(y);
    for (uint32_t x = 0; x < w; x += 8)
      out[x >> 3] = static_cast<uint8_t>(b[x] << 7 | b[x + 1] << 6 | b[x + 2] << 5 | b[x + 3] << 4 | b[x + 4] << 3 |
                                         b[x + 5] << 2 | b[x + 6] << 1 | b[x + 7]);
    // The bits past the width came from the zeroed tail of `black`.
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
