/*
 * Renders the outcome of one model identification as a single JSON object and can clear the
 * derived model after a soft-error run. The object draws on the caller's facts, the process-wide
 * project store and the run's work area, so it has to be built before the next reset or run
 * changes them. Rendering only reads the store, while the discard step writes to it.
 */
#include "tuning/ModelReport.h"

#include <array>
#include <utility>

#include "cli/Json.h"
#include "identification/ModelJudge.h"
#include "store/Store.h"

namespace varnex::tuning {

std::string ModelJson(const ModelRunFacts& facts, const CModelWork& work) {
    const CProjectData& pd = *GetProjectData();
    const ModelCoefficients m = pd.GetModelCoefficients();
    const ModelFailure reason = work.Failure();
    // A failed run has no model: its figures are null, not zeros that read
    // like one. An unstable model keeps its coefficients; its figures were
    // never computed.
    const bool model = facts.result;
    // With result true and kUnstableModel, model is true and figures false: a, b, c, dead_time and
    // err_average print numbers, while gain, time_constant and model_offset print null.
    const bool figures = model && reason != ModelFailure::kUnstableModel;
    cli::JsonWriter json;
    json.BeginObject().Field("result", facts.result);
    json.Key("reason");
    if (reason == ModelFailure::kNone) {
        json.Null();
    } else {
        json.String(ModelFailureText(reason));
    }
    json.Field("reason_code", ModelFailureKey(reason)).Field("layout", facts.layout);
    // Writes the key in both cases, so the object has the same keys whether or not a model exists.
    const auto number = [&json](const char* key, double value, bool present) {
        json.Key(key);
        if (present) {
            json.Number(value);
        } else {
            json.Null();
        }
    };
    number("delta_t", pd.GetDelta_t(), model);
    for (const auto& [key, terms] : {std::pair{"a", &m.A}, std::pair{"b", &m.B}}) {
        json.Key(key);
        // The key is already written, so a value has to follow before the loop moves on to the
        // next one.
        if (!model) {
            json.Null();
            continue;
        }
        json.BeginArray();
        for (double v : *terms) json.Number(v);
        json.EndArray();
    }
    number("c", m.C, model);
    number("dead_time", pd.GetD(), model);
    number("gain", pd.GetG(), figures);
    number("time_constant", pd.GetF(), figures);
    number("model_offset", pd.GetModelOffset(), figures);
    number("err_average", pd.GetErr_Average(), model);
    json.Field("err_average_limit", pd.GetErr_Average_Limit());
    json.Key("codes").BeginArray();
    for (int i = 0; i < 5; ++i) json.String(pd.GetE(i));
    json.EndArray();
    json.Key("model_range").BeginArray().Int(pd.GetModel_Range_Start()).Int(pd.GetModel_Range_End()).EndArray();
    json.Key("tsp");
    // Depends on the optional alone, not on the model flag, so a failed run can still report its
    // step time.
    if (facts.tsp) {
        json.Number(*facts.tsp);
    } else {
        json.Null();
    }
    const ModelScope& scope = work.Scope();
    json.Field("rise_time", scope.RiseTime)
        .Field("step_height", scope.StepHeight)
        .Field("lmax", scope.Lmax)
        .Field("grid_period", static_cast<double>(scope.DeltaT))
        .Field("data1_count", pd.Data1().GetCount())
        .Field("data2_count", pd.Data2().GetCount())
        .Field("input_num", pd.GetInput_Num())
        .Field("output_num", pd.GetOutput_Num())
        .Field("sampling_width", pd.GetSampling_Width());
    json.EndObject();
    return json.Text();
}

void DiscardSoftErrorModel() {
    CProjectData& pd = *GetProjectData();
    const std::array<std::string, 5> codes = pd.GetE();   // a copy: the reset empties E
    // Judged on the copy before anything is cleared, so a run without a soft error leaves the
    // store untouched.
    if (!JudgeResultCodes(codes).softError) return;
    pd.ResetDerivedModel();
    for (int i = 0; i < 5; ++i) pd.SetE(i, codes[static_cast<size_t>(i)]);
}

}  // namespace varnex::tuning
