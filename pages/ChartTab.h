// The chart page: a time chart with one line per watched sensor. The rules
// live in TChartPageCore; this widget shows its chart in a TChartView,
// runs the refresh timer, and opens the graph settings and series
// selection dialogs for the page operations.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "pages/ChartPageCore.h"
#include "pages/WatchTab.h"

class QDialog;

namespace qx {

class TChart;
class TChartView;
class TfrmOptions;

class TfrmChartTab : public QWidget, public TWatchTab {
    Q_OBJECT

public:
    // Runs a modal dialog and returns its result (default: exec).
    using DialogRunner = std::function<int(QDialog& dialog)>;
    // Shows an error to the operator (default: an error box with OK).
    using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;

    // now: the local date-time (default: the system clock).
    explicit TfrmChartTab(QWidget* parent = nullptr, TChartPageCore::Clock now = {});
    ~TfrmChartTab() override;

    void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }
    void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }

    void AddSensor(const std::string& Station, const std::string& Sensor) override;
    // Asks which series to remove and removes them with their axes.
    void RemoveSensors() override;
    void ShowReading(const SensorReading& Reading) override;
    void SaveToWorkspace(TMemIniFile& Ini, const std::string& Section) override;
    void LoadFromWorkspace(TMemIniFile& Ini, const std::string& Section) override;
    bool HasSensor(const std::string& Station, const std::string& Sensor) override;
    // The Graph Options dialog; on OK its values become the page's.
    void EditSettings() override;
    bool HasSettings() override { return true; }

    // What the page's operations work on.
    TChartPageCore& Core() { return *core_; }
    TChart& Chart() { return *chart_; }
    TChartView* teeGraph() const { return teeGraph_; }
    QTimer& timerRefresh() { return timerRefresh_; }

    // Starts the refresh timer at the period of RefreshInterval when the
    // page shows real time (a period of 0 never ticks), else stops it.
    void ApplyTimer();
    // One tick of the refresh timer.
    void timerRefreshTimer();

    // --- export (ChartTabExport.cpp)
    // The page's Export command: the export dialog, then ExportTo.
    void ShowExportDialog();
    // Asks for the file of a format (0 XML, 1 log, 2 spreadsheet) and
    // exports to it.
    void ExportTo(int Format);
    // Write one file each. False when no file was written: a failure (the
    // operator was told) or a cancelled export.
    bool ExportXml(const QString& FileName);
    bool ExportLog(const QString& FileName);
    bool ExportXls(const QString& FileName);
    // The export dialog's last choices.
    int ExportFormat = 0;
    int ExportDestination = 0;
    // The file-save dialog's file name and the folder it opens in.
    struct TSaveDialogState {
        QString FileName;
        QString InitialDir;
    };
    TSaveDialogState dlgSaveData;
    // How long an export runs before it shows its progress, in ms.
    void SetExportProgressDelay(int ms) { exportProgressDelay_ = ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog's values, in the order they take effect.
    void ApplyOptions(const TfrmOptions& dialog);
    // Writes the file of a format whole or not at all; shows errorText when
    // it cannot be written.
    bool RunExport(const QString& FileName, const QString& errorText, int format);

    std::unique_ptr<TChart> chart_;
    std::unique_ptr<TChartPageCore> core_;
    TChartView* teeGraph_;
    QTimer timerRefresh_;
    DialogRunner runDialog_;
    ErrorReporter reportError_;
    int exportProgressDelay_ = 1000;
    // While an export reads the series, readings wait here and the refresh
    // timer stands still.
    bool exporting_ = false;
    std::vector<SensorReading> heldReadings_;
};

}  // namespace qx
