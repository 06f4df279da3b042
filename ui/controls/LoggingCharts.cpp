/*
 * Draws the logging charts from a shared view and display series, each into its own back buffer.
 * CBufferedChart compares a key of the drawing's inputs with the one its buffer was built from,
 * and calls the subclass's Render only when they differ. Plots, scales and time bar take their
 * positions from the logchart functions and only put pixels down. In the other direction, CTimeBar
 * turns scroll bar actions into scrollRequested and leaves the view unchanged; SetRange then sets
 * the thumb to the edges it is given. The charts keep plain pointers, so the view and display must
 * outlive them.
 */
#include "ui/controls/LoggingCharts.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <vector>

namespace varnex::ui {

namespace {

// The index is the series number. The constructors of CPlotPv and CPlotMv, the choice of values in
// CPlot::Render and the prepared dots all rely on this order.
const QColor kSeriesColours[] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 150, 0)};   // SP, PV, MV
const QColor kGridColour(0, 128, 0);

// The filled 4 x 4 circle drawn at every point of a series (x - 2 .. x + 2).
QImage MakeDot(const QColor& colour) {
    QImage dot(5, 5, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the corners around the circle must be cleared first.
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(0, 0, 5, 5));
    return dot;
}

// A font of the given cell height (the height of a line of text, as the
// scales and the time bar measure their labels).
QFont ChartFont(int cellHeight) {
    QFont font(QStringLiteral("Arial"));
    // Qt's pixel size leaves out part of the line height, so five sixths of the cell is asked for:
    // 14 gives 11, 12 gives 10.
    font.setPixelSize(cellHeight * 5 / 6);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

// ---------------------------------------------------------------- back buffer

CBufferedChart::CBufferedChart(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent)
    : QFrame(parent), m_Display(display), m_View(view) {
    // Qt then does not erase the background before a paint. This holds only because the buffer
    // covers the contents and drawFrame the border, so a Render must fill its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Collects what a picture depends on. The display may be null and then counts as 0 samples; the
// view is read without a check and must exist. An input that is not in the key, such as the time
// bar's label switch or a scale's area, has to go through MarkDirty.
CBufferedChart::Key CBufferedChart::CurrentKey() const {
    Key key;
    key.size = contentsRect().size();
    key.start = m_View->startTime;
    key.now = m_View->nowTime;
    key.left = m_View->leftEdge;
    key.right = m_View->rightEdge;
    key.heightMin = m_View->heightMin;
    key.heightMax = m_View->heightMax;
    key.scrolled = m_View->scrolled;
    key.interval = m_View->timeInterval;
    key.count = m_Display != nullptr ? m_Display->Count() : 0;
    key.generation = m_Generation;
    return key;
}

void CBufferedChart::Refresh() {
    // Costs only a comparison when nothing changed, so it suits a timer. The drawing itself waits
    // for the paint event.
    if (!m_HaveBuffer || !(CurrentKey() == m_Built)) update();
}

void CBufferedChart::MarkDirty() {
    // The generation is part of the key, so raising it makes the buffer stale even if all other
    // fields are equal, for example after a series was replaced by one of the same length. Calling
    // update() alone would show the old picture again.
    ++m_Generation;
    update();
}

const QImage& CBufferedChart::Rebuild() {
    // Taken before drawing: if samples arrive meanwhile, the stored count is the older one and the
    // next Refresh draws again.
    const Key key = CurrentKey();
    const QSize size = key.size.isValid() ? key.size : QSize(0, 0);
    // The image is reused while the size stays the same, so it still holds the previous picture
    // when Render starts.
    if (m_Buffer.size() != size) m_Buffer = QImage(size, QImage::Format_RGB32);
    if (!size.isEmpty()) {
        QPainter painter(&m_Buffer);
        Render(painter, size);
    }
    // Recorded for an empty area too, so the chart counts as built until its size or another input
    // changes.
    m_Built = key;
    m_HaveBuffer = true;
    ++m_Builds;
    return m_Buffer;
}

void CBufferedChart::paintEvent(QPaintEvent*) {
    // Paints also come when a window is uncovered; with an unchanged key the finished buffer is
    // simply copied.
    if (!m_HaveBuffer || !(CurrentKey() == m_Built)) Rebuild();
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), m_Buffer);
    drawFrame(&painter);
}

// ---------------------------------------------------------------- plots

