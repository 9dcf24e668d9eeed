/*
 * Qt page that shows one chart: it owns the chart model, a TChartPageCore that applies the page
 * rules to it, and the TChartView that draws it, and it adds a tool bar, a refresh timer and the
 * status-bar readout. Readings go through ShowReading to the core, or into heldReadings_ while
 * exporting_ is set. The timer calls RefreshTick, and a paint filter on the view calls Settle, so
 * layout deferred by readings is done once before drawing. Dialogs run through runDialog_ and
 * errors through reportError_, both replaceable function objects.
 */
#include "pages/ChartTab.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "chart/Chart.h"
#include "chart/ChartFormat.h"
#include "chart/ChartView.h"
#include "icons/ThemedIcon.h"
#include "pages/Options.h"
#include "pages/SelectSeries.h"
#include "pages/TimeText.h"
#include "pages/ValidEdit.h"
#include "textscan/AsciiText.h"
#include "textscan/Diagnostics.h"

namespace qx {

namespace {

void ShowErrorBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowNoticeBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

// An action of the page's tool bar. The hint serves as tool tip and status
// bar text; the picture is remembered by name to redraw it in new colours.
QAction* MakeAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                    const char* icon) {
    // The page owns the action through Qt's parent, and the icon takes the page's palette.
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    action->setIcon(
        ThemedIcon(QStringLiteral("chart/%1").arg(QLatin1String(icon)), owner->palette()));
    // The picture name stored in the action's data lets changeEvent redraw the icon later.
    action->setData(QString::fromLatin1(icon));
    return action;
}

}  // namespace

TfrmChartTab::TfrmChartTab(QWidget* parent, TChartPageCore::Clock now)
    : QWidget(parent),
      chart_(std::make_unique<TChart>()),
      core_(std::make_unique<TChartPageCore>(*chart_, std::move(now))),
      teeGraph_(new TChartView(chart_.get(), this)),
      runDialog_([](QDialog& dialog) { return dialog.exec(); }),
      reportError_(&ShowErrorBox),
      reportNotice_(&ShowNoticeBox) {
    setObjectName(QStringLiteral("frmChartTab"));
    setAccessibleName(QStringLiteral("Chart page"));
    teeGraph_->setObjectName(QStringLiteral("teeGraph"));
    teeGraph_->setAccessibleName(QStringLiteral("Chart"));
    // Ranges and layout asked for by readings are worked out once, just
    // before the chart paints.
    teeGraph_->installEventFilter(this);

    timerRefresh_.setObjectName(QStringLiteral("timerRefresh"));
    // The timer is not started here; it starts only when ApplyTimer runs after loading or editing
    // settings.
    connect(&timerRefresh_, &QTimer::timeout, this, &TfrmChartTab::timerRefreshTimer);

    connect(teeGraph_, &TChartView::cursorMoved, this, &TfrmChartTab::teeGraphCursorMoved);

    CreateToolBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbGraph);
    layout->addWidget(teeGraph_, 1);
    // CreateToolBar must run first, because UpdateActions uses actPointer.
    UpdateActions();
}

