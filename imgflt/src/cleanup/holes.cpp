// Punch-hole removal (pipeline step 15): round and square dark holes in
// bands along the four edges are filled with the surrounding paper (or
// white). Each band is searched in a mask of its own window (the band and
// 0.7 mm + 1 pixel around it, so that the run closing inside the band is
// the one of a whole-page mask), made before any hole is filled.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cleanup/cleanup.h"
#include "deskew/deskew.h"
#include "tuning/tuning_ini.h"

namespace imgflt::cleanup {
namespace {

// Built-in values, tenths of a millimetre (the tuning file's defaults).
constexpr int32_t kStartTenths = 10;   // minDepth
constexpr int32_t kFarTenths = 254;    // maxDepth: where the band ends
constexpr int32_t kMinTenths = 38;     // rangeMin
constexpr int32_t kMaxTenths = 120;    // rangeMax
constexpr int32_t kMarginTenths = 5;   // margin
constexpr int32_t kGapTenths = 7;      // runs closed in the mask

// (tenths * dpi +- 127) / 254, limited to +-2^24 pixels.
int32_t ToPixels(int64_t tenths, uint32_t dpi) noexcept {
  const int64_t t = std::clamp<int64_t>(tenths, -10'000'000, 10'000'000);
  const int64_t p = (t * dpi + (t < 0 ? -127 : 127)) / 254;
  return static_cast<int32_t>(std::clamp<int64_t>(p, -(int64_t{1} << 24), int64_t{1} << 24));
}

int32_t Round(double v) noexcept { return static_cast<int32_t>(std::floor(v + 0.5)); }

// Columns [from, to) of row i (0 ... h - 1) of the ellipse inscribed in a
// w x h box, relative to its left edge.
void Chord(int32_t w, int32_t h, int32_t i, int32_t* from, int32_t* to) noexcept {
  if (i >= h / 2 + (h & 1)) i = h - 1 - i;  // the lower half mirrors the upper
  const double rx = w / 2.0, ry = h / 2.0;
  const double t = (i + 0.5 - ry) / ry;
  const double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
  *from = std::clamp(Round(rx - half), 0, w);
  *to = std::clamp(Round(rx + half), *from, w);
}

// Sets, in rows [r0, r1) of a 1-bit view walked downwards (or upwards),
// every run of clear pixels of at most maxRun rows that a set pixel ends,
// 64 columns at a time: open[k] holds the columns whose current clear run
// is k rows long, longRun those past maxRun.
void CloseColumnRuns(const ImageView& m, uint32_t r0, uint32_t r1, bool down, uint32_t maxRun) {
  if (maxRun == 0 || r0 >= r1) return;
  maxRun = std::min(maxRun, r1 - r0);  // no run is longer than the rows walked
  const uint32_t stride = m.stride, words = (stride + 7) / 8;
  auto load = [&](const uint8_t* row, uint32_t w) {
    uint64_t v = 0;
    std::memcpy(&v, row + 8 * w, std::min<uint32_t>(8, stride - 8 * w));
    return v;
  };
  auto orInto = [&](uint8_t* row, uint32_t w, uint64_t bits) {
    const uint32_t n = std::min<uint32_t>(8, stride - 8 * w);
    uint64_t v = 0;
    std::memcpy(&v, row + 8 * w, n);
    v |= bits;
    std::memcpy(row + 8 * w, &v, n);
  };
  // The bits of pixels inside the width.
  std::vector<uint8_t> validBytes(size_t{words} * 8, 0);
  std::memset(validBytes.data(), 0xFF, m.width / 8);
  if ((m.width & 7) != 0) validBytes[m.width / 8] = static_cast<uint8_t>(0xFFu << (8 - (m.width & 7)));
  std::vector<uint64_t> valid(words), open(size_t{words} * (maxRun + 1), 0), longRun(words, 0);
  std::memcpy(valid.data(), validBytes.data(), size_t{words} * 8);
  const int32_t step = down ? -1 : 1;  // towards the rows already walked
  for (uint32_t k = 0; k < r1 - r0; ++k) {
    const uint32_t y = down ? r0 + k : r1 - 1 - k;
    uint8_t* row = m.Row(y);
    for (uint32_t w = 0; w < words; ++w) {
      uint64_t* o = open.data() + size_t{w} * (maxRun + 1);  // o[1 ... maxRun]
      const uint64_t set = load(row, w) & valid[w], clear = ~set & valid[w];
      uint64_t inRun = longRun[w];
      for (uint32_t n = 1; n <= maxRun; ++n) {
        inRun |= o[n];
        const uint64_t closing = o[n] & set;
        if (closing == 0) continue;
        for (uint32_t j = 1; j <= n; ++j)
          orInto(m.Row(static_cast<uint32_t>(static_cast<int32_t>(y) + step * static_cast<int32_t>(j))), w, closing);
      }
      longRun[w] = (o[maxRun] | longRun[w]) & clear;
      for (uint32_t n = maxRun; n >= 2; --n) o[n] = o[n - 1] & clear;
      o[1] = clear & ~inRun;
    }
  }
}

void Invert(const ImageView& m) noexcept {
  for (uint32_t y = 0; y < m.height; ++y) {
    uint8_t* row = m.Row(y);
    for (uint32_t i = 0; i < m.stride; ++i) row[i] = static_cast<uint8_t>(~row[i]);
  }
}

// Fills one found hole in the real image.
class HoleFiller final : public ComponentAction {
 public:
  HoleFiller(const ImageView& image, const HoleSettings& s, const Area& window, const Area& band) noexcept
      : image_(image), s_(s), window_(window), band_(band) {}