CPlot::CPlot(const CLoggingDisplay* display, const logchart::LoggingView* view, int divisions, int firstSeries,
             int seriesCount, Kind kind, QWidget* parent)
    : CBufferedChart(display, view, parent),
      m_Divisions(divisions),
      m_FirstSeries(firstSeries),
      m_SeriesCount(seriesCount),
      m_Kind(kind) {
    for (std::size_t i = 0; i < m_Dots.size(); ++i) m_Dots[i] = MakeDot(kSeriesColours[i]);
    // The panel reads this frame's width to line up the time bar and the scales with the plot's
    // inner drawing area. Changing the frame moves them along.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void CPlot::DrawGrid(QPainter&, int, int, int) {}

void CPlot::Render(QPainter& painter, const QSize& size) {
    const int width = size.width();
    const int height = size.height();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    const logchart::LoggingView& view = View();
    // The time bar makes the same call with its own width. The panel gives both drawings the same
    // width, which keeps grid, samples and time labels on the same x.
    const logchart::FirstTick first = logchart::ComputeFirstTick(view, width);
    if (m_Grid) DrawGrid(painter, first.tickPhase, width, height);
    // Reset before the early returns, so the number is 0 when no samples are drawn.
    m_Converted = 0;
    if (Display() == nullptr) return;

    const double min = m_Kind == kPvAxis ? static_cast<double>(view.heightMin) : logchart::kMvMin;
    const double max = m_Kind == kPvAxis ? static_cast<double>(view.heightMax) : logchart::kMvMax;
    std::vector<int> xs;
    std::vector<int> ys;
    std::vector<logchart::ColumnPoints> columns;
    QPolygon line;
    // The index range is found and used inside one Read call, because it fits only the series as
    // passed to this callback.
    Display()->Read([&](const DisplaySeriesData& data) {
        const logchart::IndexRange range =
            logchart::VisibleRange(data.time.data(), data.Count(), first, view.timeInterval, width);
        if (range.Empty()) return;
        // Both ends of the range belong to it, hence the + 1.
        const std::size_t count = range.last - range.first + 1;
        m_Converted = count;
        xs.resize(count);
        ys.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            xs[i] = logchart::SampleX(data.time[range.first + i], first, view.timeInterval);
        for (int series = m_FirstSeries; series < m_FirstSeries + m_SeriesCount; ++series) {
            // The value series are read with indices found in the time series, so each must be at
            // least as long as data.time.
            const std::vector<double>& values = series == 0 ? data.sp : series == 1 ? data.pv : data.mv;
            for (std::size_t i = 0; i < count; ++i)
                ys[i] = logchart::ValueToY(values[range.first + i], min, max, height, m_Divisions);
            // Many samples on one pixel column: its first, extremes and
            // last point draw the same picture as all of them.
            logchart::ReduceToColumns(xs.data(), ys.data(), count, columns);
            line.clear();
            for (const logchart::ColumnPoints& c : columns) {
                // A point equal to the one before it is left out. A column with first 10, min 7,
                // max 12 and last 12 gives the three points 10, 7, 12; a column with a single
                // sample gives one.
                line << QPoint(c.x, c.first);
                if (c.min != c.first) line << QPoint(c.x, c.min);
                if (c.max != c.min) line << QPoint(c.x, c.max);
                if (c.last != c.max) line << QPoint(c.x, c.last);
            }
            const QColor colour = kSeriesColours[series];
            // A 2-pixel line as a 2 x 2 stamp moved along a 1-pixel line:
            // the same pixels, without the slow stroking of wide pens.
            painter.setPen(QPen(colour, 1, Qt::SolidLine));
            // The four offsets cover x to x + 1 and y to y + 1 for each pixel of the thin line.
            // Each shift is undone before the next, otherwise they would add up.
            for (const QPoint& offset : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                painter.translate(offset);
                painter.drawPolyline(line);
                painter.translate(-offset);
            }
            if (!m_Markers) continue;
            // The dots of a column run from its highest to its lowest point.
            const QImage& dot = m_Dots[static_cast<std::size_t>(series)];
            // Instead of a dot per sample, a column gets one at each end and a 5-pixel-wide bar
            // between them. With min 7 and max 12 the bar covers rows 7 to 12, and the dots round
            // off its ends.
            for (const logchart::ColumnPoints& c : columns) {
                painter.drawImage(c.x - 2, c.min - 2, dot);
                if (c.max != c.min) {
                    painter.fillRect(QRect(c.x - 2, c.min, 5, c.max - c.min + 1), colour);
                    painter.drawImage(c.x - 2, c.max - 2, dot);
                }
            }
        }
    });
}

// Starts at series 0 and takes two, so PV is drawn after SP and lies on top where they meet. The
// axis limits come from the view.
CPlotPv::CPlotPv(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent)
    : CPlot(display, view, logchart::kPvDivisions, 0, 2, kPvAxis, parent) {
    setObjectName(QStringLiteral("PV Plot"));
}

void CPlotPv::DrawGrid(QPainter& painter, int tickPhase, int width, int height) {
    painter.setPen(QPen(kGridColour, 1, Qt::SolidLine));
    // The last grid row is at y = height, just below the buffer, so it is cut off and the plot's
    // frame closes the picture there.
    for (int y : logchart::PvGridRows(height)) painter.drawLine(0, y, width, y);
    for (int x : logchart::GridColumns(width, tickPhase)) painter.drawLine(x, 0, x, height);
}

// Takes series 2 alone, on the fixed axis from kMvMin to kMvMax; the view's height limits have no
// effect on it.
CPlotMv::CPlotMv(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent)
    : CPlot(display, view, logchart::kMvDivisions, 2, 1, kMvAxis, parent) {
    setObjectName(QStringLiteral("MV Plot"));
}

void CPlotMv::DrawGrid(QPainter& painter, int tickPhase, int width, int height) {
    painter.setPen(QPen(kGridColour, 1, Qt::SolidLine));
    for (int y : logchart::MvGridRows(height)) painter.drawLine(0, y, width, y);
    for (int x : logchart::GridColumns(width, tickPhase)) painter.drawLine(x, 0, x, height);
}

// ---------------------------------------------------------------- scales

CBar::CBar(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent)
    : CBufferedChart(display, view, parent), m_Font(ChartFont(14)) {
    setObjectName(QStringLiteral("PV Bar"));
    setFrameStyle(QFrame::NoFrame);
}

void CBar::SetArea(const QRect& rect) {
    // Only the vertical place matters, so the left side is set to 0. The area marks the plot's
    // drawing height in this widget's coordinates and is not part of the key, hence MarkDirty.
    m_Area = QRect(0, rect.top(), rect.width(), rect.height());
    MarkDirty();
}

void CBar::Render(QPainter& painter, const QSize& size) {
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Button));
    const int axis = logchart::ScaleAxisX(size.width());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(axis, m_Area.top(), axis, m_Area.top() + m_Area.height());
    // DrawScale relies on the pen and font set here. CBarMv replaces only that step and shares the
    // background and axis line.
    painter.setFont(m_Font);
    DrawScale(painter, size.width());
}

