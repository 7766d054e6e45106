// Several documents on one scan: GetMultiCrop finds their outlines on the
// working image of the deskew family and keeps each as a pixman region;
// CropFromMulti cuts one out; DeleteMultiCrop releases a list.
//
// The search: the backing is set in the working image; after the clean-up
// the documents are set instead. The first set pixel in raster order
// starts an outline, traced with the radial sweep of the eight neighbours
// until the start pixel is left again towards the second outline point
// (so a one-pixel-wide neck does not end the trace early). The polygon
// of the outline, filled by the even-odd rule with its own points added,
// is cleared from the working image; outlines smaller than 10 mm are
// specks, larger ones become documents. Clearing only ever removes set
// pixels behind the scan position, so the scan goes on from where the
// outline started instead of from the top: the order is the same.
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include "deskew/deskew.h"
#include "geometry/geometry.h"
#include "interface/descriptor.h"
#include "duplex/duplex.h"

struct HUX_REGION_ {
  pixman_region32_t region;
};

namespace imgflt::duplex {

namespace {

constexpr int32_t kMinDocumentTenths = 100;  // smaller outlines are specks
constexpr int32_t kClosingTenths = 15;       // gaps closed in the clean-up

// Regions and region arrays the library made and has not deleted yet:
// a list it did not make is refused, never freed.
struct Registry {
  std::mutex lock;
  std::set<HRGN> regions;
  std::map<HRGN*, uint32_t> arrays;  // array -> entries
};
Registry& Known() noexcept {
  static Registry r;
  return r;
}

void DestroyRegion(HRGN r) noexcept {
  pixman_region32_fini(&r->region);
  delete r;
}

constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};  // E SE S SW W NW N NE (clockwise, y down)
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

bool IsSet(const ImageView& v, int32_t x, int32_t y) noexcept {
  if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= v.width || static_cast<uint32_t>(y) >= v.height) return false;
  return (v.Row(static_cast<uint32_t>(y))[x >> 3] >> (7 - (x & 7))) & 1;
}

// First set pixel at or after (x, y) in raster order; false when none.
bool NextSet(const ImageView& v, uint32_t* px, uint32_t* py) noexcept {
  uint32_t x = *px;
  for (uint32_t y = *py; y < v.height; ++y, x = 0) {
    const uint8_t* row = v.Row(y);
    const uint32_t bytes = static_cast<uint32_t>(v.UsedRowBytes());
    for (uint32_t b = x >> 3; b < bytes; ++b) {
      uint8_t byte = row[b];
      if (b == x >> 3) byte = static_cast<uint8_t>(byte & (0xFFu >> (x & 7)));
      if (byte == 0) continue;
      const uint32_t found = b * 8 + static_cast<uint32_t>(__builtin_clz(byte) - 24);
      if (found >= v.width) break;
      *px = found;
      *py = y;
      return true;
    }
  }
  return false;
}

void ClearSpans(const ImageView& v, std::span<const Span> spans) noexcept {
  for (const Span& s : spans) {
    uint8_t* row = v.Row(static_cast<uint32_t>(s.y));
    for (int32_t x = s.x0; x <= s.x1; ++x) row[x >> 3] = static_cast<uint8_t>(row[x >> 3] & ~(0x80u >> (x & 7)));
  }
}

// Drops outline points that lie on one border edge between two neighbours
// on the same edge: the polygon still follows the border, corners
// included, with fewer points.
void TrimBorderRuns(std::vector<Point>& pts, uint32_t w, uint32_t h) {
  const auto right = static_cast<int32_t>(w) - 1, bottom = static_cast<int32_t>(h) - 1;
  auto sameEdge = [&](const Point& a, const Point& b, const Point& c) {
    return (a.x == 0 && b.x == 0 && c.x == 0) || (a.y == 0 && b.y == 0 && c.y == 0) ||
           (a.x == right && b.x == right && c.x == right) || (a.y == bottom && b.y == bottom && c.y == bottom);
  };
  std::vector<Point> kept;
  kept.reserve(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    const bool inner = i > 0 && i + 1 < pts.size() && sameEdge(pts[i - 1], pts[i], pts[i + 1]);
    if (!inner) kept.push_back(pts[i]);
  }
  pts.swap(kept);
}

