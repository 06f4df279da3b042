/*
 * Checks that a project's CSV files are written with exact text and read back into the same stored
 * values. The usual path is to fill the in-memory series or settings, save them, compare the raw
 * lines with literals, empty the stores, load the file and compare the values. Emptying the stores
 * in between matters, because a load that did nothing would otherwise still find the right
 * numbers. The failure tests run the other way: they write a malformed file over prefilled data
 * and check whether the load resets that data or leaves it alone. The log tests drive a writer
 * that has to be opened before lines are added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/CsvFormat.h"
#include "files/SeriesFiles.h"
#include "tests/files/FilesFixture.h"

namespace {

// Shared base for the file tests: one helper reads a written file back as lines, the other puts
// recognisable rows into a series.
class SeriesFiles : public FilesTest {
protected:
    // Splits a project file strictly at CRLF. A last piece without CRLF gets a visible marker, so
    // a file with bare LF or a cut-off last line cannot equal the expected lines. An empty file
    // gives an empty vector.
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
            pos = end + 2;
        }
        return out;
    }
    // Row i gets Time i/2, PV base + i/3, MV cycling through 0 to 60 and SP base + 100, so swapped
    // columns or shifted rows show up. The thirds have no finite decimal form and so expose the
    // number of decimals kept. An ASSERT that fails here ends this helper, not the test that
    // called it.
    void Fill(CSeriesTable& t, long n, double base) {
        for (long i = 0; i < n; ++i)
            ASSERT_TRUE(t.SetRow(i, {i * 0.5, base + i / 3.0, i % 7 * 10.0, base + 100.0}));
        // Rows and count are stored separately; without this call the rows are set but the series
        // does not report them.
        ASSERT_TRUE(t.SetCount(n));
    }
};

// Guards against the disk column order (Time, SP, PV, MV) being mixed up with
// the memory order (Time, PV, MV, SP), or a wrong number format.
TEST_F(SeriesFiles, Data1LinesAreTimeSpPvMvWithSixDecimals) {
    // The four values differ, so a swapped column cannot go unnoticed: memory order 1.5, 20.25,
    // 33, 100 has to come out as 1.5, 100, 20.25, 33.
    ASSERT_TRUE(P().Data1().SetRow(0, {1.5, 20.25, 33.0, 100.0}));
    ASSERT_TRUE(P().Data1().SetCount(1));
    ASSERT_TRUE(CData1().SaveData(Dir(), "PJ1"));
    EXPECT_EQ(Lines("Data1.csv"), (std::vector<std::string>{"H,I,J,K", "1.500000,100.000000,20.250000,33.000000"}));
}

// Guards against Data2's PV losing its fifteen decimals.
TEST_F(SeriesFiles, Data2PvHasFifteenDecimals) {
    ASSERT_TRUE(P().Data2().SetRow(0, {2.0, 1.0 / 3.0, 50.0, 80.0}));
    ASSERT_TRUE(P().Data2().SetCount(1));
    ASSERT_TRUE(CData2().SaveData(Dir(), "PJ1"));
    EXPECT_EQ(Lines("Data2.csv")[1], "2.000000,80.000000,0.333333333333333,50.000000");
}

// Guards against any row, count or column of Data1/2/3 not coming back.
TEST_F(SeriesFiles, DataFilesRoundTrip) {
    Fill(P().Data1(), 500, 20.0);
    Fill(P().Data2(), 120, 30.0);
    // Data3 gets rows but no count. Its writer goes by the count of Data2, so the 120 rows here
    // have to match the 120 filled above.
    for (long i = 0; i < 120; ++i) ASSERT_TRUE(P().Data3().SetRow(i, {i * 2.0, 25.0 + i, 5.0, 60.0}));
    ASSERT_TRUE(CData1().SaveData(Dir(), "PJ1"));
    ASSERT_TRUE(CData2().SaveData(Dir(), "PJ1"));
    ASSERT_TRUE(CData3().SaveData(Dir(), "PJ1"));
    EXPECT_EQ(Lines("Data3.csv").size(), 121u);   // as many lines as Data2 has

    // From here on the values can come only from the files.
    DeleteProjectData();
    ASSERT_TRUE(CData1().LoadData(Dir(), "PJ1"));
    ASSERT_TRUE(CData2().LoadData(Dir(), "PJ1"));
    ASSERT_TRUE(CData3().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(P().Data1().GetCount(), 500);
    EXPECT_EQ(P().Data2().GetCount(), 120);
    EXPECT_EQ(P().Data3().GetCount(), 0);   // Data3 keeps no count
    SeriesRow r;
    ASSERT_TRUE(P().Data1().GetRow(499, r));
    EXPECT_DOUBLE_EQ(r.Time, 249.5);
    // Data1 writes PV with six decimals, so rounding costs up to 0.0000005; an exact comparison
    // would fail for a third such as 499/3.
    EXPECT_NEAR(r.PV, 20.0 + 499 / 3.0, 1e-6);
    EXPECT_DOUBLE_EQ(r.MV, 499 % 7 * 10.0);
    EXPECT_DOUBLE_EQ(r.SP, 120.0);
    ASSERT_TRUE(P().Data2().GetRow(100, r));
    // Data2 writes fifteen decimals, which allows a far tighter bound than the one for Data1. With
    // six decimals this check would fail.
    EXPECT_NEAR(r.PV, 30.0 + 100 / 3.0, 1e-13);
    ASSERT_TRUE(P().Data3().GetRow(119, r));
    EXPECT_DOUBLE_EQ(r.Time, 238.0);
    EXPECT_DOUBLE_EQ(r.PV, 144.0);
}

// Guards against creating empty Data2/Data3 files, or not writing Data1 at all,
// and against the header-only Data1 being unreadable.
TEST_F(SeriesFiles, EmptySeriesWriteRules) {
    ASSERT_TRUE(CData1().SaveData(Dir(), "PJ1"));
    ASSERT_TRUE(CData2().SaveData(Dir(), "PJ1"));
    ASSERT_TRUE(CData3().SaveData(Dir(), "PJ1"));
    EXPECT_EQ(Lines("Data1.csv"), (std::vector<std::string>{"H,I,J,K"}));
    EXPECT_FALSE(CData2::Exists(Dir(), "PJ1"));
    EXPECT_FALSE(CData3::Exists(Dir(), "PJ1"));
    // Three rows are put in first, so the count of 0 after loading has to come from the
    // header-only file and not from a series that was empty anyway.
    Fill(P().Data1(), 3, 1.0);
    ASSERT_TRUE(CData1().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(P().Data1().GetCount(), 0);
}

// Guards against a 60001st line overrunning the table or leaving a half-read series.
TEST_F(SeriesFiles, Data1With60001LinesFailsAndLeavesTheSeriesEmpty) {
    std::string text = "H,I,J,K\r\n";
    // The loop writes one line more than the 60000 the table holds, so the load meets the overflow
    // only after 60000 good rows.
    for (int i = 0; i < 60001; ++i) text += std::to_string(i) + ",1,2,3\r\n";
    WriteBytes(ProjectPath("Data1.csv"), text);
    Fill(P().Data1(), 10, 5.0);
    EXPECT_FALSE(CData1().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(P().Data1().GetCount(), 0);
    SeriesRow r;
    // GetRow succeeds although the count is 0, so it is not limited by the count. That makes it
    // possible to see that the old rows were cleared too: row 5 held 5 + 5/3 before the load.
    ASSERT_TRUE(P().Data1().GetRow(5, r));
    EXPECT_EQ(r.PV, 0.0);
}

// The text is written to Data2.csv byte for byte, header included.
struct BadDataCase {
    const char* name;
    std::string text;
};

// Takes the file helpers from SeriesFiles and adds the malformed text as the test parameter.
class BadData2 : public SeriesFiles, public ::testing::WithParamInterface<BadDataCase> {};

// Guards against a malformed Data2.csv being half-loaded: it fails and the series is reset.
TEST_P(BadData2, FailsAndResets) {
    WriteBytes(ProjectPath("Data2.csv"), GetParam().text);
    Fill(P().Data2(), 10, 5.0);
    EXPECT_FALSE(CData2().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(P().Data2().GetCount(), 0);
    SeriesRow r;
    ASSERT_TRUE(P().Data2().GetRow(0, r));
    // The first data line of these files is whole and has 4 in its MV column, so a 0 here shows
    // that the row read before the bad line did not stay behind.
    EXPECT_EQ(r.MV, 0.0);
}

// The header and first data line are good in these cases and the fault comes in the second, so the
// load has to undo work and not merely refuse to start.
INSTANTIATE_TEST_SUITE_P(Files, BadData2,
                         ::testing::Values(BadDataCase{"EmptyCell", "L,M,N,O\n1,2,3,4\n2,,3,4\n"},
                                           BadDataCase{"ShortRow", "L,M,N,O\n1,2,3,4\n2,3\n"},
                                           BadDataCase{"BlankLine", "L,M,N,O\n1,2,3,4\n\n2,3,4,5\n"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Guards against failing without a trace of what is wrong (header absent) and
// against touching the series when nothing was read.
TEST_F(SeriesFiles, MissingHeaderFailsWithoutTouchingTheSeries) {
    // Data2 expects the header L,M,N,O. With no such line the load stops before it reaches any
    // row, which is why the ten old rows stay, unlike in the malformed-row cases where the series
    // is reset.
    WriteBytes(ProjectPath("Data2.csv"), "A,B,C,D\n1,2,3,4\n");
    Fill(P().Data2(), 10, 5.0);
    EXPECT_FALSE(CData2().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(P().Data2().GetCount(), 10);
}

// Guards against the shorter runs' gaps being filled with zeros or shifting
// columns, and against their counts being lost.
TEST_F(SeriesFiles, SimDataRoundTripsRunsOfDifferentLengths) {
    for (long i = 0; i < 5; ++i) ASSERT_TRUE(P().NowRun().SetRow(i, {i * 1.0, 20.0 + i, 50.0, 100.0}));
    ASSERT_TRUE(P().NowRun().SetCount(5));
    // Mem gets three points against five for Now, and Bas stays empty, which covers a full, a
    // shorter and an absent run in one file.
    for (long i = 0; i < 3; ++i) ASSERT_TRUE(S().MemRun().SetRow(i, {i * 2.0, 30.0 + i, 40.0, 90.0}));
    ASSERT_TRUE(S().MemRun().SetCount(3));
    ASSERT_TRUE(CSim_data().SaveData(Dir(), "PJ1"));
    const std::vector<std::string> lines = Lines("Sim_data.csv");
    // One header plus five rows: the longest run sets the number of lines.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "Now_Time,Now_SP,Now_PV,Now_MV,Mem_Time,Mem_SP,Mem_PV,Mem_MV,Bas_Time,Bas_SP,Bas_PV,Bas_MV");
    // This is the fourth point, at time 3. Mem ended after its third point and Bas has none, so
    // their eight cells are empty but their commas remain, which keeps the columns in place.
    EXPECT_EQ(lines[4], "3.000000,100.000000,23.000000,50.000000,,,,,,,,");

    // The runs are spread over project and setting data, so both have to be cleared before the
    // load can prove anything.
    DeleteProjectData();
    DeleteSettingData();
    ASSERT_TRUE(CSim_data().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(P().NowRun().GetCount(), 5);
    EXPECT_EQ(S().MemRun().GetCount(), 3);
    EXPECT_EQ(S().BasRun().GetCount(), 0);
    SeriesRow r;
    ASSERT_TRUE(S().MemRun().GetRow(2, r));
    EXPECT_DOUBLE_EQ(r.Time, 4.0);
    EXPECT_DOUBLE_EQ(r.PV, 32.0);
    EXPECT_DOUBLE_EQ(r.SP, 90.0);
    ASSERT_TRUE(P().NowRun().GetRow(4, r));
    EXPECT_DOUBLE_EQ(r.PV, 24.0);
}

// Guards against a run that resumes after its end, or a half-empty point,
// being accepted; the three series are reset.
TEST_F(SeriesFiles, SimDataWithAGapOrHalfPointFailsAndResetsAllRuns) {
    const std::string header =
        "Now_Time,Now_SP,Now_PV,Now_MV,Mem_Time,Mem_SP,Mem_PV,Mem_MV,Bas_Time,Bas_SP,Bas_PV,Bas_MV\n";
    // In the first body Mem has a point, then an empty one, then a point again; in the second its
    // only point lacks the SP cell. The Now columns are complete in both, yet that run has to be
    // reset as well.
    for (const std::string& body : {std::string("1,2,3,4,1,2,3,4,,,,\n2,2,3,4,,,,,,,,\n3,2,3,4,1,2,3,4,,,,\n"),
                                    std::string("1,2,3,4,1,,3,4,,,,\n")}) {
        WriteBytes(ProjectPath("Sim_data.csv"), header + body);
        // The counts are set to 7 beforehand so that a reset is visible. Bas has no points in
        // either file, so its 0 shows that the reset reaches a run the file says nothing about.
        ASSERT_TRUE(P().NowRun().SetCount(7));
        ASSERT_TRUE(S().BasRun().SetCount(7));
        EXPECT_FALSE(CSim_data().LoadData(Dir(), "PJ1"));
        EXPECT_EQ(P().NowRun().GetCount(), 0);
        EXPECT_EQ(S().BasRun().GetCount(), 0);
    }
}

// Guards against a model field being lost, mis-ordered or mis-formatted.
TEST_F(SeriesFiles, ModelRoundTrips) {
    ModelCoefficients m;
    m.A = {1.25, -0.5, 0.125, 0.0, 0.0};
    m.B = {0.01, 0.02, 0.0, 0.0, 0.0};
    m.C = 0.375;
    P().SetModelCoefficients(m);
    ASSERT_TRUE(P().SetD(12.0));
    ASSERT_TRUE(P().SetE(0, "WMGain"));
    ASSERT_TRUE(P().SetE(1, "WMError"));
    // At fifteen decimals this value prints as 123.456789012344998, more digits than a double
    // holds exactly; reading that text gives the value back.
    P().SetF(123.456789012345);
    P().SetG(45.5);
    ASSERT_TRUE(P().SetDelta_t(2.5));
    ASSERT_TRUE(P().SetOffset(20.0f));
    ASSERT_TRUE(P().SetLag_Low(1.0));
    ASSERT_TRUE(P().SetLag_High(200.0));
    ASSERT_TRUE(P().SetErr_Average_Limit(5.0));
    P().SetModel_Create_Start(100);
    P().SetModel_Create_End(900);
    P().SetModel_Create_Max(1200);
    ASSERT_TRUE(P().SetModel_Range_Start(150));
    ASSERT_TRUE(P().SetModel_Range_End(1000));
    P().SetErr_Average(0.75);
    // The chart-range setters check each other, so each maximum goes in before its minimum. The
    // fractions .9 and .5 are there to show that the file keeps whole numbers only.
    ASSERT_TRUE(S().SetPV_Range_Max(300.9f));
    ASSERT_TRUE(S().SetPV_Range_Min(20.5f));
    ASSERT_TRUE(S().SetTime_Range_Max(1200.0f));
    ASSERT_TRUE(S().SetTime_Range_Min(100.0f));
    ASSERT_TRUE(CModel().SaveData(Dir(), "PJ1"));
    const std::vector<std::string> lines = Lines("Model.csv");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "A,B,C,D,E,F,G,Delta_t,Offset,Lag_Low,Lag_High,Err_Average_Limit,Model_Range_Start,Model_Range_End,"
              "Model_Create_Start,Model_Create_End,Model_Create_Max,Err_Average,PV_Range_Min,PV_Range_Max,"
              "Time_Range_Min,Time_Range_Max");
    // Coefficients are joined by spaces inside one cell. The E cell joins five slots the same way,
    // so three empty slots leave three trailing spaces after WMError. The PV range 20.5 to 300.9
    // is cut to 20 and 300, not rounded to 301.
    EXPECT_EQ(lines[1],
              "1.250000000000000 -0.500000000000000 0.125000000000000 0.000000000000000 0.000000000000000,"
              "0.010000000000000 0.020000000000000 0.000000000000000 0.000000000000000 0.000000000000000,"
              "0.375000000000000,12.000000,WMGain WMError   ,123.456789012344998,45.500000000000000,"
              "2.500000000000000,20.000000,1.000000,200.000000,5.000000,150,1000,100,900,1200,0.750000,20,300,100,1200");

    DeleteProjectData();
    DeleteSettingData();
    ASSERT_TRUE(CModel().LoadData(Dir(), "PJ1"));
    const ModelCoefficients back = P().GetModelCoefficients();
    EXPECT_EQ(back.A, m.A);
    EXPECT_EQ(back.B, m.B);
    EXPECT_EQ(back.C, m.C);
    EXPECT_DOUBLE_EQ(P().GetD(), 12.0);
    EXPECT_EQ(P().GetE(0), "WMGain");
    EXPECT_EQ(P().GetE(1), "WMError");
    // The trailing spaces of the E cell have to read back as empty slots, not as codes.
    EXPECT_EQ(P().GetE(2), "");
    EXPECT_DOUBLE_EQ(P().GetF(), 123.456789012345);
    EXPECT_DOUBLE_EQ(P().GetG(), 45.5);
    EXPECT_DOUBLE_EQ(P().GetDelta_t(), 2.5);
    EXPECT_FLOAT_EQ(P().GetOffset(), 20.0f);
    EXPECT_DOUBLE_EQ(P().GetLag_High(), 200.0);
    EXPECT_EQ(P().GetModel_Create_Start(), 100);
    EXPECT_EQ(P().GetModel_Create_End(), 900);
    EXPECT_EQ(P().GetModel_Create_Max(), 1200);
    EXPECT_EQ(P().GetModel_Range_Start(), 150);
    EXPECT_EQ(P().GetModel_Range_End(), 1000);
    EXPECT_DOUBLE_EQ(P().GetErr_Average(), 0.75);
    // The fractions were lost on writing, so the range returns as 20 to 300 and not as the 20.5 to
    // 300.9 that was set.
    EXPECT_FLOAT_EQ(S().GetPV_Range_Min(), 20.0f);
    EXPECT_FLOAT_EQ(S().GetPV_Range_Max(), 300.0f);
    EXPECT_FLOAT_EQ(S().GetTime_Range_Min(), 100.0f);
    EXPECT_FLOAT_EQ(S().GetTime_Range_Max(), 1200.0f);
}

// Guards against a Model.csv written from a fresh store being unreadable: the
// chart-range setters check each other, and 0/0 means "not set".
TEST_F(SeriesFiles, ModelWithDefaultsRoundTrips) {
    ASSERT_TRUE(CModel().SaveData(Dir(), "PJ1"));
    DeleteProjectData();
    DeleteSettingData();
    // The tests that break a single cell build on this: because an untouched default file loads, a
    // failure there can be put down to the changed cell.
    EXPECT_TRUE(CModel().LoadData(Dir(), "PJ1"));
}

// Adds a way to change one cell of a saved Model.csv, so that a test can break a single value in
// an otherwise good file.
class ModelCells : public SeriesFiles {
protected:
    // Finds the column by its header name and rewrites the file with CRLF line ends. Model.csv has
    // to be saved first. A key that is not in the header changes nothing and raises no error, and
    // a value must not contain a comma, since that would shift the columns after it.
    void Patch(const std::string& key, const std::string& value) {
        const std::vector<std::string> lines = Lines("Model.csv");
        const std::vector<std::string> keys = CFileCSV::SplitFields(lines[0], ",");
        // The added x stands behind the last real cell, so an empty last cell is split like an
        // inner one; the x is then removed again.
        std::vector<std::string> values = CFileCSV::SplitFields(lines[1] + ",x", ",");
        values.pop_back();
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) values[i] = value;
        std::string line;
        for (size_t i = 0; i < values.size(); ++i) line += (i ? "," : "") + values[i];
        WriteBytes(ProjectPath("Model.csv"), lines[0] + "\r\n" + line + "\r\n");
    }
};

// Guards against a short A field zeroing the rest of the record, or a long
// one overrunning it.
TEST_F(ModelCells, CoefficientFieldsOfOtherLengths) {
    ASSERT_TRUE(CModel().SaveData(Dir(), "PJ1"));
    Patch("A", "1 2");
    Patch("B", "1 2 3 4 5 6 7");
    ModelCoefficients m;
    // The nines are set after saving, so they exist only in memory. That they show up in A after
    // the load proves that positions missing from the file keep their stored value: "1 2" gives 1,
    // 2, 9, 9, 9. For B the sixth and seventh numbers are dropped.
    m.A = {9, 9, 9, 9, 9};
    P().SetModelCoefficients(m);
    ASSERT_TRUE(CModel().LoadData(Dir(), "PJ1"));
    const ModelCoefficients back = P().GetModelCoefficients();
    EXPECT_EQ(back.A, (std::array<double, 5>{1, 2, 9, 9, 9}));
    EXPECT_EQ(back.B, (std::array<double, 5>{1, 2, 3, 4, 5}));
}

// Guards against values refused by the store being accepted from a file.
TEST_F(ModelCells, RefusedValuesFailTheRead) {
    ASSERT_TRUE(CModel().SaveData(Dir(), "PJ1"));
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"D", "-1"}, {"Lag_Low", "101"}, {"Model_Range_Start", "5"}, {"PV_Range_Min", "50"},
             {"Delta_t", ""}}) {
        SCOPED_TRACE(key);
        // Saving again in each round removes the cell changed in the round before, so the cases do
        // not add up.
        ASSERT_TRUE(CModel().SaveData(Dir(), "PJ1"));
        Patch(key, value);
        // The second change is made on top of the first, giving a minimum of 50 above a maximum of
        // 40. The maximum has to be written too, because a default of 0/0 counts as not set.
        if (key == "PV_Range_Min") Patch("PV_Range_Max", "40");
        EXPECT_FALSE(CModel().LoadData(Dir(), "PJ1"));
    }
}

// Guards against a model with non-finite numbers being loaded: it would
// simulate and print nothing but NaN and infinity. A refused coefficient
// leaves the stored model as it was.
TEST_F(ModelCells, NonFiniteNumbersFailTheRead) {
    ModelCoefficients before;
    before.A = {0.5, 0, 0, 0, 0};
    before.B = {0.25, 0, 0, 0, 0};
    before.C = 1.0;
    // Bad numbers also stand behind good ones, as in "0.1 0.2 inf", and 1e999 is an ordinary
    // decimal that becomes infinite only because it exceeds the range of a double.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"A", "nan 0.1"}, {"A", "0.1 0.2 inf"}, {"B", "-inf"}, {"C", "nan"}, {"C", "1e999"}, {"F", "inf"},
             {"G", "nan"}, {"Err_Average", "-infinity"}}) {
        SCOPED_TRACE(key + "=" + value);
        // Restores the known model in each round, so that a coefficient left by an earlier case
        // cannot hide or cause a failure.
        P().SetModelCoefficients(before);
        ASSERT_TRUE(CModel().SaveData(Dir(), "PJ1"));
        Patch(key, value);
        EXPECT_FALSE(CModel().LoadData(Dir(), "PJ1"));
        const ModelCoefficients after = P().GetModelCoefficients();
        for (double v : after.A) EXPECT_TRUE(std::isfinite(v));
        for (double v : after.B) EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(std::isfinite(after.C));
        // For "0.1 0.2 inf" the first two numbers are valid, but A has to stay at 0.5, 0, 0, 0, 0:
        // coefficients are taken over together or not at all. For the other keys the checks ask
        // only for finite values.
        if (key == "A" || key == "B" || key == "C") {
            EXPECT_EQ(after.A, before.A);
        }
        EXPECT_TRUE(std::isfinite(P().GetF()));
        EXPECT_TRUE(std::isfinite(P().GetG()));
        EXPECT_TRUE(std::isfinite(P().GetErr_Average()));
    }
}

// Guards against result codes moving between slots or surviving from before.
TEST_F(ModelCells, ResultCodesFillSlotsInOrder) {
    ASSERT_TRUE(CModel().SaveData(Dir(), "PJ1"));
    Patch("E", "EMUnstable");
    // The slots are filled after saving, so "old" is in memory but not in the file. One code in
    // the file has to replace slot 0 and also empty slots 1 to 4.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(P().SetE(i, "old"));
    ASSERT_TRUE(CModel().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(P().GetE(0), "EMUnstable");
    for (int i = 1; i < 5; ++i) EXPECT_EQ(P().GetE(i), "");
}

// One value, the input type that selects its format, and the text expected for it.
struct SpPvCase {
    int sensor;
    double value;
    const char* text;
};

class SpPvFormat : public ::testing::TestWithParam<SpPvCase> {};

// Guards against rounding integer input types half-to-even or toward zero.
TEST_P(SpPvFormat, ByInputType) {
    EXPECT_EQ(FormatSpPv(GetParam().value, GetParam().sensor), GetParam().text);
}

// Types 5 and 25 print whole numbers with halves away from zero: 12.5 gives 13, where half-to-even
// would give 12, and -0.5 gives -1. Types 1 and 14 keep one decimal, and there 12.25 gives 12.2. A
// value too large for a 32-bit integer, such as 1e30, is held at 2147483647.
INSTANTIATE_TEST_SUITE_P(Values, SpPvFormat,
                         ::testing::Values(SpPvCase{5, 99.5, "100"}, SpPvCase{5, -0.5, "-1"},
                                           SpPvCase{5, 99.4, "99"}, SpPvCase{5, -1.49, "-1"},
                                           SpPvCase{1, 99.5, "99.5"}, SpPvCase{1, -0.5, "-0.5"},
                                           SpPvCase{14, 12.25, "12.2"}, SpPvCase{25, 12.5, "13"},
                                           SpPvCase{5, 1e30, "2147483647"}));

// Guards against the project writer's log differing from what the import
// reproduces (empty Date, the stored time text, SP/PV formats).
TEST_F(SeriesFiles, LogDataWriterOutputReimportsUnchanged) {
    // Input type 1 prints SP and PV with one decimal; a whole-number type would lose the fractions
    // checked below.
    ASSERT_TRUE(S().SetSensor_Type(1));
    CLogSeries& log = P().LogData();
    // SetRecord takes PV, MV, SP after the time, while the file line has SP, PV, MV, so 100.5, 0,
    // 100 is written as 100.0,100.5,0.0.
    ASSERT_TRUE(log.SetRecord(0, "23:59:58.50", 100.5, 0.0, 100.0));
    ASSERT_TRUE(log.SetRecord(1, "24:00:01.00", 101.25, 55.5, 150.0));
    ASSERT_TRUE(log.SetCount(2));
    ASSERT_TRUE(CLog_Data().SaveData(Dir(), "PJ1"));
    EXPECT_EQ(Lines("Log_data.csv"), (std::vector<std::string>{"Date,Time,SP,PV,MV", ",23:59:58.50,100.0,100.5,0.0",
                                                               ",24:00:01.00,150.0,101.2,55.5"}));
    DeleteProjectData();
    LogImportResult info;
    ASSERT_TRUE(CLog_Data().LoadData(Dir(), "PJ1", &info));
    EXPECT_EQ(info.layout, 1);
    ASSERT_EQ(P().LogData().GetCount(), 2);
    LogRecord r;
    ASSERT_TRUE(P().LogData().GetRecord(1, r));
    EXPECT_EQ(r.TimeText(), "24:00:01.00");
    // 101.25 was written as 101.2, so the shorter value is what comes back; the second decimal is
    // gone for good.
    EXPECT_DOUBLE_EQ(r.PV, 101.2);
    EXPECT_DOUBLE_EQ(r.MV, 55.5);
    EXPECT_DOUBLE_EQ(r.SP, 150.0);
}

// Guards against the log writer losing the header, buffering lines until the
// end of the run, or writing after close.
TEST_F(SeriesFiles, LogWriterAppendsLinesWithOneHeader) {
    CLog_AT log;
    EXPECT_FALSE(log.SaveData("2024/05/01", "09:05:03.04", 1, 2, 3));   // not open
    ASSERT_TRUE(log.SaveOpenDt(Dir(), "PJ1"));
    // Opening writes no header yet; it arrives together with the first data line.
    EXPECT_EQ(ReadBytes(ProjectPath("Log_data.csv")), "");
    ASSERT_TRUE(log.SaveData("2024/05/01", "09:05:03.04", 25.4, 12.34, 100.0));
    // The file is read while the writer is still open, so this passes only if the line has already
    // left the writer's buffer. The call takes PV, MV, SP: 25.4 becomes 25, 12.34 becomes 12.3,
    // and SP 100 moves to the front.
    EXPECT_EQ(Lines("Log_data.csv"),
              (std::vector<std::string>{"Date,Time,SP,PV,MV", "2024/05/01,09:05:03.04,100,25,12.3"}));
    ASSERT_TRUE(log.SaveData("2024/05/01", "09:05:04.04", 25.6, -1.0, 100.0));
    ASSERT_TRUE(log.SaveClose());
    EXPECT_FALSE(log.SaveData("2024/05/01", "09:05:05.04", 1, 2, 3));
    // Header plus two lines: the call refused after closing added nothing.
    EXPECT_EQ(Lines("Log_data.csv").size(), 3u);

    CLog_AT at;
    ASSERT_TRUE(at.SaveOpenAt(Dir(), "PJ1"));
    ASSERT_TRUE(at.SaveData("2024/05/01", "08:00:00.00", 20.0, 100.0, 150.0));
    ASSERT_TRUE(at.SaveClose());
    EXPECT_TRUE(CLog_AT::Exists(Dir(), "PJ1"));
    CLogSeries series;
    LogImportResult info;
    // This load fills the series passed by the caller, not the project's log.
    ASSERT_TRUE(at.LoadData(Dir(), "PJ1", series, &info));
    EXPECT_EQ(series.GetCount(), 1);
}

// Guards against the lines a writer appends by itself differing from those SaveData writes.
TEST_F(SeriesFiles, LogLineTextsAreWhatSaveDataWrites) {
    CLog_AT log;
    ASSERT_TRUE(log.SaveOpenDt(Dir(), "PJ1"));
    ASSERT_TRUE(log.SaveData("2024/05/01", "09:05:03.04", 25.4, 12.34, 100.0));
    ASSERT_TRUE(log.SaveData("2024/05/01", "09:05:04.04", -3.6, -1.0, 99.5));
    ASSERT_TRUE(log.SaveClose());
    // Whole bytes are compared, so the header, the CRLF ends and the order of the lines have to
    // agree as well.
    EXPECT_EQ(ReadBytes(ProjectPath("Log_data.csv")),
              CLog_AT::HeaderLine() + CLog_AT::DataLine("2024/05/01", "09:05:03.04", 25.4, 12.34, 100.0) +
                  CLog_AT::DataLine("2024/05/01", "09:05:04.04", -3.6, -1.0, 99.5));
    // The comparison above would still hold if both ways of building a line changed together; this
    // literal pins the text itself.
    EXPECT_EQ(CLog_AT::DataLine("2024/05/01", "09:05:03.04", 25.4, 12.34, 100.0),
              "2024/05/01,09:05:03.04,100,25,12.3\r\n");
}

// Guards against reopening keeping the previous run's lines.
TEST_F(SeriesFiles, LogWriterOpenTruncates) {
    CLog_AT log;
    ASSERT_TRUE(log.SaveOpenDt(Dir(), "PJ1"));
    ASSERT_TRUE(log.SaveData("d", "00:00:01.00", 1, 2, 3));
    ASSERT_TRUE(log.SaveClose());
    // The same object is opened a second time, so the header has to be written anew as well as the
    // old line dropped.
    ASSERT_TRUE(log.SaveOpenDt(Dir(), "PJ1"));
    ASSERT_TRUE(log.SaveData("d", "00:00:02.00", 1, 2, 3));
    ASSERT_TRUE(log.SaveClose());
    EXPECT_EQ(Lines("Log_data.csv"), (std::vector<std::string>{"Date,Time,SP,PV,MV", "d,00:00:02.00,3,1,2.0"}));
}

}  // namespace
