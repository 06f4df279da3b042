// The trend chart painted offscreen: shaded background, clipping at the
// plot edges, a zero span, hidden series, the back buffer of the view and
// the rubber band's data window. Only non-text pixels are looked at.

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

#include "ui/controls/TrendChart.h"
#include "ui/controls/TrendView.h"

using varnex::chart::Rect;
using varnex::ui::CTrendChart;
using varnex::ui::CTrendView;
using varnex::ui::TrendPen;

namespace {

const QColor kRed(255, 0, 0);

QImage Paint(const CTrendChart& chart) {
    QImage image(chart.Width(), chart.Height(), QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    chart.Draw(painter);
    return image;
}

bool IsColour(const QImage& image, int x, int y, const QColor& colour) {
    return QColor(image.pixel(x, y)) == colour;
}

// Red pixels outside the rectangle `inside`.
int RedOutside(const QImage& image, const QRect& inside) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!inside.contains(x, y) && IsColour(image, x, y, kRed)) ++n;
    return n;
}

bool AnyRedInRow(const QImage& image, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x)
        if (IsColour(image, x, y, kRed)) return true;
    return false;
}

}  // namespace

class TrendChartTest : public QObject {
    Q_OBJECT

private slots:
    // Guards against the model range painted grey (or the rest white): the
    // span must stand out in white on grey.
    void shadedBackgroundLeavesTheSpanWhite() {
        CTrendChart chart(400, 300, 0, false, 0);
        chart.SetFixedXRange(0, 100);
        chart.SetFixedYRange(0, 10);
        chart.SetShading(20, 80);
        const QImage image = Paint(chart);
        const Rect plot = chart.Plot();
        QCOMPARE(plot, (Rect{65, 10, 310, 280}));
        const int y = chart.YMap().ToPixelInt(5.0);
        QVERIFY(IsColour(image, chart.XMap().ToPixelInt(10), y, QColor(200, 200, 200)));
        QVERIFY(IsColour(image, chart.XMap().ToPixelInt(50), y, Qt::white));
        QVERIFY(IsColour(image, chart.XMap().ToPixelInt(90), y, QColor(200, 200, 200)));

        chart.ClearShading();
        QVERIFY(IsColour(Paint(chart), chart.XMap().ToPixelInt(10), y, Qt::white));
    }

    // Guards against curves drawn over the axes, labels or legend when the
    // data leave a fixed range.
    void pointsOutsideAFixedRangeAreClippedAtThePlotEdges() {
        CTrendChart chart(400, 300, 1, true, 0);
        chart.SetSeriesPen(0, TrendPen(kRed));
        chart.SetFixedXRange(0, 100);
        chart.SetFixedYRange(0, 10);
        for (double x : {-50.0, 30.0, 60.0, 150.0, 200.0}) chart.AddPoint(0, x, x == 60.0 ? 80.0 : 5.0);
        const QImage image = Paint(chart);
        const Rect plot = chart.Plot();
        // A 2 px pen may reach one pixel past the edge line.
        QCOMPARE(RedOutside(image, QRect(plot.left - 1, plot.top - 1, plot.width + 3, plot.height + 3)), 0);
        const int y = chart.YMap().ToPixelInt(5.0);
        QVERIFY(AnyRedInRow(image, y, plot.left + 2, plot.left + 20));   // entering from the left
        QVERIFY(AnyRedInRow(image, plot.top + 1, plot.left, plot.Right()));   // the spike reaches the top
    }

    // Guards against a division by zero (or nothing drawn) for a flat series
    // with an automatic range.
    void aZeroSpanMapsToTheBottomEdge() {
        CTrendChart chart(300, 200, 1, false, 0);
        chart.SetSeriesPen(0, TrendPen(kRed));
        for (int i = 0; i <= 10; ++i) chart.AddPoint(0, i, 3.0);
        chart.SetFixedXRange(0, 10);
        QCOMPARE(chart.YRange().Span(), 0.0);
        const QImage image = Paint(chart);
        const Rect plot = chart.Plot();
        QVERIFY(AnyRedInRow(image, plot.Bottom() - 1, plot.left + 5, plot.Right() - 5));
    }

