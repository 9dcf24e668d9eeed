/*
 * A widget that paints a TChart through TChartRenderer and adds a cursor tool and a spoken-text
 * description of the chart. Chart changes reach the view through the chart's change handler, which
 * starts a single-shot 16 ms timer; its timeout asks for a repaint and refreshes the description,
 * so a burst of changes costs one frame. Each paint keeps the renderer's layout, which the cursor
 * code later uses to turn mouse positions into times and times back into pixels. The view either
 * owns its chart or shows one owned elsewhere, and that chart must still exist when the view is
 * destroyed.
 */
#include "chart/ChartView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qx {

// chart_ is taken from own_ once the new chart is made, so both point at the same chart.
TChartView::TChartView(QWidget* parent)
    : QWidget(parent), own_(std::make_unique<TChart>()), chart_(own_.get()) {
    Init();
}

// own_ stays null here; the destructor still calls into the chart, so the caller's chart must
// outlive the view.
TChartView::TChartView(TChart* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    Init();
}

TChartView::~TChartView() {
    // Without this the chart would keep a handler that calls ScheduleFrame on a destroyed view.
    chart_->SetChangeHandler({});
}

void TChartView::Init() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse moves arrive without a button held, which the cursor tool needs.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Chart"));
    setMinimumSize(120, 90);
    // ScheduleFrame never restarts a running timer, so a steady stream of changes still repaints
    // about every 16 ms instead of being put off for ever.
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(16);
    connect(&frameTimer_, &QTimer::timeout, this, &TChartView::Frame);
    chart_->SetChangeHandler([this] { ScheduleFrame(); });
    ScheduleFrame();
}

// Painting, Picture and the cursor all take their palette, font and pixel ratio from here, so an
// exported picture matches the screen.
TChartRenderOptions TChartView::RenderOptions() const {
    TChartRenderOptions options;
    options.palette = palette();
    options.font = font();
    options.devicePixelRatio = devicePixelRatioF();
    return options;
}

// An invalid size falls back to the widget's size and a ratio of zero or less to the widget's own;
// Picture(QSize(), 2) renders at the widget's size with ratio 2.
QImage TChartView::Picture(QSize size, qreal devicePixelRatio) const {
    TChartRenderOptions options = RenderOptions();
    if (devicePixelRatio > 0) options.devicePixelRatio = devicePixelRatio;
    return TChartRenderer::RenderImage(*chart_, size.isValid() ? size : this->size(), options);
}

void TChartView::ScheduleFrame() {
    if (!frameTimer_.isActive()) frameTimer_.start();
}

void TChartView::Frame() {
    update();
    // The description is skipped while hidden; showEvent catches it up.
    if (isVisible()) setAccessibleDescription(Description());
}

void TChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // layout_ is what MoveCursorTo and DrawCursor map positions with, so the cursor always uses
    // the last painted geometry; the cursor is drawn after the chart so it lies on top.
    layout_ = TChartRenderer::Render(*chart_, painter, QRectF(rect()), RenderOptions());
    ++framesPainted_;
    if (cursorActive_) DrawCursor(painter);
}

void TChartView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The renderer reads colours and font from the widget, so the chart must be drawn again
        // with the new ones.
        chart_->Changed();
        ScheduleFrame();
    }
    QWidget::changeEvent(event);
}

void TChartView::showEvent(QShowEvent* event) {
    setAccessibleDescription(Description());
    QWidget::showEvent(event);
}

// --- cursor tool

void TChartView::SetCursorSeries(const TChartSeries* series) {
    // Only the id is kept: CursorSeries looks it up again each time, so a series removed later
    // yields null rather than a dangling pointer; a null series or one from another chart turns
    // the cursor series off.
    cursorSeries_ = series && chart_->IndexOf(series) >= 0 ? series->Id() : 0;
    cursor_ = {};
    ScheduleFrame();
}

TChartSeries* TChartView::CursorSeries() {
    return cursorSeries_ ? chart_->SeriesById(cursorSeries_) : nullptr;
}

void TChartView::SetCursorSnap(bool snap) {
    cursorSnap_ = snap;
    // Redoes the cursor at the last mouse position so the change shows without moving the mouse.
    if (cursorInside_) MoveCursorTo(cursorPosition_);
}

void TChartView::SetCursorActive(bool active) {
    cursorActive_ = active;
    if (!active) cursor_ = {};
    update();
}

void TChartView::MoveCursorTo(const QPointF& position) {
    cursorPosition_ = position;
    cursorInside_ = true;
    TCursorPoint point;
    const TRectD& plot = layout_.plot;
    // plot.width > 0 keeps the cursor off before the first paint has set a layout; outside the
    // plot or when inactive the point stays invalid.
    if (cursorActive_ && plot.width > 0 && plot.Contains(position.x(), position.y())) {
        point.valid = true;
        point.x = layout_.bottom.FromPixel(position.x());
        TChartSeries* series = CursorSeries();
        if (series) point.series = chart_->IndexOf(series);
        if (series && cursorSnap_ && series->Count() > 0) {
            // The point nearest in time.
            const TSeriesPoints& points = series->Points();
            // LowerBound gives the first point at or after the time; the one before wins only when
            // strictly nearer or when none lies after. With times 10 and 20: 14 snaps to 10, 15 (a
            // tie) to 20, 25 to 20.
            std::size_t i = points.LowerBound(point.x);
            if (i == points.Count() || (i > 0 && point.x - points.X(i - 1) < points.X(i) - point.x))
                i = i == 0 ? 0 : i - 1;
            point.snapped = true;
            point.index = i;
            point.x = points.X(i);
            point.y = points.Y(i);
        }
    }
    cursor_ = point;
    if (cursorActive_) {
        update();
        emit cursorMoved(cursor_);
    }
}

