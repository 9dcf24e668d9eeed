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

#include "chart/ChartView.h"
#include "pages/ChartPageCore.h"
#include "pages/WatchTab.h"

class QAction;
class QDialog;
class QMimeData;
class QToolBar;

namespace qx {

class TChart;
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
    // The dialog's values, in the order they take effect.
    void ApplyOptions(const TfrmOptions& dialog);

    std::unique_ptr<TChart> chart_;
    std::unique_ptr<TChartPageCore> core_;
    TChartView* teeGraph_;
    QTimer timerRefresh_;
    DialogRunner runDialog_;
    ErrorReporter reportError_;
    QString readout_;
};

}  // namespace qx
