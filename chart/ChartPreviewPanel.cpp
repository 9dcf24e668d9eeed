/*
 * A preview widget that fits a sheet of paper, shaped by the page layout, into the widget. It
 * draws the chart on that sheet through the same page renderer that printing uses. When margins
 * are visible, dashed lines mark the chart's margins, and the mouse can drag them. A press picks
 * the edge under the pointer into dragging_. Moves and the release pass the pointer to DragTo,
 * which turns it into a whole-percent margin, stores it in the chart and emits marginsChanged.
 * Print and the static PaintOnPrinter draw the chart on a printer, with the painter spanning the
 * whole paper.
 */
#include "chart/ChartPreviewPanel.h"

#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "chart/Chart.h"
#include "chart/ChartRenderer.h"

namespace qx {

namespace {

constexpr double kPaperGap = 12;  // widget pixels around the paper
constexpr double kGrab = 4;       // how near an edge the mouse grabs it

}  // namespace

TChartPreviewPanel::TChartPreviewPanel(QWidget* parent)
    : QWidget(parent), layout_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()) {
    setAccessibleName(QStringLiteral("Print preview"));
    // Tracking lets plain moves, with no button held, switch the cursor over a margin edge.
    setMouseTracking(true);
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TChartPreviewPanel::SetChart(TChart* chart) {
    chart_ = chart;
    update();
}

void TChartPreviewPanel::SetPageLayout(const QPageLayout& layout) {
    layout_ = layout;
    update();
}

void TChartPreviewPanel::SetMarginsVisible(bool visible) {
    marginsVisible_ = visible;
    update();
}

QRectF TChartPreviewPanel::PaperRect() const {
    const QSizeF paper = layout_.fullRectPoints().size();
    const double w = width() - 2 * kPaperGap;
    const double h = height() - 2 * kPaperGap;
    // An empty rectangle means there is nothing to draw; a widget smaller than the gaps gives one
    // too.
    if (paper.isEmpty() || w <= 0 || h <= 0) return {};
    // The smaller ratio keeps the paper's aspect; e.g. A4 (595×842 points) in a 400×600 widget
    // leaves 376×576, scales 0.632 and 0.684, so the paper is 376×532 at (12, 34).
    const double scale = std::min(w / paper.width(), h / paper.height());
    const QSizeF size = paper * scale;
    return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
            size.height()};
}

QRectF TChartPreviewPanel::ChartRect() const {
    const QRectF paper = PaperRect();
    if (!chart_ || paper.isEmpty()) return {};
    // Margins are percentages, so they apply to the paper's widget size directly.
    const TRectD r = PrintRect(chart_->PrintMargins(), paper.width(), paper.height());
    return {paper.left() + r.left, paper.top() + r.top, r.width, r.height};
}

void TChartPreviewPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF paper = PaperRect();
    if (paper.isEmpty()) return;
    // A translucent shadow offset 3 pixels, under the white paper.
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 80));
    p.fillRect(paper, Qt::white);
    if (!chart_) return;
    TChartRenderOptions options = TChartRenderer::PrintOptions(font());
    options.devicePixelRatio = devicePixelRatioF();
    // Paper width in inches, so paper.width() / inches is widget pixels per paper inch; e.g. 376
    // px over 8.27 in gives about 45.5, the same scale role printer.resolution() plays when
    // printing.
    const double inches = layout_.fullRectPoints().width() / 72.0;
    const QRectF chartRect =
        TChartRenderer::RenderPage(*chart_, p, paper, paper.width() / inches, options);
    if (marginsVisible_) {
        QPen pen(QColor(0, 90, 200), 1, Qt::DashLine);
        // Cosmetic, so the dashes stay one pixel wide whatever the painter's transform.
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The frame runs across the whole paper at each margin.
        for (double x : {chartRect.left(), chartRect.right()})
            p.drawLine(QPointF(x, paper.top()), QPointF(x, paper.bottom()));
        for (double y : {chartRect.top(), chartRect.bottom()})
            p.drawLine(QPointF(paper.left(), y), QPointF(paper.right(), y));
    }
}

