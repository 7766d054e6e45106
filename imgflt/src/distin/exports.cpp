// Exports of the decision family (C linkage): ImgFlt_Distin_Blank,
// ImgFlt_Distin_CLBW. Contracts are in Hux_ImgFlt.h.
#include "Hux_ImgFlt.h"
#include "distin/distin.h"

using namespace imgflt;

HUX_IMGFLT_EXPORT int32_t ImgFlt_Distin_Blank(const HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm,
                                              const DISTIN_BLANK* distin, DISTIN_BLANK_RESULT* result) {
  // The result is zeroed before any check, so the caller finds an empty result even when an error
  // code comes back.
  if (result != nullptr) *result = DISTIN_BLANK_RESULT{};
  // A missing image reports the unsupported error; any other missing pointer reports the decision
  // family's own error.
  if (img == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  if (prm == nullptr || distin == nullptr || result == nullptr) return IMG_FLT_ERR_DISTIN;
  return distin::DecideBlank(*img, *prm, *distin, result);
}

HUX_IMGFLT_EXPORT int32_t ImgFlt_Distin_CLBW(const HUX_IMG_INF* img, const HUX_IMG_FILTER_PARAM* prm,
                                             const DISTIN_CLBW* distin, DISTIN_CLBW_RESULT* result) {
  // Zeroed first, as in the blank decision, so every return leaves a defined result.
  if (result != nullptr) *result = DISTIN_CLBW_RESULT{};
  // The null checks run in the same order as in ImgFlt_Distin_Blank, giving the same error split.
  if (img == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  if (prm == nullptr || distin == nullptr || result == nullptr) return IMG_FLT_ERR_DISTIN;
  return distin::DecideClbw(*img, *prm, *distin, result);
}
