// Windows BMP pages, read and written here: no Debian library reads and
// writes BMP without bringing in a GUI toolkit.
//
// Reading takes the OS/2 1.x core header (12 bytes), the OS/2 2.x header
// (16 to 64 bytes), BITMAPINFOHEADER (40) and its successors with colour
// masks (52, 56), V4 (108) and V5 (124); 1, 4 and 8 bits through a palette,
// uncompressed or RLE4/RLE8; 16, 24 and 32 bits, uncompressed or with bit
// fields; bottom-up or (uncompressed) top-down. 16 and 32-bit pages become
// 24-bit pages: each field widened to 8 bits by repeating its bits, alpha
// composed over white. A 32-bit page without bit fields keeps alpha in its
// high bytes when any of them is nonzero; when all are zero they are the
// unused byte the format once said they were.
//
// Refused as bad files: a pixel data offset inside the headers or the
// colour table, a pixel index past the end of the palette, run-length data
// that runs past a row or past the image.
//
// Writing makes a bottom-up uncompressed BITMAPINFOHEADER file with palette
// and resolution and replaces the old file by rename.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "codecs.h"
#include "files.h"

namespace zoimg::detail {
namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries

// Compression values of BITMAPINFOHEADER.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6;

uint16_t U16(std::span<const uint8_t> f, std::size_t at) noexcept { return uint16_t(f[at] | (f[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> f, std::size_t at) noexcept {
  return uint32_t(f[at]) | (uint32_t(f[at + 1]) << 8) | (uint32_t(f[at + 2]) << 16) | (uint32_t(f[at + 3]) << 24);
}

// One colour field of a 16 or 32-bit pixel.
struct Field {
  uint32_t mask = 0;
  int shift = 0, bits = 0;

  bool Set(uint32_t m) noexcept {
    mask = m;
    if (m == 0) return true;
    shift = std::countr_zero(m);
    bits = std::popcount(m);
    return bits == 32 || (m >> shift) == (uint32_t(1) << bits) - 1;  // one run of bits
  }
  // The field widened (or narrowed) to 8 bits: its bits repeated, so that
  // all ones stay white and the steps stay even.
  uint8_t Get(uint32_t pixel) const noexcept {
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return uint8_t(v >> (bits - 8));
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
      out = (out << bits) | v;
      filled += bits;
    }
    return uint8_t(out >> (filled - 8));
  }
};

struct Header {
  int32_t width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = 0;
  uint32_t paletteAt = 0, colours = 0, entryBytes = 4;
  uint32_t dataAt = 0;
  int32_t xDpi = 0, yDpi = 0;
  Field red, green, blue, alpha;
};

int32_t Dpi(int32_t pixelsPerMetre) noexcept {
  return pixelsPerMetre > 0 ? int32_t(std::lround(pixelsPerMetre * 0.0254)) : 0;
}

uint64_t StrideOf(int32_t width, int bits) noexcept { return ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4; }

// The bits per pixel of the page read from a file of `bits`.
int PageBits(int bits) noexcept { return bits > 8 ? 24 : bits; }

int32_t ParseHeader(std::span<const uint8_t> f, Header* h) noexcept {
  if (f.size() < kFileHeader + 4 || f[0] != 'B' || f[1] != 'M') return kErrBadFormat;
  const uint32_t infoSize = U32(f, 14);
  const bool core = infoSize == kCoreHeader;
  const bool windows = infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
  const bool os2 = !windows && infoSize >= 16 && infoSize <= 64;
  if (!core && !windows && !os2) return kErrBadFormat;
  if (f.size() < kFileHeader + infoSize) return kErrBadFormat;
  // Fields past the end of a short OS/2 2.x header are zero.
  auto field = [&](uint32_t at) { return at + 4 <= kFileHeader + infoSize ? U32(f, at) : 0u; };
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bits = 0;
  if (core) {
    width = U16(f, 18);
    height = U16(f, 20);
    planes = U16(f, 22);
    bits = U16(f, 24);
  } else {
    width = int32_t(U32(f, 18));
    height = int32_t(U32(f, 22));
    planes = U16(f, 26);
    bits = U16(f, 28);
  }
  h->compression = field(30);
  if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1) return kErrBadFormat;
  h->width = width;
  h->height = height < 0 ? -height : height;
  h->topDown = height < 0;
  // OS/2 2.x numbers its own codecs 3 (Huffman 1-D) and 4 (RLE24).
  if (os2 && (h->compression == 3 || h->compression == 4)) return kErrCompression;
  if (h->compression == kJpeg || h->compression == kPng) return kErrCompression;
  if (bits == 2 || bits == 64) return kErrBitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return kErrBadFormat;
  h->bits = bits;
  switch (h->compression) {
    case kRgb: break;
    case kRle8:
    case kRle4:
      // RLE8 is for 8 bits, RLE4 for 4, and both only bottom-up.
      if (bits != (h->compression == kRle8 ? 8 : 4) || h->topDown) return kErrBadFormat;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bits != 16 && bits != 32) return kErrBadFormat;
      break;
    default: return kErrCompression;
  }
  h->xDpi = Dpi(int32_t(field(38)));
  h->yDpi = Dpi(int32_t(field(42)));
  h->paletteAt = kFileHeader + infoSize;

  if (bits == 16 || bits == 32) {
    bool ok = true;
    if (h->compression == kRgb) {
      ok = bits == 16 ? h->red.Set(0x7C00) && h->green.Set(0x03E0) && h->blue.Set(0x001F)
                      : h->red.Set(0xFF0000) && h->green.Set(0xFF00) && h->blue.Set(0xFF);
      if (bits == 32) ok = ok && h->alpha.Set(0xFF000000u);
    } else {
      // The masks follow a 40-byte header, or are its last fields.
      const uint32_t masks = h->compression == kAlphaBitFields ? 4 : 3;
      if (infoSize == 40) h->paletteAt += 4 * masks;
      if (uint64_t(kFileHeader) + 40 + 4 * masks > f.size()) return kErrBadFormat;
      const bool withAlpha = masks == 4 || infoSize >= 56;
      ok = h->red.Set(U32(f, 54)) && h->green.Set(U32(f, 58)) && h->blue.Set(U32(f, 62)) &&
           h->alpha.Set(withAlpha ? U32(f, 66) : 0);
      const uint32_t all = h->red.mask | h->green.mask | h->blue.mask | h->alpha.mask;
      const uint32_t sum = h->red.mask + h->green.mask + h->blue.mask + h->alpha.mask;
      ok = ok && h->red.mask && h->green.mask && h->blue.mask && all == sum;  // none empty, none overlapping
      ok = ok && (bits == 32 || all <= 0xFFFF);
    }
    if (!ok) return kErrBadFormat;
  }

  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    if (core) {
      // The core header has no colour count: the table runs up to the
      // pixels, at most a full one.
      h->entryBytes = 3;
      const uint32_t data = U32(f, 10);
      h->colours = data > h->paletteAt ? std::min<uint32_t>(full, (data - h->paletteAt) / 3) : 0;
      if (h->colours == 0) return kErrBadFormat;
    } else {
      const uint32_t used = field(46);
      if (used > full) return kErrBadFormat;
      h->colours = used == 0 ? full : used;
    }
    if (uint64_t(h->paletteAt) + uint64_t(h->colours) * h->entryBytes > f.size()) return kErrBadFormat;
  }
  h->dataAt = U32(f, 10);
  // Pixels never start inside the headers, the masks or the colour table.
  const uint64_t tableEnd = uint64_t(h->paletteAt) + uint64_t(h->colours) * h->entryBytes;
  if (h->dataAt < tableEnd || h->dataAt >= f.size()) return kErrBadFormat;
  if (StrideOf(h->width, PageBits(bits)) * uint64_t(h->height) > kMaxDecodedBytes ||
      StrideOf(h->width, bits) * uint64_t(h->height) > kMaxDecodedBytes)
    return kErrNoMemory;
  if ((h->compression == kRgb || h->compression == kBitFields || h->compression == kAlphaBitFields) &&
      StrideOf(h->width, bits) * uint64_t(h->height) > f.size() - h->dataAt)
    return kErrBadFormat;
  return kOk;
}

