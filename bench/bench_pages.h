// Page fixtures shared by the benchmarks: an A4 300 dpi page of text lines,
// a G4 TIFF of it repeated into many pages (tiffcp does the repeating: the
// image file layer flushes every page, right for users and slow here), and
// a fresh folder under the temporary folder.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "ZoImgFileIO.h"

namespace benchpages {

constexpr int kW = 2480, kH = 3508;

inline std::string MakeFolder(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "_XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern + "/";
}

inline QImage TextPicture(int page) {
  QImage text(kW, kH, QImage::Format_Grayscale8);
  text.fill(255);
  QPainter p(&text);
  QFont body("DejaVu Serif");
  body.setPixelSize(42);
  p.setFont(body);
  for (int line = 0; line < 60; ++line)
    p.drawText(QPoint(250, 300 + line * 52),
               QString("Page %1 line %2: The quick brown fox jumps over the lazy dog, 0123456789.").arg(page).arg(line));
  return text;
}

inline zoimg::PageImage OneBit(const QImage& text) {
  zoimg::PageImage page;
  page.width = text.width();
  page.height = text.height();
  page.bitsPerPixel = 1;
  page.xDpi = page.yDpi = 300;
  page.palette = {0xFFFFFFu, 0x000000u};
  page.pixels.assign(size_t(page.Stride()) * size_t(page.height), 0);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (text.constScanLine(y)[x] < 128) page.pixels[size_t(y) * page.Stride() + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  return page;
}

// The text page in colour: a tinted, slightly textured 24-bit page.
inline zoimg::PageImage ColourPage(const QImage& text) {
  zoimg::PageImage colour;
  colour.width = text.width();
  colour.height = text.height();
  colour.bitsPerPixel = 24;
  colour.xDpi = colour.yDpi = 300;
  colour.pixels.resize(size_t(colour.Stride()) * size_t(colour.height));
  for (int y = 0; y < colour.height; ++y) {
    uint8_t* row = colour.pixels.data() + size_t(y) * colour.Stride();
    for (int x = 0; x < colour.width; ++x) {
      const uint8_t v = text.constScanLine(y)[x];
      row[3 * x] = uint8_t(v * 7 / 8);
      row[3 * x + 1] = uint8_t(std::min(255, v + (x % 97)));
      row[3 * x + 2] = v;
    }
  }
  return colour;
}

// A G4 file of pages copies of one text page: pages a power of ten times
// a count of 1 … 9 (1000 = 10 × 10 × 10, 500 = 5 × 10 × 10).
inline bool RepeatedG4(const std::string& folder, const std::string& path, int pages) {
  const std::string one = folder + "one.tif";
  if (zoimg::WritePage(one, zoimg::TIFF_G4_FAX, OneBit(TextPicture(1)), 75) != zoimg::kOk) return false;
  std::string src = one;
  int made = 1, step = 0;
  while (made < pages) {
    const int factor = pages / made >= 10 ? 10 : pages / made;
    const std::string dst = made * factor == pages ? path : folder + "step" + std::to_string(step++) + ".tif";
    std::string cmd = "tiffcp";
    for (int i = 0; i < factor; ++i) cmd += " '" + src + "'";
    cmd += " '" + dst + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    src = dst;
    made *= factor;
  }
  return made == pages;
}

}  // namespace benchpages
