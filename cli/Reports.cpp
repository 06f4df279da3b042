/*
 * Turns the outcome of an identification or a tuning job into text, either a JSON object built
 * with a JsonWriter or a plain table of two runs. TuningJson puts the finished text of ModelJson
 * into its own object, so both commands show a model in the same layout. Small helpers decide
 * between a value and null, by comparing a figure with its absent mark or by testing a text for
 * emptiness. The functions only read what they are given and return new strings, so they need no
 * order of calls.
 */
#include "cli/Reports.h"

#include <cstdio>
#include <utility>

#include "cli/Json.h"
#include "store/NumberFormat.h"
#include "tuning/SimulationStep.h"

namespace varnex::cli {

using tuning::FigureText;
using tuning::RunOutcome;
using tuning::TuningOutcome;

namespace {

const char* StatusName(TuningOutcome::End end) {
    switch (end) {
        case TuningOutcome::kCompleted: return "completed";
        case TuningOutcome::kStopped: return "stopped";
        case TuningOutcome::kFailed: return "failed";
    }
    // Reached only by a value outside the three enumerators, which is then reported as a failure.
    return "failed";
}

// `absent` is the mark that stands for "no figure". The test is an exact float comparison, so the
// result must carry the mark unchanged; a mark that was rounded or scaled on the way would be
// printed as a number.
void Figure(JsonWriter& json, const char* key, float value, float absent) {
    json.Key(key);
    if (value == absent) {
        json.Null();
    } else {
        json.Number(value);
    }
}

// Null means that the run did not take place. A run that took place but did not succeed still
// gives an object, with "ok" false, so a reader has to look at "ok" before using the figures.
void RunJson(JsonWriter& json, const char* key, const RunOutcome& run) {
    json.Key(key);
    if (!run.ran) {
        json.Null();
        return;
    }
    const SimResult& r = run.result;
    json.BeginObject().Field("ok", run.ok);
    Figure(json, "settling_time", r.AdjustTime, kNoAdjustTime);
    Figure(json, "mv_total", r.MVTotalVal, kNoMVTotalVal);
    Figure(json, "overshoot", r.OverShoot, kNoOverShoot);
    json.Field("sp1", r.SP1).Field("p", r.SimP).Field("i", r.SimI).Field("d", r.SimD).Field("alpha", r.Alpha);
    json.EndObject();
}

// Serves plain texts as well as paths: TuningJson also sends the error and the write refusal
// through it, so an empty text means "none" there too.
void PathOrNull(JsonWriter& json, const char* key, const std::string& path) {
    json.Key(key);
    if (path.empty()) {
        json.Null();
    } else {
        json.String(path);
    }
}

// Right-aligns the text in 14 characters. Longer text is not cut at 14 but pushes the rest of the
// row to the right; the buffer ends it at 31 characters.
std::string Cell(const std::string& text) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%14s", text.c_str());
    return buf;
}

}  // namespace

std::string ModelJson(const tuning::ModelFacts& f) {
    // A failed run has no model: its figures are null, not zeros that read
    // like one. An unstable model keeps its coefficients; its figures were
    // never computed.
    const bool model = f.result;
    const bool figures = model && f.failure != ModelFailure::kUnstableModel;
    JsonWriter json;
    json.BeginObject().Field("result", f.result);
    json.Key("reason");
    if (f.failure == ModelFailure::kNone) {
        json.Null();
    } else {
        json.String(ModelFailureText(f.failure));
    }
    json.Field("reason_code", ModelFailureKey(f.failure)).Field("layout", f.layout);
    // The key is written before the choice, so the member is present in the object even when its
    // value is null.
    const auto number = [&json](const char* key, double value, bool present) {
        json.Key(key);
        if (present) {
            json.Number(value);
        } else {
            json.Null();
        }
    };
    number("delta_t", f.deltaT, model);
    // The two coefficient lists are passed by address, so neither is copied. Without a model the
    // key gets null rather than an empty array, which would read as a model with no terms.
    for (const auto& [key, terms] : {std::pair{"a", &f.a}, std::pair{"b", &f.b}}) {
        json.Key(key);
        if (!model) {
            json.Null();
            continue;
        }
        json.BeginArray();
        for (double v : *terms) json.Number(v);
        json.EndArray();
    }
    number("c", f.c, model);
    number("dead_time", f.deadTime, model);
    number("gain", f.gain, figures);
    number("time_constant", f.timeConstant, figures);
    number("model_offset", f.modelOffset, figures);
    number("err_average", f.errAverage, model);
    json.Field("err_average_limit", f.errAverageLimit);
    json.Key("codes").BeginArray();
    for (const std::string& code : f.codes) json.String(code);
    json.EndArray();
    json.Key("model_range").BeginArray().Int(f.rangeStart).Int(f.rangeEnd).EndArray();
    json.Key("tsp");
    if (f.tsp) {
        json.Number(*f.tsp);
    } else {
        json.Null();
    }
    json.Field("rise_time", f.riseTime)
        .Field("step_height", f.stepHeight)
        .Field("lmax", f.lmax)
        .Field("grid_period", f.gridPeriod)
        .Field("data1_count", f.data1Count)
        .Field("data2_count", f.data2Count)
        .Field("input_num", f.inputNum)
        .Field("output_num", f.outputNum)
        .Field("sampling_width", f.samplingWidth);
    json.EndObject();
    return json.Text();
}

