/*
 * Tests the chart page apart from export. It covers adding and removing sensors, pause, the
 * refresh timer, the graph options dialog, the time edit box, the series chooser, the toolbar,
 * markers, clipboard copy and the data cursor. The ChartTabTest fixture gives the page a clock
 * that returns now_, which tests move, and collects reported errors. EditSettings swaps in a
 * dialog runner so that the options dialog is filled and answered in code, and Frame waits for the
 * view's painted-frame counter to rise. Dialogs opened with exec instead of the runner are
 * answered by AnswerModal from a zero-delay timer, which must be set before the call that opens
 * them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <iostream>

#include "chart/ChartFormat.h"
#include "chart/ChartRenderer.h"
#include "chart/ChartView.h"
#include "pages/ChartTab.h"
#include "pages/Options.h"
#include "pages/SelectSeries.h"
#include "pages/ValidEdit.h"
#include "workspace/MemIniFile.h"

namespace qx {
namespace {

// Times are day counts, so kMinute, one minute, is 1/1440 of a day.
constexpr double kT0 = 46000.5;
constexpr double kMinute = 1.0 / 1440;

class ChartTabTest : public ::testing::Test {
protected:
    // The page reads the time through this lambda, so assigning now_ moves the page's clock.
    ChartTabTest() : page_(nullptr, [this] { return now_; }) {
        page_.SetErrorReporter([this](QWidget*, const QString& text) { errors_ << text; });
    }

    // Every reading goes to station ST1 with source $REALTIME; only the sensor, time and value
    // vary.
    void Show(const std::string& sensor, double time, const std::string& value) {
        page_.ShowReading(SensorReading{"ST1", sensor, "$REALTIME", time, value});
    }
    // Runs the options dialog: act on it, then OK (or Cancel).
    void EditSettings(const std::function<void(TfrmOptions&)>& act, bool ok = true) {
        page_.SetDialogRunner([&](QDialog& dialog) {
            // The cast throws if the page runs a different dialog, and the test fails.
            auto& options = dynamic_cast<TfrmOptions&>(dialog);
            act(options);
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
        page_.EditSettings();
    }
    // Waits until the chart has painted another frame.
    void Frame() {
        // The count is taken first so that a frame painted earlier does not end the wait. qWaitFor
        // processes events until the count rises or its timeout passes.
        const int before = page_.teeGraph()->FramesPainted();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page_.teeGraph()->FramesPainted() > before; }));
    }

    double now_ = kT0;
    QStringList errors_;
    TfrmChartTab page_;
};

TEST_F(ChartTabTest, PageOperations) {
    // The calls go through the TWatchTab reference, so the page is tested through that interface.
    TWatchTab& page = page_;
    EXPECT_TRUE(page.HasSettings());
    EXPECT_FALSE(page.HasSensor("ST1", "AIR"));
    page.AddSensor("ST1", "AIR");
    page.AddSensor("ST1", "HUM");
    // Sensor lookup ignores case.
    EXPECT_TRUE(page.HasSensor("st1", "air"));
    Show("AIR", kT0 - kMinute, "4");
    // A secondary reading with text HI adds no point; the series keeps the one point from the
    // primary reading.
    page.ShowSecondaryReading(SensorReading{"ST1", "AIR", "$REALTIME", kT0, "HI"});
    EXPECT_EQ(page_.Chart().Series(0).Count(), 1u);
    // TogglePause returns true here, and the page then reports itself paused.
    EXPECT_TRUE(page.TogglePause());
    EXPECT_TRUE(page.IsPaused());

    // Remove: the series selected in the dialog go; Cancel keeps them.
    auto remove = [&](int row, int result) {
        // The runner fills the list, checks it has one row per series, selects the given row and
        // returns the given result.
        page_.SetDialogRunner([this, row, result](QDialog& dialog) {
            auto& select = dynamic_cast<TfrmSelectSeries&>(dialog);
            select.FillSeries();
            EXPECT_EQ(select.LBSeries->count(), page_.Chart().SeriesCount());
            select.LBSeries->item(row)->setSelected(true);
            return result;
        });
        page.RemoveSensors();
    };
    // Rejected leaves both series in place.
    remove(0, QDialog::Rejected);
    EXPECT_EQ(page_.Chart().SeriesCount(), 2);
    // Accepted removes row 0, ST1.AIR, together with its custom axis.
    remove(0, QDialog::Accepted);
    ASSERT_EQ(page_.Chart().SeriesCount(), 1);
    EXPECT_EQ(page_.Chart().Series(0).Title(), "ST1.HUM");
    EXPECT_EQ(page_.Chart().CustomAxisCount(), 1);
    EXPECT_FALSE(page.HasSensor("ST1", "AIR"));
}

// Many readings between two frames cost one layout and one paint.
TEST_F(ChartTabTest, ReadingsAreLaidOutOncePerFrame) {
    page_.AddSensor("ST1", "AIR");
    page_.Core().Settings().BestView = true;
    page_.resize(400, 300);
    page_.show();
    Frame();
    const int before = page_.teeGraph()->FramesPainted();
    // 1000 readings, 0.001 minute apart, cover one minute starting fifty minutes before kT0, with
    // values cycling through 0..10.
    for (int i = 0; i < 1000; ++i)
        Show("AIR", kT0 - 50 * kMinute + i * 0.001 * kMinute, std::to_string(i % 11));
    // Readings only mark the layout as pending; it runs with the next paint.
    EXPECT_TRUE(page_.Core().LayoutPending());
    Frame();
    // At most two frames are painted, however many readings arrived.
    EXPECT_LE(page_.teeGraph()->FramesPainted(), before + 2);
    EXPECT_FALSE(page_.Core().LayoutPending());
    // Best view of 0..10: the range was worked out before the paint.
    EXPECT_DOUBLE_EQ(page_.Chart().LeftAxis().Minimum(), -1);
    EXPECT_DOUBLE_EQ(page_.Chart().LeftAxis().Maximum(), 11);
    // The view's accessible description names the series it shows.
    EXPECT_TRUE(page_.teeGraph()->accessibleDescription().contains("ST1.AIR"));
}

TEST_F(ChartTabTest, PauseFreezesTheTimeAxisWhilePointsAreTaken) {
    page_.AddSensor("ST1", "AIR");
    Show("AIR", kT0 - 50 * kMinute, "1");
    page_.Paused = true;
    now_ += 10 * kMinute;
    // A point ten minutes later is still added while paused.
    Show("AIR", now_, "1");
    page_.timerRefreshTimer();
    // The refresh while paused leaves the axis ending at kT0, although the clock reads ten minutes
    // later.
    EXPECT_DOUBLE_EQ(page_.Chart().BottomAxis().Maximum(), kT0);
    EXPECT_EQ(page_.Chart().Series(0).Count(), 2u);
    page_.Paused = false;
    page_.timerRefreshTimer();
    // Unpaused, the next refresh moves the axis end to the clock time.
    EXPECT_DOUBLE_EQ(page_.Chart().BottomAxis().Maximum(), now_);
}

TEST_F(ChartTabTest, TheTimerFollowsTheLoadedSettings) {
    // An empty settings section gives a 1000 ms period and RefreshInterval 00:00:05 gives 5000 ms.
    // A zero interval or RealTime=0 leaves the timer stopped.
    const struct {
        const char* settings;
        bool active;
        int period;
    } cases[] = {
        {"", true, 1000},
        {"RefreshInterval=00:00:05\n", true, 5000},
        {"RefreshInterval=0\n", false, 0},  // a period of 0 never ticks
        {"RealTime=0\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TMemIniFile ini;
        // Each workspace has one sensor under GraphList0 and the case's lines under
        // GraphList0Settings.
        ini.SetText(std::string("[GraphList0]\nST1,AIR=1\n[GraphList0Settings]\n") + c.settings);
        TfrmChartTab page;
        page.LoadFromWorkspace(ini, "GraphList0");
        EXPECT_TRUE(page.HasSensor("ST1", "AIR"));
        EXPECT_EQ(page.timerRefresh().isActive(), c.active);
        // The period is checked only for an active timer.
        if (c.active) {
            EXPECT_EQ(page.timerRefresh().interval(), c.period);
        }
    }
}

TEST_F(ChartTabTest, SettingsDialogOpensWithThePageValues) {
    TChartSettings& s = page_.Core().Settings();
    s.Interval = 1.5;
    // One day plus five seconds. The dialog shows only 00:00:05, so after OK the refresh interval
    // is five seconds with the day dropped.
    s.RefreshInterval = 1 + 5.0 / 86400;
    s.ShowAxes = true;
    s.RealTime = false;
    s.YAxisMin = -2.5;
    EditSettings(
        [](TfrmOptions& d) {
            // An interval of 1.5 days splits into the day field 1 and the time 12:00:00.
            EXPECT_EQ(d.edtDisplayIntervalDay->text(), "1");
            EXPECT_EQ(d.valedtDisplayIntervalTime->text(), "12:00:00");
            EXPECT_EQ(d.valedtRefreshInterval->text(), "00:00:05");
            EXPECT_TRUE(d.rbtMultiAxes->isChecked());
            EXPECT_TRUE(d.rbtHistorical->isChecked());
            EXPECT_EQ(d.edtRangeMin->text(), "-2.5");
            // YAxisMax was not set here, so 100 is the value the settings already held.
            EXPECT_EQ(d.edtRangeMax->text(), "100");
            EXPECT_TRUE(d.chkRangeAuto->isChecked());
            // With auto range checked, the individual-range option and the range edits are
            // disabled.
            EXPECT_FALSE(d.chkIndiRange->isEnabled());
            EXPECT_FALSE(d.edtRangeMin->isEnabled());
        },
        true);
    EXPECT_DOUBLE_EQ(s.RefreshInterval, 5.0 / 86400);
    EXPECT_DOUBLE_EQ(s.Interval, 1.5);
    // MaxTime is five times the interval: 7.5 for 1.5 days here, and 11.25 for 2.25 in the next
    // test.
    EXPECT_DOUBLE_EQ(s.MaxTime, 7.5);
    // Historical mode leaves the refresh timer stopped.
    EXPECT_FALSE(page_.timerRefresh().isActive());
}

TEST_F(ChartTabTest, SettingsDialogChangesThePage) {
    page_.AddSensor("ST1", "AIR");
    page_.AddSensor("ST1", "HUM");
    // This value must not survive OK: MaxTime is derived again from the new interval.
    page_.Core().Settings().MaxTime = 30;  // from the workspace: replaced
    EditSettings([](TfrmOptions& d) {
        d.rbtMultiAxes->click();
        // Spaces around the day count are accepted; 2 days plus 06:00:00 gives 2.25.
        d.edtDisplayIntervalDay->setText(" 2 ");
        d.valedtDisplayIntervalTime->setText("06:00:00");
        d.valedtRefreshInterval->setText("00:00:02");
        d.chkRangeAuto->click();  // off
        // The unreadable minimum "abc" is stored as 0.
        d.edtRangeMin->setText("abc");
        d.edtRangeMax->setText("55.5");
        d.chkLinePointer->click();  // off
    });
    const TChartSettings& s = page_.Core().Settings();
    EXPECT_TRUE(s.ShowAxes);
    // Multi-axes shows the second custom axis.
    EXPECT_TRUE(page_.Chart().Axis(page_.Chart().CustomAxisId(1))->Visible());
    EXPECT_DOUBLE_EQ(s.Interval, 2.25);
    EXPECT_DOUBLE_EQ(s.MaxTime, 11.25);
    EXPECT_FALSE(s.AutoRange);
    EXPECT_EQ(s.YAxisMin, 0);
    EXPECT_EQ(s.YAxisMax, 55.5);
    EXPECT_FALSE(page_.Chart().Series(0).MarkerVisible());
    const TChartAxis& axis = *page_.Chart().Axis(page_.Chart().CustomAxisId(0));
    // With auto range off, the custom axis takes the fixed range 0..55.5.
    EXPECT_DOUBLE_EQ(axis.Minimum(), 0);
    EXPECT_DOUBLE_EQ(axis.Maximum(), 55.5);
    EXPECT_TRUE(page_.timerRefresh().isActive());
    // 00:00:02 gives a period of 2000 ms.
    EXPECT_EQ(page_.timerRefresh().interval(), 2000);
    // The time labels follow the new window at the next layout.
    EXPECT_EQ(page_.Chart().BottomAxis().DateTimeFormat(), "hh:nn:ss");
    page_.Core().LayoutAxes();
    EXPECT_EQ(page_.Chart().BottomAxis().DateTimeFormat(), "mm/dd/yyyy hh:nn:ss");

    // Cancel changes nothing.
    EditSettings([](TfrmOptions& d) { d.rbtSingleAxis->click(); }, false);
    EXPECT_TRUE(page_.Core().Settings().ShowAxes);
}

TEST_F(ChartTabTest, UnusableIntervalsInTheDialog) {
    // Unreadable, zero or negative days, or a zero total, give one hour, 1/24 of a day. Half an
    // hour alone is kept as 1/48.
    const struct {
        const char* days;
        const char* time;
        double interval;
    } cases[] = {
        {"abc", "02:00:00", 1.0 / 24},
        {"0", "00:00:00", 1.0 / 24},  // no width: one hour
        {"-1", "02:00:00", 1.0 / 24},
        {"0", "00:30:00", 1.0 / 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EditSettings([&](TfrmOptions& d) {
            d.edtDisplayIntervalDay->setText(c.days);
            d.valedtDisplayIntervalTime->setText(c.time);
        });
        EXPECT_DOUBLE_EQ(page_.Core().Settings().Interval, c.interval);
    }
    // A refresh time that does not convert stops the OK steps with an error;
    // the axis style was already taken.
    EditSettings([](TfrmOptions& d) {
        // Multi-axes is applied before the refresh field fails with one error. The historical
        // choice comes after that field, so it is not taken and RealTime stays true.
        d.rbtMultiAxes->click();
        // With range checking off the box can hold 25:00:00, which the page then fails to convert.
        d.valedtRefreshInterval->SetNoRangeChecking(true);
        d.valedtRefreshInterval->setText("25:00:00");
        d.rbtHistorical->click();
    });
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_TRUE(page_.Core().Settings().ShowAxes);
    EXPECT_TRUE(page_.Core().Settings().RealTime);
}

TEST_F(ChartTabTest, BestViewAndIndividualRangesDoNotCombineWithoutAutoRange) {
    TChartSettings& s = page_.Core().Settings();
    s.AutoRange = false;
    s.BestView = true;
    s.IndiRange = true;
    EditSettings([](TfrmOptions& d) {
        // The dialog opens with best view unchecked, because individual ranges without auto range
        // exclude it.
        EXPECT_FALSE(d.chkBestView->isChecked());
        EXPECT_FALSE(d.edtRangeMin->isEnabled());
        // A click does not check the box.
        d.chkBestView->click();
        EXPECT_FALSE(d.chkBestView->isChecked());
    });
    // OK stores BestView as false and keeps IndiRange.
    EXPECT_FALSE(s.BestView);
    EXPECT_TRUE(s.IndiRange);
}

// A click on a check box's indicator, as the operator does.
void Click(QCheckBox* box) {
    // Clicks at x 6 and half the box's height, not at the widget's centre.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

TEST(Options, RangePolicyRules) {
    TfrmOptions d;
    TChartSettings s;
    s.AutoRange = false;
    s.BestView = true;
    d.Fill(s);
    d.show();
    // Shown and exposed so that mouse clicks reach the check boxes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(d.chkBestView->isChecked());
    EXPECT_TRUE(d.edtRangeMax->isEnabled());
    // Individual ranges: no range edits, no best view.
    Click(d.chkIndiRange);
    EXPECT_TRUE(d.chkIndiRange->isChecked());
    EXPECT_FALSE(d.chkBestView->isChecked());
    EXPECT_FALSE(d.edtRangeMin->isEnabled());
    // Auto range greys the individual option and both edits.
    Click(d.chkRangeAuto);
    EXPECT_FALSE(d.chkIndiRange->isEnabled());
    EXPECT_FALSE(d.edtRangeMin->isEnabled());
    EXPECT_FALSE(d.edtRangeMax->isEnabled());
    // With auto range on, best view and individual ranges combine.
    Click(d.chkBestView);
    EXPECT_TRUE(d.chkBestView->isChecked());
    // Auto off again with individual still on: edits stay off, best view goes.
    Click(d.chkRangeAuto);
    EXPECT_TRUE(d.chkIndiRange->isEnabled());
    EXPECT_FALSE(d.edtRangeMin->isEnabled());
    EXPECT_FALSE(d.chkBestView->isChecked());
    Click(d.chkIndiRange);
    // With individual ranges off as well, the range edits are enabled again.
    EXPECT_TRUE(d.edtRangeMin->isEnabled());
}

TEST(Options, DaySpinButton) {
    TfrmOptions d;
    QStringList errors;
    d.SetErrorReporter([&](QWidget*, const QString& text) { errors << text; });
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const struct {
        const char* text;
        bool up;
        const char* result;
    } cases[] = {{"365", true, "0"}, {"0", false, "365"}, {"7", true, "8"}, {"400", false, "399"}};
    for (const auto& c : cases) {
        d.edtDisplayIntervalDay->setText(c.text);
        QTest::mouseClick(c.up ? d.btnDaysUp : d.btnDaysDown, Qt::LeftButton);
        EXPECT_EQ(d.edtDisplayIntervalDay->text(), c.result) << c.text;
    }
    // Text that is not a number stays unchanged and reports one error.
    d.edtDisplayIntervalDay->setText("x1");
    QTest::mouseClick(d.btnDaysUp, Qt::LeftButton);
    EXPECT_EQ(d.edtDisplayIntervalDay->text(), "x1");
    EXPECT_EQ(errors, QStringList{"Error ???: Invalid day value"});
}

TEST(Options, EveryControlIsNamed) {
    TfrmOptions d;
    EXPECT_EQ(d.windowTitle(), "Graph Options");
    EXPECT_EQ(d.valedtRefreshInterval->Default(), "00:00:01");
    EXPECT_EQ(d.valedtDisplayIntervalTime->Default(), "00:00:00");
    // Every edit and button needs an object name and an accessible name. QCheckBox and
    // QRadioButton are QAbstractButton too, so the last test alone already covers them.
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
            qobject_cast<QRadioButton*>(w) || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
}

class ValidEditTest : public ::testing::Test {
protected:
    ValidEditTest() {
        // Both the box and other_ are owned by host_ as their parent.
        box_ = new TValidEdit(&host_);
        box_->setObjectName("valedtRefreshInterval");
        box_->SetValidate(TValidEditFormat::veTime);
        box_->SetDefault("00:00:01");
        // A second edit below the box, used to take the focus away.
        other_ = new QLineEdit(&host_);
        other_->move(0, 40);
        // This geometry places the spin button: it appears at x 89, one pixel left of the box's
        // right edge at 90, and 24 pixels high.
        box_->setGeometry(10, 10, 80, 24);
        // Counts the beeps the box gives for refused input.
        QObject::connect(box_, &TValidEdit::beeped, [this] { ++beeps_; });
        host_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host_));
        // Activated and focused so that key clicks and focus changes act as they would for a user.
        host_.activateWindow();
        box_->setFocus();
    }
    void At(const QString& text, int caret) {
        box_->setText(text);
        box_->setCursorPosition(caret);
    }

    QWidget host_;
    TValidEdit* box_;
    QLineEdit* other_;
    int beeps_ = 0;
};

TEST_F(ValidEditTest, TypingOverwritesCheckedCharacters) {
    // The box shows 00:00:00 although its default is 00:00:01; Delete, tested below, is what
    // brings the default in.
    EXPECT_EQ(box_->text(), "00:00:00");  // the format's own default text
    At("00:00:00", 3);
    // A digit overwrites the character at the caret and the result is checked. 70 minutes is
    // refused with a beep.
    QTest::keyClick(box_, Qt::Key_7);  // 00:70:00 fails
    EXPECT_EQ(box_->text(), "00:00:00");
    EXPECT_EQ(beeps_, 1);
    QTest::keyClick(box_, Qt::Key_5);
    EXPECT_EQ(box_->text(), "00:50:00");
    QTest::keyClick(box_, Qt::Key_9);
    // After 59 the caret jumps the colon, so 1 overwrites the first digit of the seconds.
    QTest::keyClick(box_, Qt::Key_1);  // over the separator into the seconds
    EXPECT_EQ(box_->text(), "00:59:10");
    QTest::keyClick(box_, Qt::Key_A);
    EXPECT_EQ(box_->text(), "00:59:10");
    EXPECT_EQ(beeps_, 2);
    // Caret 8 is past the last character; typing there changes nothing and beeps.
    At("00:59:10", 8);  // beyond the end
    QTest::keyClick(box_, Qt::Key_1);
    EXPECT_EQ(box_->text(), "00:59:10");
    EXPECT_EQ(beeps_, 3);
}

TEST_F(ValidEditTest, ArrowsStepTheFieldUnderTheCaret) {
    // Down at 0 seconds does not wrap. Up at 59 seconds carries into the minutes, and at 59
    // minutes into the hours. Up at 99 hours has no room and beeps.
    const struct {
        const char* text;
        int caret;
        Qt::Key key;
        const char* result;
        int beeps;
    } cases[] = {
        {"00:00:00", 7, Qt::Key_Down, "00:00:00", 0},
        {"00:00:59", 7, Qt::Key_Up, "00:01:00", 0},
        {"00:59:30", 4, Qt::Key_Up, "01:00:30", 0},
        {"99:10:00", 1, Qt::Key_Up, "99:10:00", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        beeps_ = 0;
        At(c.text, c.caret);
        QTest::keyClick(box_, c.key);
        EXPECT_EQ(box_->text(), c.result);
        EXPECT_EQ(beeps_, c.beeps);
    }
    // The stepped field is selected: the next step stays in it.
    At("00:00:58", 7);
    QTest::keyClick(box_, Qt::Key_Up);
    QTest::keyClick(box_, Qt::Key_Up);
    EXPECT_EQ(box_->text(), "00:01:00");
    EXPECT_EQ(box_->selectedText(), "00");
}

TEST_F(ValidEditTest, BackspaceAndSpaceMoveTheCaret) {
    At("12:34:56", 3);
    QTest::keyClick(box_, Qt::Key_Backspace);  // left, over the separator
    EXPECT_EQ(box_->text(), "12:34:56");
    // From caret 3, Backspace moves to 1 without deleting anything, skipping the colon at 2.
    EXPECT_EQ(box_->Caret(), 1);
    QTest::keyClick(box_, Qt::Key_Space);
    QTest::keyClick(box_, Qt::Key_Space);
    // Two spaces move the caret from 1 to 3, skipping the colon, and then to 4, selecting the
    // character there.
    EXPECT_EQ(box_->Caret(), 4);
    EXPECT_EQ(box_->selectedText(), "4");
    box_->setSelection(0, 5);
    // With a selection, Right leaves one character selected at index 4, and Left leaves one at
    // index 3.
    QTest::keyClick(box_, Qt::Key_Right);
    EXPECT_EQ(box_->selectionStart(), 4);
    EXPECT_EQ(box_->selectedText(), "4");
    box_->setSelection(3, 5);
    QTest::keyClick(box_, Qt::Key_Left);
    EXPECT_EQ(box_->selectionStart(), 3);
    EXPECT_EQ(box_->selectedText(), "3");
}

TEST_F(ValidEditTest, DeleteResetsToTheDefaultAndKeepsTheSelection) {
    At("12:34:56", 0);
    box_->setSelection(3, 2);
    // Delete copies the selected "34" to the clipboard, resets the text to the default 00:00:01,
    // and leaves the caret at the selection start.
    QTest::keyClick(box_, Qt::Key_Delete);
    EXPECT_EQ(box_->text(), "00:00:01");
    EXPECT_EQ(QApplication::clipboard()->text(), "34");
    EXPECT_EQ(box_->Caret(), 3);
}

TEST_F(ValidEditTest, PasteIsChecked) {
    QApplication::clipboard()->setText("12:34:56");
    At("00:00:00", 0);
    QTest::keyClick(box_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box_->text(), "12:34:56");
    QApplication::clipboard()->setText("word");
    At("00:11:00", 3);
    QTest::keyClick(box_, Qt::Key_V, Qt::ControlModifier);
    // A word is refused: the text and the caret stay as they were.
    EXPECT_EQ(box_->text(), "00:11:00");
    EXPECT_EQ(box_->Caret(), 3);
    box_->PasteText("75");  // canonical form
    // 75 pasted with the caret in the minutes gives 01:15:00, the extra minutes carried into the
    // hour.
    EXPECT_EQ(box_->text(), "01:15:00");
}

TEST_F(ValidEditTest, TheSpinButtonLivesWhileTheBoxHasTheFocus) {
    // Waits for the focus, since the spin button exists only while the box has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box_->hasFocus(); }));
    QWidget* spin = box_->SpinButton();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->parentWidget(), &host_);
    // The button sits at x 89, overlapping the box's last pixel column, and has the box's top and
    // height.
    EXPECT_EQ(spin->geometry(), QRect(89, 10, 16, 24));
    At("00:00:09", 7);
    QTest::mouseClick(spin->findChild<QToolButton*>("btnUp"), Qt::LeftButton);
    EXPECT_EQ(box_->text(), "00:00:10");
    EXPECT_TRUE(box_->hasFocus());
    other_->setFocus();
    // After the focus moves away the spin button is removed; the test waits until that has
    // happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box_->SpinButton(); }));
    // No tool button is left under host_.
    EXPECT_EQ(host_.findChildren<QToolButton*>().size(), 0);
}

TEST_F(ValidEditTest, Alignment) {
    // Left is the starting alignment.
    EXPECT_EQ(box_->Alignment(), Qt::AlignLeft);
    box_->SetAlignment(Qt::AlignRight);
    EXPECT_EQ(box_->Alignment(), Qt::AlignRight);
    box_->SetAlignment(Qt::AlignHCenter);
    EXPECT_EQ(box_->Alignment(), Qt::AlignHCenter);
}

TEST(SelectSeries, OkNeedsACurrentEntry) {
    TChart chart;
    chart.AddSeries("ST1.AIR");
    chart.AddSeries("ST1.HUM");
    TfrmSelectSeries d;
    d.SetChart(&chart);
    d.show();
    ASSERT_EQ(d.LBSeries->count(), 2);
    EXPECT_EQ(d.LBSeries->item(1)->text(), "ST1.HUM");
    // With no current row, OK keeps the dialog open and chooses no series.
    d.LBSeries->setCurrentRow(-1);
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.ChosenSeries(), nullptr);

    d.LBSeries->setCurrentRow(1);
    // Clear empties the selection but row 1 stays current. OK then accepts, and ChosenSeries is
    // the second series.
    QTest::mouseClick(d.btnClear, Qt::LeftButton);
    EXPECT_TRUE(d.SelectedPositions().empty());
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.ChosenSeries(), &chart.Series(1));
}

TEST_F(ChartTabTest, ToolBarShowsTheGraphCommandsInOrder) {
    const struct {
        const char* button;
        const char* action;
        const char* caption;
        const char* hint;
        // Rows with nullptr stand for separators.
        bool enabled;
    } expected[] = {
        {"tbtnPrint", "actPrint", "&Print...", "Print", true},
        {"tbtnExport", "actExport", "&Export...", "Export the data to files...", true},
        {nullptr, nullptr, nullptr, nullptr, true},
        {"tbtnCopy", "actCopy", "&Copy", "Copy the graph to clipboard", true},
        {nullptr, nullptr, nullptr, nullptr, true},
        {"tbtnAxis", "actShowAxes", "&Multi-Axes",
         "Use single axis for all sensor data or individual axes for each sensor", true},
        {"tbtnSnap", "actShowSnap", "&Data Under Cursor",
         "Snap cursor to data points and display data values on status bar", true},
        {"tbtnPointer", "actPointer", "&Show Pointer", "", true},
        {"tbtnEdit", "actEdit", "Graph &Styles...", "Edit extended graph styles", true},
    };
    const QList<QAction*> actions = page_.tbGraph->actions();
    // Cast to qsizetype so the count compares with the list's size type.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(i);
        QAction* a = actions[i];
        if (!e.action) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        EXPECT_EQ(a->objectName(), e.action);
        EXPECT_EQ(a->text(), e.caption);
        EXPECT_EQ(a->statusTip(), e.hint);
        EXPECT_EQ(a->isEnabled(), e.enabled);
        EXPECT_FALSE(a->icon().isNull());
        QWidget* button = page_.tbGraph->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->objectName(), e.button);
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    // The button's accessible name is the caption without its ampersand.
    EXPECT_EQ(page_.tbGraph->widgetForAction(page_.actShowAxes)->accessibleName(), "Multi-Axes");
}

// A dialog shown with exec gets its answer from the operator's side: act on
// it, then press the button.
void AnswerModal(const std::function<void(TfrmSelectSeries&)>& act, bool ok = true) {
    // The zero-delay timer fires once exec runs its event loop, and finds the dialog as the active
    // modal widget. If the cast fails, ASSERT_NE returns from the lambda before anything is
    // clicked.
    QTimer::singleShot(0, [act, ok] {
        auto* d = qobject_cast<TfrmSelectSeries*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
        QTest::mouseClick(ok ? d->btnOK : d->btnCancel, Qt::LeftButton);
    });
}

TEST_F(ChartTabTest, RemovingSeriesRestacksTheAxesAndKeepsRangesByPosition) {
    for (const char* s : {"A", "B", "C", "D"}) page_.AddSensor("ST1", s);
    // Ranges by position: 0..5, 10..15, 20..25 and 30..35.
    for (int k = 0; k < 4; ++k) page_.Core().SetIndividualRange(k, k * 10, k * 10 + 5);
    page_.Core().Settings().ShowAxes = true;
    page_.Core().LayoutAxes();
    TChart& chart = page_.Chart();
    // C's axis id is kept, to check that C still owns it after the restack.
    const TAxisId axisC = chart.CustomAxisId(2);
    // Two entries at once: the last one goes first, so both are the ones meant.
    AnswerModal([](TfrmSelectSeries& d) {
        d.LBSeries->item(0)->setSelected(true);
        d.LBSeries->item(3)->setSelected(true);
        // Rows 0 and 3, A and D, are selected, and row 3 is made current without changing the
        // selection.
        d.LBSeries->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    });
    page_.RemoveSensors();
    ASSERT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.Series(0).Title(), "ST1.B");
    EXPECT_EQ(chart.Series(1).Title(), "ST1.C");
    ASSERT_EQ(chart.CustomAxisCount(), 2);
    // C keeps the axis it had.
    EXPECT_EQ(chart.Series(1).VerticalAxis(), axisC);
    const TChartAxis& first = *chart.Axis(chart.CustomAxisId(0));
    const TChartAxis& second = *chart.Axis(chart.CustomAxisId(1));
    // The two remaining axes share the height, 0 to 50 and 50 to 100.
    EXPECT_DOUBLE_EQ(first.StartPosition(), 0);
    EXPECT_DOUBLE_EQ(first.EndPosition(), 50);
    EXPECT_DOUBLE_EQ(second.StartPosition(), 50);
    EXPECT_DOUBLE_EQ(second.EndPosition(), 100);
    // The ranges stay with the positions: B now uses what was A's.
    page_.Core().Settings().AutoRange = false;
    page_.Core().Settings().IndiRange = true;
    page_.Core().ApplyRanges();
    EXPECT_DOUBLE_EQ(first.Minimum(), 0);
    // The second axis is C's; it now uses position 1's range 10..15, so its maximum is 15.
    EXPECT_DOUBLE_EQ(second.Maximum(), 15);

    // Cancel removes nothing.
    AnswerModal([](TfrmSelectSeries& d) { d.LBSeries->item(0)->setSelected(true); }, false);
    page_.RemoveSensors();
    EXPECT_EQ(chart.SeriesCount(), 2);
}

// The button keeps its own state: after a workspace that turned multi-axes
// on it is up, its first click leaves the axes on and the next turns them off.
TEST_F(ChartTabTest, MultiAxesButtonIsNotSetFromTheSettings) {
    TMemIniFile ini;
    ini.SetText("[GraphList0]\nST1,AIR=1\nST1,HUM=1\n[GraphList0Settings]\nShowAxes=1\n");
    page_.LoadFromWorkspace(ini, "GraphList0");
    ASSERT_TRUE(page_.Core().Settings().ShowAxes);
    auto* button = qobject_cast<QToolButton*>(page_.tbGraph->widgetForAction(page_.actShowAxes));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    const TChartAxis& axis = *page_.Chart().Axis(page_.Chart().CustomAxisId(1));
    // The first click keeps the axes on. The second turns them off and puts series 1 on the left
    // axis, and the third turns them on again.
    for (bool expected : {true, false, true}) {
        button->click();
        EXPECT_EQ(button->isChecked(), expected);
        EXPECT_EQ(page_.Core().Settings().ShowAxes, expected);
        EXPECT_EQ(axis.Visible(), expected);
        EXPECT_EQ(page_.Chart().Series(1).VerticalAxis(), expected ? axis.Id() : kLeftAxis);
    }
}

TEST_F(ChartTabTest, MarkersFollowTheButtonAndTheSettings) {
    page_.AddSensor("ST1", "AIR");
    EXPECT_TRUE(page_.actPointer->isChecked());
    EXPECT_TRUE(page_.Chart().Series(0).MarkerVisible());
    // Clicking the tool button clears ShowPointer in the settings and hides the markers.
    qobject_cast<QToolButton*>(page_.tbGraph->widgetForAction(page_.actPointer))->click();
    EXPECT_FALSE(page_.Core().Settings().ShowPointer);
    EXPECT_FALSE(page_.actPointer->isChecked());
    EXPECT_FALSE(page_.Chart().Series(0).MarkerVisible());
    // With markers off a new series comes without them.
    page_.AddSensor("ST1", "HUM");
    EXPECT_FALSE(page_.Chart().Series(1).MarkerVisible());
    // The settings dialog turns them on again; the check mark follows.
    EditSettings([](TfrmOptions& d) { d.chkLinePointer->setChecked(true); });
    EXPECT_TRUE(page_.actPointer->isChecked());
    EXPECT_TRUE(page_.Chart().Series(1).MarkerVisible());
}

TEST_F(ChartTabTest, CopyPutsThePictureOnTheClipboardAsBitmapAndPng) {
    page_.AddSensor("ST1", "AIR");
    Show("AIR", kT0 - 5 * kMinute, "12.5");
    page_.resize(500, 320);
    page_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
    // Cleared so that an earlier image cannot satisfy the checks.
    QApplication::clipboard()->clear();
    EXPECT_TRUE(page_.CanCopyData());
    page_.actCopy->trigger();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasImage());
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    // The image is in device pixels: the view's size times its device pixel ratio, for example
    // 500x320 at ratio 2 is 1000x640.
    const QSize size = page_.teeGraph()->size() * page_.teeGraph()->devicePixelRatioF();
    EXPECT_EQ(image.size(), size);
    ASSERT_TRUE(mime->hasFormat("image/png"));
    QImage png;
    ASSERT_TRUE(png.loadFromData(mime->data("image/png"), "PNG"));
    EXPECT_EQ(png.size(), size);
    // The whole chart, as the renderer draws it.
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
              page_.teeGraph()->Picture().convertToFormat(QImage::Format_RGB32));
}

// Data under cursor: the cursor is attached to the chosen series, snaps to
// its points and the window's status bar shows the point; choosing the same
// series again only repaints.
TEST(ChartTabCursor, DataUnderCursorShowsThePointOnTheStatusBar) {
    QMainWindow window;
    // The window owns the page once it is set as the central widget.
    auto* page = new TfrmChartTab(&window, [] { return kT0; });
    window.setCentralWidget(page);
    window.statusBar()->setObjectName("StatusBar");
    window.resize(700, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    page->AddSensor("ST1", "AIR");
    page->AddSensor("ST1", "HUM");
    for (int i = 0; i < 6; ++i) {
        const double t = kT0 - 50 * kMinute + i * 10 * kMinute;
        page->ShowReading(SensorReading{"ST1", "AIR", "$REALTIME", t, std::to_string(i)});
        // HUM is 61.25 only at i = 2, thirty minutes before kT0, so the readout shows which point
        // was snapped.
        page->ShowReading(SensorReading{"ST1", "HUM", "$REALTIME", t, i == 2 ? "61.25" : "60"});
    }
    TChartView& view = *page->teeGraph();
    auto choose = [&](int row, bool ok = true) {
        AnswerModal([row](TfrmSelectSeries& d) { d.LBSeries->setCurrentRow(row); }, ok);
        page->actShowSnap->trigger();
    };
    // Cancel leaves the cursor off.
    choose(1, false);  // Cancel: no cursor
    EXPECT_FALSE(view.CursorActive());
    choose(1);
    EXPECT_TRUE(view.CursorActive());
    EXPECT_TRUE(view.CursorSnap());
    EXPECT_EQ(view.CursorSeries(), &page->Chart().Series(1));

    // The mouse a little after the third point.
    QCoreApplication::processEvents();
    view.repaint();
    // Builds the same layout the view uses, to turn a time into an x pixel.
    const TChartLayout& layout =
        page->Chart().Layout(view.width(), view.height(), TQtFontMetrics(view.font(), &view));
    // One minute after the third point, and 20 pixels below the plot's top.
    const QPointF at(layout.bottom.ToPixel(kT0 - 29 * kMinute), layout.plot.top + 20);
    view.MoveCursorTo(at);
    ASSERT_TRUE(view.CursorPoint().snapped);
    const QString expected =
        "ST1.HUM  " +
        QString::fromStdString(FormatDateTime(kT0 - 30 * kMinute, "mm/dd/yyyy hh:nn:ss")) +
        "  61.25";
    EXPECT_EQ(page->CursorReadout(), expected);
    EXPECT_EQ(window.statusBar()->currentMessage(), expected);
    // A picture is saved only when this variable names a folder.
    const QString dir = qEnvironmentVariable("QX_CHARTPAGE_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(window.grab().save(dir + "/cursor-statusbar.png"));
    }

    // The same series: the cursor stays where it is, the chart repaints.
    const int frames = view.FramesPainted();
    choose(1);
    // Choosing the same series again keeps the snapped point at 30 minutes before kT0.
    EXPECT_TRUE(view.CursorPoint().snapped);
    EXPECT_DOUBLE_EQ(view.CursorPoint().x, kT0 - 30 * kMinute);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.FramesPainted() > frames; }));
    // Another series: the cursor starts over on it.
    choose(0);
    EXPECT_EQ(view.CursorSeries(), &page->Chart().Series(0));
    // Another series starts without a point until the mouse moves.
    EXPECT_FALSE(view.CursorPoint().valid);
    view.MoveCursorTo(at);
    EXPECT_TRUE(page->CursorReadout().startsWith("ST1.AIR  "));
    // AIR's value at the third point is 2.
    EXPECT_TRUE(page->CursorReadout().endsWith("  2"));
    // Off the plot the status bar is cleared.
    view.MoveCursorTo(QPointF(1, 1));
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    // So it is when the series under the cursor is removed.
    view.MoveCursorTo(at);
    ASSERT_FALSE(window.statusBar()->currentMessage().isEmpty());
    // The runner removes row 0, ST1.AIR, the series the cursor is on.
    page->SetDialogRunner([](QDialog& dialog) {
        auto& select = dynamic_cast<TfrmSelectSeries&>(dialog);
        select.FillSeries();
        select.LBSeries->item(0)->setSelected(true);
        return int{QDialog::Accepted};
    });
    page->RemoveSensors();
    EXPECT_EQ(page->Chart().SeriesCount(), 1);
    EXPECT_TRUE(page->CursorReadout().isEmpty());
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

// Pictures of a page fed with readings, for a person to look at.
TEST_F(ChartTabTest, Screenshots) {
    const QByteArray dir = qgetenv("QX_CHARTPAGE_SCREENSHOTS");
    // Runs only when this variable names a folder for the pictures.
    if (dir.isEmpty()) GTEST_SKIP() << "set QX_CHARTPAGE_SCREENSHOTS to a folder for pictures";
    const char* sensors[] = {"AIR", "HUM", "WIND", "PRESS"};
    for (const char* s : sensors) page_.AddSensor("ST1", s);
    for (int i = 0; i <= 600; ++i) {
        // 601 readings five seconds apart span 50 minutes and end at kT0.
        const double t = kT0 - 50 * kMinute + i * 5.0 / 86400;
        const double x = i / 60.0;
        Show("AIR", t, std::to_string(18 + 3 * std::sin(x)));
        Show("HUM", t, std::to_string(60 + 10 * std::cos(x / 2)));
        Show("WIND", t, std::to_string(4 + 2 * std::sin(x * 3) * std::sin(x)));
        Show("PRESS", t, std::to_string(1013 + x));
    }
    // A dark palette is built by hand; light is the application's palette, restored at the end.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(37, 37, 38));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::Mid, QColor(80, 80, 80));
    dark.setColor(QPalette::Button, QColor(45, 45, 48));
    dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    dark.setColor(QPalette::Light, QColor(70, 70, 74));
    dark.setColor(QPalette::Midlight, QColor(60, 60, 64));
    dark.setColor(QPalette::Dark, QColor(20, 20, 20));
    const QPalette light = QApplication::palette();
    page_.show();
    // One picture for each axis mode, palette and size. The file name carries the mode, the
    // palette and the width.
    for (bool multi : {false, true}) {
        page_.Core().Settings().ShowAxes = multi;
        page_.Core().LayoutAxes();
        for (bool isDark : {false, true}) {
            QApplication::setPalette(isDark ? dark : light);
            for (QSize size : {QSize(640, 360), QSize(1280, 720)}) {
                page_.resize(size);
                QCoreApplication::processEvents();
                const QString name = QStringLiteral("%1/chart-%2-%3-%4.png")
                                         .arg(QString::fromLocal8Bit(dir))
                                         .arg(multi ? "multi" : "single")
                                         .arg(isDark ? "dark" : "light")
                                         .arg(size.width());
                EXPECT_TRUE(page_.grab().save(name)) << name.toStdString();
            }
            const QString bar = QStringLiteral("%1/toolbar-%2.png")
                                    .arg(QString::fromLocal8Bit(dir))
                                    .arg(isDark ? "dark" : "light");
            // The toolbar is saved only in the multi-axes pass: its first 240 pixels, scaled to
            // 960 wide and four times as high.
            if (multi) {
                // Enlarged four times, to judge the pictures pixel by pixel.
                const QImage image = page_.tbGraph->grab().toImage();
                EXPECT_TRUE(
                    image.copy(0, 0, 240, image.height()).scaled(960, 4 * image.height()).save(bar))
                    << bar.toStdString();
            }
        }
    }
    // The cursor on the second series, a little after the middle.
    AnswerModal([](TfrmSelectSeries& d) { d.LBSeries->setCurrentRow(1); });
    // The AnswerModal call just before picks row 1 in the chooser this opens.
    page_.actShowSnap->trigger();
    TChartView& view = *page_.teeGraph();
    for (bool isDark : {false, true}) {
        QApplication::setPalette(isDark ? dark : light);
        page_.resize(QSize(900, 480));
        QCoreApplication::processEvents();
        view.repaint();
        const TChartLayout& layout =
            page_.Chart().Layout(view.width(), view.height(), TQtFontMetrics(view.font(), &view));
        // The cursor goes at 22 minutes before kT0, 40 pixels into the plot.
        view.MoveCursorTo(QPointF(layout.bottom.ToPixel(kT0 - 22 * kMinute), layout.plot.top + 40));
        const QString name = QStringLiteral("%1/cursor-%2.png")
                                 .arg(QString::fromLocal8Bit(dir))
                                 .arg(isDark ? "dark" : "light");
        EXPECT_TRUE(page_.grab().save(name)) << name.toStdString();
    }
    std::cout << "cursor readout: " << page_.CursorReadout().toStdString() << "\n";
    // The light palette is put back so that later tests are drawn with the usual one.
    QApplication::setPalette(light);
}

}  // namespace
}  // namespace qx
