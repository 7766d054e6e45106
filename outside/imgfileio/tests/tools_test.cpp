// Files written by an independent tool (ImageMagick's convert) read by us:
// every variant a scanner suite meets (CCITT, LZW, PackBits, Deflate, JPEG,
// tiles, separate planes, alpha, big-endian, palettes, RLE and V5 BMPs,
// progressive JPEG), each compared with the tool's own decode of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ZoImgFileIO.h"
#include "fixtures.h"
#include "testsupport/temp_env.h"

namespace {

using namespace zoimg;
using fixtures::Quote;
using fixtures::Shell;

// RGB triples of every pixel.
std::vector<uint8_t> Expand(const PageImage& img) {
  std::vector<uint8_t> rgb;
  rgb.reserve(std::size_t(img.width) * img.height * 3);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* row = img.pixels.data() + std::size_t(y) * img.Stride();
    for (int x = 0; x < img.width; ++x) {
      uint32_t c = 0;
      switch (img.bitsPerPixel) {
        case 1: c = img.palette[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: c = img.palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: c = img.palette[row[x]]; break;
        default: c = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
      }
      rgb.push_back(uint8_t(c >> 16));
      rgb.push_back(uint8_t(c >> 8));
      rgb.push_back(uint8_t(c));
    }
  }
  return rgb;
}

// The samples of a binary PPM the tool wrote.
std::vector<uint8_t> ReadPpm(const std::string& path, int* w, int* h) {
  const std::string data = testsupport::ReadFile(path);
  int maxval = 0, used = 0;
  if (sscanf(data.c_str(), "P6 %d %d %d%n", w, h, &maxval, &used) != 3 || maxval != 255) return {};
  return std::vector<uint8_t>(data.begin() + used + 1, data.end());
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

struct Case {
  const char* name;
  int sourceBits;  // 1: PBM, 8: PGM, 24: PPM
  const char* args;
  const char* out;  // output name, with ImageMagick's format prefix where needed
  int32_t type;
  int bits;
  bool lossless;
  int tolerance = 0;  // largest difference of a lossless sample
  bool againstSource = false;  // compared with the drawn page, not the tool's decode
  int dpi = 150;               // 0: the format has no field for it
  // Of a TIFF file as written, "bits per sample/photometric/samples per
  // pixel", so that a case cannot silently test another layout.
  const char* layout = nullptr;
};

const Case kCases[] = {
    {"TiffG4", 1, "-compress Group4", "a.tif", TIFF_G4_FAX, 1, true},
    {"TiffG3", 1, "-compress Fax", "a.tif", TIFF_G3_FAX, 1, true},
    {"TiffMinIsBlack", 1, "-compress None -define tiff:photometric=min-is-black", "a.tif", TIFF_UNCOMPRESSED, 1, true},
    {"TiffLzwGrey", 8, "-compress LZW", "a.tif", TIFF_UNCOMPRESSED, 8, true},
    // 16-bit colour map entries round to 8 bits either way.
    {"TiffPalette", 8, "-colors 40 -type Palette -compress LZW", "a.tif", TIFF_UNCOMPRESSED, 8, true, 1},
    {"TiffFourBitGrey", 8, "-depth 4 -compress None", "a.tif", TIFF_UNCOMPRESSED, 4, true},
    {"TiffPackBits", 24, "-compress RLE", "a.tif", TIFF_UNCOMPRESSED, 24, true},
    {"TiffZipPlanes", 24, "-compress Zip -interlace plane", "a.tif", TIFF_UNCOMPRESSED, 24, true},
    {"TiffTiles", 24, "-define tiff:tile-geometry=64x32", "a.tif", TIFF_UNCOMPRESSED, 24, true},
    {"TiffTilesOneBit", 1, "-compress Group4 -define tiff:tile-geometry=64x64", "a.tif", TIFF_G4_FAX, 1, true},
    {"TiffBigEndian", 24, "-endian MSB -compress LZW", "a.tif", TIFF_UNCOMPRESSED, 24, true},
    {"TiffAlpha", 24, "-alpha set", "a.tif", TIFF_UNCOMPRESSED, 24, true},
    // Depths and colour spaces read by conversion: grey pages become 8-bit
    // grey, the rest 24-bit colour. The blur makes samples that are no
    // multiple of 257; we round them to 8 bits, the tool truncates (a
    // difference of 1).
    {"TiffGrey16", 8, "-depth 16 -blur 0x1 -compress Zip", "a.tif", TIFF_UNCOMPRESSED, 8, true, 1, false, 150, "16/1/1"},
    {"TiffGrey12", 8, "-depth 12 -blur 0x1 -compress None", "a.tif", TIFF_UNCOMPRESSED, 8, true, 1, false, 150,
     "12/1/1"},
    {"TiffGrey2", 8, "-depth 2 -compress None", "a.tif", TIFF_UNCOMPRESSED, 8, true, 0, false, 150, "2/1/1"},
    {"TiffPalette2", 24, "-colors 4 -depth 2 -type Palette", "a.tif", TIFF_UNCOMPRESSED, 24, true, 0, false, 150,
     "2/3/1"},
    {"TiffRgb16", 24, "-depth 16 -blur 0x1 -compress LZW", "a.tif", TIFF_UNCOMPRESSED, 24, true, 1, false, 150,
     "16/2/3"},
    {"TiffRgb16Planes", 24, "-depth 16 -blur 0x1 -interlace plane -endian MSB", "a.tif", TIFF_UNCOMPRESSED, 24, true,
     1, false, 150, "16/2/3"},
    // Alpha composed over white: the tool rounds once more on the way.
    {"TiffRgbAlpha", 24, "-alpha set -channel A -fx '(i+j)/(w+h)' +channel", "a.tif", TIFF_UNCOMPRESSED, 24, true, 1,
     false, 150, "8/2/4"},
    {"TiffRgbAssociatedAlpha", 24, "-alpha set -channel A -fx '(i+j)/(w+h)' +channel -define tiff:alpha=associated",
     "a.tif", TIFF_UNCOMPRESSED, 24, true, 1, false, 150, "8/2/4"},
    {"TiffRgbAlpha16", 24, "-depth 16 -alpha set -channel A -fx '(i+j)/(w+h)' +channel", "a.tif", TIFF_UNCOMPRESSED,
     24, true, 1, false, 150, "16/2/4"},
    {"TiffGreyAlpha", 8, "-alpha set -channel A -fx '(i+j)/(w+h)' +channel -type GrayscaleAlpha", "a.tif",
     TIFF_UNCOMPRESSED, 8, true, 1, false, 150, "8/1/2"},
    {"TiffGreyAlpha16", 8, "-depth 16 -alpha set -channel A -fx '(i+j)/(w+h)' +channel -type GrayscaleAlpha", "a.tif",
     TIFF_UNCOMPRESSED, 8, true, 1, false, 150, "16/1/2"},
    {"TiffCmyk", 24, "-colorspace CMYK -compress LZW", "a.tif", TIFF_UNCOMPRESSED, 24, true, 0, false, 150, "8/5/4"},
    {"TiffCmyk16", 24, "-depth 16 -blur 0x1 -colorspace CMYK", "a.tif", TIFF_UNCOMPRESSED, 24, true, 1, false, 150,
     "16/5/4"},
    {"TiffCmykJpeg", 24, "-colorspace CMYK -compress JPEG -quality 90", "a.tif", TIFF_JPEG, 24, false, 0, false, 150,
     "8/5/4"},
    // L*a*b* to sRGB is arithmetic on both sides, compared as closely as a
    // lossy page. The tool's own decode is a few levels off even on greys
    // (128 comes back 126), so 16-bit samples, which keep the drawn page
    // almost exactly, are compared with that page.
    {"TiffLab", 24, "-depth 8 -colorspace Lab", "a.tif", TIFF_UNCOMPRESSED, 24, false, 0, false, 150, "8/8/3"},
    {"TiffLab16", 24, "-depth 16 -colorspace Lab", "a.tif", TIFF_UNCOMPRESSED, 24, false, 0, true, 150, "16/8/3"},
    {"TiffYCbCr", 24, "-colorspace YCbCr -compress None", "a.tif", TIFF_UNCOMPRESSED, 24, true, 1, false, 150,
     "8/6/3"},
    {"TiffJpegColour", 24, "-compress JPEG -quality 80", "a.tif", TIFF_JPEG, 24, false},
    {"TiffJpegGrey", 8, "-compress JPEG -quality 80", "a.tif", TIFF_JPEG, 8, false},
    {"Bmp1", 1, "-type Bilevel", "BMP3:a.bmp", BMP_UNCOMPRESSED, 1, true},
    {"Bmp4", 8, "-colors 16 -compress None", "BMP3:a.bmp", BMP_UNCOMPRESSED, 4, true},
    {"Bmp8", 8, "-type Palette -compress None", "BMP3:a.bmp", BMP_UNCOMPRESSED, 8, true},
    {"BmpRle8", 8, "-type Palette -compress RLE", "BMP3:a.bmp", BMP_UNCOMPRESSED, 8, true},
    {"Bmp24", 24, "", "BMP3:a.bmp", BMP_UNCOMPRESSED, 24, true},
    {"BmpV5", 24, "", "BMP:a.bmp", BMP_UNCOMPRESSED, 24, true},
    {"Bmp565", 24, "-define bmp:subtype=RGB565", "BMP:a.bmp", BMP_UNCOMPRESSED, 24, true},
    {"Bmp555", 24, "-define bmp:subtype=RGB555", "BMP:a.bmp", BMP_UNCOMPRESSED, 24, true},
    {"Bmp32BitFieldsAlpha", 24, "-alpha set -channel A -fx '(i+j)/(w+h)' +channel", "BMP:a.bmp", BMP_UNCOMPRESSED, 24,
     true, 1},
    {"Bmp32Alpha", 24, "-alpha set -channel A -fx '(i+j)/(w+h)' +channel -define bmp3:alpha=true", "BMP3:a.bmp",
     BMP_UNCOMPRESSED, 24, true, 1},
    {"BmpOs2Palette", 8, "-type Palette", "BMP2:a.bmp", BMP_UNCOMPRESSED, 8, true, 0, false, 0},
    {"BmpOs2Colour", 24, "", "BMP2:a.bmp", BMP_UNCOMPRESSED, 24, true, 0, false, 0},
    {"JpegBaseline", 24, "-quality 85", "a.jpg", JPEG, 24, false},
    {"JpegProgressive", 24, "-quality 85 -interlace JPEG", "a.jpg", JPEG, 24, false},
    {"JpegGrey", 8, "-quality 85", "a.jpg", JPEG, 8, false},
};

class ToolWritten : public ::testing::TestWithParam<Case> {};

TEST_P(ToolWritten, ReadsLikeTheToolDoes) {
  const Case& c = GetParam();
  testsupport::TempDir dir;
  PageImage source = fixtures::MakePage(c.sourceBits, 173, 131);
  const std::string in = dir.File(c.sourceBits == 1 ? "in.pbm" : "in.pnm");
  if (c.sourceBits == 1) {
    // PBM: packed rows, a set bit black, as in the page image.
    std::string pbm = "P4\n173 131\n";
    for (int y = 0; y < source.height; ++y) {
      const auto row = fixtures::Row(source, y);
      pbm.append(row.begin(), row.end());
    }
    testsupport::WriteFile(in, pbm);
  } else {
    fixtures::WritePnm(in, source);
  }
  const std::string out = std::string(c.out);
  const std::string file = dir.File(out.substr(out.find(':') + 1));
  int status = -1;
  std::string log = Shell("cd " + Quote(dir.Path()) + " && convert " + Quote(in) + " -units PixelsPerInch -density 150 " +
                          c.args + " " + Quote(out),
                          &status);
  ASSERT_EQ(status, 0) << log;
  // The tool's decode, composed over white as a scan's page would be.
  log = Shell("convert " + Quote(file) + " -background white -alpha remove -depth 8 -type TrueColor " +
                  Quote(dir.File("ref.ppm")),
              &status);
  ASSERT_EQ(status, 0) << log;

  if (c.layout != nullptr) {
    const std::string layout = std::to_string(fixtures::TiffTag(file, 1, TIFFTAG_BITSPERSAMPLE)) + "/" +
                               std::to_string(fixtures::TiffTag(file, 1, TIFFTAG_PHOTOMETRIC)) + "/" +
                               std::to_string(fixtures::TiffTag(file, 1, TIFFTAG_SAMPLESPERPIXEL));
    ASSERT_EQ(layout, c.layout) << "the tool wrote another layout";
  }
  EXPECT_EQ(GetPageFileType(file, 1), c.type);
  int32_t bits = 0, w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(GetImageFileAttributes(file, 1, &bits, &w, &h, &x, &y, nullptr), 0);
  EXPECT_EQ(bits, c.bits);
  PageImage page;
  ASSERT_EQ(ReadPage(file, 1, &page), kOk) << LastError();
  EXPECT_EQ(page.bitsPerPixel, c.bits);
  EXPECT_EQ(page.width, 173);
  EXPECT_EQ(page.height, 131);
  EXPECT_EQ(page.xDpi, c.dpi);
  EXPECT_EQ(page.yDpi, c.dpi);
  int rw = 0, rh = 0;
  const std::vector<uint8_t> ref = c.againstSource ? Expand(source) : ReadPpm(dir.File("ref.ppm"), &rw, &rh);
  ASSERT_EQ(ref.size(), std::size_t(173) * 131 * 3);
  if (c.lossless)
    EXPECT_LE(MaxDifference(Expand(page), ref), c.tolerance);
  else
    EXPECT_GT(Psnr(Expand(page), ref), 40.0) << "max difference " << MaxDifference(Expand(page), ref);
}

INSTANTIATE_TEST_SUITE_P(Variants, ToolWritten, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

uint32_t Le32(const std::string& b, std::size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
void SetLe32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// The same BMP with its rows stored top-down (negative height).
std::string TopDown(const std::string& b) {
  const uint32_t dataAt = Le32(b, 10), width = Le32(b, 18), height = Le32(b, 22);
  const uint32_t bits = uint8_t(b[28]) | uint8_t(b[29]) << 8;
  const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
  std::string flipped = b.substr(0, dataAt);
  SetLe32(flipped, 22, uint32_t(-int32_t(height)));
  for (uint32_t r = height; r-- > 0;) flipped += b.substr(dataAt + r * stride, stride);
  return flipped + b.substr(dataAt + height * stride);
}

// Rows stored top-down read the same as bottom-up at every depth; so does
// an OS/2 2.x header, and a 32-bit page whose high bytes are all zero is
// opaque (the byte was once "unused").
TEST(ToolsTest, BmpLayouts) {
  struct Case {
    int bits;  // of the file
    const char* args;
  } cases[] = {
      {1, "-colorspace Gray -type Bilevel BMP3:a.bmp"},
      {4, "-colorspace Gray -colors 16 -compress None BMP3:a.bmp"},
      {8, "-colorspace Gray -type Palette -compress None BMP3:a.bmp"},
      {16, "-define bmp:subtype=RGB565 BMP:a.bmp"},
      {24, "BMP3:a.bmp"},
      {32, "-alpha set -channel A -fx '(i+j)/(w+h)' +channel BMP:a.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    testsupport::TempDir dir;
    const PageImage source = fixtures::MakePage(24, 61, 37);
    fixtures::WritePnm(dir.File("in.ppm"), source);
    int status = -1;
    const std::string log = Shell("cd " + Quote(dir.Path()) + " && convert in.ppm " + c.args, &status);
    ASSERT_EQ(status, 0) << log;
    ASSERT_EQ(testsupport::ReadFile(dir.File("a.bmp"))[28], char(c.bits));
    PageImage bottomUp, topDown;
    ASSERT_EQ(ReadPage(dir.File("a.bmp"), 1, &bottomUp), kOk);
    testsupport::WriteFile(dir.File("t.bmp"), TopDown(testsupport::ReadFile(dir.File("a.bmp"))));
    ASSERT_EQ(ReadPage(dir.File("t.bmp"), 1, &topDown), kOk);
    EXPECT_TRUE(fixtures::SamePixels(bottomUp, topDown));
  }

  testsupport::TempDir dir;
  // OS/2 2.x: the 40-byte header grown to 64 (the fields past 40 zero).
  const PageImage page = fixtures::MakePage(8, 61, 37, 300, fixtures::Colours::kPalette);
  ASSERT_EQ(WritePage(dir.File("p.bmp"), BMP_UNCOMPRESSED, page, 0), kOk);
  std::string os2 = testsupport::ReadFile(dir.File("p.bmp"));
  os2.insert(54, std::string(24, '\0'));
  SetLe32(os2, 14, 64);
  SetLe32(os2, 10, Le32(os2, 10) + 24);
  testsupport::WriteFile(dir.File("os2.bmp"), os2);
  PageImage back;
  ASSERT_EQ(ReadPage(dir.File("os2.bmp"), 1, &back), kOk);
  EXPECT_TRUE(fixtures::SamePixels(page, back));

  // 32 bits without bit fields, high bytes zero: the 24-bit page itself.
  const PageImage colour = fixtures::MakePage(24, 61, 37);
  ASSERT_EQ(WritePage(dir.File("c.bmp"), BMP_UNCOMPRESSED, colour, 0), kOk);
  const std::string b24 = testsupport::ReadFile(dir.File("c.bmp"));
  std::string b32 = b24.substr(0, 54);
  b32[28] = 32;
  const std::size_t stride24 = colour.Stride();
  for (int y = 0; y < colour.height; ++y) {
    for (int x = 0; x < colour.width; ++x) b32 += b24.substr(54 + y * stride24 + 3 * x, 3) + '\0';
  }
  testsupport::WriteFile(dir.File("c32.bmp"), b32);
  ASSERT_EQ(ReadPage(dir.File("c32.bmp"), 1, &back), kOk);
  EXPECT_TRUE(fixtures::SamePixels(colour, back));
}

// RLE4, which the tool does not write: runs, an absolute run, a delta and
// the end codes, on a 4-bit page 6 x 3.
TEST(ToolsTest, Rle4Bmp) {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) { for (int s = 0; s < 32; s += 8) b += char(v >> s); };
  auto u16 = [&](uint16_t v) { b += char(v); b += char(v >> 8); };
  const std::string rle = std::string("\x04\x12\x02\x33\x00\x00"        // row 0: 1 2 1 2 3 3
                                      "\x00\x03\x45\x60\x00\x00"        // row 1: absolute 4 5 6
                                      "\x00\x02\x02\x00\x02\x77\x00\x01",  // row 2: delta (2,0), 7 7, end
                                      20);
  u32(14 + 40 + 64 + uint32_t(rle.size()));
  u32(0);
  u32(14 + 40 + 64);
  u32(40);
  u32(6);
  u32(3);
  u16(1);
  u16(4);
  u32(2);
  u32(uint32_t(rle.size()));
  u32(0);
  u32(0);
  u32(16);
  u32(0);
  for (uint32_t i = 0; i < 16; ++i) u32(i * 0x111111);
  b += rle;
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("r.bmp"), b);
  PageImage page;
  ASSERT_EQ(ReadPage(dir.File("r.bmp"), 1, &page), kOk);
  // Bottom-up: file row 0 is the last row of the page.
  EXPECT_EQ(fixtures::Row(page, 2), (std::vector<uint8_t>{0x12, 0x12, 0x33}));
  EXPECT_EQ(fixtures::Row(page, 1), (std::vector<uint8_t>{0x45, 0x60, 0x00}));
  EXPECT_EQ(fixtures::Row(page, 0), (std::vector<uint8_t>{0x00, 0x77, 0x00}));
}

}  // namespace

namespace {

// A Modified Huffman page (CCITT RLE), which libtiff writes and the tools
// do not: the drawn page back exactly, typed as the Group 3 1-D coding it
// is, and copied unchanged. (libtiff's word-aligned variant writes rows
// its own decoder cannot read back, so it has no fixture.)
TEST(LibtiffWritten, ModifiedHuffmanPage) {
  {
    const uint16_t compression = COMPRESSION_CCITTRLE;
    testsupport::TempDir dir;
    const std::string path = dir.File("mh.tif");
    const PageImage page = fixtures::MakePage(1, 173, 131, 200);
    {
      fixtures::TiffPtr t = fixtures::OpenTiff(path, "w");
      ASSERT_TRUE(t);
      TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, uint32_t(page.width));
      TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, uint32_t(page.height));
      TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, 1);
      TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(t.get(), TIFFTAG_COMPRESSION, compression);
      TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, uint32_t(page.height));
      TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, 200.0);
      TIFFSetField(t.get(), TIFFTAG_YRESOLUTION, 200.0);
      TIFFSetField(t.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
      for (int y = 0; y < page.height; ++y) {
        std::vector<uint8_t> row(page.pixels.begin() + std::ptrdiff_t(y) * page.Stride(),
                                 page.pixels.begin() + std::ptrdiff_t(y + 1) * page.Stride());
        ASSERT_EQ(TIFFWriteScanline(t.get(), row.data(), uint32_t(y), 0), 1);
      }
    }
    ASSERT_EQ(fixtures::TiffTag(path, 1, TIFFTAG_COMPRESSION), compression);
    EXPECT_EQ(GetPageFileType(path, 0), TIFF_G3_FAX);
    int32_t bits = 0, type = 0;
    ASSERT_EQ(GetImageFileAttributes(path, 1, &bits, nullptr, nullptr, nullptr, nullptr, &type), 0);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(type, TIFF_G3_FAX);
    PageImage back;
    ASSERT_EQ(ReadPage(path, 1, &back), kOk) << LastError();
    EXPECT_TRUE(fixtures::SamePixels(page, back));
    EXPECT_EQ(back.xDpi, 200);
    const std::string copy = dir.File("copy.tif");
    ASSERT_NE(TIFF_PageCopy(copy, path, 1), 0) << LastError();
    EXPECT_EQ(fixtures::RawStriles(copy, 1), fixtures::RawStriles(path, 1));
    PageImage copied;
    ASSERT_EQ(ReadPage(copy, 1, &copied), kOk);
    EXPECT_TRUE(fixtures::SamePixels(page, copied));
  }
}