  int32_t Finished(const Component& c) noexcept override {
    // Local (window) coordinates to the image's.
    const Box b{c.box.left + window_.left, c.box.top + window_.top, c.box.right + window_.left,
                c.box.bottom + window_.top};
    // Strictly inside the band: touching its border is not a hole.
    if (b.left <= band_.left || b.top <= band_.top || b.right >= band_.right - 1 || b.bottom >= band_.bottom - 1)
      return 0;
    const uint64_t area = uint64_t(b.Width()) * uint64_t(b.Height());
    const bool round = EllipseMismatch(c) * 100 < area * 15;
    const bool square = !round && (area - c.pixels) * 100 < area * 10;
    if (!round && !square) return 0;
    const Box g{std::max(band_.left, b.left - s_.margin), std::max(band_.top, b.top - s_.margin),
                std::min(band_.right - 1, b.right + s_.margin), std::min(band_.bottom - 1, b.bottom + s_.margin)};
    if (s_.fillWhite) FillWhite(g, round);
    else FillPaper(g);
    return 0;
  }

 private:
  void FillWhite(const Box& g, bool round) noexcept {
    for (int32_t i = 0; i < g.Height(); ++i) {
      int32_t from = 0, to = g.Width();
      if (round) Chord(g.Width(), g.Height(), i, &from, &to);
      WhitenSpan(image_, static_cast<uint32_t>(g.top + i), static_cast<uint32_t>(g.left + from),
                 static_cast<uint32_t>(g.left + to));
    }
  }

