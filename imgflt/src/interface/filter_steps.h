// The production step runner: each pipeline step calls its filter family.
// One runner serves one execute call (it keeps the page rectangle that
// deskew found for the crop of the same run).
#ifndef IMGFLT_INTERFACE_FILTER_STEPS_H
#define IMGFLT_INTERFACE_FILTER_STEPS_H

#include <optional>

#include "deskew/deskew.h"
#include "interface/pipeline.h"

namespace imgflt {

class FamilySteps final : public StepRunner {
 public:
  void BeginRun(const HUX_IMG_INF& img) noexcept override;
  int32_t Run(Step step, StepCall& call) noexcept override;

 private:
  // The page rectangle deskew found in the current run, for its crop.
  std::optional<deskew::PageRect> deskewPage_;
  // Bytes of the caller's pOrgImg block as the run found it (0 when the
  // image was already in hOutBuff): how much a DIB result copied back may
  // occupy.
  uint64_t callerBytes_ = 0;
};

}  // namespace imgflt

#endif
