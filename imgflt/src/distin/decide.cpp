// The blank-page decision, the colour/monochrome decision and the paper
// colour measurement.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "binarize/binarize.h"
#include "distin/distin.h"
#include "geometry/geometry.h"
#include "interface/descriptor.h"
#include "interface/srgb.h"
#include "tone/tone.h"
#include "tuning/tuning_ini.h"

namespace imgflt::distin {

namespace {

constexpr uint32_t kBlankMinArea = 16;         // pixels per side after the margin
constexpr uint8_t kBlankFallbackThreshold = 128;
constexpr uint8_t kBlankDthLevel = 2;           // grey pages, and colour pages in gamma space
constexpr uint8_t kBlankDthLevelLinear = 3;     // colour pages decoded to linear light
constexpr uint16_t kMaxBlankRatio = 500;        // hundredths of a percent
constexpr uint16_t kMaxColorRatio = 5000;       // hundredths of a percent
constexpr uint32_t kPaperCellBase = 64;         // pixels; areas narrower sample every pixel

// Set bits of each byte: std::popcount is a library call on the baseline
// instruction set.
constexpr std::array<uint8_t, 256> kBitsSet = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(i)));
  return t;
}();

// Bytes of `row` at or below `limit`.
IMGFLT_VECTOR_CLONES uint32_t CountAtMost(const uint8_t* row, uint32_t n, uint8_t limit) noexcept {
  uint32_t count = 0;
  for (uint32_t x = 0; x < n; ++x) count += row[x] <= limit ? 1u : 0u;
  return count;
}

constexpr uint32_t kLumaChunk = 1024;  // pixels made grey at a time (narrow vectors)

#ifdef IMGFLT_BYTE_VECTORS
using tone::Bytes16;
using tone::Bytes32;
using tone::Words8;
#endif

// 24-bit pixels whose luminance (tone::Luma) is at most `threshold`, with
// the outer weights `w0` and `w2` by memory position; for wide vectors
// (tone::WideVectors). Luma <= t is the
// weighted sum below (t + 1) 2^24 - 2^23, so the grey value is never
// formed.
IMGFLT_VECTOR_CLONES uint32_t CountLumaAtMost(const uint8_t* p, uint32_t n, uint32_t w0, uint32_t w2,
                                              uint8_t threshold) noexcept {
  if (threshold == 255) return n;
  constexpr uint32_t wg = tone::kLumaGreen;
  const uint32_t below = ((uint32_t{threshold} + 1) << 24) - (1u << 23);  // t < 255
  uint32_t count = 0, x = 0;
#ifdef IMGFLT_BYTE_VECTORS
  // Eight pixels at a time: four from each of two 16-byte loads 12 bytes
  // apart, each channel moved into its own 32-bit lane; whole multiplies,
  // as in the scalar sum, so the bits are the same.
  Words8 ones = {};
  for (; x + 8 <= n && 3 * size_t{x} + 28 <= 3 * size_t{n}; x += 8) {
    Bytes16 lo, hi;
    std::memcpy(&lo, p + 3 * size_t{x}, 16);
    std::memcpy(&hi, p + 3 * size_t{x} + 12, 16);
    const Bytes32 v = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                              18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
#define IMGFLT_CHANNEL(o)                                                                                          \
  (reinterpret_cast<Words8>(__builtin_shufflevector(v, v, o, -1, -1, -1, o + 3, -1, -1, -1, o + 6, -1, -1, -1, o + 9, \
                                                    -1, -1, -1, o + 16, -1, -1, -1, o + 19, -1, -1, -1, o + 22, -1,  \
                                                    -1, -1, o + 25, -1, -1, -1)) &                                 \
   255u)
    const Words8 sum = IMGFLT_CHANNEL(0) * w0 + IMGFLT_CHANNEL(1) * wg + IMGFLT_CHANNEL(2) * w2;
#undef IMGFLT_CHANNEL
    ones -= reinterpret_cast<Words8>(sum < below);  // a true lane is all ones
  }
  for (int i = 0; i < 8; ++i) count += ones[i];
#endif
  for (; x < n; ++x) {
    const uint8_t* q = p + 3 * size_t{x};
    count += w0 * q[0] + wg * q[1] + w2 * q[2] < below ? 1u : 0u;
  }
  return count;
}

