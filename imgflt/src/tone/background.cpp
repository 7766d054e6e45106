// Background uniforming: pixels close to the measured paper colour become
// exactly that colour (one level), or white, with the next ring of colours
// lightened half-way (two levels). Closeness is the CIE 1976 colour
// difference of CDeltaE.
#include <algorithm>
#include <cmath>
#include <vector>

#include "distin/distin.h"
#include "geometry/geometry.h"
#include "tone/tone.h"

namespace imgflt::tone {

namespace {

constexpr double kNearLimit = 6.5;    // one-level box, and the inner box of two levels
constexpr double kOuterLimit = 13.0;  // outer box of two levels
constexpr uint32_t kMarginTenths = 50;

}  // namespace

CDeltaE::Lab CDeltaE::ToLab(uint8_t r, uint8_t g, uint8_t b) noexcept {
  // 8-bit values as they are (no decoding), sRGB primaries, D65 white
  // scaled to the 0 ... 255 range.
  const double X = 0.412391 * r + 0.357584 * g + 0.180481 * b;
  const double Y = 0.212639 * r + 0.715169 * g + 0.072192 * b;
  const double Z = 0.019331 * r + 0.119195 * g + 0.950532 * b;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  const double fx = f(X / (95.05 * 2.55)), fy = f(Y / (100.0 * 2.55)), fz = f(Z / (108.9 * 2.55));
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double CDeltaE::Difference(const Lab& a, const Lab& b) noexcept {
  const double dl = a.L - b.L, da = a.a - b.a, db = a.b - b.b;
  return std::sqrt(dl * dl + da * da + db * db);
}

void CDeltaE::ToRgb(double X, double Y, double Z, double* r, double* g, double* b) noexcept {
  *r = 3.24097 * X - 1.537383 * Y - 0.498611 * Z;
  *g = -0.969244 * X + 1.875968 * Y + 0.041555 * Z;
  *b = 0.05563 * X - 0.203977 * Y + 1.056972 * Z;
}

NearPaperTable NearPaper(const distin::Rgb& paper, double limit) noexcept {
  NearPaperTable t{};
  const CDeltaE::Lab ref = CDeltaE::ToLab(paper.r, paper.g, paper.b);
  auto near = [&](int r, int g, int b) {
    return CDeltaE::Difference(CDeltaE::ToLab(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                              static_cast<uint8_t>(b)), ref) < limit;
  };
  std::vector<uint8_t> seen(256 * 256);
  std::vector<int> stack;
  // One green plane: the 8-connected region below the limit around the
  // seed, as its bounding box. False when the seed is not below it.
  auto plane = [&](int g, int seedR, int seedB, NearBox* box) {
    if (!near(seedR, g, seedB)) return false;
    std::fill(seen.begin(), seen.end(), 0);
    stack.assign({seedR << 8 | seedB});
    seen[static_cast<size_t>(seedR << 8 | seedB)] = 1;
    NearBox b{seedR, seedR, seedB, seedB, true};
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int r = at >> 8, bl = at & 255;
      b.rLow = std::min(b.rLow, r), b.rHigh = std::max(b.rHigh, r);
      b.bLow = std::min(b.bLow, bl), b.bHigh = std::max(b.bHigh, bl);
      for (int dr = -1; dr <= 1; ++dr)
        for (int db = -1; db <= 1; ++db) {
          const int nr = r + dr, nb = bl + db;
          if (nr < 0 || nr > 255 || nb < 0 || nb > 255) continue;
          const size_t key = static_cast<size_t>(nr << 8 | nb);
          if (seen[key] != 0) continue;
          seen[key] = 1;
          if (near(nr, g, nb)) stack.push_back(nr << 8 | nb);
        }
    }
    *box = b;
    return true;
  };
  // The closest colour of a plane inside the previous box (grown by one):
  // where the next plane's region starts.
  auto seedFor = [&](int g, const NearBox& prev, int* sr, int* sb) {
    double best = 1e9;
    for (int r = std::max(0, prev.rLow - 1); r <= std::min(255, prev.rHigh + 1); ++r)
      for (int b = std::max(0, prev.bLow - 1); b <= std::min(255, prev.bHigh + 1); ++b) {
        const double d = CDeltaE::Difference(
            CDeltaE::ToLab(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)), ref);
        if (d < best) best = d, *sr = r, *sb = b;
      }
  };
  NearBox start;
  if (!plane(paper.g, paper.r, paper.b, &start)) return t;
  t[paper.g] = start;
  for (int dir : {-1, 1}) {
    NearBox prev = start;
    for (int g = paper.g + dir; g >= 0 && g <= 255; g += dir) {
      int sr = paper.r, sb = paper.b;
      seedFor(g, prev, &sr, &sb);
      NearBox box;
      if (!plane(g, sr, sb, &box)) break;
      t[static_cast<size_t>(g)] = box;
      prev = box;
    }
  }
  return t;
}

int32_t BackUniformStep(HUX_IMG_INF& img, bool twoLevels) noexcept {
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView& v = current.View();
  if (v.bitsPixel != 24) return IMG_FLT_ERR_BACKUNIFORM;
  distin::ToneTable identity{};
  for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  distin::Rgb paper;
  const uint32_t margin = static_cast<uint32_t>((uint64_t{v.dpiX} * kMarginTenths + 127) / 254);
  if (!distin::PaperColour(v, margin, identity, &paper)) return 0;
  const NearPaperTable inner = NearPaper(paper, kNearLimit);
  NearPaperTable outer{};
  if (twoLevels) outer = NearPaper(paper, kOuterLimit);
  const bool bgr = v.orderRGB == kOrderBGR;
  auto inside = [](const NearBox& box, int r, int b) {
    return box.valid && r >= box.rLow && r <= box.rHigh && b >= box.bLow && b <= box.bHigh;
  };
  for (uint32_t y = 0; y < v.height; ++y) {
    uint8_t* p = v.Row(y);
    for (uint32_t x = 0; x < v.width; ++x, p += 3) {
      const int r = bgr ? p[2] : p[0], g = p[1], b = bgr ? p[0] : p[2];
      if (!twoLevels) {
        if (inside(inner[static_cast<size_t>(g)], r, b)) {
          p[0] = bgr ? paper.b : paper.r;
          p[1] = paper.g;
          p[2] = bgr ? paper.r : paper.b;
        }
      } else if (inside(outer[static_cast<size_t>(g)], r, b)) {
        if (inside(inner[static_cast<size_t>(g)], r, b)) {
          p[0] = p[1] = p[2] = 255;
        } else {
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] + 255) / 2);
        }
      }
    }
  }
  return 0;
}

}  // namespace imgflt::tone
