// The chart page's export: the Export dialog, the file-save dialog and the
// three export files.
//
// Every file is written through QSaveFile: it replaces the target only
// when the whole export is written. A failed or cancelled export leaves the
// target as it was (no file, or the previous one) and no partial file under
// its name; QSaveFile removes its temporary file.
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>

#include <algorithm>

#include "export/ByteSink.h"
#include "export/ChartExport.h"
#include "export/WriteXls.h"
#include "pages/ChartTab.h"
#include "pages/ExportSelect.h"
#include "textscan/Diagnostics.h"

namespace qx {
namespace {

enum TExportFileFormat { kXmlFormat = 0, kLogFormat = 1, kXlsFormat = 2 };

struct TFormatFile {
    const char* extension;
    const char* filter;
};
constexpr TFormatFile kFormatFiles[3] = {
    {"xml", "XML files(*.xml)"},
    {"log", "Log files(*.log)"},
    {"xls", "Excel files(*.xls)"},
};

class TDeviceSink final : public TByteSink {
public:
    explicit TDeviceSink(QIODevice& device) : device_(device) {}
    bool Write(const char* data, std::size_t size) override {
        return device_.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    }
    std::string ErrorText() const override { return device_.errorString().toStdString(); }

private:
    QIODevice& device_;
};

// Shows a progress dialog once an export looks like taking longer than the
// delay, and reports whether the operator cancelled it.
class TExportProgressDialog {
public:
    TExportProgressDialog(QWidget* parent, int delayMs) : parent_(parent), delayMs_(delayMs) {
        clock_.start();
    }
    ~TExportProgressDialog() { delete dialog_; }
    TExportProgressDialog(const TExportProgressDialog&) = delete;
    TExportProgressDialog& operator=(const TExportProgressDialog&) = delete;

