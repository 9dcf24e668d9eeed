/*
 * Drives the main window TfrmQXZuz through its watch-list commands. Each test builds a window from
 * an optional workspace text written into a temporary folder. It may fill the station and sensor
 * picker the way the server link would, then triggers actions, keys or signals and checks the
 * pages, the action states and the collected error boxes. The fixture replaces the exit
 * confirmation, error box, tab-name dialog, chart dialogs and test-tick hook with callbacks, so no
 * test waits for a user. Controls are looked up by the names given to Find, so renaming a control
 * in the window breaks these tests.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "app/ExitConfirm.h"
#include "app/Main.h"
#include "app/tests/FindControl.h"
#include "chart/ChartSave.h"
#include "chart/ChartView.h"
#include "chart/ChartViewer.h"
#include "pages/ChartTab.h"
#include "pages/ListModel.h"
#include "pages/ListTab.h"
#include "shell/TabRename.h"
#include "workspace/MemIniFile.h"

namespace qx {
namespace {

using test::Find;

class WatchCommands : public testing::Test {
protected:
    // When workspace text is given, it is saved as qx.QFG in the test's folder before the window
    // is built, so the window starts with those page settings; with nullptr nothing is written
    // first.
    std::unique_ptr<TfrmQXZuz> Start(const char* workspace = nullptr) {
        if (workspace) {
            TMemIniFile ini;
            ini.Open(dir.filePath("qx.QFG").toStdString());
            ini.SetText(workspace);
            ini.SaveToFile();
        }
        TStartOptions o;
        o.WorkspaceFileName = dir.filePath("qx.QFG");
        o.HomeDirectory = dir.path() + "/";
        auto w = std::make_unique<TfrmQXZuz>(o);
        // Answering the exit confirmation with Ok means a confirmation shown while the window
        // closes does not wait for a user; error boxes land in errors, where tests check for them.
        w->OnConfirmShown = [](TfrmExitConfirm& d) { d.ExitResult = TfrmExitConfirm::Ok; };
        w->ErrorDialog = [this](const QString& text) { errors << text; };
        return w;
    }

    // The picker as the server link fills it: station ST1 with sensors A, B, C.
    static void FillPicker(TfrmQXZuz& w) {
        auto* stations = Find<QComboBox>(w, "cbxStations");
        auto* sensors = Find<QComboBox>(w, "cbxSensors");
        stations->addItem("ST1");
        stations->setCurrentIndex(0);
        for (const char* s : {"A", "B", "C"}) {
            sensors->addItem(s);
            // Each sensor also gets a six-column row in the sensor table, which is what the
            // list-mode add commands read their selection from.
            Table(w)->addTopLevelItem(new QTreeWidgetItem(QStringList{s, s, "Yes", "No", "", ""}));
        }
        // Index 1 makes B the current sensor, which is what single-sensor add takes (see
        // AddInSingleSensorModeNeedsAStationAndASensor).
        sensors->setCurrentIndex(1);
    }

    static QTreeWidget* Table(TfrmQXZuz& w) { return Find<QTreeWidget>(w, "lstSensors"); }
    static QTabWidget* Tabs(TfrmQXZuz& w) { return Find<QTabWidget>(w, "pgData"); }
    static QAction* Action(TfrmQXZuz& w, const char* name) { return Find<QAction>(w, name); }

    // Null when page i is not a list page.
    static auto* ListPage(TfrmQXZuz& w, int i) { return dynamic_cast<TfrmListTab*>(w.Page(i)); }

    // Each test gets its own temporary folder for qx.QFG and saved charts; errors holds every
    // error-box text in order.
    QTemporaryDir dir;
    QStringList errors;
};

TEST_F(WatchCommands, AddInListModeAddsSelectedRowsAndSkipsThoseOnThePage) {
    auto w = Start("[PageSettings]\nListPages=1\nGraphPages=0\n");
    FillPicker(*w);
    w->btnMoreLessClick();  // list mode
    // The page already holds st1.b in lower case; after adding A, B and C there are still only 3
    // rows, so B counts as already on the page and is skipped rather than doubled.
    w->Page(0)->AddSensor("st1", "b");
    for (int i = 0; i < 3; ++i) Table(*w)->topLevelItem(i)->setSelected(true);
    Action(*w, "actAddIntoWatchList")->trigger();
    EXPECT_EQ(ListPage(*w, 0)->Model()->rowCount(), 3);
    EXPECT_TRUE(w->Page(0)->HasSensor("ST1", "A"));
    EXPECT_TRUE(w->Page(0)->HasSensor("ST1", "C"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WatchCommands, AddInSingleSensorModeNeedsAStationAndASensor) {
    auto w = Start("[PageSettings]\nListPages=1\nGraphPages=0\n");
    // With no station or sensor picked, the add does nothing and raises no error.
    Action(*w, "actAddIntoWatchList")->trigger();  // empty picker: nothing
    EXPECT_EQ(ListPage(*w, 0)->Model()->rowCount(), 0);
    FillPicker(*w);
    Action(*w, "actAddIntoWatchList")->trigger();
    EXPECT_TRUE(w->Page(0)->HasSensor("ST1", "B"));
    EXPECT_EQ(ListPage(*w, 0)->Model()->rowCount(), 1);
}

TEST_F(WatchCommands, AddAllOnlyInListModeAndWhetherSelectedOrNot) {
    auto w = Start("[PageSettings]\nListPages=1\nGraphPages=0\n");
    FillPicker(*w);
    EXPECT_FALSE(Action(*w, "actAddAllIntoWatchList")->isEnabled());
    // Calling the handler directly outside list mode also adds nothing, so the handler checks the
    // mode itself, not just the action's enabled state.
    w->actAddAllIntoWatchListExecute();
    EXPECT_EQ(ListPage(*w, 0)->Model()->rowCount(), 0);
    w->btnMoreLessClick();
    EXPECT_TRUE(Action(*w, "actAddAllIntoWatchList")->isEnabled());
    // In list mode every table row is added although none is selected: 3 rows.
    Action(*w, "actAddAllIntoWatchList")->trigger();
    EXPECT_EQ(ListPage(*w, 0)->Model()->rowCount(), 3);
}

TEST_F(WatchCommands, InsertKeyWithoutModifiersAndDoubleClickAdd) {
    auto w = Start("[PageSettings]\nListPages=1\nGraphPages=0\n");
    FillPicker(*w);
    w->btnMoreLessClick();
    w->show();
    Table(*w)->topLevelItem(0)->setSelected(true);
    // Insert with Shift or Ctrl is ignored; only a plain Insert adds the selected row.
    QTest::keyClick(Table(*w), Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(Table(*w), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(ListPage(*w, 0)->Model()->rowCount(), 0);
    QTest::keyClick(Table(*w), Qt::Key_Insert);
    EXPECT_TRUE(w->Page(0)->HasSensor("ST1", "A"));

    emit Table(*w)->itemDoubleClicked(Table(*w)->topLevelItem(2), 0);
    // A double click adds the selection, not the clicked row; only A is selected and already on
    // the page, so the count stays 1.
    EXPECT_EQ(ListPage(*w, 0)->Model()->rowCount(),
              1);  // the double click adds the selection: A again, skipped
    Table(*w)->topLevelItem(2)->setSelected(true);
    emit Table(*w)->itemDoubleClicked(Table(*w)->topLevelItem(2), 0);
    EXPECT_TRUE(w->Page(0)->HasSensor("ST1", "C"));
}

TEST_F(WatchCommands, PauseMarkFollowsTheActivePage) {
    auto w = Start("[PageSettings]\nListPages=1\nGraphPages=1\n");
    Tabs(*w)->setCurrentIndex(0);
    Action(*w, "actPauseDisplay")->trigger();
    EXPECT_TRUE(w->Page(0)->IsPaused());
    EXPECT_TRUE(Action(*w, "actPauseDisplay")->isChecked());
    // The check mark follows the active page: page 1 is not paused, and returning to page 0 shows
    // its pause again.
    Tabs(*w)->setCurrentIndex(1);
    EXPECT_FALSE(Action(*w, "actPauseDisplay")->isChecked());
    Tabs(*w)->setCurrentIndex(0);
    EXPECT_TRUE(Action(*w, "actPauseDisplay")->isChecked());
    EXPECT_TRUE(Action(*w, "actSave")->isEnabled());
    EXPECT_TRUE(Action(*w, "actCopy")->isEnabled());
}

TEST_F(WatchCommands, RenameTakesTheTextAsTypedEvenEmpty) {
    auto w = Start("[PageSettings]\nListPages=2\nGraphPages=0\n");
    Tabs(*w)->setCurrentIndex(1);
    w->RunTabNameDialog = [](TfrmTabName& d) {
        EXPECT_EQ(d.windowTitle(), "Tab Name");
        // The dialog opens filled with the tab's current text, Watch 2 for the second list page.
        EXPECT_EQ(d.edtTabName->text(), "Watch 2");
        d.edtTabName->setText("");
        return int(QDialog::Accepted);
    };
    Action(*w, "actRename")->trigger();
    EXPECT_EQ(Tabs(*w)->tabText(1), "");
    w->RunTabNameDialog = [](TfrmTabName& d) {
        d.edtTabName->setText("ignored");
        return int(QDialog::Rejected);
    };
    Action(*w, "actRename")->trigger();
    // A rejected dialog leaves the name as it was, even though its text was changed.
    EXPECT_EQ(Tabs(*w)->tabText(1), "");
    ASSERT_TRUE(w->SaveWorkspace());
    TMemIniFile ini;
    ASSERT_TRUE(ini.Open(dir.filePath("qx.QFG").toStdString()));
    EXPECT_TRUE(ini.ValueExists("TabNames", "WatchList1"));
    // The second list page is stored under WatchList1; the default x would come back if the key
    // were missing, so this proves an empty value was written.
    EXPECT_EQ(ini.ReadString("TabNames", "WatchList1", "x"), "");
}

TEST_F(WatchCommands, WithoutPagesCommandsDoNothing) {
    auto w = Start("[PageSettings]\nListPages=0\nGraphPages=0\n");
    FillPicker(*w);
    bool asked = false;
    w->RunTabNameDialog = [&](TfrmTabName&) {
        asked = true;
        return int(QDialog::Accepted);
    };
    for (const char* name :
         {"actAddIntoWatchList", "actDeleteFromWatchList", "actPauseDisplay", "actRename"})
        Action(*w, name)->trigger();
    // With no pages, no command opens the rename dialog, and save, copy and settings stay
    // disabled.
    EXPECT_FALSE(asked);
    EXPECT_FALSE(Action(*w, "actPauseDisplay")->isChecked());
    EXPECT_FALSE(Action(*w, "actSave")->isEnabled());
    EXPECT_FALSE(Action(*w, "actCopy")->isEnabled());
    EXPECT_FALSE(Action(*w, "actSettings")->isEnabled());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WatchCommands, TestButtonStartsAndStopsTheTestReadings) {
    auto w = Start();
    auto* timer = Find<QTimer>(*w, "Timer1");
    auto* button = Find<QPushButton>(*w, "btnTest");
    int ticks = 0;
    w->OnTestTick = [&] { ++ticks; };
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    // Timer1 is idle at start with a 3000 ms interval; an interval of 0 makes the first tick come
    // at once after Start.
    timer->setInterval(0);  // the next tick at once
    button->click();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(button->text(), "&Stop");
    // qWaitFor runs the event loop until the timer's tick calls OnTestTick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }));  // a tick reaches the test readings
    button->click();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(button->text(), "&Start!");
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

TEST_F(WatchCommands, ListModeRestoresTheListHeightAndLeavesThePagesRoom) {
    auto w = Start();
    w->resize(800, 560);
    w->show();
    // Events are processed after each resize or mode switch so the layout is applied before
    // heights are read.
    QApplication::processEvents();
    w->btnMoreLessClick();  // list mode at its design height
    QApplication::processEvents();
    const int list = Table(*w)->height();
    const int pages = Tabs(*w)->height();
    EXPECT_GT(list, 60);
    EXPECT_GT(pages, list);
    w->btnMoreLessClick();
    QApplication::processEvents();
    EXPECT_FALSE(Table(*w)->isVisible());
    w->btnMoreLessClick();
    QApplication::processEvents();
    // Hiding the list and showing it again restores exactly the heights first seen, for the list
    // and for the pages.
    EXPECT_EQ(Table(*w)->height(), list);
    EXPECT_EQ(Tabs(*w)->height(), pages);
}

// File > Save on a chart page runs the page's save-chart dialog; File >
// Open Chart shows the saved chart in a viewer window and refuses a file
// that is not one with an error.
TEST_F(WatchCommands, ChartPagesSaveAndSavedChartsOpen) {
    auto w = Start("[PageSettings]\nListPages=0\nGraphPages=1\n");
    auto* page = dynamic_cast<TfrmChartTab*>(w->Page(0));
    ASSERT_TRUE(page);
    page->AddSensor("ST1", "A");
    ASSERT_TRUE(Action(*w, "actSave")->isEnabled());
    const QString file = dir.filePath("saved.tee");
    // The dialog runner stands in for the modal save dialog: it picks the file and accepts.
    page->SetDialogRunner([&](QDialog& dialog) {
        auto& save = dynamic_cast<TChartSaveDialog&>(dialog);
        save.selectFile(file);
        return int(QDialog::Accepted);
    });
    Action(*w, "actSave")->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));

    w->AskChartFileName = [&](QWidget*) { return file; };
    Action(*w, "FileOpenChart1")->trigger();
    // The viewer is a child of the main window but shows as its own window; its series keeps the
    // title built from station and sensor, ST1.A.
    auto* viewer = w->findChild<TChartViewer*>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->View()->Chart().Series(0).Title(), "ST1.A");
    viewer->close();

    // Opening the workspace file as a chart is refused with exactly one error box naming the file.
    w->AskChartFileName = [&](QWidget*) { return dir.filePath("qx.QFG"); };
    Action(*w, "FileOpenChart1")->trigger();
    EXPECT_EQ(errors, QStringList{"The chart file \"qx.QFG\" cannot be opened: it is not a chart "
                                  "file."});
}

}  // namespace
}  // namespace qx
