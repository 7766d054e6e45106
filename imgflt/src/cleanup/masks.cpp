// Dark masks (DarkMask), white spans (WhitenSpan) and the margin fill
// (FillMargins) on every depth.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cleanup/cleanup.h"
#include "deskew/bits.h"

namespace imgflt::cleanup {
namespace {

using deskew::bits::kBitReverse;
using deskew::bits::PackRow;

#if defined(__SSE2__)
// Bit j set where byte j of the 16 at p is at or below b.
inline uint32_t DarkBytes(const uint8_t* p, __m128i b) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, b), v)));
}

// Whole groups of sixteen 8-bit pixels; returns how many pixels were made.
uint32_t PackRow8(uint8_t* dst, const uint8_t* s, uint32_t width, uint8_t black) noexcept {
  const __m128i b = _mm_set1_epi8(static_cast<char>(black));
  uint32_t i = 0;
  for (; i + 16 <= width; i += 16) {
    const uint32_t m = DarkBytes(s + i, b);
    dst[i >> 3] = kBitReverse[m & 0xFF];
    dst[(i >> 3) + 1] = kBitReverse[m >> 8];
  }
  return i;
}

// Eight pixels whose three dark-byte bits each are at 3k, 3k+1, 3k+2 of m:
// bit k of the result when all three are set.
inline uint8_t ThreeOfThree(uint32_t m) noexcept {
  uint32_t x = m & (m >> 1) & (m >> 2) & 0x249249u;
  x = (x | (x >> 2)) & 0x0C30C3u;
  x = (x | (x >> 4)) & 0xF00Fu;
  x = (x | (x >> 8)) & 0xFFu;
  return kBitReverse[x];
}

// Whole groups of sixteen 24-bit pixels (48 bytes, read 16 at a time).
uint32_t PackRow24(uint8_t* dst, const uint8_t* s, uint32_t width, uint8_t black) noexcept {
  const __m128i b = _mm_set1_epi8(static_cast<char>(black));
  uint32_t i = 0;
  for (; i + 16 <= width; i += 16, s += 48) {
    const uint64_t m = DarkBytes(s, b) | uint64_t{DarkBytes(s + 16, b)} << 16 | uint64_t{DarkBytes(s + 32, b)} << 32;
    dst[i >> 3] = ThreeOfThree(static_cast<uint32_t>(m & 0xFFFFFFu));
    dst[(i >> 3) + 1] = ThreeOfThree(static_cast<uint32_t>(m >> 24));
  }
  return i;
}
#endif

// `width` bits of a row from bit x0 on, to the start of dst; the bits past
// width in the last byte are cleared.
void CopyBits(const uint8_t* row, uint32_t rowBytes, uint32_t x0, uint32_t width, uint8_t* dst) noexcept {
  const uint32_t first = x0 >> 3, shift = x0 & 7, bytes = (width + 7) / 8;
  if (shift == 0) {
    std::memcpy(dst, row + first, bytes);
  } else {
    for (uint32_t i = 0; i < bytes; ++i) {
      const uint32_t at = first + i;
      const uint32_t hi = static_cast<uint32_t>(row[at]) << shift;
      const uint32_t lo = at + 1 < rowBytes ? row[at + 1] >> (8 - shift) : 0u;
      dst[i] = static_cast<uint8_t>(hi | lo);
    }
  }
  if ((width & 7) != 0) dst[bytes - 1] &= static_cast<uint8_t>(0xFFu << (8 - (width & 7)));
}

}  // namespace

