// Bad input and failing writes: every error code the TIFF, BMP and JPEG
// codecs give, each reached by a file built here from a valid one (cut
// short, offsets and sizes that lie, unknown compressions, broken streams),
// with nothing printed by the libraries on the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ZoImgFileIO.h"
#include "fixtures.h"
#include "testsupport/temp_env.h"

namespace {

using namespace zoimg;

// Reads two bytes as a little-endian value, each cast through uint8_t first so a byte above 0x7F
// is not sign-extended; bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const std::string& b, std::size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
// Joins two little-endian halves, low half first, so bytes 78 56 34 12 give 0x12345678.
uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) | uint32_t(U16(b, at + 2)) << 16; }
// Writes the low byte first, matching U16; b must already reach at + 1, since nothing here grows
// the string.
void Put16(std::string& b, std::size_t at, uint16_t v) {
  b[at] = char(v);
  b[at + 1] = char(v >> 8);
}
// Low 16 bits go to at and high 16 bits to at + 2, giving the little-endian order U32 reads back.
void Put32(std::string& b, std::size_t at, uint32_t v) {
  Put16(b, at, uint16_t(v));
  Put16(b, at + 2, uint16_t(v >> 16));
}

// The entry of tag in the first directory of a little-endian TIFF.
std::size_t Entry(const std::string& b, uint16_t tag) {
  // Bytes 4 to 7 of the header hold the first directory's offset; the helpers assume the writer's
  // "II" byte order.
  const uint32_t ifd = U32(b, 4);
  // A directory is a 2-byte entry count followed by 12-byte entries (tag, type, count, value or
  // offset); the first entry with a matching tag wins.
  for (uint32_t i = 0; i < U16(b, ifd); ++i)
    if (U16(b, ifd + 2 + 12 * i) == tag) return ifd + 2 + 12 * i;
  // Marks the test failed but goes on, handing back 0 as the entry position.
  ADD_FAILURE() << "no tag " << tag;
  return 0;
}

// Sets an inline value; type 0 keeps the entry's type.
std::string SetTag(std::string b, uint16_t tag, uint32_t value, uint16_t type = 0) {
  const std::size_t e = Entry(b, tag);
  if (type != 0) Put16(b, e + 2, type);
  // A SHORT sits in the first two bytes of the 4-byte value field, so the field is cleared before
  // the 16 bits go in; 12345 (0x3039) becomes 39 30 00 00. The entry's count is never touched.
  if (U16(b, e + 2) == TIFF_SHORT) {
    Put32(b, e + 8, 0);
    Put16(b, e + 8, uint16_t(value));
  } else {
    // Any other type takes all four bytes of the value field.
    Put32(b, e + 8, value);
  }
  return b;
}

// Adds a SHORT tag to the first directory, which moves to the end of the
// file with one more entry (the old one is left where it was, unlinked).
std::string AddShortTag(std::string b, uint16_t tag, uint16_t value) {
  const uint32_t ifd = U32(b, 4);
  const uint16_t n = U16(b, ifd);
  // Copies the old entries; values stored out of line keep their offsets, which still point into
  // the untouched old data.
  std::string entries = b.substr(ifd + 2, 12 * std::size_t(n));
  // The new entry is one SHORT (count 1) whose value sits inline in its first two value bytes.
  std::string added(12, '\0');
  Put16(added, 0, tag);
  Put16(added, 2, TIFF_SHORT);
  Put32(added, 4, 1);
  Put16(added, 8, value);
  // Entries stay sorted by tag.
  std::size_t at = 0;
  while (at < entries.size() && U16(entries, at) < tag) at += 12;
  // Inserting before the first larger tag keeps the entries in ascending tag order; a tag larger
  // than all of them goes last.
  entries.insert(at, added);
  // The old directory's next-directory link, read now, so the moved directory keeps the rest of
  // the chain.
  const uint32_t next = U32(b, ifd + 2 + 12 * std::size_t(n));
  // Pads to an even length, because TIFF directory offsets must be word-aligned.
  if (b.size() % 2) b += '\0';
  // The header now points at the current end of the file, where the new directory is appended.
  Put32(b, 4, uint32_t(b.size()));
  std::string dir(2, '\0');
  Put16(dir, 0, uint16_t(n + 1));
  // Four zero bytes reserve room for the next-directory link, filled in just below.
  dir += entries + std::string(4, '\0');
  Put32(dir, dir.size() - 4, next);
  return b + dir;
}

