// The two-sided entry: both sides of a sheet go through the pipeline in
// phases (geometry, filters, resolution, rotation) with the decisions,
// control-sheet reading and composition between them.
//
// The caller hands the front alone first and both sides when the back
// arrives; in that second call the front counts as done. Each side is
// therefore filtered, decided, resampled and turned in exactly one call: a
// front that was turned when it arrived is not turned again by a
// composition in the second call (its composition angle is 0), and its
// colour and blank decisions stay as its result record holds them from the
// first call (a front dropped as blank then is not composed).
#include <cmath>

#include "deskew/deskew.h"
#include "distin/distin.h"
#include "interface/descriptor.h"
#include "duplex/duplex.h"
#include "tuning/param_dump.h"

namespace imgflt::duplex {

namespace {

constexpr uint32_t kMaskGeometry = 0x800003;  // deskew, crop, orientation
constexpr uint32_t kMaskFilters = 0x4BFFF8;   // tone ... overlay, no geometry or decision
constexpr uint32_t kMaskResolution = 0x000004;
constexpr uint32_t kMaskRotation = 0x040000;
constexpr uint16_t kNoDetectedAngle = 0xFFFF;
constexpr int32_t kSizeTolerance = 25;  // tenths of a millimetre
constexpr uint32_t kQuarterTurn = 9000;

bool On(uint8_t v) noexcept { return v == IMG_FLT_ON; }

// Rows in top-down order for the duration of the call, put back on every
// path (the rows only on success, as the execute entries do).
class SideRows {
 public:
  SideRows() = default;
  SideRows(const SideRows&) = delete;
  SideRows& operator=(const SideRows&) = delete;
  ~SideRows() {
    if (img_ != nullptr) img_->dataUpDown = caller_;
  }
  int32_t Straighten(HUX_IMG_INF* img) noexcept {
    img_ = img;
    caller_ = img->dataUpDown;
    if (caller_ != IMG_FLT_UPDOWN_TURNOVER) return 0;
    if (int32_t rc = ReverseRows(*img); rc != 0) return rc;
    img->dataUpDown = IMG_FLT_UPDOWN_NORMAL;
    return 0;
  }
  int32_t Restore() noexcept {
    if (img_ == nullptr) return 0;
    img_->dataUpDown = caller_;
    return caller_ == IMG_FLT_UPDOWN_TURNOVER ? ReverseRows(*img_) : 0;
  }

