// Exports of the two-sided family (C linkage): ImgFltExecutePluralFunc,
// ImgFltRecognizeControlSheet, ImgFlt_ComposeImg, ImgProDivideImage,
// ImgProGetMultiCropInf, ImgProCropFromMulti, ImgProDeleteMultiCropInf.
// Contracts are in Hux_ImgFlt.h; nothing here lets an exception out.
#include "Hux_ImgFlt.h"
#include "interface/filter_steps.h"
#include "duplex/duplex.h"

using namespace imgflt;

// Packs the eight arguments into PluralArgs and runs them with the family's own step runner. prms
// holds four records, first and second per side, and a null prms is refused inside ExecutePlural.
HUX_IMGFLT_EXPORT int32_t ImgFltExecutePluralFunc(HUX_IMG_INF* const* images, HUX_IMG_FILTER_PARAM* const* prms,
                                                  const DISTIN_CLBW* const* clbw, const DISTIN_BLANK* const* blank,
                                                  const RECOGNIZE_INFO* const* recognize, const HUX_COMPO_INF* compo,
                                                  PLURAL_RESULT* const* results, uint32_t mode) {
  FamilySteps steps;
  // The braces follow PluralArgs' field order (images, prms, clbw, blank, recognize, compo,
  // results, mode), so a change there must be matched here.
  duplex::PluralArgs args{images, prms, clbw, blank, recognize, compo, results, mode};
  return duplex::ExecutePlural(args, steps);
}

HUX_IMGFLT_EXPORT uint32_t ImgFltRecognizeControlSheet(const HUX_IMG_INF* img, uint32_t mirror, uint8_t rotKind,
                                                       uint32_t invert) {
  // A null image gives 0, the same value as a sheet with no recognizable code.
  if (img == nullptr) return 0;
  // Any nonzero mirror or invert value counts as on.
  return duplex::RecognizeControlSheet(*img, mirror != 0, rotKind, invert != 0);
}

HUX_IMGFLT_EXPORT int32_t ImgFlt_ComposeImg(const HUX_IMG_INF* first, const HUX_IMG_INF* second,
                                            const HUX_COMPO_INF* compo, HUX_IMG_INF* out) {
  // The duplex functions take references, so every null pointer is refused here before
  // dereferencing.
  if (first == nullptr || second == nullptr || compo == nullptr || out == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  return duplex::Compose(*first, *second, *compo, out);
}

HUX_IMGFLT_EXPORT int32_t ImgProDivideImage(HUX_IMG_INF* img, HUX_IMG_INF* out, void* unused, uint32_t kind) {
  (void)unused;
  if (img == nullptr || out == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  return duplex::Divide(*img, out, kind);
}

HUX_IMGFLT_EXPORT int32_t ImgProGetMultiCropInf(const HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm,
                                                MULTI_CROP_INF* info) {
  if (img == nullptr || prm == nullptr || info == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  return duplex::GetMultiCrop(*img, *prm, info);
}

HUX_IMGFLT_EXPORT int32_t ImgProCropFromMulti(const HUX_IMG_INF* img, const MULTI_CROP_INF* info, HUX_IMG_INF* out,
                                              uint32_t index) {
  if (img == nullptr || info == nullptr || out == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  return duplex::CropFromMulti(*img, *info, out, index);
}

HUX_IMGFLT_EXPORT int32_t ImgProDeleteMultiCropInf(MULTI_CROP_INF* info) {
  // No null check is needed here: DeleteMultiCrop refuses null itself, and it returns
  // IMG_FLT_ERR_REGION, without freeing, for a list the library did not make.
  return duplex::DeleteMultiCrop(info);
}