int TChartPreviewPanel::EdgeAt(const QPointF& pos) const {
    const QRectF r = ChartRect();
    const QRectF paper = PaperRect();
    // Edges grab only while the frame is shown and the pointer is within kGrab of the paper.
    if (!marginsVisible_ || paper.isEmpty() ||
        !paper.adjusted(-kGrab, -kGrab, kGrab, kGrab).contains(pos))
        return -1;
    const struct {
        TMarginSide side;
        double distance;
    } edges[] = {{TMarginSide::Left, std::abs(pos.x() - r.left())},
                 {TMarginSide::Right, std::abs(pos.x() - r.right())},
                 {TMarginSide::Top, std::abs(pos.y() - r.top())},
                 {TMarginSide::Bottom, std::abs(pos.y() - r.bottom())}};
    int best = -1;
    double nearest = kGrab;
    for (const auto& e : edges) {
        // Nearest edge within kGrab wins; on a tie, the later entry in Left, Right, Top, Bottom
        // order wins because of <=.
        if (e.distance <= nearest) {
            nearest = e.distance;
            best = static_cast<int>(e.side);
        }
    }
    return best;
}

void TChartPreviewPanel::mousePressEvent(QMouseEvent* event) {
    // -1 when no edge is under the press, so later moves only update the cursor.
    if (event->button() == Qt::LeftButton && chart_) dragging_ = EdgeAt(event->position());
    QWidget::mousePressEvent(event);
}

void TChartPreviewPanel::mouseMoveEvent(QMouseEvent* event) {
    // While dragging, the cursor keeps its shape and every move updates the margin.
    if (dragging_ >= 0) {
        DragTo(event->position());
        return;
    }
    const int edge = chart_ ? EdgeAt(event->position()) : -1;
    if (edge < 0)
        unsetCursor();
    else
        setCursor(edge == static_cast<int>(TMarginSide::Left) ||
                          edge == static_cast<int>(TMarginSide::Right)
                      ? Qt::SizeHorCursor
                      : Qt::SizeVerCursor);
}

void TChartPreviewPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The release position is applied before the drag ends; a release without a drag only resets.
    if (dragging_ >= 0) DragTo(event->position());
    dragging_ = -1;
    QWidget::mouseReleaseEvent(event);
}

void TChartPreviewPanel::DragTo(const QPointF& pos) {
    const QRectF paper = PaperRect();
    if (!chart_ || paper.isEmpty()) return;
    const auto side = static_cast<TMarginSide>(dragging_);
    double percent = 0;
    switch (side) {
        // The fraction of the paper from that side's edge to the pointer; e.g. Left, paper at x 12
        // and 376 wide, pointer at 68: 56/376 = 0.149, so 15 percent.
        case TMarginSide::Left: percent = (pos.x() - paper.left()) / paper.width(); break;
        case TMarginSide::Right: percent = (paper.right() - pos.x()) / paper.width(); break;
        case TMarginSide::Top: percent = (pos.y() - paper.top()) / paper.height(); break;
        case TMarginSide::Bottom: percent = (paper.bottom() - pos.y()) / paper.height(); break;
    }
    TPrintMargins margins = chart_->PrintMargins();
    const int opposite = MarginOf(margins, OppositeSide(side));
    // Kept at 0..99 minus the opposite margin, so some of the page always remains; e.g. opposite
    // 30 allows at most 69. Pointers off the paper clamp the same way.
    const int value = std::clamp(static_cast<int>(std::lround(percent * 100)), 0, 99 - opposite);
    // Moves within the same whole percent write nothing and emit nothing.
    if (value == MarginOf(margins, side)) return;
    SetMarginOf(margins, side, value);
    chart_->SetPrintMargins(margins);
    update();
    // true, because a margin set by hand no longer keeps the chart's proportions.
    emit marginsChanged(margins, true);
}

void TChartPreviewPanel::PaintOnPrinter(TChart& chart, QPainter& painter, QPrinter& printer) {
    // The painter spans the whole paper (full page): margins are of the paper.
    const QRectF page(0, 0, printer.width(), printer.height());
    // The printer's resolution is the painter units per inch, so the chart's size on paper matches
    // the preview's.
    TChartRenderer::RenderPage(chart, painter, page, printer.resolution(),
                               TChartRenderer::PrintOptions());
}

bool TChartPreviewPanel::Print(QPrinter& printer, QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!chart_) return fail(tr("There is no chart to print."));
    // Full page, so the chart's margins are measured from the paper's edges, as in the preview.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // Names the output file when printing to one, else the printer.
        const QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        return fail(tr("Could not start printing to \"%1\".").arg(target));
    }
    PaintOnPrinter(*chart_, painter, printer);
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return fail(tr("The printer reported an error while printing."));
    return true;
}

}  // namespace qx
