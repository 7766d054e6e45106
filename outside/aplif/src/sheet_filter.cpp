// The filters of a scan setting applied to one sheet through the filter
// library.
#include "sheet_filter.h"

#include <algorithm>

#include "Hux_ImgFlt.h"
#include "platform/global_memory.h"

namespace aplif {
namespace {

constexpr uint8_t kBackingLevel = 64;

bool BlackAndWhiteType(int32_t imageType) noexcept {
  return imageType == APL_IMAGE_BW || imageType == APL_IMAGE_BW_GRAY || imageType == APL_IMAGE_BW_COLOR;
}

bool TwoStreamType(int32_t imageType) noexcept {
  return imageType == APL_IMAGE_BW_GRAY || imageType == APL_IMAGE_BW_COLOR;
}

// A record that changes nothing: every step off, the tone curves linear.
HUX_IMG_FILTER_PARAM NeutralRecord() {
  HUX_IMG_FILTER_PARAM prm{};
  prm.verNo = 9;
  prm.binaryMode = IMG_FLT_BINARY_OFF;
  prm.detectedAngle = 0xFFFF;
  for (int i = 0; i < 256; ++i) prm.gamma_r[i] = prm.gamma_g[i] = prm.gamma_b[i] = uint8_t(i);
  return prm;
}

// The library's descriptor of a page. The decisions and the mark reading
// take a descriptor too but only read through it, so a page they look at
// is described as it stands, without a copy.
HUX_IMG_INF Describe(const zoimg::PageImage& page) {
  HUX_IMG_INF inf{};
  inf.pOrgImg = const_cast<uint8_t*>(page.pixels.data());
  inf.dwWidth = uint32_t(page.width);
  inf.dwHeight = uint32_t(page.height);
  inf.bitsPixel = uint8_t(page.bitsPerPixel);
  inf.dataDIB = IMG_FLT_OFF;
  inf.dataUpDown = IMG_FLT_UPDOWN_NORMAL;
  inf.orderRGB = IMG_FLT_COLOR_BGR;
  inf.inLineAlign = inf.outLineAlign = IMG_FLT_MEM_BNDRY32;
  inf.imgDpiX = uint32_t(std::max(1, page.xDpi));
  inf.imgDpiY = uint32_t(std::max(1, page.yDpi));
  return inf;
}

void SetPalette(zoimg::PageImage& page) {
  page.palette.clear();
  if (page.bitsPerPixel == 1) {
    page.palette = {0xFFFFFFu, 0x000000u};  // a set bit is black
  } else if (page.bitsPerPixel == 8) {
    for (uint32_t v = 0; v < 256; ++v) page.palette.push_back(v * 0x010101u);
  } else if (page.bitsPerPixel == 4) {
    for (uint32_t v = 0; v < 16; ++v) page.palette.push_back(v * 0x111111u);
  }
}

// Takes the library's result back into page: its size and depth, and its
// rows from wherever the library left them.
void TakeResult(zoimg::PageImage& page, HUX_IMG_INF& inf) {
  page.width = int32_t(inf.dwWidth);
  page.height = int32_t(inf.dwHeight);
  page.bitsPerPixel = inf.bitsPixel;
  const size_t bytes = size_t(page.Stride()) * size_t(page.height);
  if (inf.outBuffKind == IMG_FLT_MEMAREA_NEW && inf.hOutBuff) {
    const auto* data = static_cast<const uint8_t*>(GlobalLock(inf.hOutBuff));
    const bool whole = data && GlobalSize(inf.hOutBuff) >= bytes;
    if (whole) page.pixels.assign(data, data + bytes);
    GlobalUnlock(inf.hOutBuff);
    GlobalFree(inf.hOutBuff);
    inf.hOutBuff = nullptr;
    if (!whole) page.pixels.assign(bytes, 0);
  } else {
    page.pixels.resize(bytes);
  }
  SetPalette(page);
}

void Release(HUX_IMG_INF& inf) {
  if (inf.hOutBuff) GlobalFree(inf.hOutBuff);
  inf.hOutBuff = nullptr;
}

int32_t Run(zoimg::PageImage& page, HUX_IMG_FILTER_PARAM& prm) {
  HUX_IMG_INF inf = Describe(page);
  const int32_t rc = HUX_ImgFlt_Execute(&inf, &prm);
  if (rc != 0) {
    Release(inf);
    return rc;
  }
  TakeResult(page, inf);
  return 0;
}

// The record of step 1: geometry and clean-up.
HUX_IMG_FILTER_PARAM GeometryRecord(const SheetFilters& f) {
  HUX_IMG_FILTER_PARAM prm = NeutralRecord();
  prm.deskew = f.deskew ? IMG_FLT_ON : IMG_FLT_OFF;
  prm.crop = f.crop ? IMG_FLT_ON : IMG_FLT_OFF;
  // The paper is told from the dark backing by this level on grey and
  // colour sheets; backings read well below a quarter of full scale.
  prm.blackLevel = kBackingLevel;
  // The library turns counter-clockwise; the setting names clockwise turns.
  prm.rotAngle = uint16_t(((4 - f.rotation) % 4) * 9000);
  prm.autoOrientation = f.autoOrientation ? IMG_FLT_ON : IMG_FLT_OFF;
  prm.orientationLcid = f.orientationLanguage;
  prm.autoBdrRmvl2 = f.borderRemoval ? IMG_FLT_ON : IMG_FLT_OFF;
  prm.holeRemoval = f.holeRemoval ? IMG_FLT_ON : IMG_FLT_OFF;
  return prm;
}

// Adds the black-and-white making of the setting to prm (which may also
// carry the geometry).
void AddBinarization(const SheetFilters& f, HUX_IMG_FILTER_PARAM& prm) {
  // Every kind takes grey and colour pages as they are.
  switch (f.binarization) {
    case kBinDynamic:
      prm.binaryMode = IMG_FLT_DTH;
      prm.dth_level = 2;
      break;
    case kBinDiffusion:
      prm.binaryMode = IMG_FLT_HALFTONE;
      prm.halftoneKind = IMG_FLT_ERRDFSN;
      break;
    case kBinDither:
      prm.binaryMode = IMG_FLT_HALFTONE;
      prm.halftoneKind = IMG_FLT_BDITHER64;
      break;
    case kBinSeparation:
      prm.binaryMode = IMG_FLT_ASEPARATION;
      break;
    default:
      prm.binaryMode = IMG_FLT_THRESHOLD;
      prm.threshold = uint8_t(std::clamp(f.threshold, 1, 255));
      break;
  }
  prm.noise_matrix = uint16_t(std::clamp(f.noise, 0, kMaxNoise));
  prm.noise_kind = IMG_FLT_RMVNS_BLACK;  // dust on the glass: black specks on white paper
}

// What lies within 3 mm of the edge (a shadow, the backing) is no content.
uint16_t DecisionMargin(int32_t dpi) { return uint16_t(std::min<int32_t>(std::max(1, dpi) * 30 / 254, 1000)); }

DISTIN_CLBW ColourDecision(int32_t dpi) {
  DISTIN_CLBW d{};
  d.colorRatio = 50;  // 0.5 % of the page in colour makes it a colour page
  d.ignWidth = DecisionMargin(dpi);
  d.backDistin = IMG_FLT_ON;  // tinted paper is not colour
  return d;
}

DISTIN_BLANK BlankDecision(int32_t ratio, int32_t dpi) {
  DISTIN_BLANK d{};
  d.toBinKind = IMG_FLT_DISTIN_TOBIN_FTH;
  d.threshold = 128;
  d.ratio = uint16_t(std::clamp(ratio, 1, 500));
  d.ignWidth = DecisionMargin(dpi);
  return d;
}

bool GeometryWanted(const SheetFilters& f) {
  return f.deskew || f.crop || f.rotation != 0 || f.autoOrientation || f.borderRemoval || f.holeRemoval;
}

}  // namespace

zoscan::ColorMode DeviceModeOf(const ScanSetting& setting) noexcept {
  switch (setting.imageType) {
    case APL_IMAGE_COLOR:
    case APL_IMAGE_BW_COLOR: return zoscan::ColorMode::kColor;
    default: return zoscan::ColorMode::kGray;  // black and white is made from grey
  }
}

int32_t IsBlankSheet(const zoimg::PageImage& page, int32_t ratio, bool* blank) {
  *blank = false;
  HUX_IMG_INF inf = Describe(page);
  HUX_IMG_FILTER_PARAM prm = NeutralRecord();
  const DISTIN_BLANK distin = BlankDecision(ratio, int32_t(inf.imgDpiX));
  DISTIN_BLANK_RESULT result{};
  const int32_t rc = ImgFlt_Distin_Blank(&inf, &prm, &distin, &result);
  if (rc == 0) *blank = result.content == 0;
  return rc;
}

namespace {

uint32_t ControlCode(const zoimg::PageImage& sheet);

// Step 3: black and white, beside the grey or colour companion; appends
// the page.
int32_t FinishPage(const ScanSetting& setting, zoimg::PageImage&& page, FilteredSheet* out) {
  const SheetFilters& f = setting.filters;
  FilteredPage result;
  if (BlackAndWhiteType(setting.imageType) && page.bitsPerPixel != 1) {
    if (TwoStreamType(setting.imageType)) result.companion = page;
    HUX_IMG_FILTER_PARAM prm = NeutralRecord();
    AddBinarization(f, prm);
    if (const int32_t rc = Run(page, prm); rc != 0) return rc;
  } else if (page.bitsPerPixel == 1 && f.noise > 0) {
    HUX_IMG_FILTER_PARAM prm = NeutralRecord();
    prm.noise_matrix = uint16_t(std::clamp(f.noise, 0, kMaxNoise));
    prm.noise_kind = IMG_FLT_RMVNS_BLACK;
    if (const int32_t rc = Run(page, prm); rc != 0) return rc;
  }
  SetPalette(page);
  result.main = std::move(page);
  out->pages.push_back(std::move(result));
  return 0;
}

// Steps 1-3 for one document: appends its page, or sets blank or the
// control code (read on the straightened page, where the mark's band lies
// at its distance from the paper's edge).
int32_t FilterDocument(const ScanSetting& setting, zoimg::PageImage&& sheet, bool readControl, FilteredSheet* out) {
  const SheetFilters& f = setting.filters;
  zoimg::PageImage page = std::move(sheet);

  // 1. Geometry; a colour sheet is decided on the way.
  if (setting.imageType == APL_IMAGE_COLOR && f.autoColor && page.bitsPerPixel == 24) {
    HUX_IMG_FILTER_PARAM colour = GeometryRecord(f);
    HUX_IMG_FILTER_PARAM mono = GeometryRecord(f);
    AddBinarization(f, mono);
    const DISTIN_CLBW distin = ColourDecision(page.xDpi);
    DISTIN_CLBW_RESULT result{};
    HUX_IMG_INF inf = Describe(page);
    const int32_t rc = HUX_ImgFlt_Execute_With_Distin_CLBW(&inf, &mono, &colour, &distin, &result);
    if (rc != 0) {
      Release(inf);
      return rc;
    }
    TakeResult(page, inf);
  } else if (GeometryWanted(f)) {
    HUX_IMG_FILTER_PARAM prm = GeometryRecord(f);
    if (const int32_t rc = Run(page, prm); rc != 0) return rc;
  }
  if (readControl) {
    out->controlCode = ControlCode(page);
    if (out->controlCode != 0) return 0;
  }

  // 2. Blank sheets go.
  if (f.blankSkip) {
    bool blank = false;
    if (const int32_t rc = IsBlankSheet(page, f.blankRatio, &blank); rc != 0) return rc;
    if (blank) {
      out->blank = true;
      return 0;
    }
  }

  return FinishPage(setting, std::move(page), out);
}

// The code of a control-sheet mark on the sheet, read in every
// orientation, either side up; 0 when there is none. The reader works on
// black and white: a grey or colour sheet is made so once (at its own
// level, 128), not once for each of the eight readings.
uint32_t ControlCode(const zoimg::PageImage& sheet) {
  zoimg::PageImage bits;
  const zoimg::PageImage* page = &sheet;
  if (sheet.bitsPerPixel != 1) {
    bits = sheet;
    HUX_IMG_FILTER_PARAM prm = NeutralRecord();
    prm.binaryMode = IMG_FLT_THRESHOLD;
    prm.threshold = 128;
    if (Run(bits, prm) != 0) return 0;
    page = &bits;
  }
  const HUX_IMG_INF inf = Describe(*page);
  for (uint32_t mirror = 0; mirror < 2; ++mirror)
    for (uint8_t kind = IMG_FLT_ANGLE_0; kind <= IMG_FLT_ANGLE_270; ++kind)
      if (const uint32_t code = ImgFltRecognizeControlSheet(&inf, mirror, kind, 0); code != 0) return code;
  return 0;
}

// The documents lying side by side on the sheet's backing, each cut out
// (its neighbours' parts in its box painted as backing); empty when there
// are fewer than two.
int32_t SplitDocuments(zoimg::PageImage& sheet, std::vector<zoimg::PageImage>* documents) {
  documents->clear();
  HUX_IMG_INF inf = Describe(sheet);
  HUX_IMG_FILTER_PARAM prm = NeutralRecord();
  prm.blackLevel = kBackingLevel;
  MULTI_CROP_INF list{};
  int32_t rc = ImgProGetMultiCropInf(&inf, &prm, &list);
  if (rc == 0 && list.count > 1) {
    for (uint32_t i = 0; i < list.count && rc == 0; ++i) {
      HUX_IMG_INF cut{};
      rc = ImgProCropFromMulti(&inf, &list, &cut, i);
      if (rc != 0) break;
      zoimg::PageImage document = sheet;
      document.pixels.clear();
      TakeResult(document, cut);
      documents->push_back(std::move(document));
    }
  }
  ImgProDeleteMultiCropInf(&list);
  if (rc != 0) documents->clear();
  return rc;
}

}  // namespace

int32_t FilterSheet(const ScanSetting& setting, zoimg::PageImage&& sheet, bool readControl, FilteredSheet* out) {
  *out = FilteredSheet{};
  if (setting.filters.multiCrop) {
    std::vector<zoimg::PageImage> documents;
    if (const int32_t rc = SplitDocuments(sheet, &documents); rc != 0) return rc;
    if (!documents.empty()) {
      // A blank document among others is just left out.
      for (zoimg::PageImage& d : documents) {
        FilteredSheet one;
        if (const int32_t rc = FilterDocument(setting, std::move(d), false, &one); rc != 0) return rc;
        for (FilteredPage& p : one.pages) out->pages.push_back(std::move(p));
      }
      out->blank = out->pages.empty();
      return 0;
    }
  }
  return FilterDocument(setting, std::move(sheet), readControl, out);
}

DuplexSheet::DuplexSheet(const ScanSetting& setting, bool readControl)
    : setting_(setting), readControl_(readControl) {}

DuplexSheet::~DuplexSheet() = default;

int32_t DuplexSheet::Filter(zoimg::PageImage&& side, int32_t sideIndex, FilteredSheet* out) {
  *out = FilteredSheet{};
  const SheetFilters& f = setting_.filters;
  const int i = sideIndex == 0 ? 0 : 1;
  if (i == 1 && !haveFront_) return FilterSheet(setting_, std::move(side), readControl_, out);
  if (i == 0) {
    // A new sheet: both sides' records start afresh (the back's takes the
    // front's geometry in the second call).
    for (int k = 0; k < 2; ++k) {
      prm_[2 * k] = GeometryRecord(f);
      prm_[2 * k + 1] = GeometryRecord(f);
      AddBinarization(f, prm_[2 * k + 1]);
    }
    results_[0] = results_[1] = PLURAL_RESULT{};
    front_ = zoimg::PageImage{};
    haveFront_ = false;
  }
  zoimg::PageImage page = std::move(side);
  HUX_IMG_INF inf = Describe(page);
  HUX_IMG_INF frontInf{};
  HUX_IMG_INF* images[2] = {nullptr, nullptr};
  if (i == 0) {
    images[0] = &inf;
  } else {
    frontInf = Describe(front_);
    images[0] = &frontInf;
    images[1] = &inf;
  }
  HUX_IMG_FILTER_PARAM* prms[4] = {&prm_[0], &prm_[1], &prm_[2], &prm_[3]};
  const DISTIN_CLBW clbw = ColourDecision(page.xDpi);
  const bool decide = setting_.imageType == APL_IMAGE_COLOR && f.autoColor;
  const DISTIN_CLBW* clbws[2] = {decide ? &clbw : nullptr, decide ? &clbw : nullptr};
  const DISTIN_BLANK blank = BlankDecision(f.blankRatio, page.xDpi);
  const DISTIN_BLANK* blanks[2] = {f.blankSkip ? &blank : nullptr, f.blankSkip ? &blank : nullptr};
  // The mark lies along the sheet's leading edge; a back side reads mirrored.
  RECOGNIZE_INFO recognize[2] = {{0, IMG_FLT_ANGLE_0, {}, 0}, {1, IMG_FLT_ANGLE_0, {}, 0}};
  const RECOGNIZE_INFO* recognizes[2] = {readControl_ ? &recognize[0] : nullptr, readControl_ ? &recognize[1] : nullptr};
  PLURAL_RESULT* results[2] = {&results_[0], &results_[1]};
  const int32_t rc = ImgFltExecutePluralFunc(images, prms, clbws, blanks, recognizes, nullptr, results, 0);
  if (rc != 0) {
    Release(inf);
    haveFront_ = false;
    return rc;
  }
  TakeResult(page, inf);
  const PLURAL_RESULT& r = results_[i];
  if (i == 0) {
    // The back needs the front as the library left it.
    front_ = page;
    haveFront_ = true;
  } else {
    haveFront_ = false;
    front_ = zoimg::PageImage{};
  }
  if ((r.flags & PLURAL_CONTROL_SHEET) != 0) {
    out->controlCode = r.controlSheet;
    return 0;
  }
  if ((r.flags & PLURAL_BLANK_DROPPED) != 0) {
    out->blank = true;
    return 0;
  }
  return FinishPage(setting_, std::move(page), out);
}

}  // namespace aplif
