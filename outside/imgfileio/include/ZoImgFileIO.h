// ZoImgFileIO: the image file codecs under the image object library.
// TIFF, BMP, JPEG and PDF pages to and from a device-independent page
// image in memory; pages are written as uncompressed, G3, G4 or JPEG TIFF,
// BMP, JPEG or PDF.
//
//   file types        GetPageFileType, GetTotalPage, GetImageFileAttributes
//   pages             ReadPage, WritePage (appends to TIFF and PDF), TIFF_PageCopy
//   memory streams    DecodeJpegMemory (scanned JPEG pages)
//   errors            the kErr* family; LastError of the calling thread
//
// Pages are 1-based. Every function returns a documented code and never
// throws; a failure also sets LastError().
//
// What is read, and the page it becomes (PageImage below):
//   TIFF  every codec libtiff decodes (none, CCITT RLE/G3/G4, LZW, PackBits,
//         Deflate, JPEG, old-style JPEG, …), strips or tiles, contiguous or
//         separate planes, either byte order, classic or BigTIFF.
//         1/4/8-bit grey and palette pages and 8-bit RGB as they are;
//         grey of any other depth up to 16 bits (min-is-white too) and grey
//         with alpha as 8-bit grey; palette pages of other depths, RGB of
//         other depths up to 16 bits, RGB with alpha, CMYK, CIE and ICC
//         L*a*b*, YCbCr and old-style JPEG as 24-bit colour. Samples wider
//         than 8 bits are rounded to 8; alpha is composed over white, the
//         page colour of a scan. Rows are kept in the order the file stores
//         them (the Orientation tag is not applied).
//   BMP   OS/2 1.x and 2.x headers, BITMAPINFOHEADER and its V4/V5
//         successors; 1/4/8 bits through a palette (uncompressed, RLE4,
//         RLE8); 16 bits (5-5-5, or any bit fields such as 5-6-5), 24 bits
//         and 32 bits (with or without alpha) as 24-bit colour; bottom-up,
//         or top-down when uncompressed.
//   JPEG  baseline and progressive, grey (8-bit grey) or colour (24-bit).
//   PDF   a page that is one image at the image's own pixels (CCITT, DCT
//         and the other filters: 1 bit, 8-bit grey, RGB, indexed); any
//         other page rendered at 200 dpi into 24 bits.
//
// What is refused, and the code:
//   kErrCompression   a TIFF codec libtiff was built without; BMP with an
//                     embedded JPEG/PNG or an OS/2 codec (Huffman 1-D,
//                     RLE24); a CMYK JPEG file.
//   kErrBitsPerPixel  TIFF samples wider than 16 bits; signed, floating-
//                     point or complex samples; colour spaces no converter
//                     knows (separations other than CMYK, LogLuv outside
//                     its codec, unknown photometrics, too few samples for
//                     the colour space, more than 4 colour or 4 extra
//                     samples); JPEG-in-TIFF of other than 8 bits; fax
//                     codecs on more than 1 bit; BMP of 2 or 64 bits.
//   kErrTiffTag       a TIFF page without its width, height or colour map,
//                     an unguessable missing photometric, extra samples
//                     that leave no colour, zero tile sizes or rows a strip,
//                     tiles whose width splits a byte.
//   kErrBadFormat     anything cut short, offsets and sizes that point out
//                     of the file, broken compressed data; BMP pixel data
//                     that starts inside the headers or the colour table,
//                     palette indexes past the file's palette, run-length
//                     data that runs past its row (beyond the row's 4-byte
//                     padding) or past the image, bit fields that overlap,
//                     have gaps or are empty, unknown BMP depths.
//   kErrNoMemory      a page above kMaxDecodedBytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zoimg {

// File type codes.
enum FileType : int32_t {
  TIFF_UNCOMPRESSED = 0,
  BMP_UNCOMPRESSED = 1,
  TIFF_G3_FAX = 8,
  TIFF_G4_FAX = 10,
  JPEG = 13,
  TIFF_JPEG = 40,
  PDF = 59,
  UNKNOWN_TYPE = -1,
};

