// The binarization steps on a descriptor: the main step by binaryMode
// (with automatic separation), the sub-area step, and the binarized copy
// that the decisions use. Every method writes into a new block, so the
// caller's pixels stay as they were until the result is delivered.
#include <algorithm>
#include <cstring>

#include "binarize/binarize.h"
#include "geometry/geometry.h"
#include "interface/param_check.h"
#include "tone/tone.h"

namespace imgflt::binarize {

namespace {

constexpr uint8_t kSeparationDthLevel = 3;

ImageView Format(const ImageView& like, uint8_t bits) noexcept {
  ImageView f = like;
  f.data = nullptr;
  f.bitsPixel = bits;
  return f;
}

ImageBuffer Scratch(const ImageView& like, uint8_t bits) noexcept {
  return ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(like, bits), like.width, like.height);
}

// A scratch 8-bit copy of an 8-bit view, or the luminance of a 24-bit one.
ImageBuffer GreyCopy(const ImageView& v) noexcept {
  ImageBuffer g = Scratch(v, 8);
  if (!g) return g;
  if (v.bitsPixel == 24) {
    tone::LumaGray(v, g.View());
  } else {
    CopyRows(g.View(), v);
  }
  return g;
}

// Error 4 unless the kind has a matrix (or is error diffusion).
int32_t HalftoneInto(const ImageView& grey, uint8_t kind, const uint8_t* custom, const ImageView& dst) noexcept {
  if (kind == IMG_FLT_ERRDFSN) return ErrorDiffusion(grey, dst);
  Matrix m{};
  if (!DitherMatrix(kind, custom, &m)) return IMG_FLT_ERR_HALFTONE;
  Dither(grey, m, dst);
  return 0;
}

// Automatic separation of an 8-bit view: a dynamic threshold of a
// contrast-only copy keeps the text sharp, a halftone of a copy under the
// halftone curve renders the pictures, black wins.
int32_t Separation(const ImageView& grey, const HUX_IMG_FILTER_PARAM& prm, const ImageView& dst) noexcept {
  const bool model2 = prm.scannerID == SCANNER_MODEL_2;
  ImageBuffer text = Scratch(grey, 1);
  if (!text) return IMG_FLT_ERR_MEMORY;
  {
    ImageBuffer copy = GreyCopy(grey);
    if (!copy) return IMG_FLT_ERR_MEMORY;
    if (!model2) {
      HUX_IMG_FILTER_PARAM contrastOnly = prm;
      contrastOnly.gamma = IMG_FLT_GAMMA_OFF;
      contrastOnly.bright = 0;
      tone::MapGray(copy.View(), tone::BuildCurve(contrastOnly.gamma_r, 8, contrastOnly));
    }
    // The separation always thresholds at its own level; the caller's
    // dth_level is never written.
    if (int32_t rc = DynamicThreshold(copy.View(), DthFor(kSeparationDthLevel, prm.pDthPrmTbl), text.View()); rc != 0)
      return rc;
  }
  ImageBuffer picture = GreyCopy(grey);
  if (!picture) return IMG_FLT_ERR_MEMORY;
  if (model2) {
    tone::MapGray(picture.View(), tone::BuiltinCurve(2));
  } else {
    HUX_IMG_FILTER_PARAM halftone = prm;
    halftone.binaryMode = IMG_FLT_HALFTONE;
    if (halftone.gamma == IMG_FLT_GAMMA_OFF) halftone.gamma = IMG_FLT_GAMMA_STD;
    tone::MapGray(picture.View(), tone::BuildCurve(halftone.gamma_r, 8, halftone));
  }
  if (int32_t rc = HalftoneInto(picture.View(), prm.halftoneKind, prm.pCustomDither, dst); rc != 0) return rc;
  for (uint32_t y = 0; y < dst.height; ++y) {
    uint8_t* d = dst.Row(y);
    const uint8_t* t = text.View().Row(y);
    for (uint32_t i = 0; i < dst.stride; ++i) d[i] |= t[i];
  }
  return 0;
}

// The method of binaryMode into dst. `src` is the image's own view for the
// fixed threshold (4, 8, 24 bit), else 8-bit grey.
int32_t Method(const ImageView& src, const HUX_IMG_FILTER_PARAM& prm, const ImageView& dst) noexcept {
  switch (prm.binaryMode) {
    case IMG_FLT_THRESHOLD: Threshold(src, prm.threshold, dst); return 0;
    case IMG_FLT_HALFTONE: return HalftoneInto(src, prm.halftoneKind, prm.pCustomDither, dst);
    case IMG_FLT_DTH: return DynamicThreshold(src, DthFor(prm.dth_level, prm.pDthPrmTbl), dst);
    case IMG_FLT_ASEPARATION: return Separation(src, prm, dst);
    default: return IMG_FLT_ERR_UNSUPPORTED;
  }
}

// The depth and kind rules of each mode, before anything is allocated.
int32_t Admit(const ImageView& v, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  const uint8_t b = v.bitsPixel;
  switch (prm.binaryMode) {
    case IMG_FLT_THRESHOLD:
      return b == 4 || b == 8 || b == 24 ? 0 : IMG_FLT_ERR_THRESHOLD;
    case IMG_FLT_HALFTONE:
      if (b != 8 && b != 24) return IMG_FLT_ERR_HALFTONE;
      if (prm.halftoneKind > IMG_FLT_CUSTOM_DITHER) return IMG_FLT_ERR_HALFTONE;
      if (prm.halftoneKind == IMG_FLT_CUSTOM_DITHER && prm.pCustomDither == nullptr) return IMG_FLT_ERR_HALFTONE;
      return 0;
    case IMG_FLT_DTH:
      if (b != 4 && b != 8 && b != 24) return IMG_FLT_ERR_DTH;
      if (prm.dth_level > 4) return IMG_FLT_ERR_UNSUPPORTED;
      return v.height < 8 ? IMG_FLT_ERR_MEMORY : 0;
    case IMG_FLT_ASEPARATION:
      if (b != 8 && b != 24) return IMG_FLT_ERR_ASEPARATION;
      if (prm.halftoneKind > IMG_FLT_CUSTOM_DITHER ||
          (prm.halftoneKind == IMG_FLT_CUSTOM_DITHER && prm.pCustomDither == nullptr))
        return IMG_FLT_ERR_HALFTONE;
      return v.height < 8 ? IMG_FLT_ERR_MEMORY : 0;
    default: return IMG_FLT_ERR_UNSUPPORTED;
  }
}

ImageBuffer NewResult(const HUX_IMG_INF& img, const ImageView& like) noexcept {
  return ImageBuffer::Create(ImageBuffer::Storage::Global, Format(like, 1), like.width, like.height,
                             geometry::ResultPrefixBytes(img, 1), true);
}

const SUBAREA_PARAM& SubArea(const HUX_IMG_FILTER_PARAM& prm, int i) noexcept {
  return i == 0 ? prm.subArea1 : i == 1 ? prm.subArea2 : prm.subArea3;
}

// One enabled sub-area after clipping, with its pixels and its bits.
struct Piece {
  bool on = false;
  uint32_t left = 0, top = 0, width = 0, height = 0;
  ImageBuffer grey;
  ImageBuffer bits;
};

// Start and length of a sub-area side clipped to the image; length 0 when
// it starts outside.
void Clip(uint32_t start, uint32_t length, uint32_t size, uint32_t* outLength) noexcept {
  if (start >= size) {
    *outLength = 0;
  } else {
    *outLength = static_cast<uint32_t>(std::min<uint64_t>(length, uint64_t{size} - start));
  }
}

int32_t BinarizePiece(const SUBAREA_PARAM& s, Piece& p) noexcept {
  const ImageView& g = p.grey.View();
  if (s.binaryMode == IMG_FLT_THRESHOLD) {
    Threshold(g, s.threshold, p.bits.View());
    return 0;
  }
  if (s.halftoneKind == IMG_FLT_ERRDFSN) return SubAreaDiffusion(g, p.bits.View());
  Matrix m{};
  if (!DitherMatrix(s.halftoneKind, s.pCustomDither, &m)) return IMG_FLT_ERR_MEMORY;
  Dither(g, m, p.bits.View());
  return 0;
}

}  // namespace

