// Writes pictures of a sample chart (single and stacked axes, light and
// dark, 1x and 2x) into the folder given, for a look by eye.
#include <QApplication>
#include <QDir>

#include <cmath>

#include <QListWidget>
#include <QStyleFactory>
#include <QTabWidget>

#include "chart/ChartEditor.h"
#include "chart/ChartRenderer.h"
#include "chart/ChartSave.h"

namespace {

using namespace qx;

constexpr double kStart = 39945.5;  // 2009-05-12 12:00
// Times here count in days, so one second is 1/86400 of a day and the bottom axis below spans one
// hour, from kStart to kStart + 1/24.
constexpr double kSecond = 1.0 / 86400;

// Adds seriesCount series, each with its own custom axis; titles and markers hold five entries, so
// seriesCount must not exceed five (the calls here pass 3 and 4).
void Fill(TChart& chart, bool stacked, int seriesCount) {
    const char* titles[] = {"WX1.AIRTEMP", "WX1.HUMIDITY", "RIV2.STAGE", "PMP3.FLOW",
                            "WX1.PRESSURE"};
    const TMarkerStyle markers[] = {TMarkerStyle::Rectangle, TMarkerStyle::Circle,
                                    TMarkerStyle::Triangle, TMarkerStyle::DownTriangle,
                                    TMarkerStyle::Cross};
    TChartAxis& bottom = chart.BottomAxis();
    bottom.SetAutomatic(false);
    bottom.SetMinMax(kStart, kStart + 1.0 / 24);
    bottom.SetDateTimeFormat("hh:nn:ss");
    bottom.SetLabelAngle(90);
    chart.LeftAxis().SetValueFormat("###0.00");
    chart.LeftAxis().SetIncrement(0.01);
    // A stacked chart gets a wider left margin than a single-axis one.
    chart.SetMarginLeft(stacked ? 6 : 3);
    for (int k = 0; k < seriesCount; ++k) {
        TChartSeries& s = chart.AddSeries(titles[k]);
        s.SetMarkerStyle(markers[k]);
        s.SetMarkerVisible(true);
        const TAxisId id = chart.AddCustomAxis();
        TChartAxis& axis = *chart.Axis(id);
        axis.SetTickColor(s.Color());
        axis.SetLineColor(s.Color());
        axis.SetLabelColor(s.Color());
        axis.SetIncrement(0.01);
        axis.SetValueFormat("###0.00");
        // The axes split the height evenly by series: with four series, k = 1 takes 25 to 50 and k
        // = 3 takes 75 to 100.
        axis.SetStartPosition(k * 100.0 / seriesCount);
        axis.SetEndPosition((k + 1) * 100.0 / seriesCount);
        // Each series gets a custom axis either way, but it is shown only when stacked; otherwise
        // every series is drawn on the left axis and the custom axes stay hidden.
        axis.SetVisible(stacked);
        s.SetVerticalAxis(stacked ? id : kLeftAxis);
        const int step = k == 0 ? 60 : 5;  // one sparse series shows its markers
        // Over the hour, the first series gets 61 points at minute steps and the others 721 points
        // at five-second steps.
        for (int t = 0; t <= 3600; t += step) {
            // Every series from k = 3 on takes the last formula; the modulo terms add a fixed,
            // repeatable scatter (0 to 0.6 for k = 0, 0 to 0.12 for k = 2), so each run draws the
            // same picture.
            const double v = k == 0   ? 18 + 3 * std::sin(t / 900.0) + (t % 7) * 0.1
                             : k == 1 ? 55 + 20 * std::sin(t / 1300.0 + 1) + std::sin(t * 0.37) * 2
                             : k == 2 ? 2.4 + 0.3 * std::cos(t / 500.0) + ((t * 7919) % 13) * 0.01
                                      : 140 + 30 * std::sin(t / 200.0) * std::sin(t / 1700.0);
            s.AddXY(kStart + t * kSecond, v);
        }
    }
}

QPalette Palette(bool dark) {
    QPalette p;
    // Only Base and Text are set, the two colours the chart options are given here; every other
    // role keeps its default.
    p.setColor(QPalette::Base, dark ? QColor(32, 33, 36) : Qt::white);
    p.setColor(QPalette::Text, dark ? QColor(226, 226, 226) : QColor(20, 20, 20));
    return p;
}

// A whole widget palette, light or dark, for the dialogs' pictures.
QPalette WidgetPalette(bool dark) {
    // The light palette is the Fusion style's own; the dark one sets each role by hand, plus
    // dimmed disabled text so greyed controls still look disabled.
    if (!dark) return QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(32, 33, 36));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(53, 53, 56));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(53, 53, 56));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
    return p;
}

