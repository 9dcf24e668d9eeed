// Saving a chart: the chart's own file (".tee", every setting and point)
// and pictures (PNG, JPEG, BMP, SVG, PDF) drawn by the one renderer at the
// chart's size. Files are written through QSaveFile: a file that cannot be
// written leaves nothing behind, not even part of it.
#pragma once

#include <QFileDialog>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include "chart/ChartRenderer.h"

namespace qx {

class TChart;

enum class TChartFileType { Native, Png, Jpeg, Bmp, Svg, Pdf };

// The save dialog's filter of a type, e.g. "Chart files (*.tee)".
QString ChartFileFilter(TChartFileType type);
// Every type, the chart's own file first.
QStringList ChartFileFilters();
// The type a file name's suffix names (case-insensitive); false for none.
bool ChartFileTypeOfName(const QString& fileName, TChartFileType* type);

// Writes the chart to fileName as the type says, pictures at size (painter
// units, one pixel each for raster pictures). False with the reason in
// error (a sentence's end) when the file could not be written.
bool SaveChart(TChart& chart, const QString& fileName, TChartFileType type, const QSize& size,
               TChartRenderOptions options, QString* error);

// A chart read from the chart's own file, or null with the reason.
std::unique_ptr<TChart> OpenChart(const QString& fileName, QString* error);

// The message boxes' texts for a failed save or open.
QString SaveChartErrorText(const QString& fileName, const QString& reason);
QString OpenChartErrorText(const QString& fileName, const QString& reason);

// The save-chart dialog: a file name and the type to write, the chart's own
// file first, then the pictures.
class TChartSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit TChartSaveDialog(QWidget* parent = nullptr);

    // The chosen name and type: a name whose suffix names a type is written
    // as that type; any other gets the selected filter's suffix appended.
    QString FileName() const;
    TChartFileType FileType() const;
};

}  // namespace qx