 private:
  HUX_IMG_INF* img_ = nullptr;
  uint8_t caller_ = IMG_FLT_UPDOWN_NORMAL;
};

int32_t Run(HUX_IMG_INF* img, HUX_IMG_FILTER_PARAM* prm, uint32_t mask, StepRunner& steps) noexcept {
  PipelineRun run{img, prm, nullptr, nullptr, mask};
  return RunPipeline(run, steps);
}

}  // namespace

void MirrorGeometry(const HUX_IMG_FILTER_PARAM& front, uint32_t backWidth, HUX_IMG_FILTER_PARAM* back) noexcept {
  const bool deskew = front.deskew != IMG_FLT_OFF, crop = front.crop != IMG_FLT_OFF;
  if (deskew) {
    back->deskew = IMG_FLT_SPECIFIED;
    back->deskewAngle = -front.deskewAngle;
  }
  if (crop) back->crop = IMG_FLT_SPECIFIED;
  if (deskew || crop) {
    const HUX_CROP_SQUARE& f = front.cropSquare;
    const uint32_t last = backWidth == 0 ? 0 : backWidth - 1;
    auto mx = [last](uint32_t x) { return x <= last ? last - x : 0u; };
    back->cropSquare.t = {mx(f.t.x), f.t.y};
    back->cropSquare.b = {mx(f.b.x), f.b.y};
    back->cropSquare.l = {mx(f.r.x), f.l.y};
    back->cropSquare.r = {mx(f.l.x), f.r.y};
  }
}

int32_t ExecutePlural(const PluralArgs& a, StepRunner& steps) noexcept {
  if (a.prms == nullptr) return IMG_FLT_ERR_UNSUPPORTED;
  HUX_IMG_INF* img[2] = {a.images != nullptr ? a.images[0] : nullptr, a.images != nullptr ? a.images[1] : nullptr};
  HUX_IMG_FILTER_PARAM* first[2] = {a.prms[0], a.prms[2]};
  HUX_IMG_FILTER_PARAM* second[2] = {a.prms[1], a.prms[3]};
  PLURAL_RESULT* result[2] = {a.results != nullptr ? a.results[0] : nullptr,
                              a.results != nullptr ? a.results[1] : nullptr};
  auto clbwAt = [&](int i) { return a.clbw != nullptr ? a.clbw[i] : nullptr; };
  auto blankAt = [&](int i) { return a.blank != nullptr ? a.blank[i] : nullptr; };
  auto recognizeAt = [&](int i) { return a.recognize != nullptr ? a.recognize[i] : nullptr; };

  const HUX_IMG_INF* dumpImages[2] = {img[0], img[1]};
  const HUX_IMG_FILTER_PARAM* dumpParams[4] = {a.prms[0], a.prms[1], a.prms[2], a.prms[3]};
  const dump::Records records{dumpImages, dumpParams, {}};
  dump::Start(dump::kPrefixPlural, records);
  deskew::ResetWorkingImage();
  const bool both = img[0] != nullptr && img[1] != nullptr;
  // A front handed over again with its back was decided when it came
  // alone: its record keeps those decisions (they are not repeated on the
  // unchanged image); everything else of both records is this call's.
  const uint32_t keptFlags = PLURAL_CLBW_DONE | PLURAL_BLANK_DROPPED;
  for (int i = 0; i < 2; ++i) {
    PLURAL_RESULT* r = result[i];
    if (r == nullptr) continue;
    if (i == 0 && both) {
      PLURAL_RESULT kept{};
      kept.clbw = r->clbw;
      kept.blank = r->blank;
      kept.flags = r->flags & keptFlags;
      *r = kept;
    } else {
      *r = PLURAL_RESULT{};
    }
  }

  bool running[2] = {img[0] != nullptr && !both, img[1] != nullptr};
  for (int i = 0; i < 2; ++i)
    if (img[i] != nullptr && CheckDescriptor(*img[i]) != 0) return IMG_FLT_ERR_UNSUPPORTED;

  // Geometry.
  SideRows rows[2];
  for (int i = 0; i < 2; ++i) {
    if (img[i] == nullptr) continue;
    if (int32_t rc = rows[i].Straighten(img[i]); rc != 0) return rc;
    if (running[i] && first[i] != nullptr) {
      if (int32_t rc = Run(img[i], first[i], kMaskGeometry, steps); rc != 0) return rc;
      const HUX_IMG_FILTER_PARAM& p = *first[i];
      if (result[i] != nullptr && p.verNo > 8 && On(p.autoOrientation) && p.detectedAngle != kNoDetectedAngle)
        result[i]->flags |= PLURAL_ORIENTATION;
    }
    if (i == 0 && img[1] != nullptr && first[0] != nullptr && first[1] != nullptr)
      MirrorGeometry(*first[0], img[1]->dwWidth, first[1]);
  }

  // Control sheets.
  for (int i = 0; i < 2; ++i) {
    const RECOGNIZE_INFO* r = recognizeAt(i);
    if (img[i] == nullptr || r == nullptr) continue;
    const uint32_t code = RecognizeControlSheet(*img[i], r->bMirror != 0, r->rotKind, r->bInvert != 0);
    if (result[i] != nullptr) {
      result[i]->controlSheet = code;
      if (code != 0) result[i]->flags |= PLURAL_CONTROL_SHEET;
    }
  }

  // Size limit of the composition.
  bool compose = a.compo != nullptr && both;
  if (a.compo != nullptr && On(a.compo->bySize)) {
    const HUX_IMG_INF* measured = a.mode == 1 ? (both ? img[0] : nullptr) : (img[0] != nullptr ? img[0] : img[1]);
    if (measured != nullptr) {
      const uint64_t limW = (uint64_t{measured->imgDpiX} * (a.compo->maxWidth + kSizeTolerance) + 127) / 254;
      const uint64_t limH = (uint64_t{measured->imgDpiY} * (a.compo->maxHeight + kSizeTolerance) + 127) / 254;
      const uint64_t w = measured->dwWidth, h = measured->dwHeight;
      if ((w > limW || h > limH) && (h > limW || w > limH)) {
        compose = false;
        for (PLURAL_RESULT* r : result)
          if (r != nullptr) r->flags |= PLURAL_SIZE_REFUSED;
      }
    }
  }

  // Colour decisions.
  bool monochrome[2] = {false, false}, decided[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    const DISTIN_CLBW* d = clbwAt(i);
    if (img[i] == nullptr || !running[i] || d == nullptr || img[i]->bitsPixel != 24 || first[i] == nullptr) continue;
    DISTIN_CLBW_RESULT r{};
    if (int32_t rc = distin::DecideClbw(*img[i], *first[i], *d, &r); rc != 0) return rc;
    decided[i] = true;
    monochrome[i] = r.monochrome != 0;
    if (result[i] != nullptr) {
      result[i]->clbw = r;
      result[i]->flags |= PLURAL_CLBW_DONE;
    }
  }

  // Filters.
  HUX_IMG_FILTER_PARAM* used[2] = {first[0], first[1]};
  for (int i = 0; i < 2; ++i) {
    if (!running[i] || first[i] == nullptr) continue;
    HUX_IMG_FILTER_PARAM* prm = first[i];
    const int16_t borderInterval = first[i]->borderInterval;
    if (decided[i] && monochrome[i] && second[i] != nullptr) {
      prm = second[i];
    } else if (decided[i] && !monochrome[i] && second[i] != nullptr) {
      first[i]->borderInterval = second[i]->borderInterval;
    }
    used[i] = prm;
    const int32_t rc = Run(img[i], prm, kMaskFilters, steps);
    first[i]->borderInterval = borderInterval;
    if (rc != 0) return rc;
  }

  // Blank decisions.
  bool dropped[2] = {false, false};
  if (both && result[0] != nullptr && (result[0]->flags & PLURAL_BLANK_DROPPED) != 0) {
    dropped[0] = true;
    compose = false;
  }
  for (int i = 0; i < 2; ++i) {
    const DISTIN_BLANK* d = blankAt(i);
    if (img[i] == nullptr || !running[i] || d == nullptr || first[i] == nullptr) continue;
    DISTIN_BLANK_RESULT r{};
    if (int32_t rc = distin::DecideBlank(*img[i], *first[i], *d, &r); rc != 0) return rc;
    if (result[i] != nullptr) result[i]->blank = r;
    if (r.content == 0) {
      dropped[i] = true;
      compose = false;
      if (result[i] != nullptr) result[i]->flags |= PLURAL_BLANK_DROPPED;
    }
  }

  // Resolution: sides to be composed keep one resolution, so a front and
  // back of different depths (one resampled, one not) are left alone.
  const bool resample = a.compo == nullptr || img[0] == nullptr ||
                        (img[1] != nullptr && img[1]->bitsPixel == img[0]->bitsPixel);
  for (int i = 0; i < 2; ++i) {
    // A front held back for composition in its own call is resampled with
    // the back.
    const bool due = running[i] || (i == 0 && both && a.compo != nullptr);
    if (!resample || !due || dropped[i] || used[i] == nullptr || img[i]->bitsPixel != 24) continue;
    if (int32_t rc = Run(img[i], used[i], kMaskResolution, steps); rc != 0) return rc;
  }

  // Rotation: right angles of composed sides are made by the composition.
  HUX_COMPO_INF compo = a.compo != nullptr ? *a.compo : HUX_COMPO_INF{};
  bool turnedByCompose = false;
  if (compose) {
    const uint32_t back = used[1] != nullptr ? RotationAngle(*used[1]) : 0;
    if (back % kQuarterTurn == 0) {
      compo.rotAngle1 = 0;  // the front was turned in its own call
      compo.rotAngle2 = static_cast<uint8_t>(back / kQuarterTurn);
      turnedByCompose = true;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (!running[i] || dropped[i] || used[i] == nullptr || (turnedByCompose && i == 1)) continue;
    if (RotationAngle(*used[i]) == 0) continue;
    if (int32_t rc = Run(img[i], used[i], kMaskRotation, steps); rc != 0) return rc;
  }

  for (SideRows& r : rows)
    if (int32_t rc = r.Restore(); rc != 0) return rc;

  // Results.
  if (img[0] != nullptr && result[0] != nullptr) result[0]->image = *img[0];
  if (compose) {
    HUX_IMG_INF composed{};
    if (int32_t rc = Compose(*img[0], *img[1], compo, &composed); rc != 0) return rc;
    for (PLURAL_RESULT* r : result)
      if (r != nullptr) r->flags |= PLURAL_COMPOSED;
    if (result[0] != nullptr) {
      result[0]->image = composed;
    } else {
      GlobalFree(composed.hOutBuff);
    }
  } else if (img[1] != nullptr && result[1] != nullptr) {
    result[1]->image = *img[1];
  }
  dump::End(records);
  return 0;
}

}  // namespace imgflt::duplex
