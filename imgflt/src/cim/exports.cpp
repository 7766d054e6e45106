// Exports of the colour image management family (C linkage):
// ImgFltMcdColor2Gray, RGB2HSVRange, ImgFltFreeOutRect. Contracts are in
// Hux_ImgFlt.h; nothing here lets an exception out.
#include <algorithm>

#include "Hux_ImgFlt.h"
#include "cim/cim.h"

using namespace imgflt;

// Only keep == 1 selects keeping. The level is clamped before narrowing, so 300 becomes 255, not
// 44.
HUX_IMGFLT_EXPORT int32_t ImgFltMcdColor2Gray(HUX_IMG_INF* img, int32_t keep, const uint8_t* table, int32_t level) {
  if (img == nullptr || table == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  return cim::DropoutToGray(*img, keep == 1, table, static_cast<uint8_t>(std::clamp(level, 0, 255)));
}

// Null arguments return without writing anything. Otherwise hue, saturation and value go into
// entries 0, 1 and 2 of both low and high.
HUX_IMGFLT_EXPORT void RGB2HSVRange(const uint32_t* color, uint32_t* low, uint32_t* high, uint32_t kind) {
  if (color == nullptr || low == nullptr || high == nullptr) return;
  cim::Hsv lo, hi;
  cim::RgbToHsvRange(color, kind, &lo, &hi);
  low[0] = static_cast<uint32_t>(lo.h), low[1] = static_cast<uint32_t>(lo.s), low[2] = static_cast<uint32_t>(lo.v);
  high[0] = static_cast<uint32_t>(hi.h), high[1] = static_cast<uint32_t>(hi.s), high[2] = static_cast<uint32_t>(hi.v);
}

HUX_IMGFLT_EXPORT int32_t ImgFltFreeOutRect(CIM_INFO* cim) {
  if (cim == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  int32_t rc = 0;
  // The pointer and the count are cleared even when FreeRectList refuses the pointer; in that case
  // the error is still reported.
  if (cim->pOutRect != nullptr && !cim::FreeRectList(cim->pOutRect)) rc = IMG_FLT_ERR_UNSUPPORTED;
  cim->pOutRect = nullptr;
  cim->outRectNum = 0;
  return rc;
}
