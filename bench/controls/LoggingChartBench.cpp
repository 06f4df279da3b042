// One full repaint of the five logging charts (PV and MV plots, both
// scales, the time bar) into their back buffers, with 60000 samples in the
// display series, on Qt's offscreen platform. The plots convert only the
// samples of their window: at 1 s per tick about 180, at 60 s per tick
// about 10000 (on 900 pixel columns), at 7200 s per tick the whole series.
// Goal: under 10 ms for the five.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "ui/controls/LoggingCharts.h"

namespace {

using namespace varnex;

// A heating curve with noise-like ripple, one sample a second.
void FillDisplay(CLoggingDisplay& display, std::int64_t start, int count) {
    display.Write([&](DisplaySeriesData& d) {
        for (int i = 0; i < count; ++i) {
            const double pv = 25.0 + 125.0 * (1.0 - std::exp(-i / 3000.0)) + 0.8 * std::sin(i * 0.37);
            d.time.push_back(start + i);
            d.pv.push_back(pv);
            d.mv.push_back(50.0 + 40.0 * std::sin(i * 0.011));
            d.sp.push_back(i < 20000 ? 100.0 : 150.0);
        }
    });
}

void FullRepaint(benchmark::State& state) {
    const int interval = static_cast<int>(state.range(0));
    constexpr std::int64_t kStart = 1700000000;
    constexpr int kSamples = 60000;
    CLoggingDisplay display;
    FillDisplay(display, kStart, kSamples);
    logchart::LoggingView view;
    view.startTime = kStart;
    view.nowTime = kStart + kSamples - 1;
    view.heightMin = 0.0f;
    view.heightMax = 200.0f;
    view.timeInterval = interval;

    QWidget page;
    page.resize(1000, 700);
    auto* pv = new ui::CPlotPv(&display, &view, &page);
    auto* mv = new ui::CPlotMv(&display, &view, &page);
    auto* pvBar = new ui::CBar(&display, &view, &page);
    auto* mvBar = new ui::CBarMv(&display, &view, &page);
    auto* timeBar = new ui::CTimeBar(&display, &view, &page);
    pvBar->setGeometry(0, 0, 70, 324);
    pv->setGeometry(70, 12, 902, 300);
    timeBar->setGeometry(71, 312, 900, 60);
    mvBar->setGeometry(0, 380, 70, 200);
    mv->setGeometry(70, 380, 902, 200);
    pvBar->SetArea(QRect(0, 12, 70, 300));
    mvBar->SetArea(QRect(0, 0, 70, 200));
    page.show();
    QApplication::processEvents();
    view.rightEdge = logchart::RightEdge(view.nowTime, view.startTime, interval);
    view.leftEdge = logchart::LiveLeftEdge(view.rightEdge, timeBar->ClientWidth());
    timeBar->SetRange(view.leftEdge, view.rightEdge);

    for (auto _ : state) {
        benchmark::DoNotOptimize(pv->Rebuild().constBits());
        benchmark::DoNotOptimize(mv->Rebuild().constBits());
        benchmark::DoNotOptimize(pvBar->Rebuild().constBits());
        benchmark::DoNotOptimize(mvBar->Rebuild().constBits());
        benchmark::DoNotOptimize(timeBar->Area()->Rebuild().constBits());
    }
    state.counters["converted"] = static_cast<double>(pv->ConvertedSamples());
}
BENCHMARK(FullRepaint)->ArgName("interval_s")->Arg(1)->Arg(60)->Arg(7200)->Unit(benchmark::kMillisecond);

}  // namespace

// The application object lives for the whole run and goes before exit.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
