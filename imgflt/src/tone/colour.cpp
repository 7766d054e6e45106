// Level and colour filters: white-level correction, saturation, colour to
// grey, one-channel grey and the linear colour calibration.
#include <algorithm>
#include <cstring>

#include "geometry/geometry.h"
#include "tone/tone.h"

namespace imgflt::tone {

namespace {

// Where the white level is sampled, in tenths of a millimetre (× dpi / 254).
constexpr uint32_t kWhiteMinHeight = 51;  // pages shorter than about 5 mm are left alone
constexpr uint32_t kWhiteFirstRow = 30;   // 3 mm from the top
constexpr uint32_t kWhiteRowStep = 10;    // 1 mm between the strips
constexpr uint32_t kWhiteHalfWidth = 100; // 10 mm each side of the centre

constexpr uint32_t kGrayChunk = 1024;  // pixels converted at a time

uint8_t ReadNibble(const uint8_t* row, uint32_t x) noexcept {
  return static_cast<uint8_t>((x & 1) ? (row[x >> 1] & 15u) : (row[x >> 1] >> 4));
}

uint8_t ClampByte(int v) noexcept { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// 24-bit colour to grey of `bits` (8 or 4), or 8 to 4 bit, row by row. dst
// may be src itself: every output byte lies at or before the input bytes it
// is made from, and each row's padding is cleared after the row is read.
void ConvertGray(const ImageView& src, const ImageView& dst, int channel) noexcept {
  const bool bgr = src.orderRGB == kOrderBGR;
  const size_t used = dst.UsedRowBytes();
  for (uint32_t y = 0; y < src.height; ++y) {
    const uint8_t* s = src.Row(y);
    uint8_t* d = dst.Row(y);
    auto grey = [&](uint32_t x) -> uint32_t {
      if (src.bitsPixel == 8) return s[x];
      const uint8_t* p = s + size_t{x} * 3;
      const uint8_t r = bgr ? p[2] : p[0], b = bgr ? p[0] : p[2];
      if (channel == 0) return r;
      if (channel == 1) return p[1];
      if (channel == 2) return b;
      return 0;
    };
    auto luma28 = [&](uint32_t x) -> uint32_t {  // 4-bit luminance
      const uint8_t* p = s + size_t{x} * 3;
      const uint32_t r = bgr ? p[2] : p[0], g = p[1], b = bgr ? p[0] : p[2];
      return (5016387u * r + 9848225u * g + 1912602u * b + (1u << 23)) >> 28;
    };
    if (dst.bitsPixel == 8 && src.bitsPixel == 24 && channel < 0) {
      // Through a chunk on the stack, so the luminance loop never sees its
      // output overlap its input (in place, a chunk's grey bytes land only
      // on colour bytes already read).
      uint8_t chunk[kGrayChunk];
      for (uint32_t x = 0; x < src.width; x += kGrayChunk) {
        const uint32_t n = std::min(kGrayChunk, src.width - x);
        LumaRow(s + size_t{x} * 3, chunk, n, bgr);
        std::memcpy(d + x, chunk, n);
      }
    } else if (dst.bitsPixel == 8) {
      for (uint32_t x = 0; x < src.width; ++x) d[x] = static_cast<uint8_t>(grey(x));
    } else {  // 4 bit, two pixels a byte, high nibble first
      for (uint32_t x = 0; x < src.width; x += 2) {
        uint32_t hi, lo = 0;
        if (src.bitsPixel == 8) {
          hi = s[x] >> 4;
          if (x + 1 < src.width) lo = s[x + 1] >> 4;
        } else {
          hi = luma28(x);
          if (x + 1 < src.width) lo = luma28(x + 1);
        }
        d[x >> 1] = static_cast<uint8_t>(hi << 4 | lo);
      }
    }
    std::memset(d + used, 0, dst.stride - used);
  }
}

// The grey result of a step: in place for bare rows, through a new block
// for a DIB (its palette grows).
int32_t DeliverGray(HUX_IMG_INF& img, geometry::CurrentImage& current, uint8_t bits, int channel,
                    uint64_t callerBytes) noexcept {
  const ImageView v = current.View();
  ImageView out = v;
  out.bitsPixel = bits;
  out.stride = RowStride(v.width, bits);
  if (current.DibHeader() == nullptr) {
    ConvertGray(v, out, channel);
    current.Commit(img, out, false);
    return 0;
  }
  ImageView format = out;
  format.data = nullptr;
  ImageBuffer result = ImageBuffer::Create(ImageBuffer::Storage::Global, format, v.width, v.height,
                                           geometry::ResultPrefixBytes(img, bits), false);
  if (!result) return IMG_FLT_ERR_MEMORY;
  ConvertGray(v, result.View(), channel);
  return geometry::DeliverReducedImage(img, current, std::move(result), callerBytes);
}

// Linearisation tables: linear between the measured points at 64, 128 and
// 192 (and the ends), rounded.
Curve CalibTable(int a64, int a128, int a192) noexcept {
  const int xs[5] = {0, 64, 128, 192, 255}, ys[5] = {0, a64, a128, a192, 255};
  Curve c{};
  for (int i = 0; i < 256; ++i) {
    int k = 0;
    while (k < 3 && i > xs[k + 1]) ++k;
    const int num = ys[k] * (xs[k + 1] - xs[k]) + (ys[k + 1] - ys[k]) * (i - xs[k]);
    const int den = xs[k + 1] - xs[k];
    c[static_cast<size_t>(i)] = static_cast<uint8_t>((2 * num + den) / (2 * den));
  }
  return c;
}

int ClampCalib(int sum) noexcept {
  if (sum < 0) return 0;
  if (sum >= (1 << 18)) return 255;
  return std::min(255, sum >> 10);
}

}  // namespace

uint32_t MeasureWhiteLevel(const ImageView& v) noexcept {
  const uint32_t y1 = v.dpiY * kWhiteFirstRow / 254;
  const uint32_t step = v.dpiY * kWhiteRowStep / 254;
  const uint32_t c = v.dpiX * kWhiteHalfWidth / 254;
  const uint32_t x0 = v.width / 2 >= c ? v.width / 2 - c : 0;
  const uint32_t x1 = std::min<uint64_t>(v.width, uint64_t{v.width} / 2 + c);
  uint32_t white = UINT32_MAX;
  for (uint32_t k = 0; k < 3; ++k) {
    const uint64_t y = uint64_t{y1} + k * step;
    if (y >= v.height || x1 <= x0) continue;
    const uint8_t* row = v.Row(static_cast<uint32_t>(y));
    uint64_t sum = 0;
    for (uint32_t x = x0; x < x1; ++x) sum += v.bitsPixel == 4 ? ReadNibble(row, x) : row[x];
    white = std::min<uint32_t>(white, static_cast<uint32_t>(sum / (x1 - x0)));
  }
  return white == UINT32_MAX ? (v.bitsPixel == 4 ? 15 : 255) : white;
}

void StretchToWhite(const ImageView& v, uint32_t w) noexcept {
  const uint32_t M = v.bitsPixel == 4 ? 15 : 255;
  uint8_t map[256];
  for (uint32_t i = 0; i <= M; ++i)
    map[i] = static_cast<uint8_t>(w == 0 ? std::min(M, i * M) : std::min<uint32_t>(M, (2 * i * M + w) / (2 * w)));
  for (uint32_t y = 0; y < v.height; ++y) {
    uint8_t* row = v.Row(y);
    if (v.bitsPixel == 8) {
      for (uint32_t x = 0; x < v.width; ++x) row[x] = map[row[x]];
    } else {
      for (uint32_t x = 0; x < v.width; ++x) {
        const uint8_t n = map[ReadNibble(row, x)];
        row[x >> 1] = (x & 1) ? static_cast<uint8_t>((row[x >> 1] & 0xF0) | n)
                              : static_cast<uint8_t>((row[x >> 1] & 0x0F) | n << 4);
      }
    }
  }
}

int32_t WhiteLevelStep(HUX_IMG_INF& img) noexcept {
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView& v = current.View();
  if (v.bitsPixel != 4 && v.bitsPixel != 8) return IMG_FLT_ERR_WHITELEVEL;
  if (v.height < v.dpiY * kWhiteMinHeight / 254) return 0;
  StretchToWhite(v, MeasureWhiteLevel(v));
  return 0;
}

void Saturate(const ImageView& v, uint8_t s) noexcept {
  const bool bgr = v.orderRGB == kOrderBGR;
  const int si = s;
  for (uint32_t y = 0; y < v.height; ++y) {
    uint8_t* p = v.Row(y);
    for (uint32_t x = 0; x < v.width; ++x, p += 3) {
      const int R = bgr ? p[2] : p[0], G = p[1], B = bgr ? p[0] : p[2];
      const int Y = (77 * R + 150 * G + 29 * B) / 256 * 256;
      const int cr = static_cast<int16_t>((128 * R - 107 * G - 21 * B) / 256 * si) / 128;
      const int cb = static_cast<int16_t>(si * ((128 * B - 85 * G - 43 * R) / 256)) / 128;
      const uint8_t r = ClampByte((Y + 359 * cr) / 256);
      const uint8_t g = ClampByte((Y - 88 * cb - 183 * cr) / 256);
      const uint8_t b = ClampByte((Y + 454 * cb) / 256);
      p[0] = bgr ? b : r;
      p[1] = g;
      p[2] = bgr ? r : b;
    }
  }
}

int32_t SaturationStep(HUX_IMG_INF& img, uint8_t s) noexcept {
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  if (current.View().bitsPixel != 24) return IMG_FLT_ERR_SATURATION;
  Saturate(current.View(), s);
  return 0;
}

int32_t ColorToGrayStep(HUX_IMG_INF& img, uint8_t target, uint64_t callerBytes) noexcept {
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const uint8_t bits = current.View().bitsPixel;
  uint8_t out = 0;
  if (bits == 24 && (target == 8 || target == 4)) out = target;
  if (bits == 8 && (target == 8 || target == 4)) out = 4;  // grey always goes down to 4 bit
  if (out == 0) return IMG_FLT_ERR_COLORTOGRAY;
  return DeliverGray(img, current, out, -1, callerBytes);
}

int32_t OneChannelGray(HUX_IMG_INF& img, uint32_t mask, uint64_t callerBytes) noexcept {
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  if (current.View().bitsPixel != 24) return IMG_FLT_ERR_UNSUPPORTED;
  const int channel = (mask & 7) == 7 ? -1 : mask == 1 ? 0 : mask == 4 ? 2 : 1;
  return DeliverGray(img, current, 8, channel, callerBytes);
}

const Curve& CalibrationCurve(int channel) noexcept {
  static const Curve tables[3] = {CalibTable(65, 132, 197), CalibTable(74, 139, 200), CalibTable(69, 132, 193)};
  return tables[std::clamp(channel, 0, 2)];
}

int32_t CalibColorLinear(HUX_IMG_INF& img, uint8_t mode) noexcept {
  if (mode != 10 && mode != 12) return 0;
  geometry::CurrentImage current;
  if (current.Open(img) != 0 || current.View().bitsPixel != 24) return 0;
  const ImageView& v = current.View();
  const bool bgr = v.orderRGB == kOrderBGR;
  const Curve &tr = CalibrationCurve(0), &tg = CalibrationCurve(1), &tb = CalibrationCurve(2);
  for (uint32_t y = 0; y < v.height; ++y) {
    uint8_t* p = v.Row(y);
    for (uint32_t x = 0; x < v.width; ++x, p += 3) {
      const int R = tr[bgr ? p[2] : p[0]], G = tg[p[1]], B = tb[bgr ? p[0] : p[2]];
      const uint8_t r = static_cast<uint8_t>(ClampCalib(1281 * R - 213 * B - 92 * G));
      const uint8_t g = static_cast<uint8_t>(ClampCalib(1083 * G + 45 * B - 133 * R));
      const uint8_t b = static_cast<uint8_t>(ClampCalib(1348 * B + 79 * R - 401 * G));
      p[0] = bgr ? b : r;
      p[1] = g;
      p[2] = bgr ? r : b;
    }
  }
  return 1;
}

}  // namespace imgflt::tone