// Error codes: kErr... = 30000 + n, where 0x40000000 + n is the message that
// reports it.
enum Error : int32_t {
  kOk = 0,
  kErrNoMemory = 30001,       // also: a decoded image above kMaxDecodedBytes
  kErrOpen = 30002,           // the file cannot be opened
  kErrBadFormat = 30003,      // not a readable file of its type (truncated, lying offsets …)
  kErrBadString = 30004,      // a bad path or argument text
  kErrSystem = 30005,
  kErrCreate = 30006,         // a new file cannot be created
  kErrInvalidImage = 30007,   // the page image in memory is not valid
  kErrWrite = 30009,          // writing failed (disk full …); the old file is kept
  kErrPageNotFound = 30011,
  kErrRead = 30012,           // reading the file failed
  kErrBadHandle = 30013,
  kErrBitsPerPixel = 30021,   // the format does not take the image's bits per pixel
  kErrLzw = 30023,
  kErrCompression = 30027,    // the page's compression is not supported
  kErrTiffTag = 30031,        // a required TIFF tag is missing or wrong
  kErrTiledTiff = 30032,      // a tiled TIFF page where strips are needed
};

// Largest decoded page accepted (bytes of pixel data); larger declared
// sizes are refused before any allocation.
inline constexpr uint64_t kMaxDecodedBytes = 1ull << 30;

// One page in memory, device-independent: rows padded to 4 bytes, row 0 the
// top of the page. 1 bit: a set bit is black (palette {white, black}); 4 and
// 8 bits: palette indexes; 24 bits: B, G, R bytes.
struct PageImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;  // 1, 4, 8 or 24
  int32_t xDpi = 0;          // 0 when the file says nothing
  int32_t yDpi = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB; 2, 16 or 256 entries for 1, 4, 8 bits; empty for 24
  std::vector<uint8_t> pixels;    // Stride() * height bytes

  uint32_t Stride() const noexcept { return ((uint32_t(width) * uint32_t(bitsPerPixel) + 31u) / 32u) * 4u; }
  // Dimensions, depth, palette size and pixel buffer agree.
  bool IsValid() const noexcept;
  // 8-bit image whose palette is the grey ramp 0..255.
  bool IsGray() const noexcept;
};

// Type of a file (page 0: the file as a whole; TIFF files answer the type of
// their first page) or of one page (its own compression). UNKNOWN_TYPE or
// -(error) when it cannot be told.
int32_t GetPageFileType(const std::string& path, int32_t page) noexcept;

// Number of pages, without decoding any; -(error) on failure.
int32_t GetTotalPage(const std::string& path) noexcept;

// Attributes of a page without decoding its pixels: bits per pixel, width,
// height, horizontal and vertical dpi, compression (the page's file type
// code). Returns 0 on success (outputs may be null), -(error) on failure.
int32_t GetImageFileAttributes(const std::string& path, int32_t page, int32_t* bitsPerPixel, int32_t* width,
                               int32_t* height, int32_t* xDpi, int32_t* yDpi, int32_t* compression) noexcept;

// Appends page of TIFF src to TIFF dst (created when missing) with its
// compressed strips or tiles and its tags unchanged. Nonzero on success.
int32_t TIFF_PageCopy(const std::string& dst, const std::string& src, int32_t page) noexcept;

// Decodes one page as the table at the top says. kOk or an error code;
// *out is changed only on success.
int32_t ReadPage(const std::string& path, int32_t page, PageImage* out) noexcept;

// Writes the image as type; TIFF types and PDF append a page to an existing
// file, BMP and JPEG replace the file. jpegQuality 1..100 applies to JPEG,
// TIFF JPEG and the JPEG pages of PDF. A failed write leaves the old file as
// it was. kOk or an error code.
int32_t WritePage(const std::string& path, int32_t type, const PageImage& image, int32_t jpegQuality) noexcept;

// Decodes a JPEG stream in memory (8 or 24 bit). kOk or an error code.
int32_t DecodeJpegMemory(std::span<const uint8_t> data, PageImage* out) noexcept;

// The calling thread's last error (kOk after a success).
int32_t LastError() noexcept;

// Whether each write (WritePage, TIFF_PageCopy) reaches the disk before it
// returns (the default). A caller that builds a new file page by page and
// renames it into place at the end turns this off for the calling thread
// and flushes the finished file once; a failed write still leaves the file
// as it was before that write.
void SetSyncEachWrite(bool sync) noexcept;
bool SyncEachWrite() noexcept;

// Turns the flush per write off for the calling thread while it lives, and
// back to what it was afterwards.
class NoSyncPerWrite {
 public:
  NoSyncPerWrite() noexcept : before_(SyncEachWrite()) { SetSyncEachWrite(false); }
  ~NoSyncPerWrite() { SetSyncEachWrite(before_); }
  NoSyncPerWrite(const NoSyncPerWrite&) = delete;
  NoSyncPerWrite& operator=(const NoSyncPerWrite&) = delete;

 private:
  bool before_;
};

}  // namespace zoimg
