#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "chart/ChartSave.h"
#include "chart/ChartView.h"
#include "pages/ChartTab.h"

namespace qx {
namespace {

constexpr double kT0 = 46000.5;
constexpr double kMinute = 1.0 / 1440;

class ChartTabStylesTest : public ::testing::Test {
protected:
    ChartTabStylesTest() : page_(nullptr, [this] { return now_; }) {
        page_.SetErrorReporter([this](QWidget*, const QString& text) { errors_ << text; });
        for (const char* sensor : {"A", "B", "C"}) page_.AddSensor("ST1", sensor);
        page_.Core().Settings().ShowAxes = true;
        page_.Core().LayoutAxes();
        for (int i = 0; i < 10; ++i) {
            now_ = kT0 + i * kMinute;
            Show("A", now_, std::to_string(10 + i));
            Show("B", now_, std::to_string(-i));
            Show("C", now_, std::to_string(100 * i));
        }
        page_.timerRefreshTimer();  // the time window ends at the newest reading
        page_.Core().Settle();
    }
    void Show(const std::string& sensor, double time, const std::string& value) {
        page_.ShowReading(SensorReading{"ST1", sensor, "$REALTIME", time, value});
    }
    // Runs the editor: act on it, then press a button of its box.
    void EditStyles(const std::function<void(TChartEditor&)>& act,
                    QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok) {
        page_.SetEditorRunner([&](TChartEditor& editor) {
            act(editor);
            editor.buttons->button(button)->click();
            return editor.result();
        });
        page_.EditGraphStyles();
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    const TChartAxis& AxisOf(int k) { return *page_.Chart().Axis(page_.Chart().CustomAxisId(k)); }

    double now_ = kT0;
    QStringList errors_;
    TfrmChartTab page_;
};

// On close the individual ranges are the axes' ranges at that moment, OK or
// Cancel; with IndiRange on the page then keeps them.
TEST_F(ChartTabStylesTest, ClosingTheEditorTakesTheIndividualRanges) {
    EditStyles([](TChartEditor& editor) {
        editor.lstAxes->setCurrentRow(3);  // left, bottom, then A, B, C
        ASSERT_EQ(editor.lstAxes->currentItem()->text(), "Axis of ST1.B");
        editor.chkAxisAuto->setChecked(false);
        Type(editor.edtAxisMin, "-50");
        Type(editor.edtAxisMax, "50");
    });
    TChartPageCore& core = page_.Core();
    EXPECT_EQ(core.IndiMin(1), -50);
    EXPECT_EQ(core.IndiMax(1), 50);
    // Automatic axes give the extent they have.
    EXPECT_EQ(core.IndiMin(0), 10);
    EXPECT_EQ(core.IndiMax(0), 19);
    EXPECT_EQ(core.IndiMin(2), 0);
    EXPECT_EQ(core.IndiMax(2), 900);

    TChartSettings& s = core.Settings();
    s.AutoRange = false;
    s.IndiRange = true;
    core.ApplyRanges();
    EXPECT_EQ(AxisOf(1).Minimum(), -50);
    EXPECT_EQ(AxisOf(1).Maximum(), 50);
    EXPECT_EQ(AxisOf(2).Maximum(), 900);

    // Cancel writes no edit, but the ranges are taken again all the same.
    page_.Chart().Axis(page_.Chart().CustomAxisId(1))->SetMinMax(-60, 60);
    EditStyles(
        [](TChartEditor& editor) {
            editor.lstAxes->setCurrentRow(3);
            Type(editor.edtAxisMax, "70");
        },
        QDialogButtonBox::Cancel);
    EXPECT_EQ(core.IndiMax(1), 60);
    EXPECT_TRUE(errors_.isEmpty());

    // In single-axis mode every series is drawn against the left axis: its
    // range is every series' individual range.
    s.ShowAxes = false;
    core.LayoutAxes();
    EditStyles([](TChartEditor& editor) {
        editor.lstAxes->setCurrentRow(0);
        editor.chkAxisAuto->setChecked(false);
        Type(editor.edtAxisMin, "0");
        Type(editor.edtAxisMax, "200");
    });
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(core.IndiMin(k), 0) << k;
        EXPECT_EQ(core.IndiMax(k), 200) << k;
    }
}

// A renamed series takes the readings of its new title, as the workspace
// will save it.
TEST_F(ChartTabStylesTest, RenamedSeriesFollowsItsNewTitle) {
    EditStyles([](TChartEditor& editor) {
        editor.lstSeries->setCurrentRow(1);
        Type(editor.edtTitle, "ST2.WIND");
    });
    EXPECT_EQ(page_.Chart().Series(1).Title(), "ST2.WIND");
    EXPECT_TRUE(page_.HasSensor("ST2", "WIND"));
    EXPECT_FALSE(page_.HasSensor("ST1", "B"));
    const std::size_t before = page_.Chart().Series(1).Count();
    page_.ShowReading(SensorReading{"ST2", "WIND", "$REALTIME", now_, "3"});
    EXPECT_EQ(page_.Chart().Series(1).Count(), before + 1);
}

// File > Save on a chart page: the save-chart dialog writes the chosen
// type; a place that cannot be written gives one error and no file.
TEST_F(ChartTabStylesTest, SaveDataWritesTheChosenFile) {
    TWatchTab& page = page_;
    EXPECT_TRUE(page.CanSaveData());
    page_.resize(500, 320);
    QTemporaryDir dir;
    QString chosen;
    page_.SetDialogRunner([&](QDialog& dialog) {
        auto& save = dynamic_cast<TChartSaveDialog&>(dialog);
        EXPECT_EQ(save.selectedNameFilter(), "Chart files (*.tee)");
        if (chosen.isEmpty()) return static_cast<int>(QDialog::Rejected);
        save.setDirectory(dir.path());
        save.selectFile(chosen);
        return static_cast<int>(QDialog::Accepted);
    });
    page.SaveData();  // cancelled
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    chosen = dir.filePath("page");
    page.SaveData();
    QString error;
    std::unique_ptr<TChart> reopened = OpenChart(dir.filePath("page.tee"), &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    const TChartRenderOptions options = page_.teeGraph()->RenderOptions();
    EXPECT_EQ(TChartRenderer::RenderImage(page_.Chart(), page_.teeGraph()->size(), options),
              TChartRenderer::RenderImage(*reopened, page_.teeGraph()->size(), options));

    chosen = dir.filePath("page.png");
    page.SaveData();
    EXPECT_EQ(QImage(dir.filePath("page.png")).size(), page_.teeGraph()->size());
    EXPECT_TRUE(errors_.isEmpty());

    chosen = dir.filePath("missing/page.svg");
    page.SaveData();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].startsWith("The chart could not be saved to \"page.svg\": "))
        << errors_[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

}  // namespace
}  // namespace qx
