// Private header of the clean-up family: the connected-component
// engine, isolated-noise (speck) removal, automatic border removal,
// punch-hole removal and margin fill, and their pipeline steps (13 ... 16).
//
// Three layers, as in the other families:
//   - pipeline steps on a descriptor and its filter record (NoiseStep,
//     BorderRemovalStep, HoleRemovalStep, MarginFillStep); they read the
//     tuning switches of "HuxImgFlt.ini" when they run;
//   - the algorithms on ImageView with their settings in pixels
//     (RemoveSpecks, RemoveBorder, RemoveHoles, FillMargins), which the
//     deskew family (crop detection with [Crop] nRmvKind) and automatic
//     orientation call too;
//   - the component engine (FindComponents) under all of them, and under
//     the rectangle search of colour management (CollectRectangles).
//
// 1-bit images: a set bit is black, most significant bit first. Coordinates
// are pixels, x to the right, y down, row 0 at the top. Every function
// returns 0 or a result code of Hux_ImgFlt.h; none throws. No threads.
#ifndef IMGFLT_CLEANUP_CLEANUP_H
#define IMGFLT_CLEANUP_CLEANUP_H

#include <cstdint>
#include <span>
#include <vector>

#include "Hux_ImgFlt.h"
#include "interface/image.h"

namespace imgflt::cleanup {

// ---- Component engine ----

// A pixel rectangle: left and top inclusive, right and bottom exclusive.
struct Area {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const noexcept { return right - left; }
  int32_t Height() const noexcept { return bottom - top; }
  bool Empty() const noexcept { return right <= left || bottom <= top; }
  bool operator==(const Area&) const = default;
};

// The bounding box of a component, all bounds inclusive.
struct Box {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const noexcept { return right - left + 1; }
  int32_t Height() const noexcept { return bottom - top + 1; }
  bool operator==(const Box&) const = default;
};

// A run of pixels in row y from x0 to x1, both inclusive.
struct Run {
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t y = 0;
};

// Which pixels make the components: set bits (black) or clear bits (white).
enum class Pixels : uint8_t { Set, Clear };

// The bounding boxes that make a component eligible, in pixels (inclusive:
// min <= width <= max and the same for the height).
struct Limits {
  uint32_t minWidth = 0;
  uint32_t minHeight = 0;
  uint32_t maxWidth = UINT32_MAX;
  uint32_t maxHeight = UINT32_MAX;
};

// One finished component: its box, its pixel count and its runs (in no
// particular order; valid during the call only).
struct Component {
  Box box;
  uint64_t pixels = 0;
  std::span<const Run> runs;
};

// What happens to each eligible component.
class ComponentAction {
 public:
  // 0 to go on, or a result code that ends the search with that code.
  virtual int32_t Finished(const Component& c) noexcept = 0;