// Exact quotient and remainder of 32-bit values by a divisor fixed for a
// whole page, by multiplication with a 64-bit reciprocal: the cell loop
// would otherwise divide five times per cell.
class FixedDivisor {
 public:
  explicit FixedDivisor(uint32_t d) noexcept : d_(d), m_(d > 1 ? UINT64_MAX / d + 1 : 0) {}
  uint32_t Div(uint32_t n) const noexcept {
    return d_ == 1 ? n : static_cast<uint32_t>((static_cast<U128>(m_) * n) >> 64);
  }
  uint32_t Mod(uint32_t n) const noexcept {
    return d_ == 1 ? 0 : static_cast<uint32_t>((static_cast<U128>(m_ * n) * d_) >> 64);
  }

 private:
  __extension__ typedef unsigned __int128 U128;
  uint32_t d_;
  uint64_t m_;
};

// Set bits of a word by halves, nibbles and bytes (no popcount instruction
// on the baseline).
inline uint32_t BitsSet(uint64_t v) noexcept {
  v -= (v >> 1) & 0x5555555555555555ull;
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<uint32_t>((v * 0x0101010101010101ull) >> 56);
}

ToneTable Identity() noexcept {
  ToneTable t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return t;
}

uint32_t MillimetreOf(uint32_t dpi) noexcept { return static_cast<uint32_t>((uint64_t{dpi} * 10 + 127) / 254); }

// Channel positions of a 24-bit pixel in memory.
struct Channels {
  int r, g, b;
};
Channels ChannelsOf(uint8_t order) noexcept { return order == kOrderBGR ? Channels{2, 1, 0} : Channels{0, 1, 2}; }

// k with 2^k the paper cell side for an area side.
uint32_t CellShift(uint32_t side) noexcept {
  if (side < kPaperCellBase) return 0;
  return static_cast<uint32_t>(std::bit_width(side / kPaperCellBase) - 1) + 1;
}

// The first bin with the largest 1-1-1 smoothed count (2-1 and 1-2 at the
// ends). Among bins that tie, the one with the most samples of its own
// wins: a paper of one exact value smooths into a plateau of three bins,
// and its mode must be that value, not the one below it.
uint32_t SmoothedMode(const uint32_t* h) noexcept {
  uint32_t best = 0, mode = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t s = i == 0 ? 2 * h[0] + h[1] : i == 255 ? h[254] + 2 * h[255] : h[i - 1] + h[i] + h[i + 1];
    if (s > best || (s == best && h[i] > h[mode])) best = s, mode = i;
  }
  return mode;
}

// Opens a private copy of the caller's descriptor, so the decisions can use
// the same image access as the steps without touching the caller's record.
struct ReadOnlyImage {
  HUX_IMG_INF inf;
  geometry::CurrentImage current;
  int32_t Open(const HUX_IMG_INF& img) noexcept {
    inf = img;
    if (int32_t rc = CheckDescriptor(inf); rc != 0) return rc;
    return current.Open(inf);
  }
};

}  // namespace

bool PaperColour(const ImageView& v, uint32_t margin, const ToneTable& tone, Rgb* paper) noexcept {
  *paper = Rgb{};
  uint64_t m = margin;
  if (v.width < 2 * m + MillimetreOf(v.dpiX) || v.height < 2 * m + MillimetreOf(v.dpiY)) m = 0;
  const uint32_t ax = static_cast<uint32_t>(m), ay = static_cast<uint32_t>(m);
  const uint32_t aw = v.width - 2 * ax, ah = v.height - 2 * ay;
  const uint32_t kx = CellShift(aw), ky = CellShift(ah);
  const uint32_t cw = 1u << kx, ch = 1u << ky;
  const Channels c = ChannelsOf(v.orderRGB);
  uint32_t hist[3][256] = {};
  uint32_t samples = 0;
  SampleRandom rnd;
  for (uint64_t cy = ay; cy < uint64_t{ay} + ah; cy += ch)
    for (uint64_t cx = ax; cx < uint64_t{ax} + aw; cx += cw) {
      uint64_t x = cx + (rnd.Next() & (cw - 1));
      uint64_t y = cy + (rnd.Next() & (ch - 1));
      x = std::min<uint64_t>(x, uint64_t{ax} + aw - 1);
      y = std::min<uint64_t>(y, uint64_t{ay} + ah - 1);
      const uint8_t* p = v.Row(static_cast<uint32_t>(y)) + x * 3;
      ++hist[0][tone[p[c.r]]];
      ++hist[1][tone[p[c.g]]];
      ++hist[2][tone[p[c.b]]];
      ++samples;
    }
  const Rgb mode{static_cast<uint8_t>(SmoothedMode(hist[0])), static_cast<uint8_t>(SmoothedMode(hist[1])),
                 static_cast<uint8_t>(SmoothedMode(hist[2]))};
  uint8_t low[3], high[3];
  PaperTolerance(mode, low, high);
  for (int k = 0; k < 3; ++k) {
    uint32_t inRange = 0;
    for (uint32_t i = low[k]; i < high[k]; ++i) inRange += hist[k][i];
    if (uint64_t{inRange} * 2 <= samples) return false;
  }
  *paper = mode;
  return true;
}