void SetIndex(PageImage* out, uint32_t x, uint32_t y, uint8_t v) noexcept {
  uint8_t* row = out->pixels.data() + uint64_t(out->height - 1 - int32_t(y)) * out->Stride();
  if (out->bitsPerPixel == 8) {
    row[x] = v;
  } else {
    row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | (v & 0x0F) : (row[x / 2] & 0x0F) | (v << 4));
  }
}

// Run-length data (bottom-up). Pixels the stream skips stay index 0. A run
// or a jump that leaves its row or the image is a bad file: clipping it
// would hand out a page other than the one the file meant. Runs into the
// row's padding (up to its 4-byte boundary) are dropped: some writers
// encode the padded rows of the uncompressed file.
int32_t DecodeRle(std::span<const uint8_t> data, PageImage* out) noexcept {
  const bool four = out->bitsPerPixel == 4;
  const uint32_t w = uint32_t(out->width), h = uint32_t(out->height);
  const uint32_t padded = uint32_t(StrideOf(out->width, out->bitsPerPixel) * 8 / uint32_t(out->bitsPerPixel));
  uint32_t x = 0, y = 0;
  std::size_t i = 0;
  auto fits = [&](uint32_t n) { return y < h && x <= padded && n <= padded - x; };
  while (true) {
    if (i + 2 > data.size()) return y >= h ? kOk : kErrBadFormat;
    const uint8_t n = data[i], v = data[i + 1];
    i += 2;
    if (n > 0) {
      if (!fits(n)) return kErrBadFormat;
      for (uint32_t k = 0; k < n; ++k, ++x)
        if (x < w) SetIndex(out, x, y, four ? uint8_t(k % 2 ? v & 0x0F : v >> 4) : v);
    } else if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      return kOk;
    } else if (v == 2) {
      if (i + 2 > data.size()) return kErrBadFormat;
      x += data[i];
      y += data[i + 1];
      i += 2;
      if (x > padded || y > h || (y == h && x > 0)) return kErrBadFormat;
    } else {
      const std::size_t bytes = four ? (v + 1u) / 2u : v;
      if (i + bytes > data.size()) return kErrBadFormat;
      if (!fits(v)) return kErrBadFormat;
      for (uint32_t k = 0; k < v; ++k, ++x)
        if (x < w) SetIndex(out, x, y, four ? uint8_t(k % 2 ? data[i + k / 2] & 0x0F : data[i + k / 2] >> 4) : data[i + k]);
      i += (bytes + 1) & ~std::size_t(1);  // runs end on a 16-bit boundary
    }
  }
}