// The chart editor's pages, light and dark.
void EditorShots(const QString& dir) {
    // The style is set before the palette, so each palette is applied under Fusion.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const bool dark : {false, true}) {
        QApplication::setPalette(WidgetPalette(dark));
        TChart chart;
        Fill(chart, true, 4);
        TChartEditor editor(chart);
        editor.lstAxes->setCurrentRow(dark ? 1 : 3);  // the time axis, a value axis
        editor.show();
        for (int tab = 0; tab < editor.pgEditor->count(); ++tab) {
            editor.pgEditor->setCurrentIndex(tab);
            // Lets the tab switch be laid out and painted before grab() takes the picture.
            QApplication::processEvents();
            // The first arg() fills %1 and %2, the second fills %3, giving names such as
            // editor-dark-2.png.
            editor.grab().save(
                QStringLiteral("%1/editor-%2-%3.png")
                    .arg(dir, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                    .arg(tab));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform so the pictures can be made without a display, unless
    // the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The folder is the first argument, or "shots" under the working directory; mkpath creates any
    // missing parent folders.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(dir);
    for (const bool stacked : {false, true}) {
        for (const bool dark : {false, true}) {
            // Two layouts, two themes and two pixel ratios give eight pictures, named like
            // chart-stacked-dark-2x.png.
            for (const qreal dpr : {1.0, 2.0}) {
                TChart chart;
                Fill(chart, stacked, 4);
                TChartRenderOptions options;
                options.palette = Palette(dark);
                // A fixed font keeps the pictures independent of the machine's default application
                // font.
                options.font = QFont(QStringLiteral("DejaVu Sans"), 9);
                options.devicePixelRatio = dpr;
                const QImage image = TChartRenderer::RenderImage(chart, QSize(900, 520), options);
                image.save(QStringLiteral("%1/chart-%2-%3-%4x.png")
                               .arg(dir,
                                    stacked ? QStringLiteral("stacked") : QStringLiteral("single"),
                                    dark ? QStringLiteral("dark") : QStringLiteral("light"))
                               .arg(static_cast<int>(dpr)));
            }
        }
    }
    TChart small;
    Fill(small, true, 3);
    TChartRenderOptions options;
    options.palette = Palette(false);
    options.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    TChartRenderer::RenderImage(small, QSize(420, 260), options)
        .save(dir + QStringLiteral("/chart-small.png"));
    // Colours of the chart's own: a background and a legend band.
    TChart coloured;
    Fill(coloured, true, 3);
    coloured.SetBackColor(TChartColor::Rgb(16, 32, 64));
    coloured.SetLegendColor(TChartColor::Rgb(255, 244, 200));
    TChartRenderer::RenderImage(coloured, QSize(640, 360), options)
        .save(dir + QStringLiteral("/chart-coloured.png"));
    // The vector pictures, for a look through other programs' readers.
    TChart vector;
    Fill(vector, true, 3);
    // Results of the saves are not checked, so a file that fails to write is simply absent.
    for (const auto& [name, type] : {std::pair{"/chart.svg", TChartFileType::Svg},
                                     std::pair{"/chart.pdf", TChartFileType::Pdf}})
        SaveChart(vector, dir + QString::fromLatin1(name), type, QSize(640, 360), options, nullptr);
    // Runs last because it changes the application-wide style and palette.
    EditorShots(dir);
    // The exit status is 0 whatever the individual saves returned.
    return 0;
}
