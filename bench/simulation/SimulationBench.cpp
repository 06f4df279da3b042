// Speed of the closed-loop simulation and of the AT simulation.
//
// Goals (Release build, this machine): a full 60000-sample run at dt 1 s with
// the 0.05 s control period (1.2 million controller evaluations) below 10 ms
// median, every bit of its result unchanged; the AT simulation on the same
// model below 5 ms. BM_FullRunReference runs the same arithmetic as plain C
// with nothing else per evaluation, for comparison in the same run. BM_SettledRun is
// the regression guard for subnormal floats: its loop is settled from the
// start, so without the flush in the controller the filtered derivative
// decays into subnormal values and the run takes about three times as long
// as BM_FullRun instead of about the same.

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/simulation/SimulationReference.h"
#include "simulation/ATSimulation.h"
#include "simulation/PIDController.h"
#include "simulation/PIDSimulation.h"
#include "store/Store.h"

namespace {

// A heater with two lags (20 s and 10 s), gain 2 degC/% above 25 degC, dead
// time 3.5 s, sampled every second.
void PrepareStore(double sp0, double sp1) {
    DeleteProjectData();
    DeleteSettingData();
    CProjectData& pd = *GetProjectData();
    ModelCoefficients m;
    const double p1 = 0.95;
    const double p2 = 0.90;
    m.A = {p1 + p2, -p1 * p2, 0, 0, 0};
    const double sumB = 2.0 * (1.0 - m.A[0] - m.A[1]);
    m.B = {sumB / 2, sumB / 2, 0, 0, 0};
    m.C = 25.0 * (1.0 - m.A[0] - m.A[1]);
    pd.SetModelCoefficients(m);
    pd.SetInput_Num(2);
    pd.SetOutput_Num(2);
    pd.SetDelta_t(1.0);
    pd.SetD(3.5);
    pd.Data2().SetRow(0, {0.0, 25.0, 0.0, 25.0});
    pd.Data2().SetCount(1);
    SimResult r = pd.NowRun().GetResult();
    r.SP0 = sp0;
    r.SP1 = sp1;
    r.ChgSPTime = 10.0;
    r.SimP = 60.0;   // a well-damped loop: settles to 150 within ~400 s
    r.SimI = 40.0;
    r.SimD = 8.0;
    r.Alpha = 0.4;
    pd.NowRun().SetResult(r);
    pd.SetSimRunFlg(true);
    pd.SetATRunFlg(true);
}

// Full run: SP step 25 -> 150 degC, 60000 samples.
void BM_FullRun(benchmark::State& state) {
    PrepareStore(25.0, 150.0);
    CPIDController controller;
    for (auto _ : state) {
        const bool ok = RunPIDSimulation(controller, 59999.0);
        benchmark::DoNotOptimize(ok);
        if (!ok || GetProjectData()->NowRun().GetCount() != kSeriesCapacity) state.SkipWithError("run failed");
    }
    state.counters["evals/s"] =
        benchmark::Counter(double(state.iterations()) * 1.2e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRun)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Subnormal regression: SP equals the start PV, so the loop is settled from
// the first seconds and stays so for the whole 60000 samples.
void BM_SettledRun(benchmark::State& state) {
    PrepareStore(25.0, 25.0);
    SimResult r = GetProjectData()->NowRun().GetResult();
    r.ChgSPTime = 0.0;
    GetProjectData()->NowRun().SetResult(r);
    CPIDController controller;
    for (auto _ : state) {
        const bool ok = RunPIDSimulation(controller, 59999.0);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("run failed");
    }
}
BENCHMARK(BM_SettledRun)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The simple simulation: one evaluation per sample.
void BM_EasyRun(benchmark::State& state) {
    PrepareStore(25.0, 150.0);
    GetProjectData()->NowRun().SetEasySim(true);
    CPIDController controller;
    for (auto _ : state) {
        const bool ok = RunPIDSimulation(controller, 59999.0);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("run failed");
    }
}
BENCHMARK(BM_EasyRun)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The controller alone, settled: one evaluation.
void BM_PIDStepSettled(benchmark::State& state) {
    PrepareStore(25.0, 25.0);
    CPIDController controller;
    controller.SetStartValues(25.0f);
    const PIDInputs in = PIDInputsFromStore(*GetProjectData());
    for (auto _ : state) {
        benchmark::DoNotOptimize(controller.Step(in, 25.0, 25.0));
    }
}
BENCHMARK(BM_PIDStepSettled);

void BM_FullRunReference(benchmark::State& state) {
    PrepareStore(25.0, 150.0);
    CPIDController controller;
    if (!RunPIDSimulation(controller, 59999.0)) state.SkipWithError("engine run failed");
    const CSimRun& engine = GetProjectData()->NowRun();
    const struct RefRun r = ReferenceFor(*GetProjectData(), 59999.0);
    std::vector<double> y(kSeriesCapacity + 2), u(kSeriesCapacity + 2);
    std::vector<SeriesRow> rows(kSeriesCapacity);
    long n = 0;
    for (auto _ : state) {
        n = RefSimulate(&r, y.data(), u.data(), rows.data());
        benchmark::DoNotOptimize(rows.data());
    }
    if (n != engine.GetCount() ||
        std::memcmp(rows.data(), engine.Rows(), sizeof(SeriesRow) * static_cast<size_t>(n)) != 0)
        state.SkipWithError("the reference differs from the engine");
    state.counters["evals/s"] =
        benchmark::Counter(double(state.iterations()) * 1.2e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRunReference)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// AT simulation at 150 degC on the same model.
void BM_ATSimulation(benchmark::State& state) {
    PrepareStore(25.0, 150.0);
    CATContext ctx;
    for (auto _ : state) {
        const ATResult r = ATSimulation(ctx, 0);
        benchmark::DoNotOptimize(r);
        if (!r.Ok) state.SkipWithError("AT failed");
    }
    state.counters["cycle_rows"] = double(ctx.GetCount());
}
BENCHMARK(BM_ATSimulation)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
