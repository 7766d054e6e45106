// Private header of the two-sided family: control-sheet marks, composition
// of two images, division of one image, the search for several documents
// on one scan and the two-sided entry. Exported from here (C linkage, in
// exports.cpp): ImgFltExecutePluralFunc, ImgFltRecognizeControlSheet,
// ImgFlt_ComposeImg, ImgProDivideImage, ImgProGetMultiCropInf,
// ImgProCropFromMulti, ImgProDeleteMultiCropInf.
//
// Coordinates are pixels, x to the right, y down, row 0 the top of the
// page. Outlines of found documents are pixman regions; the library keeps
// a registry of the regions and arrays it made so that a list it did not
// make is refused instead of freed. Nothing here throws. No threads.
#ifndef IMGFLT_DUPLEX_DUPLEX_H
#define IMGFLT_DUPLEX_DUPLEX_H

#include <cstdint>
#include <span>
#include <vector>

#include "Hux_ImgFlt.h"
#include "interface/image.h"
#include "interface/pipeline.h"

namespace imgflt::duplex {

// ---- Control sheets ----

// Run lengths of one mark line, first run white unless the line starts
// black (`firstBlack`), at most kMaxRuns.
inline constexpr size_t kMaxRuns = 127;

// Decodes the runs of a line read in reading order (after any reversal):
// unit lengths in pixels along the line. Returns the code or 0.
uint32_t DecodeMarkRuns(std::span<const uint32_t> runs, bool firstBlack, uint32_t dpiAlong) noexcept;

// The whole recognition on a 1-bit view (set = black), top row first.
uint32_t RecognizeBits(const ImageView& bits, bool mirror, uint8_t rotKind, bool invert) noexcept;

// The recognition on a descriptor of any depth (binarized at 128 first).
uint32_t RecognizeControlSheet(const HUX_IMG_INF& img, bool mirror, uint8_t rotKind, bool invert) noexcept;

// ---- Composition and division ----

// ImgFlt_ComposeImg; see Hux_ImgFlt.h.
int32_t Compose(const HUX_IMG_INF& first, const HUX_IMG_INF& second, const HUX_COMPO_INF& compo,
                HUX_IMG_INF* out) noexcept;

// ImgProDivideImage; see Hux_ImgFlt.h.
int32_t Divide(HUX_IMG_INF& img, HUX_IMG_INF* out, uint32_t kind) noexcept;

// ---- Multi-crop ----

// One outline traced on a 1-bit image (set = document), from its topmost,
// leftmost pixel, with the eight-neighbour contour rule. Returns false when
// it would exceed maxPoints.
struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};
bool TraceOutline(const ImageView& bits, Point start, size_t maxPoints, std::vector<Point>* outline) noexcept;

// Row spans [x0, x1] inside a closed polygon (its edges included).
struct Span {
  int32_t y, x0, x1;
};
std::vector<Span> PolygonSpans(std::span<const Point> polygon, uint32_t width, uint32_t height);

inline constexpr size_t kMaxOutlinePoints = 40960;

int32_t GetMultiCrop(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm, MULTI_CROP_INF* info) noexcept;
int32_t CropFromMulti(const HUX_IMG_INF& img, const MULTI_CROP_INF& info, HUX_IMG_INF* out, uint32_t index) noexcept;
int32_t DeleteMultiCrop(MULTI_CROP_INF* info) noexcept;

// The bounding box of a region the library made (left, top, right,
// bottom exclusive); false for an unknown handle.
bool RegionBox(HRGN region, HUX_RECT* box) noexcept;

// ---- Two sides ----

struct PluralArgs {
  HUX_IMG_INF* const* images = nullptr;           // [2]
  HUX_IMG_FILTER_PARAM* const* prms = nullptr;    // [4]: first, second per side
  const DISTIN_CLBW* const* clbw = nullptr;       // [2] or null
  const DISTIN_BLANK* const* blank = nullptr;     // [2] or null
  const RECOGNIZE_INFO* const* recognize = nullptr;  // [2] or null
  const HUX_COMPO_INF* compo = nullptr;
  PLURAL_RESULT* const* results = nullptr;        // [2] or null
  uint32_t mode = 0;
};

// ImgFltExecutePluralFunc with the step runner as a parameter.
int32_t ExecutePlural(const PluralArgs& args, StepRunner& steps) noexcept;

// The front's page geometry mirrored onto the back's record (deskew and
// crop become specified there when they are on in the front's record).
void MirrorGeometry(const HUX_IMG_FILTER_PARAM& front, uint32_t backWidth, HUX_IMG_FILTER_PARAM* back) noexcept;

}  // namespace imgflt::duplex

#endif