void CBar::DrawScale(QPainter& painter, int width) {
    const logchart::LoggingView& view = View();
    DrawTicks(painter, width,
              logchart::PvScaleTicks(m_Area.top(), m_Area.height(), width, view.heightMin, view.heightMax));
}

void CBar::DrawTicks(QPainter& painter, int width, const std::vector<logchart::ScaleTick>& ticks) {
    const int axis = logchart::ScaleAxisX(width);
    const int boxRight = logchart::ScaleLabelRight(width);
    // Must be the font the painter uses, since both the box height and the shortening go by these
    // metrics.
    const QFontMetrics metrics(m_Font);
    const int boxHeight = metrics.height();
    const auto textWidth = [&](const std::string& s) {
        return metrics.horizontalAdvance(QString::fromStdString(s));
    };
    for (const logchart::ScaleTick& tick : ticks) {
        painter.drawLine(axis - tick.length, tick.y, axis, tick.y);
        if (!tick.labelled) continue;
        // The box is centred on its tick, so the end labels reach beyond the area by half a line.
        // The panel makes the PV scale taller than its plot to leave room for this.
        const QRect box(0, tick.y - boxHeight / 2, boxRight, boxHeight);
        // A label that is too wide loses characters at its end; its beginning stays readable.
        const std::string text = logchart::ShortenLabel(tick.label, box.width(), textWidth);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(text));
    }
}

CBarMv::CBarMv(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent)
    : CBar(display, view, parent) {
    setObjectName(QStringLiteral("MV Bar"));
}

void CBarMv::DrawScale(QPainter& painter, int width) {
    DrawTicks(painter, width, logchart::MvScaleTicks(m_Area.top(), m_Area.height(), width));
}

// ---------------------------------------------------------------- time bar

