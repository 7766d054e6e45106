// Writes the reader fuzz targets' seed files, generated through the codecs
// themselves: <root>/tiff, <root>/bmp, <root>/jpeg and, when PDF pages can
// be written, <root>/pdf. Usage: imgfileio_seeds <corpus root>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ZoImgFileIO.h"

namespace {

// A small page of text-like bars over a gradient.
zoimg::PageImage Page(int bits, int width, int height) {
  zoimg::PageImage img;
  img.width = width;
  img.height = height;
  img.bitsPerPixel = bits;
  img.xDpi = img.yDpi = 200;
  if (bits <= 8) {
    img.palette.resize(std::size_t(1) << bits);
    const uint32_t step = 255u / uint32_t(img.palette.size() - 1);
    for (uint32_t i = 0; i < img.palette.size(); ++i) img.palette[i] = i * step * 0x010101u;
    if (bits == 1) img.palette = {0xFFFFFF, 0x000000};
  }
  img.pixels.assign(std::size_t(img.Stride()) * height, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = img.pixels.data() + std::size_t(y) * img.Stride();
    for (int x = 0; x < width; ++x) {
      const bool ink = (y / 4) % 2 == 1 && (x / 3) % 4 != 0;
      const int grey = ink ? 10 : 255 - x * 3;
      if (bits == 1 && ink) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      if (bits == 4) row[x / 2] |= uint8_t((grey >> 4) << (x % 2 ? 0 : 4));
      if (bits == 8) row[x] = uint8_t(grey);
      if (bits == 24) {
        row[3 * x] = uint8_t(y * 5);
        row[3 * x + 1] = uint8_t(grey);
        row[3 * x + 2] = uint8_t(x * 4);
      }
    }
  }
  return img;
}

int failures = 0;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + std::size_t(i)]);
  return v;
}

void SetLe(std::string& b, std::size_t at, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) b[at + std::size_t(i)] = char(v >> (8 * i));
}

// A copy of a one-page little-endian TIFF seed with one SHORT tag's value
// changed: pages that take the conversion routes (other depths, colour
// spaces) without a writer for them.
void TiffVariant(const std::string& from, const std::string& to, uint16_t tag, uint16_t value) {
  std::string b = Slurp(from);
  if (b.size() < 8) return;
  const uint32_t ifd = Le(b, 4, 4);
  for (uint32_t i = 0; ifd + 2 + 12 * (i + 1) <= b.size() && i < Le(b, ifd, 2); ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    if (Le(b, e, 2) == tag) SetLe(b, e + 8, 2, value);
  }
  Spit(to, b);
}

// A copy of a 24-bit BMP seed as 16 or 32 bits a pixel: header fields
// changed, the pixel bytes reused as they are.
void BmpVariant(const std::string& from, const std::string& to, uint16_t bits, uint32_t compression) {
  std::string b = Slurp(from);
  if (b.size() < 54) return;
  SetLe(b, 28, 2, bits);
  SetLe(b, 30, 4, compression);
  if (bits == 32) SetLe(b, 18, 4, Le(b, 18, 4) * 3 / 4);  // the rows' bytes still suffice
  if (compression == 3) {
    // 5-6-5 bit fields after the 40-byte header.
    std::string masks(12, '\0');
    SetLe(masks, 0, 4, 0xF800);
    SetLe(masks, 4, 4, 0x07E0);
    SetLe(masks, 8, 4, 0x001F);
    b.insert(54, masks);
    SetLe(b, 10, 4, Le(b, 10, 4) + 12);
  }
  Spit(to, b);
}

void Write(const std::string& path, int32_t type, int bits, int32_t quality = 75) {
  if (zoimg::WritePage(path, type, Page(bits, 45, 23), quality) != zoimg::kOk) {
    std::fprintf(stderr, "imgfileio_seeds: cannot write %s (%d)\n", path.c_str(), zoimg::LastError());
    ++failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: imgfileio_seeds <corpus root>\n");
    return 2;
  }
  const std::string root = argv[1];
  for (const char* sub : {"tiff", "bmp", "jpeg", "pdf"}) std::filesystem::create_directories(root + "/" + sub);
  Write(root + "/tiff/none1.tif", zoimg::TIFF_UNCOMPRESSED, 1);
  Write(root + "/tiff/none4.tif", zoimg::TIFF_UNCOMPRESSED, 4);
  Write(root + "/tiff/none24.tif", zoimg::TIFF_UNCOMPRESSED, 24);
  Write(root + "/tiff/g3.tif", zoimg::TIFF_G3_FAX, 1);
  Write(root + "/tiff/jpeg8.tif", zoimg::TIFF_JPEG, 8);
  Write(root + "/tiff/jpeg24.tif", zoimg::TIFF_JPEG, 24);
  // Three pages of different kinds in one file.
  Write(root + "/tiff/mixed.tif", zoimg::TIFF_G4_FAX, 1);
  Write(root + "/tiff/mixed.tif", zoimg::TIFF_UNCOMPRESSED, 8);
  Write(root + "/tiff/mixed.tif", zoimg::TIFF_JPEG, 24, 95);
  TiffVariant(root + "/tiff/none24.tif", root + "/tiff/lab.tif", 262, 8);     // CIE L*a*b*
  TiffVariant(root + "/tiff/none24.tif", root + "/tiff/ycbcr.tif", 262, 6);   // YCbCr, through libtiff's converter
  TiffVariant(root + "/tiff/none4.tif", root + "/tiff/two.tif", 258, 2);      // 2 bits a sample
  TiffVariant(root + "/tiff/none1.tif", root + "/tiff/mh.tif", 259, 2);       // CCITT RLE over plain bits
  for (int bits : {1, 4, 8, 24}) Write(root + "/bmp/p" + std::to_string(bits) + ".bmp", zoimg::BMP_UNCOMPRESSED, bits);
  BmpVariant(root + "/bmp/p24.bmp", root + "/bmp/f565.bmp", 16, 3);
  BmpVariant(root + "/bmp/p24.bmp", root + "/bmp/p16.bmp", 16, 0);
  BmpVariant(root + "/bmp/p24.bmp", root + "/bmp/p32.bmp", 32, 0);
  Write(root + "/jpeg/grey.jpg", zoimg::JPEG, 8);
  Write(root + "/jpeg/colour.jpg", zoimg::JPEG, 24);
  Write(root + "/jpeg/colour444.jpg", zoimg::JPEG, 24, 95);
  // The PDF seeds are a bonus for the PDF reader's target: left out quietly
  // when PDF pages cannot be written.
  if (zoimg::WritePage(root + "/pdf/g4.pdf", zoimg::PDF, Page(1, 45, 23), 75) == zoimg::kOk)
    zoimg::WritePage(root + "/pdf/g4.pdf", zoimg::PDF, Page(24, 45, 23), 75);
  if (zoimg::WritePage(root + "/pdf/grey.pdf", zoimg::PDF, Page(8, 45, 23), 75) != zoimg::kOk)
    std::filesystem::remove(root + "/pdf/grey.pdf");
  return failures == 0 ? 0 : 1;
}