void TfrmChartTab::CreateToolBar() {
    tbGraph = new QToolBar(QStringLiteral("Graph"), this);
    tbGraph->setObjectName(QStringLiteral("tbGraph"));
    tbGraph->setAccessibleName(QStringLiteral("Graph tool bar"));
    tbGraph->setIconSize(QSize(20, 20));
    tbGraph->setToolButtonStyle(Qt::ToolButtonIconOnly);

    actPrint =
        MakeAction(this, "actPrint", QStringLiteral("&Print..."), QStringLiteral("Print"), "print");
    actExport = MakeAction(this, "actExport", QStringLiteral("&Export..."),
                           QStringLiteral("Export the data to files..."), "export");
    actCopy = MakeAction(this, "actCopy", QStringLiteral("&Copy"),
                         QStringLiteral("Copy the graph to clipboard"), "copy");
    actShowAxes = MakeAction(
        this, "actShowAxes", QStringLiteral("&Multi-Axes"),
        QStringLiteral("Use single axis for all sensor data or individual axes for each sensor"),
        "multiaxes");
    actShowSnap = MakeAction(
        this, "actShowSnap", QStringLiteral("&Data Under Cursor"),
        QStringLiteral("Snap cursor to data points and display data values on status bar"), "snap");
    actPointer =
        MakeAction(this, "actPointer", QStringLiteral("&Show Pointer"), QString(), "pointer");
    actEdit = MakeAction(this, "actEdit", QStringLiteral("Graph &Styles..."),
                         QStringLiteral("Edit extended graph styles"), "edit");
    // The button flips its own state; that state, not the page's setting,
    // becomes the axis style.
    actShowAxes->setCheckable(true);
    // Its check mark is not trusted: the handler flips the setting, and UpdateActions sets the
    // mark to match it.
    actPointer->setCheckable(true);

    // No failure of a command leaves its handler.
    auto command = [this](QAction* action, void (TfrmChartTab::*execute)(), const char* what) {
        // The handler calls the member function through its pointer and logs any exception under
        // the given label.
        connect(action, &QAction::triggered, this, [this, execute, what] {
            try {
                (this->*execute)();
            } catch (...) {
                LogCaught(diagnostics::Pages, what);
            }
        });
    };
    command(actPrint, &TfrmChartTab::ShowPrintPreview, "TfrmChartTab::ShowPrintPreview");
    command(actExport, &TfrmChartTab::ShowExportDialog, "TfrmChartTab::ShowExportDialog");
    command(actCopy, &TfrmChartTab::CopyData, "TfrmChartTab: copying the chart");
    command(actShowAxes, &TfrmChartTab::actShowAxesExecute, "TfrmChartTab::actShowAxesExecute");
    command(actShowSnap, &TfrmChartTab::actShowSnapExecute, "TfrmChartTab::actShowSnapExecute");
    command(actPointer, &TfrmChartTab::actPointerExecute, "TfrmChartTab::actPointerExecute");
    command(actEdit, &TfrmChartTab::EditGraphStyles, "TfrmChartTab::EditGraphStyles");

    const struct {
        QAction* action;
        const char* button;
    } buttons[] = {
        {actPrint, "tbtnPrint"},   {actExport, "tbtnExport"},   {nullptr, nullptr},
        {actCopy, "tbtnCopy"},     {nullptr, nullptr},          {actShowAxes, "tbtnAxis"},
        {actShowSnap, "tbtnSnap"}, {actPointer, "tbtnPointer"}, {actEdit, "tbtnEdit"}};
    for (const auto& b : buttons) {
        if (!b.action) {
            tbGraph->addSeparator();
            continue;
        }
        tbGraph->addAction(b.action);
        // The tool button Qt made for the action is named after it.
        QWidget* button = tbGraph->widgetForAction(b.action);
        button->setObjectName(QLatin1String(b.button));
        // The accessible name is the caption without "&" and "...": "&Print..." becomes "Print"
        // and "Graph &Styles..." becomes "Graph Styles".
        button->setAccessibleName(
            b.action->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    }
}

void TfrmChartTab::changeEvent(QEvent* event) {
    // The tbGraph check skips palette changes that arrive while no tool bar exists.
    if (event->type() == QEvent::PaletteChange && tbGraph) {
        // The pictures are drawn in the palette's text colour.
        for (QAction* action : tbGraph->actions())
            if (!action->isSeparator())
                action->setIcon(
                    ThemedIcon(QStringLiteral("chart/") + action->data().toString(), palette()));
    }
    QWidget::changeEvent(event);
}

void TfrmChartTab::showEvent(QShowEvent* event) {
    // Resyncs the pointer check mark with the settings each time the page is shown.
    UpdateActions();
    QWidget::showEvent(event);
}

TfrmChartTab::~TfrmChartTab() {
    // The view shows the chart this page owns: it goes first.
    delete teeGraph_;
}

bool TfrmChartTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == teeGraph_ && event->type() == QEvent::Paint) {
        // An exception during Settle is logged so the paint still goes ahead.
        try {
            core_->Settle();
        } catch (...) {
            LogCaught(diagnostics::Pages, "TfrmChartTab: settling the axes");
        }
    }
    // The base result is returned, so the paint event is never swallowed here.
    return QWidget::eventFilter(watched, event);
}

