/*
 * Binds the values of four settings files to the data store through tables of KeyField entries,
 * each pairing a key with one function that prints the value and one that stores it. LoadData and
 * SaveData of a class hand the same table to ReadKeyValueFile or WriteKeyValueFile, so an entry
 * added to a table takes part in both directions. Set.csv also carries the program version and
 * refuses a newer major one. The run results in Sim_condition.csv are the one place where cells
 * depend on each other: they gather in the ReadContext and reach the store together. Else.csv can
 * come from a project folder or from beside the executable, and both end in the same store fields.
 */
#include "files/SettingFiles.h"

#include <vector>

#include "files/CsvFormat.h"
#include "files/FieldBuilders.h"
#include "files/KeyValueFile.h"
#include "platform/Paths.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"

using namespace files_detail;

namespace {

// Both accessors ask for the store object on every use, so the field tables, which live until the
// program ends, keep no pointer to it.
CSettingData& S() { return *GetSettingData(); }
CProjectData& P() { return *GetProjectData(); }

// ---------------------------------------------------------------- Set.csv

// The major number of "%d.%d"; a text without a leading number counts as 0.
int MajorVersion(const std::string& text) { return ParseInt(text); }

// Decides on the Version cell of a file being read. The length is tested first: "1.00000000" has
// ten characters and is refused although its major number is 1.
bool CheckVersion(const std::string& cell) {
    if (cell.size() > 9) {
        DebugTrace("[ERROR]CSVのバージョン[%s]が長すぎる", cell.c_str());
        return false;
    }
    // Only the major numbers count. With the program at "1.00", a cell of "1.99" passes because 1
    // < 1 is false, while "2.0" is refused because 1 < 2. Older files pass as well, so a change
    // that old files can't satisfy needs its own handling.
    if (MajorVersion(kProgramVersion) < MajorVersion(cell)) {
        DebugTrace("[ERROR]シミュレータのバージョン[%s]とCSVのバージョン[%s]のメジャーバージョンを比較してCSVの方が新しい",
                   kProgramVersion, cell.c_str());
        return false;
    }
    return true;
}

// Builds the entry for one of the numbered EV values; n = 3 gives the key "EV3". With direct set,
// the entry carries the bounds 0 and 13; otherwise no bounds are given here and the value goes to
// SetEV through IntSetter. The lambdas capture n by value because they outlive this call inside
// the static table.
KeyField EvField(int n, bool direct) {
    const std::string key = "EV" + std::to_string(n);
    auto get = [n] { return S().GetEV(n); };
    auto set = [n](int v) { return S().SetEV(n, v); };
    return direct ? IntDirectRange(key, 0, 13, get, set) : IntSetter(key, get, set);
}

// The table for Set.csv. Most entries reach the setting data through S(), but
// MV_Change_Rate_Limit, Manual_Reset_Value and Control_Period belong to the project data and use
// P(). The Version entry stores nothing: it prints kProgramVersion and on reading only returns the
// verdict of CheckVersion.
const std::vector<KeyField>& SetFields() {
    // Built on the first call and shared afterwards. The language makes this initialisation happen
    // once even if several threads arrive together, and callers only get a const reference, so the
    // entries can't change later.
    static const std::vector<KeyField> fields = {
        {"Version", CellRule::TextRequired, [] { return std::string(kProgramVersion); },
         [](const std::string& c, ReadContext&) { return CheckVersion(c); }},
        IntDirectRange("Sensor_Type", 0, 25, [] { return S().GetSensor_Type(); },
                       [](int v) { return S().SetSensor_Type(v); }),
        IntDirectRange("Temp_Unit", 0, 1, [] { return S().GetTemp_Unit(); }, [](int v) { return S().SetTemp_Unit(v); }),
        IntDirectRange("ID_TIME_UNIT", 0, 1, [] { return S().GetID_TIME_UNIT(); },
                       [](int v) { return S().SetID_TIME_UNIT(v); }),
        FloatSetter("P", [] { return S().GetP(); }, [](float v) { return S().SetP(v); }),
        FloatSetter("I", [] { return S().GetI(); }, [](float v) { return S().SetI(v); }),
        FloatSetter("D", [] { return S().GetD(); }, [](float v) { return S().SetD(v); }),
        FloatSetter("Alpha", [] { return S().GetAlpha(); }, [](float v) { return S().SetAlpha(v); }),
        FloatSetter("MV_Higher_Limit", [] { return S().GetMV_Higher_Limit(); },
                    [](float v) { return S().SetMV_Higher_Limit(v); }),
        FloatSetter("MV_Lower_Limit", [] { return S().GetMV_Lower_Limit(); },
                    [](float v) { return S().SetMV_Lower_Limit(v); }),
        FloatSetter("SP_Ramp_Set", [] { return S().GetSP_Ramp_Set(); }, [](float v) { return S().SetSP_Ramp_Set(v); }),
        FloatSetter("SP_Ramp_Fall", [] { return S().GetSP_Ramp_Fall(); },
                    [](float v) { return S().SetSP_Ramp_Fall(v); }),
        // A float holding a small code, printed as an integer.
        TruncSetter("SP_Ramp_Unit", [] { return S().GetSP_Ramp_Unit(); },
                    [](float v) { return S().SetSP_Ramp_Unit(v); }),
        IntSetter("PID_OnOff", [] { return S().GetPID_OnOff(); }, [](int v) { return S().SetPID_OnOff(v); }),
        IntSetter("ST", [] { return S().GetST(); }, [](int v) { return S().SetST(v); }),
        FloatSetter("MV_Change_Rate_Limit", [] { return P().GetMV_Change_Rate_Limit(); },
                    [](float v) { return P().SetMV_Change_Rate_Limit(v); }),
        FloatSetter("Manual_Reset_Value", [] { return P().GetManual_Reset_Value(); },
                    [](float v) { return P().SetManual_Reset_Value(v); }),
        IntSetter("Control_Period", [] { return P().GetControl_Period(); },
                  [](int v) { return P().SetControl_Period(v); }),
        TextField("TC_Type", CellRule::Text, [] { return S().GetTC_Type(); },
                  [](const std::string& v) { S().SetTC_Type(v); }),
        EvField(1, false),
        EvField(2, false),
        EvField(3, true),
        EvField(4, true),
        EvField(5, true),
        EvField(6, true),
        IntSetter("Tab_Index", [] { return S().GetTab_Index(); }, [](int v) { return S().SetTab_Index(v); }),
    };
    return fields;
}

// ---------------------------------------------------------------- Log_condition.csv

const std::vector<KeyField>& LogConditionFields() {
    static const std::vector<KeyField> fields = {
        TruncSetter("HeightMin", [] { return S().GetHeightMin(); }, [](float v) { return S().SetHeightMin(v); }),
        TruncSetter("HeightMax", [] { return S().GetHeightMax(); }, [](float v) { return S().SetHeightMax(v); }),
        IntSetter("TimeInterval", [] { return S().GetTimeInterval(); }, [](int v) { return S().SetTimeInterval(v); }),
        IntSetter("LogInterval", [] { return S().GetLogInterval(); }, [](int v) { return S().SetLogInterval(v); }),
        TextField("LogFile", CellRule::Text, [] { return S().GetLogFile(); },
                  [](const std::string& v) { S().SetLogFile(v); }),
        FlagField("ATDataFlg", [] { return S().GetATDataFlg(); }, [](bool v) { S().SetATDataFlg(v); }),
        DoubleDirect("SP_AT", [] { return S().GetSP_AT(); }, [](double v) { S().SetSP_AT(v); }),
        DoubleDirect("SP_Start", [] { return S().GetSP_Start(); }, [](double v) { S().SetSP_Start(v); }),
        DoubleDirect("SP_Rising", [] { return S().GetSP_Rising(); }, [](double v) { S().SetSP_Rising(v); }),
        FlagField("StopControl", [] { return S().GetStopControl(); }, [](bool v) { S().SetStopControl(v); }),
        DoubleDirect("P", [] { return S().GetLogP(); }, [](double v) { S().SetLogP(v); }),
        DoubleDirect("I", [] { return S().GetLogI(); }, [](double v) { S().SetLogI(v); }),
        DoubleDirect("D", [] { return S().GetLogD(); }, [](double v) { S().SetLogD(v); }),
    };
    return fields;
}

// ---------------------------------------------------------------- Sim_condition.csv

enum class RunId { Now, Mem, Bas };

// Maps a run to its place in the store: the Now run lives in the project data, the Mem and Bas
// runs in the setting data. Bas leaves the switch and is served by the final return, so the
// function has a result on every path. The reference lets callers change the run in place.
CSimRun& Run(RunId id) {
    switch (id) {
        case RunId::Now: return P().NowRun();
        case RunId::Mem: return S().MemRun();
        case RunId::Bas: break;
    }
    return S().BasRun();
}

// One member of a run's result record: gathered, and the whole record stored
// with its last member (Alpha).
template <typename T>
KeyField ResultMember(const std::string& prefix, RunId id, const char* name, T SimResult::*member, bool last) {
    // The key is the run's prefix and the member name, so "Now_" and "SP0" give "Now_SP0". Id,
    // member pointer and last are captured by value, as the entry outlives the arguments.
    return {prefix + name, CellRule::Number,
            [id, member] { return FormatF6(static_cast<double>(Run(id).GetResult().*member)); },
            [id, member, last](const std::string& c, ReadContext& ctx) {
                const double v = CsvNumber(c);
                // Chosen at compile time: a float member gets the parsed double narrowed by
                // ToFloat, and a member of another type takes the double as it is.
                if constexpr (std::is_same_v<T, float>) ctx.result.*member = ToFloat(v);
                else ctx.result.*member = v;
                // Until the last member arrives the value waits in ctx.result and the run's stored
                // result is untouched. A read that stops before Alpha therefore leaves the run
                // with its former result instead of a mixture of old and new members.
                if (!last) return true;
                // For Now and Mem the outcome of SetResult becomes the outcome of the Alpha cell,
                // so a refusal is reported there and not at the member that caused it. The Bas run
                // takes the record through SetResultDirect and reports success.
                switch (id) {
                    case RunId::Now: return P().NowRun().SetResult(ctx.result);
                    case RunId::Mem: return S().MemRun().SetResult(ctx.result);
                    case RunId::Bas: break;
                }
                S().BasRun().SetResultDirect(ctx.result);
                return true;
            }};
}

// A run condition: through the run's setter for "Now_", stored unchecked for
// the recorded and base runs.
enum class Print { F6, Int, Trunc };
enum class ReadAs { Float, Int, IntFlagNowElseFlag };

// T is the type of the SimConditions member and decides, at compile time, both how the value is
// printed and how it is parsed. Setter is a free template parameter because the CSimRun setters
// passed in may return either void or a verdict. The setter is used for the Now run only; the
// other two runs ignore it.
template <typename T, typename Setter>
KeyField Condition(const std::string& prefix, RunId id, const char* name, T SimConditions::*member, Setter setter,
                   Print print) {
    auto write = [id, member, print]() -> std::string {
        const T v = Run(id).GetConditions().*member;
        (void)print;   // only float members have a choice of format
        // A bool is written as 1 or 0 and an int as an integer, whatever print says. For the
        // remaining type, Trunc selects FormatTruncated and any other value of print gives
        // FormatF6.
        if constexpr (std::is_same_v<T, bool>) return FormatInt(v ? 1 : 0);
        else if constexpr (std::is_same_v<T, int>) return FormatInt(v);
        else return print == Print::Trunc ? FormatTruncated(v) : FormatF6(v);
    };
    auto read = [id, member, setter](const std::string& c, ReadContext&) -> bool {
        T v;
        // The two flag parsers are chosen by run: CsvIntegerFlag for Now, CsvFlag for Mem and Bas.
        // Keep that split when touching this line, since the choice is made at run time from id
        // and the compiler won't notice a swap.
        if constexpr (std::is_same_v<T, bool>) v = id == RunId::Now ? CsvIntegerFlag(c) : CsvFlag(c);
        else if constexpr (std::is_same_v<T, int>) v = CsvInteger(c);
        else v = ToFloat(CsvNumber(c));
        if (id == RunId::Now) {
            // The decltype only inspects the setter's return type and doesn't call it. A setter
            // returning void can't refuse, so the cell counts as accepted; any other setter's
            // return value becomes the outcome of the cell. Without this split the return below
            // would not compile for void setters.
            if constexpr (std::is_same_v<decltype((P().NowRun().*setter)(v)), void>) {
                (P().NowRun().*setter)(v);
                return true;
            } else {
                return (P().NowRun().*setter)(v);
            }
        }
        // The store takes the conditions only as a whole record, so the current one is copied, a
        // single member is replaced and the record is written back. The members that this cell
        // doesn't concern keep their values, and each cell takes effect by itself, unlike the
        // result members, which wait for Alpha.
        SimConditions cond = Run(id).GetConditions();
        cond.*member = v;
        Run(id).SetConditions(cond);
        return true;
    };
    return {prefix + name, CellRule::Number, write, read};
}

// Appends the 22 entries of one run: ten result members, then twelve conditions. All three runs
// use this list, so a new member added here appears under each prefix at once.
void AddRunFields(std::vector<KeyField>& fields, RunId id, const std::string& prefix) {
    fields.push_back(ResultMember(prefix, id, "AdjustTime", &SimResult::AdjustTime, false));
    fields.push_back(ResultMember(prefix, id, "MVTotalVal", &SimResult::MVTotalVal, false));
    fields.push_back(ResultMember(prefix, id, "OverShoot", &SimResult::OverShoot, false));
    fields.push_back(ResultMember(prefix, id, "SP0", &SimResult::SP0, false));
    fields.push_back(ResultMember(prefix, id, "SP1", &SimResult::SP1, false));
    fields.push_back(ResultMember(prefix, id, "ChgSPTime", &SimResult::ChgSPTime, false));
    fields.push_back(ResultMember(prefix, id, "SimP", &SimResult::SimP, false));
    fields.push_back(ResultMember(prefix, id, "SimI", &SimResult::SimI, false));
    fields.push_back(ResultMember(prefix, id, "SimD", &SimResult::SimD, false));
    // Alpha alone passes true for last, which triggers storing the gathered record. A new result
    // member has to be added above this line; placed below, it would reach ctx.result after the
    // record had been stored and be lost.
    fields.push_back(ResultMember(prefix, id, "Alpha", &SimResult::Alpha, true));
    // From here on the entries are independent of each other. The setter named in each one matters
    // for the Now run alone, where it must match the member beside it: the member is what gets
    // printed, the setter is what receives the value read.
    fields.push_back(Condition(prefix, id, "MVUpperLimit", &SimConditions::MVUpperLimit, &CSimRun::SetMVUpperLimit,
                               Print::F6));
    fields.push_back(Condition(prefix, id, "MVLowerLimit", &SimConditions::MVLowerLimit, &CSimRun::SetMVLowerLimit,
                               Print::F6));
    fields.push_back(
        Condition(prefix, id, "SPRampUpVal", &SimConditions::SPRampUpVal, &CSimRun::SetSPRampUpVal, Print::F6));
    fields.push_back(Condition(prefix, id, "SPRampDownVal", &SimConditions::SPRampDownVal,
                               &CSimRun::SetSPRampDownVal, Print::F6));
    fields.push_back(Condition(prefix, id, "SPRampTmUnit", &SimConditions::SPRampTmUnit, &CSimRun::SetSPRampTmUnit,
                               Print::Int));
    fields.push_back(Condition(prefix, id, "StepVal", &SimConditions::StepVal, &CSimRun::SetStepVal, Print::F6));
    // The two step times print through FormatTruncated, while the neighbouring values such as
    // StepVal and StableRange use FormatF6.
    fields.push_back(Condition(prefix, id, "StepStartTime", &SimConditions::StepStartTime,
                               &CSimRun::SetStepStartTime, Print::Trunc));
    fields.push_back(Condition(prefix, id, "StepEndTime", &SimConditions::StepEndTime, &CSimRun::SetStepEndTime,
                               Print::Trunc));
    fields.push_back(
        Condition(prefix, id, "StableRange", &SimConditions::StableRange, &CSimRun::SetStableRange, Print::F6));
    fields.push_back(Condition(prefix, id, "EasySim", &SimConditions::EasySim, &CSimRun::SetEasySim, Print::Int));
    fields.push_back(Condition(prefix, id, "ElectricPower", &SimConditions::ElectricPower,
                               &CSimRun::SetElectricPower, Print::Int));
    fields.push_back(Condition(prefix, id, "HeatVolumeChg", &SimConditions::HeatVolumeChg,
                               &CSimRun::SetHeatVolumeChg, Print::F6));
}

// Eleven entries for the chart and display settings come first, followed by 22 for each of the
// three runs, which makes 77 in total.
std::vector<KeyField> MakeSimConditionFields() {
    std::vector<KeyField> fields = {
        TruncDirect("GraphPVMin", [] { return S().GetGraphPVMin(); }, [](float v) { S().SetGraphPVMin(v); }),
        TruncDirect("GraphPVMax", [] { return S().GetGraphPVMax(); }, [](float v) { S().SetGraphPVMax(v); }),
        FloatDirect("GraphMVMin", [] { return S().GetGraphMVMin(); }, [](float v) { S().SetGraphMVMin(v); }),
        FloatDirect("GraphMVMax", [] { return S().GetGraphMVMax(); }, [](float v) { S().SetGraphMVMax(v); }),
        TruncDirect("GraphTimeMin", [] { return S().GetGraphTimeMin(); }, [](float v) { S().SetGraphTimeMin(v); }),
        TruncDirect("GraphTimeMax", [] { return S().GetGraphTimeMax(); }, [](float v) { S().SetGraphTimeMax(v); }),
        FloatDirect("UpperP", [] { return S().GetUpperP(); }, [](float v) { S().SetUpperP(v); }),
        FloatDirect("UpperI", [] { return S().GetUpperI(); }, [](float v) { S().SetUpperI(v); }),
        FloatDirect("UpperD", [] { return S().GetUpperD(); }, [](float v) { S().SetUpperD(v); }),
        FlagField("IsDispD", [] { return S().GetIsDispD(); }, [](bool v) { S().SetIsDispD(v); }),
        FlagField("IsDispAlpha", [] { return S().GetIsDispAlpha(); }, [](bool v) { S().SetIsDispAlpha(v); }),
    };
    // The prefixes keep the keys of the three runs apart, as the names behind them are identical.
    // They are part of the file format, so changing one would change the keys that are written and
    // looked for.
    AddRunFields(fields, RunId::Now, "Now_");
    AddRunFields(fields, RunId::Mem, "Mem_");
    AddRunFields(fields, RunId::Bas, "Bas_");
    return fields;
}

const std::vector<KeyField>& SimConditionFields() {
    static const std::vector<KeyField> fields = MakeSimConditionFields();
    return fields;
}

// ---------------------------------------------------------------- Else.csv

const std::vector<KeyField>& ElseFields() {
    // The entries bind to the project data, except Language, which belongs to the setting data.
    // Four integers carry explicit bounds: kdelta_t 2 to 10, TmDivNum 1 to 100, and Input_Num and
    // Output_Num 2 to 5. The other numbers carry none here and depend on what their setters
    // return.
    static const std::vector<KeyField> fields = {
        DoubleSetter("Tr", [] { return P().GetTr(); }, [](double v) { return P().SetTr(v); }),
        DoubleSetter("ktend", [] { return P().GetKtend(); }, [](double v) { return P().SetKtend(v); }),
        DoubleSetter("Lmax1", [] { return P().GetLmax1(); }, [](double v) { return P().SetLmax1(v); }),
        DoubleSetter("Lmax2", [] { return P().GetLmax2(); }, [](double v) { return P().SetLmax2(v); }),
        DoubleSetter("ktmax", [] { return P().GetKtmax(); }, [](double v) { return P().SetKtmax(v); }),
        DoubleSetter("delta_tmin", [] { return P().GetDelta_tmin(); }, [](double v) { return P().SetDelta_tmin(v); }),
        DoubleSetter("delta_tmax", [] { return P().GetDelta_tmax(); }, [](double v) { return P().SetDelta_tmax(v); }),
        IntDirectRange("kdelta_t", 2, 10, [] { return P().GetKdelta_t(); }, [](int v) { return P().SetKdelta_t(v); }),
        DoubleSetter("SearchCoef", [] { return P().GetSearchCoef(); }, [](double v) { return P().SetSearchCoef(v); }),
        IntDirectRange("TmDivNum", 1, 100, [] { return P().GetTmDivNum(); }, [](int v) { return P().SetTmDivNum(v); }),
        DoubleSetter("LHys", [] { return P().GetLHys(); }, [](double v) { return P().SetLHys(v); }),
        DoubleSetter("MVon", [] { return P().GetMVon(); }, [](double v) { return P().SetMVon(v); }),
        DoubleSetter("MVoff", [] { return P().GetMVoff(); }, [](double v) { return P().SetMVoff(v); }),
        DoubleSetter("w1", [] { return P().GetW1(); }, [](double v) { return P().SetW1(v); }),
        IntDirectRange("Input_Num", 2, 5, [] { return P().GetInput_Num(); }, [](int v) { return P().SetInput_Num(v); }),
        IntDirectRange("Output_Num", 2, 5, [] { return P().GetOutput_Num(); },
                       [](int v) { return P().SetOutput_Num(v); }),
        DoubleSetter("Sampling_Width", [] { return P().GetSampling_Width(); },
                     [](double v) { return P().SetSampling_Width(v); }),
        // Interpreted at start-up (language selection); stored unchecked.
        TextField("Language", CellRule::TextRequired, [] { return S().GetLanguage(); },
                  [](const std::string& v) { S().SetLanguage(v); }),
    };
    return fields;
}

}  // namespace

