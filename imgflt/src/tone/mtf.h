// Second private header of the tone family: MTF sharpening (kernels, the
// tuning lookup, the filters and their straightforward twin).
#ifndef IMGFLT_TONE_MTF_H
#define IMGFLT_TONE_MTF_H

#include <cstdint>

#include "Hux_ImgFlt.h"
#include "interface/image.h"

namespace imgflt::tone::mtf {

// Tap groups of the 5 x 5 kernel: the pixel, its horizontal neighbours at
// one and two spacings, its vertical ones, the four diagonal neighbours,
// the eight knight's-move pixels (N; the second scanner shape uses only
// the four at (±2, ±1)), and the four diagonal pixels at two spacings.
enum Group { C, H1, H2, V1, V2, X1, N, X2, kGroups };

struct Kernel {
  uint32_t divisor = 16;  // 8, 16 or 32
  int32_t w[kGroups] = {16};
  bool wideOnly = false;  // N covers only (±2, ±1): the second scanner shape
  bool operator==(const Kernel&) const = default;
};

// The kernel, spacing and whether anything is filtered for a record and an
// image. Returns 0 or 12 (model above 12, dropout or halftone kind out of
// range, an unknown binary mode). `apply` is false when the image stays as
// it is (depth the model does not filter, identity kernel).
struct Plan {
  Kernel kernel;
  uint32_t spaceX = 1, spaceY = 1;
  bool apply = false;
};
int32_t PlanFor(const HUX_IMG_FILTER_PARAM& prm, uint8_t bitsPixel, uint32_t dpiX, uint32_t dpiY,
                Plan* plan) noexcept;

// Standard set n (0 ... 15), and the index of the set a kernel equals (-1).
const Kernel& StandardSet(int n) noexcept;
int StandardSetOf(const Kernel& k) noexcept;

// Filters a view (4, 8 or 24 bit) in place; the outer two spacings of rows
// and columns stay. Images under 5 x 5 are left alone. 0 or 10 (copy).
int32_t Filter(const ImageView& image, const Kernel& k, uint32_t spaceX, uint32_t spaceY) noexcept;

// The MTF step on a descriptor (pipeline step 10 and ImgProMTF). 0, 10, 12.
int32_t MtfStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept;

namespace reference {
// Tap by tap from a full copy. 0 or 10.
int32_t Filter(const ImageView& image, const Kernel& k, uint32_t spaceX, uint32_t spaceY) noexcept;
}  // namespace reference

}  // namespace imgflt::tone::mtf

#endif
