// The virtual sheet feeder: the pages of the image files in a feeder
// folder, or, with none there, document-like sheets drawn from a seed.
//
// A drawn sheet is a sheet of paper a little smaller than the scan area,
// turned by 0.5 to 3.5 degrees and shifted a little on the feeder's dark
// backing, with a heading and paragraphs of text lines made of glyph-like
// marks. One sheet in seven is blank; one in five carries colour (a
// coloured heading, blue text and a stamp). Sheet n depends only on the
// seed and n, so a test can ask for the same sheet again.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "device.h"

namespace zoscan {
namespace {

constexpr int32_t kMinDpi = 50, kMaxDpi = 600;
constexpr int32_t kA4Width = 2100, kA4Height = 2970;  // tenths of a millimetre
constexpr double kBackingMargin = 60;                   // tenths of a millimetre around the paper
constexpr double kMinSkew = 0.5, kMaxSkew = 3.5;        // degrees
constexpr double kMaxShift = 20;                        // tenths of a millimetre
constexpr double kTextMargin = 200;                     // tenths of a millimetre from the paper's edge
constexpr double kLinePitch = 55, kGlyphHeight = 28, kGlyphPitch = 21;  // tenths of a millimetre
constexpr int kGlyphColumns = 5, kGlyphRows = 7, kGlyphCount = 40;
constexpr uint8_t kBacking = 34, kPaper = 238, kInk = 28;
constexpr int32_t kBlankEvery = 7, kColourEvery = 5;

// Ink classes of the paper raster.
enum Ink : uint8_t { kNone = 0, kBlack = 1, kBlue = 2, kRed = 3 };

struct Rng {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Range(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }
  double Unit() { return double(Next() >> 11) / double(1ull << 53); }
};

// B, G, R of each ink class after the paper tone.
struct Colour {
  uint8_t b, g, r;
};

uint8_t Luminance(Colour c) { return uint8_t((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000); }

zoimg::PageImage EmptyPage(int32_t width, int32_t height, ColorMode mode, int32_t dpi) {
  zoimg::PageImage page;
  page.width = width;
  page.height = height;
  page.bitsPerPixel = mode == ColorMode::kLineart ? 1 : mode == ColorMode::kGray ? 8 : 24;
  page.xDpi = page.yDpi = dpi;
  if (page.bitsPerPixel == 1) page.palette = {0xFFFFFF, 0x000000};
  if (page.bitsPerPixel == 8) {
    page.palette.resize(256);
    for (uint32_t i = 0; i < 256; ++i) page.palette[i] = i * 0x010101u;
  }
  page.pixels.assign(std::size_t(page.Stride()) * std::size_t(height), 0);
  return page;
}

// Writes one pixel of a page made by EmptyPage (1-bit rows start all white).
inline void Put(zoimg::PageImage& page, uint8_t* row, int32_t x, Colour c) {
  switch (page.bitsPerPixel) {
    case 1:
      if (Luminance(c) < 128) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      break;
    case 8: row[x] = Luminance(c); break;
    default:
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
  }
}

class Generator {
 public:
  Generator(uint32_t seed) : seed_(seed) {
    // One set of glyphs for all sheets of a seed, like one typeface.
    Rng rng{uint64_t(seed) * 0x2545F4914F6CDD1Dull + 7};
    for (std::size_t g = 0; g < glyphs_.size(); ++g) {
      auto& glyph = glyphs_[g];
      for (int r = 0; r < kGlyphRows; ++r) {
        uint8_t bits = 0;
        for (int c = 0; c < kGlyphColumns; ++c)
          if (rng.Next() % 100 < 48) bits |= uint8_t(1 << c);
        // A stem keeps every glyph from falling apart into dots.
        if (r >= 2) bits |= uint8_t(1 << (g % kGlyphColumns));
        glyph[std::size_t(r)] = bits;
      }
    }
  }

  void Draw(int32_t sheet, int32_t side, const ScanOptions& o, zoimg::PageImage& out) const {
    const int32_t dpi = o.dpi;
    auto px = [dpi](double tenthMm) { return tenthMm * dpi / 254.0; };
    const double paperW = px(o.pageWidth > 0 ? o.pageWidth : kA4Width);
    const double paperH = px(o.pageHeight > 0 ? o.pageHeight : kA4Height);
    const int32_t pw = std::max(1, int32_t(std::lround(paperW))), ph = std::max(1, int32_t(std::lround(paperH)));
    const int32_t width = int32_t(std::lround(paperW + 2 * px(kBackingMargin)));
    const int32_t height = int32_t(std::lround(paperH + 2 * px(kBackingMargin)));

    auto sideRng = [&](int32_t s) {
      return Rng{(uint64_t(seed_) << 32) ^ (uint64_t(uint32_t(sheet)) * 2 + uint64_t(s)) ^ 0x5DEECE66Dull};
    };
    // Where the sheet lies is drawn for its front; the back camera sees
    // the same sheet mirrored left to right, as a duplex scanner does.
    Rng placement = sideRng(0);
    double skew = (kMinSkew + (kMaxSkew - kMinSkew) * placement.Unit()) * (placement.Next() & 1 ? 1 : -1);
    double shiftX = px(kMaxShift) * (2 * placement.Unit() - 1);
    const double shiftY = px(kMaxShift) * (2 * placement.Unit() - 1);
    Rng rng = side == 0 ? placement : sideRng(side);
    if (side == 1) {
      skew = -skew;
      shiftX = -shiftX;
    }
    const bool blank = side == 1 || int64_t(sheet + seed_) % kBlankEvery == kBlankEvery - 2;
    const bool colour = !blank && int64_t(sheet + seed_) % kColourEvery == 1;

    std::vector<uint8_t> raster(std::size_t(pw) * std::size_t(ph), kNone);
    if (!blank) Layout(rng, colour, pw, ph, px, raster);

    // Ink classes, then the backing. With at most 4 of grain every value
    // stays inside 0..255, and no grain moves a pixel across the line-art
    // threshold, so line art skips it.
    const std::array<Colour, 5> tones = {Colour{kPaper, kPaper, kPaper}, Colour{kInk, kInk, kInk},
                                         Colour{150, 60, 30}, Colour{40, 40, 200},
                                         Colour{kBacking, kBacking, kBacking}};
    constexpr uint8_t kBackingClass = 4;
    std::array<uint8_t, 5> grey{};
    for (std::size_t i = 0; i < tones.size(); ++i) grey[i] = Luminance(tones[i]);

    out = EmptyPage(width, height, o.mode, dpi);
    const double a = skew * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cx = width / 2.0 + shiftX, cy = height / 2.0 + shiftY;
    uint32_t noise = uint32_t(rng.Next()) | 1u;
    const std::size_t stride = out.Stride();
    // Paper coordinates in 16.16 fixed point, one step per pixel.
    constexpr double kOne = 65536.0;
    const int64_t du = std::llround(ca * kOne), dv = std::llround(-sa * kOne);
    const int64_t limitU = int64_t(pw) << 16, limitV = int64_t(ph) << 16;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = out.pixels.data() + stride * std::size_t(y);
      int64_t u = std::llround((ca * (0 - cx) + sa * (y - cy) + pw / 2.0) * kOne);
      int64_t v = std::llround((-sa * (0 - cx) + ca * (y - cy) + ph / 2.0) * kOne);
      for (int32_t x = 0; x < width; ++x, u += du, v += dv) {
        const uint8_t cls = (u >= 0 && v >= 0 && u < limitU && v < limitV)
                                ? raster[std::size_t(v >> 16) * std::size_t(pw) + std::size_t(u >> 16)]
                                : kBackingClass;
        if (out.bitsPerPixel == 1) {
          if (grey[cls] < 128) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
          continue;
        }
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const int grain = int(noise & 7) - 4;
        if (out.bitsPerPixel == 8) {
          row[x] = uint8_t(grey[cls] + grain);
        } else {
          row[3 * x] = uint8_t(tones[cls].b + grain);
          row[3 * x + 1] = uint8_t(tones[cls].g + grain);
          row[3 * x + 2] = uint8_t(tones[cls].r + grain);
        }
      }
    }
  }

 private:
  template <typename Px>
  void Layout(Rng& rng, bool colour, int32_t pw, int32_t ph, Px px, std::vector<uint8_t>& raster) const {
    const double left = px(kTextMargin), right = pw - px(kTextMargin);
    const double pitch = px(kLinePitch), glyphH = px(kGlyphHeight), glyphW = px(kGlyphPitch);
    if (glyphH < kGlyphRows || right - left < glyphW * 4) {
      // Too coarse for marks of their own: grey bars stand for the lines.
      for (double top = px(kTextMargin); top + pitch < ph - px(kTextMargin); top += pitch)
        FillRect(raster, pw, ph, int32_t(left), int32_t(top), int32_t(right), int32_t(top + glyphH / 2), kBlack);
      return;
    }
    double top = px(kTextMargin);
    int line = 0;
    while (top + glyphH * 2 < ph - px(kTextMargin)) {
      const bool heading = line == 0;
      const double scale = heading ? 1.6 : 1.0;
      const Ink ink = heading && colour ? kRed : colour ? kBlue : kBlack;
      // Paragraphs: a short last line, then an empty one.
      const bool lastOfParagraph = line > 0 && rng.Next() % 6 == 0;
      const double end = lastOfParagraph ? left + (right - left) * (0.2 + 0.6 * rng.Unit()) : right;
      double x = left;
      while (true) {
        const int letters = rng.Range(2, 9);
        if (x + letters * glyphW * scale > end) break;
        for (int i = 0; i < letters; ++i, x += glyphW * scale)
          DrawGlyph(raster, pw, ph, x, top, glyphW * scale * 0.8, glyphH * scale, rng.Range(0, kGlyphCount - 1), ink);
        x += glyphW * scale;
      }
      top += pitch * (heading ? 2.0 : lastOfParagraph ? 2.0 : 1.0);
      ++line;
    }
    if (colour) {
      // A round stamp near the bottom right.
      const double r = px(120), sx = right - r * 1.5, sy = ph - px(kTextMargin) - r * 1.5;
      for (int32_t y = int32_t(sy - r); y <= int32_t(sy + r); ++y)
        for (int32_t x = int32_t(sx - r); x <= int32_t(sx + r); ++x) {
          const double d = std::hypot(x - sx, y - sy);
          if (d <= r && d >= r * 0.8 && x >= 0 && y >= 0 && x < pw && y < ph)
            raster[std::size_t(y) * std::size_t(pw) + std::size_t(x)] = kRed;
        }
    }
  }

  void DrawGlyph(std::vector<uint8_t>& raster, int32_t pw, int32_t ph, double x, double y, double w, double h,
                 int index, Ink ink) const {
    const auto& glyph = glyphs_[std::size_t(index)];
    for (int r = 0; r < kGlyphRows; ++r)
      for (int c = 0; c < kGlyphColumns; ++c)
        if (glyph[std::size_t(r)] & (1 << c))
          FillRect(raster, pw, ph, int32_t(x + w * c / kGlyphColumns), int32_t(y + h * r / kGlyphRows),
                   int32_t(x + w * (c + 1) / kGlyphColumns), int32_t(y + h * (r + 1) / kGlyphRows), ink);
  }

  static void FillRect(std::vector<uint8_t>& raster, int32_t pw, int32_t ph, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, Ink ink) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, pw);
    y1 = std::min(y1, ph);
    for (int32_t y = y0; y < y1; ++y)
      std::fill(raster.begin() + std::ptrdiff_t(y) * pw + x0, raster.begin() + std::ptrdiff_t(y) * pw + x1, uint8_t(ink));
  }

