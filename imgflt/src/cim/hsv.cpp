// The library's HSV: RgbToHsv, HsvToRgb, InRange and the tolerance range
// of RGB2HSVRange. Integer arithmetic throughout, divisions truncating
// toward zero, so every caller sees the same hue for the same pixel.
#include <algorithm>
#include <array>
#include <cstring>

#include "cim/cim.h"
#include "tone/tone.h"

namespace imgflt::cim {

namespace {

constexpr int32_t kFullCircle = 360;
constexpr int32_t k15300 = 255 * 60;

// Tolerance of RGB2HSVRange: d = t + (k * c + 256) / 512.
struct Tolerance {
  int32_t t, k;
};
constexpr Tolerance ToleranceFor(uint32_t kind) noexcept {
  return kind == 2 ? Tolerance{12, 20} : kind == 3 ? Tolerance{10, 20} : Tolerance{3, 9};
}

int32_t HueOf(int32_t r, int32_t g, int32_t b, int32_t max, int32_t d) noexcept {
  int32_t h;
  if (r == max) {
    h = (g - b) * 60 / d;
  } else if (g == max) {
    h = (b - r) * 60 / d + 120;
  } else {
    h = (r - g) * 60 / d + 240;
  }
  if (h < 0) h += kFullCircle;
  if (h >= kFullCircle) h -= kFullCircle;
  return h;
}

bool HueIn(int32_t h, int32_t low, int32_t high) noexcept {
  return low <= high ? (h >= low && h <= high) : (h >= low || h <= high);
}

}  // namespace

Hsv RgbToHsv(int32_t r, int32_t g, int32_t b) noexcept {
  const int32_t max = std::max({r, g, b}), min = std::min({r, g, b});
  Hsv out;
  out.v = max;
  out.s = max == 0 ? 0 : (max - min) * 255 / max;
  out.h = out.s == 0 ? 0 : HueOf(r, g, b, max, max - min);
  return out;
}

Rgb HsvToRgb(int32_t h, int32_t s, int32_t v) noexcept {
  h %= kFullCircle;
  if (h < 0) h += kFullCircle;
  const int64_t S = s, V = v, H = h;
  const int64_t low = (255 - S) * V / 255;
  int64_t r, g, b;
  if (H < 60) {
    r = V, g = V * (k15300 + S * (H - 60)) / k15300, b = low;
  } else if (H < 120) {
    r = (k15300 - S * (H - 60)) * V / k15300, g = V, b = low;
  } else if (H < 180) {
    r = low, g = V, b = (V * (k15300 + S * (H - 180)) / 60) / 255;
  } else if (H < 240) {
    r = low, g = ((k15300 - S * (H - 180)) * V / 60) / 255, b = V;
  } else if (H < 300) {
    r = V * (k15300 + S * (H - 300)) / k15300, g = low, b = V;
  } else {
    r = V, g = low, b = ((k15300 - S * (H - 300)) * V / 60) / 255;
  }
  auto byte = [](int64_t x) { return static_cast<uint8_t>(std::clamp<int64_t>(x, 0, 255)); };
  return {byte(r), byte(g), byte(b)};
}

bool InRange(int32_t r, int32_t g, int32_t b, const Range& q) noexcept {
  const int32_t max = std::max({r, g, b});
  if (max < q.vLow || max > q.vHigh) return false;
  const int32_t d = max - std::min({r, g, b});
  // S = d * 255 / max without the division: S >= lo <=> d * 255 >= lo * max,
  // S <= hi <=> d * 255 < (hi + 1) * max.
  if (max == 0) {
    if (q.sLow > 0) return false;
  } else if (d * 255 < q.sLow * max || d * 255 >= (q.sHigh + 1) * max) {
    return false;
  }
  const int32_t h = (max == 0 || d * 255 < max) ? 0 : HueOf(r, g, b, max, d);
  return HueIn(h, q.hLow, q.hHigh);
}

bool RowLister::Init(uint32_t width) noexcept {
  try {
    plane_.assign(3 * size_t{width}, 0);
    candidate_.assign(size_t{width} + 8, 0);
  } catch (...) {
    return false;
  }
  width_ = width;
  return true;
}

namespace {


// The row split into planes: the loops below then read bytes in order,
// which the compiler vectorizes.
IMGFLT_VECTOR_CLONES void SplitPlanes(const uint8_t* __restrict s, size_t n, uint8_t* __restrict p0,
                                      uint8_t* __restrict p1, uint8_t* __restrict p2) noexcept {
  for (size_t x = 0; x < n; ++x) {
    p0[x] = s[3 * x];
    p1[x] = s[3 * x + 1];
    p2[x] = s[3 * x + 2];
  }
}

// Candidates of one range by V and S alone, in 16-bit lanes (every product
// fits: at most 256 x 255). Branch-free, so it may take a black pixel that
// the exact test then refuses, but it never misses one.
IMGFLT_VECTOR_CLONES void MarkCandidates(const uint8_t* __restrict p0, const uint8_t* __restrict p1,
                                         const uint8_t* __restrict p2, size_t n, uint16_t vLow, uint16_t vHigh,
                                         uint16_t sLow, uint16_t sHighPlus1, uint8_t* __restrict candidate) noexcept {
  for (size_t x = 0; x < n; ++x) {
    const uint16_t a = p0[x], g = p1[x], c = p2[x];
    const uint16_t m = std::max(std::max(a, g), c);
    const auto d = static_cast<uint16_t>((m - std::min(std::min(a, g), c)) * 255);
    const auto lo = static_cast<uint16_t>(sLow * m), hi = static_cast<uint16_t>(sHighPlus1 * m);
    candidate[x] = static_cast<uint8_t>(candidate[x] | ((m >= vLow) & (m <= vHigh) & (d >= lo) & ((d < hi) | (m == 0))));
  }
}

}  // namespace

void RowLister::Row(const uint8_t* src, bool bgr, std::span<const Range> ranges, uint32_t lumaLimit) noexcept {
  const uint32_t n = width_;
  const uint32_t w0 = bgr ? kLumaB : kLumaR, w2 = bgr ? kLumaR : kLumaB;
  uint8_t *p0 = plane_.data(), *p1 = p0 + n, *p2 = p1 + n;
  SplitPlanes(src, n, p0, p1, p2);
  std::fill(candidate_.begin(), candidate_.begin() + n, uint8_t{0});
  const auto bound = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 256)); };
  for (const Range& q : ranges)
    MarkCandidates(p0, p1, p2, n, bound(q.vLow), bound(q.vHigh), bound(q.sLow), bound(q.sHigh + 1),
                   candidate_.data());
  // The exact test for the candidates, eight at a time skipped when none
  // (the scratch has eight zero bytes past the row).
  const int rOff = bgr ? 2 : 0, bOff = bgr ? 0 : 2;
  uint8_t* c = candidate_.data();
  for (uint32_t x = 0; x < n;) {
    uint64_t word;
    std::memcpy(&word, c + x, 8);
    if (word == 0) {
      x += 8;
      continue;
    }
    const uint32_t end = std::min(n, x + 8);
    for (; x < end; ++x) {
      if (c[x] == 0) continue;
      const uint8_t* p = src + size_t{x} * 3;
      if (w0 * p[0] + kLumaG * p[1] + w2 * p[2] > lumaLimit) {
        c[x] = 0;
        continue;
      }
      bool in = false;
      for (const Range& q : ranges)
        if (InRange(p[rOff], p[1], p[bOff], q)) {
          in = true;
          break;
        }
      c[x] = in ? 1 : 0;
    }
  }
}

