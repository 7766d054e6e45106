// Tuning data of the decisions: the grey tolerance table and the paper
// tolerance polynomials.
#include <algorithm>
#include <cmath>

#include "distin/distin.h"

namespace imgflt::distin {

namespace {

// Grey tolerance rows measured at five greens per level (R low, R high,
// B low, B high); the table between them is linear in G and, below the
// first row, continues the slope of the first segment. The ranges widen
// with the level.
constexpr int kRowGreens[5] = {16, 64, 128, 200, 255};
constexpr uint8_t kRows[3][5][4] = {
    {{10, 23, 12, 20}, {48, 81, 53, 76}, {103, 155, 111, 147}, {166, 237, 177, 225}, {215, 255, 227, 255}},
    {{5, 31, 9, 26}, {34, 101, 44, 89}, {79, 186, 95, 167}, {133, 255, 154, 253}, {176, 255, 201, 255}},
    {{0, 52, 4, 39}, {10, 144, 28, 118}, {40, 250, 68, 210}, {78, 255, 118, 255}, {112, 255, 157, 255}},
};

using GreyTable = std::array<std::array<GreyRange, 256>, kMaxToleranceLevel>;

GreyTable BuildGreyTable() noexcept {
  GreyTable t{};
  for (int level = 0; level < kMaxToleranceLevel; ++level)
    for (int g = 0; g < 256; ++g) {
      int seg = 0;
      while (seg < 3 && g > kRowGreens[seg + 1]) ++seg;
      const int g0 = kRowGreens[seg], g1 = kRowGreens[seg + 1];
      uint8_t v[4];
      for (int k = 0; k < 4; ++k) {
        const double a = kRows[level][seg][k], b = kRows[level][seg + 1][k];
        const double x = a + (b - a) * (g - g0) / (g1 - g0);
        v[k] = static_cast<uint8_t>(std::clamp(std::lround(x), 0L, 255L));
      }
      t[static_cast<size_t>(level)][static_cast<size_t>(g)] = {v[0], v[1], v[2], v[3]};
    }
  return t;
}

// Paper tolerance: for each channel a lower and an upper cubic in the three
// channel modes (x red, y green, z blue). Terms: 1; x, y, z; x², y², z², xy,
// xz, yz; x³, y³, z³, x²y, x²z, y²x, y²z, z²x, z²y, xyz. The own linear
// term dominates (about 0.87 below, 1.13 above); the rest bends the band a
// little where neighbouring channels are dark.
constexpr double kPolynomials[6][20] = {
    // red, lower / upper
    {-2.59082, 0.872403, 0.0121, 0.0083, 0.000142, -0.0000461, -0.0000318, -0.0000394, -0.0000212, 0.0000087,
     -0.00000031, 0.00000009, 0.00000006, 0.00000011, 0.00000007, 0.00000005, -0.00000002, 0.00000003, -0.00000001,
     0.00000004},
    {3.99721, 1.12918, -0.0108, -0.0071, -0.000151, 0.0000412, 0.0000287, 0.0000365, 0.0000198, -0.0000079,
     0.00000029, -0.00000008, -0.00000005, -0.0000001, -0.00000006, -0.00000004, 0.00000002, -0.00000003,
     0.00000001, -0.00000004},
    // green, lower / upper
    {-2.31457, 0.0104, 0.874126, 0.0092, -0.0000433, 0.000137, -0.0000297, -0.0000381, 0.0000091, -0.0000226,
     0.00000008, -0.0000003, 0.00000005, 0.00000004, -0.00000002, 0.0000001, 0.00000006, 0.00000002, 0.00000003,
     0.00000004},
    {3.75208, -0.0097, 1.12631, -0.0083, 0.0000397, -0.000146, 0.0000271, 0.0000354, -0.0000083, 0.0000207,
     -0.00000007, 0.00000028, -0.00000005, -0.00000004, 0.00000002, -0.00000009, -0.00000005, -0.00000002,
     -0.00000003, -0.00000004},
    // blue, lower / upper
    {-2.86614, 0.0078, 0.0117, 0.870952, -0.0000302, -0.0000452, 0.000148, 0.0000088, -0.0000371, -0.0000405,
     0.00000006, 0.00000008, -0.00000032, -0.00000002, 0.00000003, 0.00000004, 0.0000001, 0.00000011, 0.00000005,
     0.00000004},
    {4.21853, -0.0069, -0.0104, 1.13186, 0.0000279, 0.0000418, -0.000157, -0.0000081, 0.0000344, 0.0000378,
     -0.00000005, -0.00000007, 0.0000003, 0.00000002, -0.00000003, -0.00000004, -0.00000009, -0.0000001,
     -0.00000005, -0.00000004},
};

double Evaluate(const double* c, double x, double y, double z) noexcept {
  const double terms[20] = {1,         x,         y,         z,         x * x,     y * y,     z * z,
                            x * y,     x * z,     y * z,     x * x * x, y * y * y, z * z * z, x * x * y,
                            x * x * z, y * y * x, y * y * z, z * z * x, z * z * y, x * y * z};
  double sum = 0;
  for (int i = 0; i < 20; ++i) sum += c[i] * terms[i];
  return sum;
}

uint8_t RoundClamp(double v) noexcept {
  const double r = std::floor(v + 0.5);
  return static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
}

}  // namespace

const GreyRange& GreyTolerance(int level, uint8_t green) noexcept {
  static const GreyTable table = BuildGreyTable();
  const int l = std::clamp(level, 1, kMaxToleranceLevel) - 1;
  return table[static_cast<size_t>(l)][green];
}

void PaperTolerance(const Rgb& mode, uint8_t low[3], uint8_t high[3]) noexcept {
  for (int c = 0; c < 3; ++c) {
    low[c] = RoundClamp(Evaluate(kPolynomials[2 * c], mode.r, mode.g, mode.b));
    high[c] = RoundClamp(Evaluate(kPolynomials[2 * c + 1], mode.r, mode.g, mode.b));
  }
}

}  // namespace imgflt::distin