CTimeBarArea::CTimeBarArea(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent)
    : CBufferedChart(display, view, parent), m_Font(ChartFont(12)) {
    setFrameStyle(QFrame::NoFrame);
}

void CTimeBarArea::SetLabels(bool on) {
    if (m_Labels == on) return;
    m_Labels = on;
    // The label switch is not in the key, so a plain Refresh would not notice it.
    MarkDirty();
}

void CTimeBarArea::Render(QPainter& painter, const QSize& size) {
    const int width = size.width();
    const int height = size.height();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(0, 0, width, 0);
    painter.setFont(m_Font);
    const QFontMetrics metrics(m_Font);
    // Only the height of this two-line text is used, so the current time has no influence on the
    // picture. The labels themselves have one line, centred in a box of that height.
    const QString sample = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd\nHH:mm:ss"));
    const int labelHeight = metrics.boundingRect(QRect(0, 0, 1000, 1000), 0, sample).height();
    // TimeBarTicks works out the same box top from labelHeight and ends its ticks above it. Change
    // the two together.
    const int boxTop = height - 2 - labelHeight;
    for (const logchart::TimeBarTick& tick : logchart::TimeBarTicks(View(), width, height, labelHeight, m_Labels)) {
        painter.drawLine(tick.x, 0, tick.x, tick.bottom);
        if (!tick.labelled) continue;
        const QString text = QString::fromStdString(tick.label);
        // Half the text width plus 2 pixels of margin on each side. The label of a tick at x = 0
        // is centred there too, so its left half is cut off.
        const int half = metrics.horizontalAdvance(text) / 2 + 2;
        painter.drawText(QRect(tick.x - half, boxTop, 2 * half, labelHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                         text);
    }
}

void CTimeBarArea::resizeEvent(QResizeEvent* event) {
    CBufferedChart::resizeEvent(event);
    // The edges and the time scale depend on the width alone, so a change of height is not
    // reported.
    if (event->oldSize().width() != event->size().width()) emit resized();
}

CTimeBar::CTimeBar(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent)
    : QWidget(parent), m_Area(new CTimeBarArea(display, view, this)), m_Scroll(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("timeBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_Area, 1);
    layout->addWidget(m_Scroll);
    m_Scroll->setRange(0, 0);
    // actionTriggered comes after the slider position has moved but before the value follows,
    // which is why OnAction reads sliderPosition().
    connect(m_Scroll, &QScrollBar::actionTriggered, this, &CTimeBar::OnAction);
    connect(m_Area, &CTimeBarArea::resized, this, &CTimeBar::sizeChanged);
}

// The drawing width that the scroll bar's numbers are based on. Scroll needs the same width to
// turn a thumb position back into a left edge.
int CTimeBar::ClientWidth() const { return m_Area->contentsRect().width(); }

void CTimeBar::SetRange(float left, float right) {
    const logchart::ScrollBarState state = logchart::ScrollBarFor(left, right, ClientWidth());
    // Holds back the bar's signals while the program sets it, so that this does not come back as a
    // scrollRequested.
    const QSignalBlocker block(m_Scroll);
    // Qt counts the page outside the range, so the maximum is max - page: a width of 600 with page
    // 300 gives 0..300. The range must be set before the value, which Qt limits to it.
    m_Scroll->setRange(0, state.max - state.page);
    m_Scroll->setPageStep(state.page);
    m_Scroll->setSingleStep(logchart::kTickPixels);
    m_Scroll->setValue(state.pos);
    m_Scroll->setSliderPosition(state.pos);
}

void CTimeBar::OnAction(int action) {
    logchart::ScrollCode code = logchart::ScrollCode::kOther;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = logchart::ScrollCode::kLineLeft; break;
    case QAbstractSlider::SliderSingleStepAdd: code = logchart::ScrollCode::kLineRight; break;
    case QAbstractSlider::SliderPageStepSub: code = logchart::ScrollCode::kPageLeft; break;
    case QAbstractSlider::SliderPageStepAdd: code = logchart::ScrollCode::kPageRight; break;
    case QAbstractSlider::SliderMove: code = logchart::ScrollCode::kThumbTrack; break;
    // Other actions, such as a jump to either end, stay kOther, and Scroll answers that with no
    // change.
    default: break;
    }
    // The code travels as an int and has to be cast back to ScrollCode. Scroll uses the position
    // only for kThumbTrack.
    emit scrollRequested(static_cast<int>(code), m_Scroll->sliderPosition());
}

}  // namespace varnex::ui
