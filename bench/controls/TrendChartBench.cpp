// One full paint of a page's trend charts with long series, on Qt's
// offscreen platform, into back buffers of the frames' sizes (a page of
// 1280 x 760 pixels):
//   SimulationPageCharts: the PV chart with 6 series and the MV chart with
//     3 series, 60000 points each (the simulation page with all three runs).
//   ModelPageCharts: the three comparison charts with 2 + 1 + 1 series of
//     60000 points and the shaded model range.
//   *_Fill variants also copy the series into fresh chart objects, as a
//     page does when its data changed; the plain ones paint charts already
//     filled (a resize).
//   RawPolylines: the reference without the chart's thinning: the same 6
//     series drawn as plain 60000-point polylines.
// Goal: a full paint of a page's charts under 20 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/controls/TrendChart.h"
#include "ui/controls/TrendScale.h"

namespace {

using varnex::ui::CTrendChart;
using varnex::ui::TrendPen;

// At 0.5 s per sample the 60000 points end at 59999 * 0.5 = 29999.5 s, which is why the charts fix
// their X range at 0 to 30000.
constexpr long kPoints = 60000;
constexpr int kFrameWidth = 1280 - 345;
// Integer division drops the remainder: the PV frame is 3170 / 7 = 452 pixels high and the MV
// frame 1268 / 7 = 181; the model frames come to 416 and 166.
constexpr int kPvHeight = (5 * (760 - 116) - 50) / 7;
constexpr int kMvHeight = 2 * (760 - 126) / 7;
constexpr int kModelTop = 5 * (760 - 10) / 9;
constexpr int kModelLower = 2 * (760 - 10) / 9;

// The first benchmark that runs creates the one application object, and later calls return it. Qt
// keeps using argc and argv for the object's whole life, so they are static too, and the platform
// variable has to be set before the constructor picks a platform.
QApplication& App() {
    static int argc = 1;
    static char name[] = "controls_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// A step response with measurement noise: a run of the simulation, 0.5 s apart.
struct Run {
    std::vector<double> t, pv, sp, mv;
};
// The seed fixes the noise sequence, so a rerun draws the same curves, and gain stretches only the
// time constant: 900 s at 1.0, 1080 s at 1.2. The step comes at 600 s, which is sample 1200.
Run MakeRun(double gain, unsigned seed) {
    Run r;
    std::srand(seed);
    for (long i = 0; i < kPoints; ++i) {
        const double t = i * 0.5;
        const double rise = t < 600 ? 0.0 : 1.0 - std::exp(-(t - 600) / (900.0 * gain));
        const double noise = (std::rand() % 1000) / 1000.0 - 0.5;
        r.t.push_back(t);
        r.sp.push_back(t < 600 ? 25.0 : 200.0);
        r.pv.push_back(25.0 + 175.0 * rise + 1.5 * std::sin(t / 40.0) * std::exp(-t / 6000.0) + noise);
        // Clamped to 0..100. Right after the step rise is near 0, so 120 plus noise is cut to 100;
        // once rise nears 1 the value settles around 20, within 2 either way.
        r.mv.push_back(t < 600 ? 10.0 : std::max(0.0, std::min(100.0, 100.0 * (1.0 - rise) + 20.0 + noise * 4)));
    }
    return r;
}

const std::vector<Run>& Runs() {
    static const std::vector<Run> runs = {MakeRun(1.0, 1), MakeRun(1.2, 2), MakeRun(0.8, 3)};
    return runs;
}

// Slots 0 to 2 hold the PV curves and 3 to 5 the SP curves, so run 1 fills slots 1 and 4. Colours
// strengthen with the run number, and the legend lists run 2 first.
std::unique_ptr<CTrendChart> SimulationPv() {
    auto chart = std::make_unique<CTrendChart>(kFrameWidth, kPvHeight, 6, true, 0);
    const QColor pv[] = {QColor(200, 200, 255), QColor(100, 100, 255), QColor(0, 0, 255)};
    const QColor sp[] = {QColor(255, 200, 200), QColor(255, 100, 100), QColor(255, 0, 0)};
    for (int run = 0; run < 3; ++run) {
        const Run& r = Runs()[static_cast<size_t>(run)];
        chart->SetSeriesPen(run, TrendPen(pv[run]));
        chart->SetSeriesData(run, r.t, r.pv);
        chart->SetSeriesPen(3 + run, TrendPen(sp[run]));
        chart->SetSeriesData(3 + run, r.t, r.sp);
    }
    chart->SetFixedXRange(0, 30000);
    chart->SetFixedYRange(0, 300);
    chart->AddLegendGroup({{"PV", TrendPen(pv[2])}, {"SP", TrendPen(sp[2])}, {"MV", TrendPen(QColor(0, 255, 0))}});
    chart->AddLegendGroup({{"PV1", TrendPen(pv[1])}, {"SP1", TrendPen(sp[1])}, {"MV1", TrendPen(QColor(100, 255, 100))}});
    chart->AddLegendGroup({{"PV0", TrendPen(pv[0])}, {"SP0", TrendPen(sp[0])}, {"MV0", TrendPen(QColor(200, 255, 200))}});
    return chart;
}

// This chart has no legend of its own: the groups of the PV chart name the MV pens too, so the
// colours here must match the ones there.
std::unique_ptr<CTrendChart> SimulationMv() {
    auto chart = std::make_unique<CTrendChart>(kFrameWidth, kMvHeight, 3, false, 0);
    const QColor mv[] = {QColor(200, 255, 200), QColor(100, 255, 100), QColor(0, 255, 0)};
    for (int run = 0; run < 3; ++run) {
        const Run& r = Runs()[static_cast<size_t>(run)];
        chart->SetSeriesPen(run, TrendPen(mv[run]));
        chart->SetSeriesData(run, r.t, r.mv);
    }
    chart->SetFixedXRange(0, 30000);
    const varnex::chart::Range mvRange = varnex::chart::MvDisplayRange(0, 100);
    chart->SetFixedYRange(mvRange.min, mvRange.max);
    return chart;
}

std::vector<std::unique_ptr<CTrendChart>> ModelCharts() {
    const Run& log = Runs()[0];
    const Run& model = Runs()[1];
    std::vector<double> diff(kPoints);
    // Subtracting by index is valid because both runs share one time grid. The slow sine cancels
    // out; at 1500 s the slower model lags by about 175 * (0.565 - 0.632) = -11.7, plus noise.
    for (long i = 0; i < kPoints; ++i) diff[static_cast<size_t>(i)] = model.pv[i] - log.pv[i];
    std::vector<std::unique_ptr<CTrendChart>> charts;
    charts.push_back(std::make_unique<CTrendChart>(kFrameWidth, kModelTop, 2, true, 0));
    charts[0]->SetSeriesPen(0, TrendPen(QColor(255, 0, 0)));
    charts[0]->SetSeriesData(0, log.t, log.pv);
    charts[0]->SetSeriesPen(1, TrendPen(QColor(255, 150, 0)));
    charts[0]->SetSeriesData(1, model.t, model.pv);
    charts[0]->SetFixedYRange(0, 300);
    charts[0]->AddLegendGroup({{"PVm", TrendPen(QColor(255, 150, 0))}, {"PV", TrendPen(QColor(255, 0, 0))},
                               {"PVm-PV", TrendPen(QColor(50, 50, 50))}, {"MV", TrendPen(QColor(0, 150, 0))}});
    charts.push_back(std::make_unique<CTrendChart>(kFrameWidth, kModelLower, 1, false, 0));
    charts[1]->SetSeriesPen(0, TrendPen(QColor(50, 50, 50)));
    // diff is destroyed when this function returns, so the chart must hold its own copy of the
    // points by then.
    charts[1]->SetSeriesData(0, log.t, diff);
    charts[1]->SetSymmetricY(true);
    charts.push_back(std::make_unique<CTrendChart>(kFrameWidth, kModelLower, 1, false, 0));
    charts[2]->SetSeriesPen(0, TrendPen(QColor(0, 150, 0)));
    charts[2]->SetSeriesData(0, model.t, model.mv);
    for (auto& chart : charts) {
        chart->SetFixedXRange(0, 30000);
        chart->SetShading(300, 25000);
    }
    return charts;
}

// The fill wipes the previous frame and belongs to the measured time. The painter is destroyed on
// return, which ends painting before the caller reads the buffer's bits.
void Paint(const CTrendChart& chart, QImage& buffer) {
    buffer.fill(QColor(240, 240, 240));
    QPainter painter(&buffer);
    chart.Draw(painter);
}

void SimulationPageCharts(benchmark::State& state) {
    // The application object has to exist before any text is painted. Charts, buffers and the runs
    // behind them are made ahead of the loop, so only the two paints are timed.
    App();
    const auto pv = SimulationPv();
    const auto mv = SimulationMv();
    QImage pvBuffer(kFrameWidth, kPvHeight, QImage::Format_RGB32);
    QImage mvBuffer(kFrameWidth, kMvHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        Paint(*pv, pvBuffer);
        Paint(*mv, mvBuffer);
        benchmark::DoNotOptimize(pvBuffer.constBits());
    }
}
BENCHMARK(SimulationPageCharts)->Unit(benchmark::kMillisecond);

void SimulationPageCharts_Fill(benchmark::State& state) {
    App();
    QImage pvBuffer(kFrameWidth, kPvHeight, QImage::Format_RGB32);
    QImage mvBuffer(kFrameWidth, kMvHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // Built inside the loop, so filling the nine series and destroying the charts at the end
        // of each pass both count. The buffers stay outside and are reused.
        const auto pv = SimulationPv();
        const auto mv = SimulationMv();
        Paint(*pv, pvBuffer);
        Paint(*mv, mvBuffer);
        benchmark::DoNotOptimize(pvBuffer.constBits());
    }
}
BENCHMARK(SimulationPageCharts_Fill)->Unit(benchmark::kMillisecond);

void ModelPageCharts(benchmark::State& state) {
    App();
    const auto charts = ModelCharts();
    std::vector<QImage> buffers;
    for (const auto& chart : charts) buffers.emplace_back(chart->Width(), chart->Height(), QImage::Format_RGB32);
    for (auto _ : state) {
        for (size_t i = 0; i < charts.size(); ++i) Paint(*charts[i], buffers[i]);
        benchmark::DoNotOptimize(buffers[0].constBits());
    }
}
BENCHMARK(ModelPageCharts)->Unit(benchmark::kMillisecond);

void ModelPageCharts_Fill(benchmark::State& state) {
    App();
    std::vector<QImage> buffers;
    for (auto _ : state) {
        const auto charts = ModelCharts();
        // The frame sizes are read from the charts, so the first pass allocates the buffers and
        // later passes reuse them.
        if (buffers.empty())
            for (const auto& chart : charts) buffers.emplace_back(chart->Width(), chart->Height(), QImage::Format_RGB32);
        for (size_t i = 0; i < charts.size(); ++i) Paint(*charts[i], buffers[i]);
        benchmark::DoNotOptimize(buffers[0].constBits());
    }
}
BENCHMARK(ModelPageCharts_Fill)->Unit(benchmark::kMillisecond);

void RawPolylines(benchmark::State& state) {
    App();
    const auto chart = SimulationPv();
    // The maps come from the filled chart, so the raw lines use its pixel scale.
    const varnex::chart::CAxisMap x = chart->XMap();
    const varnex::chart::CAxisMap y = chart->YMap();
    std::vector<QPolygonF> lines;
    for (const Run& r : Runs()) {
        for (const std::vector<double>* v : {&r.pv, &r.sp}) {
            QPolygonF line;
            // Converted to pixels ahead of the loop, so the timed part is the fill and the drawing
            // of 3 runs * 2 curves * 60000 = 360000 points, without axes or legend.
            for (long i = 0; i < kPoints; ++i) line << QPointF(x.ToPixel(r.t[i]), y.ToPixel((*v)[i]));
            lines.push_back(line);
        }
    }
    QImage buffer(kFrameWidth, kPvHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        buffer.fill(Qt::white);
        QPainter painter(&buffer);
        painter.setPen(TrendPen(QColor(0, 0, 255)));
        for (const QPolygonF& line : lines) painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(RawPolylines)->Unit(benchmark::kMillisecond);

}  // namespace

// The generated main creates no Qt application, hence the App() call at the top of every
// benchmark.
BENCHMARK_MAIN();
