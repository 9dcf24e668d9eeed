/*
 * Saves a chart as a native chart file, a raster picture, an SVG drawing or a PDF, and opens
 * native chart files, all driven by one table that gives each file type its dialog filter,
 * suffixes and image format. SaveChart writes through a QSaveFile, so the named file is replaced
 * only when WriteContents and the commit both succeed. OpenChart reads a whole plain file into
 * memory and hands the bytes to ReadChartFile. The save dialog builds its filters from the same
 * table and appends the chosen filter's first suffix to names without a known one.
 */
#include "chart/ChartSave.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScreen>
#include <QSvgGenerator>

#include <array>
#include <new>

#include "chart/Chart.h"
#include "chart/ChartFile.h"

namespace qx {

namespace {

// One row per file type; suffixes are lower case and space separated, compared against a
// lower-cased file suffix.
struct TTypeInfo {
    TChartFileType type;
    const char* filter;
    const char* suffixes;  // the first is appended to names without one
    const char* format;    // QImageWriter format of raster pictures
};

// Order matters: Native must stay first as the fallback row, and FileName indexes this array by
// the filter's position in ChartFileFilters, which is built in the same order.
constexpr std::array<TTypeInfo, 6> kTypes = {{
    {TChartFileType::Native, "Chart files (*.tee)", "tee", nullptr},
    {TChartFileType::Png, "PNG pictures (*.png)", "png", "png"},
    {TChartFileType::Jpeg, "JPEG pictures (*.jpg *.jpeg)", "jpg jpeg", "jpeg"},
    {TChartFileType::Bmp, "BMP pictures (*.bmp)", "bmp", "bmp"},
    {TChartFileType::Svg, "SVG drawings (*.svg)", "svg", nullptr},
    {TChartFileType::Pdf, "PDF documents (*.pdf)", "pdf", nullptr},
}};

const TTypeInfo& Info(TChartFileType type) {
    for (const TTypeInfo& t : kTypes)
        if (t.type == type) return t;
    // Reached only for a type with no row; it falls back to the Native row.
    return kTypes[0];
}

QStringList Suffixes(const TTypeInfo& t) {
    // For example "jpg jpeg" gives {"jpg", "jpeg"}, and "jpg" is the suffix FileName appends.
    return QString::fromLatin1(t.suffixes).split(QLatin1Char(' '));
}

// Vector pictures measure text as the screen does, so they lay out alike.
int ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no screen or it reports a non-positive resolution.
    const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    return dpi > 0 ? dpi : 96;
}

// Sets *error only when the image format is unavailable; other failures return false with it
// untouched and SaveChart supplies the reason.
bool WriteContents(TChart& chart, QIODevice& out, TChartFileType type, const QSize& size,
                   const TChartRenderOptions& options, QString* error) {
    const QRectF target(0, 0, size.width(), size.height());
    switch (type) {
        case TChartFileType::Native: {
            const std::string bytes = WriteChartFile(chart);
            // Succeeds only when every byte was written.
            return out.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                   static_cast<qint64>(bytes.size());
        }
        case TChartFileType::Png:
        case TChartFileType::Jpeg:
        case TChartFileType::Bmp: {
            const char* format = Info(type).format;
            // Checked before rendering, so the message names the format, such as "JPEG pictures
            // cannot be written on this system".
            if (!QImageWriter::supportedImageFormats().contains(format)) {
                *error = QStringLiteral("%1 pictures cannot be written on this system")
                             .arg(QString::fromLatin1(format).toUpper());
                return false;
            }
            QImage image = TChartRenderer::RenderImage(chart, size, options);
            // JPEG and BMP get RGB32, without alpha; JPEG is written at quality 95, the others at
            // the writer's default.
            if (type != TChartFileType::Png) image = image.convertToFormat(QImage::Format_RGB32);
            return image.save(&out, format, type == TChartFileType::Jpeg ? 95 : -1);
        }
        case TChartFileType::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&out);
            svg.setSize(size);
            // The view box equals the size, so one painter unit is one SVG user unit.
            svg.setViewBox(target);
            svg.setResolution(ScreenDpi());
            svg.setTitle(QStringLiteral("Chart"));
            QPainter painter;
            if (!painter.begin(&svg)) return false;
            TChartRenderer::Render(chart, painter, target, options);
            return painter.end();
        }
        case TChartFileType::Pdf: {
            QPdfWriter pdf(&out);
            const int dpi = ScreenDpi();
            pdf.setResolution(dpi);
            pdf.setTitle(QStringLiteral("Chart"));
            pdf.setCreator(QCoreApplication::applicationName());
            // Page size in points at the screen resolution: 800x600 at 96 dpi gives 600x450
            // points, which the writer at 96 dpi paints as about 800x600 units.
            const QSizeF points(size.width() * 72.0 / dpi, size.height() * 72.0 / dpi);
            pdf.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point),
                                          QPageLayout::Portrait, QMarginsF()));
            QPainter painter;
            if (!painter.begin(&pdf)) return false;
            TChartRenderer::Render(chart, painter, QRectF(0, 0, pdf.width(), pdf.height()),
                                   options);
            return painter.end();
        }
    }
    // Reached only for a value outside the listed cases.
    return false;
}

}  // namespace