// Every pixel index of a palette page names an entry of the file's table.
bool IndexesInPalette(const PageImage& image, uint32_t colours) noexcept {
  if (colours >= (1u << image.bitsPerPixel)) return true;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + uint64_t(y) * image.Stride();
    for (int32_t x = 0; x < image.width; ++x) {
      uint32_t v = 0;
      switch (image.bitsPerPixel) {
        case 1: v = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: v = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
        default: v = row[x];
      }
      if (v >= colours) return false;
    }
  }
  return true;
}

// 16 and 32-bit pixels into a 24-bit page, alpha composed over white.
void FieldsToPage(const Header& h, std::span<const uint8_t> data, PageImage* out) noexcept {
  const uint64_t inStride = StrideOf(h.width, h.bits), stride = out->Stride();
  const int bytes = h.bits / 8;
  auto pixelAt = [&](const uint8_t* p) { return bytes == 2 ? uint32_t(p[0] | p[1] << 8) : U32({p, 4}, 0); };
  bool useAlpha = false;
  if (h.alpha.mask != 0) {
    for (int32_t y = 0; y < h.height && !useAlpha; ++y)
      for (int32_t x = 0; x < h.width && !useAlpha; ++x)
        useAlpha = (pixelAt(data.data() + uint64_t(y) * inStride + uint64_t(x) * bytes) & h.alpha.mask) != 0;
  }
  for (int32_t y = 0; y < h.height; ++y) {
    const int32_t from = h.topDown ? y : h.height - 1 - y;
    const uint8_t* src = data.data() + uint64_t(from) * inStride;
    uint8_t* d = out->pixels.data() + uint64_t(y) * stride;
    for (int32_t x = 0; x < h.width; ++x, src += bytes, d += 3) {
      const uint32_t p = pixelAt(src);
      const uint8_t c[3] = {h.blue.Get(p), h.green.Get(p), h.red.Get(p)};
      const uint32_t a = useAlpha ? h.alpha.Get(p) : 255;
      for (int k = 0; k < 3; ++k)
        d[k] = uint8_t(std::lround((double(c[k]) * a + 255.0 * (255 - a)) / 255.0));
    }
  }
}

