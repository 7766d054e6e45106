// The 3 x 3 colour matrix of HUX_ImgFlt_AdjustRGB on the scanner's own row
// layouts, and the paper grey level.
#include <algorithm>
#include <vector>

#include "distin/distin.h"
#include "geometry/geometry.h"
#include "tone/tone.h"

namespace imgflt::tone {

namespace {

// Coefficients are widened to 64 bits, with the right shift that scales the fixed-point sums back
// to 8-bit values.
struct Matrix3 {
  int64_t m[9];
  uint32_t shift;
};

Matrix3 From(const HUX_ADJUST_COEF& c) noexcept {
  Matrix3 r{};
  for (int i = 0; i < 9; ++i) r.m[i] = c.m[i];
  // The shift is capped at 31, so it stays well below the 64-bit width of the sums.
  r.shift = std::min<uint32_t>(c.shift, 31);
  return r;
}

// Row `row` of the matrix applied to (first, second, third), shifted and
// clamped.
uint8_t Apply(const Matrix3& k, int row, int64_t a, int64_t b, int64_t c) noexcept {
  // The sum of one matrix row times the three inputs, shifted, then clamped. For example, row
  // (256, 0, 0) with shift 8 maps a = 200 to 200.
  const int64_t v = (k.m[3 * row] * a + k.m[3 * row + 1] * b + k.m[3 * row + 2] * c) >> k.shift;
  return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

}  // namespace

int32_t AdjustRgb(uint8_t* rows, uint32_t width, uint32_t height, uint8_t layout, uint8_t split,
                  const HUX_ADJUST_COEF& first, const HUX_ADJUST_COEF& second) noexcept {
  // Layouts above 1 are not handled, and the layout value itself is returned as the result.
  if (layout > 1) return layout;
  const Matrix3 k1 = From(first), k2 = From(second);
  const uint32_t half = width / 2;
  // With split set, columns from width / 2 on use the second matrix. For width 5, columns 2 to 4
  // do.
  auto kOf = [&](uint32_t x) -> const Matrix3& { return split != 0 && x >= half ? k2 : k1; };
  const size_t w = width;
  if (layout == 0) {
    for (uint32_t y = 0; y < height; ++y) {
      uint8_t* p0 = rows + size_t{y} * 3 * w;
      uint8_t *p1 = p0 + w, *p2 = p1 + w;
      for (uint32_t x = 0; x < width; ++x) {
        const Matrix3& k = kOf(x);
        // All three old values are read before any plane is written, so each output uses the
        // unchanged inputs.
        const int64_t a = p0[x], b = p1[x], c = p2[x];
        p0[x] = Apply(k, 0, a, b, c);
        p1[x] = Apply(k, 1, a, b, c);
        p2[x] = Apply(k, 2, a, b, c);
      }
    }
    return 0;
  }
  // With layout 1, a single line is left unchanged.
  if (height < 2) return 0;
  // Pairs of lines share their first and third channel: four planes per
  // pair; an odd last line has two planes and borrows the pair before it.
  std::vector<uint8_t> lastFirst;
  try {
    lastFirst.assign(w, 0);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  const uint32_t pairs = height / 2;
  for (uint32_t i = 0; i < pairs; ++i) {
    uint8_t* P0 = rows + size_t{i} * 4 * w;
    uint8_t *P1 = P0 + w, *P2 = P1 + w, *P3 = P2 + w;
    for (uint32_t x = 0; x < width; ++x) {
      const Matrix3& k = kOf(x);
      const int64_t p0 = P0[x], p1 = P1[x], p2 = P2[x], p3 = P3[x];
      // The pair's original third plane is saved before it is overwritten. An odd last line uses
      // it as its first channel.
      lastFirst[x] = P2[x];
      P0[x] = Apply(k, 2, p2, p1, p0);
      P1[x] = Apply(k, 1, p2, p1, p0);
      P2[x] = Apply(k, 0, p2, p3, p0);
      P3[x] = Apply(k, 1, p2, p3, p0);
    }
  }
  // This runs only when height is 3 or more, so lastFirst holds the preceding pair's values.
  if (height % 2 != 0) {
    uint8_t* P0 = rows + size_t{pairs} * 4 * w;
    uint8_t* P1 = P0 + w;
    for (uint32_t x = 0; x < width; ++x) {
      const Matrix3& k = kOf(x);
      const int64_t p0 = P0[x], p1 = P1[x], f = lastFirst[x];
      P0[x] = Apply(k, 2, f, p1, p0);
      P1[x] = Apply(k, 1, f, p1, p0);
    }
  }
  return 0;
}

int32_t PaperGrayLevel(const HUX_IMG_INF& img, uint8_t* level) noexcept {
  HUX_IMG_INF copy = img;
  geometry::CurrentImage current;
  // Only 24-bit images are measured. Otherwise the result is 0 and *level is untouched.
  if (copy.bitsPixel != 24 || current.Open(copy) != 0) return 0;
  const ImageView& v = current.View();
  distin::ToneTable identity{};
  for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // The margin is 5 mm in pixels. At 300 dpi, (15000 + 127) / 254 = 59.
  const uint32_t margin = static_cast<uint32_t>((uint64_t{v.dpiX} * 50 + 127) / 254);
  distin::Rgb paper;
  if (!distin::PaperColour(v, margin, identity, &paper)) return 0;
  *level = Luma(paper.r, paper.g, paper.b);
  return 1;
}

}  // namespace imgflt::tone
