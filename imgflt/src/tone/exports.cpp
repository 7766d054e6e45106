// Exports of the tone family (C linkage): ImgFltConvBlackLevel,
// ImgFltRGBtoOptGray, ImgFltCalibColorLinear, ImgFltGetPaperGrayLevel,
// HUX_ImgFlt_AdjustRGB, ImgProMTF. Contracts are in Hux_ImgFlt.h.
#include "Hux_ImgFlt.h"
#include "interface/descriptor.h"
#include "tone/mtf.h"
#include "tone/tone.h"

using namespace imgflt;

HUX_IMGFLT_EXPORT int32_t ImgFltConvBlackLevel(uint8_t model, uint8_t bitsPixel, uint8_t binaryMode,
                                               uint8_t gammaKind, uint8_t bright, uint8_t contrast,
                                               const uint8_t* curve) {
  return tone::ConvBlackLevel(model, bitsPixel, binaryMode, gammaKind, bright, contrast, curve);
}

HUX_IMGFLT_EXPORT int32_t ImgFltRGBtoOptGray(HUX_IMG_INF* img, uint32_t mask) {
  // A null or rejected descriptor yields IMG_FLT_ERR_UNSUPPORTED before any work.
  if (img == nullptr || CheckDescriptor(*img) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  // The caller's block is as large as the image it describes now.
  const uint64_t callerBytes = img->outBuffKind == IMG_FLT_MEMAREA_ORGN ? ImageBlockBytes(*img) : 0;
  return tone::OneChannelGray(*img, mask, callerBytes);
}

HUX_IMGFLT_EXPORT int32_t ImgFltCalibColorLinear(HUX_IMG_INF* img, uint8_t mode) {
  // Here a null or rejected descriptor returns 0 rather than an error code.
  if (img == nullptr || CheckDescriptor(*img) != 0) return 0;
  return tone::CalibColorLinear(*img, mode);
}

HUX_IMGFLT_EXPORT int32_t ImgFltGetPaperGrayLevel(const HUX_IMG_INF* img, uint8_t* level) {
  // Returns 0 without writing *level when either pointer is null or the descriptor is rejected.
  if (img == nullptr || level == nullptr || CheckDescriptor(*img) != 0) return 0;
  return tone::PaperGrayLevel(*img, level);
}

HUX_IMGFLT_EXPORT int32_t HUX_ImgFlt_AdjustRGB(uint8_t* rows, uint32_t width, uint32_t height, uint8_t layout,
                                               uint8_t split, const HUX_ADJUST_COEF* first,
                                               const HUX_ADJUST_COEF* second) {
  // A layout above 1 is returned as the result itself, before any pointer is checked.
  if (layout > 1) return layout;
  if (rows == nullptr || first == nullptr || (split != 0 && second == nullptr)) return IMG_FLT_ERR_UNSUPPORTED;
  // second is required only when split is nonzero; otherwise the first coefficients stand in for
  // both.
  return tone::AdjustRgb(rows, width, height, layout, split, *first, second != nullptr ? *second : *first);
}

HUX_IMGFLT_EXPORT int32_t ImgProMTF(HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm) {
  if (img == nullptr || prm == nullptr || CheckDescriptor(*img) != 0) return IMG_FLT_ERR_UNSUPPORTED;
  // With MTF off, nothing is opened and 0 is returned.
  if (prm->mtf == IMG_FLT_MTF_OFF) return 0;
  return tone::mtf::MtfStep(*img, *prm);
}