// The region of a set of spans (flipped vertically within `height` when
// asked); null when pixman cannot make it.
HRGN MakeRegion(std::span<const Span> spans, bool flip, uint32_t height) noexcept {
  std::vector<pixman_box32_t> boxes;
  try {
    boxes.reserve(spans.size());
  } catch (...) {
    return nullptr;
  }
  for (const Span& s : spans) {
    const int32_t y = flip ? static_cast<int32_t>(height) - 1 - s.y : s.y;
    boxes.push_back({s.x0, y, s.x1 + 1, y + 1});
  }
  auto* r = new (std::nothrow) HUX_REGION_;
  if (r == nullptr) return nullptr;
  if (!pixman_region32_init_rects(&r->region, boxes.data(), static_cast<int>(boxes.size()))) {
    pixman_region32_fini(&r->region);
    delete r;
    return nullptr;
  }
  return r;
}

struct ScaledBox {
  uint32_t left, top, right, bottom;
};

// A box in detection coordinates scaled to an image, rounded and clamped,
// and turned into memory rows when the image's rows are turned over.
ScaledBox ScaleBox(const pixman_box32_t& b, const MULTI_CROP_INF& info, const HUX_IMG_INF& img) noexcept {
  auto sx = [&](int32_t v) {
    const int64_t s = (int64_t{std::max(v, 0)} * img.dwWidth * 2 + info.width) / (2 * int64_t{info.width});
    return static_cast<uint32_t>(std::min<int64_t>(s, img.dwWidth));
  };
  auto sy = [&](int32_t v) {
    const int64_t s = (int64_t{std::max(v, 0)} * img.dwHeight * 2 + info.height) / (2 * int64_t{info.height});
    return static_cast<uint32_t>(std::min<int64_t>(s, img.dwHeight));
  };
  ScaledBox r{sx(b.x1), sy(b.y1), sx(b.x2), sy(b.y2)};
  if (img.dataUpDown == IMG_FLT_UPDOWN_TURNOVER) r = {r.left, img.dwHeight - r.bottom, r.right, img.dwHeight - r.top};
  return r;
}

}  // namespace

bool TraceOutline(const ImageView& bits, Point start, size_t maxPoints, std::vector<Point>* outline) noexcept {
  try {
    outline->clear();
    outline->reserve(256);
    outline->push_back(start);
    Point c = start;
    int search = 5;  // the start's west neighbour is clear: sweep from north-west
    Point second{};
    for (;;) {
      int found = -1;
      for (int k = 0; k < 8; ++k) {
        const int d = (search + k) % 8;
        if (IsSet(bits, c.x + kDx[d], c.y + kDy[d])) {
          found = d;
          break;
        }
      }
      if (found < 0) return true;  // a single pixel
      const Point n{c.x + kDx[found], c.y + kDy[found]};
      if (outline->size() == 1 && c == start) {
        second = n;
      } else if (c == start && n == second) {
        outline->pop_back();  // the start again, already the first point
        return true;
      }
      if (outline->size() >= maxPoints) return false;
      if (outline->size() == outline->capacity()) outline->reserve(outline->size() + 256);
      outline->push_back(n);
      c = n;
      search = (found + 5) % 8;
    }
  } catch (...) {
    return false;
  }
}