void RgbToHsvRange(const uint32_t rgb[3], uint32_t kind, Hsv* low, Hsv* high) noexcept {
  const Tolerance tol = ToleranceFor(kind);
  int32_t lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t c = static_cast<int32_t>(std::min<uint32_t>(rgb[i], 255));
    const int32_t d = tol.t + (tol.k * c + 256) / 512;
    lo[i] = std::max(0, c - d);
    hi[i] = std::min(255, c + d);
  }
  std::array<bool, kFullCircle> marked{};
  int32_t sMin = 255, sMax = 0, vMin = 255, vMax = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const Hsv p = RgbToHsv((corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]);
    marked[static_cast<size_t>(p.h)] = true;
    sMin = std::min(sMin, p.s), sMax = std::max(sMax, p.s);
    vMin = std::min(vMin, p.v), vMax = std::max(vMax, p.v);
  }
  // The longest run of unmarked hues around the circle; among equals the
  // one that ends first in an upward scan from 0 (a run crossing 359 -> 0
  // ends in the scan's first stretch).
  int32_t bestLen = -1, bestStart = 0, bestEnd = kFullCircle;
  const int32_t leading = static_cast<int32_t>(std::find(marked.begin(), marked.end(), true) - marked.begin());
  int32_t trailing = 0;
  while (trailing < kFullCircle && !marked[static_cast<size_t>(kFullCircle - 1 - trailing)]) ++trailing;
  auto consider = [&](int32_t start, int32_t len, int32_t end) {
    if (len > bestLen || (len == bestLen && end < bestEnd)) bestLen = len, bestStart = start, bestEnd = end;
  };
  if (leading > 0 && trailing > 0) consider(kFullCircle - trailing, leading + trailing, leading - 1);
  for (int32_t i = 0; i < kFullCircle;) {
    if (marked[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    int32_t j = i;
    while (j < kFullCircle && !marked[static_cast<size_t>(j)]) ++j;
    const bool wraps = (i == 0 && trailing > 0) || (j == kFullCircle && leading > 0);
    if (!wraps) consider(i, j - i, j - 1);
    i = j;
  }
  int32_t hLow = 0, hHigh = 0;
  if (bestLen > 0) {
    hLow = (bestStart + bestLen) % kFullCircle;
    hHigh = bestStart == 0 ? kFullCircle - 1 : bestStart - 1;
  }
  *low = {hLow, sMin, vMin};
  *high = {hHigh, sMax, vMax};
}

}  // namespace imgflt::cim
