// CreateModel on a 60000-row logged step response (first order plus dead
// time, 1 s logging, noise), with the default constants (Sampling_Width 10)
// and with Sampling_Width 0 (trial periods; the trial at the 1 s grid period
// fits the full 60000-row series).

#include <benchmark/benchmark.h>

#include "identification/CreateModel.h"
#include "identification/SeriesPrep.h"
#include "tests/identification/SyntheticLog.h"

namespace {

// A slow process so that the automatic model range spans the whole log.
FopdtLog BenchLog() {
    FopdtLog log;
    log.rows = 60000;
    log.timeConstant = 10000.0;
    log.deadTime = 60.5;
    log.stepTime = 1000.0;
    log.noise = 0.05;
    log.seed = 7;
    log.startHour = 1;
    return log;
}

void RunCreateModel(benchmark::State& state, double samplingWidth) {
    DeleteProjectData();
    CProjectData& pd = *GetProjectData();
    BenchLog().Fill(pd.LogData());
    pd.SetSampling_Width(samplingWidth);
    CModelWork work;
    if (!ReSample1(work)) {
        state.SkipWithError("ReSample1 failed");
        return;
    }
    for (auto _ : state) {
        // Every run chooses its range automatically, as the first run does.
        pd.SetModel_Create_Start(0);
        pd.SetModel_Range_Start(0);
        pd.SetModel_Range_End(0);
        pd.SetModelRunFlg(true);
        const bool ok = CreateModel(work);
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("CreateModel failed");
            return;
        }
    }
    state.counters["delta_t"] = pd.GetDelta_t();
    state.counters["data2_rows"] = static_cast<double>(pd.Data2().GetCount());
    state.counters["D"] = pd.GetD();
    state.counters["G"] = pd.GetG();
    DeleteProjectData();
}

void BM_CreateModel_Default(benchmark::State& state) { RunCreateModel(state, 10.0); }
void BM_CreateModel_TrialPeriods(benchmark::State& state) { RunCreateModel(state, 0.0); }
// Not a goal of its own: the dead-time search over all 60000 rows (Delta_t 1 s).
void BM_CreateModel_FullRateSearch(benchmark::State& state) { RunCreateModel(state, 1.0); }

BENCHMARK(BM_CreateModel_Default)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CreateModel_TrialPeriods)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CreateModel_FullRateSearch)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
