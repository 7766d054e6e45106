// The glyph source of the overlay step: fontconfig finds the face files,
// FreeType loads them and draws one character at a time, monochrome.
// Faces stay open for the life of the library (a store per process, with
// its own fontconfig configuration so that the process's other users of
// fontconfig are not disturbed); the store is released at exit.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "overlay/overlay.h"

namespace imgflt::overlay {

namespace {

struct Match {
  FT_Face face = nullptr;
  bool embolden = false;
};

class FontStore {
 public:
  FontStore() noexcept {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    config_ = FcInitLoadConfigAndFonts();
  }
  ~FontStore() {
    for (auto& [key, face] : faces_) FT_Done_Face(face);
    if (library_ != nullptr) FT_Done_FreeType(library_);
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  FontStore(const FontStore&) = delete;
  FontStore& operator=(const FontStore&) = delete;

  // The face fontconfig chooses for a family (empty: its default) and a
  // weight, or for the family and one character.
  Match Find(const std::string& family, bool bold, char32_t character) noexcept {
    if (library_ == nullptr || config_ == nullptr) return {};
    try {
      const auto key = std::make_tuple(family, bold, character);
      if (auto it = matches_.find(key); it != matches_.end()) return it->second;
      Match m = Lookup(family, bold, character);
      matches_.emplace(key, m);
      return m;
    } catch (...) {
      return {};
    }
  }

 private:
  Match Lookup(const std::string& family, bool bold, char32_t character) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcCharSet* chars = nullptr;
    if (character != 0) {
      chars = FcCharSetCreate();
      if (chars != nullptr) {
        FcCharSetAddChar(chars, character);
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
      }
    }
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (chars != nullptr) FcCharSetDestroy(chars);
    if (found == nullptr) return {};
    Match m;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR;
    FcBool embolden = FcFalse;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(found, FC_INDEX, 0, &index);
      FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
      FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
      m.face = Open(reinterpret_cast<const char*>(file), index);
      // A bold request answered by a regular face is made bold here, as
      // text renderers do.
      m.embolden = bold && (embolden == FcTrue || weight < FC_WEIGHT_DEMIBOLD);
    }
    FcPatternDestroy(found);
    return m;
  }

  FT_Face Open(const std::string& file, int index) {
    const auto key = std::make_pair(file, index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
    faces_.emplace(key, face);
    return face;
  }

  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
  std::map<std::tuple<std::string, bool, char32_t>, Match> matches_;
};

FontStore& Store() noexcept {
  static FontStore store;
  return store;
}

// Name and weight of the open face, for the per-character fallback.
struct Request {
  std::string family;
  bool bold = false;
};
Request& Current() noexcept {
  static Request r;
  return r;
}

bool SizeFace(FT_Face face, uint32_t height) noexcept {
  // Cell height: ascender to descender, as a text renderer's character
  // height is.
  FT_Size_RequestRec req{FT_SIZE_REQUEST_TYPE_CELL, 0, static_cast<FT_Long>(height) * 64, 0, 0};
  return FT_Request_Size(face, &req) == 0;
}

}  // namespace

bool Glyphs::Open(const char* name, bool bold, uint32_t height) noexcept {
  try {
    Current().family = name != nullptr ? name : "";
    Current().bold = bold;
  } catch (...) {
    return false;
  }
  const Match m = Store().Find(Current().family, bold, 0);
  if (m.face == nullptr) return false;
  face_ = m.face;
  embolden_ = m.embolden;
  height_ = height;
  return SizeFace(m.face, height);
}

void* Glyphs::FaceFor(char32_t c) noexcept {
  auto* face = static_cast<FT_Face>(face_);
  if (face == nullptr || FT_Get_Char_Index(face, c) != 0) return face;
  const Match m = Store().Find(Current().family, Current().bold, c);
  if (m.face == nullptr || FT_Get_Char_Index(m.face, c) == 0) return face;  // the face's missing-glyph box
  if (!SizeFace(m.face, height_)) return face;
  return m.face;
}

bool Glyphs::Extent(char32_t c, uint32_t* w, uint32_t* h) noexcept {
  auto* main = static_cast<FT_Face>(face_);
  auto* face = static_cast<FT_Face>(FaceFor(c));
  if (face == nullptr) return false;
  if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
  if (embolden_) FT_GlyphSlot_Embolden(face->glyph);
  *w = static_cast<uint32_t>(std::max<FT_Pos>(0, (face->glyph->advance.x + 32) >> 6));
  *h = static_cast<uint32_t>(std::max<FT_Pos>(1, (main->size->metrics.ascender - main->size->metrics.descender + 32) >> 6));
  return true;
}

bool Glyphs::Draw(char32_t c, Cell* cell) noexcept {
  auto* main = static_cast<FT_Face>(face_);
  auto* face = static_cast<FT_Face>(FaceFor(c));
  if (face == nullptr) return false;
  uint32_t w = 0, h = 0;
  if (!Extent(c, &w, &h)) return false;  // leaves the glyph loaded in the slot
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return false;
  try {
    cell->w = w;
    cell->h = h;
    cell->ink.assign(size_t{w} * h, 0);
  } catch (...) {
    return false;
  }
  const FT_Bitmap& bm = face->glyph->bitmap;
  const int32_t ascender = static_cast<int32_t>((main->size->metrics.ascender + 32) >> 6);
  const int32_t left = face->glyph->bitmap_left, top = ascender - face->glyph->bitmap_top;
  for (uint32_t row = 0; row < bm.rows; ++row) {
    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
    const int32_t cy = top + static_cast<int32_t>(row);
    if (cy < 0 || cy >= static_cast<int32_t>(h)) continue;
    for (uint32_t col = 0; col < bm.width; ++col) {
      const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) : src[col] >= 128;
      const int32_t cx = left + static_cast<int32_t>(col);
      if (on && cx >= 0 && cx < static_cast<int32_t>(w)) cell->ink[size_t(cy) * w + size_t(cx)] = 1;
    }
  }
  return true;
}

}  // namespace imgflt::overlay