int32_t DecideBlank(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm, const DISTIN_BLANK& distin,
                    DISTIN_BLANK_RESULT* result) noexcept {
  *result = DISTIN_BLANK_RESULT{};
  uint8_t kind = distin.toBinKind;
  uint8_t threshold = distin.threshold;
  if (kind == IMG_FLT_DISTIN_TOBIN_FTH && threshold == 0) return IMG_FLT_ERR_DISTIN;
  if (kind != IMG_FLT_DISTIN_TOBIN_FTH && kind != IMG_FLT_DISTIN_TOBIN_DTH) return IMG_FLT_ERR_DISTIN;
  if (distin.ratio < 1 || distin.ratio > kMaxBlankRatio) return IMG_FLT_ERR_DISTIN;
  ReadOnlyImage page;
  if (int32_t rc = page.Open(img); rc != 0) return rc;
  const ImageView& v = page.current.View();
  uint64_t m = distin.ignWidth;
  if (v.width < 2 * m + kBlankMinArea || v.height < 2 * m + kBlankMinArea) {
    // Too small to leave a margin: the whole page at a middle threshold.
    kind = IMG_FLT_DISTIN_TOBIN_FTH;
    threshold = kBlankFallbackThreshold;
    m = 0;
  }
  const bool linear = prm.sRGB == IMG_FLT_ON && v.bitsPixel == 24;
  const uint32_t x0 = static_cast<uint32_t>(m), x1 = v.width - static_cast<uint32_t>(m);
  const uint32_t y0 = static_cast<uint32_t>(m), y1 = v.height - static_cast<uint32_t>(m);
  const uint64_t total = uint64_t{x1 - x0} * (y1 - y0);
  auto decide = [&](uint64_t black) {
    const uint64_t white = total - black;
    result->blackRatio = static_cast<double>(black) / static_cast<double>(total) * 100.0;
    result->whiteRatio = static_cast<double>(white) / static_cast<double>(total) * 100.0;
    const double r = distin.ratio / 100.0;
    // An almost entirely black page is a blank (the back of a dark sheet).
    result->content = result->whiteRatio >= r && result->blackRatio >= r ? 1u : 0u;
    if (tuning::SaveBlankResult()) {
      char line[96];
      int n = std::snprintf(line, sizeof line, "[blackRatio] %.2f%%\n[whiteRatio] %.2f%%\n", result->blackRatio,
                            result->whiteRatio);
      if (n > 0) tuning::AppendResultFile(tuning::kBlankResultFile, std::string_view(line, static_cast<size_t>(n)));
    }
    return 0;
  };
  // A fixed threshold of grey or colour rows needs no binarized copy: the
  // examined pixels are counted as they are read.
  if (kind == IMG_FLT_DISTIN_TOBIN_FTH && (v.bitsPixel == 8 || v.bitsPixel == 24)) {
    uint64_t black = 0;
    const auto& srgb = SrgbDecodeTable();
    const Channels c = ChannelsOf(v.orderRGB);
    const uint32_t outer0 = v.orderRGB == kOrderBGR ? tone::kLumaBlue : tone::kLumaRed;
    const uint32_t outer2 = v.orderRGB == kOrderBGR ? tone::kLumaRed : tone::kLumaBlue;
    for (uint32_t y = y0; y < y1; ++y) {
      const uint8_t* row = v.Row(y);
      uint32_t n = 0;
      if (v.bitsPixel == 8) {
        n = CountAtMost(row + x0, x1 - x0, threshold);
      } else if (linear) {
        for (uint32_t x = x0; x < x1; ++x) {
          const uint8_t* p = row + size_t{x} * 3;
          n += tone::Luma(srgb[p[c.r]], srgb[p[c.g]], srgb[p[c.b]]) <= threshold ? 1u : 0u;
        }
      } else if (tone::WideVectors()) {
        n = CountLumaAtMost(row + size_t{x0} * 3, x1 - x0, outer0, outer2, threshold);
      } else {
        uint8_t chunk[kLumaChunk];
        for (uint32_t x = x0; x < x1; x += kLumaChunk) {
          const uint32_t len = std::min(kLumaChunk, x1 - x);
          tone::LumaRow(row + size_t{x} * 3, chunk, len, v.orderRGB == kOrderBGR);
          n += CountAtMost(chunk, len, threshold);
        }
      }
      black += n;
    }
    return decide(black);
  }

  // The page as 1 bit (a 1-bit page is used as it is).
  ImageBuffer grey, bits;
  ImageView binary = v;
  if (v.bitsPixel == 24) {
    ImageView f = v;
    f.bitsPixel = 8;
    grey = ImageBuffer::Create(ImageBuffer::Storage::Scratch, f, v.width, v.height, 0, false);
    if (!grey) return IMG_FLT_ERR_MEMORY;
    const auto& srgb = SrgbDecodeTable();
    const Channels c = ChannelsOf(v.orderRGB);
    for (uint32_t y = 0; y < v.height; ++y) {
      const uint8_t* s = v.Row(y);
      uint8_t* d = grey.View().Row(y);
      for (uint32_t x = 0; x < v.width; ++x, s += 3)
        d[x] = linear ? tone::Luma(srgb[s[c.r]], srgb[s[c.g]], srgb[s[c.b]]) : tone::Luma(s[c.r], s[c.g], s[c.b]);
    }
  }
  const ImageView source = v.bitsPixel == 24 ? grey.View() : v;
  if (v.bitsPixel != 1) {
    if (v.bitsPixel != 4 && v.bitsPixel != 8 && v.bitsPixel != 24) return IMG_FLT_ERR_UNSUPPORTED;
    if (kind == IMG_FLT_DISTIN_TOBIN_DTH) {
      // Only the count is wanted: the decisions are counted as they are
      // made, without a 1-bit copy.
      const uint8_t level = linear ? kBlankDthLevelLinear : kBlankDthLevel;
      uint64_t black = 0;
      if (int32_t rc = binarize::DynamicThresholdCount(source, binarize::DthFor(level, nullptr), x0, x1, y0, y1, &black);
          rc != 0)
        return rc;
      return decide(black);
    }
    ImageView f = v;
    f.bitsPixel = 1;
    bits = ImageBuffer::Create(ImageBuffer::Storage::Scratch, f, v.width, v.height);
    if (!bits) return IMG_FLT_ERR_MEMORY;
    binarize::Threshold(source, threshold, bits.View());
    binary = bits.View();
  }

  uint64_t black = 0;
  for (uint32_t y = y0; y < y1; ++y) {
    const uint8_t* row = binary.Row(y);
    uint32_t x = x0;
    for (; x < x1 && (x & 7) != 0; ++x) black += (row[x >> 3] >> (7 - (x & 7))) & 1;
    for (; x + 64 <= x1; x += 64) {
      uint64_t word;
      std::memcpy(&word, row + (x >> 3), 8);
      black += BitsSet(word);
    }
    for (; x + 8 <= x1; x += 8) black += kBitsSet[row[x >> 3]];
    for (; x < x1; ++x) black += (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return decide(black);
}

int32_t DecideClbw(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm, const DISTIN_CLBW& distin,
                   DISTIN_CLBW_RESULT* result) noexcept {
  *result = DISTIN_CLBW_RESULT{};
  if (img.bitsPixel != 24) return IMG_FLT_ERR_DISTIN;
  if (distin.colorRatio < 1 || distin.colorRatio > kMaxColorRatio) return IMG_FLT_ERR_DISTIN;
  ReadOnlyImage page;
  if (int32_t rc = page.Open(img); rc != 0) return rc;
  const ImageView& v = page.current.View();
  const ToneTable tone = prm.sRGB == IMG_FLT_ON ? SrgbDecodeTable() : Identity();
  const bool recent = prm.verNo >= 4;

  Rgb paper;
  int level = 1;
  const bool measure = recent && distin.backDistin == IMG_FLT_ON;
  if (measure) {
    PaperColour(v, distin.ignWidth, tone, &paper);
    level = paper.r < 128 || paper.g < 128 || paper.b < 128 ? 3 : 2;
  }
  level = std::clamp(tuning::ClbwToleranceLevel(measure, level), 1, kMaxToleranceLevel);

  uint32_t cell = std::max<uint32_t>(1, MillimetreOf(v.dpiX));
  uint64_t m = distin.ignWidth;
  if (v.width < 2 * m + cell || v.height < 2 * m + cell) m = 0;
  if (m == 0) cell = 1;
  const uint32_t ax = static_cast<uint32_t>(m), ay = static_cast<uint32_t>(m);
  const uint32_t aw = v.width - 2 * ax, ah = v.height - 2 * ay;
  const uint64_t nx = (uint64_t{aw} + cell - 1) / cell, ny = (uint64_t{ah} + cell - 1) / cell;
  const uint64_t cells = nx * ny;
  const uint64_t limit = uint64_t{distin.colorRatio} * cells / 10000;
  const uint32_t side = cell >= 4 ? 4 : cell >= 2 ? 2 : 1;
  const uint32_t spread = cell - side;
  const uint32_t area = side * side;
  const uint32_t pr = std::max<uint32_t>(1, paper.r), pg = std::max<uint32_t>(1, paper.g),
                 pb = std::max<uint32_t>(1, paper.b);
  // round(256 x mean / paper) = (512 sum + area paper) / (2 area paper),
  // with the sum at most 16 x 255: 32-bit numerators.
  const FixedDivisor dr(2 * area * pr), dg(2 * area * pg), db(2 * area * pb);
  auto normalized = [area](uint32_t sum, uint32_t paperChannel, const FixedDivisor& d) {
    return std::clamp<uint32_t>(d.Div(sum * 512 + area * paperChannel), 1, 255);
  };
  const Channels c = ChannelsOf(v.orderRGB);
  const bool wholePage = recent && distin.endDistin == IMG_FLT_ON;
  const FixedDivisor offsets(std::max<uint32_t>(spread, 1));

  SampleRandom rnd;
  uint64_t colour = 0;
  // Without sRGB decoding the tone table is the identity and is skipped.
  auto examine = [&](auto toneOn) {
    bool stopped = false;
    for (uint64_t j = 0; j < ny && !stopped; ++j)
      for (uint64_t i = 0; i < nx; ++i) {
        uint64_t x = ax + i * cell, y = ay + j * cell;
        if (spread != 0) {
          x += offsets.Mod(rnd.Next());
          y += offsets.Mod(rnd.Next());
        }
        x = std::min<uint64_t>(x, uint64_t{ax} + aw - side);
        y = std::min<uint64_t>(y, uint64_t{ay} + ah - side);
        uint32_t sr = 0, sg = 0, sb = 0;
        for (uint32_t dy = 0; dy < side; ++dy) {
          const uint8_t* p = v.Row(static_cast<uint32_t>(y + dy)) + x * 3;
          for (uint32_t dx = 0; dx < side; ++dx, p += 3) {
            if constexpr (decltype(toneOn)::value) {
              sr += tone[p[c.r]];
              sg += tone[p[c.g]];
              sb += tone[p[c.b]];
            } else {
              sr += p[c.r];
              sg += p[c.g];
              sb += p[c.b];
            }
          }
        }
        const uint32_t r = normalized(sr, pr, dr), g = normalized(sg, pg, dg), b = normalized(sb, pb, db);
        const GreyRange& range = GreyTolerance(level, static_cast<uint8_t>(g));
        const bool grey = r >= range.rLow && r <= range.rHigh && b >= range.bLow && b <= range.bHigh;
        if (!grey) ++colour;
        if (!wholePage && colour > limit) {
          stopped = true;
          break;
        }
      }
  };
  if (prm.sRGB == IMG_FLT_ON) {
    examine(std::true_type{});
  } else {
    examine(std::false_type{});
  }
  const bool isColour = colour > limit;
  const double measured = static_cast<double>(colour) / static_cast<double>(cells) * 100.0;
  result->monochrome = isColour ? 0u : 1u;
  result->colorRatio = isColour && !wholePage ? distin.colorRatio / 100.0 : measured;
  if (tuning::SaveClbwResult()) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "[colorRatio] %.4f\n", result->colorRatio);
    if (n > 0) tuning::AppendResultFile(tuning::kClbwResultFile, std::string_view(line, static_cast<size_t>(n)));
  }
  return 0;
}

}  // namespace imgflt::distin