uint32_t Luma(uint32_t rgb) noexcept {
  return ((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114;
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

}  // namespace

int32_t BmpPageInfo(std::span<const uint8_t> file, PageInfo* info) noexcept {
  Header h;
  int32_t err = ParseHeader(file, &h);
  if (err != kOk) return err;
  *info = {PageBits(h.bits), h.width, h.height, h.xDpi, h.yDpi, BMP_UNCOMPRESSED};
  return kOk;
}

int32_t BmpReadPage(std::span<const uint8_t> file, PageImage* out) noexcept {
  try {
    Header h;
    int32_t err = ParseHeader(file, &h);
    if (err != kOk) return err;
    PageImage image;
    image.width = h.width;
    image.height = h.height;
    image.bitsPerPixel = PageBits(h.bits);
    image.xDpi = h.xDpi;
    image.yDpi = h.yDpi;
    if (h.bits <= 8) {
      image.palette.assign(std::size_t(1) << h.bits, 0);
      for (uint32_t i = 0; i < h.colours; ++i) {
        const std::size_t at = h.paletteAt + std::size_t(h.entryBytes) * i;
        image.palette[i] = (uint32_t(file[at + 2]) << 16) | (uint32_t(file[at + 1]) << 8) | file[at];
      }
    }
    const uint64_t stride = image.Stride();
    image.pixels.assign(stride * uint64_t(h.height), 0);
    const std::span<const uint8_t> data = file.subspan(h.dataAt);
    if (h.compression == kRle8 || h.compression == kRle4) {
      err = DecodeRle(data, &image);
      if (err != kOk) return err;
    } else if (h.bits == 16 || h.bits == 32) {
      FieldsToPage(h, data, &image);
    } else {
      for (int32_t y = 0; y < h.height; ++y) {
        const int32_t from = h.topDown ? y : h.height - 1 - y;
        std::memcpy(image.pixels.data() + uint64_t(y) * stride, data.data() + uint64_t(from) * stride, stride);
      }
    }
    if (h.bits <= 8 && !IndexesInPalette(image, h.colours)) return kErrBadFormat;
    if (h.bits == 1) {
      // A set bit is black in the page image, whatever the palette says.
      if (Luma(image.palette[0]) < Luma(image.palette[1])) {
        for (uint8_t& b : image.pixels) b = uint8_t(~b);
      }
      image.palette = {0xFFFFFF, 0x000000};
    }
    *out = std::move(image);
    return kOk;
  } catch (...) {
    return kErrNoMemory;
  }
}

int32_t BmpWritePage(const std::string& path, const PageImage& image) noexcept {
  try {
    const uint32_t stride = image.Stride();
    const uint32_t colours = uint32_t(image.palette.size());
    const uint32_t dataAt = kFileHeader + 40 + 4 * colours;
    const uint64_t total = uint64_t(dataAt) + uint64_t(stride) * uint64_t(image.height);
    if (total > UINT32_MAX) return kErrInvalidImage;
    std::vector<uint8_t> head;
    head.reserve(dataAt);
    head.push_back('B');
    head.push_back('M');
    Put32(head, uint32_t(total));
    Put32(head, 0);
    Put32(head, dataAt);
    Put32(head, 40);
    Put32(head, uint32_t(image.width));
    Put32(head, uint32_t(image.height));  // positive: bottom-up
    Put16(head, 1);
    Put16(head, uint16_t(image.bitsPerPixel));
    Put32(head, 0);
    Put32(head, uint32_t(uint64_t(stride) * uint64_t(image.height)));
    Put32(head, uint32_t(std::lround(std::max(image.xDpi, 0) / 0.0254)));
    Put32(head, uint32_t(std::lround(std::max(image.yDpi, 0) / 0.0254)));
    Put32(head, colours);
    Put32(head, 0);
    for (uint32_t c : image.palette) Put32(head, c & 0xFFFFFF);

    StagedFile file;
    int32_t err = file.Create(path);
    if (err != kOk) return err;
    err = file.Write(head);
    // Rows go out bottom-up, a few hundred kilobytes at a time.
    std::vector<uint8_t> chunk;
    const uint32_t rowsPerChunk = std::max<uint32_t>(1, (1u << 18) / stride);
    for (int32_t y = image.height - 1; err == kOk && y >= 0;) {
      chunk.clear();
      for (uint32_t k = 0; k < rowsPerChunk && y >= 0; ++k, --y) {
        const uint8_t* row = image.pixels.data() + uint64_t(y) * stride;
        chunk.insert(chunk.end(), row, row + stride);
      }
      err = file.Write(chunk);
    }
    return err == kOk ? file.Commit() : err;
  } catch (...) {
    return kErrNoMemory;
  }
}

}  // namespace zoimg::detail
