// Automatic border removal (pipeline step 14): the dark scanner backing
// left along the page edges is whitened. A mask of the dark pixels is
// cleaned of small light specks, the paper's bounding rectangle is found
// in it, everything but strips along the four sides and cut corners is
// declared paper, and the image is whitened outside the paper that then
// remains in every row and every column.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "cleanup/cleanup.h"
#include "deskew/bits.h"
#include "tuning/tuning_ini.h"

namespace imgflt::cleanup {
namespace {

constexpr int32_t kNone = -1;
constexpr int32_t kGapTenths = 30;  // 3 mm between the corner size and the corner cuts
constexpr int64_t kMaxTenths = 10'000'000;

// Tenths of a millimetre to pixels, (tenths * dpi + 127) / 254, for
// tenths of 0 ... 1 km; never more than the largest side an image may have.
int32_t ToPixels(int64_t tenths, uint32_t dpi) noexcept {
  const int64_t p = (std::clamp<int64_t>(tenths, 0, kMaxTenths) * dpi + 127) / 254;
  return static_cast<int32_t>(std::min<int64_t>(p, int64_t{1} << 24));
}

// Largest x in [0, w) whose bit is clear, or kNone.
int32_t LastClear(const uint8_t* row, int32_t w) noexcept {
  for (int32_t b = (w - 1) >> 3; b >= 0; --b) {
    uint32_t c = static_cast<uint8_t>(~row[b]);
    if (b * 8 + 8 > w) c &= (0xFFu << (b * 8 + 8 - w)) & 0xFFu;
    if (c != 0) return b * 8 + 7 - std::countr_zero(c);
  }
  return kNone;
}

int32_t FirstClear(const uint8_t* row, int32_t w, uint32_t stride) noexcept {
  const int32_t x = deskew::bits::Next(row, 0, w, false, stride);
  return x < w ? x : kNone;
}

struct Profiles {
  std::vector<int32_t> rowFirst, rowLast, colFirst, colLast;
};

void RowProfiles(const ImageView& m, Profiles* p) {
  const auto w = static_cast<int32_t>(m.width);
  p->rowFirst.assign(m.height, kNone);
  p->rowLast.assign(m.height, kNone);
  for (uint32_t y = 0; y < m.height; ++y) {
    const uint8_t* row = m.Row(y);
    p->rowFirst[y] = FirstClear(row, w, m.stride);
    if (p->rowFirst[y] != kNone) p->rowLast[y] = LastClear(row, w);
  }
}

// First (downwards) or last (upwards) clear pixel of every column: the
// rows are walked in that order, eight columns at a time, until every
// column of the page has met paper (the columns beside the page have none).
void ColumnProfile(const ImageView& m, const Area& page, bool down, std::vector<int32_t>* out) {
  const uint32_t w = m.width, bytes = (w + 7) / 8;
  out->assign(w, kNone);
  if (page.Empty()) return;
  // Columns outside the page count as found from the start.
  std::vector<uint8_t> found(bytes, 0xFF);
  for (int32_t x = page.left; x < page.right; ++x) found[static_cast<size_t>(x) >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7)));
  uint32_t open = static_cast<uint32_t>(page.Width());
  const uint32_t first = static_cast<uint32_t>(page.left) >> 3, last = static_cast<uint32_t>(page.right - 1) >> 3;
  for (uint32_t k = 0; k < m.height && open > 0; ++k) {
    const uint32_t y = down ? k : m.height - 1 - k;
    const uint8_t* row = m.Row(y);
    for (uint32_t i = first; i <= last; ++i) {
      const auto fresh = static_cast<uint8_t>(~row[i] & ~found[i]);
      if (fresh == 0) continue;
      found[i] |= fresh;
      for (uint32_t f = fresh; f != 0; f &= f - 1) {
        (*out)[i * 8 + 7 - static_cast<uint32_t>(std::countr_zero(f))] = static_cast<int32_t>(y);
        --open;
      }
    }
  }
}

// Declares the page rectangle paper except the strips and the corners.
void ClearInterior(const ImageView& m, const Area& page, const BorderLimits& l) noexcept {
  const int32_t k = l.corner;
  if (2 * int64_t{k} >= std::min(page.Width(), page.Height()) || int64_t{l.left} + l.right >= page.Width() ||
      int64_t{l.top} + l.bottom >= page.Height())
    return;
  const int32_t il = page.left + l.left, it = page.top + l.top, ir = page.right - l.right,
                ib = page.bottom - l.bottom;
  const int32_t ya = page.top + k + l.gap, yb = page.bottom - k - l.gap;
  for (int32_t y = it; y < ib; ++y) {
    // Distance of the 45-degree cut from the page's corners in this row:
    // rows above ya are cut by their distance from ya, rows from yb on by
    // their distance from yb (the smaller cut where both apply).
    int32_t d = 0;
    if (y < ya && y >= yb) d = std::min(ya - y, y - yb);
    else if (y < ya) d = ya - y;
    else if (y >= yb) d = y - yb;
    const int32_t x0 = std::max(il, page.left + d), x1 = std::min(ir, page.right - d);
    if (x0 < x1) deskew::bits::Clear(m.Row(static_cast<uint32_t>(y)), x0, x1);
  }
}

// Darkness of a pixel for the boundary pass: its largest channel.
uint32_t Level(const ImageView& v, uint32_t x, uint32_t y) noexcept {
  const uint32_t p = GetPixel(v, x, y);
  switch (v.bitsPixel) {
    case 4: return p * 17;
    case 8: return p;
    default: return std::max({p & 0xFFu, (p >> 8) & 0xFFu, p >> 16});
  }
}

void WhitenPixel(const ImageView& v, uint32_t x, uint32_t y) noexcept { WhitenSpan(v, y, x, x + 1); }

}  // namespace