// ---------------------------------------------------------------- classes

bool CSet::LoadData(const std::string& folder, const std::string& prefix) {
    // The outcome is that of the whole read, including the version check reached through the
    // Version entry. False doesn't mean that the store is unchanged.
    return ReadKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), SetFields());
}
bool CSet::SaveData(const std::string& folder, const std::string& prefix) {
    return WriteKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), SetFields());
}
bool CSet::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

bool CLog_condition::LoadData(const std::string& folder, const std::string& prefix) {
    return ReadKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), LogConditionFields());
}
bool CLog_condition::SaveData(const std::string& folder, const std::string& prefix) {
    return WriteKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), LogConditionFields());
}
bool CLog_condition::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

// After a failed read the runs can be at different stages: conditions are stored cell by cell,
// whereas a run's result changes only once its Alpha cell has been handled.
bool CSim_condition::LoadData(const std::string& folder, const std::string& prefix) {
    return ReadKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), SimConditionFields());
}
bool CSim_condition::SaveData(const std::string& folder, const std::string& prefix) {
    return WriteKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), SimConditionFields());
}
bool CSim_condition::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

// Goes through LoadFromPath like the start-up configuration, so a project's Else.csv replaces the
// values that LoadAppConfig put into the same fields, Language included.
bool CElse::LoadData(const std::string& folder, const std::string& prefix) {
    return LoadFromPath(MakeProjectFilePath(folder, prefix, kFileName));
}
bool CElse::SaveData(const std::string& folder, const std::string& prefix) {
    return WriteKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), ElseFields());
}
bool CElse::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}
bool CElse::LoadFromPath(const std::string& path) { return ReadKeyValueFile(*this, path, ElseFields()); }

// Needs the folder of the executable first. If that is empty, the failure is traced and the store
// keeps its values, because no file has been read yet. With the folder "/opt/app" the file would
// be "/opt/app/Else.csv".
bool CElse::LoadAppConfig() {
    const std::string folder = varnex::ExecutableFolder();
    if (folder.empty()) {
        DebugTrace("[ERROR]実行モジュールのフルパス(%s)の取得に失敗した", "/proc/self/exe");
        return false;
    }
    return LoadFromPath(varnex::JoinPath(folder, kFileName));
}
