// The chart page's graph styles and saving: the chart editor and the
// save-chart dialog.
#include <QMessageBox>

#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "chart/ChartSave.h"
#include "chart/ChartView.h"
#include "pages/ChartTab.h"
#include "textscan/Diagnostics.h"

namespace qx {

void TfrmChartTab::EditGraphStyles() {
    TChartEditor editor(*chart_, this);
    editor.SetErrorReporter(reportError_);
    try {
        if (runEditor_)
            runEditor_(editor);
        else
            runDialog_(editor);
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::EditGraphStyles");
    }
    try {
        if (editor.TitlesChanged()) core_->TitlesChanged();
        // Whatever the editor ended with, each series' individual range is
        // the range of the axis it is drawn against now (its own axis in
        // multi-axes mode, the left axis in single-axis mode); automatic
        // axes first take their extent. Every series has its entry, however
        // many there are.
        chart_->UpdateRanges();
        for (int k = 0; k < chart_->SeriesCount(); ++k) {
            if (const TChartAxis* axis = chart_->Axis(chart_->Series(k).VerticalAxis()))
                core_->SetIndividualRange(k, axis->Minimum(), axis->Maximum());
        }
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::EditGraphStyles ranges");
    }
    teeGraph_->update();
}

void TfrmChartTab::SaveData() {
    TChartSaveDialog dialog(this);
    if (runDialog_(dialog) != QDialog::Accepted) return;
    const QString fileName = dialog.FileName();
    if (fileName.isEmpty()) return;
    SaveDataTo(fileName, dialog.FileType());
}

bool TfrmChartTab::SaveDataTo(const QString& fileName, TChartFileType type) {
    QString reason;
    bool ok = false;
    try {
        // Layout and ranges asked for by readings are settled first, so the
        // file holds what the screen shows.
        core_->Settle();
        ok = SaveChart(*chart_, fileName, type, teeGraph_->size(), teeGraph_->RenderOptions(),
                       &reason);
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::SaveDataTo");
        reason = QStringLiteral("the chart could not be written");
    }
    if (!ok) reportError_(this, SaveChartErrorText(fileName, reason));
    return ok;
}

}  // namespace qx