void TChartView::mouseMoveEvent(QMouseEvent* event) {
    MoveCursorTo(event->position());
    QWidget::mouseMoveEvent(event);
}

// Listeners are told only when a shown point goes away.
void TChartView::leaveEvent(QEvent* event) {
    cursorInside_ = false;
    if (cursor_.valid) {
        cursor_ = {};
        update();
        emit cursorMoved(cursor_);
    }
    QWidget::leaveEvent(event);
}

void TChartView::DrawCursor(QPainter& painter) {
    // An empty or inverted time range has no pixel mapping, so nothing is drawn.
    if (!cursor_.valid || !(layout_.bottom.max > layout_.bottom.min)) return;
    const TRectD& plot = layout_.plot;
    const qreal dpr = devicePixelRatioF();
    // Centres the line on a device pixel so the one-device-pixel pen stays sharp: at ratio 2,
    // pixel 10.3 gives floor(20.6) = 20, then 20.5 / 2 = 10.25.
    const double x = (std::floor(layout_.bottom.ToPixel(cursor_.x) * dpr) + 0.5) / dpr;
    if (x < plot.left || x > plot.Right()) return;
    const TChartSeries* series = CursorSeries();
    const TChartRenderOptions options = RenderOptions();
    const QColor color = series ? TChartRenderer::SeriesColor(series->Color(), options)
                                : palette().color(QPalette::Text);
    QPen pen(color, 1 / dpr, Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(x, plot.top), QPointF(x, plot.Bottom()));
    // The snapped point's series may be gone (removed since the mouse moved).
    if (!cursor_.snapped || !series) return;
    const TAxisLayout* axis = layout_.Vertical(series->VerticalAxis());
    const TChartAxis* valueAxis = chart_->Axis(series->VerticalAxis());
    // A series whose vertical axis has no layout or axis keeps only the line, without marker or
    // label.
    if (!axis || !valueAxis) return;
    const double y = axis->ToPixel(cursor_.y);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(x, y), 4.5, 4.5);
    // The snapped point's series, time and value beside the line.
    const QString text =
        QString::fromStdString(series->Title() + "  " + chart_->BottomAxis().LabelText(cursor_.x) +
                               "  " + valueAxis->LabelText(cursor_.y));
    const QFontMetricsF fm(font(), this);
    QRectF box(0, 0, fm.horizontalAdvance(text) + 8, fm.height() + 4);
    box.moveTopLeft(QPointF(x + 6, plot.top + 4));
    // The label sits right of the line and flips to its left when it would cross the plot's right
    // edge.
    if (box.right() > plot.Right()) box.moveRight(x - 6);
    painter.setPen(Qt::NoPen);
    QColor back = palette().color(QPalette::Base);
    back.setAlpha(230);
    painter.setBrush(back);
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
}

// --- accessibility

QString TChartView::Description() {
    TChart& c = *chart_;
    // Brings the axes' minimum and maximum up to date before they are read out.
    c.UpdateRanges();
    QStringList parts;
    // Parts are the series count, each series' last value and time (or "no points", marked when
    // hidden), the time axis range, then the left axis and each visible custom axis numbered from
    // 1; they are joined with "; " and end with a period.
    parts << QStringLiteral("%1 series").arg(c.SeriesCount());
    for (int i = 0; i < c.SeriesCount(); ++i) {
        const TChartSeries& s = c.Series(i);
        QString entry = QString::fromStdString(s.Title());
        const TChartAxis* axis = c.Axis(s.VerticalAxis());
        if (s.Count() == 0) {
            entry += QStringLiteral(": no points");
        } else {
            const std::size_t last = s.Count() - 1;
            entry += QStringLiteral(": %1 at %2")
                         .arg(QString::fromStdString(axis ? axis->LabelText(s.Y(last))
                                                          : std::to_string(s.Y(last))),
                              QString::fromStdString(c.BottomAxis().LabelText(s.X(last))));
        }
        if (!s.Active()) entry += QStringLiteral(" (hidden)");
        parts << entry;
    }
    const TChartAxis& bottom = c.BottomAxis();
    parts << QStringLiteral("time axis from %1 to %2")
                 .arg(QString::fromStdString(bottom.LabelText(bottom.Minimum())),
                      QString::fromStdString(bottom.LabelText(bottom.Maximum())));
    auto axisText = [](const TChartAxis& a, const QString& name) {
        return QStringLiteral("%1 from %2 to %3")
            .arg(name, QString::fromStdString(a.LabelText(a.Minimum())),
                 QString::fromStdString(a.LabelText(a.Maximum())));
    };
    if (c.LeftAxis().Visible()) parts << axisText(c.LeftAxis(), QStringLiteral("left axis"));
    for (int i = 0; i < c.CustomAxisCount(); ++i) {
        const TChartAxis& a = *c.Axis(c.CustomAxisId(i));
        if (a.Visible()) parts << axisText(a, QStringLiteral("axis %1").arg(i + 1));
    }
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

}  // namespace qx
