// Colour-range dropout to grey (ImgFltMcdColor2Gray): a 24-bit page
// becomes 8-bit luminance, except that the pixels of up to six colour
// ranges (or all others) become one grey level.
//
// The conversion is in place. Bare rows shrink forwards. A DIB grows a
// 1024-byte palette in front of its rows, so the first rows, whose grey
// would land on colour rows not yet read, are converted into a scratch
// block first, the rest directly, and the scratch rows written last.
#include <algorithm>
#include <cstring>
#include <vector>

#include "cim/cim.h"
#include "geometry/geometry.h"
#include "interface/dib_header.h"
#include "tone/tone.h"

namespace imgflt::cim {

namespace {

constexpr size_t kTableEntries = 6;
constexpr size_t kEntryBytes = 8;
constexpr uint32_t kPaletteBytes = 1024;
constexpr uint32_t kHueUnitsPer60 = 256;  // the table's hue unit: 256ths of 60 degrees

struct Dropout {
  Range ranges[kTableEntries];
  size_t count = 0;
  bool keep = false;
  uint32_t limit = UINT32_MAX;  // luminance above it is never listed
  uint8_t dropped = 255;
  int r = 0, b = 2;  // byte offsets of red and blue
};

Dropout ReadTable(const uint8_t* table, bool keep, uint8_t level, uint8_t orderRGB) noexcept {
  Dropout d;
  for (size_t i = 0; i < kTableEntries; ++i) {
    const uint8_t* e = table + i * kEntryBytes;
    const uint32_t hLow = e[0] | e[1] << 8, hHigh = e[2] | e[3] << 8;
    if (hLow == 0 && hHigh == 0 && e[4] == 0) continue;
    d.ranges[d.count++] = {static_cast<int32_t>(hLow * 60 / kHueUnitsPer60), static_cast<int32_t>(hHigh * 60 / kHueUnitsPer60),
                           e[4], e[5], e[6], e[7]};
  }
  d.keep = keep;
  if (level != 0) d.limit = uint32_t{level} << 24;
  d.dropped = level != 0 ? level : 255;
  if (orderRGB == kOrderBGR) d.r = 2, d.b = 0;
  return d;
}

// The grey of a listed row: the luminance, or `dropped` where listed and
// keep differ.
IMGFLT_VECTOR_CLONES void SelectGrey(const uint8_t* __restrict listed, const uint8_t* __restrict p0,
                                     const uint8_t* __restrict p1, const uint8_t* __restrict p2, size_t n,
                                     uint32_t w0, uint32_t w2, uint8_t keep, uint8_t dropped,
                                     uint8_t* __restrict dst) noexcept {
  for (size_t x = 0; x < n; ++x) {
    const auto grey = static_cast<uint8_t>((w0 * p0[x] + kLumaG * p1[x] + w2 * p2[x] + (1u << 23)) >> 24);
    dst[x] = listed[x] == keep ? grey : dropped;
  }
}

// Lists a row, then writes its grey: src is read completely before dst
// (which may lie over it) is written.
class Converter {
 public:
  bool Init(uint32_t width) noexcept { return lister_.Init(width); }
  void Row(const uint8_t* src, uint8_t* dst, uint32_t n, const Dropout& d) noexcept {
    lister_.Row(src, d.r == 2, std::span<const Range>(d.ranges, d.count), d.limit);
    const bool bgr = d.r == 2;
    SelectGrey(lister_.Listed(), lister_.Plane(0), lister_.Plane(1), lister_.Plane(2), n, bgr ? kLumaB : kLumaR,
               bgr ? kLumaR : kLumaB, d.keep ? 1 : 0, d.dropped, dst);
  }

 private:
  RowLister lister_;
};

}  // namespace

int32_t DropoutToGray(HUX_IMG_INF& img, bool keep, const uint8_t* table, uint8_t level) noexcept {
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView v = current.View();
  if (v.bitsPixel != 24) return IMG_FLT_ERR_DROPOUT;
  const Dropout d = ReadTable(table, keep, level, v.orderRGB);
  Converter convert;
  if (!convert.Init(v.width)) return IMG_FLT_ERR_MEMORY;
  ImageView out = v;
  out.bitsPixel = 8;
  out.stride = RowStride(v.width, 8);
  const size_t used = v.width;
  if (current.DibHeader() == nullptr) {
    for (uint32_t y = 0; y < v.height; ++y) {
      uint8_t* dst = out.Row(y);
      convert.Row(v.Row(y), dst, v.width, d);
      std::memset(dst + used, 0, out.stride - used);
    }
    current.Commit(img, out, false);
    return 0;
  }
  const uint64_t grow = uint64_t{v.stride - out.stride} * v.height;
  if (v.stride <= out.stride || grow < kPaletteBytes) return IMG_FLT_ERR_DROPOUT;
  // Rows whose grey would overwrite colour rows not yet read.
  const uint32_t early = static_cast<uint32_t>((kPaletteBytes + (v.stride - out.stride) - 1) / (v.stride - out.stride));
  std::vector<uint8_t> scratch;
  try {
    scratch.assign(size_t{early} * out.stride, 0);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  for (uint32_t y = 0; y < early; ++y) convert.Row(v.Row(y), scratch.data() + size_t{y} * out.stride, v.width, d);
  out.data = v.data + kPaletteBytes;
  for (uint32_t y = early; y < v.height; ++y) {
    uint8_t* dst = out.Row(y);
    convert.Row(v.Row(y), dst, v.width, d);
    std::memset(dst + used, 0, out.stride - used);
  }
  std::memcpy(out.data, scratch.data(), scratch.size());
  uint8_t* header = current.DibHeader();
  geometry::WriteStandardPalette(header + kDibHeaderBytes, 8);
  dib::Put32(header, dib::kClrUsed, 256);
  dib::Put32(header, dib::kClrImportant, 0);
  current.Commit(img, out, false);
  return 0;
}

}  // namespace imgflt::cim