int32_t BinarizeStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm, uint64_t callerBytes) noexcept {
  if (prm.binaryMode == IMG_FLT_BINARY_OFF) return 0;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView v = current.View();
  if (int32_t rc = Admit(v, prm); rc != 0) return rc;
  ImageBuffer grey;
  ImageView src = v;
  if (v.bitsPixel == 24 && prm.binaryMode != IMG_FLT_THRESHOLD) {
    grey = GreyCopy(v);
    if (!grey) return IMG_FLT_ERR_MEMORY;
    src = grey.View();
  }
  ImageBuffer result = NewResult(img, v);
  if (!result) return IMG_FLT_ERR_MEMORY;
  if (int32_t rc = Method(src, prm, result.View()); rc != 0) return rc;
  return geometry::DeliverReducedImage(img, current, std::move(result), callerBytes);
}

int32_t SubAreaStep(HUX_IMG_INF& img, HUX_IMG_FILTER_PARAM& prm, uint64_t callerBytes) noexcept {
  // Pasting bits makes sense only into a binarized page.
  if (prm.binaryMode != IMG_FLT_THRESHOLD && prm.binaryMode != IMG_FLT_HALFTONE) return IMG_FLT_ERR_SUBAREA;
  geometry::CurrentImage current;
  if (int32_t rc = current.Open(img); rc != 0) return rc;
  const ImageView v = current.View();
  if (v.bitsPixel != 8 && v.bitsPixel != 24) return IMG_FLT_ERR_SUBAREA;
  if (int32_t rc = Admit(v, prm); rc != 0) return rc;
  ImageBuffer grey = GreyCopy(v);
  if (!grey) return IMG_FLT_ERR_MEMORY;
  const ImageView g = grey.View();

  Piece pieces[3];
  for (int i = 0; i < 3; ++i) {
    const SUBAREA_PARAM& s = SubArea(prm, i);
    Piece& p = pieces[i];
    if (s.enable != IMG_FLT_ON) continue;
    Clip(s.dwLeft, s.dwWidth, v.width, &p.width);
    Clip(s.dwTop, s.dwHeight, v.height, &p.height);
    if (p.width == 0 || p.height == 0) continue;
    p.on = true;
    p.left = s.dwLeft;
    p.top = s.dwTop;
    ImageView window = g;
    window.data = g.Row(p.top) + p.left;
    window.width = p.width;
    window.height = p.height;
    p.grey = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(g, 8), p.width, p.height);
    p.bits = ImageBuffer::Create(ImageBuffer::Storage::Scratch, Format(g, 1), p.width, p.height);
    if (!p.grey || !p.bits) return IMG_FLT_ERR_MEMORY;
    // Exactly the sub-area's pixels: its padded rows would read past the
    // page's last row when the sub-area ends at the right edge.
    for (uint32_t y = 0; y < p.height; ++y) std::memcpy(p.grey.View().Row(y), window.Row(y), p.width);
  }

  // The page's own tone: only the contrast before a threshold.
  if (prm.gamma != IMG_FLT_GAMMA_OFF || ToneValueSet(prm.bright) || ToneValueSet(prm.contrast)) {
    HUX_IMG_FILTER_PARAM page = prm;
    if (prm.binaryMode == IMG_FLT_THRESHOLD) {
      page.gamma = IMG_FLT_GAMMA_OFF;
      page.bright = 0;
    }
    tone::MapGray(g, tone::BuildCurve(page.gamma_r, 8, page));
    prm.blackLevel = tone::ConvBlackLevel(page.scannerID, 8, page.binaryMode, page.gamma,
                                          static_cast<uint8_t>(page.bright), static_cast<uint8_t>(page.contrast),
                                          page.gamma_r);
  }

  for (int i = 0; i < 3; ++i) {
    Piece& p = pieces[i];
    if (!p.on) continue;
    const SUBAREA_PARAM& s = SubArea(prm, i);
    const ImageView pg = p.grey.View();
    if (prm.scannerID == SCANNER_MODEL_9_ALT) {
      const bool neutral = prm.gamma == IMG_FLT_GAMMA_OFF && (s.brightness == 0 || s.brightness == 128) &&
                           !ToneValueSet(prm.contrast);
      if (!neutral) {
        HUX_IMG_FILTER_PARAM area = prm;
        area.threshold = s.threshold;
        area.binaryMode = s.binaryMode;
        area.halftoneKind = s.halftoneKind;
        area.bright = 0;
        tone::MapGray(pg, tone::BuildCurve(area.gamma_r, 8, area));
      }
    } else if (s.brightness != 0) {
      for (uint32_t y = 0; y < pg.height; ++y) {
        uint8_t* row = pg.Row(y);
        for (uint32_t x = 0; x < pg.width; ++x) row[x] = static_cast<uint8_t>(std::clamp(row[x] + s.brightness - 128, 0, 255));
      }
    }
    if (int32_t rc = BinarizePiece(s, p); rc != 0) return rc;
  }

  ImageBuffer result = NewResult(img, v);
  if (!result) return IMG_FLT_ERR_MEMORY;
  if (int32_t rc = Method(g, prm, result.View()); rc != 0) return rc;
  const ImageView out = result.View();
  for (const Piece& p : pieces) {
    if (!p.on) continue;
    const ImageView b = p.bits.View();
    for (uint32_t y = 0; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x) SetPixel(out, p.left + x, p.top + y, GetPixel(b, x, y));
  }
  return geometry::DeliverReducedImage(img, current, std::move(result), callerBytes);
}

}  // namespace imgflt::binarize
