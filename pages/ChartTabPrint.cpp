// The chart page's Print command.
#include "chart/ChartView.h"
#include "pages/ChartTab.h"
#include "pages/PrintPreview.h"
#include "textscan/Diagnostics.h"

namespace qx {

void TfrmChartTab::ShowPrintPreview() {
    try {
        // No owner: the preview is a window of its own, gone when it ends.
        TGraphPreview preview(nullptr);
        preview.Printers().reportError = reportError_;
        preview.SetChart(chart_.get(), QSizeF(teeGraph_->size()));
        runDialog_(preview);
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::ShowPrintPreview");
        reportError_(this, QStringLiteral("The print preview could not be shown."));
    }
    teeGraph_->update();
}

}  // namespace qx
