#include "tuning/ModelReport.h"

#include <array>

#include "cli/Json.h"
#include "identification/ModelJudge.h"
#include "store/Store.h"

namespace varnex::tuning {

std::string ModelJson(const ModelRunFacts& facts, const CModelWork& work) {
    const CProjectData& pd = *GetProjectData();
    const ModelCoefficients m = pd.GetModelCoefficients();
    cli::JsonWriter json;
    json.BeginObject().Field("result", facts.result).Field("layout", facts.layout);
    json.Field("delta_t", pd.GetDelta_t());
    json.Key("a").BeginArray();
    for (double v : m.A) json.Number(v);
    json.EndArray().Key("b").BeginArray();
    for (double v : m.B) json.Number(v);
    json.EndArray();
    json.Field("c", m.C)
        .Field("dead_time", pd.GetD())
        .Field("gain", pd.GetG())
        .Field("time_constant", pd.GetF())
        .Field("model_offset", pd.GetModelOffset())
        .Field("err_average", pd.GetErr_Average())
        .Field("err_average_limit", pd.GetErr_Average_Limit());
    json.Key("codes").BeginArray();
    for (int i = 0; i < 5; ++i) json.String(pd.GetE(i));
    json.EndArray();
    json.Key("model_range").BeginArray().Int(pd.GetModel_Range_Start()).Int(pd.GetModel_Range_End()).EndArray();
    json.Key("tsp");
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
    if (!JudgeResultCodes(codes).softError) return;
    pd.ResetDerivedModel();
    for (int i = 0; i < 5; ++i) pd.SetE(i, codes[static_cast<size_t>(i)]);
}

}  // namespace varnex::tuning