void TfrmChartTab::AddSensor(const std::string& Station, const std::string& Sensor) {
    core_->AddSensor(Station, Sensor);
}

bool TfrmChartTab::HasSensor(const std::string& Station, const std::string& Sensor) {
    return core_->HasSensor(Station, Sensor);
}

void TfrmChartTab::ShowReading(const SensorReading& Reading) {
    // While exporting_ is set, readings are queued in heldReadings_ instead of drawn.
    if (exporting_) {
        heldReadings_.push_back(Reading);
        return;
    }
    core_->ShowReading(Reading);
}

void TfrmChartTab::RemoveSensors() {
    TfrmSelectSeries dialog(this);
    dialog.SetChart(chart_.get());
    if (runDialog_(dialog) != QDialog::Accepted) return;
    // The dialog returns the chosen series positions, and the core removes each one with its axis.
    core_->RemoveSeries(dialog.SelectedPositions());
    // The readout may name a series that is gone: the next move of the
    // mouse shows what is under it now.
    ShowReadout(QString());
}

void TfrmChartTab::ShowReadout(const QString& text) {
    // The status event is sent only when the text changes, not on every mouse move.
    if (text == readout_) return;
    readout_ = text;
    // The window that holds the page shows it on its status bar.
    QStatusTipEvent tip(readout_);
    QApplication::sendEvent(this, &tip);
}

void TfrmChartTab::SaveToWorkspace(TMemIniFile& Ini, const std::string& Section) {
    core_->SaveToWorkspace(Ini, Section);
}

void TfrmChartTab::LoadFromWorkspace(TMemIniFile& Ini, const std::string& Section) {
    try {
        core_->LoadFromWorkspace(*this, Ini, Section);
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::LoadFromWorkspace");
    }
    ApplyTimer();
    UpdateActions();
}

void TfrmChartTab::ApplyTimer() {
    const TChartSettings& s = core_->Settings();
    // With the default refresh interval of one second this gives 1000 ms.
    const int period = RefreshPeriodMs(s.RefreshInterval);
    // A timer of period 0 would fire without pause; the page's never ticks.
    if (s.RealTime && period > 0)
        timerRefresh_.start(period);
    else
        timerRefresh_.stop();
}

void TfrmChartTab::timerRefreshTimer() {
    core_->RefreshTick(Paused);
}

void TfrmChartTab::EditSettings() {
    TfrmOptions dialog(this);
    dialog.SetErrorReporter(reportError_);
    // The dialog is filled from the current settings, and they change only when it is accepted.
    dialog.Fill(core_->Settings());
    if (runDialog_(dialog) != QDialog::Accepted) return;
    try {
        ApplyOptions(dialog);
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::EditSettings");
    }
    UpdateActions();
}

void TfrmChartTab::ApplyOptions(const TfrmOptions& dialog) {
    TChartSettings& s = core_->Settings();
    const bool showAxes = dialog.AxisStyle() == 1;
    // The axis style takes effect right away and stays changed even if the refresh text below is
    // refused.
    if (showAxes != s.ShowAxes) {
        s.ShowAxes = showAxes;
        core_->LayoutAxes();
    }
    const QString refreshText = dialog.valedtRefreshInterval->text();
    const auto refresh = TimeTextToDays(refreshText.toStdString());
    // An unreadable refresh time is reported, and the rest of the dialog's settings are not
    // applied.
    if (!refresh) {
        reportError_(this, QStringLiteral("'%1' is not a valid time").arg(refreshText));
        return;
    }
    s.RefreshInterval = *refresh;
    const auto days = IntegerText(dialog.edtDisplayIntervalDay->text().toStdString());
    const auto time = TimeTextToDays(dialog.valedtDisplayIntervalTime->text().toStdString());
    // Days plus the time of day: "1" and a six-hour time give 1.25 days. If either text is
    // unreadable, the window is one hour.
    s.Interval = days && time ? static_cast<double>(*days) + *time : kOneHour;
    // A window of no width (or less) would never show a reading.
    if (!(s.Interval > 0)) s.Interval = kOneHour;
    // The history kept is always reset to five windows here.
    s.MaxTime = 5 * s.Interval;
    s.RealTime = dialog.DisplayStyle() == 0;
    s.ShowPointer = dialog.chkLinePointer->isChecked();
    s.BestView = dialog.chkBestView->isChecked();
    s.IndiRange = dialog.chkIndiRange->isChecked();
    s.AutoRange = dialog.chkRangeAuto->isChecked();
    s.YAxisMin = ReadingValueNumber(dialog.edtRangeMin->text().toStdString());
    s.YAxisMax = ReadingValueNumber(dialog.edtRangeMax->text().toStdString());
    core_->ApplyRanges();
    // The timer is set again, since the display style or the refresh interval may have changed.
    ApplyTimer();
}

