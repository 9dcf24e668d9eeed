/*
 * Tests the chart page's data export: the format and save dialogs, the XML, log and XLS writers,
 * and what happens when a write fails or is cancelled. The fixture builds a page whose clock
 * returns kT + 1 and collects the page's error reports in a list instead of showing them. The
 * Export helper replaces the page's dialog runner so that both dialogs are answered in code, and
 * it records what the save dialog offered. Tests then read the written files back with ReadAll and
 * compare their bytes, sizes or parsed values, and one test hands the XLS file to an outside
 * reader.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <random>

#include "chart/Chart.h"
#include "pages/ChartTab.h"
#include "pages/ExportSelect.h"
#include "textscan/Regional.h"
#include "textscan/TimeScale.h"

namespace qx {
namespace {

// Reading time shared by the tests. The log line shows it as 03/04/2009 05:06:07 and the XML as
// 2009-03-04 05:06:07, so both formats are checked against this one value.
const TDateTime kT = EncodeDateTime({2009, 3, 4, 5, 6, 7});

// Returns the marker "<missing>" when the file cannot be opened. A missing file then fails the
// comparison with a readable value, and cannot match an expected empty file such as the empty log.
QByteArray ReadAll(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ChartTabExportTest : public ::testing::Test {
protected:
    ChartTabExportTest() {
        // Errors are collected, not shown, so a test can assert there were none or exactly which
        // ones were reported.
        page_.SetErrorReporter([this](QWidget*, const QString& text) { errors_ << text; });
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Runs the export dialog with a format, then the file dialog: it hands
    // the dialog to inspect and answers with the file (empty: Cancel).
    void Export(int format, const QString& file, QFileDialog** seen = nullptr,
                bool exportOk = true) {
        // One runner answers both dialogs in turn. The format dialog is recognised by its type;
        // anything else must be the save dialog, because a dynamic_cast on a reference throws when
        // the type does not match.
        page_.SetDialogRunner([=, this](QDialog& dialog) {
            if (auto* select = dynamic_cast<TfrmExport*>(&dialog)) {
                EXPECT_EQ(select->windowTitle(), "Export");
                EXPECT_EQ(select->cboFormat->count(), 3);
                EXPECT_EQ(select->cboFormat->itemText(2), "Excel File (XLS)");
                EXPECT_EQ(select->cboDest->itemText(0), "Disk Files");
                EXPECT_TRUE(select->btnSave->isDefault());
                // Recorded before the change, so a test can see which format the page preselected
                // after its previous export.
                startFormat_ = select->cboFormat->currentIndex();
                select->cboFormat->setCurrentIndex(format);
                // Rejected stands for Cancel pressed in the format dialog.
                return exportOk ? QDialog::Accepted : QDialog::Rejected;
            }
            auto& save = dynamic_cast<QFileDialog&>(dialog);
            // The dialog's settings are copied out before it closes, so tests can check the
            // suffix, the filters and the starting folder the page gave it.
            if (seen) *seen = &save;
            suffix_ = save.defaultSuffix();
            filters_ = save.nameFilters();
            openedIn_ = save.directory().absolutePath();
            // An empty name answers Cancel without selecting any file.
            if (file.isEmpty()) return QDialog::Rejected;
            save.selectFile(file);
            return QDialog::Accepted;
        });
        page_.ShowExportDialog();
    }

    QTemporaryDir dir_;
    // The clock lambda returns kT + 1, which is one day after kT, since 1.0 / 86400 in these tests
    // is one second.
    TfrmChartTab page_{nullptr, [] { return kT + 1; }};
    QStringList errors_;
    // -1 until the format dialog has been shown.
    int startFormat_ = -1;
    QString suffix_;
    QStringList filters_;
    QString openedIn_;
};

TEST_F(ChartTabExportTest, DialogsRememberTheChoicesAndTheFolder) {
    ASSERT_TRUE(dir_.isValid());
    page_.AddSensor("ST1", "AIR");
    page_.Chart().Series(0).AddXY(kT, 12.5);
    QDir(dir_.path()).mkdir("a");
    QDir(dir_.path()).mkdir("b");

    // The first export offers XML; the log file gets its extension.
    Export(1, Path("a/first"));
    // Format 1 writes the log. The name given without an extension gets .log from the default
    // suffix, and each line holds date and time, station.sensor and value, ended by CR LF.
    EXPECT_EQ(startFormat_, 0);
    EXPECT_EQ(suffix_, "log");
    EXPECT_EQ(filters_, QStringList{"Log files(*.log)"});
    EXPECT_EQ(ReadAll(Path("a/first.log")), "03/04/2009 05:06:07,ST1.AIR,12.5\r\n");
    EXPECT_EQ(page_.ExportFormat, 1);
    // The folder of the written file becomes the starting folder of the next save dialog.
    EXPECT_EQ(page_.dlgSaveData.InitialDir, Path("a"));

    // The next one starts with the log format in folder a.
    Export(2, Path("b/second.xls"));
    EXPECT_EQ(startFormat_, 1);
    EXPECT_EQ(openedIn_, Path("a"));
    EXPECT_EQ(suffix_, "xls");
    EXPECT_EQ(filters_, QStringList{"Excel files(*.xls)"});
    // Head and EOF, labels ST1, AIR, the time and the source, the number.
    EXPECT_EQ(ReadAll(Path("b/second.xls")).size(), 24 + 15 + 15 + 31 + 13 + 19);

    // Cancel in the export dialog changes nothing.
    Export(0, Path("b/third.xml"), nullptr, false);
    // The format stays 2, from the last accepted export, and no XML file appears.
    EXPECT_EQ(page_.ExportFormat, 2);
    EXPECT_FALSE(QFile::exists(Path("b/third.xml")));

    // A cancelled file dialog writes nothing, but the folder still follows
    // the last file name the dialog held.
    page_.dlgSaveData.InitialDir = Path("a");
    Export(0, QString());
    EXPECT_EQ(suffix_, "xml");
    EXPECT_EQ(filters_, QStringList{"XML files(*.xml)"});
    // InitialDir moves from a to b even though nothing was saved.
    EXPECT_EQ(page_.dlgSaveData.InitialDir, Path("b"));
    // Only the XLS file is in b: neither of the two XML attempts wrote anything.
    EXPECT_EQ(QDir(Path("b")).entryList(QDir::Files), QStringList{"second.xls"});
    EXPECT_TRUE(errors_.isEmpty());
}

// The XML export is the document QDomDocument makes of the same nodes,
// saved with an indent of 1, and it parses back.
TEST_F(ChartTabExportTest, XmlIsTheDomDocument) {
    page_.AddSensor("ST1", "AIR");
    // A station name with non-ASCII UTF-8 bytes, and a sensor name full of markup characters and a
    // CDATA terminator, to test escaping.
    page_.AddSensor(
        "M\xC3\x9C"
        "NCHEN",
        "A<B>&\"C]]>");
    // An empty sensor name is exported as an empty SENSORNAME element.
    page_.AddSensor("NODOT", "");
    page_.Chart().Series(0).AddXY(kT, 12.5);
    // 0.1 + 0.2 is not exactly 0.3 in binary. The expected text "0.3" shows that the extra binary
    // digits are not written.
    page_.Chart().Series(0).AddXY(kT + 1.0 / 86400, 0.1 + 0.2);
    // Expected as "-1e-07", an exponent written with two digits.
    page_.Chart().Series(1).AddXY(kT, -1e-7);
    // The title NODOT has no dot; the expected row exports it as station NODOT with an empty
    // sensor.
    page_.Chart().Series(2).SetTitle("NODOT");
    page_.Chart().Series(2).AddXY(kT, 3);
    ASSERT_TRUE(page_.ExportXml(Path("data.xml")));
    const QByteArray written = ReadAll(Path("data.xml"));

    // The expected bytes are built with QDomDocument itself. The processing instruction and the
    // comment are inserted before the root, so the node order matches the written file.
    QDomDocument doc;
    QDomElement root = doc.createElement("QX_DATA");
    doc.appendChild(root);
    doc.insertBefore(doc.createProcessingInstruction("xml", "version=\"1.0\""), root);
    doc.insertBefore(doc.createComment("Exported data from QXDeduDevu"), root);
    const struct {
        const char* station;
        const char* sensor;
        const char* time;
        const char* value;
    } points[] = {
        {"ST1", "AIR", "2009-03-04 05:06:07", "12.5"},
        {"ST1", "AIR", "2009-03-04 05:06:08", "0.3"},
        {"M\xC3\x9C"
         "NCHEN",
         "A<B>&\"C]]>", "2009-03-04 05:06:07", "-1e-07"},
        {"NODOT", "", "2009-03-04 05:06:07", "3"},
    };
    for (const auto& p : points) {
        QDomElement data = doc.createElement("DATA");
        // Each DATA element gets these five children in this order; SOURCE holds a single space in
        // every point here.
        const char* fields[5][2] = {{"STATION_ID", p.station},
                                    {"SENSORNAME", p.sensor},
                                    {"TIME_TAG", p.time},
                                    {"SOURCE", " "},
                                    {"VALUE", p.value}};
        for (const auto& f : fields) {
            QDomElement e = doc.createElement(f[0]);
            e.appendChild(doc.createTextNode(QString::fromUtf8(f[1])));
            data.appendChild(e);
        }
        root.appendChild(data);
    }
    QByteArray expected;
    QTextStream stream(&expected);
    // The indent of 1 must match the writer's, or the whitespace differs and the byte comparison
    // fails.
    doc.save(stream, 1);
    stream.flush();
    // Compared as std::string so that a mismatch prints as text.
    EXPECT_EQ(written.toStdString(), expected.toStdString());

    QDomDocument parsed;
    // Parsing back succeeds only if the markup characters in the names were escaped in the text
    // nodes.
    ASSERT_TRUE(parsed.setContent(written));
    const QDomNodeList data = parsed.documentElement().elementsByTagName("DATA");
    ASSERT_EQ(data.size(), 4);
    EXPECT_EQ(data.at(2).firstChildElement("SENSORNAME").text(), QString::fromUtf8("A<B>&\"C]]>"));
    EXPECT_EQ(data.at(2).firstChildElement("STATION_ID").text(), QString::fromUtf8("MÜNCHEN"));

    // An empty chart: instruction, comment and an empty root.
    TfrmChartTab empty;
    ASSERT_TRUE(empty.ExportXml(Path("empty.xml")));
    ASSERT_TRUE(parsed.setContent(ReadAll(Path("empty.xml"))));
    EXPECT_TRUE(parsed.firstChild().isProcessingInstruction());
    EXPECT_TRUE(parsed.firstChild().nextSibling().isComment());
    EXPECT_EQ(parsed.documentElement().tagName(), "QX_DATA");
    EXPECT_FALSE(parsed.documentElement().hasChildNodes());
    ASSERT_TRUE(empty.ExportLog(Path("empty.log")));
    // The log of an empty chart is zero bytes. ReadAll's "<missing>" marker keeps this result
    // apart from an absent file.
    EXPECT_EQ(ReadAll(Path("empty.log")), "");
}

// Log lines read back as the points (values to 15 significant digits).
TEST_F(ChartTabExportTest, LogLinesParseBackToThePoints) {
    // The separators of these settings appear in the log, whose times parse as MM-dd-yyyy
    // HH.mm.ss. The decimal separator ',' splits each value into two fields.
    ScopedRegional regional(TRegionalSettings{'-', '.', ',', "dd-MM-yyyy", "HH.mm.ss"});
    // A fixed seed gives the same 1500 values on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    for (int k = 0; k < 3; ++k) {
        page_.AddSensor("ST" + std::to_string(k), "S" + std::to_string(k));
        // Point i of series k lies (i*37 + k) seconds after kT; for example k = 2, i = 1 is 39
        // seconds. Every point therefore falls on a whole second.
        for (int i = 0; i < 500; ++i)
            page_.Chart().Series(k).AddXY(kT + (i * 37 + k) / 86400.0, value(rng));
    }
    ASSERT_TRUE(page_.ExportLog(Path("data.log")));
    const QList<QByteArray> lines = ReadAll(Path("data.log")).split('\n');
    // 1500 lines, each ended by a newline, split into 1501 pieces, and the last piece is empty.
    ASSERT_EQ(lines.size(), 1501);
    EXPECT_EQ(lines.back(), "");
    for (int n = 0; n < 1500; ++n) {
        const int k = n / 500;
        const int i = n % 500;
        const TChartSeries& s = page_.Chart().Series(k);
        // chopped(1) drops the CR that stays before each LF.
        const QList<QByteArray> f = lines[n].chopped(1).split(',');
        ASSERT_EQ(f.size(), 4) << lines[n].toStdString();  // the decimal "," splits the value
        const QDateTime time =
            QDateTime::fromString(QString::fromLatin1(f[0]), "MM-dd-yyyy HH.mm.ss");
        ASSERT_TRUE(time.isValid()) << f[0].toStdString();
        const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
        // Seconds since 1899-12-30 divided by 86400 give the day count that X holds. A tolerance
        // of 1e-9 days is about 86 microseconds, far below one second.
        EXPECT_NEAR(static_cast<double>(origin.secsTo(time)) / 86400, s.X(i), 1e-9);
        EXPECT_EQ(f[1].toStdString(), s.Title());
        const double v = (f[2] + "." + f[3]).toDouble();
        // A relative tolerance of 1e-14 fits the 15 significant digits written.
        EXPECT_NEAR(v, s.Y(i), std::fabs(s.Y(i)) * 1e-14);
    }
}

TEST_F(ChartTabExportTest, FailuresShowTheirErrorAndLeaveNoFile) {
    page_.AddSensor("ST1", "AIR");
    page_.Chart().Series(0).AddXY(kT, 1);
    // A path under folders that do not exist, so every writer fails to open its file.
    const QString missing = Path("no/such/folder/data");
    EXPECT_FALSE(page_.ExportXml(missing));
    EXPECT_FALSE(page_.ExportLog(missing));
    EXPECT_FALSE(page_.ExportXls(missing));
    // Each format reports its own message. The log's message names CSV, and the Excel message has
    // no error number.
    EXPECT_EQ(errors_, (QStringList{"Error 1408: Unable to export graph data to XML file.",
                                    "Error 1409: Unable to export graph data to CSV file.",
                                    "Unable to export graph data to Excel file."}));
}

// The spreadsheet keeps its first 65,536 rows and says what it left out.
TEST_F(ChartTabExportTest, ASpreadsheetCutAtItsLastRowSaysSo) {
    QStringList notices;
    page_.SetNoticeReporter([&](QWidget*, const QString& text) { notices << text; });
    page_.AddSensor("ST1", "AIR");
    page_.Chart().Series(0).AddXY(kT, 1);
    EXPECT_TRUE(page_.ExportXls(Path("small.xls")));
    // A single point stays under the row limit, so no notice is given.
    EXPECT_TRUE(notices.isEmpty());
    // Points 1 to 69999, one second apart, join the first point for 70000 in all.
    for (int i = 1; i < 70000; ++i) page_.Chart().Series(0).AddXY(kT + i / 86400.0, i);
    EXPECT_TRUE(page_.ExportXls(Path("big.xls")));
    EXPECT_EQ(notices, QStringList{"The spreadsheet holds the first 65536 of 70000 points: a "
                                   "spreadsheet file of this kind has no more rows."});
    // The cut is only a notice, not an error, and the file is still written.
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Path("big.xls")));
}

// A cancelled export leaves the file that was there, and no other; a
// reading that arrives during the export is shown after it.
TEST_F(ChartTabExportTest, CancelledExportKeepsTheOldFile) {
    page_.AddSensor("ST1", "AIR");
    // 20000 points, so the export runs long enough to show its progress dialog.
    for (int i = 0; i < 20000; ++i) page_.Chart().Series(0).AddXY(kT + i / 86400.0, i);
    // A delay of 0 lets the progress dialog appear at once.
    page_.SetExportProgressDelay(0);
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        const QString name = Path("data");
        {
            QFile old(name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        bool sawDialog = false;
        // The zero-delay timer fires while the export processes events. It delivers a reading,
        // records whether the progress dialog is visible, then cancels it.
        QTimer::singleShot(0, &page_, [&] {
            page_.ShowReading(SensorReading{"ST1", "AIR", "$REALTIME", kT + 1, "5"});
            if (auto* progress = page_.findChild<QProgressDialog*>()) {
                sawDialog = progress->isVisible();
                progress->cancel();
            }
        });
        const bool written = format == 0   ? page_.ExportXml(name)
                             : format == 1 ? page_.ExportLog(name)
                                           : page_.ExportXls(name);
        EXPECT_FALSE(written);
        EXPECT_TRUE(sawDialog);
        // The "old" content written before each pass must survive the cancelled export.
        EXPECT_EQ(ReadAll(name), "old");
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"data"});
        // Each pass adds one reading, which is drawn after its export. The count is 20001 after
        // the first pass and 20003 after the third.
        EXPECT_EQ(page_.Chart().Series(0).Count(), 20001u + static_cast<unsigned>(format));
        // The progress dialog is gone once the export returns.
        EXPECT_TRUE(page_.findChildren<QProgressDialog*>().isEmpty());
    }
    EXPECT_TRUE(errors_.isEmpty());
}

// The spreadsheet as a spreadsheet program reads it: LibreOffice converts it
// to CSV (or xlrd reads it, as a Windows-1252 file). Skipped without either.
TEST_F(ChartTabExportTest, SpreadsheetOpensInASpreadsheetProgram) {
    page_.AddSensor("ST1", "AIR");
    page_.AddSensor(
        "M\xC3\x9C"
        "NCHEN",
        "TEMP");
    page_.AddSensor("NODOT", "");
    page_.Chart().Series(0).AddXY(kT, 12.5);
    page_.Chart().Series(1).AddXY(kT + 1.0 / 86400, -0.25);
    page_.Chart().Series(2).SetTitle("NODOT");
    page_.Chart().Series(2).AddXY(kT, 3);
    ASSERT_TRUE(page_.ExportXls(Path("data.xls")));
    const QStringList expected = {
        "ST1,AIR,03/04/2009 05:06:07, ,12.5",
        "M\u00DCNCHEN,TEMP,03/04/2009 05:06:08, ,-0.25",
        "NODOT,,03/04/2009 05:06:07, ,3",
    };
    // soffice is used when it is on the path. The profile folder inside the temporary dir keeps
    // the conversion away from the user's own settings.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (!soffice.isEmpty()) {
        QProcess convert;
        convert.setWorkingDirectory(dir_.path());
        convert.start(soffice, {"-env:UserInstallation=file://" + Path("profile"), "--headless",
                                "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                                "--outdir", dir_.path(), Path("data.xls")});
        // Allows up to two minutes for a headless start and conversion.
        ASSERT_TRUE(convert.waitForFinished(120000));
        const QString csv = QString::fromUtf8(ReadAll(Path("data.csv")));
        EXPECT_EQ(csv.split('\n', Qt::SkipEmptyParts), expected);
        return;
    }
    // The fallback: a Python script opens the sheet with xlrd, decoding its text as cp1252, and
    // prints each row joined with commas.
    const char* script =
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252')\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "  print(','.join(str(c.value) for c in s.row(r)))\n";
    QStringList rows;
    for (const QString& interpreter :
         {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess python;
        python.start(interpreter, {"-c", QString::fromLatin1(script), Path("data.xls")});
        // A failed start, a timeout or a non-zero exit, such as a missing xlrd module, moves on to
        // the next interpreter.
        if (!python.waitForFinished(60000) || python.exitCode() != 0) continue;
        rows = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        break;
    }
    if (rows.isEmpty()) GTEST_SKIP() << "neither LibreOffice nor xlrd to read the file";
    // xlrd writes whole numbers as 3.0.
    for (QString& row : rows)
        if (row.endsWith(".0")) row.chop(2);
    EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace qx
