// The simulation page on Qt's offscreen platform: from a slider step (a
// value change while the slider is not held counts as its release) to the
// updated figures and the repainted PV and MV charts, for runs of 60000 rows
// (model sample 1 s, time axis 60000 s) with all three runs shown.
//   SliderReleaseTo60000RowFigures: run, settling time, figures and both
//     charts painted (the run's files follow once the page is quiet).
//   RunFilesOf60000RowRuns: writing those files (Sim_data.csv with the three
//     runs, Sim_condition.csv) when the page has been quiet.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "comm/line/ControllerLine.h"
#include "store/Store.h"
#include "tuning/PageGate.h"
#include "ui/controls/TrendView.h"
#include "ui/pages/PIDSimulationDlg.h"
#include "ui/shell/ShellUi.h"

namespace {

using namespace varnex;

class CSilentUi : public shell::IShellUi {
public:
    int ShowMessageBox(const std::string&, shell::MessageIcon, shell::MessageButtons) override {
        return project::kAnswerCancel;
    }
    int AskSaveAsPath(const std::string&, const std::string&, std::string&) override { return project::kAnswerCancel; }
    bool AskOpenPath(const std::string&, std::string&) override { return false; }
};

class CBenchHost : public ui::CPageHost {
public:
    tuning::CPageGate& Gate() override { return m_Gate; }
    void SetPageLock(bool locked) override { m_Gate.SetLock(locked); }
    bool SavePrompt() override { return true; }
    shell::IShellUi& Ui() override { return m_Ui; }
    QWidget* Window() override { return nullptr; }

private:
    tuning::CPageGate m_Gate;
    CSilentUi m_Ui;
};

// A first-order model with dead time at 1 s, a logged step from 25 to 125
// degC, and a time axis of 60000 s: every run has 60000 rows.
void PutProject(const std::string& workFolder) {
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();
    s.SetWorkFolder(workFolder);
    s.SetProjectPrefix("Bench");
    ModelCoefficients m;
    m.A = {0.99, 0.0, 0.0, 0.0, 0.0};
    m.B = {0.02, 0.0, 0.0, 0.0, 0.0};
    m.C = 0.25;
    p.SetModelCoefficients(m);
    p.SetInput_Num(2);
    p.SetOutput_Num(2);
    p.SetDelta_t(1.0);
    p.SetD(10.0);
    for (long i = 0; i < 600; ++i) p.Data2().SetRow(i, {double(i), 25.0, 0.0, 25.0});
    p.Data2().SetCount(600);
    for (long i = 0; i < 600; ++i) p.LogData().SetRecord(i, "10:00:00", 25.0, 0.0, i < 10 ? 25.0 : 125.0);
    p.LogData().SetCount(600);
    s.SetLogP(50.0);
    s.SetLogI(200.0);
    s.SetLogD(10.0);
    s.SetPV_Range_Max(150.0f);
    s.SetTime_Range_Max(60000.0f);
}

// The page shown on that project, its base run made and recorded; the
// store is emptied again when it ends.
struct CShownPage {
    QTemporaryDir work;
    CBenchHost host;
    std::unique_ptr<CControllerLine> line;
    std::unique_ptr<pages::CPIDSimulationDlg> page;

    CShownPage() {
        PutProject(work.path().toStdString());
        LineOptions options;
        options.kind = LineOptions::Kind::kVirtualController;
        line = CControllerLine::Open(options);
        page = std::make_unique<pages::CPIDSimulationDlg>(host, *line, nullptr);
        page->resize(994, 636);
        page->show();
        page->Activate(project::kActivatePageRequest);
        QApplication::processEvents();   // the deferred start: the base run
        page->RecordButton()->click();
    }
    ~CShownPage() {
        page.reset();
        DeleteProjectData();
        DeleteSettingData();
    }
};

void SliderReleaseTo60000RowFigures(benchmark::State& state) {
    CShownPage shown;
    pages::CPIDSimulationDlg& page = *shown.page;
    page.RecordedCheck()->setChecked(true);
    page.BaseCheck()->setChecked(true);
    QSlider* slider = page.Slider(pages::SimSlider::kP);
    int position = slider->value();
    long rows = 0;
    for (auto _ : state) {
        position = position == 500 ? 501 : 500;
        slider->setValue(position);   // not held: runs at once
        benchmark::DoNotOptimize(page.PvView()->Rendered());
        benchmark::DoNotOptimize(page.MvView()->Rendered());
        rows = GetProjectData()->NowRun().GetCount();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
// Real time is what the user waits for; the CPU column counts every thread
// (the run itself is on a worker), so that a loaded machine shows as such.
BENCHMARK(SliderReleaseTo60000RowFigures)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void RunFilesOf60000RowRuns(benchmark::State& state) {
    CShownPage shown;
    pages::CPIDSimulationDlg& page = *shown.page;
    QSlider* slider = page.Slider(pages::SimSlider::kP);
    int position = slider->value();
    for (auto _ : state) {
        state.PauseTiming();
        position = position == 500 ? 501 : 500;
        slider->setValue(position);
        state.ResumeTiming();
        page.SavePendingRunFiles();
    }
}
BENCHMARK(RunFilesOf60000RowRuns)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    ::setenv("XDG_DOCUMENTS_DIR", (home.path() + "/docs").toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
