#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "chart/Chart.h"
#include "chart/ChartSave.h"
#include "chart/ChartView.h"
#include "chart/ChartViewer.h"

namespace qx {
namespace {

constexpr double kT0 = 46000.5;

TChartRenderOptions Options() {
    TChartRenderOptions o;
    QPalette p;
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    o.palette = p;
    o.font = QApplication::font();
    return o;
}

// Two series, one on a stacked custom axis with markers, a fixed time
// window, a legend colour and a late point.
void FillChart(TChart& chart) {
    chart.BottomAxis().SetAutomatic(false);
    chart.BottomAxis().SetMinMax(kT0, kT0 + 1.0 / 24);
    chart.SetLegendColor(TChartColor::Rgb(255, 250, 220));
    TChartSeries& a = chart.AddSeries("ST1.AIR");
    TChartSeries& b = chart.AddSeries("ST1.WIND");
    const TAxisId axis = chart.AddCustomAxis();
    chart.Axis(axis)->SetStartPosition(50);
    chart.Axis(axis)->SetValueFormat("###0.00");
    chart.Axis(axis)->SetLineColor(b.Color());
    chart.LeftAxis().SetEndPosition(50);
    b.SetVerticalAxis(axis);
    b.SetMarkerVisible(true);
    b.SetMarkerStyle(TMarkerStyle::Triangle);
    for (int i = 0; i < 400; ++i) a.AddXY(kT0 + i * 9.0 / 86400, 20 + (i % 37) * 0.3);
    for (int i = 0; i < 30; ++i) b.AddXY(kT0 + i * 120.0 / 86400, (i * 7) % 11);
    a.AddXY(kT0 + 100.5 * 9 / 86400, 5);
}

class ChartSaveTest : public ::testing::Test {
protected:
    ChartSaveTest() { FillChart(chart_); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    bool Save(const QString& name, TChartFileType type) {
        return SaveChart(chart_, Path(name), type, size_, Options(), &error_);
    }

    QTemporaryDir dir_;
    TChart chart_;
    QSize size_{640, 400};
    QString error_;
};

TEST_F(ChartSaveTest, ChartFileReopensToTheSamePicture) {
    ASSERT_TRUE(Save("chart.tee", TChartFileType::Native)) << error_.toStdString();
    QString error;
    std::unique_ptr<TChart> reopened = OpenChart(Path("chart.tee"), &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    const QImage before = TChartRenderer::RenderImage(chart_, size_, Options());
    const QImage after = TChartRenderer::RenderImage(*reopened, size_, Options());
    EXPECT_EQ(before, after);

    // The viewer window shows it too.
    TChartViewer* viewer = TChartViewer::Open(Path("chart.tee"), nullptr, &error);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->View()->Chart().SeriesCount(), 2);
    EXPECT_TRUE(viewer->windowTitle().startsWith("chart.tee"));
    viewer->close();  // deletes itself
}

TEST_F(ChartSaveTest, OpeningRefusesWhatIsNotAChartFile) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty.tee", "", "it is not a chart file"},
        {"list.tee", "Station\tSensor\tValue\n", "it is not a chart file"},
        {"cut.tee", QByteArray("QXCHART\x1A\x01\0\0\0", 12), "it is damaged (incomplete)"},
    };
    for (const Case& c : cases) {
        QFile f(Path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QString error;
        EXPECT_FALSE(OpenChart(Path(c.name), &error)) << c.name;
        EXPECT_EQ(error.toStdString(), c.reason) << c.name;
        EXPECT_FALSE(TChartViewer::Open(Path(c.name), nullptr, &error)) << c.name;
    }
    QString error;
    EXPECT_FALSE(OpenChart(Path("missing.tee"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(OpenChartErrorText("/x/y/bad.tee", "it is not a chart file"),
              "The chart file \"bad.tee\" cannot be opened: it is not a chart file.");
}

// What is not a plain file is refused before it is read: a named pipe would
// block the open until a writer came, a device would be read without end.
TEST_F(ChartSaveTest, OpeningRefusesWhatIsNotAFile) {
    const QString pipe = Path("pipe.tee");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& name : {pipe, QStringLiteral("/dev/zero"), dir_.path()}) {
        QString error;
        EXPECT_FALSE(OpenChart(name, &error)) << name.toStdString();
        EXPECT_EQ(error.toStdString(), "it is not a chart file") << name.toStdString();
    }
}

// Each picture type is a picture of that type at the chart's size; SVG and
// PDF are checked by real readers where the machine has them.
TEST_F(ChartSaveTest, PicturesOfEveryType) {
    for (const auto& [name, type, format] : {std::tuple{"c.png", TChartFileType::Png, "png"},
                                             std::tuple{"c.jpg", TChartFileType::Jpeg, "jpeg"},
                                             std::tuple{"c.bmp", TChartFileType::Bmp, "bmp"}}) {
        ASSERT_TRUE(Save(name, type)) << name << error_.toStdString();
        QImage image;
        ASSERT_TRUE(image.load(Path(name), format)) << name;
        EXPECT_EQ(image.size(), size_) << name;
    }
    // PNG is lossless: the file holds the renderer's picture.
    QImage png(Path("c.png"));
    QImage drawn = TChartRenderer::RenderImage(chart_, size_, Options());
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32),
              drawn.convertToFormat(QImage::Format_ARGB32));

    ASSERT_TRUE(Save("c.svg", TChartFileType::Svg)) << error_.toStdString();
    QSvgRenderer svg(Path("c.svg"));
    EXPECT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox().size(), size_);

