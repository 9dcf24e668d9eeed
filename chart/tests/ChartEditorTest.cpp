#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "chart/Chart.h"
#include "chart/ChartEditor.h"

namespace qx {
namespace {

constexpr double kT0 = 46000.5;

class ChartEditorTest : public ::testing::Test {
protected:
    ChartEditorTest() {
        TChartSeries& a = chart_.AddSeries("ST1.AIR");
        TChartSeries& b = chart_.AddSeries("ST1.WIND");
        axis_ = chart_.AddCustomAxis();
        chart_.Axis(axis_)->SetValueFormat("###0.00");
        chart_.Axis(axis_)->SetLineColor(b.Color());
        b.SetVerticalAxis(axis_);
        chart_.BottomAxis().SetAutomatic(false);
        chart_.BottomAxis().SetMinMax(kT0, kT0 + 1.0 / 24);
        for (int i = 0; i < 10; ++i) {
            a.AddXY(kT0 + i / 1440.0, 10 + i);
            b.AddXY(kT0 + i / 1440.0, -i);
        }
    }
    // Types text as the operator does.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    TChart chart_;
    TAxisId axis_ = 0;
    QStringList errors_;
};

TEST_F(ChartEditorTest, ShowsTheChartAndAppliesOnlyWhatChanged) {
    TChartEditor editor(chart_);
    editor.SetErrorReporter([this](QWidget*, const QString& t) { errors_ << t; });
    ASSERT_EQ(editor.lstSeries->count(), 2);
    EXPECT_EQ(editor.edtTitle->text(), "ST1.AIR");
    // Left, bottom and the custom axis, named after its series.
    ASSERT_EQ(editor.lstAxes->count(), 3);
    EXPECT_EQ(editor.lstAxes->item(2)->text(), "Axis of ST1.WIND");
    EXPECT_EQ(editor.edtAxisMin->text(), "10");  // an automatic axis shows its extent

    // Series: title, colour, marker, visibility.
    editor.lstSeries->setCurrentRow(1);
    Type(editor.edtTitle, "Wind speed");
    editor.SetColorChooser([](const QColor&, QWidget*, const QString&) { return QColor(1, 2, 3); });
    editor.ChooseSeriesColor();
    editor.cbxMarker->setCurrentIndex(static_cast<int>(TMarkerStyle::Star));
    editor.chkMarkerVisible->setChecked(true);
    editor.chkSeriesVisible->setChecked(false);
    EXPECT_EQ(editor.lstSeries->item(1)->text(), "Wind speed");

    // Axes: the custom axis gets a fixed range and a format.
    editor.lstAxes->setCurrentRow(2);
    editor.chkAxisAuto->setChecked(false);
    Type(editor.edtAxisMin, "-5");
    Type(editor.edtAxisMax, "25.5");
    Type(editor.edtAxisFormat, "0.0");
    EXPECT_EQ(editor.lblAxisSample->text(), "-1234.6");
    // The time axis takes date-times.
    editor.lstAxes->setCurrentRow(1);
    EXPECT_EQ(editor.stkRange->currentIndex(), 1);
    editor.dteAxisMax->setDateTime(editor.dteAxisMax->dateTime().addSecs(1800));

    // Legend and background.
    editor.chkLegendVisible->setChecked(false);
    editor.SetColorChooser([](const QColor&, QWidget*, const QString&) { return QColor(9, 9, 9); });
    editor.ChooseBackColor();

    // Nothing reaches the chart before Apply.
    EXPECT_EQ(chart_.Series(1).Title(), "ST1.WIND");
    // Meanwhile the live chart moves on: untouched parts keep their state.
    chart_.Series(0).SetMarkerStyle(TMarkerStyle::Diamond);
    ASSERT_TRUE(editor.Apply());
    EXPECT_TRUE(editor.TitlesChanged());

    const TChartSeries& wind = chart_.Series(1);
    EXPECT_EQ(wind.Title(), "Wind speed");
    EXPECT_EQ(wind.Color(), TChartColor::Rgb(1, 2, 3));
    EXPECT_EQ(chart_.Axis(axis_)->LineColor(), TChartColor::Rgb(1, 2, 3));  // followed the series
    EXPECT_EQ(wind.MarkerStyle(), TMarkerStyle::Star);
    EXPECT_TRUE(wind.MarkerVisible());
    EXPECT_FALSE(wind.Active());
    EXPECT_EQ(chart_.Series(0).MarkerStyle(), TMarkerStyle::Diamond);
    const TChartAxis& axis = *chart_.Axis(axis_);
    EXPECT_FALSE(axis.Automatic());
    EXPECT_EQ(axis.Minimum(), -5);
    EXPECT_EQ(axis.Maximum(), 25.5);
    EXPECT_EQ(axis.ValueFormat(), "0.0");
    EXPECT_NEAR(chart_.BottomAxis().Maximum(), kT0 + 1.0 / 24 + 1.0 / 48, 1e-8);
    EXPECT_TRUE(chart_.LeftAxis().Automatic());
    EXPECT_FALSE(chart_.LegendVisible());
    EXPECT_EQ(chart_.BackColor(), TChartColor::Rgb(9, 9, 9));
    EXPECT_TRUE(errors_.isEmpty());

    // A second Apply writes nothing again; a format edited alone leaves the
    // axis' range as the chart has it meanwhile.
    chart_.Axis(axis_)->SetMinMax(0, 1);
    ASSERT_TRUE(editor.Apply());
    EXPECT_EQ(chart_.Axis(axis_)->Maximum(), 1);
    EXPECT_FALSE(editor.TitlesChanged());
    editor.lstAxes->setCurrentRow(2);
    Type(editor.edtAxisFormat, "0.000");
    ASSERT_TRUE(editor.Apply());
    EXPECT_EQ(chart_.Axis(axis_)->ValueFormat(), "0.000");
    EXPECT_EQ(chart_.Axis(axis_)->Maximum(), 1);
}

// A range that is not a number stops OK with an error; nothing is written.
// Cancel writes nothing at all.
TEST_F(ChartEditorTest, BadRangeStopsOkAndCancelKeepsTheChart) {
    {
        TChartEditor editor(chart_);
        editor.SetErrorReporter([this](QWidget*, const QString& t) { errors_ << t; });
        editor.lstSeries->setCurrentRow(0);
        Type(editor.edtTitle, "Renamed");
        editor.lstAxes->setCurrentRow(0);
        editor.chkAxisAuto->setChecked(false);
        Type(editor.edtAxisMax, "lots");
        editor.buttons->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(errors_, QStringList{"'lots' is not a valid number."});
        EXPECT_EQ(editor.result(), QDialog::Rejected);
        EXPECT_EQ(chart_.Series(0).Title(), "ST1.AIR");
        EXPECT_TRUE(chart_.LeftAxis().Automatic());
        // Corrected, OK closes and applies.
        Type(editor.edtAxisMax, "50");
        editor.buttons->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(chart_.Series(0).Title(), "Renamed");
        EXPECT_EQ(chart_.LeftAxis().Maximum(), 50);
    }
    TChartEditor editor(chart_);
    editor.lstSeries->setCurrentRow(0);
    Type(editor.edtTitle, "Never");
    editor.buttons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(chart_.Series(0).Title(), "Renamed");
}

// A chart without series still opens; its series controls are disabled.
TEST(ChartEditor, EmptyChart) {
    TChart chart;
    TChartEditor editor(chart);
    EXPECT_EQ(editor.lstSeries->count(), 0);
    EXPECT_FALSE(editor.edtTitle->isEnabled());
    editor.ChooseSeriesColor();  // nothing to colour
    EXPECT_TRUE(editor.Apply());
}

}  // namespace
}  // namespace qx
