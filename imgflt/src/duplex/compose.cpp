// Composition of two images into one (Compose) and division of one image
// into two halves (Divide).
#include <algorithm>
#include <cstring>

#include "geometry/geometry.h"
#include "interface/descriptor.h"
#include "interface/dib_header.h"
#include "duplex/duplex.h"

namespace imgflt::duplex {

namespace {

// The grey level (0 ... 255) of a pixel as its depth's standard palette
// shows it.
uint32_t GreyOf(const ImageView& v, uint32_t x, uint32_t y) noexcept {
  const uint32_t p = GetPixel(v, x, y);
  // A 1-bit index other than 0 shows black and 0 shows white; 4-bit indices spread over 0 to 255
  // in steps of 17, so 15 gives 255.
  switch (v.bitsPixel) {
    case 1: return p != 0 ? 0 : 255;
    case 4: return p * 17;
    default: return p;
  }
}

// One pixel of `src` in the encoding of depth `bits` (not lower than the
// source's depth).
uint32_t Convert(const ImageView& src, uint32_t x, uint32_t y, uint8_t bits) noexcept {
  // An equal depth keeps the pixel's own encoding; only a deeper target goes through the grey
  // level.
  if (src.bitsPixel == bits) return GetPixel(src, x, y);
  const uint32_t g = GreyOf(src, x, y);
  switch (bits) {
    // This inverts the 4-bit scale, so grey 255 gives index 15.
    case 4: return g / 17;
    case 8: return g;
    // A 24-bit target gets the grey level in each of its three bytes.
    default: return g | g << 8 | g << 16;
  }
}

// An image in page order at a given depth, turned by quarter turns: the
// source view itself when nothing has to change.
struct Prepared {
  ImageBuffer owned;
  ImageView view;
};

int32_t Prepare(const ImageView& src, bool turnedOver, uint8_t bits, uint32_t quarterTurns, Prepared* out) noexcept {
  ImageView v = src;
  ImageBuffer converted;
  // A turned-over image is copied even at the same depth, so that its rows come out in page order.
  if (turnedOver || src.bitsPixel != bits) {
    ImageView format = src;
    format.bitsPixel = bits;
    converted = ImageBuffer::Create(ImageBuffer::Storage::Scratch, format, src.width, src.height);
    if (!converted) return IMG_FLT_ERR_MEMORY;
    const ImageView& c = converted.View();
    for (uint32_t y = 0; y < src.height; ++y) {
      // A turned-over source is read from its last row upward.
      const uint32_t sy = turnedOver ? src.height - 1 - y : y;
      if (src.bitsPixel == bits) {
        std::memcpy(c.Row(y), src.Row(sy), std::min(c.stride, src.stride));
      } else {
        for (uint32_t x = 0; x < src.width; ++x) SetPixel(c, x, y, Convert(src, x, sy, bits));
      }
    }
    v = c;
  }
  // With no turn, a converted copy is kept in `out`; otherwise the view points at the source, with
  // no copy.
  if (quarterTurns % 4 == 0) {
    if (converted) {
      out->owned = std::move(converted);
      out->view = out->owned.View();
    } else {
      out->view = v;
    }
    return 0;
  }
  // Odd turns swap the sides, so 100×200 turned once becomes 200×100.
  const bool swap = quarterTurns % 2 == 1;
  ImageBuffer turned = ImageBuffer::Create(ImageBuffer::Storage::Scratch, v, swap ? v.height : v.width,
                                           swap ? v.width : v.height);
  if (!turned) return IMG_FLT_ERR_MEMORY;
  // An error from the rotation is passed on unchanged, and `out` is left as it was.
  if (int32_t rc = geometry::RotateRightAngle(v, quarterTurns % 4, turned.View()); rc != 0) return rc;
  out->owned = std::move(turned);
  out->view = out->owned.View();
  return 0;
}

// Copies `src` into `dst` at (ox, oy); same depth, fits.
void Paste(const ImageView& src, const ImageView& dst, uint32_t ox, uint32_t oy) noexcept {
  const uint32_t bits = src.bitsPixel;
  // Whole bytes can be copied only when the column `ox` starts on a byte boundary; at 1 bit, ox 16
  // qualifies and ox 3 does not.
  const bool aligned = (uint64_t{ox} * bits) % 8 == 0;
  // Whole bytes of the row that hold only this image's pixels.
  const size_t whole = aligned ? size_t{src.width} * bits / 8 : 0;
  // Pixels after the whole bytes are set one at a time: at 1 bit and width 10, byte 0 is copied
  // and pixels 8 and 9 are set. An unaligned paste sets every pixel.
  const uint32_t firstLoose = static_cast<uint32_t>(whole * 8 / bits);
  for (uint32_t y = 0; y < src.height; ++y) {
    if (whole != 0) std::memcpy(dst.Row(oy + y) + size_t{ox} * bits / 8, src.Row(y), whole);
    for (uint32_t x = firstLoose; x < src.width; ++x) SetPixel(dst, ox + x, oy + y, GetPixel(src, x, y));
  }
}

void FillRect(const ImageView& v, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t value) noexcept {
  // Only the right and bottom edges are clipped to the view; x0 and y0 must already lie inside it.
  x1 = std::min(x1, v.width);
  y1 = std::min(y1, v.height);
  for (uint32_t y = y0; y < y1; ++y)
    for (uint32_t x = x0; x < x1; ++x) SetPixel(v, x, y, value);
}

// Reverses the order of the rows of a view in place.
int32_t FlipRows(const ImageView& v) noexcept {
  std::vector<uint8_t> row;
  try {
    row.resize(v.stride);
  } catch (...) {
    return IMG_FLT_ERR_MEMORY;
  }
  // With an odd height the middle row stays where it is.
  for (uint32_t i = 0; i < v.height / 2; ++i) {
    std::memcpy(row.data(), v.Row(i), v.stride);
    std::memcpy(v.Row(i), v.Row(v.height - 1 - i), v.stride);
    std::memcpy(v.Row(v.height - 1 - i), row.data(), v.stride);
  }
  return 0;
}

}  // namespace

int32_t Compose(const HUX_IMG_INF& firstIn, const HUX_IMG_INF& secondIn, const HUX_COMPO_INF& compo,
                HUX_IMG_INF* out) noexcept {
  if (out == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  if (compo.type > IMG_FLT_COMP_T2B1 || compo.rotAngle1 > IMG_FLT_ANGLE_270 || compo.rotAngle2 > IMG_FLT_ANGLE_270 ||
      compo.intvlColor > IMG_FLT_COMP_WHITE)
    return IMG_FLT_ERR_UNSUPPORTED;
  HUX_IMG_INF first = firstIn, second = secondIn;
  // An unsupported depth gives the rotation error code rather than the unsupported one.
  if (!IsSupportedDepth(first.bitsPixel) || !IsSupportedDepth(second.bitsPixel)) return IMG_FLT_ERR_ROTATION;
  if (CheckDescriptor(first) != 0 || CheckDescriptor(second) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  // One image has one resolution: pages scanned at different ones would
  // come out at two scales.
  if (first.imgDpiX != second.imgDpiX || first.imgDpiY != second.imgDpiY) return IMG_FLT_ERR_UNSUPPORTED;
  geometry::CurrentImage a, b;
  if (a.Open(first) != 0 || b.Open(second) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  // The output takes the deeper of the two depths, and Prepare converts the shallower image up:
  // depths 1 and 8 give 8.
  const uint8_t bits = std::max(first.bitsPixel, second.bitsPixel);

  Prepared p1, p2;
  if (int32_t rc = Prepare(a.View(), first.dataUpDown == IMG_FLT_UPDOWN_TURNOVER, bits, compo.rotAngle1, &p1); rc != 0)
    return rc;
  if (int32_t rc = Prepare(b.View(), second.dataUpDown == IMG_FLT_UPDOWN_TURNOVER, bits, compo.rotAngle2, &p2); rc != 0)
    return rc;
  const bool sideBySide = compo.type == IMG_FLT_COMP_L1R2 || compo.type == IMG_FLT_COMP_L2R1;
  const bool firstLeading = compo.type == IMG_FLT_COMP_L1R2 || compo.type == IMG_FLT_COMP_T1B2;
  const ImageView& lead = firstLeading ? p1.view : p2.view;
  const ImageView& trail = firstLeading ? p2.view : p1.view;
  // Side by side, widths add and the taller image sets the height: 100×300 beside 120×200 gives
  // 220×300. Stacked, the sides swap roles.
  const uint64_t w = sideBySide ? uint64_t{lead.width} + trail.width : std::max(lead.width, trail.width);
  const uint64_t h = sideBySide ? std::max(lead.height, trail.height) : uint64_t{lead.height} + trail.height;
  if (w > geometry::kMaxSide || h > geometry::kMaxSide) return IMG_FLT_ERR_UNSUPPORTED;

  // The header and palette come from the deeper image (the first when the
  // depths are equal); the output is a DIB when the first image is one.
  const bool dib = first.dataDIB == IMG_FLT_ON;
  const geometry::CurrentImage& deeper = second.bitsPixel > first.bitsPixel ? b : a;
  ImageView format = p1.view;
  format.bitsPixel = bits;
  // Global storage, because the buffer is handed to the caller through ReleaseGlobal; DIB prefix
  // room is reserved only for a DIB output.
  ImageBuffer result = ImageBuffer::Create(ImageBuffer::Storage::Global, format, static_cast<uint32_t>(w),
                                           static_cast<uint32_t>(h), dib ? DibPrefixBytes(bits) : 0, false);
  if (!result) return IMG_FLT_ERR_MEMORY;
  const ImageView& o = result.View();
  const bool white = compo.intvlColor == IMG_FLT_COMP_WHITE;
  // At 1 bit a zero bit shows white, as in GreyOf, so white background is 0x00 there and 0xFF at
  // other depths.
  const uint8_t fillByte = bits == 1 ? (white ? 0x00 : 0xFF) : (white ? 0xFF : 0x00);
  // The background shows where the smaller image leaves the bounding box uncovered.
  std::memset(o.data, fillByte, o.Bytes());
  Paste(lead, o, 0, 0);
  const uint32_t seam = sideBySide ? lead.width : lead.height;
  Paste(trail, o, sideBySide ? seam : 0, sideBySide ? 0 : seam);
  if (compo.interval != 0) {
    // The white or black pixel value for each depth: index 1 or 0 at 1 bit, 15 at 4, 255 at 8,
    // 0xFFFFFF at 24.
    const uint32_t fill = bits == 1 ? (white ? 0u : 1u) : bits == 4 ? (white ? 15u : 0u)
                          : bits == 8 ? (white ? 255u : 0u) : (white ? 0xFFFFFFu : 0u);
    // The gap is centred on the seam and paints over both images: seam 100 and interval 10 fill 95
    // to 104. It starts at 0 when the seam is closer to the edge than half the interval.
    const uint32_t from = seam > compo.interval / 2u ? seam - compo.interval / 2u : 0;
    const uint32_t to = from + compo.interval;
    if (sideBySide) {
      FillRect(o, from, 0, to, o.height, fill);
    } else {
      FillRect(o, 0, from, o.width, to, fill);
    }
  }
  if (dib) {
    uint8_t* prefix = result.Prefix();
    // With no DIB header on the deeper image, the first image's header is used, and the palette is
    // the standard one.
    const uint8_t* header = deeper.DibHeader() != nullptr ? deeper.DibHeader() : a.DibHeader();
    std::memcpy(prefix, header, kDibHeaderBytes);
    if (deeper.DibHeader() != nullptr) {
      std::memcpy(prefix + kDibHeaderBytes, deeper.DibHeader() + kDibHeaderBytes, 4 * PaletteEntries(bits));
    } else {
      geometry::WriteStandardPalette(prefix + kDibHeaderBytes, bits);
      dib::Put32(prefix, dib::kClrUsed, PaletteEntries(bits));
    }
    // The copied header is rewritten for the composed size and depth.
    geometry::WriteDibHeader(prefix, o, false);
  }
  // A turned-over first image turns the output over too, so the output keeps the first image's row
  // order.
  if (first.dataUpDown == IMG_FLT_UPDOWN_TURNOVER)
    if (int32_t rc = FlipRows(o); rc != 0) return rc;
  const uint32_t outW = o.width, outH = o.height;
  *out = firstIn;
  out->dwWidth = outW;
  out->dwHeight = outH;
  out->bitsPixel = bits;
  out->pOrgImg = nullptr;
  out->hOutBuff = result.ReleaseGlobal();
  out->outBuffKind = IMG_FLT_MEMAREA_NEW;
  return 0;
}

int32_t Divide(HUX_IMG_INF& img, HUX_IMG_INF* out, uint32_t kind) noexcept {
  if (out == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  if (kind > 4) return IMG_FLT_ERR_DIVIDE;
  if (!IsSupportedDepth(img.bitsPixel)) return IMG_FLT_ERR_DIVIDE;
  if (CheckDescriptor(img) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  // Kind 0 hands the image back as it is, with no new buffer.
  if (kind == 0) {
    *out = img;
    return 0;
  }
  // A turned-over image stores its rows bottom up, so top and bottom swap: kind 3 becomes 4 and
  // kind 4 becomes 3.
  if (img.dataUpDown == IMG_FLT_UPDOWN_TURNOVER && (kind == 3 || kind == 4)) kind = 7 - kind;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView v = current.View();
  const bool columns = kind == 1 || kind == 2;
  const uint32_t n = columns ? v.width : v.height;
  const uint32_t half = n - n / 2;  // ceil(n / 2)
  // Kinds 1 and 3 keep the leading part and give away the trailing one. With n = 7, half is 4:
  // kind 1 keeps columns 0 to 3 and gives columns 3 to 6.
  const uint32_t keepFrom = (kind == 1 || kind == 3) ? 0 : n / 2;
  const uint32_t giveFrom = (kind == 1 || kind == 3) ? n / 2 : 0;

  ImageView format = v;
  ImageBuffer half2 = ImageBuffer::Create(ImageBuffer::Storage::Global, format, columns ? half : v.width,
                                          columns ? v.height : half,
                                          img.dataDIB == IMG_FLT_ON ? DibPrefixBytes(v.bitsPixel) : 0, true);
  if (!half2) return IMG_FLT_ERR_MEMORY;
  const ImageView& o = half2.View();
  if (columns) {
    for (uint32_t y = 0; y < v.height; ++y) {
      // Byte-sized pixels are copied as one block per row; smaller pixels are copied one at a
      // time.
      if (v.bitsPixel >= 8) {
        std::memcpy(o.Row(y), v.Row(y) + size_t{giveFrom} * v.bitsPixel / 8, size_t{half} * v.bitsPixel / 8);
      } else {
        for (uint32_t x = 0; x < half; ++x) SetPixel(o, x, y, GetPixel(v, giveFrom + x, y));
      }
    }
  } else {
    for (uint32_t y = 0; y < half; ++y) std::memcpy(o.Row(y), v.Row(giveFrom + y), o.stride);
  }
  // The kept half moves to the start of the input's buffer; rows get the
  // stride of the new width (never larger, so reading stays ahead of
  // writing).
  ImageView kept = v;
  if (columns) {
    kept.width = half;
    // The kept rows are repacked at the stride of the narrower width, inside the input's own
    // buffer.
    kept.stride = RowStride(half, v.bitsPixel);
    for (uint32_t y = 0; y < v.height; ++y) {
      uint8_t* src = v.Row(y);
      uint8_t* dst = kept.Row(y);
      if (v.bitsPixel >= 8) {
        // memmove, because source and target lie in the same buffer and can overlap.
        std::memmove(dst, src + size_t{keepFrom} * v.bitsPixel / 8, size_t{half} * v.bitsPixel / 8);
      } else {
        for (uint32_t x = 0; x < half; ++x) SetPixel(kept, x, y, GetPixel(v, keepFrom + x, y));
      }
      const size_t used = kept.UsedRowBytes();
      if (used < kept.stride) std::memset(dst + used, 0, kept.stride - used);
      // Bits beyond the width in the last used byte.
      if (const uint32_t tail = (half * v.bitsPixel) % 8; tail != 0)
        dst[used - 1] = static_cast<uint8_t>(dst[used - 1] & (0xFF00u >> tail));
    }
  } else {
    kept.height = half;
    // When the trailing rows are kept, they move to the buffer's start; a leading half is already
    // in place.
    if (keepFrom != 0) std::memmove(kept.data, v.Row(keepFrom), kept.Bytes());
  }
  // The given half takes the input's DIB header, rewritten for its own size.
  if (img.dataDIB == IMG_FLT_ON && current.DibHeader() != nullptr) {
    std::memcpy(half2.Prefix(), current.DibHeader(), DibPrefixBytes(v.bitsPixel));
    geometry::WriteDibHeader(half2.Prefix(), o, false);
  }
  const uint32_t outW = o.width, outH = o.height;
  // Commit writes the kept view back into `img` before `out` copies it, so `out` carries the
  // committed fields except those set below.
  current.Commit(img, kept, false);
  *out = img;
  out->dwWidth = outW;
  out->dwHeight = outH;
  out->pOrgImg = nullptr;
  // The buffer of the given half passes to the caller, marked as new memory.
  out->hOutBuff = half2.ReleaseGlobal();
  out->outBuffKind = IMG_FLT_MEMAREA_NEW;
  return 0;
}

}  // namespace imgflt::duplex
