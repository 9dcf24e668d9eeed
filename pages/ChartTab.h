// The chart page: a time chart with one line per watched sensor. The rules
// live in TChartPageCore; this widget shows its chart in a TChartView under
// the page's own tool bar, runs the refresh timer, and opens the graph
// settings and series selection dialogs for the page operations and the
// tool bar's commands.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "chart/ChartSave.h"
#include "chart/ChartView.h"
#include "pages/ChartPageCore.h"
#include "pages/WatchTab.h"

class QAction;
class QDialog;
class QMimeData;
class QToolBar;

namespace qx {

class TChart;
class TChartEditor;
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
    // Tells the operator something that is not an error (default: an
    // information box with OK).
    void SetNoticeReporter(ErrorReporter reporter) { reportNotice_ = std::move(reporter); }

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
    // A picture of the whole chart at its size on screen to the clipboard.
    void CopyData() override;
    bool CanCopyData() override { return true; }

    // The chart as the clipboard takes it: a bitmap, and the same picture
    // as PNG for programs that paste files of that type.
    QMimeData* ChartMimeData() const;

    // --- the tool bar's commands
    // Multi-axes: the button's state becomes ShowAxes. The button is not
    // set from ShowAxes when the settings dialog or the workspace change it.
    void actShowAxesExecute();
    // Data under cursor: asks for a series and attaches the cursor to it,
    // snapping to its points.
    void actShowSnapExecute();
    // Markers on or off on every series.
    void actPointerExecute();
    // The check marks that follow the page's settings.
    void UpdateActions();
    // What the status bar shows for the cursor: the snapped point's series,
    // time and value; empty when the cursor is on no point.
    QString CursorReadout() const { return readout_; }
    // The save-chart dialog: the chart's own file or a picture of it.
    void SaveData() override;
    bool CanSaveData() override { return true; }
    // Writes the chart to a file of the type; an error box says why it
    // could not (no file is left then). Returns whether it was written.
    bool SaveDataTo(const QString& fileName, TChartFileType type);
    // The chart editor over the chart, modally; when it closes, every
    // series' individual range becomes its axis' current range.
    void EditGraphStyles();
    // Runs the chart editor (default: the page's dialog runner); tests
    // reach the editor here.
    void SetEditorRunner(std::function<int(TChartEditor&)> runner) {
        runEditor_ = std::move(runner);
    }

    // The Print command: the print preview of the page's chart, modal;
    // the chart repaints afterwards.
    void ShowPrintPreview();

    // What the page's operations work on.
    TChartPageCore& Core() { return *core_; }
    TChart& Chart() { return *chart_; }
    TChartView* teeGraph() const { return teeGraph_; }
    QTimer& timerRefresh() { return timerRefresh_; }

    QToolBar* tbGraph = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExport = nullptr;
    QAction* actCopy = nullptr;
    QAction* actShowAxes = nullptr;
    QAction* actShowSnap = nullptr;
    QAction* actPointer = nullptr;
    QAction* actEdit = nullptr;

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
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateToolBar();
    // The cursor moved: the readout goes to the status bar.
    void teeGraphCursorMoved(const TChartView::TCursorPoint& point);
    // The snapped point's series title, date and time, and every digit of
    // its value; empty off the points.
    QString CursorText(const TChartView::TCursorPoint& point) const;
    // Puts text on the status bar of the window that holds the page.
    void ShowReadout(const QString& text);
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
    ErrorReporter reportNotice_;
    QString readout_;
    std::function<int(TChartEditor&)> runEditor_;
    int exportProgressDelay_ = 1000;
    // While an export reads the series, readings wait here and the refresh
    // timer stands still.
    bool exporting_ = false;
    std::vector<SensorReading> heldReadings_;
};

}  // namespace qx
