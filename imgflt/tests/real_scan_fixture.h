// Generated scans that look like real ones, with a known answer: a page of
// text in several sizes, a photo block, rules and a stamp (a receipt: small
// print and rules only), shaded along its edges, optionally with its top
// right corner folded over, turned by a known angle on a textured, noisy
// backing with a darker shadow around the paper and a few light specks.
// Shared by the deskew tests and the filter benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scan_fixture.h"

namespace imgflt::test {

enum class Paper { A4, Letter, Receipt };

struct RealPlan {
  uint32_t dpi = 200;
  Paper paper = Paper::A4;
  double angle = 0;  // radians, counter-clockwise on screen
  uint8_t bits = 8;  // 1, 8 or 24
  bool dogEar = false;
  uint32_t seed = 1;
  double marginMm = 14;  // backing around the turned page
};

inline void PaperSize(Paper p, double* wMm, double* hMm) {
  switch (p) {
    case Paper::A4: *wMm = 210, *hMm = 297; break;
    case Paper::Letter: *wMm = 215.9, *hMm = 279.4; break;
    case Paper::Receipt: *wMm = 80, *hMm = 210; break;
  }
}

inline const char* PaperName(Paper p) {
  return p == Paper::A4 ? "A4" : p == Paper::Letter ? "Letter" : "receipt";
}

namespace real {

struct Bgr {
  double b, g, r;
};

// Ink of a line of "words" whose letters are vertical strokes with a bar
// now and then; (u, v) in mm inside the line box of height h.
inline bool Glyphs(double u, double v, double h, uint32_t line, uint32_t seed, double left, double end) {
  if (u < left || u >= end) return false;
  double x = left;
  uint32_t k = 0;
  while (x < end) {
    const double word = h * (2 + Hash(line, ++k, seed) % 7);
    if (u < x + word) {
      const double pitch = h * 0.55, stroke = std::max(h * 0.14, 0.12);
      const double in = std::fmod(u - x, pitch);
      const auto letter = static_cast<uint32_t>((u - x) / pitch);
      const uint32_t kind = Hash(letter + 97 * k, line, seed) % 5;
      if (in < stroke) return kind != 4 || v > h * 0.45;             // stem
      if (kind < 2 && in < pitch * 0.75) return v < stroke || v > h - stroke;  // bars
      return false;
    }
    x += word + h * 0.8;
  }
  return false;
}

// The page's own content at page position (u, v) mm: colour, or false for
// plain paper.
inline bool Content(double u, double v, double W, double H, Paper paper, uint32_t seed, Bgr* out) {
  const bool receipt = paper == Paper::Receipt;
  const double side = receipt ? 5 : 18;
  const Bgr ink{38, 32, 30};
  // Rules across the page.
  const double rules[] = {receipt ? 28.0 : 34.0, H * 0.62, H - (receipt ? 30.0 : 40.0)};
  for (double r : rules)
    if (v >= r && v < r + 0.35 && u >= side && u < W - side) return *out = ink, true;
  if (receipt) {
    // Shop name, then small print; columns of prices on the right.
    if (v >= 10 && v < 16) return Glyphs(u, v - 10, 6, 0, seed, 12, W - 12) && (*out = ink, true);
    if (v >= 32 && v < H - 34) {
      const auto line = static_cast<uint32_t>((v - 32) / 3.2);
      const double in = std::fmod(v - 32, 3.2);
      if (in < 1.5 && (Glyphs(u, in, 1.5, line + 1, seed, side, W * 0.55) ||
                       Glyphs(u, in, 1.5, line + 500, seed, W * 0.72, W - side)))
        return *out = ink, true;
    }
    return false;
  }
  // Photo block top right: a smooth colour picture with noise.
  const double px0 = W * 0.56, px1 = W - side, py0 = 44, py1 = 44 + W * 0.3;
  if (u >= px0 && u < px1 && v >= py0 && v < py1) {
    const double a = std::sin(u / 9.0) * std::cos(v / 13.0), b = std::sin((u + v) / 21.0);
    *out = {120 + 90 * b, 110 + 80 * a, 140 + 100 * a * b};
    return true;
  }
  // A round stamp, red, over the text.
  const double sx = u - W * 0.7, sy = v - H * 0.8;
  const double rr = std::sqrt(sx * sx + sy * sy);
  if ((rr > 13 && rr < 14.4) || (rr < 9.5 && std::fabs(sy) < 2 && Glyphs(u, sy + 2, 4, 7, seed, W * 0.7 - 9, W * 0.7 + 9)))
    return *out = {70, 60, 200}, true;
  // Headline, body text (beside the photo), small print at the foot.
  if (v >= 18 && v < 27) return Glyphs(u, v - 18, 9, 0, seed, side, W * 0.8) && (*out = ink, true);
  if (v >= 44 && v < H * 0.6) {
    const auto line = static_cast<uint32_t>((v - 44) / 4.4);
    const double in = std::fmod(v - 44, 4.4);
    const double end = v < py1 + 3 ? px0 - 5 : W - side - Hash(line, 0, seed) % 30;
    return in < 2.4 && Glyphs(u, in, 2.4, line + 1, seed, side, end) && (*out = ink, true);
  }
  if (v >= H * 0.64 && v < H - 44) {
    const auto line = static_cast<uint32_t>((v - H * 0.64) / 5.5);
    const double in = std::fmod(v - H * 0.64, 5.5);
    return in < 3.2 && Glyphs(u, in, 3.2, line + 200, seed, side, W * 0.55) && (*out = ink, true);
  }
  if (v >= H - 36 && v < H - 20) {
    const auto line = static_cast<uint32_t>((v - (H - 36)) / 2.2);
    const double in = std::fmod(v - (H - 36), 2.2);
    return in < 1.1 && Glyphs(u, in, 1.1, line + 400, seed, side, W - side) && (*out = ink, true);
  }
  return false;
}

}  // namespace real

inline Scan MakeRealScan(const RealPlan& p) {
  double W = 0, H = 0;
  PaperSize(p.paper, &W, &H);
  ScanPlan s;
  s.dpi = p.dpi;
  s.pageWmm = W;
  s.pageHmm = H;
  s.angle = p.angle;
  s.marginMm = p.marginMm;
  s.bits = p.bits;
  s.seed = p.seed;
  Scan scan;
  scan.plan = s;
  const double pw = MmToPx(W, p.dpi), ph = MmToPx(H, p.dpi);
  const double c = std::cos(p.angle), sn = std::sin(p.angle);
  const double bw = std::fabs(pw * c) + std::fabs(ph * sn), bh = std::fabs(pw * sn) + std::fabs(ph * c);
  const double margin = MmToPx(p.marginMm, p.dpi);
  const auto w = static_cast<uint32_t>(bw + 2 * margin), h = static_cast<uint32_t>(bh + 2 * margin);
  const uint32_t stride = (p.bits * w + 31) / 32 * 4;
  scan.buffer.assign(size_t{stride} * h, 0);
  scan.cx = w / 2.0;
  scan.cy = h / 2.0;
  scan.halfW = pw / 2;
  scan.halfH = ph / 2;
  scan.width = w;
  scan.height = h;
  const double mmPerPx = 25.4 / p.dpi, pxPerMm = p.dpi / 25.4;
  const double shadowIn = 3 * pxPerMm, shadowOut = 2.5 * pxPerMm;
  const double ear = 22;  // mm, the folded corner's legs
  const uint32_t speck = std::max<uint32_t>(2, p.dpi / 120);  // light dust, well under 1 mm
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = scan.buffer.data() + size_t{y} * stride;
    for (uint32_t x = 0; x < w; ++x) {
      const double dx = x + 0.5 - scan.cx, dy = y + 0.5 - scan.cy;
      const double u = dx * c - dy * sn, v = dx * sn + dy * c;  // from the page centre, px
      const double inside = std::min(scan.halfW - std::fabs(u), scan.halfH - std::fabs(v));
      double cover = std::clamp(inside + 0.5, 0.0, 1.0);
      const double pu = (u + scan.halfW) * mmPerPx, pv = (v + scan.halfH) * mmPerPx;
      const double toEar = (W - pu) + pv;  // the fold runs where this is `ear`
      if (p.dogEar && toEar < ear) cover = 0;
      const uint32_t n = Hash(x, y, p.seed);
      // Backing: a coarse weave and a few scanner streaks, noise, light dust,
      // darker in the paper's shadow.
      double back = 26 + 7 * std::sin(x * 0.09) * std::sin(y * 0.07) + (n % 12) +
                    ((Hash(x / 3, 0, p.seed) % 41) == 0 ? 9 : 0);
      if (Hash(x / speck, y / speck, p.seed + 7) % 4001 == 0) back = 150;
      if (inside < 0 && -inside < shadowOut) back *= 0.45 + 0.55 * (-inside / shadowOut);
      real::Bgr col{back + 3, back, back - 2};
      if (cover > 0) {
        const double tone = 228 + (n >> 8) % 14 - 4 * std::sin(pu * 0.7 + pv * 0.3);
        real::Bgr paper{tone - 9, tone - 1, tone + 3};
        if (p.dogEar && toEar < ear + 0.6) paper = {120, 125, 128};  // the crease
        else if (p.dogEar && W - pu < ear && pv < ear) paper = {tone - 40, tone - 30, tone - 24};  // the flap's back
        else if (real::Bgr ink; real::Content(pu, pv, W, H, p.paper, p.seed, &ink))
          paper = {ink.b + (n >> 16) % 20, ink.g + (n >> 16) % 20, ink.r + (n >> 16) % 20};
        if (inside < shadowIn) {
          const double dim = 45 * (1 - std::max(inside, 0.0) / shadowIn);
          paper = {paper.b - dim, paper.g - dim, paper.r - dim};
        }
        col = {col.b + (paper.b - col.b) * cover, col.g + (paper.g - col.g) * cover, col.r + (paper.r - col.r) * cover};
      }
      auto byte = [](double d) { return static_cast<uint8_t>(std::clamp(d, 0.0, 255.0)); };
      const uint8_t b = byte(col.b), g = byte(col.g), r = byte(col.r);
      const auto grey = static_cast<uint8_t>((29 * b + 150 * g + 77 * r) >> 8);
      if (p.bits == 24) {
        row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
      } else if (p.bits == 8) {
        row[x] = grey;
      } else if (grey < 128) {
        row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));  // set = black
      }
    }
  }
  HUX_IMG_INF& inf = scan.inf;
  inf.pOrgImg = scan.buffer.data();
  inf.dwWidth = w;
  inf.dwHeight = h;
  inf.bitsPixel = p.bits;
  inf.orderRGB = IMG_FLT_COLOR_BGR;
  inf.inLineAlign = inf.outLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  inf.imgDpiX = inf.imgDpiY = p.dpi;
  return scan;
}

}  // namespace imgflt::test