  uint32_t At(int32_t x, int32_t y) const noexcept {
    x = std::clamp(x, 0, static_cast<int32_t>(image_.width) - 1);
    y = std::clamp(y, 0, static_cast<int32_t>(image_.height) - 1);
    return GetPixel(image_, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  }

  // Each pixel from the four pixels just outside the box in its row and
  // column, weighted by nearness.
  void FillPaper(const Box& g) noexcept {
    const uint32_t w = static_cast<uint32_t>(g.Width()), h = static_cast<uint32_t>(g.Height());
    const uint32_t d = w + h + 2;
    const uint32_t channels = image_.bitsPixel == 24 ? 3 : 1;
    const uint32_t maxValue = image_.bitsPixel == 4 ? 15 : 255;
    for (uint32_t i = 0; i < h; ++i) {
      const int32_t y = g.top + static_cast<int32_t>(i);
      const uint32_t l = At(g.left - 1, y), r = At(g.right + 1, y);
      for (uint32_t j = 0; j < w; ++j) {
        const int32_t x = g.left + static_cast<int32_t>(j);
        const uint32_t t = At(x, g.top - 1), b = At(x, g.bottom + 1);
        const uint32_t wt = h - i, wb = i + 1, wl = w - j, wr = j + 1;
        uint32_t value = 0;
        if (image_.bitsPixel == 1) {
          const uint32_t black = (t ? wt : 0) + (b ? wb : 0) + (l ? wl : 0) + (r ? wr : 0);
          value = black >= d / 4 ? 1u : 0u;
        } else {
          for (uint32_t ch = 0; ch < channels; ++ch) {
            const uint32_t sh = 8 * ch, m = 0xFFu;
            const uint32_t v = (((t >> sh) & m) * wt + ((b >> sh) & m) * wb + ((l >> sh) & m) * wl +
                                ((r >> sh) & m) * wr + d / 2) / d;
            value |= std::min(v, maxValue) << sh;
          }
        }
        SetPixel(image_, static_cast<uint32_t>(x), static_cast<uint32_t>(y), value);
      }
    }
  }

  ImageView image_;
  HoleSettings s_;
  Area window_, band_;
};

}  // namespace

HoleSettings HoleSettingsFor(uint32_t dpiX) noexcept {
  HoleSettings s;
  s.start = ToPixels(kStartTenths, dpiX);
  s.span = ToPixels(kFarTenths - kStartTenths, dpiX);
  s.minSize = ToPixels(kMinTenths, dpiX);
  s.maxSize = ToPixels(kMaxTenths, dpiX);
  s.margin = ToPixels(kMarginTenths, dpiX);
  s.gap = ToPixels(kGapTenths, dpiX);
  // The tuning file overrides a value only where it differs from the
  // default; every switch is read now.
  const tuning::HoleSwitches k = tuning::ReadHoleSwitches();
  if (k.minDepth != kStartTenths) s.start = std::max(1, ToPixels(k.minDepth, dpiX));
  if (k.maxDepth != kFarTenths) {
    if (const int32_t far = ToPixels(k.maxDepth, dpiX); far > s.start) s.span = far - s.start;
  }
  if (k.rangeMin != kMinTenths) s.minSize = std::max(1, ToPixels(k.rangeMin, dpiX));
  if (k.rangeMax != kMaxTenths) s.maxSize = ToPixels(k.rangeMax, dpiX);
  s.maxSize = std::max(s.maxSize, s.minSize + 1);
  if (k.margin != kMarginTenths) s.margin = std::max(1, ToPixels(k.margin, dpiX));
  s.top = k.up == 1;
  s.bottom = k.down == 1;
  s.left = k.left == 1;
  s.right = k.right == 1;
  s.fillWhite = k.fillWhite == 1;
  return s;
}

HoleBands BandsFor(const HoleSettings& s, uint32_t width, uint32_t height) noexcept {
  HoleBands b;
  const int64_t w = width, h = height, st = s.start, t = s.span;
  const int64_t l = std::max<int64_t>(0, t - s.maxSize);
  auto area = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, int64_t{1} << 25)); };
    Area a{c(x0), c(y0), c(x1), c(y1)};
    return a.Empty() ? Area{} : a;
  };
  if (s.left) b.band[0] = area(st, st + l, st + t, h - st - l);
  if (s.right) b.band[1] = area(w - st - t, st + l, w - st, h - st - l);
  if (s.top) b.band[2] = area(st, st, w - st, st + t);
  if (s.bottom) b.band[3] = area(st, h - st - t, w - st, h - st);
  return b;
}

