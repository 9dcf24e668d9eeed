// The chart editor: a dialog over a chart for its series (title, colour,
// marker style and visibility, shown or hidden), its axes (automatic flag,
// range, label format) and its legend and background. Edits wait in the
// dialog until Apply or OK writes them to the chart; only what the operator
// changed is written, so a live chart keeps moving underneath meanwhile.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/ChartTypes.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace qx {

class TChart;

class TChartEditor : public QDialog {
    Q_OBJECT

public:
    // Asks for a colour; an invalid colour means cancelled (default: the
    // colour dialog).
    using ColorChooser =
        std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;
    // Shows an error to the operator (default: an error box with OK).
    using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;

    explicit TChartEditor(TChart& chart, QWidget* parent = nullptr);
    ~TChartEditor() override;

    void SetColorChooser(ColorChooser chooser) { chooseColor_ = std::move(chooser); }
    void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }

    // Writes the edits made since the last Apply to the chart. False (with
    // an error shown, nothing written) when a range is not a number.
    bool Apply();
    // Whether any series title was changed by the last Apply.
    bool TitlesChanged() const { return titlesChanged_; }

    // The colour button actions, as a click runs them.
    void ChooseSeriesColor();
    void ChooseLegendColor();
    void ChooseBackColor();

    QTabWidget* pgEditor = nullptr;
    // Series page
    QListWidget* lstSeries = nullptr;
    QLineEdit* edtTitle = nullptr;
    QPushButton* btnSeriesColor = nullptr;
    QComboBox* cbxMarker = nullptr;
    QCheckBox* chkMarkerVisible = nullptr;
    QCheckBox* chkSeriesVisible = nullptr;
    // Axes page
    QListWidget* lstAxes = nullptr;
    QCheckBox* chkAxisAuto = nullptr;
    QStackedWidget* stkRange = nullptr;
    QLineEdit* edtAxisMin = nullptr;
    QLineEdit* edtAxisMax = nullptr;
    QDateTimeEdit* dteAxisMin = nullptr;
    QDateTimeEdit* dteAxisMax = nullptr;
    QLabel* lblAxisFormat = nullptr;
    QLineEdit* edtAxisFormat = nullptr;
    QLabel* lblAxisSample = nullptr;
    // Legend and background page
    QCheckBox* chkLegendVisible = nullptr;
    QPushButton* btnLegendColor = nullptr;
    QPushButton* btnLegendColorTheme = nullptr;
    QPushButton* btnBackColor = nullptr;
    QPushButton* btnBackColorTheme = nullptr;
    QDialogButtonBox* buttons = nullptr;

protected:
    void done(int result) override;

private:
    struct TSeriesEdit {
        std::uint64_t id = 0;
        std::string title;
        TChartColor color;
        TMarkerStyle marker = TMarkerStyle::Rectangle;
        bool markerVisible = false;
        bool active = true;
        bool changed = false;
    };
    struct TAxisEdit {
        TAxisId id = 0;
        QString caption;
        bool dateTime = false;
        bool automatic = true;
        QString minText;  // value axes: as typed
        QString maxText;
        double min = 0;  // date-time axes
        double max = 1;
        std::string format;
        bool changed = false;
        bool rangeChanged = false;
    };

    QWidget* CreateSeriesPage();
    QWidget* CreateAxesPage();
    QWidget* CreateGeneralPage();
    void Capture();
    void ShowSeries(int row);
    void ShowAxis(int row);
    void SeriesEdited();
    void AxisEdited();
    void UpdateSample();
    void UpdateColorButtons();
    TSeriesEdit* CurrentSeries();
    TAxisEdit* CurrentAxis();
    QColor AskColor(const QColor& initial, const QString& title);

    TChart& chart_;
    std::vector<TSeriesEdit> series_;
    std::vector<TAxisEdit> axes_;
    bool legendVisible_ = true;
    TChartColor legendColor_;
    TChartColor backColor_;
    bool generalChanged_ = false;
    bool loading_ = false;
    bool titlesChanged_ = false;
    ColorChooser chooseColor_;
    ErrorReporter reportError_;
};

}  // namespace qx