BorderLimits BorderLimitsFor(const HUX_IMG_FILTER_PARAM& prm, uint32_t dpiX, uint32_t dpiY) noexcept {
  BorderLimits l;
  l.corner = ToPixels(tuning::BorderCornerTenths(), dpiX);
  l.gap = ToPixels(kGapTenths, dpiY);
  if (prm.verNo >= 9) {
    l.left = ToPixels(prm.bdrRmvlArea[0], dpiX);
    l.top = ToPixels(prm.bdrRmvlArea[1], dpiY);
    l.right = ToPixels(prm.bdrRmvlArea[2], dpiX);
    l.bottom = ToPixels(prm.bdrRmvlArea[3], dpiY);
  } else {
    const int32_t side = tuning::BorderSideTenths();
    l.left = ToPixels(side, dpiX);
    l.top = ToPixels(side, dpiY);
    l.right = ToPixels(side, dpiX);
    l.bottom = ToPixels(tuning::IniFolderKnown() ? tuning::BorderBottomTenths(side) : prm.abrFromBottom, dpiY);
  }
  return l;
}

int32_t RemoveBorder(const ImageView& image, uint8_t blackLevel, uint32_t speck, const BorderLimits& limits) noexcept {
  if (!IsSupportedDepth(image.bitsPixel) || !image.Valid()) return IMG_FLT_ERR_UNSUPPORTED;
  const uint32_t w = image.width, h = image.height;
  if (w == 0 || h == 0) return 0;
  try {
    ImageBuffer mask;
    if (int32_t rc = DarkMask(image, blackLevel, {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)}, &mask);
        rc != 0)
      return rc;
    const ImageView& m = mask.View();
    if (int32_t rc = RemoveSpecks(m, speck, Pixels::Clear); rc != 0) return rc;

    // The page: the bounding rectangle of the paper (as crop detection
    // finds it from the extreme points).
    Profiles p;
    RowProfiles(m, &p);
    Area page{static_cast<int32_t>(w), static_cast<int32_t>(h), 0, 0};
    for (uint32_t y = 0; y < h; ++y) {
      if (p.rowFirst[y] == kNone) continue;
      page.left = std::min(page.left, p.rowFirst[y]);
      page.right = std::max(page.right, p.rowLast[y] + 1);
      page.top = std::min(page.top, static_cast<int32_t>(y));
      page.bottom = static_cast<int32_t>(y) + 1;
    }
    if (!page.Empty()) {
      ClearInterior(m, page, limits);
      RowProfiles(m, &p);
    }
    ColumnProfile(m, page, true, &p.colFirst);
    ColumnProfile(m, page, false, &p.colLast);

    // Whiten outside the paper of every row and every column. Rows without
    // paper (all rows outside the page) go whole; in a column only the
    // rows that have paper are left to do, and only between the page's
    // first and last rows.
    for (uint32_t y = 0; y < h; ++y) {
      if (p.rowFirst[y] == kNone) {
        WhitenSpan(image, y, 0, w);
        continue;
      }
      WhitenSpan(image, y, 0, static_cast<uint32_t>(p.rowFirst[y]));
      WhitenSpan(image, y, static_cast<uint32_t>(p.rowLast[y]) + 1, w);
    }
    auto inRowPaper = [&](uint32_t x, uint32_t y) {
      return p.rowFirst[y] != kNone && static_cast<int32_t>(x) >= p.rowFirst[y] && static_cast<int32_t>(x) <= p.rowLast[y];
    };
    const auto pageTop = static_cast<uint32_t>(std::max(page.top, 0));
    const auto pageBottom = static_cast<uint32_t>(std::clamp(page.bottom, 0, static_cast<int32_t>(h)));
    for (uint32_t x = 0; x < w; ++x) {
      const int32_t first = p.colFirst[x], last = p.colLast[x];
      const uint32_t top = first == kNone ? pageBottom : static_cast<uint32_t>(first);
      for (uint32_t y = pageTop; y < top; ++y)
        if (inRowPaper(x, y)) WhitenPixel(image, x, y);
      if (first == kNone) continue;
      for (uint32_t y = static_cast<uint32_t>(last) + 1; y < pageBottom; ++y)
        if (inRowPaper(x, y)) WhitenPixel(image, x, y);
    }

    // Second pass, grey and colour: the pixel just inside a whitened edge
    // is often half backing, half paper; it goes too when it is lighter
    // than the black level (dark pixels there belong to the page) but
    // nearer to it than to white. In 1 bit there is no such pixel.
    if (image.bitsPixel != 1) {
      const uint32_t mid = (uint32_t{blackLevel} + 255) / 2;
      auto clean = [&](uint32_t x, uint32_t y) {
        const uint32_t level = Level(image, x, y);
        if (level > blackLevel && level <= mid) WhitenPixel(image, x, y);
      };
      for (uint32_t y = 0; y < h; ++y) {
        if (p.rowFirst[y] == kNone) continue;
        if (p.rowFirst[y] > 0) clean(static_cast<uint32_t>(p.rowFirst[y]), y);
        if (static_cast<uint32_t>(p.rowLast[y]) + 1 < w) clean(static_cast<uint32_t>(p.rowLast[y]), y);
      }
      for (uint32_t x = 0; x < w; ++x) {
        if (p.colFirst[x] == kNone) continue;
        if (p.colFirst[x] > 0) clean(x, static_cast<uint32_t>(p.colFirst[x]));
        if (static_cast<uint32_t>(p.colLast[x]) + 1 < h) clean(x, static_cast<uint32_t>(p.colLast[x]));
      }
    }
    return 0;
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
}

}  // namespace imgflt::cleanup