    ASSERT_TRUE(Save("c.pdf", TChartFileType::Pdf)) << error_.toStdString();
    QFile pdf(Path("c.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));

    if (!QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        EXPECT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "72", Path("c.pdf"), Path("p")}), 0);
    }
    if (!QStandardPaths::findExecutable("rsvg-convert").isEmpty()) {
        EXPECT_EQ(QProcess::execute("rsvg-convert", {"-o", Path("s.png"), Path("c.svg")}), 0);
    }
}

// A file that cannot be written is reported and leaves nothing behind;
// an existing file survives a failed attempt untouched.
TEST_F(ChartSaveTest, UnwritablePlacesLeaveNoFile) {
    QFile plain(Path("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        QString path;
        TChartFileType type;
    };
    std::vector<Case> cases = {
        {Path("missing/chart.tee"), TChartFileType::Native},
        {Path("plain.txt/chart.png"), TChartFileType::Png},
        {"/proc/qx-chart.pdf", TChartFileType::Pdf},  // a directory no one writes in
        {"/proc/qx-chart.svg", TChartFileType::Svg},
    };
    // A directory without write permission (rights that ignore it skip it).
    ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
    QFile::setPermissions(Path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(Path("locked")).isWritable())
        cases.push_back({Path("locked/c.jpg"), TChartFileType::Jpeg});
    for (const Case& c : cases) {
        error_.clear();
        EXPECT_FALSE(SaveChart(chart_, c.path, c.type, size_, Options(), &error_))
            << c.path.toStdString();
        EXPECT_FALSE(error_.isEmpty()) << c.path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.path.toStdString();
    }
    EXPECT_TRUE(QDir(Path("locked")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QFile::setPermissions(Path("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A chart with no size gives no picture, and the file stays as it was.
    ASSERT_TRUE(Save("keep.png", TChartFileType::Png));
    const QByteArray before = [&] {
        QFile f(Path("keep.png"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    size_ = QSize(0, 0);
    EXPECT_FALSE(Save("keep.png", TChartFileType::Png));
    QFile f(Path("keep.png"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(SaveChartErrorText("/a/b.png", "no room"),
              "The chart could not be saved to \"b.png\": no room.");
}

// The dialog offers the chart file first; a name with a known suffix is
// written as that type, any other gets the chosen type's suffix.
TEST(ChartSaveDialog, TypesAndNames) {
    TChartSaveDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = dialog.nameFilters();
    ASSERT_EQ(filters.size(), 6);
    EXPECT_EQ(filters.first(), "Chart files (*.tee)");
    EXPECT_EQ(dialog.selectedNameFilter(), filters.first());

    QTemporaryDir dir;
    struct Case {
        const char* typed;
        int filter;
        const char* name;
        TChartFileType type;
    };
    const Case cases[] = {
        {"a", 0, "a.tee", TChartFileType::Native},      {"a", 5, "a.pdf", TChartFileType::Pdf},
        {"a.JPEG", 0, "a.JPEG", TChartFileType::Jpeg},  {"a.svg", 1, "a.svg", TChartFileType::Svg},
        {"a.txt", 3, "a.txt.bmp", TChartFileType::Bmp},
    };
    for (const Case& c : cases) {
        dialog.setDirectory(dir.path());
        dialog.selectNameFilter(filters[c.filter]);
        dialog.selectFile(c.typed);
        EXPECT_EQ(QFileInfo(dialog.FileName()).fileName().toStdString(), c.name) << c.typed;
        EXPECT_EQ(dialog.FileType(), c.type) << c.typed;
    }
}

}  // namespace
}  // namespace qx
