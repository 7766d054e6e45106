// The current image of a descriptor (CurrentImage) and how results are
// written back into it: WriteDibHeader, ResultPrefixBytes, DeliverNewImage.
#include <cstring>

#include "geometry/geometry.h"
#include "interface/dib_header.h"

namespace imgflt::geometry {

int32_t CurrentImage::Open(HUX_IMG_INF& img) noexcept {
  // Close first, so that opening again on the same object unlocks a block locked by an earlier
  // Open before this descriptor is checked.
  Close();
  if (!IsSupportedDepth(img.bitsPixel) || img.dwWidth == 0 || img.dwHeight == 0 || img.dwWidth > kMaxSide ||
      img.dwHeight > kMaxSide)
    return IMG_FLT_ERR_UNSUPPORTED;
  uint32_t stride = RowStride(img.dwWidth, img.bitsPixel);
  // A stride of 0 means the row size did not fit 32 bits, so the image is refused rather than
  // addressed with a wrapped stride.
  if (stride == 0) return IMG_FLT_ERR_UNSUPPORTED;
  uint32_t prefix = img.dataDIB == IMG_FLT_ON ? DibPrefixBytes(img.bitsPixel) : 0;
  // Computed in 64 bits: a stride near 2^32 times a height up to kMaxSide would overflow 32 bits.
  uint64_t need = uint64_t{stride} * img.dwHeight + prefix;
  // Keeps base + prefix + row offsets within pointer arithmetic range.
  if (need > static_cast<uint64_t>(PTRDIFF_MAX)) return IMG_FLT_ERR_UNSUPPORTED;

  uint8_t* base = nullptr;
  if (img.outBuffKind == IMG_FLT_MEMAREA_NEW) {
    // The block must hold the DIB prefix and every row it claims; a smaller block is refused
    // before it is locked.
    if (img.hOutBuff == nullptr || GlobalSize(img.hOutBuff) < need) return IMG_FLT_ERR_UNSUPPORTED;
    base = static_cast<uint8_t*>(GlobalLock(img.hOutBuff));
    if (base == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
    // Set only after a successful lock, so Close unlocks exactly what was locked; pOrgImg is never
    // locked and leaves locked_ null.
    locked_ = img.hOutBuff;
  } else if (img.outBuffKind == IMG_FLT_MEMAREA_ORGN) {
    base = static_cast<uint8_t*>(img.pOrgImg);
    if (base == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  } else {
    return IMG_FLT_ERR_UNSUPPORTED;
  }
  // Null for bare rows; Commit and PrepareDibPrefix test this to decide whether a header exists to
  // write or copy.
  header_ = prefix != 0 ? base : nullptr;
  // The rows start right after header and palette, so view_.data and header_ share one block.
  view_.data = base + prefix;
  view_.width = img.dwWidth;
  view_.height = img.dwHeight;
  view_.stride = stride;
  view_.bitsPixel = img.bitsPixel;
  view_.orderRGB = img.orderRGB;
  view_.dpiX = img.imgDpiX;
  view_.dpiY = img.imgDpiY;
  return IMG_FLT_SUCCESS;
}

// Descriptor first, then the DIB header, then the view. The view keeps its data pointer, so the
// rows must already be in place.
void CurrentImage::Commit(HUX_IMG_INF& img, const ImageView& changed, bool resolution) noexcept {
  img.dwWidth = changed.width;
  img.dwHeight = changed.height;
  img.bitsPixel = changed.bitsPixel;
  img.imgDpiX = changed.dpiX;
  img.imgDpiY = changed.dpiY;
  if (header_ != nullptr) WriteDibHeader(header_, changed, resolution);
  view_.width = changed.width;
  view_.height = changed.height;
  view_.stride = changed.stride;
  view_.dpiX = changed.dpiX;
  view_.dpiY = changed.dpiY;
}

void CurrentImage::Close() noexcept {
  // Fields are reset afterwards, so a second Close, such as the one in the destructor, does
  // nothing.
  if (locked_ != nullptr) GlobalUnlock(locked_);
  locked_ = nullptr;
  header_ = nullptr;
  view_ = ImageView{};
}

void WriteDibHeader(uint8_t* header, const ImageView& image, bool resolution) noexcept {
  dib::Put32(header, dib::kWidth, image.width);
  // A negative height marks a top-down DIB; keep the caller's convention.
  const auto oldHeight = static_cast<int32_t>(dib::Get32(header, dib::kHeight));
  const auto h = static_cast<int32_t>(image.height);
  // Example: an old height of -100 with a new height of 80 writes -80, which keeps the header
  // top-down.
  dib::Put32(header, dib::kHeight, static_cast<uint32_t>(oldHeight < 0 ? -h : h));
  dib::Put16(header, dib::kBitCount, image.bitsPixel);
  // The image size covers the rows only, not the header or palette in front of them.
  dib::Put32(header, dib::kSizeImage, static_cast<uint32_t>(image.Bytes()));
  if (resolution) {
    dib::Put32(header, dib::kXPelsPerMeter, static_cast<uint32_t>(PixelsPerMetre(image.dpiX)));
    dib::Put32(header, dib::kYPelsPerMeter, static_cast<uint32_t>(PixelsPerMetre(image.dpiY)));
  }
}

uint32_t ResultPrefixBytes(const HUX_IMG_INF& img, uint8_t bitsPixel) noexcept {
  return img.dataDIB == IMG_FLT_ON ? DibPrefixBytes(bitsPixel) : 0;
}

namespace {

// Header and palette of a DIB result made from `from`: the input's header
// and palette when the depth is kept; for a new depth the input's header
// with the colour count corrected and the standard palette.
void PrepareDibPrefix(uint8_t* prefix, const CurrentImage& from, const ImageView& out, bool resolution) noexcept {
  const uint32_t bytes = DibPrefixBytes(out.bitsPixel);
  // Same depth: header and palette are copied whole, because the palette length for the output
  // depth equals the input's.
  if (from.DibHeader() != nullptr && from.View().bitsPixel == out.bitsPixel) {
    std::memcpy(prefix, from.DibHeader(), bytes);
  } else {
    if (from.DibHeader() != nullptr) {
      std::memcpy(prefix, from.DibHeader(), kDibHeaderBytes);
    } else {
      // No input header: a zeroed header with only size and planes set. Resolution is forced on so
      // pixels per metre are filled in rather than left 0.
      std::memset(prefix, 0, kDibHeaderBytes);
      dib::Put32(prefix, dib::kSize, kDibHeaderBytes);
      dib::Put16(prefix, dib::kPlanes, 1);
      resolution = true;
    }
    // The colour count follows the new depth's palette, for example 256 for 8 bit.
    dib::Put32(prefix, dib::kClrUsed, PaletteEntries(out.bitsPixel));
    dib::Put32(prefix, dib::kClrImportant, 0);
    WriteStandardPalette(prefix + kDibHeaderBytes, out.bitsPixel);
  }
  // Runs last, over the copied header, so width, height, depth and size are always those of the
  // output.
  WriteDibHeader(prefix, out, resolution);
}

}  // namespace

void WriteStandardPalette(uint8_t* palette, uint8_t bitsPixel) noexcept {
  const uint32_t entries = PaletteEntries(bitsPixel);
  for (uint32_t i = 0; i < entries; ++i) {
    // Example: for 4 bit, entry 15 gives 15 x 17 = 255. For 1 bit, entry 0 is 255 (white) and
    // entry 1 is 0.
    uint8_t level = bitsPixel == 1 ? (i == 0 ? 255 : 0) : bitsPixel == 4 ? static_cast<uint8_t>(i * 17)
                                                                         : static_cast<uint8_t>(i);
    palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = level;
    palette[4 * i + 3] = 0;
  }
}

int32_t DeliverReducedImage(HUX_IMG_INF& img, CurrentImage& from, ImageBuffer&& result,
                            uint64_t callerBytes) noexcept {
  if (!result || !result.IsGlobal()) return IMG_FLT_ERR_UNSUPPORTED;
  const ImageView out = result.View();
  // The result's prefix must be exactly what the descriptor's DIB mode and the new depth require.
  if (result.PrefixBytes() != ResultPrefixBytes(img, out.bitsPixel)) return IMG_FLT_ERR_UNSUPPORTED;
  const uint64_t total = uint64_t{result.PrefixBytes()} + out.Bytes();
  if (img.dataDIB != IMG_FLT_ON || img.pOrgImg == nullptr || total > callerBytes)
    return DeliverNewImage(img, from, std::move(result));
  const bool resolution = out.dpiX != img.imgDpiX || out.dpiY != img.imgDpiY;
  PrepareDibPrefix(result.Prefix(), from, out, resolution);
  // Unlocks hOutBuff before it is freed below and before pOrgImg is overwritten.
  from.Close();
  // One copy takes header, palette and rows, since `total` bytes are read starting at the prefix.
  std::memcpy(img.pOrgImg, result.Prefix(), static_cast<size_t>(total));
  if (img.outBuffKind == IMG_FLT_MEMAREA_NEW && img.hOutBuff != nullptr) GlobalFree(img.hOutBuff);
  img.hOutBuff = nullptr;
  img.outBuffKind = IMG_FLT_MEMAREA_ORGN;
  img.dwWidth = out.width;
  img.dwHeight = out.height;
  img.bitsPixel = out.bitsPixel;
  img.imgDpiX = out.dpiX;
  img.imgDpiY = out.dpiY;
  return IMG_FLT_SUCCESS;
}

int32_t DeliverNewImage(HUX_IMG_INF& img, CurrentImage& from, ImageBuffer&& result) noexcept {
  if (!result || !result.IsGlobal()) return IMG_FLT_ERR_UNSUPPORTED;
  const ImageView out = result.View();
  if (result.PrefixBytes() != ResultPrefixBytes(img, out.bitsPixel)) return IMG_FLT_ERR_UNSUPPORTED;
  bool resolution = out.dpiX != img.imgDpiX || out.dpiY != img.imgDpiY;
  if (result.PrefixBytes() != 0) PrepareDibPrefix(result.Prefix(), from, out, resolution);
  from.Close();
  if (img.outBuffKind == IMG_FLT_MEMAREA_NEW && img.hOutBuff != nullptr) GlobalFree(img.hOutBuff);
  img.dwWidth = out.width;
  img.dwHeight = out.height;
  img.bitsPixel = out.bitsPixel;
  img.imgDpiX = out.dpiX;
  img.imgDpiY = out.dpiY;
  // The descriptor now owns the result's global block.
  img.hOutBuff = result.ReleaseGlobal();
  img.outBuffKind = IMG_FLT_MEMAREA_NEW;
  return IMG_FLT_SUCCESS;
}

}  // namespace imgflt::geometry