    // Guards against a hidden series that still stretches the automatic range.
    void hiddenSeriesAreNeitherDrawnNorCounted() {
        CTrendChart chart(300, 200, 2, false, 0);
        chart.SetSeriesPen(0, TrendPen(QColor(0, 0, 255)));
        chart.SetSeriesPen(1, TrendPen(kRed));
        for (int i = 0; i <= 10; ++i) {
            chart.AddPoint(0, i, 20.0 + i);
            chart.AddPoint(1, i, 5000.0);
        }
        chart.SetSeriesVisible(1, false);
        QCOMPARE(chart.YRange(), (varnex::chart::Range{19.0, 31.0}));
        QCOMPARE(RedOutside(Paint(chart), QRect()), 0);
        chart.SetSeriesVisible(1, true);
        QVERIFY(chart.YRange().max > 5000.0);
    }

    // Guards against the symmetric option leaving zero off the middle.
    void symmetricRangeKeepsZeroInTheMiddle() {
        CTrendChart chart(300, 200, 1, false, 0);
        chart.AddPoint(0, 0, -0.3);
        chart.AddPoint(0, 1, 0.2);
        chart.SetSymmetricY(true);
        QCOMPARE(chart.YRange(), (varnex::chart::Range{-0.4, 0.4}));
        chart.SetSymmetricY(false);
        QCOMPARE(chart.YRange().max, 0.3);
    }

    // Guards against a plot that does not leave the band for the legend.
    void aLegendMovesThePlotDown() {
        CTrendChart chart(400, 300, 0, true, 0);
        QCOMPARE(chart.Plot().top, 10);
        const int group = chart.AddLegendGroup({{"PV", TrendPen(kRed)}});
        QCOMPARE(chart.Plot(), (Rect{65, 40, 310, 210}));
        chart.SetLegendGroupVisible(group, false);
        QCOMPARE(chart.Plot().top, 40);   // the band stays: the curves do not jump
    }

    // Guards against rebuilding the whole chart on every repaint (slow with
    // 60000 points) and against a stale picture after a change.
    void theBackBufferIsRebuiltOnlyOnChange() {
        CTrendView view;
        view.resize(400, 300);
        view.Chart().SetSeriesCount(1);
        view.Chart().AddPoint(0, 0, 0);
        view.Chart().AddPoint(0, 1, 1);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.BufferBuilds() >= 1);
        const int builds = view.BufferBuilds();
        view.repaint();
        QCOMPARE(view.BufferBuilds(), builds);
        view.ChartChanged();
        view.repaint();
        QCOMPARE(view.BufferBuilds(), builds + 1);
        view.resize(500, 300);
        view.repaint();
        QCOMPARE(view.BufferBuilds(), builds + 2);
        QCOMPARE(view.Chart().Width(), 500);
    }

    // Guards against a wrong data window (swapped corners, Y upside down)
    // and against a zoom from a release outside the frame.
    void aRubberBandDragReportsItsDataWindow() {
        CTrendView view;
        view.resize(400, 300);
        view.Chart().SetSeriesCount(1);
        view.Chart().SetFixedXRange(0, 100);
        view.Chart().SetFixedYRange(0, 10);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy spy(&view, &CTrendView::dataWindowSelected);

        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));   // not enabled: nothing
        QVERIFY(!view.Dragging());
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(spy.count(), 0);

        view.SetRubberBandEnabled(true);
        const varnex::chart::CAxisMap x = view.Chart().XMap();
        const varnex::chart::CAxisMap y = view.Chart().YMap();
        const QPoint from(x.ToPixelInt(60), y.ToPixelInt(2));
        const QPoint to(x.ToPixelInt(20), y.ToPixelInt(8));
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QVERIFY(view.Dragging());
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view.mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QVERIFY(view.Chart().HasRubberBand());
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
        QCOMPARE(spy.count(), 1);
        const QList<QVariant> args = spy.takeFirst();
        QCOMPARE(args[0].toDouble(), x.ToValue(to.x()));
        QCOMPARE(args[1].toDouble(), x.ToValue(from.x()));
        QCOMPARE(args[2].toDouble(), y.ToValue(from.y()));
        QCOMPARE(args[3].toDouble(), y.ToValue(to.y()));
        QVERIFY(std::fabs(args[0].toDouble() - 20.0) < 0.5 && std::fabs(args[3].toDouble() - 8.0) < 0.1);
        QVERIFY(!view.Chart().HasRubberBand());

        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(600, 50));   // outside the frame
        QCOMPARE(spy.count(), 0);
        QVERIFY(!view.Dragging());
    }
};

QTEST_MAIN(TrendChartTest)
#include "TrendChartTest.moc"