// Min-is-white grey of depths the tools write only as min-is-black: ink
// ramps written with libtiff. The tool's own decode ignores min-is-white
// below 16 bits, so each page is compared with the greys its samples
// stand for, 255 - v * 255 / max to the nearest.
TEST(LibtiffWritten, MinIsWhiteAtAnyDepth) {
  for (const int bps : {2, 4, 12, 16}) {
    SCOPED_TRACE(bps);
    testsupport::TempDir dir;
    const std::string path = dir.File("w.tif");
    const uint32_t width = 75, height = 41, maxValue = (1u << bps) - 1;
    std::vector<uint8_t> expected;  // RGB triples
    {
      fixtures::TiffPtr t = fixtures::OpenTiff(path, "w");
      ASSERT_TRUE(t);
      TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, width);
      TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, height);
      TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, bps);
      TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
      TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, 8u);
      for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(TIFFScanlineSize(t.get()));
        for (uint32_t x = 0; x < width; ++x) {
          const uint32_t v = (x * maxValue / (width - 1) + y * 977) % (maxValue + 1);
          const uint8_t grey = uint8_t(((maxValue - v) * 255 + maxValue / 2) / maxValue);
          expected.insert(expected.end(), {grey, grey, grey});
          if (bps == 16) {
            const uint16_t w16 = uint16_t(v);
            std::memcpy(&row[2 * x], &w16, 2);
            continue;
          }
          for (int b = 0; b < bps; ++b)  // packed from the high bit
            if ((v >> (bps - 1 - b)) & 1) row[(x * bps + b) / 8] |= uint8_t(0x80 >> ((x * bps + b) % 8));
        }
        ASSERT_EQ(TIFFWriteScanline(t.get(), row.data(), y, 0), 1);
      }
    }
    PageImage page;
    ASSERT_EQ(ReadPage(path, 1, &page), kOk) << LastError();
    EXPECT_EQ(page.bitsPerPixel, bps == 4 ? 4 : 8);
    EXPECT_EQ(MaxDifference(Expand(page), expected), 0);
  }
}