std::string FiguresTable(const TuningOutcome& out, int tempUnit, int idTimeUnit, int electricPower) {
    const char* unit = tempUnit == 1 ? "degF" : "degC";
    const int d = idTimeUnit == 1 ? 1 : 0;
    // The row numbers here, the order of `names` and the bound of the loop below belong together;
    // a new row has to be added in all three. A run that did not take place shows "-" in every
    // row, not just in the rows with an absent mark.
    auto column = [&](const RunOutcome& run, int row) -> std::string {
        if (!run.ran) return "-";
        const SimResult& r = run.result;
        switch (row) {
            case 0: return FigureText(r.AdjustTime, kNoAdjustTime);
            case 1: return FigureText(r.MVTotalVal, kNoMVTotalVal);
            case 2: return FigureText(r.OverShoot, kNoOverShoot);
            case 3: return FormatFixed(r.SP1, 1);
            case 4: return FormatFixed(r.SimP, 1);
            case 5: return FormatFixed(r.SimI, d);
            case 6: return FormatFixed(r.SimD, d);
            default: return FormatFixed(r.Alpha, 2);
        }
    };
    const std::string names[] = {
        "settling time s",
        electricPower != 0 ? "energy Wh" : "MV integral % x s",
        std::string("overshoot ") + unit,
        std::string("target SP ") + unit,
        "P",
        "I s",
        "D s",
        "alpha",
    };
    // The blanks cover the name column, two spaces and 19 characters, so that "base" and "current"
    // stand above their values.
    std::string text = "                     " + Cell("base") + Cell("current") + "\n";
    for (int row = 0; row < 8; ++row) {
        char name[32];
        std::snprintf(name, sizeof name, "  %-19s", names[row].c_str());
        text += name + Cell(column(out.base, row)) + Cell(column(out.current, row)) + "\n";
    }
    return text;
}

std::string TuningJson(const TuningOutcome& out, const std::string& extraKey, const std::string& extraJson) {
    JsonWriter json;
    json.BeginObject().Field("status", StatusName(out.end));
    PathOrNull(json, "error", out.error);
    json.Field("step", tuning::StepName(out.lastStep)).Field("controller", out.controllerModel);
    json.Key("messages").BeginArray();
    for (int id : out.messages) json.Int(id);
    json.EndArray();
    json.Key("model");
    if (out.model) {
        // ModelJson returns a complete object, so it goes in raw; written as a string it would
        // arrive quoted.
        json.Raw(ModelJson(*out.model));
    } else {
        json.Null();
    }
    RunJson(json, "base", out.base);
    RunJson(json, "current", out.current);
    json.Key("proposed");
    if (out.atRan && out.at.Ok) {
        json.BeginObject().Field("p", out.at.P).Field("i", out.at.I).Field("d", out.at.D).EndObject();
    } else {
        json.Null();
    }
    json.Field("written", out.written);
    PathOrNull(json, "write_refusal", out.writeRefusal);
    json.Key("logging");
    if (out.logged) {
        json.BeginObject()
            .Field("at_records", out.logging.atRecords)
            .Field("data_records", out.logging.dataRecords)
            .EndObject();
    } else {
        json.Null();
    }
    PathOrNull(json, "project", out.projectPath);
    PathOrNull(json, "chart", out.chartPath);
    // `extraJson` is not quoted or escaped here, so the caller must pass a finished JSON value.
    // With an empty key it is ignored.
    if (!extraKey.empty()) json.Key(extraKey).Raw(extraJson);
    json.EndObject();
    return json.Text();
}

}  // namespace varnex::cli
