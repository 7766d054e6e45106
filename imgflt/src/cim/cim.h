// Private header of the colour image management family: the library's own
// HSV, colour ranges, the colour management step of the multi-output entry
// (conversion, extraction, mask, cut-out), the colour judgement, and
// colour-range dropout to grey. Exported from here (C linkage, in
// exports.cpp): ImgFltMcdColor2Gray, RGB2HSVRange, ImgFltFreeOutRect.
//
// All colour work is on 24-bit pages; R and B are taken by orderRGB (YCC
// as RGB). Rectangles are pixels, left/top inclusive, right/bottom
// exclusive. Nothing here throws. No threads.
#ifndef IMGFLT_CIM_CIM_H
#define IMGFLT_CIM_CIM_H

#include <cstdint>
#include <span>
#include <vector>

#include "Hux_ImgFlt.h"
#include "interface/image.h"

namespace imgflt::cim {

// ---- HSV ----

struct Hsv {
  int32_t h = 0;  // degrees 0 ... 359
  int32_t s = 0;  // 0 ... 255
  int32_t v = 0;  // 0 ... 255
  bool operator==(const Hsv&) const = default;
};

// V = max, S = (max - min) * 255 / max, H by the maximal channel (red
// first, then green), all divisions truncating toward zero.
Hsv RgbToHsv(int32_t r, int32_t g, int32_t b) noexcept;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The library's HSV colour to RGB (a hue of 360 or more is taken modulo
// 360, since it names no other colour).
Rgb HsvToRgb(int32_t h, int32_t s, int32_t v) noexcept;

// A range in degrees; hLow > hHigh wraps past 359.
struct Range {
  int32_t hLow = 0, hHigh = 359;
  int32_t sLow = 0, sHigh = 255;
  int32_t vLow = 0, vHigh = 255;
};

inline Range FromCim(const CIM_HSV_RANGE& r) noexcept {
  return {r.Hlow, r.Hhigh, r.Slow, r.Shigh, r.Vlow, r.Vhigh};
}

// Whether a pixel lies in the range; V and S are tested first without a
// division, the hue only for pixels that pass them.
bool InRange(int32_t r, int32_t g, int32_t b, const Range& range) noexcept;

// Luminance weights in 24-bit fixed point.
inline constexpr uint32_t kLumaR = 5016387, kLumaG = 9848225, kLumaB = 1912602;

// Lists the pixels of 24-bit rows that lie in any of a set of ranges. The
// row is split into planes (byte 0, 1, 2 of each pixel), and a straight
// loop that the compiler vectorizes picks the candidates by the V and S
// bounds of the ranges; only those get their hue computed and are tested
// exactly (InRange). Scratch for one row is kept.
class RowLister {
 public:
  // Scratch for rows of `width` pixels; false when memory is short.
  bool Init(uint32_t width) noexcept;
  // Lists one row: afterwards Listed()[x] is 1 when pixel x lies in a
  // range, else 0, and Plane(k)[x] is byte k of pixel x. `bgr`: blue byte
  // first. A pixel whose luminance (kLumaR R + kLumaG G + kLumaB B) is
  // above `lumaLimit` is never listed. src is only read.
  void Row(const uint8_t* src, bool bgr, std::span<const Range> ranges, uint32_t lumaLimit) noexcept;
  const uint8_t* Listed() const noexcept { return candidate_.data(); }
  const uint8_t* Plane(int k) const noexcept { return plane_.data() + size_t(k) * width_; }

 private:
  uint32_t width_ = 0;
  std::vector<uint8_t> candidate_, plane_;
};

// RGB2HSVRange: the HSV range of the tolerance box around a colour.
void RgbToHsvRange(const uint32_t rgb[3], uint32_t kind, Hsv* low, Hsv* high) noexcept;

// ---- Colour management ----

// The pipeline step (mngKind bits 0-3) on the current image.
// Returns 0; 12 for an image that is not 24 bit or a record whose colour
// entries name colours that do not exist (checked before any pixel
// changes); 10 when a mask cannot be allocated (earlier entries' changes
// stay).
int32_t ColorManagementStep(HUX_IMG_INF& img, CIM_INFO& cim, const HUX_IMG_FILTER_PARAM& prm) noexcept;

// The judgement: the candidate with the most pixels in the counting area,
// or -1 when none reaches the thresholds or the image is not 24 bit.
int32_t JudgeColour(const HUX_IMG_INF& img, const CIM_INFO& cim) noexcept;

// The boxes of the 8-connected components of set pixels of a 1-bit mask
// whose width and height are at least minW and minH, in the order they are
// finished (by bottom row, then left), a box inside a listed box dropped,
// listed boxes inside a new one removed. 0 or 10.
int32_t ComponentBoxes(const ImageView& mask, int32_t minW, int32_t minH, std::vector<HUX_RECT>* boxes) noexcept;

// A box widened (or shrunk, never below the minimum) by the offset and
// clamped to [0, limit].
void WidenBox(int32_t* lo, int32_t* hi, int32_t offset, int32_t minimum, int32_t limit) noexcept;

// A rectangle mapped into the frame the image has after a rotation by
// `angle` hundredths of a degree (the pipeline's last step).
HUX_RECT MapForRotation(const HUX_RECT& r, uint32_t angle, uint32_t width, uint32_t height) noexcept;

// Frees a rectangle list the library made (see ImgFltFreeOutRect); false
// for a pointer it did not make.
bool FreeRectList(HUX_RECT* list) noexcept;

// ---- Dropout to grey ----

// ImgFltMcdColor2Gray. Returns 0, 10, 12, 25.
int32_t DropoutToGray(HUX_IMG_INF& img, bool keep, const uint8_t* table, uint8_t level) noexcept;

}  // namespace imgflt::cim

#endif