// --- the tool bar's commands

QMimeData* TfrmChartTab::ChartMimeData() const {
    // The mime data carries both an image and PNG bytes; the PNG is added only when encoding
    // succeeds.
    const QImage picture = teeGraph_->Picture();
    auto* mime = new QMimeData;
    mime->setImageData(picture);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (picture.save(&buffer, "PNG")) mime->setData(QStringLiteral("image/png"), png);
    return mime;
}

void TfrmChartTab::CopyData() {
    try {
        // The clipboard takes ownership of the mime data.
        QApplication::clipboard()->setMimeData(ChartMimeData());
    } catch (...) {
        LogCaught(diagnostics::Pages, "TfrmChartTab::CopyData");
    }
}

void TfrmChartTab::actShowAxesExecute() {
    core_->Settings().ShowAxes = actShowAxes->isChecked();
    core_->LayoutAxes();
}

void TfrmChartTab::actPointerExecute() {
    TChartSettings& s = core_->Settings();
    // The setting is flipped instead of reading the check mark, and UpdateActions then sets the
    // mark from the setting.
    s.ShowPointer = !s.ShowPointer;
    core_->ApplyRanges();
    UpdateActions();
}

void TfrmChartTab::UpdateActions() {
    actPointer->setChecked(core_->Settings().ShowPointer);
}

void TfrmChartTab::actShowSnapExecute() {
    TfrmSelectSeries dialog(this);
    dialog.SetChart(chart_.get());
    if (runDialog_(dialog) != QDialog::Accepted) return;
    TChartSeries* chosen = dialog.ChosenSeries();
    // The cursor is rebuilt only when a different series is chosen: it is deactivated and detached
    // before the new series is attached, snapped and switched on.
    if (chosen && chosen != teeGraph_->CursorSeries()) {
        teeGraph_->SetCursorActive(false);
        teeGraph_->SetCursorSeries(nullptr);
        teeGraph_->SetCursorSeries(chosen);
        teeGraph_->SetCursorSnap(true);
        teeGraph_->SetCursorActive(true);
    }
    // The view is repainted whether or not the cursor changed.
    teeGraph_->update();
}

void TfrmChartTab::teeGraphCursorMoved(const TChartView::TCursorPoint& point) {
    QString text;
    try {
        text = CursorText(point);
    } catch (...) {
        // On an exception the text stays empty, so the readout is cleared.
        LogCaught(diagnostics::Pages, "TfrmChartTab::teeGraphCursorMoved");
    }
    ShowReadout(text);
}

QString TfrmChartTab::CursorText(const TChartView::TCursorPoint& point) const {
    QString text;
    // Only a valid point snapped to an existing series gives text; any other point clears the
    // readout.
    if (point.valid && point.snapped && point.series >= 0 && point.series < chart_->SeriesCount()) {
        const TChart& chart = *chart_;
        // The readout is the series title, the date-time and the value, separated by two spaces
        // and formatted with the chart's separators.
        text = QStringLiteral("%1  %2  %3")
                   .arg(QString::fromStdString(chart.Series(point.series).Title()),
                        QString::fromStdString(FormatDateTime(point.x, "mm/dd/yyyy hh:nn:ss",
                                                              chart.DateSeparator(),
                                                              chart.TimeSeparator())),
                        QString::fromStdString(FormatNumber(point.y, "", chart.DecimalSeparator(),
                                                            chart.ThousandSeparator())));
    }
    return text;
}

}  // namespace qx
