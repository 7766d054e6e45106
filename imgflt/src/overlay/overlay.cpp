// The text overlay step: the record's text stamped character by character
// at a position in millimetre tenths, each character drawn into its extent,
// turned by its escapement, and combined with the page by the draw mode
// (white outline then ink, ink, or inverted ink).
//
// Layout: characters always follow each other towards growing x
// (horizontal directions) or growing y (vertical ones); right-to-left and
// bottom-to-top text is reversed first. An upright character advances by
// its extent (horizontal) or by the character height (vertical); a turned
// one the other way round; a turned character on a horizontal line and an
// upright one in a column are centred across the line. Characters whose
// cell lies outside the page are skipped, but still advance.
#include <algorithm>
#include <cstring>

#include "geometry/geometry.h"
#include "overlay/overlay.h"

namespace imgflt::overlay {

namespace {

constexpr uint32_t kDefaultTenthsOfPoint = 120;  // size 0: 12 point
constexpr uint32_t kTurn90 = 900, kTurn180 = 1800, kTurn270 = 2700;

bool Vertical(uint8_t dir) noexcept { return dir == STR_DIR_TOP_TO_BOTTOM || dir == STR_DIR_BOTTOM_TO_TOP; }

int32_t FloorDiv2(int32_t v) noexcept { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// The cell turned counter-clockwise by the escapement.
Cell Turn(const Cell& c, uint32_t e) {
  if (e == 0) return c;
  Cell t;
  const bool swap = e == kTurn90 || e == kTurn270;
  t.w = swap ? c.h : c.w;
  t.h = swap ? c.w : c.h;
  t.ink.assign(c.ink.size(), 0);
  for (uint32_t y = 0; y < c.h; ++y)
    for (uint32_t x = 0; x < c.w; ++x) {
      uint32_t tx, ty;
      if (e == kTurn90) {
        tx = y, ty = c.w - 1 - x;
      } else if (e == kTurn180) {
        tx = c.w - 1 - x, ty = c.h - 1 - y;
      } else {
        tx = c.h - 1 - y, ty = x;
      }
      t.ink[size_t(ty) * t.w + tx] = c.ink[size_t(y) * c.w + x];
    }
  return t;
}

// Ink grown by one pixel in all eight directions, on a one-pixel border.
std::vector<uint8_t> Outline(const Cell& c) {
  const uint32_t W = c.w + 2, H = c.h + 2;
  std::vector<uint8_t> o(size_t{W} * H, 0);
  for (uint32_t y = 0; y < c.h; ++y)
    for (uint32_t x = 0; x < c.w; ++x)
      if (c.ink[size_t(y) * c.w + x])
        for (uint32_t dy = 0; dy < 3; ++dy) std::memset(&o[size_t(y + dy) * W + x], 1, 3);
  return o;
}

// Writes one pixel by the draw mode. `outline`: the white outline pass.
void Put(const ImageView& v, int64_t x, int64_t y, bool outline, uint8_t mode, const uint8_t colour[3]) noexcept {
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return;
  const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  if (v.bitsPixel == 24) {
    uint8_t* p = v.Row(uy) + size_t{ux} * 3;
    if (outline) {
      p[0] = p[1] = p[2] = 255;
    } else if (mode == IMG_FLT_SI_XOR) {
      p[0] = static_cast<uint8_t>(~p[0]), p[1] = static_cast<uint8_t>(~p[1]), p[2] = static_cast<uint8_t>(~p[2]);
    } else {
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2];
    }
    return;
  }
  const uint32_t white = v.bitsPixel == 1 ? 0 : v.bitsPixel == 4 ? 15 : 255;
  const uint32_t ink = v.bitsPixel == 1 ? 1 : 0;
  if (outline) {
    SetPixel(v, ux, uy, white);
  } else if (mode == IMG_FLT_SI_XOR) {
    SetPixel(v, ux, uy, GetPixel(v, ux, uy) ^ (v.bitsPixel == 1 ? 1u : v.bitsPixel == 4 ? 15u : 255u));
  } else {
    SetPixel(v, ux, uy, ink);
  }
}

}  // namespace

uint32_t Escapement(char32_t c, uint8_t dir, uint8_t angle) noexcept {
  const bool vertical = Vertical(dir);
  if (c == U'(' || c == U')' || c == U'=' || c == U'[' || c == U']' || c == U'{' || c == U'|' || c == U'}') {
    switch (dir) {
      case STR_DIR_TOP_TO_BOTTOM: return kTurn270;
      case STR_DIR_BOTTOM_TO_TOP: return kTurn90;
      case STR_DIR_RIGHT_TO_LEFT: return kTurn180;
      default: return 0;
    }
  }
  if (c == U'_' || c == U'~') {
    if (angle == IMG_FLT_ANGLE_0 || angle == IMG_FLT_ANGLE_270)
      return vertical ? kTurn270 : (angle == IMG_FLT_ANGLE_0 ? 0 : kTurn180);
    return vertical ? kTurn90 : (angle == IMG_FLT_ANGLE_90 ? 0 : kTurn180);
  }
  return kTurn90 * (angle & 3u);
}

bool DecodeUtf8(std::string_view s, std::vector<char32_t>* out) {
  out->clear();
  for (size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0;
    size_t n = 0;
    if (b0 < 0x80) {
      cp = b0, n = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1Fu, n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0Fu, n = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07u, n = 4;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto b = static_cast<uint8_t>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3Fu);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    out->push_back(cp);
    i += n;
  }
  return true;
}

int32_t OverlayStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  const SUPERIMPOSE_PARAM& si = prm.superImpose;
  if (si.string == nullptr) return 0;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView& v = current.View();
  try {
    std::vector<char32_t> text;
    if (!DecodeUtf8(si.string, &text)) return IMG_FLT_ERR_UNSUPPORTED;
    if (text.empty()) return 0;
    if (si.strDir == STR_DIR_BOTTOM_TO_TOP || si.strDir == STR_DIR_RIGHT_TO_LEFT) std::reverse(text.begin(), text.end());
    int64_t x = static_cast<uint16_t>((uint64_t{v.dpiX} * (si.bndRectX & 0xFFFF) + 127) / 254);
    int64_t y = static_cast<uint16_t>((uint64_t{v.dpiY} * (si.bndRectY & 0xFFFF) + 127) / 254);
    const uint32_t size = si.fontSize != 0 ? si.fontSize : kDefaultTenthsOfPoint;
    uint64_t H = (uint64_t{size} * v.dpiY + 360) / 720;
    if (H > kMaxCharPixels) return IMG_FLT_ERR_UNSUPPORTED;
    if (H == 0) H = 1;
    Glyphs glyphs;
    const bool bold = si.bold == IMG_FLT_ON;  // weight 700, else the face's regular weight
    if (!glyphs.Open(si.fontName, bold, static_cast<uint32_t>(H))) return IMG_FLT_ERR_MEMORY;
    const bool vertical = Vertical(si.strDir);
    bool heightFromFirst = si.fontSize == 0;
    Cell cell;
    for (char32_t c : text) {
      const uint32_t e = Escapement(c, si.strDir, si.strAngle);
      const bool turned = e == kTurn90 || e == kTurn270;
      uint32_t w = 0, h = 0;
      if (!glyphs.Extent(c, &w, &h)) return IMG_FLT_ERR_MEMORY;
      if (heightFromFirst) {
        H = h;  // the default size's own character height, for every character
        heightFromFirst = false;
      }
      if (turned) std::swap(w, h);
      const auto W = static_cast<int64_t>(w), Hc = static_cast<int64_t>(h), Hh = static_cast<int64_t>(H);
      const bool visible = x < v.width && y < v.height && x + W > 0 && y + Hc > 0 && W > 0;
      if (visible) {
        if (v.bitsPixel != 1 && v.bitsPixel != 4 && v.bitsPixel != 8 && v.bitsPixel != 24) return IMG_FLT_ERR_MEMORY;
        if (!glyphs.Draw(c, &cell)) return IMG_FLT_ERR_MEMORY;
        const Cell placed = Turn(cell, e);
        int64_t dx = 0, dy = 0;
        if (!vertical) {
          if (turned) dy = FloorDiv2(static_cast<int32_t>(W - Hc));
        } else {
          dx = turned ? (Hh - W) / 2 : FloorDiv2(static_cast<int32_t>(Hc - W));
        }
        int64_t ox = x + dx;
        const int64_t oy = y + dy;
        // Two pixels a byte: the glyph starts on the byte's left pixel.
        if (v.bitsPixel == 4) ox = ox >= 0 ? ox & ~int64_t{1} : -((-ox + 1) & ~int64_t{1});
        const uint8_t colour[3] = {si.fontColor[0], si.fontColor[1], si.fontColor[2]};
        if (si.drawMode == IMG_FLT_SI_HUM) {
          const std::vector<uint8_t> outline = Outline(placed);
          for (uint32_t gy = 0; gy < placed.h + 2; ++gy)
            for (uint32_t gx = 0; gx < placed.w + 2; ++gx)
              if (outline[size_t(gy) * (placed.w + 2) + gx]) Put(v, ox + gx - 1, oy + gy - 1, true, si.drawMode, colour);
        }
        for (uint32_t gy = 0; gy < placed.h; ++gy)
          for (uint32_t gx = 0; gx < placed.w; ++gx)
            if (placed.ink[size_t(gy) * placed.w + gx]) Put(v, ox + gx, oy + gy, false, si.drawMode, colour);
      }
      if (!vertical) {
        x += turned ? Hh : W;
      } else {
        y += turned ? Hc : Hh;
      }
    }
    return 0;
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
}

}  // namespace imgflt::overlay