    bool operator()(std::size_t done, std::size_t total) {
        if (!dialog_) {
            const qint64 elapsed = clock_.elapsed();
            // Shown when the time so far, projected over all points,
            // passes the delay (and, once past it, in any case).
            const double projected = done > 0 ? static_cast<double>(elapsed) *
                                                    static_cast<double>(total) /
                                                    static_cast<double>(done)
                                              : 0.0;
            if (elapsed < delayMs_ && (elapsed < delayMs_ / 4 || projected < delayMs_)) return true;
            dialog_ = new QProgressDialog(QStringLiteral("Exporting graph data..."),
                                          QStringLiteral("Cancel"), 0, 1000, parent_);
            dialog_->setObjectName(QStringLiteral("dlgExportProgress"));
            dialog_->setWindowTitle(QStringLiteral("Export"));
            dialog_->setAccessibleName(QStringLiteral("Export progress"));
            dialog_->setWindowModality(Qt::WindowModal);
            dialog_->setMinimumDuration(0);
            dialog_->setAutoClose(false);
            dialog_->setAutoReset(false);
            dialog_->show();
        }
        const int value =
            total > 0
                ? static_cast<int>(1000.0 * static_cast<double>(done) / static_cast<double>(total))
                : 1000;
        // A modal progress dialog lets events run here: cancel, repaint.
        dialog_->setValue(std::min(value, 999));
        QCoreApplication::processEvents();
        return !dialog_->wasCanceled();
    }

private:
    QWidget* parent_;
    int delayMs_;
    QElapsedTimer clock_;
    QProgressDialog* dialog_ = nullptr;
};

}  // namespace

void TfrmChartTab::ShowExportDialog() {
    try {
        TfrmExport dialog(this);
        dialog.cboFormat->setCurrentIndex(
            std::clamp(ExportFormat, 0, dialog.cboFormat->count() - 1));
        dialog.cboDest->setCurrentIndex(
            std::clamp(ExportDestination, 0, dialog.cboDest->count() - 1));
        if (runDialog_(dialog) != QDialog::Accepted) return;
        ExportFormat = dialog.cboFormat->currentIndex();
        ExportDestination = dialog.cboDest->currentIndex();
        if (ExportDestination == 0) ExportTo(ExportFormat);
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::ShowExportDialog");
    }
}

void TfrmChartTab::ExportTo(int Format) {
    if (Format < 0 || Format > 2) return;
    const TFormatFile& file = kFormatFiles[Format];
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgSaveData"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDefaultSuffix(QString::fromLatin1(file.extension));
    dialog.setNameFilter(QString::fromLatin1(file.filter));
    if (!dlgSaveData.InitialDir.isEmpty()) dialog.setDirectory(dlgSaveData.InitialDir);
    if (!dlgSaveData.FileName.isEmpty())
        dialog.selectFile(QFileInfo(dlgSaveData.FileName).fileName());
    const bool chosen =
        runDialog_(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (chosen) dlgSaveData.FileName = dialog.selectedFiles().constFirst();
    // Chosen or not, the next export opens in the folder of the last file.
    if (!dlgSaveData.FileName.isEmpty())
        dlgSaveData.InitialDir = QFileInfo(dlgSaveData.FileName).absolutePath();
    if (!chosen) return;
    if (Format == kXmlFormat) ExportXml(dlgSaveData.FileName);
    if (Format == kLogFormat) ExportLog(dlgSaveData.FileName);
    if (Format == kXlsFormat) ExportXls(dlgSaveData.FileName);
}

bool TfrmChartTab::ExportXml(const QString& FileName) {
    return RunExport(FileName,
                     QStringLiteral("Error 1408: Unable to export graph data to XML file."),
                     kXmlFormat);
}

bool TfrmChartTab::ExportLog(const QString& FileName) {
    return RunExport(FileName,
                     QStringLiteral("Error 1409: Unable to export graph data to CSV file."),
                     kLogFormat);
}

bool TfrmChartTab::ExportXls(const QString& FileName) {
    return RunExport(FileName, QStringLiteral("Unable to export graph data to Excel file."),
                     kXlsFormat);
}

bool TfrmChartTab::RunExport(const QString& FileName, const QString& errorText, int format) {
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        reportError_(this, errorText);
        return false;
    }
    // The series stay as they are while the export reads them: readings that
    // arrive meanwhile (the progress dialog lets events run) wait, and the
    // refresh timer drops no points.
    exporting_ = true;
    timerRefresh_.stop();
    bool complete = false;
    bool failed = false;
    try {
        TDeviceSink sink(file);
        TExportProgressDialog dialog(this, exportProgressDelay_);
        const TExportProgress progress = [&dialog](std::size_t done, std::size_t total) {
            return dialog(done, total);
        };
        const TExportForms forms = TExportForms::FromRegional();
        if (format == kXmlFormat) complete = WriteChartXml(*chart_, sink, forms, progress);
        if (format == kLogFormat) complete = WriteChartLog(*chart_, sink, forms, progress);
        if (format == kXlsFormat) {
            TBIFF2 writer(sink);
            complete = WriteChartXls(*chart_, writer, forms, progress);
            if (complete) writer.Close();
        }
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab: writing the export file");
        failed = true;
    }
    exporting_ = false;
    std::vector<SensorReading> held;
    held.swap(heldReadings_);
    for (const SensorReading& reading : held) {
        try {
            core_->ShowReading(reading);
        } catch (...) {
            LogCaught(diagnostics::Pages, "TfrmChartTab: a reading held during an export");
        }
    }
    ApplyTimer();

    if (!complete || failed) {
        file.cancelWriting();
        if (failed) reportError_(this, errorText);
        return false;
    }
    if (!file.commit()) {
        reportError_(this, errorText);
        return false;
    }
    // A spreadsheet of this format holds no more rows: the file is complete
    // as far as it goes, and the operator learns what it leaves out.
    if (const std::size_t points = ExportPointCount(*chart_);
        format == kXlsFormat && points > kXlsMaxRows) {
        reportNotice_(this, QStringLiteral("The spreadsheet holds the first %1 of %2 points: a "
                                           "spreadsheet file of this kind has no more rows.")
                                .arg(kXlsMaxRows)
                                .arg(points));
    }
    return true;
}

}  // namespace qx
