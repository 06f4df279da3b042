#pragma once
// One model identification run over Data1 (built by ReSample1): step time,
// model range, search limits, model sampling period, final smoothing and
// resampling into Data2, dead-time search and judgement. Runs on the
// model-creation worker; the caller sets the model group's RunFlg first and
// may clear it to cancel (the run then ends with "EMSoft").
//
// Always ends with the five result codes copied into E and ModelProgress 100.
// Returns true when a model was stored and judged (an "EMUnstable" model
// included), false when a step failed or the model offset is out of range.
// work.Failure() then tells why there is no usable model: the failed step's
// reason, or kUnstableModel for a model that was stored but is unstable.

#include "identification/ModelWork.h"

bool CreateModel(CModelWork& work);
