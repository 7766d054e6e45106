// The parameter check. The documented checks come first and in their order,
// so that a record with several faults gets the same code as before; the
// range checks of enumerators and pointers come after them and only for the
// steps of the mask (fields of later record versions only when verNo reads
// them), then the descriptor itself.
#include "interface/param_check.h"

#include <initializer_list>

#include "interface/descriptor.h"
#include "interface/pipeline.h"

namespace imgflt {

namespace {

constexpr int32_t kUnsupported = IMG_FLT_ERR_UNSUPPORTED;

constexpr bool Has(uint32_t mask, uint32_t bit) noexcept { return (mask & bit) != 0; }
// Exactly the two switch values pass, so a third value in a switch field is refused by the
// callers.
constexpr bool IsSwitch(uint8_t v) noexcept { return v == IMG_FLT_OFF || v == IMG_FLT_ON; }
constexpr bool IsOn(uint8_t v) noexcept { return v == IMG_FLT_ON; }
// True when bits equals one listed depth: 24 matches {4, 8, 24}, while 16 matches none and fails.
constexpr bool IsDepth(uint8_t bits, std::initializer_list<uint8_t> depths) noexcept {
  for (uint8_t d : depths)
    if (bits == d) return true;
  return false;
}
constexpr bool IsBinaryMode(uint8_t v) noexcept {
  return v == IMG_FLT_THRESHOLD || v == IMG_FLT_HALFTONE || v == IMG_FLT_DTH || v == IMG_FLT_ASEPARATION ||
         v == IMG_FLT_BINARY_OFF;
}

const SUBAREA_PARAM* SubAreas(const HUX_IMG_FILTER_PARAM& prm, int i) noexcept {
  return i == 0 ? &prm.subArea1 : i == 1 ? &prm.subArea2 : &prm.subArea3;
}

// Code 5: an enabled sub-area whose gamma switch is neither off nor on, or
// sub-areas on a 1- or 4-bit image or with automatic crop. A sub-area whose
// own switch, mode or halftone kind is outside its list is invalid too.
int32_t CheckSubAreas(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm) noexcept {
  // With no sub-area enabled nothing below is read, so the fields of unused sub-areas may hold
  // anything.
  if (!AnySubAreaEnabled(prm)) return 0;
  for (int i = 0; i < 3; ++i) {
    const SUBAREA_PARAM& s = *SubAreas(prm, i);
    // The gamma switch of every enabled sub-area is tested before the depth and crop test; every
    // failure in this function gives the same code.
    if (s.enable != IMG_FLT_OFF && !IsSwitch(s.gamma)) return IMG_FLT_ERR_SUBAREA;
  }
  // Sub-areas are refused outright on 1- and 4-bit images and when crop is on, whatever their own
  // fields hold.
  if (img.bitsPixel == 1 || img.bitsPixel == 4 || prm.crop == IMG_FLT_ON) return IMG_FLT_ERR_SUBAREA;
  for (int i = 0; i < 3; ++i) {
    const SUBAREA_PARAM& s = *SubAreas(prm, i);
    if (s.enable == IMG_FLT_OFF) continue;
    // An enable byte that is neither off nor on already counts as enabled in AnySubAreaEnabled,
    // and it is refused here.
    if (!IsSwitch(s.enable)) return IMG_FLT_ERR_SUBAREA;
    if (s.binaryMode != IMG_FLT_THRESHOLD && s.binaryMode != IMG_FLT_HALFTONE) return IMG_FLT_ERR_SUBAREA;
    // Halftone needs a kind no higher than IMG_FLT_CUSTOM_DITHER, and the custom kind also needs
    // its dither pointer.
    if (s.binaryMode == IMG_FLT_HALFTONE &&
        (s.halftoneKind > IMG_FLT_CUSTOM_DITHER ||
         (s.halftoneKind == IMG_FLT_CUSTOM_DITHER && s.pCustomDither == nullptr)))
      return IMG_FLT_ERR_SUBAREA;
  }
  return 0;
}

// Each test returns at once, so the first failing test in this order decides the code. Only steps
// whose mask bit is set are tested, apart from the line alignment.
int32_t CheckDocumented(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm, uint32_t mask) noexcept {
  const uint8_t bits = img.bitsPixel;
  const bool binarize = prm.binaryMode != IMG_FLT_BINARY_OFF;

  if (img.inLineAlign != IMG_FLT_MEM_BNDRY32 || img.outLineAlign != IMG_FLT_MEM_BNDRY32) return kUnsupported;

  if (Has(mask, IMG_FLT_STEP_GAMMA) && prm.gamma != IMG_FLT_GAMMA_OFF) {
    if (!IsDepth(bits, {4, 8, 24}) || prm.gamma > IMG_FLT_GAMMA_CRT) return IMG_FLT_ERR_GAMMA;
  }

  if (Has(mask, IMG_FLT_STEP_WHITELEVEL) && IsOn(prm.whiteLevel) && (bits == 1 || bits == 24))
    return IMG_FLT_ERR_WHITELEVEL;

  if (Has(mask, IMG_FLT_STEP_BINARIZE) && binarize) {
    // Binarizing with colour to grey set gives kUnsupported here, before the colour-to-grey test
    // below could give its own code.
    if (prm.colortoGray != IMG_FLT_OFF) return kUnsupported;
    if (prm.binaryMode == IMG_FLT_THRESHOLD && !IsDepth(bits, {4, 8, 24})) return IMG_FLT_ERR_THRESHOLD;
    if (prm.binaryMode == IMG_FLT_HALFTONE && (!IsDepth(bits, {8, 24}) || prm.halftoneKind > IMG_FLT_CUSTOM_DITHER))
      return IMG_FLT_ERR_HALFTONE;
    // Sub-areas are examined only when the binarize bit is set and the chosen mode is not off.
    if (int32_t rc = CheckSubAreas(img, prm); rc != 0) return rc;
    const bool subAreas = AnySubAreaEnabled(prm);
    if (prm.binaryMode == IMG_FLT_DTH && (!IsDepth(bits, {4, 8, 24}) || subAreas)) return IMG_FLT_ERR_DTH;
    if (prm.binaryMode == IMG_FLT_ASEPARATION && (!IsDepth(bits, {8, 24}) || subAreas))
      return IMG_FLT_ERR_ASEPARATION;
    // A mode outside the list matches none of the mode tests above and is refused last.
    if (!IsBinaryMode(prm.binaryMode)) return kUnsupported;
  }

  // Noise removal needs a 1-bit page or binarization. For example, an 8-bit page with binaryMode
  // off and noise_matrix 3 gets IMG_FLT_ERR_NOISE.
  if (Has(mask, IMG_FLT_STEP_NOISE) && prm.noise_matrix != 0 && bits != 1 && !binarize) return IMG_FLT_ERR_NOISE;

  // 1-, 4- and 8-bit pages may always be inverted, a 24-bit page only when it is binarized, and
  // any other depth never.
  if (Has(mask, IMG_FLT_STEP_INVERT) && IsOn(prm.invert)) {
    if (bits == 24) {
      if (!binarize) return IMG_FLT_ERR_INVERT;
    } else if (!IsDepth(bits, {1, 4, 8})) {
      return IMG_FLT_ERR_INVERT;
    }
  }

  if (Has(mask, IMG_FLT_STEP_SATURATION) && ToneValueSet(prm.saturation) && bits != 24)
    return IMG_FLT_ERR_SATURATION;

  if (Has(mask, IMG_FLT_STEP_COLORTOGRAY) && prm.colortoGray != IMG_FLT_OFF) {
    if (!IsDepth(bits, {8, 24}) || binarize) return IMG_FLT_ERR_COLORTOGRAY;
  }

  // Only a lower target passes: a 300 x 300 dpi page accepts chgResolution 200 and refuses 400.
  // Below version 6 the field is not read and the test is skipped.
  if (Has(mask, IMG_FLT_STEP_CHGRESOLUTION) && prm.verNo >= 6 && prm.chgResolution != 0 &&
      (prm.chgResolution > img.imgDpiX || prm.chgResolution > img.imgDpiY))
    return IMG_FLT_ERR_CHGRESOLUTION;
  return 0;
}

// Values outside their lists, and pointers a step would follow, for the
// steps of the mask whose fields the record's version makes readable.
int32_t CheckRanges(const HUX_IMG_FILTER_PARAM& prm, uint32_t mask) noexcept {
  const uint16_t ver = prm.verNo;
  // A step counts only when its bit is set and its field is not off, so the fields of an unused
  // deskew or crop are not checked.
  const bool deskews = Has(mask, IMG_FLT_STEP_DESKEW) && prm.deskew != IMG_FLT_OFF;
  const bool crops = Has(mask, IMG_FLT_STEP_CROP) && prm.crop != IMG_FLT_OFF;
  if (deskews) {
    if (prm.deskew > IMG_FLT_SPECIFIED || !IsSwitch(prm.smoothing)) return kUnsupported;
    // fixedPosition is read only from version 2 on; PrepareRun writes it for older records.
    if (ver >= 2 && prm.fixedPosition > IMG_FLT_FIXED_RIGHT) return kUnsupported;
  }
  if (crops && prm.crop > IMG_FLT_SPECIFIED) return kUnsupported;
  if ((deskews || crops) && prm.detectionLevel > IMG_FLT_DETECT_ENHANCED) return kUnsupported;
  if (Has(mask, IMG_FLT_STEP_ROTATION)) {
    // rotAngle is in hundredths of a degree, so 35999 is the largest value below a full turn.
    if (ver >= 5 && prm.rotAngle > 35999) return kUnsupported;
    // rotCut and the fill colour matter only when step 20 will rotate, and the detected angle
    // alone can cause that.
    if (RotationAngle(prm) != 0 && (!IsSwitch(prm.rotCut) || prm.rotCrvcColor > IMG_FLT_COMP_WHITE))
      return kUnsupported;
  }
  if (Has(mask, IMG_FLT_STEP_ORIENTATION) && ver >= 9 && !IsSwitch(prm.autoOrientation)) return kUnsupported;
  // Like the border, invert and mirror switches below, whiteLevel is checked whenever its bit is
  // set, even when the step would not run.
  if (Has(mask, IMG_FLT_STEP_WHITELEVEL) && !IsSwitch(prm.whiteLevel)) return kUnsupported;
  // Bit 7 of mtf widens the taps; the level is the low seven bits.
  if (Has(mask, IMG_FLT_STEP_MTF) && (prm.mtf & 0x7F) > IMG_FLT_MTF_SMOOTH) return kUnsupported;
  if (Has(mask, IMG_FLT_STEP_COLORTOGRAY) && prm.colortoGray != IMG_FLT_OFF) {
    if (prm.colortoGray != IMG_FLT_BITSPIXEL4 && prm.colortoGray != IMG_FLT_BITSPIXEL8) return kUnsupported;
    if (prm.led > IMG_FLT_DROPOUT_BLUE) return kUnsupported;
  }
  if (Has(mask, IMG_FLT_STEP_BINARIZE) && prm.binaryMode != IMG_FLT_BINARY_OFF) {
    // sRGB is read only ahead of a binarization, so it is checked only then, the same condition
    // ToneAndBinarize uses.
    if (Has(mask, IMG_FLT_STEP_SRGB) && !IsSwitch(prm.sRGB)) return kUnsupported;
    if (prm.binaryMode == IMG_FLT_DTH && prm.dth_level > 4) return kUnsupported;
    // A custom dither without its table pointer gives the halftone code rather than kUnsupported.
    if (prm.binaryMode == IMG_FLT_HALFTONE && prm.halftoneKind == IMG_FLT_CUSTOM_DITHER &&
        prm.pCustomDither == nullptr)
      return IMG_FLT_ERR_HALFTONE;
  }
  if (Has(mask, IMG_FLT_STEP_NOISE) && prm.noise_matrix != 0 &&
      (prm.noise_matrix > 6 || prm.noise_kind > IMG_FLT_RMVNS_BLACK))
    return kUnsupported;
  // The version chooses which border field is read, the same choice the pipeline makes.
  if (Has(mask, IMG_FLT_STEP_BORDER) && !IsSwitch(ver >= 9 ? prm.autoBdrRmvl2 : prm.autoBdrRmvl))
    return kUnsupported;
  if (Has(mask, IMG_FLT_STEP_HOLEREMOVAL) && ver >= 7 && !IsSwitch(prm.holeRemoval)) return kUnsupported;
  if (Has(mask, IMG_FLT_STEP_MARGINFILL) && ver >= 9 && !IsSwitch(prm.marginFill)) return kUnsupported;
  if (Has(mask, IMG_FLT_STEP_INVERT) && !IsSwitch(prm.invert)) return kUnsupported;
  if (Has(mask, IMG_FLT_STEP_MIRROR) && !IsSwitch(prm.flip_H)) return kUnsupported;
  // The overlay's drawing fields are read only when a string is set and the record is version 7 or
  // later.
  if (Has(mask, IMG_FLT_STEP_OVERLAY) && ver >= 7 && prm.superImpose.string != nullptr) {
    const SUPERIMPOSE_PARAM& s = prm.superImpose;
    if (s.drawMode > IMG_FLT_SI_XOR || s.strAngle > IMG_FLT_ANGLE_270 || s.strDir > STR_DIR_RIGHT_TO_LEFT ||
        !IsSwitch(s.bold))
      return kUnsupported;
  }
  return 0;
}

}  // namespace

// Any enable value other than IMG_FLT_OFF counts, including values that the sub-area check
// refuses.
bool AnySubAreaEnabled(const HUX_IMG_FILTER_PARAM& prm) noexcept {
  return prm.subArea1.enable != IMG_FLT_OFF || prm.subArea2.enable != IMG_FLT_OFF ||
         prm.subArea3.enable != IMG_FLT_OFF;
}

// The first non-zero code ends the check; the descriptor is examined only for a record that passed
// both lists.
int32_t CheckParam(const HUX_IMG_INF& img, const HUX_IMG_FILTER_PARAM& prm, uint32_t mask) noexcept {
  if (int32_t rc = CheckDocumented(img, prm, mask); rc != 0) return rc;
  if (int32_t rc = CheckRanges(prm, mask); rc != 0) return rc;
  return CheckDescriptor(img);
}

}  // namespace imgflt
