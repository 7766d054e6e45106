// Control-sheet marks: a line of bars across the sheet near its leading
// edge, read as two digits of the two-out-of-five code between a start and
// an end bar. RecognizeControlSheet finds the line for the sheet's
// orientation, gathers its bits, run-length codes them and decodes the
// runs (DecodeMarkRuns).
#include <algorithm>
#include <array>
#include <cstring>

#include "binarize/binarize.h"
#include "geometry/geometry.h"
#include "duplex/duplex.h"

namespace imgflt::duplex {

namespace {

// Mark geometry, tenths of a millimetre.
constexpr int32_t kMarkLength = 480;     // the bars
constexpr int32_t kMarkQuiet = 100;      // white on either side of them
constexpr int32_t kBandTop = 250;        // band of the mark from the leading edge
constexpr int32_t kBandHeight = 190;
constexpr int32_t kBandInset = 30;       // first line inside the band
constexpr int32_t kUnit = 35;            // narrow/wide boundary
constexpr int32_t kBarMin = 30;          // start and end bars are longer
constexpr int32_t kBlackEnd = 40;        // a longer black run ends the code
constexpr int32_t kWhiteEnd = 70;        // a longer white run ends the code
constexpr int kAttempts = 3;
constexpr size_t kMinRuns = 20;
constexpr size_t kCodeRuns = 19;
constexpr uint8_t kThreshold = 128;

constexpr uint8_t kNarrowBlack = 1, kWideBlack = 2, kNarrowWhite = 129, kWideWhite = 130;

// White runs of the digits 0 ... 9, N narrow, W wide.
constexpr std::array<const char*, 10> kDigits = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                                 "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

int32_t Px(int32_t tenths, uint32_t dpi) noexcept { return TenthsMmToPixels(tenths, dpi); }

// The digit whose white runs match `classes` (runs from `at`, `count` runs:
// white, black, white ...), or -1.
int MatchDigit(const std::vector<uint8_t>& classes, size_t at, size_t count) noexcept {
  for (size_t i = 1; i < count; i += 2)
    if (classes[at + i] != kNarrowBlack) return -1;
  for (int d = 0; d < 10; ++d) {
    bool ok = true;
    for (size_t k = 0; k < 5 && ok; ++k) {
      const uint8_t want = kDigits[static_cast<size_t>(d)][k] == 'W' ? kWideWhite : kNarrowWhite;
      ok = classes[at + 2 * k] == want;
    }
    if (ok) return d;
  }
  return -1;
}

}  // namespace

uint32_t DecodeMarkRuns(std::span<const uint32_t> in, bool firstBlack, uint32_t dpi) noexcept {
  const int32_t unit = Px(kUnit, dpi);
  const int32_t speck = unit / 4;
  // Runs shorter than a quarter unit are merged with their neighbours.
  struct Run {
    int32_t length;
    bool black;
  };
  std::vector<Run> runs;
  try {
    runs.reserve(in.size());
  } catch (...) {
    return 0;
  }
  bool black = firstBlack;
  for (size_t i = 0; i < in.size(); ++i, black = !black) {
    const auto len = static_cast<int32_t>(in[i]);
    if (len < speck && !runs.empty()) {
      runs.back().length += len;
      if (i + 1 < in.size()) {
        runs.back().length += static_cast<int32_t>(in[++i]);
        black = !black;
      }
      continue;
    }
    if (!runs.empty() && runs.back().black == black) {
      runs.back().length += len;  // never two runs of one colour in a row
      continue;
    }
    runs.push_back({len, black});
  }
  if (runs.size() < kMinRuns) return 0;
  const int32_t bar = Px(kBarMin, dpi);
  // The start: the first long black run with another one 20 runs later.
  for (size_t s = 0; s + kMinRuns < runs.size(); ++s) {
    if (!runs[s].black || runs[s].length <= bar) continue;
    if (!runs[s + kMinRuns].black || runs[s + kMinRuns].length <= bar) continue;
    std::vector<uint8_t> classes;
    try {
      classes.reserve(runs.size());
    } catch (...) {
      return 0;
    }
    for (size_t i = s + 1; i < runs.size(); ++i) {
      const Run& r = runs[i];
      if (r.black) {
        if (r.length > Px(kBlackEnd, dpi)) break;
        classes.push_back(r.length <= unit ? kNarrowBlack : kWideBlack);
      } else {
        if (r.length > Px(kWhiteEnd, dpi)) break;
        classes.push_back(r.length <= unit ? kNarrowWhite : kWideWhite);
      }
    }
    if (classes.size() < kCodeRuns) return 0;
    const int first = MatchDigit(classes, 0, 10);
    const int second = MatchDigit(classes, 10, 9);
    if (first < 0 || second < 0) return 0;
    return static_cast<uint32_t>(first) * 256 + static_cast<uint32_t>(second);
  }
  return 0;
}

uint32_t RecognizeBits(const ImageView& bits, bool mirror, uint8_t rotKind, bool invert) noexcept {
  if (rotKind > IMG_FLT_ANGLE_270 || bits.width == 0 || bits.height == 0) return 0;
  const bool rowLine = rotKind == IMG_FLT_ANGLE_0 || rotKind == IMG_FLT_ANGLE_180;
  // Along the line and across it.
  const uint32_t dpiAlong = rowLine ? bits.dpiX : bits.dpiY;
  const uint32_t dpiAcross = rowLine ? bits.dpiY : bits.dpiX;
  const auto extentAlong = static_cast<int64_t>(rowLine ? bits.width : bits.height);
  const auto extentAcross = static_cast<int64_t>(rowLine ? bits.height : bits.width);
  const int64_t length = Px(kMarkLength + 2 * kMarkQuiet, dpiAlong);
  if (length <= 0 || length > extentAlong) return 0;
  const int64_t start = (extentAlong - length) / 2;
  const bool fromFar = rotKind == IMG_FLT_ANGLE_180 || rotKind == IMG_FLT_ANGLE_270;
  int64_t at = fromFar ? Px(kBandInset, dpiAcross) + extentAcross - Px(kBandTop, dpiAcross) - Px(kBandHeight, dpiAcross)
                       : Px(kBandTop + kBandInset, dpiAcross);
  const int64_t step = Px((kBandHeight - 2 * kBandInset) / 2, dpiAcross);
  const bool reverse = (rotKind == IMG_FLT_ANGLE_90 || rotKind == IMG_FLT_ANGLE_180) != mirror;

  std::vector<uint32_t> runs;
  try {
    runs.reserve(kMaxRuns + 1);  // no allocation while a line is read
  } catch (...) {
    return 0;
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt, at += step) {
    if (at < 0 || at >= extentAcross) break;
    runs.clear();
    bool firstBlack = false;
    bool current = false;
    uint32_t run = 0;
    bool tooMany = false;
    for (int64_t k = 0; k < length; ++k) {
      const int64_t p = start + k;
      const bool set = rowLine ? GetPixel(bits, static_cast<uint32_t>(p), static_cast<uint32_t>(at)) != 0
                               : GetPixel(bits, static_cast<uint32_t>(at), static_cast<uint32_t>(p)) != 0;
      const bool black = set != invert;
      if (k == 0) {
        firstBlack = current = black;
        run = 1;
      } else if (black == current) {
        ++run;
      } else {
        if (runs.size() == kMaxRuns) {
          tooMany = true;
          break;
        }
        runs.push_back(run);
        current = black;
        run = 1;
      }
    }
    if (tooMany) continue;
    runs.push_back(run);
    bool readFirstBlack = firstBlack;
    if (reverse) {
      std::reverse(runs.begin(), runs.end());
      readFirstBlack = (runs.size() % 2 == 1) ? firstBlack : !firstBlack;
    }
    if (uint32_t code = DecodeMarkRuns(runs, readFirstBlack, dpiAlong); code != 0) return code;
  }
  return 0;
}

uint32_t RecognizeControlSheet(const HUX_IMG_INF& inf, bool mirror, uint8_t rotKind, bool invert) noexcept {
  HUX_IMG_INF copy = inf;
  geometry::CurrentImage current;
  if (current.Open(copy) != 0) return 0;
  const ImageView& v = current.View();
  ImageBuffer scratch;
  ImageView bits = v;
  const bool turned = inf.dataUpDown == IMG_FLT_UPDOWN_TURNOVER;
  if (v.bitsPixel != 1 || turned) {
    ImageView format = v;
    format.bitsPixel = 1;
    scratch = ImageBuffer::Create(ImageBuffer::Storage::Scratch, format, v.width, v.height);
    if (!scratch) return 0;
    bits = scratch.View();
    if (v.bitsPixel == 1) {
      CopyRows(bits, v);
    } else {
      binarize::Threshold(v, kThreshold, bits);
    }
    if (turned) {
      std::vector<uint8_t> row;
      try {
        row.resize(bits.stride);
      } catch (...) {
        return 0;
      }
      for (uint32_t i = 0; i < bits.height / 2; ++i) {
        std::memcpy(row.data(), bits.Row(i), bits.stride);
        std::memcpy(bits.Row(i), bits.Row(bits.height - 1 - i), bits.stride);
        std::memcpy(bits.Row(bits.height - 1 - i), row.data(), bits.stride);
      }
    }
  }
  return RecognizeBits(bits, mirror, rotKind, invert);
}

}  // namespace imgflt::duplex
