// How the simulation page and its zoom window fill their trend charts from
// the three runs.

#include <QtTest>

#include <memory>

#include "tests/ui/UiFixture.h"
#include "ui/controls/TrendChart.h"
#include "ui/pages/PIDSimExpansionDlg.h"
#include "ui/controls/TrendView.h"
#include "ui/pages/SimTrendCharts.h"

using namespace varnex::pages;
using varnex::ui::CTrendChart;

namespace {

void PutRows(CSimRun& run, long rows) {
    for (long i = 0; i < rows; ++i) QVERIFY(run.SetRow(i, {double(i), 20.0 + i, 40.0, 60.0}));
    QVERIFY(run.SetCount(rows));
}

// Point counts of the chart's series, in order.
QList<long> Counts(const CTrendChart& chart) {
    QList<long> counts;
    for (int i = 0; i < chart.SeriesCount(); ++i) counts.append(chart.PointCount(i));
    return counts;
}

}  // namespace

class SimChartsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CTestEnvironment> m_Env;

private slots:
    void init() {
        m_Env = std::make_unique<CTestEnvironment>();
        PutRows(GetProjectData()->NowRun(), 50);
        PutRows(GetSettingData()->MemRun(), 40);
        PutRows(GetSettingData()->BasRun(), 30);
        CSettingData& s = *GetSettingData();
        s.SetGraphTimeMin(0.0f);
        s.SetGraphTimeMax(600.0f);
        s.SetGraphPVMin(0.0f);
        s.SetGraphPVMax(200.0f);
    }
    void cleanup() { m_Env.reset(); }

    void seriesFollowTheShownRuns_data() {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("base");
        QTest::addColumn<bool>("recordedHasRows");
        QTest::addColumn<QList<long>>("pv");
        QTest::addColumn<QList<long>>("mv");
        QTest::newRow("current only") << false << false << true << QList<long>{50, 50} << QList<long>{50};
        QTest::newRow("all three, base first, current last")
            << true << true << true << QList<long>{30, 40, 50, 30, 40, 50} << QList<long>{30, 40, 50};
        QTest::newRow("recorded ticked without rows") << true << false << false << QList<long>{50, 50}
                                                      << QList<long>{50};
        QTest::newRow("base only") << false << true << true << QList<long>{30, 50, 30, 50} << QList<long>{30, 50};
    }
    // Guards against a run drawn while its box is clear or it has no rows,
    // and a drawing order that hides the current run under the others.
    void seriesFollowTheShownRuns() {
        QFETCH(bool, recorded);
        QFETCH(bool, base);
        QFETCH(bool, recordedHasRows);
        QFETCH(QList<long>, pv);
        QFETCH(QList<long>, mv);
        if (!recordedHasRows) GetSettingData()->MemRun().ClearSeries();
        const SimChartRuns runs = StoreChartRuns(recorded, base);
        CTrendChart pvChart(600, 400, 0, true, 0);
        CTrendChart mvChart(600, 200, 0, false, 0);
        FillPvChart(pvChart, runs);
        FillMvChart(mvChart, runs);
        QCOMPARE(Counts(pvChart), pv);
        QCOMPARE(Counts(mvChart), mv);
        QVERIFY(pvChart.HasLegend());
        QVERIFY(!mvChart.HasLegend());
    }

    void axesComeFromTheGraphSettings_data() {
        QTest::addColumn<float>("mvMin");
        QTest::addColumn<float>("mvMax");
        QTest::addColumn<double>("shownMin");
        QTest::addColumn<double>("shownMax");
        QTest::newRow("0..100 drawn as -10..110") << 0.0f << 100.0f << -10.0 << 110.0;
        QTest::newRow("other ranges unchanged") << 10.0f << 90.0f << 10.0 << 90.0;
    }
    // Guards against axes taken from anything but the graph settings, and an
    // MV axis whose curves vanish on a 0 or 100 % limit.
    void axesComeFromTheGraphSettings() {
        QFETCH(float, mvMin);
        QFETCH(float, mvMax);
        QFETCH(double, shownMin);
        QFETCH(double, shownMax);
        GetSettingData()->SetGraphMVMin(mvMin);
        GetSettingData()->SetGraphMVMax(mvMax);
        const SimChartRuns runs = StoreChartRuns(true, true);
        CTrendChart pvChart(600, 400, 0, true, 0);
        CTrendChart mvChart(600, 200, 0, false, 0);
        FillPvChart(pvChart, runs);
        FillMvChart(mvChart, runs);
        QCOMPARE(pvChart.XRange().min, 0.0);
        QCOMPARE(pvChart.XRange().max, 600.0);
        QCOMPARE(pvChart.YRange().max, 200.0);
        QCOMPARE(mvChart.XRange().max, 600.0);
        QCOMPARE(mvChart.YRange().min, shownMin);
        QCOMPARE(mvChart.YRange().max, shownMax);
    }

    // Guards against a zoom window that shows another window of the data,
    // carries the page's legend, or runs the page did not show.
    void zoomWindowShowsTheDraggedWindow() {
        CPIDSimExpansionDlg dialog(12.5, 30.0, 40.0, 55.0, false, true);
        const CTrendChart& chart = dialog.View()->Chart();
        QCOMPARE(chart.XRange().min, 12.5);
        QCOMPARE(chart.XRange().max, 30.0);
        QCOMPARE(chart.YRange().min, 40.0);
        QCOMPARE(chart.YRange().max, 55.0);
        QCOMPARE(Counts(chart), (QList<long>{30, 50, 30, 50}));
        QVERIFY(!chart.HasLegend());
    }
};

QTEST_MAIN(SimChartsTest)
#include "SimChartsTest.moc"