// Gives the position of the first directory's next-directory link as decimal text, which callers
// turn back with std::stoul; a directory at 8 with 10 entries gives "130" (8 + 2 + 120).
std::string NextIfdLink(const std::string& b) {
  const uint32_t ifd = U32(b, 4);
  return std::to_string(ifd + 2 + 12 * U16(b, ifd));
}

// An RLE8 BMP of w x h with `colours` grey entries over the given runs.
std::string RleBmp(uint32_t w, uint32_t h, uint32_t colours, const std::string& rle) {
  // 54 bytes are the 14-byte file header and the 40-byte info header, all zero before the fields
  // below are set.
  std::string b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  // The palette of 4 bytes a colour comes right after the headers, so 4 colours put the pixel data
  // at 70 and 256 at 1078.
  const uint32_t dataAt = 54 + 4 * colours;
  // The file size field covers headers, palette and run data.
  Put32(b, 2, dataAt + uint32_t(rle.size()));
  Put32(b, 10, dataAt);
  Put32(b, 14, 40);
  Put32(b, 18, w);
  // A positive height means rows are stored bottom-up.
  Put32(b, 22, h);
  Put16(b, 26, 1);
  Put16(b, 28, 8);
  // Compression 1 is RLE8, and the size field after it counts only the run bytes.
  Put32(b, 30, 1);
  Put32(b, 34, uint32_t(rle.size()));
  Put32(b, 46, colours);
  // Palette entries are blue, green, red, reserved, so entry i is the grey of level i.
  for (uint32_t i = 0; i < colours; ++i) b += std::string{char(i), char(i), char(i), '\0'};
  return b + rle;
}

// A 16-bit 2 x 2 BMP with bit fields after a 40-byte header.
std::string BitFields(uint32_t red, uint32_t green, uint32_t blue) {
  // 66 bytes: the 54 header bytes and then three 4-byte masks at 54, 58 and 62.
  std::string b(66, '\0');
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 10, 66);
  Put32(b, 14, 40);
  Put32(b, 18, 2);
  Put32(b, 22, 2);
  Put16(b, 26, 1);
  Put16(b, 28, 16);
  // Compression 3 means the three masks that follow decide which bits of each 16-bit pixel hold
  // each colour.
  Put32(b, 30, 3);
  Put32(b, 54, red);
  Put32(b, 58, green);
  Put32(b, 62, blue);
  // Two rows of two 2-byte pixels make 4 bytes a row, already a multiple of 4, so 8 bytes of
  // pixels need no padding.
  return b + std::string(8, '\x55');
}

// Each test gets its own temporary directory for the files it writes and breaks.
class Hostile : public ::testing::Test {
 protected:
  // Valid files of each kind, written by us.
  std::string Valid(int32_t type, int bits, int pages = 1) {
    // The counter gives every valid file its own path, so the page loop below adds pages to that
    // file only.
    const std::string path = dir_.File("valid" + std::to_string(counter_++));
    // Writing to a path that already holds a page adds another, so pages calls give a file of that
    // many pages.
    for (int i = 0; i < pages; ++i)
      EXPECT_EQ(WritePage(path, type, fixtures::MakePage(bits, 64, 48, 300, fixtures::Colours::kGrey), 75), kOk);
    return testsupport::ReadFile(path);
  }
  // Writes the bytes under name in the test directory and returns the full path.
  std::string Put(const std::string& name, const std::string& bytes) {
    testsupport::WriteFile(dir_.File(name), bytes);
    return dir_.File(name);
  }
  testsupport::TempDir dir_;
  int counter_ = 0;
};

