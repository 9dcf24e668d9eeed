/*
 * Provides a dialog that edits a copy of the chart's settings. Capture reads the series, the left,
 * bottom and custom axes, and the legend and background settings into edit records and fills the
 * lists. Widget signals write into the record of the current row, while loading_ keeps the
 * dialog's own filling of the widgets from counting as an edit. Apply checks every typed range
 * before writing anything, then pushes only the changed records to the chart through its setters,
 * finding each series and axis by id. done applies on OK and keeps the dialog open when that
 * fails. Colour picking and error reporting go through the stored chooseColor_ and reportError_
 * callables.
 */
#include "chart/ChartEditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "chart/Chart.h"
#include "chart/ChartFormat.h"
#include "chart/ChartRenderer.h"

namespace qx {

namespace {

// One name for each marker style value from 0 up to None, in enum order: the combo box index is
// used as the style value.
const char* const kMarkerNames[] = {
    "Rectangle", "Circle",  "Triangle",      "Down triangle",  "Cross",     "Diagonal cross",
    "Star",      "Diamond", "Left triangle", "Right triangle", "Small dot", "None",
};

// A Qt display pattern (mm is minutes), unrelated to the chart's own date-time pictures.
constexpr const char* kDateTimeDisplay = "yyyy-MM-dd hh:mm:ss";

QColor ToQColor(TChartColor c) {
    return QColor(c.Red(), c.Green(), c.Blue(), c.Alpha());
}

TChartColor FromQColor(const QColor& c) {
    // Alpha is dropped, so a chosen colour is always stored opaque.
    return TChartColor::Rgb(c.red(), c.green(), c.blue());
}

// Chart date-times count days from 1899-12-30; the edits show them as
// plain date-times (no time zone applies to them).
QDateTime ChartEpoch() {
    // Using UTC means addMSecs and msecsTo see no daylight-saving jumps, so a day is always
    // 86,400,000 ms.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

QDateTime FromChartTime(double days) {
    // Days that are not finite, or that lie beyond the bound, show the epoch. Otherwise days
    // become rounded milliseconds: 1.5 days is 129,600,000 ms, which is 12:00 on the day after the
    // epoch.
    if (!std::isfinite(days) || std::fabs(days) > 3e6) return ChartEpoch();
    return ChartEpoch().addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
}

double ToChartTime(const QDateTime& t) {
    // The inverse of FromChartTime, accurate to the millisecond.
    return static_cast<double>(ChartEpoch().msecsTo(t)) / 86400000.0;
}

QString NumberText(double v) {
    // Enough digits to tell ends apart, few enough to read.
    return QLocale::system().toString(v, 'g', 8);
}

// A number as the operator's locale writes it, or with a point.
bool ParseNumber(const QString& text, double* value) {
    bool ok = false;
    const QString t = text.trimmed();
    double v = QLocale::system().toDouble(t, &ok);
    // Falls back to the C locale, so a point-decimal number is also accepted. Infinite results are
    // rejected, and *value is left untouched on failure.
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// An unset colour is drawn in the base colour crossed by a diagonal stroke. The half-pixel offset
// lets the 1-pixel outline fall on whole pixels.
QIcon Swatch(TChartColor color, const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(palette.color(QPalette::Text));
    if (color.IsSet()) {
        p.setBrush(ToQColor(color));
    } else {
        p.setBrush(palette.color(QPalette::Base));
    }
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    if (!color.IsSet()) p.drawLine(QPointF(2, 14), QPointF(14, 2));
    return QIcon(pixmap);
}

QIcon MarkerIcon(TMarkerStyle style, const QPalette& palette) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette.color(QPalette::Text);
    p.setPen(QPen(text, 1.2));
    p.setBrush(Qt::NoBrush);
    // Drawn by the renderer's own marker routine at radius 5 in the icon's centre.
    TChartRenderer::DrawMarker(p, style, QPointF(8, 8), 5);
    return QIcon(pixmap);
}

void ShowErrorBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

TChartEditor::TChartEditor(TChart& chart, QWidget* parent)
    : QDialog(parent),
      chart_(chart),
      chooseColor_([](const QColor& initial, QWidget* p, const QString& title) {
          return QColorDialog::getColor(initial, p, title);
      }),
      reportError_(&ShowErrorBox) {
    setObjectName(QStringLiteral("frmChartEditor"));
    setWindowTitle(QStringLiteral("Graph Styles"));
    setAccessibleName(QStringLiteral("Graph Styles"));

    pgEditor = new QTabWidget;
    pgEditor->setObjectName(QStringLiteral("pgEditor"));
    pgEditor->setAccessibleName(QStringLiteral("Chart parts"));
    pgEditor->addTab(CreateSeriesPage(), QStringLiteral("&Series"));
    pgEditor->addTab(CreateAxesPage(), QStringLiteral("A&xes"));
    pgEditor->addTab(CreateGeneralPage(), QStringLiteral("&Legend and Background"));

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                   QDialogButtonBox::Apply);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A failed Apply here only reports the error, and the dialog stays open.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { Apply(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgEditor, 1);
    layout->addWidget(buttons);

    // Capture must follow the page builders, because it fills the lists they create. ShowSeries
    // and ShowAxis run even for empty lists (row -1) so that the editing widgets are disabled.
    Capture();
    if (lstSeries->count() > 0) lstSeries->setCurrentRow(0);
    ShowSeries(lstSeries->currentRow());
    if (lstAxes->count() > 0) lstAxes->setCurrentRow(0);
    ShowAxis(lstAxes->currentRow());
    UpdateColorButtons();
}

TChartEditor::~TChartEditor() = default;

QWidget* TChartEditor::CreateSeriesPage() {
    auto* page = new QWidget;
    lstSeries = new QListWidget;
    lstSeries->setObjectName(QStringLiteral("lstSeries"));
    lstSeries->setAccessibleName(QStringLiteral("Series"));
    lstSeries->setMinimumWidth(180);

    edtTitle = new QLineEdit;
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setAccessibleName(QStringLiteral("Title"));
    btnSeriesColor = new QPushButton(QStringLiteral("C&olour..."));
    btnSeriesColor->setObjectName(QStringLiteral("btnSeriesColor"));
    btnSeriesColor->setAccessibleName(QStringLiteral("Series colour"));
    cbxMarker = new QComboBox;
    cbxMarker->setObjectName(QStringLiteral("cbxMarker"));
    cbxMarker->setAccessibleName(QStringLiteral("Marker style"));
    // The combo box index equals the TMarkerStyle value; ShowSeries and SeriesEdited convert
    // between them by casting.
    for (int i = 0; i <= static_cast<int>(TMarkerStyle::None); ++i)
        cbxMarker->addItem(MarkerIcon(static_cast<TMarkerStyle>(i), palette()),
                           QString::fromLatin1(kMarkerNames[i]));
    chkMarkerVisible = new QCheckBox(QStringLiteral("Show &markers"));
    chkMarkerVisible->setObjectName(QStringLiteral("chkMarkerVisible"));
    chkSeriesVisible = new QCheckBox(QStringLiteral("Series &visible"));
    chkSeriesVisible->setObjectName(QStringLiteral("chkSeriesVisible"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Title:"), edtTitle);
    form->addRow(QStringLiteral("Colour:"), btnSeriesColor);
    form->addRow(QStringLiteral("Mar&ker:"), cbxMarker);
    form->addRow(QString(), chkMarkerVisible);
    form->addRow(QString(), chkSeriesVisible);
    auto* column = new QVBoxLayout;
    column->addLayout(form);
    column->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(lstSeries, 1);
    layout->addLayout(column, 1);

    // textEdited fires only on typing, but currentIndexChanged and toggled also fire when
    // ShowSeries fills the widgets, which is why SeriesEdited checks loading_.
    connect(lstSeries, &QListWidget::currentRowChanged, this, &TChartEditor::ShowSeries);
    connect(edtTitle, &QLineEdit::textEdited, this, &TChartEditor::SeriesEdited);
    connect(cbxMarker, &QComboBox::currentIndexChanged, this, &TChartEditor::SeriesEdited);
    connect(chkMarkerVisible, &QCheckBox::toggled, this, &TChartEditor::SeriesEdited);
    connect(chkSeriesVisible, &QCheckBox::toggled, this, &TChartEditor::SeriesEdited);
    connect(btnSeriesColor, &QPushButton::clicked, this, &TChartEditor::ChooseSeriesColor);
    return page;
}

QWidget* TChartEditor::CreateAxesPage() {
    auto* page = new QWidget;
    lstAxes = new QListWidget;
    lstAxes->setObjectName(QStringLiteral("lstAxes"));
    lstAxes->setAccessibleName(QStringLiteral("Axes"));
    lstAxes->setMinimumWidth(180);

    chkAxisAuto = new QCheckBox(QStringLiteral("A&utomatic range"));
    chkAxisAuto->setObjectName(QStringLiteral("chkAxisAuto"));
    edtAxisMin = new QLineEdit;
    edtAxisMin->setObjectName(QStringLiteral("edtAxisMin"));
    edtAxisMin->setAccessibleName(QStringLiteral("Minimum"));
    edtAxisMax = new QLineEdit;
    edtAxisMax->setObjectName(QStringLiteral("edtAxisMax"));
    edtAxisMax->setAccessibleName(QStringLiteral("Maximum"));
    dteAxisMin = new QDateTimeEdit;
    dteAxisMin->setObjectName(QStringLiteral("dteAxisMin"));
    dteAxisMin->setAccessibleName(QStringLiteral("Minimum time"));
    dteAxisMax = new QDateTimeEdit;
    dteAxisMax->setObjectName(QStringLiteral("dteAxisMax"));
    dteAxisMax->setAccessibleName(QStringLiteral("Maximum time"));
    for (QDateTimeEdit* e : {dteAxisMin, dteAxisMax}) {
        // The UTC spec matches ChartEpoch, so the shown date-times are the chart times with no
        // offset.
        e->setTimeSpec(Qt::UTC);
        e->setDisplayFormat(QString::fromLatin1(kDateTimeDisplay));
        e->setMinimumDateTime(FromChartTime(-657434));  // year 100
        e->setMaximumDateTime(FromChartTime(2958465));  // year 9999
    }

    // Value axes take numbers, the time axis date-times.
    auto* numbers = new QWidget;
    auto* numberForm = new QFormLayout(numbers);
    numberForm->setContentsMargins(0, 0, 0, 0);
    numberForm->addRow(QStringLiteral("Mi&nimum:"), edtAxisMin);
    numberForm->addRow(QStringLiteral("M&aximum:"), edtAxisMax);
    auto* times = new QWidget;
    auto* timeForm = new QFormLayout(times);
    timeForm->setContentsMargins(0, 0, 0, 0);
    timeForm->addRow(QStringLiteral("Mi&nimum:"), dteAxisMin);
    timeForm->addRow(QStringLiteral("M&aximum:"), dteAxisMax);
    // Page 0 holds the numeric range and page 1 the date-time range; ShowAxis picks the page by
    // the axis kind.
    stkRange = new QStackedWidget;
    stkRange->setObjectName(QStringLiteral("stkRange"));
    stkRange->setAccessibleName(QStringLiteral("Range"));
    stkRange->addWidget(numbers);
    stkRange->addWidget(times);

    edtAxisFormat = new QLineEdit;
    edtAxisFormat->setObjectName(QStringLiteral("edtAxisFormat"));
    edtAxisFormat->setAccessibleName(QStringLiteral("Label format"));
    lblAxisFormat = new QLabel(QStringLiteral("&Value format:"));
    lblAxisFormat->setBuddy(edtAxisFormat);
    lblAxisSample = new QLabel;
    lblAxisSample->setObjectName(QStringLiteral("lblAxisSample"));
    lblAxisSample->setAccessibleName(QStringLiteral("Label sample"));

    auto* form = new QFormLayout;
    form->addRow(chkAxisAuto);
    form->addRow(stkRange);
    form->addRow(lblAxisFormat, edtAxisFormat);
    form->addRow(QStringLiteral("Sample:"), lblAxisSample);
    auto* column = new QVBoxLayout;
    column->addLayout(form);
    column->addStretch(1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(lstAxes, 1);
    layout->addLayout(column, 1);

    connect(lstAxes, &QListWidget::currentRowChanged, this, &TChartEditor::ShowAxis);
    connect(chkAxisAuto, &QCheckBox::toggled, this, &TChartEditor::AxisEdited);
    for (QLineEdit* e : {edtAxisMin, edtAxisMax, edtAxisFormat})
        connect(e, &QLineEdit::textEdited, this, &TChartEditor::AxisEdited);
    for (QDateTimeEdit* e : {dteAxisMin, dteAxisMax})
        connect(e, &QDateTimeEdit::dateTimeChanged, this, &TChartEditor::AxisEdited);
    return page;
}

QWidget* TChartEditor::CreateGeneralPage() {
    auto* page = new QWidget;
    chkLegendVisible = new QCheckBox(QStringLiteral("Show the legen&d"));
    chkLegendVisible->setObjectName(QStringLiteral("chkLegendVisible"));
    btnLegendColor = new QPushButton(QStringLiteral("Legend &colour..."));
    btnLegendColor->setObjectName(QStringLiteral("btnLegendColor"));
    btnLegendColorTheme = new QPushButton(QStringLiteral("&None"));
    btnLegendColorTheme->setObjectName(QStringLiteral("btnLegendColorTheme"));
    btnLegendColorTheme->setAccessibleName(QStringLiteral("No legend colour"));
    btnBackColor = new QPushButton(QStringLiteral("&Background colour..."));
    btnBackColor->setObjectName(QStringLiteral("btnBackColor"));
    btnBackColorTheme = new QPushButton(QStringLiteral("T&heme"));
    btnBackColorTheme->setObjectName(QStringLiteral("btnBackColorTheme"));
    btnBackColorTheme->setAccessibleName(QStringLiteral("Theme background"));

    auto row = [](QWidget* a, QWidget* b) {
        auto* l = new QHBoxLayout;
        l->addWidget(a);
        l->addWidget(b);
        l->addStretch(1);
        return l;
    };
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chkLegendVisible);
    layout->addLayout(row(btnLegendColor, btnLegendColorTheme));
    layout->addSpacing(8);
    layout->addLayout(row(btnBackColor, btnBackColorTheme));
    layout->addStretch(1);

    // Capture's setChecked fires toggled, and loading_ keeps that from marking the general
    // settings as edited.
    connect(chkLegendVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_) return;
        legendVisible_ = on;
        generalChanged_ = true;
    });
    connect(btnLegendColor, &QPushButton::clicked, this, &TChartEditor::ChooseLegendColor);
    connect(btnBackColor, &QPushButton::clicked, this, &TChartEditor::ChooseBackColor);
    connect(btnLegendColorTheme, &QPushButton::clicked, this, [this] {
        // An empty colour is the unset one, shown as "none" for the legend and as the theme for
        // the background.
        legendColor_ = {};
        generalChanged_ = true;
        UpdateColorButtons();
    });
    connect(btnBackColorTheme, &QPushButton::clicked, this, [this] {
        backColor_ = {};
        generalChanged_ = true;
        UpdateColorButtons();
    });
    return page;
}

void TChartEditor::Capture() {
    // loading_ stays set while every list and checkbox is filled. Series records follow chart
    // order, so row i is series i, and each starts unchanged.
    loading_ = true;
    series_.clear();
    lstSeries->clear();
    for (int i = 0; i < chart_.SeriesCount(); ++i) {
        const TChartSeries& s = chart_.Series(i);
        series_.push_back(
            {s.Id(), s.Title(), s.Color(), s.MarkerStyle(), s.MarkerVisible(), s.Active(), false});
        lstSeries->addItem(QString::fromStdString(s.Title()));
    }

    // Automatic axes show the range they have now.
    chart_.UpdateRanges();
    axes_.clear();
    lstAxes->clear();
    auto add = [this](TAxisId id, const QString& caption) {
        // The ids come from the chart itself, so the lookup finds an axis. The single format field
        // holds the date-time picture or the value picture, depending on the axis kind.
        const TChartAxis& a = *chart_.Axis(id);
        TAxisEdit e;
        e.id = id;
        e.caption = caption;
        e.dateTime = a.DateTime();
        e.automatic = a.Automatic();
        e.min = a.Minimum();
        e.max = a.Maximum();
        e.minText = NumberText(a.Minimum());
        e.maxText = NumberText(a.Maximum());
        e.format = a.DateTime() ? a.DateTimeFormat() : a.ValueFormat();
        axes_.push_back(e);
        lstAxes->addItem(caption);
    };
    add(kLeftAxis, QStringLiteral("Left axis"));
    add(kBottomAxis, QStringLiteral("Bottom axis (time)"));
    // A custom axis is named after the series drawn against it, else after
    // the series at its position (one axis a series, in order).
    for (int i = 0; i < chart_.CustomAxisCount(); ++i) {
        const TAxisId id = chart_.CustomAxisId(i);
        QString owner;
        for (int k = 0; k < chart_.SeriesCount() && owner.isEmpty(); ++k)
            if (chart_.Series(k).VerticalAxis() == id)
                owner = QString::fromStdString(chart_.Series(k).Title());
        // Example: a second custom axis that no series is drawn against is named after series 1 if
        // the chart has one, otherwise "Axis 2".
        if (owner.isEmpty() && i < chart_.SeriesCount())
            owner = QString::fromStdString(chart_.Series(i).Title());
        QString caption = owner.isEmpty() ? QStringLiteral("Axis %1").arg(i + 1)
                                          : QStringLiteral("Axis of %1").arg(owner);
        if (!chart_.Axis(id)->Visible()) caption += QStringLiteral(" (hidden)");
        add(id, caption);
    }

    legendVisible_ = chart_.LegendVisible();
    legendColor_ = chart_.LegendColor();
    backColor_ = chart_.BackColor();
    generalChanged_ = false;
    chkLegendVisible->setChecked(legendVisible_);
    loading_ = false;
}

TChartEditor::TSeriesEdit* TChartEditor::CurrentSeries() {
    const int row = lstSeries->currentRow();
    // Returns null when no row is selected (-1) or the row has no record.
    return row >= 0 && row < static_cast<int>(series_.size())
               ? &series_[static_cast<std::size_t>(row)]
               : nullptr;
}

TChartEditor::TAxisEdit* TChartEditor::CurrentAxis() {
    const int row = lstAxes->currentRow();
    return row >= 0 && row < static_cast<int>(axes_.size()) ? &axes_[static_cast<std::size_t>(row)]
                                                            : nullptr;
}

void TChartEditor::ShowSeries(int) {
    const TSeriesEdit* e = CurrentSeries();
    // Without a selected series, the editing widgets are disabled instead of showing stale values.
    for (QWidget* w : std::initializer_list<QWidget*>{edtTitle, btnSeriesColor, cbxMarker,
                                                      chkMarkerVisible, chkSeriesVisible})
        w->setEnabled(e != nullptr);
    if (!e) return;
    loading_ = true;
    edtTitle->setText(QString::fromStdString(e->title));
    btnSeriesColor->setIcon(Swatch(e->color, palette()));
    cbxMarker->setCurrentIndex(static_cast<int>(e->marker));
    chkMarkerVisible->setChecked(e->markerVisible);
    chkSeriesVisible->setChecked(e->active);
    loading_ = false;
}

void TChartEditor::SeriesEdited() {
    TSeriesEdit* e = CurrentSeries();
    if (loading_ || !e) return;
    e->title = edtTitle->text().toStdString();
    // max guards against the -1 index of an empty combo box.
    e->marker = static_cast<TMarkerStyle>(std::max(0, cbxMarker->currentIndex()));
    e->markerVisible = chkMarkerVisible->isChecked();
    e->active = chkSeriesVisible->isChecked();
    e->changed = true;
    // currentItem exists here because a record was found for the current row.
    lstSeries->currentItem()->setText(edtTitle->text());
}

void TChartEditor::ShowAxis(int) {
    const TAxisEdit* e = CurrentAxis();
    for (QWidget* w : std::initializer_list<QWidget*>{chkAxisAuto, stkRange, edtAxisFormat})
        w->setEnabled(e != nullptr);
    if (!e) return;
    loading_ = true;
    chkAxisAuto->setChecked(e->automatic);
    stkRange->setCurrentIndex(e->dateTime ? 1 : 0);
    stkRange->setEnabled(!e->automatic);
    edtAxisMin->setText(e->minText);
    edtAxisMax->setText(e->maxText);
    // Both the number and date-time edits are filled; the stack shows only the one that fits the
    // axis.
    dteAxisMin->setDateTime(FromChartTime(e->min));
    dteAxisMax->setDateTime(FromChartTime(e->max));
    lblAxisFormat->setText(e->dateTime ? QStringLiteral("Date-&time format:")
                                       : QStringLiteral("&Value format:"));
    edtAxisFormat->setText(QString::fromStdString(e->format));
    loading_ = false;
    UpdateSample();
}

void TChartEditor::AxisEdited() {
    TAxisEdit* e = CurrentAxis();
    if (loading_ || !e) return;
    // The range is written when it was edited or the axis stops being
    // automatic (it then keeps the range shown); an edit of the format
    // alone leaves a live axis' range alone.
    const QObject* from = sender();
    if (from == chkAxisAuto) {
        e->automatic = chkAxisAuto->isChecked();
        // Unchecking "automatic" marks the range as edited so that Apply writes the shown range.
        // Rechecking keeps the mark, but Apply skips the range while the axis is automatic.
        e->rangeChanged = e->rangeChanged || !e->automatic;
    } else if (from == edtAxisFormat) {
        e->format = edtAxisFormat->text().toStdString();
    } else {
        // Date-time ends are stored as chart times straight away; numeric ends stay as text until
        // Apply parses them.
        if (e->dateTime) {
            e->min = ToChartTime(dteAxisMin->dateTime());
            e->max = ToChartTime(dteAxisMax->dateTime());
        } else {
            e->minText = edtAxisMin->text();
            e->maxText = edtAxisMax->text();
        }
        e->rangeChanged = true;
    }
    stkRange->setEnabled(!e->automatic);
    e->changed = true;
    UpdateSample();
}

void TChartEditor::UpdateSample() {
    const TAxisEdit* e = CurrentAxis();
    if (!e) return;
    // A date-time axis previews its maximum, and a value axis previews the fixed number
    // -1234.5678, both with the chart's separators.
    const std::string sample =
        e->dateTime
            ? FormatDateTime(e->max, e->format, chart_.DateSeparator(), chart_.TimeSeparator())
            : FormatNumber(-1234.5678, e->format, chart_.DecimalSeparator(),
                           chart_.ThousandSeparator());
    lblAxisSample->setText(QString::fromStdString(sample));
}

void TChartEditor::UpdateColorButtons() {
    btnLegendColor->setIcon(Swatch(legendColor_, palette()));
    btnBackColor->setIcon(Swatch(backColor_, palette()));
}

QColor TChartEditor::AskColor(const QColor& initial, const QString& title) {
    // With no chooser set, an invalid colour is returned and every caller leaves its colour
    // unchanged.
    return chooseColor_ ? chooseColor_(initial, this, title) : QColor();
}

void TChartEditor::ChooseSeriesColor() {
    TSeriesEdit* e = CurrentSeries();
    if (!e) return;
    const QColor c = AskColor(ToQColor(e->color), QStringLiteral("Series Colour"));
    if (!c.isValid()) return;
    e->color = FromQColor(c);
    e->changed = true;
    btnSeriesColor->setIcon(Swatch(e->color, palette()));
}

void TChartEditor::ChooseLegendColor() {
    // An unset legend colour opens the picker at white, and an unset background opens it at the
    // theme's base colour.
    const QColor initial = legendColor_.IsSet() ? ToQColor(legendColor_) : QColor(Qt::white);
    const QColor c = AskColor(initial, QStringLiteral("Legend Colour"));
    if (!c.isValid()) return;
    legendColor_ = FromQColor(c);
    generalChanged_ = true;
    UpdateColorButtons();
}

void TChartEditor::ChooseBackColor() {
    const QColor initial =
        backColor_.IsSet() ? ToQColor(backColor_) : palette().color(QPalette::Base);
    const QColor c = AskColor(initial, QStringLiteral("Background Colour"));
    if (!c.isValid()) return;
    backColor_ = FromQColor(c);
    generalChanged_ = true;
    UpdateColorButtons();
}

bool TChartEditor::Apply() {
    titlesChanged_ = false;
    // Every range first: nothing is written while one is not a number.
    struct TRange {
        double min, max;
    };
    std::vector<TRange> ranges(axes_.size());
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        const TAxisEdit& e = axes_[i];
        ranges[i] = {e.min, e.max};
        // Only manual numeric axes whose range was edited need parsing; the others keep the ends
        // already stored in the record.
        if (!e.rangeChanged || e.automatic || e.dateTime) continue;
        for (const QString* text : {&e.minText, &e.maxText}) {
            double v = 0;
            if (!ParseNumber(*text, &v)) {
                // Shows the Axes tab and the faulty row. Selecting the row runs ShowAxis, which
                // puts the record's text back into the edits, so the bad text is visible. Focus
                // then goes to the offending edit, and nothing has been written to the chart.
                pgEditor->setCurrentIndex(1);
                lstAxes->setCurrentRow(static_cast<int>(i));
                reportError_(this, QStringLiteral("'%1' is not a valid number.").arg(*text));
                (text == &e.minText ? edtAxisMin : edtAxisMax)->setFocus();
                return false;
            }
            (text == &e.minText ? ranges[i].min : ranges[i].max) = v;
        }
    }

    for (TSeriesEdit& e : series_) {
        if (!e.changed) continue;
        TChartSeries* s = chart_.SeriesById(e.id);
        // The flag is cleared even for a series removed from the chart since Capture, so it is not
        // retried.
        e.changed = false;
        if (!s) continue;  // gone meanwhile
        if (s->Title() != e.title) titlesChanged_ = true;
        s->SetTitle(e.title);
        // Axis parts that wore the series' colour keep wearing it.
        if (TChartAxis* axis = chart_.Axis(s->VerticalAxis()); axis && s->Color() != e.color) {
            if (axis->TickColor() == s->Color()) axis->SetTickColor(e.color);
            if (axis->LineColor() == s->Color()) axis->SetLineColor(e.color);
            if (axis->LabelColor() == s->Color()) axis->SetLabelColor(e.color);
        }
        s->SetColor(e.color);
        s->SetMarkerStyle(e.marker);
        s->SetMarkerVisible(e.markerVisible);
        s->SetActive(e.active);
    }
    for (std::size_t i = 0; i < axes_.size(); ++i) {
        TAxisEdit& e = axes_[i];
        if (!e.changed) continue;
        e.changed = false;
        TChartAxis* a = chart_.Axis(e.id);
        if (!a) continue;
        if (e.dateTime)
            a->SetDateTimeFormat(e.format);
        else
            a->SetValueFormat(e.format);
        // SetMinMax runs before SetAutomatic and normalises the ends: reversed ends are swapped,
        // equal ends are widened, and ends that are not finite are ignored.
        if (!e.automatic && e.rangeChanged) a->SetMinMax(ranges[i].min, ranges[i].max);
        e.rangeChanged = false;
        a->SetAutomatic(e.automatic);
    }
    if (generalChanged_) {
        // The three general settings are written together whenever any one of them was edited.
        generalChanged_ = false;
        chart_.SetLegendVisible(legendVisible_);
        chart_.SetLegendColor(legendColor_);
        chart_.SetBackColor(backColor_);
    }
    return true;
}

void TChartEditor::done(int result) {
    // Cancel closes without applying, so edits made since the last Apply are dropped; a failed
    // Apply on OK keeps the dialog open.
    if (result == QDialog::Accepted && !Apply()) return;
    QDialog::done(result);
}

}  // namespace qx
