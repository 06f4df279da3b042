// A full project written by the file writers, compared byte for byte with a
// checked-in project written by the same writers before any speed work
// (tests/data/project/golden). Every series is long enough to cross any
// write buffer, and the values cover the formats' corners: ties of "%.1f",
// the rounding of integer SP and PV, negative zero, long integers, fifteen
// decimals, times past midnight, a CP932 text and a comma that needs quotes.
//
// After an intended change of a format, VARNEX_GOLDEN_OUT=<folder> makes the
// first test copy the files it wrote there.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/ProjectArchive.h"
#include "files/project/ProjectLoad.h"
#include "files/project/ProjectPaths.h"
#include "files/project/TabDlg.h"
#include "tests/project/ProjectFixture.h"

namespace {

using namespace varnex::project;

constexpr const char* kPrefix = "Gold";

std::string GoldenFolder() {
    const char* root = std::getenv("VARNEX_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/project/golden";
}

SimResult Result(double sp0, double sp1, double chg, double p, double i, double d, double alpha, float adjust,
                 float total, float over) {
    SimResult r;
    r.AdjustTime = adjust;
    r.MVTotalVal = total;
    r.OverShoot = over;
    r.SP0 = sp0;
    r.SP1 = sp1;
    r.ChgSPTime = chg;
    r.SimP = p;
    r.SimI = i;
    r.SimD = d;
    r.Alpha = alpha;
    return r;
}

// Every value comes from +, -, * and / on exact inputs, so the store holds
// the same bits on every machine.
void FillGoldenProject() {
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();

    // Set.csv (an empty controller type: the logging page then writes the log).
    ASSERT_TRUE(s.SetTemp_Unit(1));
    ASSERT_TRUE(s.SetID_TIME_UNIT(1));
    ASSERT_TRUE(s.SetP(12.3f));
    ASSERT_TRUE(s.SetI(45.6f));
    ASSERT_TRUE(s.SetD(7.8f));
    ASSERT_TRUE(s.SetAlpha(0.55f));
    ASSERT_TRUE(s.SetMV_Higher_Limit(95.5f));
    ASSERT_TRUE(s.SetMV_Lower_Limit(2.5f));
    ASSERT_TRUE(s.SetSP_Ramp_Set(12.5f));
    ASSERT_TRUE(s.SetSP_Ramp_Fall(3.25f));
    ASSERT_TRUE(s.SetSP_Ramp_Unit(2.0f));
    ASSERT_TRUE(s.SetST(1));
    for (int n = 1; n <= 6; ++n) ASSERT_TRUE(s.SetEV(n, n + 1));
    ASSERT_TRUE(s.SetTab_Index(3));
    ASSERT_TRUE(p.SetMV_Change_Rate_Limit(1.5f));
    ASSERT_TRUE(p.SetManual_Reset_Value(37.5f));
    ASSERT_TRUE(p.SetControl_Period(7));

    // Log_condition.csv
    ASSERT_TRUE(s.SetHeightMin(-50.7f));
    ASSERT_TRUE(s.SetHeightMax(1234.9f));
    ASSERT_TRUE(s.SetTimeInterval(30));
    ASSERT_TRUE(s.SetLogInterval(2));
    s.SetATDataFlg(false);
    s.SetSP_AT(150.25);
    s.SetSP_Start(100.125);
    s.SetSP_Rising(200.5);
    s.SetStopControl(false);
    s.SetLogP(10.5);
    s.SetLogI(120.0);
    s.SetLogD(30.0);
    s.SetLogFile("/データ/炉 1,a.csv");

    // Log_data.csv: 2500 samples every 0.5 s from 23:50, past midnight.
    char time[32];
    for (long i = 0; i < 2500; ++i) {
        const long t = 23 * 3600 + 50 * 60 + i / 2;
        std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld.%s", t / 3600, (t % 3600) / 60, t % 60,
                      i % 2 == 0 ? "00" : "50");
        const double pv = static_cast<double>(i % 41) * 0.5 - 3.0 + static_cast<double>(i) / 4.0;
        const double mv = static_cast<double>(i % 40) * 0.25;
        const double sp = i < 300 ? 25.0 : 180.5;
        ASSERT_TRUE(p.LogData().SetRecord(i, time, pv, mv, sp));
    }
    ASSERT_TRUE(p.LogData().SetCount(2500));

    // Model.csv
    ModelCoefficients m;
    m.A = {1.234567890123456, -0.3, 0.0625, 1e-9, -0.0};
    m.B = {0.001234, 0.0005, -0.00025, 0.0, 3.0 / 7.0};
    m.C = 0.75;
    p.SetModelCoefficients(m);
    ASSERT_TRUE(p.SetD(12.5));
    ASSERT_TRUE(p.SetE(0, "WMGain"));
    ASSERT_TRUE(p.SetE(2, "WMError"));
    p.SetF(345.678901234);
    p.SetG(1.987654321);
    ASSERT_TRUE(p.SetDelta_t(2.5));
    ASSERT_TRUE(p.SetOffset(3.5f));
    ASSERT_TRUE(p.SetLag_Low(1.5));
    ASSERT_TRUE(p.SetLag_High(250.0));
    ASSERT_TRUE(p.SetErr_Average_Limit(7.5));
    p.SetModel_Create_Start(10);
    p.SetModel_Create_End(1200);
    p.SetModel_Create_Max(1500);
    ASSERT_TRUE(p.SetModel_Range_Start(20));
    ASSERT_TRUE(p.SetModel_Range_End(1300));
    p.SetErr_Average(0.123456);
    ASSERT_TRUE(s.SetPV_Range_Max(480.2f));
    ASSERT_TRUE(s.SetPV_Range_Min(-20.9f));
    ASSERT_TRUE(s.SetTime_Range_Max(2500.0f));
    ASSERT_TRUE(s.SetTime_Range_Min(0.0f));

    // Data1, Data2, Data3: 1200 rows each.
    for (long i = 0; i < 1200; ++i) {
        const double x = static_cast<double>(i);
        SeriesRow r1{x * 0.5, 20.0 + x / 7.0, static_cast<double>(i % 11) * 9.09, i < 100 ? 100.0 : 150.0};
        if (i == 3) r1.PV = -0.0;
        if (i == 5) r1.PV = 1e15 + 0.5;
        if (i == 7) r1.MV = -123.4567895;
        ASSERT_TRUE(p.Data1().SetRow(i, r1));
        ASSERT_TRUE(p.Data2().SetRow(i, {x * 2.5, 20.0 + x / 7.0 - (i == 9 ? 20.0 : 0.0), r1.MV, r1.SP}));
        ASSERT_TRUE(p.Data3().SetRow(i, {x * 2.5, 21.0 + x / 13.0, r1.MV, r1.SP}));
    }
    ASSERT_TRUE(p.Data1().SetCount(1200));
    ASSERT_TRUE(p.Data2().SetCount(1200));

    // Sim_condition.csv
    s.SetGraphPVMin(-12.7f);
    s.SetGraphPVMax(250.9f);
    s.SetGraphMVMin(-5.5f);
    s.SetGraphMVMax(105.25f);
    s.SetGraphTimeMin(0.0f);
    s.SetGraphTimeMax(1499.0f);
    s.SetUpperP(500.0f);
    s.SetUpperI(800.0f);
    s.SetUpperD(300.0f);
    s.SetIsDispD(true);
    s.SetIsDispAlpha(true);
    ASSERT_TRUE(p.NowRun().SetResult(Result(25.0, 150.0, 10.0, 12.3, 45.6, 7.8, 0.55, 321.5f, 4567.25f, 2.125f)));
    ASSERT_TRUE(s.MemRun().SetResult(Result(25.0, 140.0, 20.0, 20.0, 60.0, 10.0, 0.4, 400.0f, -1.0f, -10000.0f)));
    s.BasRun().SetResultDirect(Result(30.0, 130.0, 0.0, 8.0, 233.0, 40.0, 0.65, -1.0f, 1234.5f, 0.0f));
    CSimRun* runs[] = {&p.NowRun(), &s.MemRun(), &s.BasRun()};
    const long counts[] = {1500, 1100, 700};
    for (int g = 0; g < 3; ++g) {
        CSimRun& run = *runs[g];
        ASSERT_TRUE(run.SetMVUpperLimit(90.0f - static_cast<float>(g)));
        ASSERT_TRUE(run.SetMVLowerLimit(1.5f + static_cast<float>(g)));
        ASSERT_TRUE(run.SetSPRampUpVal(2.5f * static_cast<float>(g)));
        ASSERT_TRUE(run.SetSPRampDownVal(g == 0 ? -1.0f : 4.0f));
        ASSERT_TRUE(run.SetSPRampTmUnit(g));
        ASSERT_TRUE(run.SetStepVal(-10.0f + static_cast<float>(g)));
        ASSERT_TRUE(run.SetStepStartTime(500.0f));
        ASSERT_TRUE(run.SetStepEndTime(900.0f + static_cast<float>(g)));
        ASSERT_TRUE(run.SetStableRange(1.5f));
        run.SetEasySim(g == 1);
        ASSERT_TRUE(run.SetElectricPower(1000 * g));
        ASSERT_TRUE(run.SetHeatVolumeChg(1.25f));
        for (long i = 0; i < counts[g]; ++i) {
            const double x = static_cast<double>(i);
            ASSERT_TRUE(run.SetRow(i, {x * (g + 1.0), 25.0 + x / (13.0 + g), static_cast<double>(i % 100) * 1.01,
                                       150.0 - 10.0 * g}));
        }
        ASSERT_TRUE(run.SetCount(counts[g]));
    }

    // Else.csv
    ASSERT_TRUE(p.SetTr(0.15));
    ASSERT_TRUE(p.SetKtend(4.0));
    ASSERT_TRUE(p.SetLmax1(0.2));
    ASSERT_TRUE(p.SetLmax2(0.4));
    ASSERT_TRUE(p.SetKtmax(0.05));
    ASSERT_TRUE(p.SetDelta_tmin(0.5));
    ASSERT_TRUE(p.SetDelta_tmax(50.0));
    ASSERT_TRUE(p.SetKdelta_t(5));
    ASSERT_TRUE(p.SetSearchCoef(1.5));
    ASSERT_TRUE(p.SetTmDivNum(20));
    ASSERT_TRUE(p.SetLHys(1.2));
    ASSERT_TRUE(p.SetMVon(90.0));
    ASSERT_TRUE(p.SetMVoff(5.0));
    ASSERT_TRUE(p.SetW1(0.7));
    ASSERT_TRUE(p.SetInput_Num(4));
    ASSERT_TRUE(p.SetOutput_Num(3));
    ASSERT_TRUE(p.SetSampling_Width(5.0));
    s.SetLanguage("English");
}

// Else.csv and every page's files, as a save writes them.
void WriteProject(const std::string& folder) {
    ASSERT_TRUE(CElse().SaveData(folder, kPrefix));
    for (int page = 0; page < kPageCount; ++page)
        ASSERT_TRUE(SavePageFiles(page, folder, kPrefix)) << "page " << page;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of the set in `folder` against the golden ones: the same names,
// and each the same bytes (the first differing line is named).
void ExpectSameAsGolden(const std::string& folder) {
    int compared = 0;
    for (const ProjectFile& f : ProjectFileSet()) {
        const std::string golden = GoldenFolder() + "/" + kPrefix + "_" + f.name;
        const std::string written = folder + "/" + kPrefix + "_" + f.name;
        const bool inGolden = std::filesystem::exists(golden);
        ASSERT_EQ(std::filesystem::exists(written), inGolden) << f.name;
        if (!inGolden) continue;
        ++compared;
        const std::string a = Slurp(golden);
        const std::string b = Slurp(written);
        if (a == b) continue;
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const size_t line = static_cast<size_t>(std::count(a.begin(), a.begin() + static_cast<long>(at), '\n')) + 1;
        const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        ADD_FAILURE() << f.name << " differs from the golden file at line " << line << " (byte " << at << ")\n"
                      << "golden:  " << a.substr(from, a.find('\n', from) - from) << "\n"
                      << "written: " << b.substr(from, b.find('\n', from) - from);
    }
    // Everything but Log_AT.csv, which only the log writer makes.
    EXPECT_EQ(compared, 10);
}

class GoldenProject : public ProjectTest {};

// Guards against any change of the bytes a save writes: number formats,
// rounding, encoding, quoting, line ends, line counts and empty fields.
TEST_F(GoldenProject, WrittenFilesMatchTheGoldenProject) {
    FillGoldenProject();
    const std::string out = Sub("written");
    WriteProject(out);
    if (const char* keep = std::getenv("VARNEX_GOLDEN_OUT")) {
        std::filesystem::create_directories(keep);
        for (const auto& e : std::filesystem::directory_iterator(out))
            std::filesystem::copy_file(e.path(), std::string(keep) + "/" + e.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    ExpectSameAsGolden(out);
}

// Guards against a reader that loses or alters a value: the golden project
// opened (packed, unpacked and read as Open does) and saved again gives the
// same bytes.
TEST_F(GoldenProject, OpenedAndSavedAgainIsByteIdentical) {
    const std::string work = Sub("work");
    for (const ProjectFile& f : ProjectFileSet()) {
        const std::string golden = GoldenFolder() + "/" + kPrefix + "_" + f.name;
        if (std::filesystem::exists(golden))
            std::filesystem::copy_file(golden, work + "/" + kPrefix + "_" + f.name);
    }
    ASSERT_TRUE(PackProject(work, kPrefix));
    for (const auto& e : std::filesystem::directory_iterator(work))
        if (e.path().extension() == ".csv") std::filesystem::remove(e.path());
    // The project copy of Else.csv is never read back: the constants come
    // from the program's own Else.csv, here the golden one.
    ASSERT_TRUE(CElse().LoadFromPath(GoldenFolder() + "/" + kPrefix + "_Else.csv"));
    int highest = 0;
    ASSERT_TRUE(LoadProject(work, kPrefix, nullptr, highest));
    ASSERT_EQ(highest, 3);
    const std::string out = Sub("saved");
    WriteProject(out);
    ExpectSameAsGolden(out);
}

}  // namespace