QString ChartFileFilter(TChartFileType type) {
    return QString::fromLatin1(Info(type).filter);
}

QStringList ChartFileFilters() {
    QStringList filters;
    for (const TTypeInfo& t : kTypes) filters << QString::fromLatin1(t.filter);
    return filters;
}

bool ChartFileTypeOfName(const QString& fileName, TChartFileType* type) {
    // The suffix after the last dot, lower-cased: "Plot.tar.PNG" gives "png". Unknown or missing
    // suffixes return false and leave *type unchanged.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix.isEmpty()) return false;
    for (const TTypeInfo& t : kTypes) {
        if (Suffixes(t).contains(suffix)) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

bool SaveChart(TChart& chart, const QString& fileName, TChartFileType type, const QSize& size,
               TChartRenderOptions options, QString* error) {
    QString reason;
    bool ok = false;
    // Native files need no size; an empty size has a zero or negative width or height.
    if (size.isEmpty() && type != TChartFileType::Native) {
        reason = QStringLiteral("the chart has no size");
    } else {
        // Pictures in files are drawn one pixel per unit: their size is the
        // chart's.
        options.devicePixelRatio = 1;
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            reason = file.errorString();
        } else if (!WriteContents(chart, file, type, size, options, &reason)) {
            // Reason in order of preference: WriteContents's own message, the file's error, then a
            // generic text.
            if (reason.isEmpty())
                reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                              : QStringLiteral("writing failed");
            // Discards the temporary file, so an existing file of that name stays as it was.
            file.cancelWriting();
        } else if (!file.commit()) {
            reason = file.errorString();
        } else {
            ok = true;
        }
    }
    if (!ok && error) *error = reason;
    return ok;
}

std::unique_ptr<TChart> OpenChart(const QString& fileName, QString* error) {
    // Only a plain file: opening a named pipe waits for a writer, and a
    // device may never end.
    const QFileInfo info(fileName);
    // Missing files go on to open, which reports why.
    if (info.exists() && !info.isFile()) {
        if (error) *error = QStringLiteral("it is not a chart file");
        return nullptr;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return nullptr;
    }
    // A chart file holds 16 bytes a point; anything beyond this is not one.
    constexpr qint64 kLargest = qint64(1) << 32;
    if (file.size() > kLargest) {
        if (error) *error = QStringLiteral("it is too large to be a chart file");
        return nullptr;
    }
    QByteArray bytes;
    // A file under the limit may still not fit in memory; the failed allocation becomes an error
    // message.
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        if (error) *error = QStringLiteral("it is too large to open");
        return nullptr;
    }
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return nullptr;
    }
    TChartFileResult r =
        ReadChartFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The error is set only when no chart came back.
    if (!r.chart && error) *error = QString::fromStdString(r.error);
    return std::move(r.chart);
}

QString SaveChartErrorText(const QString& fileName, const QString& reason) {
    return QStringLiteral("The chart could not be saved to \"%1\": %2.")
        .arg(QFileInfo(fileName).fileName(), reason);
}

QString OpenChartErrorText(const QString& fileName, const QString& reason) {
    return QStringLiteral("The chart file \"%1\" cannot be opened: %2.")
        .arg(QFileInfo(fileName).fileName(), reason);
}

// --- dialog

TChartSaveDialog::TChartSaveDialog(QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Save Chart")) {
    setObjectName(QStringLiteral("dlgSaveChart"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(ChartFileFilters());
    // Native is the filter selected at first.
    selectNameFilter(ChartFileFilter(TChartFileType::Native));
}

TChartFileType TChartSaveDialog::FileType() const {
    TChartFileType type = TChartFileType::Native;
    // FileName always ends in a known suffix, so Native comes back only when there is no file
    // name.
    if (ChartFileTypeOfName(FileName(), &type)) return type;
    return type;
}

QString TChartSaveDialog::FileName() const {
    const QStringList files = selectedFiles();
    QString name = files.isEmpty() ? QString() : files.first();
    if (name.isEmpty() || QFileInfo(name).isDir()) return {};
    TChartFileType type;
    if (ChartFileTypeOfName(name, &type)) return name;
    // A filter not in the list gives -1 and the Native row: "report" under the PNG filter becomes
    // "report.png", and "data.txt" under the PDF filter becomes "data.txt.pdf".
    const qsizetype index = ChartFileFilters().indexOf(selectedNameFilter());
    const TTypeInfo& t = kTypes[static_cast<std::size_t>(index < 0 ? 0 : index)];
    return name + QLatin1Char('.') + Suffixes(t).first();
}

}  // namespace qx
