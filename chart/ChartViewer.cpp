/*
 * A top-level window that holds a chart read from a file and shows it in one TChartView filling
 * the window. The window owns the chart and the view only points at it, which is why the view is
 * deleted before the chart. Open reads the file and builds, shows and returns a window only when
 * reading succeeds.
 */
#include "chart/ChartViewer.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include "chart/Chart.h"
#include "chart/ChartSave.h"
#include "chart/ChartView.h"

namespace qx {

TChartViewer::TChartViewer(std::unique_ptr<TChart> chart, const QString& fileName, QWidget* parent)
    : QWidget(parent, Qt::Window), chart_(std::move(chart)), view_(new TChartView(chart_.get())) {
    setObjectName(QStringLiteral("frmChartViewer"));
    const QString name = QFileInfo(fileName).fileName();
    setWindowTitle(QStringLiteral("%1 - Chart").arg(name));
    setAccessibleName(QStringLiteral("Chart file %1").arg(name));
    view_->setObjectName(QStringLiteral("teeGraph"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    resize(800, 500);
}

TChartViewer::~TChartViewer() {
    // The view shows the chart this window owns: it goes first.
    delete view_;
}

TChartViewer* TChartViewer::Open(const QString& fileName, QWidget* parent, QString* error) {
    std::unique_ptr<TChart> chart = OpenChart(fileName, error);
    // OpenChart has already filled error with the reason.
    if (!chart) return nullptr;
    auto* viewer = new TChartViewer(std::move(chart), fileName, parent);
    // The window deletes itself when closed, so the caller must not keep or delete the pointer
    // past that.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    return viewer;
}

}  // namespace qx