std::vector<Span> PolygonSpans(std::span<const Point> poly, uint32_t width, uint32_t height) {
  std::vector<Span> spans;
  if (poly.empty() || width == 0 || height == 0) return spans;
  int32_t top = poly[0].y, bottom = poly[0].y;
  for (const Point& p : poly) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const size_t rows = static_cast<size_t>(bottom - top + 1);
  // Edge crossings by the half-open rule (an edge counts on the rows from
  // its upper end to just above its lower end), paired even-odd.
  std::vector<std::vector<int32_t>> crossings(rows);
  std::vector<std::vector<std::pair<int32_t, int32_t>>> intervals(rows);
  for (size_t i = 0; i < poly.size(); ++i) {
    const Point a = poly[i], b = poly[(i + 1) % poly.size()];
    if (a.y == b.y) {
      // A level edge belongs to the polygon: no crossing, a span.
      intervals[static_cast<size_t>(a.y - top)].push_back({std::min(a.x, b.x), std::max(a.x, b.x)});
      continue;
    }
    const Point lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
    for (int32_t y = lo.y; y < hi.y; ++y) {
      const int64_t num = int64_t{hi.x - lo.x} * (y - lo.y);
      const int64_t den = hi.y - lo.y;
      const int32_t x = lo.x + static_cast<int32_t>((2 * num + (num >= 0 ? den : -den)) / (2 * den));
      crossings[static_cast<size_t>(y - top)].push_back(x);
    }
  }
  // The outline's own pixels belong to it as well.
  for (const Point& p : poly) intervals[static_cast<size_t>(p.y - top)].push_back({p.x, p.x});
  for (size_t r = 0; r < rows; ++r) {
    std::vector<int32_t>& c = crossings[r];
    std::sort(c.begin(), c.end());
    for (size_t k = 0; k + 1 < c.size(); k += 2) intervals[r].push_back({c[k], c[k + 1]});
    auto& iv = intervals[r];
    std::sort(iv.begin(), iv.end());
    const int32_t y = top + static_cast<int32_t>(r);
    if (y < 0 || y >= static_cast<int32_t>(height)) continue;
    for (size_t k = 0; k < iv.size();) {
      int32_t x0 = iv[k].first, x1 = iv[k].second;
      size_t m = k + 1;
      while (m < iv.size() && iv[m].first <= x1 + 1) x1 = std::max(x1, iv[m++].second);
      k = m;
      x0 = std::max(x0, 0);
      x1 = std::min(x1, static_cast<int32_t>(width) - 1);
      if (x0 <= x1) spans.push_back({y, x0, x1});
    }
  }
  return spans;
}

bool RegionBox(HRGN region, HUX_RECT* box) noexcept {
  Registry& k = Known();
  std::lock_guard<std::mutex> g(k.lock);
  if (region == nullptr || k.regions.count(region) == 0) return false;
  const pixman_box32_t* e = pixman_region32_extents(&region->region);
  *box = {e->x1, e->y1, e->x2, e->y2};
  return true;
}

