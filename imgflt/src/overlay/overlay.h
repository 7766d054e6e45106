// Private header of the text overlay family: the overlay step of the
// pipeline (step 19) and the glyph source behind it. No exports.
//
// Glyphs come from FreeType; faces are found by fontconfig from the
// record's face name. A name that no installed face carries gets the face
// fontconfig substitutes for it (its best match, as for any application),
// and a character the face lacks is drawn with the face fontconfig finds
// for that character. The faces are kept between calls (module-wide
// state, like the working image slot: calls do not overlap).
//
// Text is UTF-8. Coordinates are pixels, row 0 the top of the page.
// Nothing here throws. No threads.
#ifndef IMGFLT_OVERLAY_OVERLAY_H
#define IMGFLT_OVERLAY_OVERLAY_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "Hux_ImgFlt.h"
#include "interface/image.h"

namespace imgflt::overlay {

// Largest character height in pixels the step draws.
inline constexpr uint32_t kMaxCharPixels = 4096;

// Code points of a UTF-8 string; false for bytes that are not UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
bool DecodeUtf8(std::string_view text, std::vector<char32_t>* out);

// Escapement of a character in tenths of a degree counter-clockwise, from
// the text direction and the character angle (brackets run along the
// line, underline and tilde stay lines).
uint32_t Escapement(char32_t c, uint8_t strDir, uint8_t strAngle) noexcept;

// One character drawn upright into its extent: w x h bits (set = ink),
// one byte per pixel for simple handling.
struct Cell {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> ink;  // row-major, w * h
};

// The glyph source: a face at one height.
class Glyphs {
 public:
  // Finds the face for `name` (null or empty: the default face) in the
  // weight asked for, sized so that its cell (ascender to descender) is
  // `height` pixels. False when no face can be loaded at all.
  bool Open(const char* name, bool bold, uint32_t height) noexcept;
  // Width (advance) and height of a character's extent.
  bool Extent(char32_t c, uint32_t* w, uint32_t* h) noexcept;
  // The character drawn into its extent.
  bool Draw(char32_t c, Cell* cell) noexcept;

 private:
  void* face_ = nullptr;  // FT_Face of the requested face
  bool embolden_ = false;
  uint32_t height_ = 0;
  void* FaceFor(char32_t c) noexcept;
};

// The overlay step: stamps prm.superImpose onto the current image.
// Returns 0; 10 when the renderer or memory fails or the depth is not
// 1, 4, 8 or 24 (characters stamped before stay); 12 for text that is not
// UTF-8 or a character height above kMaxCharPixels (nothing drawn).
int32_t OverlayStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept;

}  // namespace imgflt::overlay

#endif
