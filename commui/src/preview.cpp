// The gamma preview's sample pictures, drawn once by code: a sky, hills, a
// sun, colour patches and a grey ramp, so that every tone range of a curve
// shows. 224 x 198 pixels, 24-bit colour and 8-bit grey.
#include <QPainter>
#include <QPainterPath>

#include "dialogs.h"

namespace commui {
namespace {

// Rows are split as sky 0–110, hills down to 160, colour patches 160–179 and the grey ramp
// 179–198, which ends exactly at kHeight.
constexpr int kWidth = 224, kHeight = 198;

QImage DrawColourSample() {
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  QPainter p(&image);
  QLinearGradient sky(0, 0, 0, 110);
  sky.setColorAt(0, QColor(40, 90, 170));
  sky.setColorAt(1, QColor(190, 220, 245));
  p.fillRect(0, 0, kWidth, 110, sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 220, 90));
  p.drawEllipse(QPointF(170, 36), 18, 18);
  QPainterPath far;
  far.moveTo(0, 110);
  far.cubicTo(50, 60, 110, 70, 224, 95);
  far.lineTo(224, 150);
  far.lineTo(0, 150);
  p.setBrush(QColor(70, 120, 80));
  p.drawPath(far);
  QPainterPath near;
  near.moveTo(0, 130);
  near.cubicTo(80, 100, 150, 140, 224, 120);
  near.lineTo(224, 160);
  near.lineTo(0, 160);
  p.setBrush(QColor(120, 160, 60));
  p.drawPath(near);
  // Antialiasing is switched off again so the patches and the one-pixel ramp columns keep hard
  // edges and exact colours.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor patches[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, QColor(150, 90, 50)};
  // Seven 32-pixel patches cover 7 × 32 = 224 pixels, the full width.
  for (int i = 0; i < 7; ++i) p.fillRect(i * 32, 160, 32, 19, patches[i]);
  for (int x = 0; x < kWidth; ++x) {
    // Spreads 0–255 over the 224 columns: x = 0 gives 0, x = 223 gives 255, and x = 112 gives 112
    // × 255 / 223 = 128 after integer division.
    int v = x * 255 / (kWidth - 1);
    p.fillRect(x, 179, 1, 19, QColor(v, v, v));
  }
  return image;
}

QImage ToGrey(const QImage& colour) {
  QImage grey(colour.size(), QImage::Format_Indexed8);
  // An identity palette makes each index its own grey level, which lets ApplyTables map grey
  // pixels through tables[0] directly.
  QList<QRgb> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = qRgb(i, i, i);
  grey.setColorTable(palette);
  for (int y = 0; y < colour.height(); ++y) {
    const uchar* in = colour.constScanLine(y);
    uchar* out = grey.scanLine(y);
    // The weights 299/587/114 sum to 1000, so white stays 255; pure red (255, 0, 0) gives 76245 /
    // 1000 = 76.
    for (int x = 0; x < colour.width(); ++x)
      out[x] = uchar((in[3 * x] * 299 + in[3 * x + 1] * 587 + in[3 * x + 2] * 114) / 1000);
  }
  return grey;
}

}  // namespace

// Drawn on the first call only; the function-local static lives for the rest of the program, so
// the returned reference never dangles.
const QImage& ColourSample() {
  static const QImage image = DrawColourSample();
  return image;
}

const QImage& GreySample() {
  static const QImage image = ToGrey(ColourSample());
  return image;
}

// Works on a copy, so the cached samples are never changed: a colour pixel maps byte c through
// tables[c] in R, G, B order, and a grey pixel uses tables[0] only.
QImage ApplyTables(const QImage& sample, const std::array<std::array<uint8_t, 256>, 3>& tables) {
  QImage out = sample.copy();
  const bool colour = out.format() == QImage::Format_RGB888;
  for (int y = 0; y < out.height(); ++y) {
    uchar* line = out.scanLine(y);
    if (colour) {
      for (int x = 0; x < out.width(); ++x)
        for (int c = 0; c < 3; ++c) line[3 * x + c] = tables[std::size_t(c)][line[3 * x + c]];
    } else {
      for (int x = 0; x < out.width(); ++x) line[x] = tables[0][line[x]];
    }
  }
  return out;
}

}  // namespace commui
