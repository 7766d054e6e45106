// The clean-up steps of the pipeline on a descriptor (steps 13 ... 16).
// Each works in place on the current image and reads its tuning switches
// when it runs.
#include <algorithm>

#include "cleanup/cleanup.h"
#include "geometry/geometry.h"

namespace imgflt::cleanup {
namespace {

constexpr uint32_t kLargestSpeck = 6;   // noise_matrix 1 ... 6
constexpr int32_t kMaskSpeckTenths = 5;  // 0.5 mm: light specks removed from the border mask

uint32_t MarginPixels(uint32_t tenths, uint32_t dpi) noexcept {
  return static_cast<uint32_t>(std::min<uint64_t>((uint64_t{tenths} * dpi + 127) / 254, uint64_t{1} << 24));
}

}  // namespace

int32_t NoiseStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  geometry::CurrentImage cur;
  if (int32_t rc = cur.Open(img); rc != 0) return rc;
  if (cur.View().bitsPixel != 1) return IMG_FLT_ERR_NOISE;
  const uint32_t n = std::min<uint32_t>(prm.noise_matrix, kLargestSpeck);
  // White specks are the clear pixels: the same as inverting, removing the
  // black ones and inverting back.
  return RemoveSpecks(cur.View(), n, prm.noise_kind == IMG_FLT_RMVNS_WHITE ? Pixels::Clear : Pixels::Set);
}

int32_t BorderRemovalStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  geometry::CurrentImage cur;
  if (int32_t rc = cur.Open(img); rc != 0) return rc;
  const ImageView& v = cur.View();
  const BorderLimits limits = BorderLimitsFor(prm, v.dpiX, v.dpiY);
  const auto speck = static_cast<uint32_t>(std::max(0, TenthsMmToPixels(kMaskSpeckTenths, v.dpiX)));
  return RemoveBorder(v, prm.blackLevel, speck, limits);
}

int32_t HoleRemovalStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  geometry::CurrentImage cur;
  if (int32_t rc = cur.Open(img); rc != 0) return rc;
  const ImageView& v = cur.View();
  return RemoveHoles(v, prm.blackLevel, HoleSettingsFor(v.dpiX));
}

int32_t MarginFillStep(HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  geometry::CurrentImage cur;
  if (int32_t rc = cur.Open(img); rc != 0) return rc;
  const ImageView& v = cur.View();
  if (prm.verNo >= 9) {
    FillMargins(v, MarginPixels(prm.fillLeft, v.dpiX), MarginPixels(prm.fillTop, v.dpiY),
                MarginPixels(prm.fillRight, v.dpiX), MarginPixels(prm.fillBottom, v.dpiY));
  } else {
    // A negative interval asks for no margin.
    const auto m = static_cast<uint32_t>(std::max<int16_t>(prm.borderInterval, 0));
    FillMargins(v, m, m, m, m);
  }
  return 0;
}

}  // namespace imgflt::cleanup
