// varnex-cli read-settings: reads the controller's settings over the serial
// line, as the settings page's read does, and prints them by their store
// names with the controller's model number.

#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/Args.h"
#include "cli/Command.h"
#include "cli/Json.h"
#include "comm/ComService.h"
#include "comm/line/ControllerLine.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"

namespace varnex::cli {
namespace {

// The shortest decimal text of a float (12.3f prints as 12.3, not 12.300000190734863).
double Shortest(float value) {
    // 32 characters are ample for the shortest form of a float. std::to_chars writes no
    // terminating zero, so the length is taken from the end pointer it returns.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return ParseDouble(std::string_view(buf, static_cast<size_t>(end - buf)));
}

// Clears the stored model, opens the line, selects a port and loads one settings record, then
// prints it from a single table of names and values. A failure at the port or in the exchange ends
// with status 1 and nothing on standard output.
int RunReadSettings(const std::vector<std::string>& argv) {
    Args args(argv, {{"--port", 1}, {"--trace", 1}}, {"--json"});
    if (!args.Ok() || !args.Positionals().empty()) {
        std::fprintf(stderr, "varnex-cli read-settings: %s\n",
                     args.Ok() ? "unexpected argument" : args.Error().c_str());
        return 2;
    }
    if (auto trace = args.Get("--trace")) DebugTraceOpen(*trace);

    // The controller is identified afresh, as the settings page does.
    GetSettingData()->SetTC_Type("");
    LineOptions lineOptions;
    // Without --port the path stays empty, and finding a port is left to SelectPort.
    lineOptions.devicePath = args.Get("--port").value_or("");
    const std::unique_ptr<CControllerLine> line = CControllerLine::Open(lineOptions);
    // Must succeed before the service is used; a result other than 0 is the error code, which is
    // printed with its text.
    if (const int rc = line->SelectPort()) {
        std::fprintf(stderr, "varnex-cli read-settings: no serial port to use: result %d (%s)\n", rc,
                     ComResultText(rc).c_str());
        return 1;
    }
    SettingsRecord r;
    const int rc = line->MakeService()->LoadSettings(r);
    // The record is used only after result 0, so a partly filled one is not printed.
    if (rc != 0) {
        std::fprintf(stderr, "varnex-cli read-settings: reading the settings failed with result %d (%s)\n", rc,
                     ComResultText(rc).c_str());
        return 1;
    }

    // Name and value of every field, in the record's order.
    const std::vector<std::pair<const char*, double>> fields = {
        {"Sensor_Type", r.Sensor_Type},
        {"Temp_Unit", r.Temp_Unit},
        {"ID_TIME_UNIT", r.ID_TIME_UNIT},
        {"P", Shortest(r.P)},
        {"I", Shortest(r.I)},
        {"D", Shortest(r.D)},
        {"Alpha", Shortest(r.Alpha)},
        {"MV_Higher_Limit", Shortest(r.MV_Higher_Limit)},
        {"MV_Lower_Limit", Shortest(r.MV_Lower_Limit)},
        {"SP_Ramp_Set", Shortest(r.SP_Ramp_Set)},
        {"SP_Ramp_Fall", Shortest(r.SP_Ramp_Fall)},
        {"SP_Ramp_Unit", Shortest(r.SP_Ramp_Unit)},
        {"Standard_HeatCool", r.Standard_HeatCool},
        {"PID_OnOff", r.PID_OnOff},
        {"ST", r.ST},
        {"Direct_Reverse", r.Direct_Reverse},
        {"EV1", r.EV1},
        {"EV2", r.EV2},
        {"EV3", r.EV3},
        {"EV4", r.EV4},
        {"EV5", r.EV5},
        {"EV6", r.EV6},
        {"MV_Change_Rate_Limit", Shortest(r.MV_Change_Rate_Limit)},
        {"Manual_Reset_Value", Shortest(r.Manual_Reset_Value)},
        {"Control_Period", r.Control_Period},
        {"EventInput1_Fitted", r.EventInput1_Fitted},
        {"EventInput2_Fitted", r.EventInput2_Fitted},
    };
    // The type was cleared before the exchange, so the text found here was set during this run and
    // is not left over from an earlier controller.
    const std::string& model = GetSettingData()->GetTC_Type();
    if (args.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Field("model", model);
        // Both output forms walk the same table, so a field added to it shows up in both, at the
        // same place. Integer fields are widened to double, which holds them exactly.
        for (const auto& [name, value] : fields) json.Field(name, value);
        json.EndObject();
        std::printf("%s\n", json.Text().c_str());
        return 0;
    }
    // The longest name, MV_Change_Rate_Limit, has 20 characters, so a width of 22 keeps the values
    // in one column.
    std::printf("%-22s %s\n", "model", model.c_str());
    // A fresh JsonWriter formats the number, so the text form shows the same digits as the JSON
    // form.
    for (const auto& [name, value] : fields)
        std::printf("%-22s %s\n", name, JsonWriter().Number(value).Text().c_str());
    return 0;
}

const CommandRegistration kRegistration({
    "read-settings",
    "read-settings [--port PATH] [--json] [--trace FILE]",
    "Read the controller's settings over the serial line (the cable's port unless --port is given).",
    RunReadSettings,
});

}  // namespace
}  // namespace varnex::cli