 protected:
  ~ComponentAction() = default;
};

// Finds the components of `pixels` in a 1-bit view within `area` (clipped
// to the image): runs of consecutive rows belong together when they
// overlap or touch at a corner (8-connected). Rows are read top to bottom
// and a component is handed to the action as soon as no run of the next
// row continues it, so the action may change the rows above the one being
// read (noise removal erases in place). Components whose box leaves the
// limits are followed (they still join others) but never handed over, and
// their runs are not kept, so memory stays with the open components of one
// row. Returns 0, 10 (memory) or the action's code.
int32_t FindComponents(const ImageView& bits, const Area& area, Pixels pixels, const Limits& limits,
                       ComponentAction& action) noexcept;

// Component action 2 (colour management): the boxes as
// rectangles (left, top, right + 1, bottom + 1); a box inside one already
// listed is dropped, listed boxes inside a new one are removed before it
// is appended. Returns 0 or 10.
int32_t CollectRectangles(const ImageView& bits, const Area& area, Pixels pixels, const Limits& limits,
                          std::vector<HUX_RECT>* rects) noexcept;

// ---- Isolated noise ----

// Erases the components of `pixels` whose box is at most maxSize x maxSize
// (set pixels are cleared, clear pixels set): black specks with
// Pixels::Set, white specks (holes in black) with Pixels::Clear. Returns 0
// or 10.
int32_t RemoveSpecks(const ImageView& bits, uint32_t maxSize, Pixels pixels) noexcept;

// ---- Masks ----

// A 1-bit copy of a view with its dark pixels set: 1 bit copied; 4 and 8
// bit by the fixed threshold at `blackLevel` (value <= level;
// 4 bit: the nibble <= level / 16); 24 bit set when all three bytes are <=
// blackLevel. Only `area` of the image is taken; the mask has its size
// (scratch storage). Returns 0, 10 or 12 (depth).
int32_t DarkMask(const ImageView& image, uint8_t blackLevel, const Area& area, ImageBuffer* mask) noexcept;

// ---- Margin fill ----

// Makes the first `top` and last `bottom` rows and, in every other row,
// the first `left` and last `right` pixels white (a clear bit, 15, 255,
// 255/255/255); the whole image when left + right >= width or top + bottom
// >= height. Bit-exact in 1- and 4-bit rows; row padding untouched.
void FillMargins(const ImageView& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) noexcept;

// Makes pixels [x0, x1) of row y white.
void WhitenSpan(const ImageView& image, uint32_t y, uint32_t x0, uint32_t x1) noexcept;

// ---- Border removal ----

// Sizes of border removal in pixels: the corner size and the strip widths.
struct BorderLimits {
  int32_t corner = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t gap = 0;  // 3 mm (vertical resolution): the corner cuts start k + gap from the page's top and bottom
};

// The limits of a record (verNo >= 9: bdrRmvlArea; else the tuning file's
// [RmvBrdAuto] areaLimitSide and areaLimitBottom, or abrFromBottom for the
// bottom when the tuning file's folder is unknown) with the corner size of
// [RmvBrdAuto] areaLimitCorner, read now, converted at dpiX / dpiY.
BorderLimits BorderLimitsFor(const HUX_IMG_FILTER_PARAM& prm, uint32_t dpiX, uint32_t dpiY) noexcept;

// Whitens the dark backing along the page edges of a 1-, 4-, 8- or 24-bit
// view. `speck` is the largest white speck removed
// from the mask first (0.5 mm). Returns 0, 10 or 12 (depth).
int32_t RemoveBorder(const ImageView& image, uint8_t blackLevel, uint32_t speck, const BorderLimits& limits) noexcept;

// ---- Punch holes ----

struct HoleSettings {
  int32_t start = 0;    // s: the band starts this far from the edge
  int32_t span = 0;     // t: and is this deep
  int32_t minSize = 0;  // hole box sizes, both directions, inclusive
  int32_t maxSize = 0;
  int32_t margin = 0;   // the filled box grows by this on every side
  int32_t gap = 0;      // 0.7 mm: the runs closed in the mask first
  bool left = true, right = true, top = true, bottom = true;
  bool fillWhite = false;
};

// The settings at dpiX: the built-in values, overridden by the tuning
// file's [HoleRemoval] keys that differ from their defaults (read now).
HoleSettings HoleSettingsFor(uint32_t dpiX) noexcept;

// The bands searched, in the order left, right, top, bottom (sides that
// are off or do not fit are empty areas).
struct HoleBands {
  Area band[4];
};
HoleBands BandsFor(const HoleSettings& s, uint32_t width, uint32_t height) noexcept;

// Mismatch of a component against the ellipse inscribed in its box: set
// pixels outside plus clear pixels inside, row by row over the ellipse's
// chords (the upper half computed, the lower half mirrored).
uint64_t EllipseMismatch(const Component& c) noexcept;

// Fills the round and square dark holes found in the bands of a 1-, 4-,
// 8- or 24-bit view. Returns 0, 10 or 12 (depth).
int32_t RemoveHoles(const ImageView& image, uint8_t blackLevel, const HoleSettings& s) noexcept;

// ---- Pipeline steps ----

// Step 13: noise_matrix (at most 6) and noise_kind on a 1-bit image.
// Returns 0, 8 (not 1 bit), 10, 12.
int32_t NoiseStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept;
// Step 14. Returns 0, 10, 12.
int32_t BorderRemovalStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept;
// Step 15. Returns 0, 10, 12.
int32_t HoleRemovalStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept;
// Step 16: fillLeft ... fillBottom (tenths of a millimetre) with verNo >= 9,
// else borderInterval pixels on every side. Returns 0, 12.
int32_t MarginFillStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept;

}  // namespace imgflt::cleanup

#endif