// An old-style JPEG page as the old writers made it: a whole JFIF stream
// named by JPEGInterchangeFormat and by the one strip. Built byte by byte,
// since nothing on the machine writes one; read as the tool reads it, and
// never copied raw (its stream lives outside the tags a copy carries).
TEST(LibtiffWritten, OldStyleJpegPage) {
  testsupport::TempDir dir;
  const PageImage page = fixtures::MakePage(24, 96, 64);
  const std::string jpg = dir.File("a.jpg");
  ASSERT_EQ(WritePage(jpg, JPEG, page, 80), kOk);
  const std::string stream = testsupport::ReadFile(jpg);

  std::string b = "II*";
  b += '\0';
  auto u16 = [&](uint16_t v) { b += char(v); b += char(v >> 8); };
  auto u32 = [&](uint32_t v) { for (int s = 0; s < 32; s += 8) b += char(v >> s); };
  u32(8);
  struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
  };
  const uint32_t entries = 13, ifdEnd = 8 + 2 + 12 * entries + 4, bpsAt = ifdEnd, jpegAt = bpsAt + 6;
  const uint32_t size = uint32_t(stream.size());
  const Entry ifd[entries] = {
      {TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, 96},
      {TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, 64},
      {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 3, bpsAt},
      {TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_OJPEG},
      {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_YCBCR},
      {TIFFTAG_STRIPOFFSETS, TIFF_LONG, 1, jpegAt},
      {TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, 3},
      {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, 64},
      {TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 1, size},
      {TIFFTAG_PLANARCONFIG, TIFF_SHORT, 1, PLANARCONFIG_CONTIG},
      {TIFFTAG_JPEGIFOFFSET, TIFF_LONG, 1, jpegAt},
      {TIFFTAG_JPEGIFBYTECOUNT, TIFF_LONG, 1, size},
      {TIFFTAG_YCBCRSUBSAMPLING, TIFF_SHORT, 2, 2 | 2 << 16},
  };
  u16(uint16_t(entries));
  for (const Entry& e : ifd) {
    u16(e.tag);
    u16(e.type);
    u32(e.count);
    u32(e.value);
  }
  u32(0);
  u16(8);
  u16(8);
  u16(8);
  b += stream;
  const std::string path = dir.File("old.tif");
  testsupport::WriteFile(path, b);

  EXPECT_EQ(GetPageFileType(path, 1), TIFF_JPEG);
  PageImage back;
  ASSERT_EQ(ReadPage(path, 1, &back), kOk) << LastError();
  ASSERT_EQ(back.bitsPerPixel, 24);
  // The tool takes the page's decoded RGB for YCbCr once more, so its
  // decode of the JPEG stream itself is the reference, with chroma widened
  // by repeating it as libtiff's old-JPEG path does.
  int status = -1;
  const std::string ref = dir.File("ref.ppm");
  fixtures::Shell("convert -define jpeg:fancy-upsampling=off " + Quote(jpg) + " -depth 8 -type TrueColor " + Quote(ref),
                  &status);
  ASSERT_EQ(status, 0);
  int rw = 0, rh = 0;
  EXPECT_GT(Psnr(Expand(back), ReadPpm(ref, &rw, &rh)), 40.0);

  EXPECT_EQ(TIFF_PageCopy(dir.File("copy.tif"), path, 1), 0);
  EXPECT_EQ(LastError(), kErrCompression);
}

}  // namespace
