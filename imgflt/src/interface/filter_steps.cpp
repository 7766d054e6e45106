// The production step runner.
#include "interface/filter_steps.h"

#include "binarize/binarize.h"
#include "cim/cim.h"
#include "cleanup/cleanup.h"
#include "distin/distin.h"
#include "geometry/geometry.h"
#include "interface/descriptor.h"
#include "interface/srgb.h"
#include "overlay/overlay.h"
#include "tone/mtf.h"
#include "tone/tone.h"
#include "tuning/orientation.h"
#include "tuning/tuning_ini.h"

namespace imgflt {

// Called once per run, before any step. The page rectangle is dropped so that a crop never sees
// one left from an earlier image. The size of the caller's original block is taken before any step
// can replace the image.
void FamilySteps::BeginRun(const HUX_IMG_INF& img) noexcept {
  deskewPage_.reset();
  // A size is taken only when the caller's memory area is the output and pOrgImg is set; otherwise
  // callerBytes_ stays 0 for the steps below that receive it.
  callerBytes_ = img.outBuffKind == IMG_FLT_MEMAREA_ORGN && img.pOrgImg != nullptr ? ImageBlockBytes(img) : 0;
}

// Forwards each step to one family function and returns its code unchanged. Whether and when a
// step runs is decided by the pipeline, so apart from the DistinClbw pointers no condition is
// tested here.
int32_t FamilySteps::Run(Step step, StepCall& call) noexcept {
  switch (step) {
    case Step::Deskew: {
      // The tuning switch is read when the step runs, never cached.
      deskew::PageRect page;
      int32_t rc = deskew::DeskewStep(call.img, call.prm, tuning::AllSideDetect(), &page);
      // Only a successful deskew records its rectangle. After a failure the pipeline stops, and a
      // run without deskew leaves the crop with a null rectangle.
      if (rc == 0) deskewPage_ = page;
      return rc;
    }
    case Step::Crop:
      return deskew::CropStep(call.img, call.prm, deskewPage_ ? &*deskewPage_ : nullptr,
                              tuning::CropRemovesSpecks());
    case Step::ChangeResolution:
      // Step 5 resamples without smoothing.
      return geometry::ChangeResolutionStep(call.img, call.prm.chgResolution, 0);
    case Step::Srgb:
      return SrgbDecode(call.img);
    case Step::DistinClbw: {
      const ClbwContext* ctx = call.clbw;
      // The pipeline checks the monochrome and colour records before it calls this step. Here only
      // the two opaque records that the decision reads and writes are required.
      if (ctx == nullptr || ctx->distin == nullptr || ctx->result == nullptr) return IMG_FLT_ERR_DISTIN;
      auto* result = static_cast<DISTIN_CLBW_RESULT*>(ctx->result);
      int32_t rc = distin::DecideClbw(call.img, call.prm, *static_cast<const DISTIN_CLBW*>(ctx->distin), result);
      // Copied even when rc is non-zero; the pipeline reads the flag only after a zero return.
      call.monochrome = result->monochrome != 0;
      return rc;
    }
    case Step::WhiteLevel:
      return tone::WhiteLevelStep(call.img);
    case Step::Saturation:
      return tone::SaturationStep(call.img, static_cast<uint8_t>(call.prm.saturation));
    case Step::ColorToGray:
      return tone::ColorToGrayStep(call.img, call.prm.colortoGray, callerBytes_);
    case Step::Mtf:
      return tone::mtf::MtfStep(call.img, call.prm);
    case Step::BackUniform:
      return tone::BackUniformStep(call.img, false);
    case Step::BackUniformTwo:
      return tone::BackUniformStep(call.img, true);
    case Step::Tone:
      return tone::ToneStep(call.img, call.prm);
    case Step::Binarize:
      return binarize::BinarizeStep(call.img, call.prm, callerBytes_);
    case Step::SubAreaBinarize:
      return binarize::SubAreaStep(call.img, call.prm, callerBytes_);
    case Step::Invert:
      return geometry::InvertStep(call.img);
    case Step::Mirror:
      return geometry::MirrorStep(call.img);
    case Step::Rotate:
      return geometry::RotateStep(call.img, call.prm, call.angle);
    case Step::ColorManagement:
      // cim is dereferenced without a test, because the pipeline calls this step only when run.cim
      // is non-null.
      return cim::ColorManagementStep(call.img, *call.cim, call.prm);
    case Step::Overlay:
      return overlay::OverlayStep(call.img, call.prm);
    case Step::Orientation:
      return orientation::OrientationStep(call.img, call.prm);
    case Step::Noise:
      return cleanup::NoiseStep(call.img, call.prm);
    case Step::BorderRemoval:
      return cleanup::BorderRemovalStep(call.img, call.prm);
    case Step::HoleRemoval:
      return cleanup::HoleRemovalStep(call.img, call.prm);
    case Step::MarginFill:
      return cleanup::MarginFillStep(call.img, call.prm);
  }
  // Reached only for a value outside the enumerators.
  return IMG_FLT_ERR_UNSUPPORTED;
}

}  // namespace imgflt