TEST_F(Hostile, ReadersGiveTheirErrorCodes) {
  const std::string tif8 = Valid(TIFF_UNCOMPRESSED, 8), g4 = Valid(TIFF_G4_FAX, 1), tjpg = Valid(TIFF_JPEG, 24);
  const std::string bmp = Valid(BMP_UNCOMPRESSED, 8), jpg = Valid(JPEG, 24);
  std::string bmpRle = bmp;  // an RLE8 header over data that stops short
  // Offset 30 is the BMP compression field; 1 declares RLE8 over data that was stored plain.
  Put32(bmpRle, 30, 1);
  // 1078 is 54 header bytes plus 256 palette entries of 4 bytes; only 10 bytes of pixel data are
  // kept.
  bmpRle.resize(1078 + 10);
  std::string cut = g4;  // the G4 strip (just after the header) zeroed
  // Zeroes bytes 8 to 39, the start of the one G4 strip.
  std::fill(cut.begin() + 8, cut.begin() + 40, '\0');
  std::string tjpgBroken = tjpg;  // the strip's JPEG stream starts with junk
  // The strip offset is read from the inline value of the STRIPOFFSETS entry, and its first four
  // bytes are overwritten, losing the stream's start-of-image marker.
  std::fill_n(tjpgBroken.begin() + U32(tjpg, Entry(tjpg, TIFFTAG_STRIPOFFSETS) + 8), 4, '\x55');
  std::string jpgBroken = jpg;  // a marker in the middle of the coded data
  // FF D9 is the JPEG end-of-image marker, put at the middle of the file where coded data lies.
  jpgBroken.replace(jpg.size() / 2, 2, "\xFF\xD9");
  std::string jpgNoWidth = jpg;
  // After the SOF0 marker come a 2-byte length, 1-byte precision and 2-byte height, so the width
  // is at sof + 7; zero reads the same in either byte order.
  const std::size_t sof = jpg.find("\xFF\xC0");
  Put16(jpgNoWidth, sof + 7, 0);

  // Each case pairs a damaged file with the one code both the read and LastError must give.
  struct Case {
    const char* name;
    std::string bytes;
    int32_t err;
  } cases[] = {
      {"tiff cut to 2 bytes", tif8.substr(0, 2), kErrBadFormat},
      {"tiff cut to the header", tif8.substr(0, 8), kErrBadFormat},
      {"tiff cut in the directory", tif8.substr(0, tif8.size() - 40), kErrBadFormat},
      {"tiff cut to half", tif8.substr(0, tif8.size() / 2), kErrBadFormat},
      {"directory offset past the end", [&] { std::string b = tif8; Put32(b, 4, 0x7FFFFFF0); return b; }(),
       kErrBadFormat},
      {"strip offset past the end", SetTag(tif8, TIFFTAG_STRIPOFFSETS, 0x7FFFFF00), kErrBadFormat},
      {"strip byte count past the end", SetTag(g4, TIFFTAG_STRIPBYTECOUNTS, 0x7FFFFF00), kErrBadFormat},
      {"huge width and height",
       SetTag(SetTag(SetTag(tif8, TIFFTAG_IMAGEWIDTH, 100000, TIFF_LONG), TIFFTAG_IMAGELENGTH, 100000, TIFF_LONG),
              TIFFTAG_ROWSPERSTRIP, 0xFFFFFFFF, TIFF_LONG),
       kErrNoMemory},
      {"zero width", SetTag(tif8, TIFFTAG_IMAGEWIDTH, 0), kErrBadFormat},
      {"unknown compression", SetTag(tif8, TIFFTAG_COMPRESSION, 12345), kErrCompression},
      {"old-style JPEG over plain samples", SetTag(tif8, TIFFTAG_COMPRESSION, COMPRESSION_OJPEG), kErrBadFormat},
      {"16 bits a sample over 8-bit strips", SetTag(tif8, TIFFTAG_BITSPERSAMPLE, 16), kErrBadFormat},
      // Depths and colour spaces no reader converts: honest codes, not
      // "a tag is missing".
      {"32 bits a sample", SetTag(tif8, TIFFTAG_BITSPERSAMPLE, 32), kErrBitsPerPixel},
      {"101 samples a pixel", SetTag(tif8, TIFFTAG_SAMPLESPERPIXEL, 101), kErrBitsPerPixel},
      {"signed samples", AddShortTag(tif8, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT), kErrBitsPerPixel},
      {"floating-point samples",
       AddShortTag(SetTag(tif8, TIFFTAG_BITSPERSAMPLE, 32), TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP), kErrBitsPerPixel},
      {"CIE Lab of one sample", SetTag(tif8, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CIELAB), kErrBitsPerPixel},
      {"CMYK of one sample", SetTag(tif8, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED), kErrBitsPerPixel},
      {"unknown photometric", SetTag(tif8, TIFFTAG_PHOTOMETRIC, 4321), kErrBitsPerPixel},
      {"broken G4 data", cut, kErrBadFormat},
      {"broken JPEG-in-TIFF data", tjpgBroken, kErrBadFormat},
      {"jpeg cut to 3 bytes", jpg.substr(0, 3), kErrBadFormat},
      {"jpeg cut in the header", jpg.substr(0, 100), kErrBadFormat},
      {"jpeg cut to half", jpg.substr(0, jpg.size() / 2), kErrBadFormat},
      {"jpeg without its end", jpg.substr(0, jpg.size() - 2), kErrBadFormat},
      {"jpeg with garbled data", jpgBroken, kErrBadFormat},
      {"jpeg of width 0", jpgNoWidth, kErrBadFormat},
      {"bmp cut to 10 bytes", bmp.substr(0, 10), kErrBadFormat},
      {"bmp cut in the palette", bmp.substr(0, 300), kErrBadFormat},
      {"bmp cut in the pixels", bmp.substr(0, bmp.size() - 5), kErrBadFormat},
      {"bmp data offset past the end", [&] { std::string b = bmp; Put32(b, 10, 0x7FFFFFF0); return b; }(),
       kErrBadFormat},
      {"bmp height beyond the data", [&] { std::string b = bmp; Put32(b, 22, 4000); return b; }(), kErrBadFormat},
      {"bmp with 1000 colours", [&] { std::string b = bmp; Put32(b, 46, 1000); return b; }(), kErrBadFormat},
      {"bmp OS/2 header", [&] { std::string b = bmp; Put32(b, 14, 12); return b; }(), kErrBadFormat},
      {"bmp of 2 planes", [&] { std::string b = bmp; Put16(b, 26, 2); return b; }(), kErrBadFormat},
      {"bmp of 2 bits", [&] { std::string b = bmp; Put16(b, 28, 2); return b; }(), kErrBitsPerPixel},
      {"bmp of 64 bits", [&] { std::string b = bmp; Put16(b, 28, 64); return b; }(), kErrBitsPerPixel},
      {"bmp of 7 bits", [&] { std::string b = bmp; Put16(b, 28, 7); return b; }(), kErrBadFormat},
      {"bmp of 32 bits beyond the data", [&] { std::string b = bmp; Put16(b, 28, 32); return b; }(), kErrBadFormat},
      {"bmp with bit fields on 8 bits", [&] { std::string b = bmp; Put32(b, 30, 3); return b; }(), kErrBadFormat},
      {"bmp holding a JPEG", [&] { std::string b = bmp; Put32(b, 30, 4); return b; }(), kErrCompression},
      {"bmp bit fields that overlap", BitFields(0xF800, 0x0FE0, 0x001F), kErrBadFormat},
      {"bmp bit field with a gap", BitFields(0xF800, 0x07E0, 0x0015), kErrBadFormat},
      {"bmp bit field of nothing", BitFields(0xF800, 0, 0x001F), kErrBadFormat},
      // Pixels that would come from the colour table's bytes.
      {"bmp data offset inside the colour table", [&] { std::string b = bmp; Put32(b, 10, 54 + 400); return b; }(),
       kErrBadFormat},
      {"bmp data offset inside the header", [&] { std::string b = bmp; Put32(b, 10, 20); return b; }(), kErrBadFormat},
      // A grey ramp page that names 16 colours: its pixels index up to 255.
      {"bmp pixels past the palette", [&] { std::string b = bmp; Put32(b, 46, 16); return b; }(), kErrBadFormat},
      {"bmp RLE8 pixels past the palette", RleBmp(6, 2, 4, std::string("\x06\x05\x00\x00\x06\x01\x00\x01", 8)),
       kErrBadFormat},
      {"bmp RLE8 run past its row", RleBmp(6, 2, 256, std::string("\x40\x05\x00\x00\x06\x01\x00\x01", 8)),
       kErrBadFormat},
      {"bmp RLE8 absolute run past its row",
       RleBmp(6, 2, 256, std::string("\x00\x0A" "0123456789" "\x00\x00\x06\x01\x00\x01", 16)), kErrBadFormat},
      {"bmp RLE8 rows past the image",
       RleBmp(6, 2, 256, std::string("\x06\x05\x00\x00\x06\x01\x00\x00\x06\x02\x00\x01", 12)), kErrBadFormat},
      {"bmp RLE8 jump past the image", RleBmp(6, 2, 256, std::string("\x00\x02\x01\x05\x00\x01", 6)),
       kErrBadFormat},
      {"bmp RLE on 24 bits", [&] { std::string b = Valid(BMP_UNCOMPRESSED, 24); Put32(b, 30, 1); return b; }(),
       kErrBadFormat},
      {"bmp RLE data cut short", bmpRle, kErrBadFormat},
      {"bmp huge", [&] { std::string b = bmp; Put32(b, 18, 60000); Put32(b, 22, 60000); return b; }(), kErrNoMemory},
      {"unknown content", std::string(200, 'x'), kErrBadFormat},
      {"empty file", std::string(), kErrBadFormat},
  };

  // The libraries print nothing: their messages become codes.
  const std::string log = dir_.File("stderr.log");
  // Flushes what is already buffered so it reaches the real stderr, not the log.
  fflush(stderr);
  // Keeps a copy of descriptor 2 so stderr can be restored after the loop.
  const int saved = dup(2);
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // From here on anything written to descriptor 2, by this code or the libraries, lands in the log
  // file.
  dup2(logFd, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file name.
    const std::string path = Put("hostile", c.bytes);
    PageImage page;
    page.width = 7;
    EXPECT_EQ(ReadPage(path, 1, &page), c.err);
    // The last error must agree with the code the read returned.
    EXPECT_EQ(LastError(), c.err);
    EXPECT_EQ(page.width, 7) << "a failed read leaves the output alone";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    // rfind at position 0 tests for a leading FF D8 start-of-image marker; only such inputs also
    // go through the in-memory JPEG decoder, which must give the same code.
    if (c.bytes.rfind("\xFF\xD8", 0) == 0) {
      EXPECT_EQ(DecodeJpegMemory(bytes, &page), c.err);
    }
    // The page count either finds the one page or fails with a negative code.
    const int32_t pages = GetTotalPage(path);
    EXPECT_TRUE(pages == 1 || pages < 0) << pages;
  }
  // Flushes so any late output is in the log before it is read.
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(logFd);
  // An empty log shows no case made a library print.
  EXPECT_EQ(testsupport::ReadFile(log), "");
}

