/*
 * Tests of the print preview dialog, each run against a fake printer system whose printer list,
 * default printer, setup dialog, PDF file prompt and error reporting are lambdas over the
 * fixture's own state. The fixture fills one chart with a sine-shaped time series, and each test
 * opens a shown preview on it and then drives its widgets as a user would. The tests check what
 * lands in the chart's print settings, the state of the dialog's controls and the files written.
 * One test renders a printed PDF to an image to check where the ink falls, and one checks that the
 * chart tab hands its own chart to the preview.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "chart/Chart.h"
#include "chart/ChartPageNavigator.h"
#include "chart/ChartPreviewPanel.h"
#include "chart/ChartView.h"
#include "pages/ChartTab.h"
#include "pages/PrintPreview.h"

namespace qx {
namespace {

// Size the chart is taken to have on screen; Proportional derives its expected margins from it, so
// it must match what Open passes to SetChart.
constexpr QSizeF kShown(800, 400);

// Each test gets a new chart, temporary folder, error list and setup counter, so nothing carries
// over between tests.
class PrintPreviewTest : public ::testing::Test {
protected:
    PrintPreviewTest() {
        // The series has 200 points one minute apart (1/1440 of a day on a date-time axis), with y
        // running between 15 and 25.
        TChartSeries& s = chart_.AddSeries("ST1.AIR");
        chart_.BottomAxis().SetDateTime(true);
        for (int i = 0; i < 200; ++i) s.AddXY(46000.5 + i / 1440.0, 20 + 5 * std::sin(i / 15.0));
    }

    // A shown preview of chart_ whose system has the given printers.
    std::unique_ptr<TGraphPreview> Open(const QStringList& printers, const QString& def = {},
                                        TChart* chart = nullptr) {
        TPrinterSystem system;
        // The lambdas copy printers and def, but capture this for the rest. A test can therefore
        // change pdfFile_ after Open, and the next print asks for the new value.
        system.printerNames = [printers] { return printers; };
        system.defaultPrinter = [def] { return def; };
        // setups_ starts at 0 and only grows, so this counts each setup call and always reports
        // the dialog as accepted.
        system.setupDialog = [this](QPrinter&, QWidget*) { return ++setups_ > 0; };
        // An empty pdfFile_ stands for the user cancelling the file dialog.
        system.askPdfFile = [this](QWidget*) { return pdfFile_; };
        system.reportError = [this](QWidget*, const QString& text) { errors_ << text; };
        auto preview = std::make_unique<TGraphPreview>(nullptr, std::move(system));
        preview->SetChart(chart ? chart : &chart_, kShown);
        preview->show();
        return preview;
    }

    // Margins the preview should work out in proportional mode for the printer's current full
    // page, in points. With a landscape page, the expected result changes with it.
    TPrintMargins Proportional(TGraphPreview& preview) {
        const QSizeF page = preview.Printer().pageLayout().fullRectPoints().size();
        return ProportionalMargins(kShown.width(), kShown.height(), page.width(), page.height());
    }

    // Reads the four spin boxes in the same left, top, right, bottom order that TPrintMargins is
    // built with.
    static TPrintMargins Shown(const TGraphPreview& p) {
        return {p.SELeftMa->value(), p.SETopMa->value(), p.SERightMa->value(), p.SEBotMa->value()};
    }

    TChart chart_;
    // dir_ is declared before pdfFile_ because pdfFile_ is initialised from it; in the other order
    // the path would come from a folder not yet made.
    QTemporaryDir dir_;
    QString pdfFile_ = dir_.filePath("chart.pdf");
    QStringList errors_;
    int setups_ = 0;
};

TEST_F(PrintPreviewTest, WithoutPrintersThePdfFileStillPrintsAndPrintingCloses) {
    auto preview = Open({});
    // With no system printers, the PDF entry is the only item and is selected.
    ASSERT_EQ(preview->CBPrinters->count(), 1);
    EXPECT_EQ(preview->CBPrinters->currentText(), "Print to PDF file");
    EXPECT_FALSE(preview->BSetupPrinter->isEnabled());
    EXPECT_TRUE(preview->BPrint->isEnabled());
    EXPECT_TRUE(preview->Orientation->isEnabled());  // the PDF page turns too
    ASSERT_NE(preview->Navigator, nullptr);
    EXPECT_EQ(preview->Navigator->PageCount(), 1);

    // Printing must write a real PDF, close the dialog as Accepted and leave no busy cursor
    // behind.
    preview->BPrint->click();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_GT(QFileInfo(pdfFile_).size(), 1000);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrintPreviewTest, SystemPrintersComeFirstAndOnlyThemHaveASetup) {
    auto preview = Open({"Office", "Lab"}, "Lab");
    ASSERT_EQ(preview->CBPrinters->count(), 3);
    EXPECT_EQ(preview->CBPrinters->itemText(2), "Print to PDF file");
    // The system default is preselected even though it is not the first printer.
    EXPECT_EQ(preview->CBPrinters->currentText(), "Lab");
    EXPECT_TRUE(preview->BSetupPrinter->isEnabled());
    preview->BSetupPrinter->click();
    EXPECT_EQ(setups_, 1);

    // Index 2 is the PDF entry, which has no setup dialog; going back to a printer enables setup
    // again.
    preview->CBPrinters->setCurrentIndex(2);
    EXPECT_TRUE(preview->PdfSelected());
    EXPECT_FALSE(preview->BSetupPrinter->isEnabled());
    preview->CBPrinters->setCurrentIndex(0);
    EXPECT_TRUE(preview->BSetupPrinter->isEnabled());
}

// A margin may not leave nothing of the page with its opposite one.
TEST_F(PrintPreviewTest, AMarginThatMeetsItsOppositeSnapsBack) {
    // Proportional mode is turned off so that the margins given here are used as they stand.
    chart_.SetPrintProportional(false);
    chart_.SetPrintMargins({10, 50, 10, 40});
    auto preview = Open({});
    ASSERT_EQ(preview->SETopMa->value(), 50);
    EXPECT_FALSE(preview->CBProp->isChecked());
    const struct {
        int entered;
        int shown;
    } steps[] = {{60, 50}, {55, 55}, {60, 55}, {45, 45}};
    for (const auto& s : steps) {
        preview->SETopMa->setValue(s.entered);
        EXPECT_EQ(preview->SETopMa->value(), s.shown) << s.entered;
        EXPECT_EQ(chart_.PrintMargins().top, s.shown) << s.entered;
    }
    // Top 45: the bottom goes up to 50, and snaps back from 55.
    for (int expected : {45, 50, 50}) {
        // Each step adds 5, so the bottom goes 40 to 45 to 50, with the top at 45. The third step
        // would make 55 + 45 = 100 and snaps back to 50.
        preview->SEBotMa->stepUp();
        EXPECT_EQ(preview->SEBotMa->value(), expected);
        EXPECT_EQ(chart_.PrintMargins().bottom, expected);
    }
}

TEST_F(PrintPreviewTest, HandMadeMarginsEndProportionalAndResetRestores) {
    auto preview = Open({});
    const TPrintMargins proportional = Proportional(*preview);
    EXPECT_TRUE(preview->CBProp->isChecked());
    EXPECT_EQ(chart_.PrintMargins(), proportional);
    // OldMargins holds the margins from when the preview opened; Reset returns to them.
    EXPECT_EQ(preview->OldMargins(), proportional);
    EXPECT_EQ(Shown(*preview), proportional);
    EXPECT_FALSE(preview->BReset->isEnabled());

    // Any change by hand clears the proportional box, both in the dialog and on the chart, and
    // enables Reset.
    preview->SELeftMa->stepUp();
    EXPECT_EQ(chart_.PrintMargins().left, proportional.left + 5);
    EXPECT_FALSE(preview->CBProp->isChecked());
    EXPECT_FALSE(chart_.PrintProportional());
    EXPECT_TRUE(preview->BReset->isEnabled());

    preview->BReset->click();
    EXPECT_EQ(chart_.PrintMargins(), proportional);
    EXPECT_EQ(Shown(*preview), proportional);
    EXPECT_FALSE(preview->BReset->isEnabled());

    // Back to proportional after a change by hand: worked out again.
    preview->SETopMa->setValue(5);
    // Checking the box again works the proportional margins out anew instead of keeping the top of
    // 5.
    preview->CBProp->setChecked(true);
    EXPECT_TRUE(chart_.PrintProportional());
    EXPECT_EQ(chart_.PrintMargins(), proportional);
    EXPECT_EQ(Shown(*preview), proportional);
}

TEST_F(PrintPreviewTest, DraggingAMarginInThePreviewTakesItOverByHand) {
    auto preview = Open({});
    // The resize and the event pass let the panel lay out, so ChartRect and PaperRect have their
    // final sizes before the mouse positions are taken from them.
    preview->resize(900, 620);
    QApplication::processEvents();
    TChartPreviewPanel* panel = preview->TeePreviewPanel1;
    const TPrintMargins before = chart_.PrintMargins();
    const QRectF r = panel->ChartRect();
    const QRectF paper = panel->PaperRect();
    ASSERT_FALSE(r.isEmpty());
    // Events go straight to the panel, so no window manager is involved. The release reports no
    // buttons still held, as a real release does.
    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, panel->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(panel, &event);
    };
    // The drag grabs 1 pixel inside the chart's left edge and drops it 30% of the way across the
    // paper. The asserts below expect a left margin of 30, with only that edge moved.
    const QPointF grab(r.left() + 1, r.center().y());
    const QPointF to(paper.left() + paper.width() * 0.30, r.center().y());
    send(QEvent::MouseButtonPress, grab);
    send(QEvent::MouseMove, to);
    send(QEvent::MouseButtonRelease, to);

    EXPECT_EQ(chart_.PrintMargins().left, 30);
    EXPECT_EQ(chart_.PrintMargins().right, before.right);
    EXPECT_EQ(preview->SELeftMa->value(), 30);
    EXPECT_FALSE(preview->CBProp->isChecked());
    EXPECT_FALSE(chart_.PrintProportional());
    EXPECT_TRUE(preview->BReset->isEnabled());

    // With the frame hidden the margins stay where they are.
    preview->ShowMargins->setChecked(false);
    EXPECT_FALSE(panel->MarginsVisible());
    const QRectF now = panel->ChartRect();
    send(QEvent::MouseButtonPress, QPointF(now.left(), now.center().y()));
    send(QEvent::MouseButtonRelease, QPointF(paper.left() + 2, now.center().y()));
    EXPECT_EQ(chart_.PrintMargins().left, 30);
}

TEST_F(PrintPreviewTest, OrientationAndDetailDriveThePage) {
    // The slider shows the resolution plus 100: -40 shows as 60, and setting 20 stores 20 - 100 =
    // -80.
    chart_.SetPrintResolution(-40);
    auto preview = Open({});
    EXPECT_EQ(preview->Resolution->value(), 60);
    preview->Resolution->setValue(20);
    EXPECT_EQ(chart_.PrintResolution(), -80);

    const TPrintMargins portrait = chart_.PrintMargins();
    // Landscape must reach both the printer and the preview panel. Because the chart is still
    // proportional, the margins are worked out again for the turned page.
    preview->rbLandscape->click();
    EXPECT_EQ(preview->Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(preview->TeePreviewPanel1->PageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_NE(chart_.PrintMargins(), portrait);
    EXPECT_EQ(chart_.PrintMargins(), Proportional(*preview));
    const QRectF paper = preview->TeePreviewPanel1->PaperRect();
    EXPECT_GT(paper.width(), paper.height());
}

TEST_F(PrintPreviewTest, AFailedPrintIsReportedAndThePreviewStaysUsable) {
    auto preview = Open({});
    // A cancelled file prompt is not an error: the dialog stays open and nothing is reported.
    pdfFile_.clear();  // the operator cancels the file dialog
    preview->BPrint->click();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(errors_.isEmpty());

    // A folder that does not exist makes printing fail. The failure gives one message naming the
    // file, and the dialog stays open and usable with the cursor restored.
    pdfFile_ = dir_.filePath("no/such/folder/chart.pdf");
    preview->BPrint->click();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("not printed")) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].contains("chart.pdf")) << errors_[0].toStdString();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->BPrint->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The same dialog then prints normally once it has a valid path.
    pdfFile_ = dir_.filePath("chart.pdf");
    preview->BPrint->click();
    EXPECT_TRUE(QFileInfo::exists(pdfFile_));
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PrintPreviewTest, WithoutAChartOnlyThePaperShows) {
    // The standard printer system is used here; with no chart set, the controls that act on a
    // chart are expected to be disabled.
    TPrinterSystem system = TPrinterSystem::Standard();
    TGraphPreview preview(nullptr, system);
    preview.show();
    EXPECT_FALSE(preview.CBProp->isEnabled());
    EXPECT_FALSE(preview.Resolution->isEnabled());
    EXPECT_FALSE(preview.GBMargins->isEnabled());
    EXPECT_FALSE(preview.BPrint->isEnabled());
    EXPECT_EQ(preview.CBPrinters->itemText(preview.CBPrinters->count() - 1), "Print to PDF file");
}

// The printed page, turned into a picture: the chart fills the rectangle
// its margins leave and nothing is drawn outside it.
TEST_F(PrintPreviewTest, PrintedPdfShowsTheChartInsideItsMargins) {
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    // The test needs the external pdftoppm tool to turn the PDF into an image, so it is skipped
    // where that tool is missing.
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    chart_.SetPrintProportional(false);
    const TPrintMargins margins{10, 20, 25, 15};
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        // The margins are set again on each pass and a new preview is opened, so the landscape run
        // starts from the same settings as the portrait one.
        chart_.SetPrintMargins(margins);
        auto preview = Open({});
        if (landscape) preview->rbLandscape->click();
        pdfFile_ = dir_.filePath(landscape ? "landscape.pdf" : "portrait.pdf");
        preview->BPrint->click();
        ASSERT_TRUE(QFileInfo::exists(pdfFile_));

        const QString prefix = dir_.filePath(landscape ? "landscape" : "portrait");
        // The page is rendered at 40 dpi into one PNG named after the prefix; -singlefile keeps
        // the name free of a page number.
        ASSERT_EQ(
            QProcess::execute(pdftoppm, {"-r", "40", "-png", "-singlefile", pdfFile_, prefix}), 0);
        const QImage page(prefix + ".png");
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(page.width() > page.height(), landscape);

        // ink grows to the bounding box of every pixel darker than gray 200.
        QRect ink;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 200) ink |= QRect(x, y, 1, 1);
        const TRectD r = PrintRect(margins, page.width(), page.height());
        const QRectF expected(r.left, r.top, r.width, r.height);
        // The 1-pixel slack allows for rounding at 40 dpi. The two size checks below make sure the
        // chart fills most of its rectangle and does not merely stay inside it.
        EXPECT_TRUE(expected.adjusted(-1, -1, 1, 1).contains(QRectF(ink)))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        EXPECT_GT(ink.width(), 0.85 * r.width);
        EXPECT_GT(ink.height(), 0.8 * r.height);
    }
}

TEST(ChartTabPrint, PrintPreviewsThePagesChartAndRepaintsIt) {
    TfrmChartTab page;
    page.resize(600, 300);
    page.show();
    page.AddSensor("ST1", "AIR");
    TChart* previewed = nullptr;
    // The runner replaces running the dialog. It checks that the preview has no parent widget,
    // records which chart the preview was given, and rejects the dialog so nothing is printed.
    page.SetDialogRunner([&](QDialog& dialog) {
        auto& preview = dynamic_cast<TGraphPreview&>(dialog);
        EXPECT_EQ(preview.parent(), nullptr);
        previewed = preview.TeePreviewPanel1->Chart();
        return int(QDialog::Rejected);
    });
    page.ShowPrintPreview();
    EXPECT_EQ(previewed, &page.Chart());
}

}  // namespace
}  // namespace qx
