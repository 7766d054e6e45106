// Private header of the binarization family: fixed threshold, error
// diffusion, the dither matrices, the dynamic threshold, automatic
// separation and sub-area binarization, and how a 1-bit result goes back to
// the caller.
//
// Three layers, as in the geometry family:
//   - pipeline steps on a descriptor and its record (BinarizeStep,
//     SubAreaStep);
//   - the methods on ImageView into a 1-bit view of the same size;
//   - namespace reference: the straightforward versions the tests compare
//     the fast ones with, bit for bit.
// Outputs: a set bit is black, most significant bit first, rows padded to
// 4 bytes. Nothing here throws. No threads.
#ifndef IMGFLT_BINARIZE_BINARIZE_H
#define IMGFLT_BINARIZE_BINARIZE_H

#include <array>
#include <cstdint>

#include "Hux_ImgFlt.h"
#include "interface/image.h"
#include "tone/tone.h"

namespace imgflt::binarize {

using Matrix = std::array<uint8_t, 64>;  // 8 rows of 8, row-major

// The matrix of halftone kinds 1 ... 4; kind 5 is the caller's 64 bytes.
// False for another kind or a null custom matrix.
bool DitherMatrix(uint8_t kind, const uint8_t* custom, Matrix* out) noexcept;

// Dynamic-threshold settings of one level: values below `clamp` count as
// clamp in the local mean; a normalized value below `whiteLimit` is black.
struct DthSettings {
  uint8_t clamp = 20;
  uint8_t whiteLimit = 190;
};
// From the built-in level table, overridden by entry `level` of `table`
// (clamp = first byte, white limit = 255 - third byte) when it is not null.
DthSettings DthFor(uint8_t level, const DTH_PARAM* table) noexcept;


// ---- Methods (src and dst of the same width and height; dst 1 bit,
// cleared by the caller) ----

// Fixed threshold of a 4-, 8- or 24-bit view.
void Threshold(const ImageView& src, uint8_t threshold, const ImageView& dst) noexcept;
// Error diffusion of an 8-bit view. 0 or 10 (error rows).
int32_t ErrorDiffusion(const ImageView& src, const ImageView& dst) noexcept;
// Dither of an 8-bit view, matrix origin at the view's first pixel.
void Dither(const ImageView& src, const Matrix& m, const ImageView& dst) noexcept;
// Dynamic threshold of an 8- or 4-bit view. 0; 10 for fewer than 8 rows;
// 6 when the column sums cannot be allocated.
int32_t DynamicThreshold(const ImageView& src, const DthSettings& s, const ImageView& dst) noexcept;
// The black pixels of DynamicThreshold inside columns x0 ... x1 - 1 and
// rows y0 ... y1 - 1 (x1 <= width, y1 <= height), counted without a 1-bit
// copy. Returns as DynamicThreshold; *black is 0 on error.
int32_t DynamicThresholdCount(const ImageView& src, const DthSettings& s, uint32_t x0, uint32_t x1, uint32_t y0,
                              uint32_t y1, uint64_t* black) noexcept;
// The sub-area variant of error diffusion (floor division, zero errors not
// spread). 0 or 10.
int32_t SubAreaDiffusion(const ImageView& src, const ImageView& dst) noexcept;

// ---- Steps ----

// Binarization of the current image by binaryMode (pipeline step 12 and
// the last part of sub-area binarization). The result replaces the image:
// bare rows go to hOutBuff; a DIB (header copied with bit count 1 and two
// colours, palette white then black) is copied back into pOrgImg when it
// fits in `callerBytes` (the size of the caller's block; 0 when unknown),
// else it is delivered in hOutBuff. The caller's image is untouched when
// the step fails.
// Returns 0, 3, 4, 6, 7 (depth or kind), 10 (memory, fewer than 8 rows for
// the dynamic threshold), 12 (mode, image).
int32_t BinarizeStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm, uint64_t callerBytes) noexcept;

// Sub-area binarization: the whole of step 12 when a sub-area is on.
// Like the tone step, it replaces prm.blackLevel when it applies a tone.
// Returns as BinarizeStep; 5 when the main mode is not threshold or
// halftone (the sub-areas' bits would be pasted into grey rows); 10 for a
// sub-area dither kind without a matrix.
int32_t SubAreaStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm, uint64_t callerBytes) noexcept;

namespace reference {
void Threshold(const ImageView& src, uint8_t threshold, const ImageView& dst) noexcept;
void ErrorDiffusion(const ImageView& src, const ImageView& dst) noexcept;
void Dither(const ImageView& src, const Matrix& m, const ImageView& dst) noexcept;
void DynamicThreshold(const ImageView& src, const DthSettings& s, const ImageView& dst) noexcept;
void SubAreaDiffusion(const ImageView& src, const ImageView& dst) noexcept;
}  // namespace reference

}  // namespace imgflt::binarize

#endif