// The type and attribute queries on bad pages: errors, or facts without
// decoding where the pixels are the problem.
TEST_F(Hostile, QueriesOnBadPages) {
  const std::string tif8 = Valid(TIFF_UNCOMPRESSED, 8);
  const std::string unknown = Put("u.tif", SetTag(tif8, TIFFTAG_COMPRESSION, 12345));
  // The type query gives failures as negated error codes, for page 0 as for page 1.
  EXPECT_EQ(GetPageFileType(unknown, 0), -kErrCompression);
  EXPECT_EQ(GetPageFileType(unknown, 1), -kErrCompression);
  // The directory itself is sound, so the page count is still 1.
  EXPECT_EQ(GetTotalPage(unknown), 1);

  const std::string huge = Put("h.tif", SetTag(SetTag(tif8, TIFFTAG_IMAGEWIDTH, 100000, TIFF_LONG), TIFFTAG_IMAGELENGTH,
                                               100000, TIFF_LONG));
  int32_t w = 0, h = 0;
  // Width and height come back from the tags alone, with pixels that are never decoded.
  EXPECT_EQ(GetImageFileAttributes(huge, 1, nullptr, &w, &h, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(w, 100000);
  EXPECT_EQ(h, 100000);

  const std::string text = Put("t.txt", "plain text, no image");
  // Unrecognised content gives UNKNOWN_TYPE and leaves the reason in LastError, not in the return
  // value.
  EXPECT_EQ(GetPageFileType(text, 0), UNKNOWN_TYPE);
  EXPECT_EQ(LastError(), kErrBadFormat);
  EXPECT_EQ(GetTotalPage(text), -kErrBadFormat);

  // Each kind of page exists from 1 to its count only.
  const std::string files[] = {Put("a.tif", Valid(TIFF_G4_FAX, 1, 2)), Put("a.bmp", Valid(BMP_UNCOMPRESSED, 4)),
                               Put("a.jpg", Valid(JPEG, 8))};
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const int32_t last = GetTotalPage(f);
    PageImage page;
    // Page numbers start at 1, so 0 and one past the count are both not found.
    EXPECT_EQ(ReadPage(f, 0, &page), kErrPageNotFound);
    EXPECT_EQ(ReadPage(f, last + 1, &page), kErrPageNotFound);
    EXPECT_EQ(ReadPage(f, last, &page), kOk);
    EXPECT_EQ(GetPageFileType(f, last + 1), -kErrPageNotFound);
    EXPECT_EQ(GetImageFileAttributes(f, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -kErrPageNotFound);
  }

  const std::string missing = dir_.File("missing.tif");
  PageImage page;
  EXPECT_EQ(ReadPage(missing, 1, &page), kErrOpen);
  EXPECT_EQ(GetTotalPage(missing), -kErrOpen);
  EXPECT_EQ(GetPageFileType(missing, 0), -kErrOpen);
  // The test directory itself opens but cannot be read as a file, giving kErrRead rather than
  // kErrOpen.
  EXPECT_EQ(ReadPage(dir_.Path(), 1, &page), kErrRead);
  EXPECT_EQ(GetTotalPage(dir_.Path()), -kErrRead);
  EXPECT_EQ(ReadPage("", 1, &page), kErrBadString);
  // A null output page gives the same code as an empty path.
  EXPECT_EQ(ReadPage(files[0], 1, nullptr), kErrBadString);
}

// Directory chains that loop or lead out of the file end where they break.
TEST_F(Hostile, BrokenDirectoryChains) {
  const std::string two = Valid(TIFF_G4_FAX, 1, 2);
  std::string loop = two;
  // The first directory's next link is pointed back at the first directory, a loop of one.
  Put32(loop, std::stoul(NextIfdLink(loop)), U32(loop, 4));
  std::string away = two;
  // The next link points far outside the file.
  Put32(away, std::stoul(NextIfdLink(away)), 0x7FFFFFF0);
  for (const std::string& bytes : {loop, away}) {
    const std::string path = Put("chain.tif", bytes);
    EXPECT_EQ(GetTotalPage(path), 1);
    PageImage page;
    EXPECT_EQ(ReadPage(path, 1, &page), kOk);
    EXPECT_EQ(ReadPage(path, 2, &page), kErrPageNotFound);
    // Appending would have to follow the chain to its end: refused, the
    // file left as it was.
    EXPECT_EQ(WritePage(path, TIFF_G4_FAX, page, 0), kErrBadFormat);
    // Copying page 1 onto the same file fails with 0, the reason in LastError.
    EXPECT_EQ(TIFF_PageCopy(path, path, 1), 0);
    EXPECT_EQ(LastError(), kErrBadFormat);
    EXPECT_EQ(testsupport::ReadFile(path), bytes);
  }
  // A loop further down the chain, from the second page back to the first.
  std::string late = Valid(TIFF_G4_FAX, 1, 2);
  // The second directory's offset is read from the first directory's link.
  const uint32_t second = U32(late, std::stoul(NextIfdLink(late)));
  // The second directory's own next link now points back to the first, a loop of two.
  Put32(late, second + 2 + 12 * U16(late, second), U32(late, 4));
  const std::string path = Put("late.tif", late);
  // Both directories are counted before the loop back is met.
  EXPECT_EQ(GetTotalPage(path), 2);
  EXPECT_EQ(WritePage(path, TIFF_G4_FAX, fixtures::MakePage(1, 16, 16), 0), kErrBadFormat);
  EXPECT_EQ(testsupport::ReadFile(path), late);
}

TEST_F(Hostile, WritersRefuseWhatTheFormatCannotHold) {
  const PageImage one = fixtures::MakePage(1, 32, 8), four = fixtures::MakePage(4, 32, 8),
                  grey = fixtures::MakePage(8, 32, 8), colour = fixtures::MakePage(24, 32, 8),
                  palette = fixtures::MakePage(8, 32, 8, 300, fixtures::Colours::kPalette);
  // Broken copies: one pixel byte missing, a 16-entry palette on 8-bit pixels, and 2 bits a pixel.
  PageImage shortPixels = grey, badPalette = grey, twoBit = one;
  shortPixels.pixels.pop_back();
  badPalette.palette.resize(16);
  twoBit.bitsPerPixel = 2;
  struct Case {
    const char* name;
    int32_t type;
    const PageImage* image;
    int32_t err;
  } cases[] = {
      {"1 bit as JPEG", JPEG, &one, kErrBitsPerPixel},
      {"4 bits as JPEG", JPEG, &four, kErrBitsPerPixel},
      {"palette as JPEG", JPEG, &palette, kErrBitsPerPixel},
      {"1 bit as TIFF JPEG", TIFF_JPEG, &one, kErrBitsPerPixel},
      {"palette as TIFF JPEG", TIFF_JPEG, &palette, kErrBitsPerPixel},
      {"8 bits as G3", TIFF_G3_FAX, &grey, kErrBitsPerPixel},
      {"24 bits as G4", TIFF_G4_FAX, &colour, kErrBitsPerPixel},
      {"no such type", 7, &grey, kErrCompression},
      {"pixels short", TIFF_UNCOMPRESSED, &shortPixels, kErrInvalidImage},
      {"palette of the wrong size", BMP_UNCOMPRESSED, &badPalette, kErrInvalidImage},
      {"2 bits", TIFF_UNCOMPRESSED, &twoBit, kErrInvalidImage},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.File(std::string(c.name) + ".out");
    // Each case name also names its output file.
    EXPECT_EQ(WritePage(path, c.type, *c.image, 80), c.err) << c.name;
    EXPECT_EQ(LastError(), c.err) << c.name;
    // A refused write leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
  }
  // A path under a folder that does not exist gives kErrCreate; JPEG gets the grey page because it
  // refuses 1 bit.
  for (int32_t type : {TIFF_UNCOMPRESSED, TIFF_G4_FAX, BMP_UNCOMPRESSED, JPEG})
    EXPECT_EQ(WritePage(dir_.File("no/folder/x"), type, type == JPEG ? grey : one, 80), kErrCreate) << type;
  EXPECT_EQ(WritePage("", TIFF_G4_FAX, one, 0), kErrBadString);

  // A page is never appended to a file of another kind.
  const std::string bmp = Put("keep.bmp", Valid(BMP_UNCOMPRESSED, 1));
  const std::string before = testsupport::ReadFile(bmp);
  // A TIFF page aimed at a BMP file is refused and the BMP's bytes stay the same.
  EXPECT_EQ(WritePage(bmp, TIFF_G4_FAX, one, 0), kErrBadFormat);
  EXPECT_EQ(testsupport::ReadFile(bmp), before);
}

TEST_F(Hostile, CmykJpegIsRefused) {
  const std::string pgm = dir_.File("in.pgm"), jpg = dir_.File("cmyk.jpg");
  fixtures::WritePnm(pgm, fixtures::MakePage(8, 40, 30));
  int status = -1;
  // The ImageMagick convert command turns the grey PNM into a CMYK JPEG; the assertion stops the
  // test if the command fails.
  fixtures::Shell("convert " + fixtures::Quote(pgm) + " -colorspace CMYK " + fixtures::Quote(jpg), &status);
  ASSERT_EQ(status, 0);
  PageImage page;
  // A CMYK JPEG is refused with kErrCompression, from the read and the type query alike.
  EXPECT_EQ(ReadPage(jpg, 1, &page), kErrCompression);
  EXPECT_EQ(GetPageFileType(jpg, 0), -kErrCompression);
}

}  // namespace