int32_t DeleteMultiCrop(MULTI_CROP_INF* info) noexcept {
  if (info == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  int32_t rc = 0;
  if (info->regions != nullptr) {
    Registry& k = Known();
    std::lock_guard<std::mutex> g(k.lock);
    auto array = k.arrays.find(info->regions);
    if (array == k.arrays.end()) {
      rc = IMG_FLT_ERR_REGION;  // not ours: neither read nor freed
    } else {
      const uint32_t n = std::min(info->count, array->second);
      for (uint32_t i = 0; i < n; ++i) {
        HRGN r = info->regions[i];
        if (k.regions.erase(r) == 1) {
          DestroyRegion(r);
        } else {
          rc = IMG_FLT_ERR_REGION;
        }
      }
      delete[] info->regions;
      k.arrays.erase(array);
    }
  }
  info->count = 0;
  info->regions = nullptr;
  return rc;
}

namespace {

// The outlines found so far; released unless handed to the caller's list.
class OutlineList {
 public:
  OutlineList() = default;
  OutlineList(const OutlineList&) = delete;
  OutlineList& operator=(const OutlineList&) = delete;
  ~OutlineList() {
    for (HRGN r : regions_) DestroyRegion(r);
  }
  bool Add(HRGN r) noexcept {
    try {
      regions_.push_back(r);
      return true;
    } catch (...) {
      DestroyRegion(r);
      return false;
    }
  }
  // Moves the regions into a registered array in the caller's list.
  bool HandOver(MULTI_CROP_INF* info) noexcept {
    if (regions_.empty()) return true;
    auto* array = new (std::nothrow) HRGN[regions_.size()];
    if (array == nullptr) return false;
    Registry& k = Known();
    std::lock_guard<std::mutex> g(k.lock);
    try {
      for (HRGN r : regions_) k.regions.insert(r);
      k.arrays.emplace(array, static_cast<uint32_t>(regions_.size()));
    } catch (...) {
      for (HRGN r : regions_) k.regions.erase(r);
      delete[] array;
      return false;
    }
    std::copy(regions_.begin(), regions_.end(), array);
    info->regions = array;
    info->count = static_cast<uint32_t>(regions_.size());
    regions_.clear();
    return true;
  }

 private:
  std::vector<HRGN> regions_;
};

}  // namespace

int32_t GetMultiCrop(const HUX_IMG_INF& inf, const HUX_IMG_FILTER_PARAM& prm, MULTI_CROP_INF* info) noexcept {
  (void)DeleteMultiCrop(info);  // a list we did not make is dropped, not freed
  info->width = info->height = 0;
  HUX_IMG_INF img = inf;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  deskew::WorkingOptions options;
  options.blackLevel = prm.blackLevel;
  options.wLineLoc = prm.wLineLoc;
  options.wLineWidth = prm.wLineWidth;
  deskew::WorkingImage wi;
  if (int32_t rc = deskew::BuildWorkingImage(current.View(), options, &wi); rc != 0) return rc;
  current.Close();
  const ImageView& v = wi.bits.View();
  const auto gap = static_cast<uint32_t>(std::max(TenthsMmToPixels(kClosingTenths, v.dpiX), 0));
  // The two bands overlap by more than a gap, so no gap escapes at the middle.
  const uint32_t band = v.height - v.height / 2 + gap + 1;
  // Paper slivers in the backing go, then the documents become the set
  // pixels and their small gaps are closed.
  deskew::CloseColumnGaps(v, gap, band);
  const size_t used = v.UsedRowBytes();
  const uint32_t tailBits = (v.width % 8);
  for (uint32_t y = 0; y < v.height; ++y) {
    uint8_t* row = v.Row(y);
    for (size_t b = 0; b < used; ++b) row[b] = static_cast<uint8_t>(~row[b]);
    if (tailBits != 0) row[used - 1] = static_cast<uint8_t>(row[used - 1] & (0xFF00u >> tailBits));
  }
  deskew::CloseRowGaps(v, gap);
  deskew::CloseColumnGaps(v, gap, band);

  const int32_t minW = TenthsMmToPixels(kMinDocumentTenths, v.dpiX);
  const int32_t minH = TenthsMmToPixels(kMinDocumentTenths, v.dpiY);
  const bool flip = inf.dataUpDown == IMG_FLT_UPDOWN_TURNOVER;
  OutlineList found;
  std::vector<Point> outline;
  uint32_t sx = 0, sy = 0;
  try {
    while (NextSet(v, &sx, &sy)) {
      const Point start{static_cast<int32_t>(sx), static_cast<int32_t>(sy)};
      if (!TraceOutline(v, start, kMaxOutlinePoints, &outline)) return IMG_FLT_ERR_REGION;
      for (const Point& p : outline) ClearSpans(v, std::array<Span, 1>{Span{p.y, p.x, p.x}});
      int32_t x0 = start.x, x1 = start.x, y0 = start.y, y1 = start.y;
      for (const Point& p : outline) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
      }
      TrimBorderRuns(outline, v.width, v.height);
      const std::vector<Span> spans = PolygonSpans(outline, v.width, v.height);
      ClearSpans(v, spans);
      if (x1 - x0 < minW || y1 - y0 < minH) continue;
      HRGN r = MakeRegion(spans, flip, v.height);
      if (r == nullptr || !found.Add(r)) return IMG_FLT_ERR_REGION;
    }
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  if (!found.HandOver(info)) return IMG_FLT_ERR_REGION;
  info->width = v.width;
  info->height = v.height;
  return 0;
}

int32_t CropFromMulti(const HUX_IMG_INF& inf, const MULTI_CROP_INF& info, HUX_IMG_INF* out,
                      uint32_t index) noexcept {
  if (index >= info.count) return IMG_FLT_ERR_MULTICROP_INDEX;
  if (info.width == 0 || info.height == 0) return IMG_FLT_ERR_REGION;
  // Boxes of every document, read while the list is known to be ours.
  std::vector<std::vector<pixman_box32_t>> rects;
  pixman_box32_t own{};
  {
    Registry& k = Known();
    std::lock_guard<std::mutex> g(k.lock);
    auto array = k.arrays.find(info.regions);
    if (array == k.arrays.end() || index >= array->second) return IMG_FLT_ERR_REGION;
    const uint32_t n = std::min(info.count, array->second);
    try {
      rects.resize(n);
      for (uint32_t i = 0; i < n; ++i) {
        HRGN r = info.regions[i];
        if (k.regions.count(r) == 0) return IMG_FLT_ERR_REGION;
        if (i == index) own = *pixman_region32_extents(&r->region);
        int count = 0;
        const pixman_box32_t* b = pixman_region32_rectangles(&r->region, &count);
        if (i != index) rects[i].assign(b, b + count);
      }
    } catch (...) {
      return IMG_FLT_ERR_MEMORY;
    }
  }
  HUX_IMG_INF img = inf;
  if (CheckDescriptor(img) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView& v = current.View();
  ScaledBox box = ScaleBox(own, info, img);
  if (box.right <= box.left) box.right = std::min(box.left + 1, v.width), box.left = box.right - 1;
  if (box.bottom <= box.top) box.bottom = std::min(box.top + 1, v.height), box.top = box.bottom - 1;
  const uint32_t w = box.right - box.left, h = box.bottom - box.top;
  const uint32_t prefix = img.dataDIB == IMG_FLT_ON ? DibPrefixBytes(v.bitsPixel) : 0;
  ImageBuffer result = ImageBuffer::Create(ImageBuffer::Storage::Global, v, w, h, prefix, true);
  if (!result) return IMG_FLT_ERR_MEMORY;
  const ImageView& o = result.View();
  const uint32_t bits = v.bitsPixel;
  for (uint32_t y = 0; y < h; ++y) {
    if (bits >= 8) {
      std::memcpy(o.Row(y), v.Row(box.top + y) + size_t{box.left} * bits / 8, size_t{w} * bits / 8);
    } else {
      for (uint32_t x = 0; x < w; ++x) SetPixel(o, x, y, GetPixel(v, box.left + x, box.top + y));
    }
  }
  // Other documents reaching into the box are painted as backing.
  const uint32_t backing = bits == 1 ? 1 : 0;
  for (const auto& list : rects)
    for (const pixman_box32_t& r : list) {
      const ScaledBox s = ScaleBox(r, info, img);
      const uint32_t x0 = std::max(s.left, box.left), x1 = std::min(s.right, box.right);
      const uint32_t y0 = std::max(s.top, box.top), y1 = std::min(s.bottom, box.bottom);
      for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) SetPixel(o, x - box.left, y - box.top, backing);
    }
  if (prefix != 0 && current.DibHeader() != nullptr) {
    std::memcpy(result.Prefix(), current.DibHeader(), prefix);
    geometry::WriteDibHeader(result.Prefix(), o, false);
  }
  *out = inf;
  out->dwWidth = w;
  out->dwHeight = h;
  out->pOrgImg = nullptr;
  out->hOutBuff = result.ReleaseGlobal();
  out->outBuffKind = IMG_FLT_MEMAREA_NEW;
  return 0;
}

}  // namespace imgflt::duplex