  uint32_t seed_;
  std::array<std::array<uint8_t, kGlyphRows>, kGlyphCount> glyphs_{};
};

std::string LowerName(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool FolderExists(const std::string& folder) {
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Colour of pixel (x, y) of a page of any depth the codecs give.
Colour PixelOf(const zoimg::PageImage& p, int32_t x, int32_t y) {
  const uint8_t* row = p.pixels.data() + std::size_t(p.Stride()) * std::size_t(y);
  uint32_t rgb = 0;
  switch (p.bitsPerPixel) {
    case 1: rgb = p.palette.size() >= 2 ? p.palette[(row[x >> 3] >> (7 - (x & 7))) & 1] : 0; break;
    case 4: {
      const uint32_t i = x & 1 ? row[x >> 1] & 0xF : row[x >> 1] >> 4;
      rgb = i < p.palette.size() ? p.palette[i] : 0;
      break;
    }
    case 8: rgb = row[x] < p.palette.size() ? p.palette[row[x]] : row[x] * 0x010101u; break;
    default: return Colour{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  return Colour{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)};
}

class VirtualFeeder final : public Device {
 public:
  int32_t SetOption(std::string_view, std::string_view) override { return kErrOption; }

  int32_t Configure(const ScanOptions& options) override {
    if (options.dpi < kMinDpi || options.dpi > kMaxDpi) return kErrArgument;
    options_ = options;
    folder_ = options.feederFolder;
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    files_.clear();
    file_ = 0;
    page_ = 1;
    if (!folder_.empty() && FolderExists(folder_)) {
      if (DIR* dir = opendir(folder_.c_str())) {
        while (dirent* e = readdir(dir)) {
          const std::string name = e->d_name;
          if (name == "." || name == "..") continue;
          const std::string path = folder_ + name;
          if (zoimg::GetTotalPage(path) > 0) files_.push_back(path);
        }
        closedir(dir);
      }
      std::sort(files_.begin(), files_.end(),
                [](const std::string& a, const std::string& b) { return LowerName(a) < LowerName(b); });
    }
    generator_ = std::make_unique<Generator>(options.seed);
    return kOk;
  }

  int32_t ReadPage(int32_t index, zoimg::PageImage& out, Sheet& info) override {
    const bool duplex = options_.source == Source::kAdfDuplex;
    // The flatbed holds one page.
    if (options_.source == Source::kFlatbed && index > 0) return kFeederEmpty;
    info.side = duplex ? index % 2 : 0;
    int32_t r;
    if (files_.empty()) {
      const int32_t sheet = duplex ? index / 2 : index;
      if (sheet >= options_.generatedSheets) return index == 0 ? kErrNoPaper : kFeederEmpty;
      generator_->Draw(sheet, info.side, options_, out);
      r = kOk;
    } else {
      r = ReadFilePage(out);
      if (r == kFeederEmpty && index == 0) r = kErrNoPaper;
    }
    return r;
  }

  void Abort() noexcept override {}
  void EndBatch() noexcept override {}

 private:
  int32_t ReadFilePage(zoimg::PageImage& out) {
    // The feeder folder going away is the device going away.
    if (!FolderExists(folder_)) return kErrDeviceGone;
    while (file_ < files_.size()) {
      const int32_t pages = zoimg::GetTotalPage(files_[file_]);
      if (pages < 0) return kErrIo;
      if (page_ > pages) {
        ++file_;
        page_ = 1;
        continue;
      }
      zoimg::PageImage source;
      const int32_t r = zoimg::ReadPage(files_[file_], page_, &source);
      if (r == zoimg::kErrNoMemory) return kErrNoMemory;
      if (r != zoimg::kOk || !source.IsValid()) return kErrIo;
      ++page_;
      return Convert(source, out);
    }
    return kFeederEmpty;
  }

  // Into the asked mode and resolution (nearest pixel: a scanner would have
  // read the paper at that resolution).
  int32_t Convert(const zoimg::PageImage& in, zoimg::PageImage& out) const {
    const double sx = in.xDpi > 0 ? double(options_.dpi) / in.xDpi : 1.0;
    const double sy = in.yDpi > 0 ? double(options_.dpi) / in.yDpi : 1.0;
    const double w = std::round(in.width * sx), h = std::round(in.height * sy);
    if (w * h * 3 > double(zoimg::kMaxDecodedBytes)) return kErrNoMemory;
    const int32_t width = std::max(1, int32_t(w)), height = std::max(1, int32_t(h));
    out = EmptyPage(width, height, options_.mode, options_.dpi);
    const std::size_t stride = out.Stride();
    for (int32_t y = 0; y < height; ++y) {
      const int32_t srcY = std::min(in.height - 1, int32_t(y / sy));
      uint8_t* row = out.pixels.data() + stride * std::size_t(y);
      for (int32_t x = 0; x < width; ++x) Put(out, row, x, PixelOf(in, std::min(in.width - 1, int32_t(x / sx)), srcY));
    }
    return kOk;
  }

  ScanOptions options_;
  std::string folder_;
  std::vector<std::string> files_;
  std::size_t file_ = 0;
  int32_t page_ = 1;
  std::unique_ptr<Generator> generator_;
};

}  // namespace

std::unique_ptr<Device> MakeVirtualFeeder() { return std::make_unique<VirtualFeeder>(); }

}  // namespace zoscan
