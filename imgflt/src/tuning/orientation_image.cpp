// The orientation image handed to the recognition engine: a 1-bit packed
// DIB (bottom-up, as the engine reads DIBs) of the page's grey values,
// binarized with the dynamic threshold, cleaned of small black specks and
// given a white margin.
#include <algorithm>
#include <cstring>

#include "binarize/binarize.h"
#include "cleanup/cleanup.h"
#include "interface/dib_header.h"
#include "tone/tone.h"
#include "tuning/orientation.h"
#include "tuning/tuning_ini.h"

namespace imgflt::orientation {
namespace {

constexpr uint32_t kMaxHeightMm = 420;   // pages of 17 inches or more are cut here
constexpr uint32_t kMarginTenths = 30;   // 3 mm white frame
constexpr uint32_t kLargestSpeck = 6;
constexpr uint32_t kDpiPerSpeckPixel = 50;

int32_t PelsPerMetre(uint32_t dpi) noexcept { return static_cast<int32_t>(dpi * 1000.0 / 25.4 + 0.5); }

uint32_t MarginPixels(uint32_t dpi) noexcept {
  return static_cast<uint32_t>(std::min<uint64_t>((uint64_t{kMarginTenths} * dpi + 127) / 254, uint64_t{1} << 24));
}

}  // namespace

uint32_t HeightLimit(uint32_t height, uint32_t dpi) noexcept {
  if (dpi == 0) return height;
  // floor(height / R) * 25.4 > 420, in tenths of a millimetre.
  if (uint64_t{height / dpi} * 254 <= uint64_t{kMaxHeightMm} * 10) return height;
  const auto limit = static_cast<uint64_t>(dpi * static_cast<double>(kMaxHeightMm) / 25.4 + 0.5);
  return static_cast<uint32_t>(std::min<uint64_t>(height, limit));
}

int32_t PrepareImage(const ImageView& image, std::vector<uint8_t>* dib) noexcept {
  const uint8_t depth = image.bitsPixel;
  if ((depth != 4 && depth != 8 && depth != 24) || !image.Valid() || image.width == 0 || image.height == 0)
    return IMG_FLT_ERR_UNSUPPORTED;
  try {
    // Grey, limited in height.
    ImageView source = image;
    source.height = HeightLimit(image.height, image.dpiY);
    ImageBuffer grey;
    if (depth == 24) {
      ImageView format = source;
      format.bitsPixel = 8;
      grey = ImageBuffer::Create(ImageBuffer::Storage::Scratch, format, source.width, source.height);
      if (!grey) return IMG_FLT_ERR_UNSUPPORTED;
      tone::LumaGray(source, grey.View());
      source = grey.View();
    }

    // The dynamic threshold at level 0 with the tuning file's values.
    const tuning::DthSwitches t = tuning::OrientationDth();
    binarize::DthSettings settings;
    settings.clamp = t.clamp;
    settings.whiteLimit = static_cast<uint8_t>(255 - t.n);
    ImageView format = source;
    format.bitsPixel = 1;
    ImageBuffer bits = ImageBuffer::Create(ImageBuffer::Storage::Scratch, format, source.width, source.height);
    if (!bits) return IMG_FLT_ERR_UNSUPPORTED;
    if (binarize::DynamicThreshold(source, settings, bits.View()) != 0) return IMG_FLT_ERR_UNSUPPORTED;
    grey = ImageBuffer{};
    ImageView b = bits.View();
    b.height = HeightLimit(b.height, image.dpiY);

    const uint32_t speck = std::clamp<uint32_t>(image.dpiX / kDpiPerSpeckPixel, 1, kLargestSpeck);
    if (cleanup::RemoveSpecks(b, speck, cleanup::Pixels::Set) != 0) return IMG_FLT_ERR_UNSUPPORTED;

    // The DIB: header, palette (white, black), rows last first.
    const uint32_t prefix = DibPrefixBytes(1);
    const size_t rowsBytes = b.Bytes();
    dib->assign(prefix + rowsBytes, 0);
    uint8_t* h = dib->data();
    dib::Put32(h, dib::kSize, kDibHeaderBytes);
    dib::Put32(h, dib::kWidth, b.width);
    dib::Put32(h, dib::kHeight, b.height);
    dib::Put16(h, dib::kPlanes, 1);
    dib::Put16(h, dib::kBitCount, 1);
    dib::Put32(h, dib::kSizeImage, static_cast<uint32_t>(rowsBytes));
    dib::Put32(h, dib::kXPelsPerMeter, static_cast<uint32_t>(PelsPerMetre(image.dpiX)));
    dib::Put32(h, dib::kYPelsPerMeter, static_cast<uint32_t>(PelsPerMetre(image.dpiY)));
    dib::Put32(h, dib::kClrUsed, 2);
    std::memset(h + kDibHeaderBytes, 0xFF, 3);  // entry 0 white, entry 1 black
    ImageView rows = b;
    rows.data = h + prefix;
    for (uint32_t y = 0; y < b.height; ++y) std::memcpy(rows.Row(b.height - 1 - y), b.Row(y), b.stride);
    cleanup::FillMargins(rows, MarginPixels(image.dpiX), MarginPixels(image.dpiY), MarginPixels(image.dpiX),
                         MarginPixels(image.dpiY));
    return 0;
  } catch (...) {
    return IMG_FLT_ERR_UNSUPPORTED;
  }
}

}  // namespace imgflt::orientation
