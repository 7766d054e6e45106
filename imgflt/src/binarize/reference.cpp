// The straightforward binarization methods: pixel by pixel, whole windows
// summed afresh, no tables. The tests hold the fast methods to these, bit
// for bit.
#include <algorithm>
#include <vector>

#include "binarize/binarize.h"

namespace imgflt::binarize::reference {

namespace {

// Marks a black pixel by writing 1; pixels not marked keep whatever dst already held, so every
// method here relies on dst starting out white.
void SetBlack(const ImageView& dst, uint32_t x, uint32_t y) noexcept { SetPixel(dst, x, y, 1); }

// Brings a 4-bit pixel onto the 8-bit scale by multiplying by 16, so 15 becomes 240; any other
// depth is returned as read.
uint32_t Grey(const ImageView& v, uint32_t x, uint32_t y) noexcept {
  const uint32_t p = GetPixel(v, x, y);
  return v.bitsPixel == 4 ? p * 16 : p;
}

}  // namespace

// Each depth has its own rule, and on every depth a pixel equal to the level counts as black.
void Threshold(const ImageView& src, uint8_t t, const ImageView& dst) noexcept {
  for (uint32_t y = 0; y < src.height; ++y)
    for (uint32_t x = 0; x < src.width; ++x) {
      const uint32_t p = GetPixel(src, x, y);
      bool black = false;
      if (src.bitsPixel == 8) {
        black = p <= t;
      } else if (src.bitsPixel == 4) {
        // The level is cut to 4 bits by truncation, so t = 100 gives 6 and the pixels 0 to 6 turn
        // black.
        black = p <= uint32_t{t} / 16;
      } else {
        // The low byte is taken as red unless orderRGB is BGR; the weights sum to 1000, so the
        // comparison is luminance <= t without a division (white 255,255,255 gives 255000, above t
        // = 128's 128000).
        uint32_t r = p & 255, g = p >> 8 & 255, b = p >> 16;
        if (src.orderRGB == kOrderBGR) std::swap(r, b);
        black = 1000 * uint32_t{t} >= 299 * r + 587 * g + 114 * b;
      }
      if (black) SetBlack(dst, x, y);
    }
}

void ErrorDiffusion(const ImageView& src, const ImageView& dst) noexcept {
  // errors[y][x]: what the row above left for pixel x of row y.
  const int64_t w = src.width;
  // Each row's error is added to the row below as 1, 2, 1 parts, and 4 parts go to the pixel on
  // the right. The total of 8 parts is why the sum is divided by 8.
  std::vector<int64_t> above(static_cast<size_t>(w), 0), next(static_cast<size_t>(w), 0);
  for (uint32_t y = 0; y < src.height; ++y) {
    // After the swap, next still holds the errors the previous row received, so it must be cleared
    // before it collects this row's errors.
    std::fill(next.begin(), next.end(), 0);
    int64_t carry = 0;
    for (int64_t x = 0; x < w; ++x) {
      // The C++ division truncates toward zero: a carry of -220 gives -27 here. The sub-area
      // variant floors this to -28, so the two methods differ on negative errors.
      int64_t n = GetPixel(src, static_cast<uint32_t>(x), y) + (above[static_cast<size_t>(x)] + carry) / 8;
      // A pixel at 128 or above is white and carries its excess over 255; for example, 200 carries
      // -55. A darker pixel is black and carries its whole value.
      if (n >= 128) {
        n -= 255;
      } else {
        SetBlack(dst, static_cast<uint32_t>(x), y);
      }
      if (x > 0) next[static_cast<size_t>(x - 1)] += n;
      next[static_cast<size_t>(x)] += 2 * n;
      if (x + 1 < w) next[static_cast<size_t>(x + 1)] += n;
      carry = 4 * n;
    }
    // The row just filled becomes the input of the next row; the old buffer is reused as the next
    // row's output.
    above.swap(next);
  }
}

// The 8x8 matrix is tiled over the page: pixel (10, 3) is compared with m[3 * 8 + 2]. A pixel
// becomes black only when it is strictly below that entry.
void Dither(const ImageView& src, const Matrix& m, const ImageView& dst) noexcept {
  for (uint32_t y = 0; y < src.height; ++y)
    for (uint32_t x = 0; x < src.width; ++x)
      if (GetPixel(src, x, y) < m[(y % 8) * 8 + x % 8]) SetBlack(dst, x, y);
}

void DynamicThreshold(const ImageView& src, const DthSettings& s, const ImageView& dst) noexcept {
  const int64_t w = src.width, h = src.height;
  // The window runs from x - 8 to x + 7 and from y - 8 to y + 7, clipped at the borders, so it is
  // 16 by 16 inside the page. Each pixel is raised to at least s.clamp before summing, and the
  // mean is capped at 255.
  auto mean = [&](int64_t x, int64_t y) {
    const int64_t x0 = std::max<int64_t>(0, x - 8), x1 = std::min(w - 1, x + 7);
    const int64_t y0 = std::max<int64_t>(0, y - 8), y1 = std::min(h - 1, y + 7);
    int64_t sum = 0;
    for (int64_t yy = y0; yy <= y1; ++yy)
      for (int64_t xx = x0; xx <= x1; ++xx)
        sum += std::max<int64_t>(Grey(src, static_cast<uint32_t>(xx), static_cast<uint32_t>(yy)), s.clamp);
    return std::min<int64_t>(255, sum / ((x1 - x0 + 1) * (y1 - y0 + 1)));
  };
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      // Where the window is whole across, odd columns take the mean of the
      // even column before them.
      const bool interior = x >= 8 && x + 7 < w;
      const int64_t m = mean(interior ? (x & ~int64_t{1}) : x, y);
      int64_t v = Grey(src, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      // A pixel at or above 35% of the mean, rounded, is stretched to 255 * v / m, rounded and
      // capped. For m = 100 the cut is 35, and v = 50 becomes 128. Darker pixels keep their raw
      // value.
      if (v >= (35 * m + 50) / 100) v = m == 0 ? 0 : std::min<int64_t>(255, (255 * v + m / 2) / m);
      if (v < s.whiteLimit) SetBlack(dst, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    }
}

void SubAreaDiffusion(const ImageView& src, const ImageView& dst) noexcept {
  const int64_t w = src.width;
  std::vector<int64_t> above(static_cast<size_t>(w), 0), next(static_cast<size_t>(w), 0);
  for (uint32_t y = 0; y < src.height; ++y) {
    std::fill(next.begin(), next.end(), 0);
    int64_t carry = 0;
    for (int64_t x = 0; x < w; ++x) {
      const int64_t e = above[static_cast<size_t>(x)] + carry;
      // Floor division: the arithmetic shift of a negative error.
      int64_t n = GetPixel(src, static_cast<uint32_t>(x), y) + (e >= 0 ? e / 8 : -((-e + 7) / 8));
      if (n >= 128) {
        n -= 255;
      } else {
        SetBlack(dst, static_cast<uint32_t>(x), y);
      }
      if (n == 0) continue;  // a zero error leaves the carry as it was
      if (x > 0) next[static_cast<size_t>(x - 1)] += n;
      next[static_cast<size_t>(x)] += 2 * n;
      if (x + 1 < w) next[static_cast<size_t>(x + 1)] += n;
      carry = 4 * n;
    }
    above.swap(next);
  }
}

}  // namespace imgflt::binarize::reference