uint64_t EllipseMismatch(const Component& c) noexcept {
  const int32_t w = c.box.Width(), h = c.box.Height();
  try {
    std::vector<int32_t> from(static_cast<size_t>(h)), to(static_cast<size_t>(h));
    std::vector<uint64_t> set(static_cast<size_t>(h), 0), inside(static_cast<size_t>(h), 0);
    for (int32_t i = 0; i < h; ++i) Chord(w, h, i, &from[static_cast<size_t>(i)], &to[static_cast<size_t>(i)]);
    for (const Run& r : c.runs) {
      const auto i = static_cast<size_t>(r.y - c.box.top);
      const int32_t x0 = r.x0 - c.box.left, x1 = r.x1 - c.box.left + 1;
      set[i] += static_cast<uint64_t>(x1 - x0);
      const int32_t a = std::max(x0, from[i]), b = std::min(x1, to[i]);
      if (a < b) inside[i] += static_cast<uint64_t>(b - a);
    }
    uint64_t mismatch = 0;
    for (size_t i = 0; i < static_cast<size_t>(h); ++i)
      mismatch += (set[i] - inside[i]) + (static_cast<uint64_t>(to[i] - from[i]) - inside[i]);
    return mismatch;
  } catch (...) {
    return UINT64_MAX / 200;  // no room to measure: not round
  }
}

int32_t RemoveHoles(const ImageView& image, uint8_t blackLevel, const HoleSettings& s) noexcept {
  if (!IsSupportedDepth(image.bitsPixel) || !image.Valid()) return IMG_FLT_ERR_UNSUPPORTED;
  const int64_t w = image.width, h = image.height;
  if (std::min(w, h) < int64_t{s.span} + 2 * int64_t{s.start}) return 0;
  if (s.span <= 0 || s.maxSize <= 0) return 0;
  try {
    const HoleBands bands = BandsFor(s, image.width, image.height);
    const int32_t gap = std::max(s.gap, 0);
    const int32_t columnBand = static_cast<int32_t>(std::min<int64_t>(h / 2 + gap, h));
    struct Prepared {
      Area window;
      ImageBuffer mask;
    } prepared[4];
    // Every band's mask first, from the image before any fill.
    for (int i = 0; i < 4; ++i) {
      const Area& band = bands.band[i];
      if (band.Empty()) continue;
      Area& win = prepared[i].window;
      win = {band.left - gap - 1, band.top - gap - 1, band.right + gap + 1, band.bottom + gap + 1};
      win.left = std::max(win.left, 0);
      win.top = std::max(win.top, 0);
      win.right = static_cast<int32_t>(std::min<int64_t>(win.right, w));
      win.bottom = static_cast<int32_t>(std::min<int64_t>(win.bottom, h));
      if (int32_t rc = DarkMask(image, blackLevel, win, &prepared[i].mask); rc != 0) return rc;
      const ImageView& m = prepared[i].mask.View();
      // Inverted, the short dark runs are the clear ones to close: text
      // strokes thinner than 0.7 mm leave the mask, holes stay.
      Invert(m);
      deskew::CloseRowGaps(m, static_cast<uint32_t>(gap));
      const int32_t topEnd = std::clamp(columnBand - win.top, 0, win.Height());
      const int32_t bottomStart = std::clamp(static_cast<int32_t>(h) - columnBand - win.top, 0, win.Height());
      CloseColumnRuns(m, 0, static_cast<uint32_t>(topEnd), true, static_cast<uint32_t>(gap));
      CloseColumnRuns(m, static_cast<uint32_t>(bottomStart), static_cast<uint32_t>(win.Height()), false,
                      static_cast<uint32_t>(gap));
      Invert(m);
    }
    Limits limits;
    limits.minWidth = limits.minHeight = static_cast<uint32_t>(std::max(s.minSize, 0));
    limits.maxWidth = limits.maxHeight = static_cast<uint32_t>(s.maxSize);
    for (int i = 0; i < 4; ++i) {
      const Area& band = bands.band[i];
      if (band.Empty()) continue;
      const Area& win = prepared[i].window;
      HoleFiller filler(image, s, win, band);
      const Area local{band.left - win.left, band.top - win.top, band.right - win.left, band.bottom - win.top};
      if (int32_t rc = FindComponents(prepared[i].mask.View(), local, Pixels::Set, limits, filler); rc != 0) return rc;
    }
    return 0;
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
}

}  // namespace imgflt::cleanup
