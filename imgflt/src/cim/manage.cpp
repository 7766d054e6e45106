// The colour management step of the multi-output entry and the colour
// judgement that entry runs before an output.
//
// Per colour entry a 1-bit mask marks the entry's colours; the except
// rectangle is taken out of (or, for extraction, added to) it; for the
// mask and cut-out kinds the mask is cleaned (specks and strokes thinner
// than the precision removed, gaps narrower than it closed) and the boxes
// of its components become the rectangles that are reported and, for the
// mask kind, painted. Painting goes through a pixman region so that
// overlapping rectangles are painted once.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numeric>

#include "cim/cim.h"
#include "deskew/deskew.h"
#include "geometry/geometry.h"
#include "interface/pipeline.h"

namespace imgflt::cim {

namespace {

// The kind bits of mngKind. Convert paints the pixels marked in an entry's mask, and extract
// paints the unmarked ones. Mask paints the component boxes, and cut-out only reports them. The
// bits may be combined.
constexpr uint8_t kBitConvert = 1, kBitExtract = 2, kBitMask = 4, kBitCutOut = 8;
// Bounds checked before any painting: entries per call, source colours per entry (also the bound
// on srcColor indices), rectangles kept per entry, and the bound on dstColor indices.
constexpr size_t kMaxEntries = 8, kMaxColours = 8, kMaxRects = 8, kDstColours = 3;

// Rectangle lists handed out in pOutRect, by data address.
struct RectLists {
  // Guards the map, since lists are made and freed through one shared object.
  std::mutex lock;
  // Maps the locked data pointer handed out in pOutRect to its global handle, so FreeRectList can
  // unlock and free the block from the pointer alone.
  std::map<HUX_RECT*, HGLOBAL> blocks;
};
// A function-local static, so it is built on first use; C++ makes that construction thread-safe.
RectLists& Lists() noexcept {
  static RectLists l;
  return l;
}

// A new locked list of n rectangles; null when memory is short.
HUX_RECT* NewRectList(std::span<const HUX_RECT> rects) noexcept {
  // A moveable block gives no address until it is locked. The lock taken below stays held until
  // FreeRectList, so the pointer stays valid for the caller.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, rects.size() * sizeof(HUX_RECT));
  if (h == nullptr) return nullptr;
  auto* p = static_cast<HUX_RECT*>(GlobalLock(h));
  if (p == nullptr) {
    GlobalFree(h);
    return nullptr;
  }
  // The rectangles are copied in before the block is registered.
  std::memcpy(p, rects.data(), rects.size() * sizeof(HUX_RECT));
  RectLists& l = Lists();
  std::lock_guard<std::mutex> g(l.lock);
  // emplace can throw on allocation. The block is then unlocked and freed, and null is returned,
  // the same as when GlobalAlloc fails.
  try {
    l.blocks.emplace(p, h);
  } catch (...) {
    GlobalUnlock(h);
    GlobalFree(h);
    return nullptr;
  }
  return p;
}

// Pixel from millimetre tenths, (dpi * t + 127) / 254 for the rectangles
// of the record (signed, so negative edges stay left of the image).
int64_t Edge(int32_t tenths, uint32_t dpi) noexcept { return (int64_t{dpi} * tenths + 127) / 254; }

struct Channels {
  int r, b;  // byte offsets of red and blue in a pixel
};
// Only kOrderBGR puts red at byte 2; every other order is read as red at byte 0.
Channels ChannelsOf(const ImageView& v) noexcept {
  return v.orderRGB == kOrderBGR ? Channels{2, 0} : Channels{0, 2};
}

// Sets the mask bits of the pixels in any of the ranges. 0 or 10.
int32_t MarkEntry(const ImageView& img, const ImageView& mask, std::span<const Range> ranges) noexcept {
  RowLister lister;
  // An Init failure is the only way this function returns 10.
  if (!lister.Init(img.width)) return IMG_FLT_ERR_MEMORY;
  const bool bgr = img.orderRGB == kOrderBGR;
  for (uint32_t y = 0; y < img.height; ++y) {
    lister.Row(img.Row(y), bgr, ranges, UINT32_MAX);
    const uint8_t* listed = lister.Listed();
    uint8_t* m = mask.Row(y);
    // Packs eight listed bytes into one mask byte, most significant bit first. For example, with
    // width 10 the second mask byte (x = 8) gets pixels 8 and 9 in bits 7 and 6.
    for (uint32_t x = 0; x < img.width; x += 8) {
      uint64_t word;
      std::memcpy(&word, listed + x, 8);  // the lister keeps 8 zero bytes past the row
      uint32_t byte = 0;
      // Eight zero listed bytes give a zero mask byte without the per-pixel loop.
      if (word != 0)
        for (uint32_t k = 0; k < 8 && x + k < img.width; ++k) byte |= uint32_t{listed[x + k]} << (7 - k);
      // Bits past the width are never set, so the padding of the last byte stays clear.
      m[x >> 3] = static_cast<uint8_t>(byte);
    }
  }
  return 0;
}

// Flips every used byte of each row, then clears the bits past the width again. For example, with
// width 10 the tail is 2, and 0xFF00 >> 2 = 0x3FC0, whose low byte 0xC0 keeps only pixels 8 and 9.
void InvertMask(const ImageView& mask) noexcept {
  const size_t used = mask.UsedRowBytes();
  const uint32_t tail = mask.width % 8;
  for (uint32_t y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.Row(y);
    for (size_t b = 0; b < used; ++b) row[b] = static_cast<uint8_t>(~row[b]);
    if (tail != 0) row[used - 1] = static_cast<uint8_t>(row[used - 1] & (0xFF00u >> tail));
  }
}

// Sets or clears the bits of [x0, x1) x [y0, y1). Nothing happens when x0 >= x1 or y0 >= y1, and
// the caller must keep the bounds inside the mask.
void SetMaskRect(const ImageView& mask, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, bool set) noexcept {
  for (uint32_t y = y0; y < y1; ++y) {
    uint8_t* row = mask.Row(y);
    for (uint32_t x = x0; x < x1; ++x) {
      const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>(set ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
    }
  }
}

// Writes the three bytes in array order; the caller has already placed red and blue by the image's
// channel order.
void Paint(uint8_t* p, const uint8_t colour[3]) noexcept {
  p[0] = colour[0];
  p[1] = colour[1];
  p[2] = colour[2];
}

// Value snapped to a nearby integer before truncation, so that cos(90°)
// of about 6e-17 does not turn -10 into -9.
int32_t Truncate(double v) noexcept {
  const double r = std::nearbyint(v);
  // Values more than 1e-9 from an integer truncate toward zero, so -9.7 gives -9.
  return static_cast<int32_t>(std::fabs(v - r) < 1e-9 ? r : std::trunc(v));
}

}  // namespace

// A non-negative offset grows both edges, clipped to [0, limit]. A negative one shrinks each edge
// by -offset, unless the width would then be at most minimum; in that case each edge moves by half
// the excess over minimum, and never outward. For example, with lo 10, hi 50 and minimum 20:
// offset -5 gives 15..45, while offset -12 gives shrink (40 - 20) / 2 = 10, so 20..40.
void WidenBox(int32_t* lo, int32_t* hi, int32_t offset, int32_t minimum, int32_t limit) noexcept {
  if (offset >= 0) {
    *lo = std::max(*lo - offset, 0);
    *hi = std::min(*hi + offset, limit);
    return;
  }
  const int32_t width = *hi - *lo;
  if (width + 2 * offset <= minimum) {
    const int32_t shrink = std::max((width - minimum) / 2, 0);
    *lo += shrink;
    *hi -= shrink;
  } else {
    *lo -= offset;
    *hi += offset;
  }
}

// angle is in hundredths of a degree (18000 is pi). The box's inclusive corners and the image
// corners (0,0) and (w-1,h-1) are turned, and the smaller turned image coordinates become the
// origin. For example, at 9000 on a 100x50 image, (10,20,30,40) gives a = (20,-10), b = (39,-29),
// dx 0 and dy -99, so the result is (20,70,40,90).
HUX_RECT MapForRotation(const HUX_RECT& r, uint32_t angle, uint32_t width, uint32_t height) noexcept {
  const double theta = angle / 18000.0 * M_PI;
  const double c = std::cos(theta), s = std::sin(theta);
  auto turn = [&](double x, double y, int32_t* ox, int32_t* oy) {
    *ox = Truncate(x * c + y * s);
    *oy = Truncate(y * c - x * s);
  };
  int32_t ax, ay, bx, by, ix0, iy0, ix1, iy1;
  turn(r.left, r.top, &ax, &ay);
  turn(r.right - 1, r.bottom - 1, &bx, &by);
  turn(0, 0, &ix0, &iy0);
  turn(double(width) - 1, double(height) - 1, &ix1, &iy1);
  const int32_t dx = std::min(ix0, ix1), dy = std::min(iy0, iy1);
  return {std::min(ax, bx) - dx, std::min(ay, by) - dy, std::max(ax, bx) + 1 - dx, std::max(ay, by) + 1 - dy};
}

// Returns the bounding boxes of the 8-connected marked components that are at least minW x minH.
// The boxes are sorted by bottom edge and then by left edge, and no box is contained in another.
// Returns 0, or 10 when any allocation throws.
int32_t ComponentBoxes(const ImageView& mask, int32_t minW, int32_t minH, std::vector<HUX_RECT>* boxes) noexcept {
  // Runs of set pixels, united across rows with the eight-neighbour rule.
  struct Run {
    int32_t x0, x1, y;  // x1 inclusive
  };
  try {
    std::vector<Run> runs;
    std::vector<int32_t> parent;
    std::vector<int32_t> rowStart{0};
    for (uint32_t y = 0; y < mask.height; ++y) {
      const uint8_t* row = mask.Row(y);
      for (uint32_t x = 0; x < mask.width;) {
        const uint8_t byte = row[x >> 3];
        // Whole zero bytes are skipped only from a byte boundary; a run's end may leave x in
        // mid-byte.
        if ((x & 7) == 0 && byte == 0) {
          x += 8;
          continue;
        }
        if (!((byte >> (7 - (x & 7))) & 1)) {
          ++x;
          continue;
        }
        const uint32_t start = x;
        while (x < mask.width && ((row[x >> 3] >> (7 - (x & 7))) & 1)) ++x;
        runs.push_back({static_cast<int32_t>(start), static_cast<int32_t>(x) - 1, static_cast<int32_t>(y)});
        // Each run starts as its own set in the union-find.
        parent.push_back(static_cast<int32_t>(parent.size()));
      }
      // Runs of row y are the indices rowStart[y] up to rowStart[y+1], so the vector holds height
      // + 1 entries.
      rowStart.push_back(static_cast<int32_t>(runs.size()));
    }
    auto find = [&](int32_t i) {
      // Path halving: each step points a node at its grandparent, which keeps later finds short.
      while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
      }
      return i;
    };
    for (uint32_t y = 1; y < mask.height; ++y) {
      int32_t a = rowStart[y - 1], aEnd = rowStart[y];
      for (int32_t b = rowStart[y]; b < rowStart[y + 1]; ++b) {
        const Run& rb = runs[static_cast<size_t>(b)];
        while (a < aEnd && runs[static_cast<size_t>(a)].x1 + 1 < rb.x0) ++a;
        for (int32_t k = a; k < aEnd && runs[static_cast<size_t>(k)].x0 <= rb.x1 + 1; ++k) {
          const int32_t ra = find(k), rr = find(b);
          // The smaller root becomes the parent, so the join does not depend on the order in which
          // runs are compared.
          if (ra != rr) parent[static_cast<size_t>(std::max(ra, rr))] = std::min(ra, rr);
        }
      }
    }
    std::map<int32_t, HUX_RECT> comps;
    for (size_t i = 0; i < runs.size(); ++i) {
      const Run& r = runs[i];
      // Runs are numbered in row order, so the first run seen for a root fixes the box's top.
      // Later runs only widen it and move its bottom down.
      auto [it, fresh] = comps.try_emplace(find(static_cast<int32_t>(i)), HUX_RECT{r.x0, r.y, r.x1 + 1, r.y + 1});
      if (!fresh) {
        HUX_RECT& b = it->second;
        b.left = std::min(b.left, r.x0);
        b.right = std::max(b.right, r.x1 + 1);
        b.bottom = std::max(b.bottom, r.y + 1);
      }
    }
    std::vector<HUX_RECT> finished;
    for (const auto& [root, b] : comps)
      if (b.right - b.left >= minW && b.bottom - b.top >= minH) finished.push_back(b);
    std::stable_sort(finished.begin(), finished.end(), [](const HUX_RECT& p, const HUX_RECT& q) {
      return p.bottom != q.bottom ? p.bottom < q.bottom : p.left < q.left;
    });
    auto inside = [](const HUX_RECT& a, const HUX_RECT& b) {
      return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    };
    boxes->clear();
    for (const HUX_RECT& b : finished) {
      // A box inside one already kept is dropped. Kept boxes inside the new one are removed before
      // it is appended.
      if (std::any_of(boxes->begin(), boxes->end(), [&](const HUX_RECT& l) { return inside(b, l); })) continue;
      std::erase_if(*boxes, [&](const HUX_RECT& l) { return inside(l, b); });
      boxes->push_back(b);
    }
    return 0;
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
}

// Returns false, and frees nothing, for a pointer NewRectList did not hand out or one that was
// already freed.
bool FreeRectList(HUX_RECT* list) noexcept {
  RectLists& l = Lists();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.blocks.find(list);
  if (it == l.blocks.end()) return false;
  GlobalUnlock(it->second);
  GlobalFree(it->second);
  l.blocks.erase(it);
  return true;
}

// Every entry and colour index is checked before the first entry runs, so a bad record returns 12
// with the image unchanged. Each entry then builds its own mask, applies the except rectangle,
// cleans the mask, paints, and reports boxes.
int32_t ColorManagementStep(HUX_IMG_INF& img, CIM_INFO& cim, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  if (cim.mngKind == COLOR_NONE || cim.dstClrIndexInfoNum == 0) return 0;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView& v = current.View();
  if (v.bitsPixel != 24) return IMG_FLT_ERR_UNSUPPORTED;
  const size_t entries = cim.dstClrIndexInfoNum;
  if (entries > kMaxEntries) return IMG_FLT_ERR_UNSUPPORTED;
  for (size_t i = 0; i < entries; ++i) {
    const CIM_CLR_INDEX_INFO& e = cim.dstClrIndexInfo[i];
    if (e.srcClrIndexNum > kMaxColours || e.dstClrIndexNo >= kDstColours) return IMG_FLT_ERR_UNSUPPORTED;
    for (size_t k = 0; k < e.srcClrIndexNum; ++k)
      if (e.srcClrIndexNo[k] >= kMaxColours) return IMG_FLT_ERR_UNSUPPORTED;
  }

  const uint8_t kind = cim.mngKind;
  // The record values are tenths of a millimetre, using the low 16 bits, rounded to pixels. For
  // example, at 300 dpi a minWidth of 50 gives 15127 / 254 = 59. The precision uses dpiX for both
  // directions.
  const auto w0 = static_cast<uint16_t>((uint64_t{v.dpiX} * (cim.areaRecInfo.minWidth & 0xFFFF) + 127) / 254);
  const auto h0 = static_cast<uint16_t>((uint64_t{v.dpiY} * (cim.areaRecInfo.minHeight & 0xFFFF) + 127) / 254);
  const int32_t dx = TenthsMmToPixels(cim.areaRecInfo.offsetHor, v.dpiX);
  const int32_t dy = TenthsMmToPixels(cim.areaRecInfo.offsetVer, v.dpiY);
  const auto precision = static_cast<uint32_t>((uint64_t{v.dpiX} * (cim.areaRecInfo.precision & 0xFFFF) + 127) / 254);
  const uint32_t angle = RotationAngle(prm);
  const Channels ch = ChannelsOf(v);

  for (size_t i = 0; i < entries; ++i) {
    const CIM_CLR_INDEX_INFO& e = cim.dstClrIndexInfo[i];
    ImageView format = v;
    format.bitsPixel = 1;
    // A fresh 1-bit scratch mask per entry, sized like the image and sharing its other format
    // fields.
    ImageBuffer maskBuffer = ImageBuffer::Create(ImageBuffer::Storage::Scratch, format, v.width, v.height);
    if (!maskBuffer) return IMG_FLT_ERR_MEMORY;
    const ImageView& mask = maskBuffer.View();
    Range ranges[kMaxColours];
    for (size_t k = 0; k < e.srcClrIndexNum; ++k) ranges[k] = FromCim(cim.srcColor[e.srcClrIndexNo[k]]);
    if (int32_t rc = MarkEntry(v, mask, std::span<const Range>(ranges, e.srcClrIndexNum)); rc != 0) return rc;

    if ((kind & (kBitConvert | kBitExtract | kBitMask | kBitCutOut)) != 0) {
      const auto clip = [](int64_t p, uint32_t limit) {
        return static_cast<uint32_t>(std::clamp<int64_t>(p, 0, limit));
      };
      const HUX_RECT& r = cim.exceptRect;
      // The rectangle is rounded and clamped to the image. With extract its bits are set,
      // otherwise cleared. Either way, when only one of convert and extract is on, painting skips
      // the rectangle.
      SetMaskRect(mask, clip(Edge(r.left, v.dpiX), v.width), clip(Edge(r.top, v.dpiY), v.height),
                  clip(Edge(r.right, v.dpiX), v.width), clip(Edge(r.bottom, v.dpiY), v.height),
                  (kind & kBitExtract) != 0);
    }
    const bool rects = (kind & (kBitMask | kBitCutOut)) != 0;
    // Cleaning only matters for the box kinds. The first pair of passes works on the inverted
    // mask, and the second on the mask in its own polarity, which it ends in.
    if (rects && precision != 0) {
      const uint32_t band = precision + v.height / 2;
      InvertMask(mask);
      deskew::CloseRowGaps(mask, precision);
      deskew::CloseColumnGaps(mask, precision, band);
      InvertMask(mask);
      deskew::CloseRowGaps(mask, precision);
      deskew::CloseColumnGaps(mask, precision, band);
    }
    const CIM_HSV_COLOR& dst = cim.dstColor[e.dstClrIndexNo];
    const Rgb rgb = HsvToRgb(dst.H, dst.S, dst.V);
    uint8_t colour[3];
    // Green is always byte 1; red and blue follow the image's channel order.
    colour[ch.r] = rgb.r;
    colour[1] = rgb.g;
    colour[ch.b] = rgb.b;

    if ((kind & (kBitConvert | kBitExtract)) != 0) {
      const bool paintSet = (kind & kBitConvert) != 0, paintClear = (kind & kBitExtract) != 0;
      // Whole mask bytes that ask for nothing are skipped.
      const uint8_t idle = paintSet ? 0x00 : 0xFF;
      for (uint32_t y = 0; y < v.height; ++y) {
        const uint8_t* m = mask.Row(y);
        uint8_t* row = v.Row(y);
        for (uint32_t x = 0; x < v.width; x += 8) {
          if (m[x >> 3] == idle && !(paintSet && paintClear)) continue;
          for (uint32_t k = x; k < x + 8 && k < v.width; ++k) {
            const bool set = (m[k >> 3] >> (7 - (k & 7))) & 1;
            if (set ? paintSet : paintClear) Paint(row + size_t{k} * 3, colour);
          }
        }
      }
    }
    if (rects) {
      std::vector<HUX_RECT> boxes;
      if (int32_t rc = ComponentBoxes(mask, w0, h0, &boxes); rc != 0) return rc;
      // At most eight boxes are kept, the first ones in the bottom-then-left order.
      if (boxes.size() > kMaxRects) boxes.resize(kMaxRects);
      for (HUX_RECT& b : boxes) {
        // The offsets dx and dy widen or shrink each box, with the minimum size as the floor for
        // shrinking.
        WidenBox(&b.left, &b.right, dx, w0, static_cast<int32_t>(v.width));
        WidenBox(&b.top, &b.bottom, dy, h0, static_cast<int32_t>(v.height));
      }
      if ((kind & kBitMask) != 0 && !boxes.empty()) {
        pixman_box32_t pb[kMaxRects];
        for (size_t k = 0; k < boxes.size(); ++k) pb[k] = {boxes[k].left, boxes[k].top, boxes[k].right, boxes[k].bottom};
        pixman_region32_t region, clipped;
        // The region joins overlapping boxes into disjoint bands, so each pixel is painted once.
        // The intersection keeps every band inside the image.
        pixman_region32_init_rects(&region, pb, static_cast<int>(boxes.size()));
        pixman_region32_init(&clipped);
        pixman_region32_intersect_rect(&clipped, &region, 0, 0, v.width, v.height);
        int n = 0;
        const pixman_box32_t* parts = pixman_region32_rectangles(&clipped, &n);
        for (int k = 0; k < n; ++k)
          for (int32_t y = parts[k].y1; y < parts[k].y2; ++y) {
            uint8_t* p = v.Row(static_cast<uint32_t>(y)) + size_t(parts[k].x1) * 3;
            for (int32_t x = parts[k].x1; x < parts[k].x2; ++x, p += 3) Paint(p, colour);
          }
        pixman_region32_fini(&clipped);
        pixman_region32_fini(&region);
      }
      // Painting used image coordinates; only the reported boxes are mapped into the rotated
      // frame.
      if (angle != 0)
        for (HUX_RECT& b : boxes) b = MapForRotation(b, angle, v.width, v.height);
      cim.outRectNum = static_cast<uint32_t>(boxes.size());
      if (!boxes.empty()) {
        HUX_RECT* list = NewRectList(boxes);
        // The image is already painted when this fails, but the count is reset so no list is
        // reported.
        if (list == nullptr) {
          cim.outRectNum = 0;
          return IMG_FLT_ERR_UNSUPPORTED;
        }
        // A later entry's list replaces an earlier one, which is freed.
        if (cim.pOutRect != nullptr) FreeRectList(cim.pOutRect);
        cim.pOutRect = list;
      }
    }
  }
  return 0;
}

// Returns the index among the first n entries whose judging colour covers the most pixels of
// judgeRect, or -1. A pixel counts only for the first range that holds it. Ties go to the lower
// index.
int32_t JudgeColour(const HUX_IMG_INF& inf, const CIM_INFO& cim) noexcept {
  HUX_IMG_INF img = inf;
  geometry::CurrentImage current;
  if (current.Open(img) != 0 || current.View().bitsPixel != 24) return -1;
  const ImageView& v = current.View();
  const size_t n = std::min<size_t>(cim.dstClrIndexInfoNum, kMaxEntries);
  // No entries means no judgement.
  if (n == 0) return -1;
  Range ranges[kMaxEntries];
  for (size_t j = 0; j < n; ++j) {
    // Indices are checked as they are read, so the first bad one ends the judgement with -1.
    if (cim.jdgClrIndexNo[j] >= kMaxColours) return -1;
    ranges[j] = FromCim(cim.srcColor[cim.jdgClrIndexNo[j]]);
  }
  const HUX_RECT& r = cim.judgeRect;
  auto at = [](int32_t t, uint32_t dpi, uint32_t limit) {
    // Unlike Edge, this conversion truncates instead of rounding, then clamps to the image.
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{dpi} * t / 254, 0, limit));
  };
  const uint32_t x0 = at(r.left, v.dpiX, v.width), y0 = at(r.top, v.dpiY, v.height);
  // A zero right or bottom edge stands for the image's own edge.
  const uint32_t x1 = r.right == 0 ? v.width : at(r.right, v.dpiX, v.width);
  const uint32_t y1 = r.bottom == 0 ? v.height : at(r.bottom, v.dpiY, v.height);
  const Channels ch = ChannelsOf(v);
  uint64_t counts[kMaxEntries] = {};
  for (uint32_t y = y0; y < y1; ++y) {
    const uint8_t* p = v.Row(y) + size_t{x0} * 3;
    for (uint32_t x = x0; x < x1; ++x, p += 3)
      for (size_t j = 0; j < n; ++j)
        if (InRange(p[ch.r], p[1], p[ch.b], ranges[j])) {
          ++counts[j];
          break;
        }
  }
  size_t best = 0;
  for (size_t j = 1; j < n; ++j)
    if (counts[j] > counts[best]) best = j;
  uint64_t second = 0;
  for (size_t j = 0; j < n; ++j)
    if (j != best) second = std::max(second, counts[j]);
  // The winner needs at least jdgValidPixel pixels and a lead of jdgDiffPixel1st2nd over the
  // runner-up. For example, counts {500, 300} with limits 100 and 150 give 0, but with a
  // difference limit of 250 the result is -1.
  if (counts[best] < cim.jdgValidPixel || counts[best] - second < cim.jdgDiffPixel1st2nd) return -1;
  return static_cast<int32_t>(best);
}

}  // namespace imgflt::cim
