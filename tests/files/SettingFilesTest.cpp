/*
 * Checks how the setting CSV files (Set, Log_condition, Sim_condition, Else) are written and read
 * back. A round-trip test sets values in memory, saves them, drops the in-memory data, loads the
 * file and compares, so what the getters return has to come from the file. The refusal tests start
 * from a row that loads, change a cell or drop a column, and expect LoadData to report failure.
 * Settings live outside the test objects and are shared by the file classes, so the order of set,
 * save, delete and load matters in each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/SettingFiles.h"
#include "store/DebugTrace.h"
#include "tests/files/FilesFixture.h"

namespace {

// Shared base for the tests below. WriteKv produces hand-made files that a load then reads, and
// Lines takes a saved file apart so that a test can compare or alter its rows. Index 0 of Lines is
// the header row and index 1 the data row.
class SettingFiles : public FilesTest {
protected:
    // Writes a key/value file from a header line and a data line.
    void WriteKv(const std::string& name, const std::string& header, const std::string& values) {
        // Both rows end in CRLF, the same line end that Lines insists on, so a hand-written file
        // has the same shape as a saved one.
        WriteBytes(ProjectPath(name), header + "\r\n" + values + "\r\n");
    }
    // Splits strictly at CRLF. A file that ends in CRLF gives no extra empty entry, while a tail
    // without it is kept and marked: "a\r\nb" becomes {"a", "b<no CRLF>"}. The marker makes an
    // exact comparison fail if the last line end is lost. A lone "\n" does not split and stays
    // inside the line. An empty file gives an empty vector, so indexing the result needs a file
    // with enough rows.
    std::vector<std::string> Lines(const std::string& name) {
        std::vector<std::string> out;
        const std::string bytes = ReadBytes(ProjectPath(name));
        size_t pos = 0;
        while (pos < bytes.size()) {
            const size_t end = bytes.find("\r\n", pos);
            if (end == std::string::npos) {
                out.push_back(bytes.substr(pos) + "<no CRLF>");
                break;
            }
            out.push_back(bytes.substr(pos, end - pos));
            // Steps over both characters of the CRLF; a step of one would leave "\n" at the start
            // of the next line.
            pos = end + 2;
        }
        return out;
    }
};

// The 26 keys in the order SaveData writes them. The layout test compares this text exactly, and
// SetCell uses it to find the column of a key, so a new or moved column has to be changed here and
// in the expected row together.
const std::string kSetHeader =
    "Version,Sensor_Type,Temp_Unit,ID_TIME_UNIT,P,I,D,Alpha,MV_Higher_Limit,MV_Lower_Limit,SP_Ramp_Set,"
    "SP_Ramp_Fall,SP_Ramp_Unit,PID_OnOff,ST,MV_Change_Rate_Limit,Manual_Reset_Value,Control_Period,TC_Type,"
    "EV1,EV2,EV3,EV4,EV5,EV6,Tab_Index";

// Guards against a wrong key order, number format or version text in Set.csv.
TEST_F(SettingFiles, SetCsvHasTheExactLayout) {
    // Nothing is set beforehand, so the expected row shows the default values. Fractional fields
    // carry six decimals, integer fields none, and the empty TC_Type leaves the two adjacent
    // commas after Control_Period 20.
    ASSERT_TRUE(CSet().SaveData(Dir(), "PJ1"));
    EXPECT_EQ(Lines("Set.csv"),
              (std::vector<std::string>{kSetHeader,
                                        "1.00,5,0,0,8.000000,233.000000,40.000000,0.650000,100.000000,0.000000,"
                                        "0.000000,-1.000000,1,1,0,0.000000,50.000000,20,,0,0,0,0,0,0,1"}));
}

// Guards against any Set.csv value not coming back as it was written.
TEST_F(SettingFiles, SetCsvRoundTrips) {
    // Each value set here differs from the default in the layout test above (Sensor_Type 1 against
    // 5, P 12.5 against 8, Tab_Index 3 against 1). A column that is not written or not read would
    // therefore show up as its default.
    ASSERT_TRUE(S().SetSensor_Type(1));
    ASSERT_TRUE(S().SetTemp_Unit(1));
    ASSERT_TRUE(S().SetID_TIME_UNIT(1));
    ASSERT_TRUE(S().SetP(12.5f));
    ASSERT_TRUE(S().SetI(99.9f));
    ASSERT_TRUE(S().SetD(12.3f));
    ASSERT_TRUE(S().SetAlpha(0.4f));
    ASSERT_TRUE(S().SetMV_Higher_Limit(90.0f));
    ASSERT_TRUE(S().SetMV_Lower_Limit(5.5f));
    ASSERT_TRUE(S().SetSP_Ramp_Set(10.5f));
    ASSERT_TRUE(S().SetSP_Ramp_Fall(-0.1f));
    ASSERT_TRUE(S().SetSP_Ramp_Unit(2.0f));
    ASSERT_TRUE(S().SetPID_OnOff(0));
    ASSERT_TRUE(S().SetST(1));
    ASSERT_TRUE(P().SetMV_Change_Rate_Limit(2.5f));
    ASSERT_TRUE(P().SetManual_Reset_Value(30.0f));
    ASSERT_TRUE(P().SetControl_Period(-2));
    S().SetTC_Type("Q7_R-100");
    // EV1 to EV6 get 8 to 13, a different number each, so two swapped EV columns are noticed. 13
    // is also the largest value that the SetCell cases show as accepted.
    for (int n = 1; n <= 6; ++n) ASSERT_TRUE(S().SetEV(n, n + 7));
    ASSERT_TRUE(S().SetTab_Index(3));
    ASSERT_TRUE(CSet().SaveData(Dir(), "PJ1"));

    // Has to come after SaveData and before LoadData: the values set above must be gone from
    // memory, or the getters would pass without the file being read.
    DeleteProjectData();
    DeleteSettingData();
    ASSERT_TRUE(CSet().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(S().GetSensor_Type(), 1);
    EXPECT_EQ(S().GetTemp_Unit(), 1);
    EXPECT_EQ(S().GetID_TIME_UNIT(), 1);
    EXPECT_FLOAT_EQ(S().GetP(), 12.5f);
    EXPECT_FLOAT_EQ(S().GetI(), 99.9f);
    EXPECT_FLOAT_EQ(S().GetD(), 12.3f);
    EXPECT_FLOAT_EQ(S().GetAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(S().GetMV_Higher_Limit(), 90.0f);
    EXPECT_FLOAT_EQ(S().GetMV_Lower_Limit(), 5.5f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Set(), 10.5f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Fall(), -0.1f);
    EXPECT_FLOAT_EQ(S().GetSP_Ramp_Unit(), 2.0f);
    EXPECT_EQ(S().GetPID_OnOff(), 0);
    EXPECT_EQ(S().GetST(), 1);
    EXPECT_FLOAT_EQ(P().GetMV_Change_Rate_Limit(), 2.5f);
    EXPECT_FLOAT_EQ(P().GetManual_Reset_Value(), 30.0f);
    EXPECT_EQ(P().GetControl_Period(), -2);
    EXPECT_EQ(S().GetTC_Type(), "Q7_R-100");
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(S().GetEV(n), n + 7);
    EXPECT_EQ(S().GetTab_Index(), 3);
}

// One changed cell of an otherwise valid Set.csv. The key must match a header key exactly: with an
// unknown key no cell is replaced, the untouched row loads, and a case expecting true would pass
// without testing its value.
struct SetCellCase {
    const char* name;
    const char* key;
    const char* value;
    bool accepted;
};

// SettingFiles already brings in the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SetCell : public SettingFiles, public ::testing::WithParamInterface<SetCellCase> {};

// Guards against accepting a newer file or values outside the direct ranges.
TEST_P(SetCell, AcceptsOrRefusesOneValue) {
    const SetCellCase& c = GetParam();
    // The saved defaults are the starting row. They load successfully, so a refusal can be put
    // down to the one replaced cell.
    ASSERT_TRUE(CSet().SaveData(Dir(), "PJ1"));
    std::vector<std::string> keys = CFileCSV::SplitFields(kSetHeader, ",");
    // The added space lands at the end of the last value and pop_back takes it off again, so the
    // last field is not empty while the row is split. The empty TC_Type in the middle must come
    // out as an entry of its own, because values[i] is matched to keys[i] by index.
    std::vector<std::string> values = CFileCSV::SplitFields(Lines("Set.csv")[1] + " ", ",");
    values.back().pop_back();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == c.key) values[i] = c.value;
    std::string line;
    // The comma goes in front of each value but the first, so the rebuilt row has no trailing
    // comma and keeps its 26 columns.
    for (size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
    WriteKv("Set.csv", kSetHeader, line);
    EXPECT_EQ(CSet().LoadData(Dir(), "PJ1"), c.accepted);
}

// Most limits are tested from both sides: version 1.99 loads and 2.00 does not, sensor 25 loads
// and 26 does not. The two long versions are the same number, so it is the text length that
// decides: nine characters pass, ten fail. "12abc" passes because leading digits are enough for a
// number, while 1e300 does not fit in a float. Empty text is accepted for TC_Type, but an empty
// number is refused. The names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, SetCell,
                         ::testing::Values(SetCellCase{"Version200", "Version", "2.00", false},
                                           SetCellCase{"Version199", "Version", "1.99", true},
                                           SetCellCase{"Version050", "Version", "0.50", true},
                                           SetCellCase{"VersionNineChars", "Version", "1.0000000", true},
                                           SetCellCase{"VersionTenChars", "Version", "1.00000000", false},
                                           SetCellCase{"VersionEmpty", "Version", "", false},
                                           SetCellCase{"Sensor25", "Sensor_Type", "25", true},
                                           SetCellCase{"Sensor26", "Sensor_Type", "26", false},
                                           SetCellCase{"SensorNegative", "Sensor_Type", "-1", false},
                                           SetCellCase{"TempUnit2", "Temp_Unit", "2", false},
                                           SetCellCase{"Ev6_14", "EV6", "14", false},
                                           SetCellCase{"Ev6_13", "EV6", "13", true},
                                           SetCellCase{"Ev1_14", "EV1", "14", false},
                                           SetCellCase{"TabIndex4", "Tab_Index", "4", false},
                                           SetCellCase{"PTooSmall", "P", "0.05", false},
                                           SetCellCase{"PWithJunk", "P", "12abc", true},
                                           SetCellCase{"PHuge", "P", "1e300", false},
                                           SetCellCase{"EmptyTcType", "TC_Type", "", true},
                                           SetCellCase{"EmptyNumber", "ST", "", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Guards against reading columns by position instead of by key.
TEST_F(SettingFiles, SetCsvColumnsInAnotherOrderReadTheSame) {
    // The keys run in exactly the reverse of the saved order. Read by position, the leading 2 of
    // Tab_Index would be taken for the version. The row also shows that fractional fields accept
    // text without decimals, such as 300 for I.
    WriteKv("Set.csv",
            "Tab_Index,EV6,EV5,EV4,EV3,EV2,EV1,TC_Type,Control_Period,Manual_Reset_Value,MV_Change_Rate_Limit,ST,"
            "PID_OnOff,SP_Ramp_Unit,SP_Ramp_Fall,SP_Ramp_Set,MV_Lower_Limit,MV_Higher_Limit,Alpha,D,I,P,"
            "ID_TIME_UNIT,Temp_Unit,Sensor_Type,Version",
            "2,6,5,4,3,2,1,X,30,40,1.5,1,1,0,-1,7,3,80,0.5,20,300,9.5,0,1,7,1.00");
    ASSERT_TRUE(CSet().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(S().GetTab_Index(), 2);
    EXPECT_EQ(S().GetEV(6), 6);
    EXPECT_EQ(S().GetEV(1), 1);
    EXPECT_EQ(S().GetTC_Type(), "X");
    EXPECT_EQ(P().GetControl_Period(), 30);
    EXPECT_FLOAT_EQ(S().GetP(), 9.5f);
    EXPECT_FLOAT_EQ(S().GetI(), 300.0f);
    EXPECT_EQ(S().GetSensor_Type(), 7);
    EXPECT_EQ(S().GetTemp_Unit(), 1);
}

// Guards against a partial read rolling back, or going on past a missing value.
TEST_F(SettingFiles, MissingValueFailsAndKeepsValuesReadBefore) {
    ASSERT_TRUE(CSet().SaveData(Dir(), "PJ1"));
    std::string line = Lines("Set.csv")[1];
    line.replace(line.find("8.000000"), 8, "9.500000");
    line.replace(line.find("233.000000"), 10, "");   // I empty
    WriteKv("Set.csv", kSetHeader, line);
    // Set after the save and different from the file's 9.5, so the later check proves that P was
    // overwritten by the failing load and not put back.
    ASSERT_TRUE(S().SetP(1.0f));
    EXPECT_FALSE(CSet().LoadData(Dir(), "PJ1"));
    EXPECT_FLOAT_EQ(S().GetP(), 9.5f);    // read before the gap
    EXPECT_FLOAT_EQ(S().GetD(), 40.0f);   // after it: untouched default
}

// Guards against a failed read leaving no diagnostic behind.
TEST_F(SettingFiles, FailedReadsAreTraced) {
    ASSERT_TRUE(CSet().SaveData(Dir(), "PJ1"));
    std::string line = Lines("Set.csv")[1];
    line.replace(line.find("233.000000"), 10, "");
    WriteKv("Set.csv", kSetHeader, line);
    // Only two of the keys that CElse needs are present, so the load fails at the header search.
    // Set.csv above fails later, at a missing value, which gives the other message.
    WriteKv("Else.csv", "Tr,ktend", "0.1,3");
    const std::string trace = PathOf("trace.txt");
    DebugTraceOpen(trace);
    EXPECT_FALSE(CSet().LoadData(Dir(), "PJ1"));
    EXPECT_FALSE(CElse().LoadData(Dir(), "PJ1"));
    DebugTraceOpen("");
    const std::string text = ReadBytes(trace);
    EXPECT_NE(text.find("[ERROR]CSVファイル[" + ProjectPath("Set.csv") + "]に値が欠落している個所（行[2]列[6]）"),
              std::string::npos);
    EXPECT_NE(text.find("[ERROR]CSVファイル(" + ProjectPath("Else.csv") + ")にヘッダ行又はデータ行がみつからない"),
              std::string::npos);
}

// Guards against a header lacking a key being accepted.
TEST_F(SettingFiles, HeaderWithoutAKeyFails) {
    // D is left out of both rows, so there are 12 keys and 12 values. The counts agree, and the
    // absent key is the only reason to refuse the file.
    WriteKv("Log_condition.csv", "HeightMin,HeightMax,TimeInterval,LogInterval,LogFile,ATDataFlg,SP_AT,SP_Start,SP_Rising,StopControl,P,I",
            "0,100,1,1,,1,0,0,0,1,0,0");
    EXPECT_FALSE(CLog_condition().LoadData(Dir(), "PJ1"));
    // A project name for which nothing was written must give false as well.
    EXPECT_FALSE(CLog_condition().LoadData(Dir(), "nonexistent"));
}

const std::string kLogCondHeader =
    "HeightMin,HeightMax,TimeInterval,LogInterval,LogFile,ATDataFlg,SP_AT,SP_Start,SP_Rising,StopControl,P,I,D";

// Guards against float fields written with decimals where "%ld" is due, or a
// round trip that loses a logging condition.
TEST_F(SettingFiles, LogConditionRoundTripsWithTruncatedHeights) {
    // The heights are cut toward zero when written, so -12.7 becomes -12, not -13, and 250.9
    // becomes 250. The fraction is lost for good, which is why the checks after the load expect
    // whole numbers.
    ASSERT_TRUE(S().SetHeightMin(-12.7f));
    ASSERT_TRUE(S().SetHeightMax(250.9f));
    ASSERT_TRUE(S().SetTimeInterval(60));
    ASSERT_TRUE(S().SetLogInterval(5));
    S().SetLogFile("/data/logs/日本語.csv");
    S().SetATDataFlg(false);
    S().SetSP_AT(150.25);
    S().SetSP_Start(100.0);
    S().SetSP_Rising(120.5);
    S().SetStopControl(false);
    S().SetLogP(8.5);
    S().SetLogI(233.0);
    S().SetLogD(40.0);
    ASSERT_TRUE(CLog_condition().SaveData(Dir(), "PJ1"));
    // The Japanese part of the path is expected as CP932 bytes, though it is set and read back as
    // UTF-8. The literal is split after \x2F because a hex escape takes in all hex digits that
    // follow, and the "da" of "data" would become part of it.
    EXPECT_EQ(Lines("Log_condition.csv")[1],
              "-12,250,60,5,\x2F" "data/logs/\x93\xFA\x96\x7B\x8C\xEA.csv,0,150.250000,100.000000,120.500000,0,"
              "8.500000,233.000000,40.000000");
    DeleteSettingData();
    ASSERT_TRUE(CLog_condition().LoadData(Dir(), "PJ1"));
    EXPECT_FLOAT_EQ(S().GetHeightMin(), -12.0f);
    EXPECT_FLOAT_EQ(S().GetHeightMax(), 250.0f);
    EXPECT_EQ(S().GetTimeInterval(), 60);
    EXPECT_EQ(S().GetLogInterval(), 5);
    EXPECT_EQ(S().GetLogFile(), "/data/logs/日本語.csv");
    EXPECT_FALSE(S().GetATDataFlg());
    EXPECT_DOUBLE_EQ(S().GetSP_AT(), 150.25);
    EXPECT_DOUBLE_EQ(S().GetSP_Rising(), 120.5);
    EXPECT_FALSE(S().GetStopControl());
    EXPECT_DOUBLE_EQ(S().GetLogP(), 8.5);
}

// The text goes into the file unchanged and value is the flag expected after the load, so
// different spellings of a number can be compared.
struct FlagCase {
    const char* text;
    bool value;
};

class LogConditionFlag : public SettingFiles, public ::testing::WithParamInterface<FlagCase> {};

// Guards against treating any non-zero flag value as true (only 1 is).
TEST_P(LogConditionFlag, OnlyOneIsTrue) {
    const std::string t = GetParam().text;
    // The same text fills the ATDataFlg and StopControl columns, so one load checks both flags.
    // The empty fifth field is LogFile, which may be empty.
    WriteKv("Log_condition.csv", kLogCondHeader, "0,100,1,1,," + t + ",0,0,0," + t + ",0,0,0");
    // Both flags start as the opposite of the expected result, so the test fails if the load
    // leaves them alone.
    S().SetATDataFlg(!GetParam().value);
    S().SetStopControl(!GetParam().value);
    ASSERT_TRUE(CLog_condition().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(S().GetATDataFlg(), GetParam().value);
    EXPECT_EQ(S().GetStopControl(), GetParam().value);
}

// "1.0" is true and "1.5" false, so the whole number is compared with 1; cutting it to an integer
// first would turn 1.5 into 1 and give true. No name generator is passed, as a text with a dot
// could not be used in a test name.
INSTANTIATE_TEST_SUITE_P(Values, LogConditionFlag,
                         ::testing::Values(FlagCase{"1", true}, FlagCase{"0", false}, FlagCase{"2", false},
                                           FlagCase{"1.0", true}, FlagCase{"1.5", false}));

// Guards against a log path with a comma making every save fail (or, written
// bare, shifting every later column): the field is quoted and reads back
// whole, and the values after it keep their columns.
TEST_F(SettingFiles, LogConditionWithACommaInTheLogPathRoundTrips) {
    // The second path holds quotes as well as a comma, so the quotes inside the field must be
    // doubled on writing and undone on reading. The flag and SP_AT are set again in each pass
    // because the delete below drops them, and they show whether the columns after the path have
    // shifted.
    for (const std::string& path : {std::string("/data/a,b.csv"), std::string("\"x\",y.csv")}) {
        S().SetLogFile(path);
        S().SetATDataFlg(true);
        S().SetSP_AT(150.0);
        ASSERT_TRUE(CLog_condition().SaveData(Dir(), "PJ1")) << path;
        DeleteSettingData();
        ASSERT_TRUE(CLog_condition().LoadData(Dir(), "PJ1")) << path;
        EXPECT_EQ(S().GetLogFile(), path);
        EXPECT_TRUE(S().GetATDataFlg());
        EXPECT_DOUBLE_EQ(S().GetSP_AT(), 150.0);
    }
    // The file now holds the last save, the one with "x",y.csv. In the row it stands as
    // """x"",y.csv": one pair of quotes around the field and each inner quote doubled.
    const std::string line = Lines("Log_condition.csv")[1];
    EXPECT_NE(line.find(",\"\"\"x\"\",y.csv\",1,150.000000,"), std::string::npos) << line;
}

// Guards against an empty LogFile failing, or an empty number passing.
TEST_F(SettingFiles, LogConditionEmptyTextIsFineEmptyNumberIsNot) {
    // A non-empty start value, so the empty string read afterwards must have come from the file.
    S().SetLogFile("old");
    WriteKv("Log_condition.csv", kLogCondHeader, "0,100,1,1,,1,0,0,0,1,0,0,0");
    EXPECT_TRUE(CLog_condition().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(S().GetLogFile(), "");
    // This row differs from the one above only in SP_AT, the seventh field, which is now empty.
    WriteKv("Log_condition.csv", kLogCondHeader, "0,100,1,1,,1,,0,0,1,0,0,0");
    EXPECT_FALSE(CLog_condition().LoadData(Dir(), "PJ1"));
}

// Guards against any Sim_condition value (77 columns, three runs) not coming back.
TEST_F(SettingFiles, SimConditionRoundTrips) {
    S().SetGraphPVMin(12.7f);
    S().SetGraphPVMax(300.2f);
    S().SetGraphMVMin(-5.5f);
    S().SetGraphMVMax(95.5f);
    S().SetGraphTimeMin(10.9f);
    S().SetGraphTimeMax(3600.0f);
    S().SetUpperP(500.0f);
    S().SetUpperI(800.0f);
    S().SetUpperD(200.0f);
    S().SetIsDispD(true);
    S().SetIsDispAlpha(true);
    // The current run is reached through P(), the stored and base runs through S(), so both groups
    // of data have to be dropped before the load.
    CSimRun* runs[] = {&P().NowRun(), &S().MemRun(), &S().BasRun()};
    for (int k = 0; k < 3; ++k) {
        SimResult r;
        // Adding k gives each run its own numbers, here 100.5, 101.5 and 102.5. If the columns of
        // one run were read into another, the comparison would fail.
        r.AdjustTime = 100.5f + k;
        r.MVTotalVal = -1.0f;
        r.OverShoot = -10000.0f;
        r.SP0 = 20.0 + k;
        r.SP1 = 100.0 + k;
        r.ChgSPTime = 10.0;
        r.SimP = 5.5 + k;
        r.SimI = 120.0;
        r.SimD = 30.0;
        r.Alpha = 0.5;
        ASSERT_TRUE(runs[k]->SetResult(r));
        ASSERT_TRUE(runs[k]->SetMVUpperLimit(90.0f - k));
        ASSERT_TRUE(runs[k]->SetMVLowerLimit(1.0f + k));
        ASSERT_TRUE(runs[k]->SetSPRampUpVal(5.0f));
        ASSERT_TRUE(runs[k]->SetSPRampDownVal(3.0f));
        ASSERT_TRUE(runs[k]->SetSPRampTmUnit(k));
        ASSERT_TRUE(runs[k]->SetStepVal(-10.0f));
        // Step times are written without decimals, like the graph's PV and time limits, so 100.7
        // and 200.2 come back as 100 and 200. StableRange and StepVal keep their fraction.
        ASSERT_TRUE(runs[k]->SetStepStartTime(100.7f));
        ASSERT_TRUE(runs[k]->SetStepEndTime(200.2f));
        ASSERT_TRUE(runs[k]->SetStableRange(2.5f));
        runs[k]->SetEasySim(true);
        ASSERT_TRUE(runs[k]->SetElectricPower(1000 * (k + 1)));
        ASSERT_TRUE(runs[k]->SetHeatVolumeChg(1.5f));
    }
    ASSERT_TRUE(CSim_condition().SaveData(Dir(), "PJ1"));
    // The 77 columns are the 11 values set first plus 22 for each of the three runs: 10 from
    // SimResult and 12 set one by one, so 11 + 3 * 22 = 77. A field added to a run changes the
    // count by three.
    ASSERT_EQ(CFileCSV::SplitFields(Lines("Sim_condition.csv")[0], ",").size(), 77u);

    DeleteProjectData();
    DeleteSettingData();
    ASSERT_TRUE(CSim_condition().LoadData(Dir(), "PJ1"));
    EXPECT_FLOAT_EQ(S().GetGraphPVMin(), 12.0f);   // "%ld": 12.7 goes to the file as 12
    EXPECT_FLOAT_EQ(S().GetGraphPVMax(), 300.0f);
    EXPECT_FLOAT_EQ(S().GetGraphMVMin(), -5.5f);
    EXPECT_FLOAT_EQ(S().GetGraphTimeMin(), 10.0f);
    EXPECT_FLOAT_EQ(S().GetUpperI(), 800.0f);
    EXPECT_TRUE(S().GetIsDispD());
    EXPECT_TRUE(S().GetIsDispAlpha());
    // The pointers are taken anew and those in runs are not used again, since the objects behind
    // them may be gone after the two delete calls.
    CSimRun* back[] = {&P().NowRun(), &S().MemRun(), &S().BasRun()};
    for (int k = 0; k < 3; ++k) {
        const SimResult& r = back[k]->GetResult();
        EXPECT_FLOAT_EQ(r.AdjustTime, 100.5f + k);
        EXPECT_FLOAT_EQ(r.MVTotalVal, -1.0f);
        EXPECT_FLOAT_EQ(r.OverShoot, -10000.0f);
        EXPECT_DOUBLE_EQ(r.SP1, 100.0 + k);
        EXPECT_DOUBLE_EQ(r.SimP, 5.5 + k);
        EXPECT_DOUBLE_EQ(r.Alpha, 0.5);
        const SimConditions& c = back[k]->GetConditions();
        EXPECT_FLOAT_EQ(c.MVUpperLimit, 90.0f - k);
        EXPECT_FLOAT_EQ(c.MVLowerLimit, 1.0f + k);
        EXPECT_EQ(c.SPRampTmUnit, k);
        EXPECT_FLOAT_EQ(c.StepVal, -10.0f);
        EXPECT_FLOAT_EQ(c.StepStartTime, 100.0f);
        EXPECT_FLOAT_EQ(c.StepEndTime, 200.0f);
        EXPECT_FLOAT_EQ(c.StableRange, 2.5f);
        EXPECT_TRUE(c.EasySim);
        EXPECT_EQ(c.ElectricPower, 1000 * (k + 1));
        EXPECT_FLOAT_EQ(c.HeatVolumeChg, 1.5f);
    }
}

// Replaces one value of a written Sim_condition.csv.
class SimConditionCell : public SettingFiles {
protected:
    // Needs a Sim_condition.csv that was saved before, as it reads rows 0 and 1. It writes the
    // changed row back, so calls add up: a cell stays changed until it is patched again. A key
    // that is not in the header changes nothing and gives no error.
    void Patch(const std::string& key, const std::string& value) {
        const std::vector<std::string> lines = Lines("Sim_condition.csv");
        const std::vector<std::string> keys = CFileCSV::SplitFields(lines[0], ",");
        // The extra field "x" is removed again by pop_back. With it in place the last real value
        // is not at the end of the split text and keeps its entry even when empty.
        std::vector<std::string> values = CFileCSV::SplitFields(lines[1] + ",x", ",");
        values.pop_back();
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) values[i] = value;
        std::string line;
        for (size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
        WriteKv("Sim_condition.csv", lines[0], line);
    }
};

// Guards against the Now run's integer flag and the stored runs' flag being read alike.
TEST_F(SimConditionCell, EasySimIsAnIntegerFlagOnlyForTheCurrentRun) {
    ASSERT_TRUE(CSim_condition().SaveData(Dir(), "PJ1"));
    // The same 2 goes into both runs: the current run takes it as true because it is not zero, the
    // stored run as false because it is not 1.
    Patch("Now_EasySim", "2");
    Patch("Mem_EasySim", "2");
    ASSERT_TRUE(CSim_condition().LoadData(Dir(), "PJ1"));
    EXPECT_TRUE(P().NowRun().GetConditions().EasySim);
    EXPECT_FALSE(S().MemRun().GetConditions().EasySim);
}

// Guards against the setters being skipped for the current run or applied to
// the base run (whose values are stored as they are).
TEST_F(SimConditionCell, CurrentRunGoesThroughSettersBaseRunDirect) {
    ASSERT_TRUE(CSim_condition().SaveData(Dir(), "PJ1"));
    // 150 and 0 are values that the other two runs refuse further down. The base run must accept
    // and keep both as they are.
    Patch("Bas_MVUpperLimit", "150");
    Patch("Bas_SimP", "0");
    ASSERT_TRUE(CSim_condition().LoadData(Dir(), "PJ1"));
    EXPECT_FLOAT_EQ(S().BasRun().GetConditions().MVUpperLimit, 150.0f);
    EXPECT_DOUBLE_EQ(S().BasRun().GetResult().SimP, 0.0);
    // The base cells go back to ordinary values and just one cell is changed before each of the
    // next two loads, so each refusal has a single cause: first the current run's upper limit,
    // then SimP of the stored run.
    Patch("Bas_MVUpperLimit", "100");
    Patch("Bas_SimP", "8");
    Patch("Now_MVUpperLimit", "150");
    EXPECT_FALSE(CSim_condition().LoadData(Dir(), "PJ1"));
    Patch("Now_MVUpperLimit", "100");
    Patch("Mem_SimP", "0");
    EXPECT_FALSE(CSim_condition().LoadData(Dir(), "PJ1"));
}

const std::string kElseHeader =
    "Tr,ktend,Lmax1,Lmax2,ktmax,delta_tmin,delta_tmax,kdelta_t,SearchCoef,TmDivNum,LHys,MVon,MVoff,w1,"
    "Input_Num,Output_Num,Sampling_Width,Language";

// Guards against a wrong Else.csv layout or a lost constant.
TEST_F(SettingFiles, ElseRoundTrips) {
    // Only seven fields are set; the other numbers in the expected row are defaults. Kdelta_t,
    // TmDivNum, Input_Num and Output_Num are written as integers, the remaining numbers with six
    // decimals. A Sampling_Width of 0 is accepted and must survive the load.
    ASSERT_TRUE(P().SetTr(0.2));
    ASSERT_TRUE(P().SetKdelta_t(4));
    ASSERT_TRUE(P().SetTmDivNum(50));
    ASSERT_TRUE(P().SetInput_Num(5));
    ASSERT_TRUE(P().SetOutput_Num(2));
    ASSERT_TRUE(P().SetSampling_Width(0.0));
    S().SetLanguage("English");
    ASSERT_TRUE(CElse().SaveData(Dir(), "PJ1"));
    EXPECT_EQ(Lines("Else.csv"),
              (std::vector<std::string>{kElseHeader,
                                        "0.200000,3.000000,0.100000,0.500000,0.100000,1.000000,100.000000,4,"
                                        "2.000000,50,0.800000,100.000000,0.000000,0.800000,5,2,0.000000,English"}));
    DeleteProjectData();
    DeleteSettingData();
    ASSERT_TRUE(CElse().LoadData(Dir(), "PJ1"));
    EXPECT_DOUBLE_EQ(P().GetTr(), 0.2);
    EXPECT_EQ(P().GetKdelta_t(), 4);
    EXPECT_EQ(P().GetTmDivNum(), 50);
    EXPECT_EQ(P().GetInput_Num(), 5);
    EXPECT_EQ(P().GetOutput_Num(), 2);
    EXPECT_DOUBLE_EQ(P().GetSampling_Width(), 0.0);
    EXPECT_EQ(S().GetLanguage(), "English");
}

// The numbers are kept as text because they are pasted into the data row as they stand.
struct ElseCase {
    const char* name;
    const char* kdelta;
    const char* tmDiv;
    const char* inputNum;
    const char* outputNum;
    const char* language;
    bool accepted;
};

class ElseValues : public SettingFiles, public ::testing::WithParamInterface<ElseCase> {};

// Guards against the direct ranges of the model orders and search constants,
// and against an empty language.
TEST_P(ElseValues, DirectRangesAndLanguage) {
    const ElseCase& c = GetParam();
    // The first piece is made a std::string so that + joins text; two plain character pointers
    // could not be added. The fixed columns hold values that load, leaving the five fields of the
    // case to decide.
    WriteKv("Else.csv", kElseHeader,
            std::string("0.1,3,0.1,0.5,0.1,1,100,") + c.kdelta + ",2," + c.tmDiv + ",0.8,100,0,0.8," + c.inputNum +
                "," + c.outputNum + ",10," + c.language);
    EXPECT_EQ(CElse().LoadData(Dir(), "PJ1"), c.accepted);
}

// The first two cases sit on the limits: Kdelta_t 2 to 10, TmDivNum 1 to 100, and both model
// orders 2 to 5. Each numeric refusal then puts one field a single step outside and leaves the
// others inside. Unlike TC_Type and LogFile, an empty language is refused.
INSTANTIATE_TEST_SUITE_P(Values, ElseValues,
                         ::testing::Values(ElseCase{"Upper", "10", "100", "5", "5", "Japanese", true},
                                           ElseCase{"Lower", "2", "1", "2", "2", "Japanese", true},
                                           ElseCase{"Kdelta1", "1", "10", "3", "3", "Japanese", false},
                                           ElseCase{"Kdelta11", "11", "10", "3", "3", "Japanese", false},
                                           ElseCase{"TmDiv0", "10", "0", "3", "3", "Japanese", false},
                                           ElseCase{"TmDiv101", "10", "101", "3", "3", "Japanese", false},
                                           ElseCase{"Input1", "10", "10", "1", "3", "Japanese", false},
                                           ElseCase{"Input6", "10", "10", "6", "3", "Japanese", false},
                                           ElseCase{"Output1", "10", "10", "3", "1", "Japanese", false},
                                           ElseCase{"Output6", "10", "10", "3", "6", "Japanese", false},
                                           ElseCase{"EmptyLanguage", "10", "10", "3", "3", "", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Guards against the start-up path being built wrongly (doubled or missing separator).
TEST_F(SettingFiles, AppConfigIsReadFromAGivenPath) {
    // Written with PathOf, not ProjectPath, and read through LoadFromPath, which gets the complete
    // path and no directory or project name. Chinese and 3 are checked because they come from this
    // row.
    WriteBytes(PathOf("Else.csv"), kElseHeader + "\r\n0.1,3,0.1,0.5,0.1,1,100,3,2,10,0.8,100,0,0.8,3,3,10,Chinese\r\n");
    ASSERT_TRUE(CElse().LoadFromPath(PathOf("Else.csv")));
    EXPECT_EQ(S().GetLanguage(), "Chinese");
    EXPECT_EQ(P().GetKdelta_t(), 3);
}

// Guards against exists answering for the wrong name.
TEST_F(SettingFiles, ExistsLooksForThePrefixedName) {
    // Asked before the save as well, so the later true is due to the file just written. The last
    // two checks change one thing each: the project name, then the kind of file.
    EXPECT_FALSE(CSet::Exists(Dir(), "PJ1"));
    ASSERT_TRUE(CSet().SaveData(Dir(), "PJ1"));
    EXPECT_TRUE(CSet::Exists(Dir(), "PJ1"));
    EXPECT_FALSE(CSet::Exists(Dir(), "PJ2"));
    EXPECT_FALSE(CElse::Exists(Dir(), "PJ1"));
}

}  // namespace
