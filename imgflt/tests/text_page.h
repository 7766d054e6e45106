// Pages of real text for the automatic orientation tests and benchmark:
// English prose set in DejaVu Sans with FreeType at a given resolution and
// size, anti-aliased (grey) or bilevel, and turned by quarter turns; and
// the conversions into the filter library's 1-, 8- and 24-bit rows.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Hux_ImgFlt.h"

namespace imgflt::test {

inline constexpr const char* kTextFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline const char* const kProse =
    "A sheet-fed scanner takes the pages of a document one after the other from its feeder, and an office that "
    "scans a whole drawer of letters at once rarely looks at each page before it is stored. Some pages arrive "
    "upside down, some were turned on their side to fit a wide table, and a few were punched for a binder long "
    "ago. The filter library straightens and crops every page, finds which way up the text stands, turns the page "
    "so that it can be read, and removes the specks, the dark border of the backing and the punched holes that "
    "would otherwise end up in the archive. Recognition engines decide the orientation from the shapes of the "
    "letters: an upright line of Latin text has its capitals and ascenders above the line and few descenders "
    "below it, while the same line turned over shows the opposite. The more lines a page holds, the more "
    "certain the answer becomes, and a page with only a heading may give no answer at all. Invoices, contracts, "
    "delivery notes and the minutes of meetings all look alike in this respect, whatever their layout. ";

// 8-bit grey page, 255 = white paper, rows top to bottom.
struct GreyPage {
  uint32_t width = 0, height = 0, dpi = 0;
  std::vector<uint8_t> pixels;
  uint8_t& At(uint32_t x, uint32_t y) { return pixels[size_t{y} * width + x]; }
  uint8_t At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// A widthMm x heightMm page with `lines` lines of prose at `points` (line
// pitch 1.5 times the size) inside 12 mm margins; `mono` draws bilevel
// glyphs. `skipWords` starts the prose further on, for different pages.
// Empty page (width 0) when the font cannot be loaded.
inline GreyPage RenderTextPage(uint32_t dpi, double widthMm, double heightMm, int lines, double points, bool mono,
                               int skipWords = 0) {
  GreyPage page;
  page.dpi = dpi;
  page.width = static_cast<uint32_t>(widthMm * dpi / 25.4 + 0.5);
  page.height = static_cast<uint32_t>(heightMm * dpi / 25.4 + 0.5);
  page.pixels.assign(size_t{page.width} * page.height, 255);
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&ft) != 0) return {};
  if (FT_New_Face(ft, kTextFont, 0, &face) != 0 ||
      FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(points * 64), dpi, dpi) != 0) {
    FT_Done_FreeType(ft);
    return {};
  }
  const auto margin = static_cast<int>(12 * dpi / 25.4);
  const auto pitch = static_cast<int>(points * 1.5 * dpi / 72);
  const int right = static_cast<int>(page.width) - margin;
  const FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME : FT_LOAD_DEFAULT);
  auto advance = [&](char c) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(c)), flags) != 0) return 0;
    return static_cast<int>(face->glyph->advance.x >> 6);
  };
  auto draw = [&](char c, int penX, int baseline) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(c)), flags) != 0) return;
    const FT_Bitmap& b = face->glyph->bitmap;
    const int x0 = penX + face->glyph->bitmap_left, y0 = baseline - face->glyph->bitmap_top;
    for (unsigned r = 0; r < b.rows; ++r)
      for (unsigned k = 0; k < b.width; ++k) {
        const int x = x0 + static_cast<int>(k), y = y0 + static_cast<int>(r);
        if (x < 0 || y < 0 || x >= static_cast<int>(page.width) || y >= static_cast<int>(page.height)) continue;
        const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
        const int cover = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[k >> 3] >> (7 - (k & 7))) & 1) * 255 : row[k];
        uint8_t& p = page.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        p = static_cast<uint8_t>(std::min<int>(p, 255 - cover));
      }
  };
  // Words of the prose, round and round.
  std::vector<std::string> words;
  for (const char* s = kProse; *s != '\0';) {
    while (*s == ' ') ++s;
    const char* e = s;
    while (*e != '\0' && *e != ' ') ++e;
    if (e > s) words.emplace_back(s, e);
    s = e;
  }
  size_t next = static_cast<size_t>(skipWords) % words.size();
  const int space = advance(' ');
  for (int line = 0; line < lines; ++line) {
    const int baseline = margin + pitch * (line + 1);
    if (baseline >= static_cast<int>(page.height) - margin) break;
    int pen = margin;
    for (;;) {
      const std::string& w = words[next];
      int width = 0;
      for (char c : w) width += advance(c);
      if (pen + width > right && pen > margin) break;
      for (char c : w) {
        draw(c, pen, baseline);
        pen += advance(c);
      }
      pen += space;
      next = (next + 1) % words.size();
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  return page;
}

// The page turned clockwise by quarter turns (as a page laid sideways on
// the scanner comes out).
inline GreyPage TurnClockwise(const GreyPage& p, int quarters) {
  quarters &= 3;
  GreyPage t;
  t.dpi = p.dpi;
  const bool swap = (quarters & 1) != 0;
  t.width = swap ? p.height : p.width;
  t.height = swap ? p.width : p.height;
  t.pixels.resize(p.pixels.size());
  const uint8_t* src = p.pixels.data();
  uint8_t* dst = t.pixels.data();
  const size_t w = p.width, h = p.height;
  for (size_t y = 0; y < t.height; ++y) {
    uint8_t* out = dst + y * t.width;
    for (size_t x = 0; x < t.width; ++x) {
      size_t at;
      switch (quarters) {
        case 1: at = (h - 1 - x) * w + y; break;
        case 2: at = (h - 1 - y) * w + (w - 1 - x); break;
        case 3: at = x * w + (w - 1 - y); break;
        default: at = y * w + x; break;
      }
      out[x] = src[at];
    }
  }
  return t;
}

// The page as the library's bare rows (padded to 4 bytes): 1 bit (set =
// below 128), 8-bit grey, or 24-bit colour (blue first: a cream paper and
// dark blue ink).
inline std::vector<uint8_t> PageRows(const GreyPage& p, uint8_t bits) {
  const uint32_t stride = (bits * p.width + 31) / 32 * 4;
  std::vector<uint8_t> rows(size_t{stride} * p.height, 0);
  for (uint32_t y = 0; y < p.height; ++y) {
    uint8_t* r = rows.data() + size_t{y} * stride;
    const uint8_t* g = p.pixels.data() + size_t{y} * p.width;
    for (uint32_t x = 0; x < p.width; ++x) {
      const uint32_t v = g[x];
      if (bits == 1) {
        if (v < 128) r[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
      } else if (bits == 8) {
        r[x] = static_cast<uint8_t>(v);
      } else {
        r[3 * x] = static_cast<uint8_t>(60 + v * 165 / 255);  // blue
        r[3 * x + 1] = static_cast<uint8_t>(20 + v * 225 / 255);
        r[3 * x + 2] = static_cast<uint8_t>(10 + v * 240 / 255);  // red
      }
    }
  }
  return rows;
}

}  // namespace imgflt::test
