// Private header of the decision family: is a page blank, is it colour or
// monochrome, and what colour is its paper. Exported from here (C linkage,
// in exports.cpp): ImgFlt_Distin_Blank, ImgFlt_Distin_CLBW; the pipeline
// reaches DecideClbw as its step 4.
//
// Both decisions read the image and never write it. Sampling is driven by
// a generator seeded with 1 at the start of every measurement, so the same
// image always gives the same answer. Nothing here throws. No threads.
#ifndef IMGFLT_DISTIN_DISTIN_H
#define IMGFLT_DISTIN_DISTIN_H

#include <array>
#include <cstdint>

#include "Hux_ImgFlt.h"
#include "interface/image.h"

namespace imgflt::distin {

using ToneTable = std::array<uint8_t, 256>;

struct Rgb {
  uint8_t r = 255, g = 255, b = 255;
  bool operator==(const Rgb&) const = default;
};

// The run-time library's generator as the decisions use it: state × 214013
// + 2531011 (mod 2^32), value (state >> 16) & 0x7FFF, seeded with 1.
class SampleRandom {
 public:
  uint32_t Next() noexcept {
    state_ = state_ * 214013u + 2531011u;
    return (state_ >> 16) & 0x7FFFu;
  }

 private:
  uint32_t state_ = 1;
};

// Grey tolerance of level 1 ... 3 for a normalized green value: the red and
// blue ranges (inclusive) that still count as grey.
struct GreyRange {
  uint8_t rLow, rHigh, bLow, bHigh;
};
const GreyRange& GreyTolerance(int level, uint8_t green) noexcept;
inline constexpr int kMaxToleranceLevel = 3;

// Lower and upper tolerance bounds of the three channels (red, green,
// blue) around the paper's histogram modes.
void PaperTolerance(const Rgb& mode, uint8_t low[3], uint8_t high[3]) noexcept;

// Paper colour of a 24-bit view inside `margin` pixels: the histogram modes
// of one random pixel per cell, taken through `tone`. True and the modes
// when more than half of the samples lie within the tolerance of the modes
// in every channel; else false and white.
bool PaperColour(const ImageView& image, uint32_t margin, const ToneTable& tone, Rgb* paper) noexcept;

// The blank-page decision. Returns 0, 10, 12, 13 (see ImgFlt_Distin_Blank).
int32_t DecideBlank(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm, const DISTIN_BLANK& distin,
                    DISTIN_BLANK_RESULT* result) noexcept;

// The colour/monochrome decision. Returns 0, 12, 13 (see ImgFlt_Distin_CLBW).
int32_t DecideClbw(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm, const DISTIN_CLBW& distin,
                   DISTIN_CLBW_RESULT* result) noexcept;

}  // namespace imgflt::distin

#endif
