// The print preview panel: a page of paper with the chart on it as it
// will print (the same renderer draws both), the margins' frame, margins
// the mouse can drag, and printing.
#pragma once

#include <QPageLayout>
#include <QWidget>

#include "chart/ChartPrint.h"

class QPrinter;

namespace qx {

class TChart;

class TChartPreviewPanel : public QWidget {
    Q_OBJECT

public:
    explicit TChartPreviewPanel(QWidget* parent = nullptr);

    // The chart previewed (not owned; null: an empty page).
    void SetChart(TChart* chart);
    TChart* Chart() const { return chart_; }
    // The paper: its size and orientation.
    void SetPageLayout(const QPageLayout& layout);
    const QPageLayout& PageLayout() const { return layout_; }
    // Whether the frame of the margins is drawn (and can be dragged).
    void SetMarginsVisible(bool visible);
    bool MarginsVisible() const { return marginsVisible_; }

    // The paper and the chart's rectangle on it, in widget coordinates.
    QRectF PaperRect() const;
    QRectF ChartRect() const;

    // Prints the chart on one page of printer (whole paper, margins of the
    // chart). False with a description in error when it could not.
    bool Print(QPrinter& printer, QString* error = nullptr);
    // Draws the chart on the current page of an active painter on printer.
    static void PaintOnPrinter(TChart& chart, QPainter& painter, QPrinter& printer);

signals:
    // The operator dragged a margin: the chart has the new margins; a
    // margin set by hand no longer keeps the chart's proportions, so
    // disableProportional asks to switch that off.
    void marginsChanged(const qx::TPrintMargins& margins, bool disableProportional);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The margin whose frame edge lies under position (-1: none).
    int EdgeAt(const QPointF& position) const;
    void DragTo(const QPointF& position);

    TChart* chart_ = nullptr;
    QPageLayout layout_;
    bool marginsVisible_ = true;
    int dragging_ = -1;  // a TMarginSide while a margin is dragged
};

}  // namespace qx