int32_t DarkMask(const ImageView& image, uint8_t blackLevel, const Area& area, ImageBuffer* mask) noexcept {
  if (!IsSupportedDepth(image.bitsPixel) || !image.Valid()) return IMG_FLT_ERR_UNSUPPORTED;
  Area a = area;
  a.left = std::max(a.left, 0);
  a.top = std::max(a.top, 0);
  a.right = std::min(a.right, static_cast<int32_t>(image.width));
  a.bottom = std::min(a.bottom, static_cast<int32_t>(image.height));
  if (a.Empty()) return IMG_FLT_ERR_UNSUPPORTED;
  ImageView format;
  format.bitsPixel = 1;
  format.dpiX = image.dpiX;
  format.dpiY = image.dpiY;
  const auto w = static_cast<uint32_t>(a.Width()), h = static_cast<uint32_t>(a.Height());
  *mask = ImageBuffer::Create(ImageBuffer::Storage::Scratch, format, w, h);
  if (!*mask) return IMG_FLT_ERR_MEMORY;
  const ImageView& m = mask->View();
  const auto x0 = static_cast<uint32_t>(a.left);
  const uint8_t b = blackLevel;
  for (uint32_t j = 0; j < h; ++j) {
    const uint8_t* s = image.Row(static_cast<uint32_t>(a.top) + j);
    uint8_t* d = m.Row(j);
    switch (image.bitsPixel) {
      case 1: CopyBits(s, image.stride, x0, w, d); break;
      case 4: {
        const uint32_t b4 = b >> 4;
        PackRow(d, w, [s, x0, b4](uint32_t i) {
          const uint32_t x = x0 + i;
          return ((x & 1) ? (s[x >> 1] & 15u) : (s[x >> 1] >> 4)) <= b4;
        });
        break;
      }
      case 8: {
        const uint8_t* p = s + x0;
        uint32_t done = 0;
#if defined(__SSE2__)
        done = PackRow8(d, p, w, b);
#endif
        PackRow(d, w, [p, b](uint32_t i) { return p[i] <= b; }, done);
        break;
      }
      default: {
        const uint8_t* p = s + size_t{x0} * 3;
        uint32_t done = 0;
#if defined(__SSE2__)
        done = PackRow24(d, p, w, b);
#endif
        PackRow(
            d, w,
            [p, b](uint32_t i) {
              const uint8_t* q = p + size_t{i} * 3;
              return (q[0] <= b) & (q[1] <= b) & (q[2] <= b);
            },
            done);
        break;
      }
    }
  }
  return 0;
}

void WhitenSpan(const ImageView& image, uint32_t y, uint32_t x0, uint32_t x1) noexcept {
  x1 = std::min(x1, image.width);
  if (x0 >= x1) return;
  uint8_t* row = image.Row(y);
  switch (image.bitsPixel) {
    case 1: deskew::bits::Clear(row, static_cast<int32_t>(x0), static_cast<int32_t>(x1)); break;
    case 4: {
      if (x0 & 1) {
        row[x0 >> 1] |= 0x0F;  // odd pixels are low nibbles
        ++x0;
      }
      if (x0 < x1 && (x1 & 1)) {
        row[x1 >> 1] |= 0xF0;  // the last pixel, x1 - 1, is even
        --x1;
      }
      if (x0 < x1) std::memset(row + (x0 >> 1), 0xFF, (x1 - x0) >> 1);
      break;
    }
    case 8: std::memset(row + x0, 0xFF, x1 - x0); break;
    default: std::memset(row + size_t{x0} * 3, 0xFF, size_t{x1 - x0} * 3); break;
  }
}

void FillMargins(const ImageView& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) noexcept {
  const uint32_t w = image.width, h = image.height;
  if (uint64_t{left} + right >= w || uint64_t{top} + bottom >= h) {
    for (uint32_t y = 0; y < h; ++y) WhitenSpan(image, y, 0, w);
    return;
  }
  for (uint32_t y = 0; y < h; ++y) {
    if (y < top || y >= h - bottom) {
      WhitenSpan(image, y, 0, w);
    } else {
      WhitenSpan(image, y, 0, left);
      WhitenSpan(image, y, w - right, w);
    }
  }
}

}  // namespace imgflt::cleanup
