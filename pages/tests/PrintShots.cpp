// Writes a picture of the print preview window and PDFs of a sample chart
// printed portrait and landscape into the folder given, for a look by eye.
#include <QApplication>
#include <QDir>
#include <QRadioButton>

#include <cmath>

#include "chart/Chart.h"
#include "pages/PrintPreview.h"

namespace {

using namespace qx;

constexpr double kStart = 39945.5;
constexpr double kSecond = 1.0 / 86400;

void Fill(TChart& chart) {
    const char* titles[] = {"WX1.AIRTEMP", "WX1.HUMIDITY", "RIV2.STAGE"};
    chart.BottomAxis().SetDateTime(true);
    chart.BottomAxis().SetDateTimeFormat("hh:nn:ss");
    chart.BottomAxis().SetLabelAngle(90);
    chart.SetMarginLeft(6);
    for (int k = 0; k < 3; ++k) {
        TChartSeries& s = chart.AddSeries(titles[k]);
        const TAxisId id = chart.AddCustomAxis();
        TChartAxis& axis = *chart.Axis(id);
        axis.SetLineColor(s.Color());
        axis.SetLabelColor(s.Color());
        axis.SetStartPosition(k * 100.0 / 3);
        axis.SetEndPosition((k + 1) * 100.0 / 3);
        s.SetVerticalAxis(id);
        for (int t = 0; t <= 3600; t += 5)
            s.AddXY(kStart + t * kSecond,
                    k == 0   ? 18 + 3 * std::sin(t / 900.0)
                    : k == 1 ? 55 + 20 * std::sin(t / 1300.0 + 1) + std::sin(t * 0.37) * 2
                             : 2.4 + 0.3 * std::cos(t / 500.0));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(dir);
    // Portrait, landscape, and landscape at the most detail.
    for (const int shot : {0, 1, 2}) {
        const bool landscape = shot > 0;
        TChart chart;
        Fill(chart);
        if (shot == 2) chart.SetPrintResolution(kMinPrintResolution);
        const QString name = shot == 0   ? QStringLiteral("portrait")
                             : shot == 1 ? QStringLiteral("landscape")
                                         : QStringLiteral("landscape-detail");
        TPrinterSystem system = TPrinterSystem::Standard();
        system.askPdfFile = [&](QWidget*) { return QStringLiteral("%1/%2.pdf").arg(dir, name); };
        TGraphPreview preview(nullptr, system);
        preview.SetChart(&chart, QSizeF(900, 500));
        preview.show();
        if (landscape) preview.rbLandscape->click();
        QApplication::processEvents();
        preview.grab().save(QStringLiteral("%1/preview-%2.png").arg(dir, name));
        preview.BPrintClick();
    }
    return 0;
}
