/*
 * Tests of the main window and its small dialogs, driven through the widgets and actions they
 * hold, found by object name. Each fixture test builds a TfrmQXZuz from start options that point
 * its workspace, home and log files into a fresh temporary folder, so files written by one test
 * never reach another. The tests act as an operator would, by clicking buttons, triggering
 * actions, pressing keys and raising stop signals, and then check captions, visibility, window
 * flags and the files left behind. The exit-confirmation tests set the OnConfirmShown hook and
 * queue their answer on zero-delay timers, so that the answer runs while close() is still waiting
 * on the dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

#include "app/AboutForm.h"
#include "app/ExitConfirm.h"
#include "app/HelpWindow.h"
#include "app/Main.h"
#include "app/StopSignals.h"
#include "app/tests/FindControl.h"
#include "shell/GlobalOptions.h"
#include "shell/StatusPanel.h"
#include "shell/TabRename.h"

namespace qx {
namespace {

using test::Find;

// Each test gets its own QTemporaryDir, which is made before the test body runs and removed after
// it.
class MainWindow : public testing::Test {
protected:
    // Fixed product and file versions keep the captions comparable. The home folder ends with a
    // slash, as the log folder does in LogDirectoryTakesTheLogFile.
    TStartOptions Options(QStringList args = {}) {
        TStartOptions o;
        o.Arguments = std::move(args);
        o.WorkspaceFileName = dir.filePath("qxrirovozer.QFG");
        o.HomeDirectory = dir.path() + "/";
        o.ProductVersion = "2.1";
        o.FileVersion = "2.1.0.57";
        return o;
    }
    QTemporaryDir dir;
};

// Only a first argument of "debug", in any letter case, shows both the menu and the button. The
// same word as the second argument shows neither.
TEST_F(MainWindow, DebugArgumentShowsDebugMenuAndTestButton) {
    struct Case {
        QStringList args;
        bool debugMenu;
        bool testButton;
    } cases[] = {
        {{}, false, false},        {{"debug"}, true, true},        {{"DeBuG", "x"}, true, true},
        {{"other"}, false, false}, {{"x", "debug"}, false, false},
    };
    for (const Case& c : cases) {
        TfrmQXZuz window(Options(c.args));
        // A menu in the menu bar is shown or hidden through its menuAction. isVisibleTo checks the
        // button against the window without needing the window on screen.
        EXPECT_EQ(Find<QMenu>(window, "Debug1")->menuAction()->isVisible(), c.debugMenu)
            << c.args.join(' ').toStdString();
        EXPECT_EQ(Find<QPushButton>(window, "btnTest")->isVisibleTo(&window), c.testButton)
            << c.args.join(' ').toStdString();
    }
}

TEST_F(MainWindow, StartsInSingleSensorModeWithStatusHidden) {
    TfrmQXZuz window(Options());
    // isVisible reports false for every widget of a window that is not shown, so the window is
    // shown before the checks.
    window.show();
    auto* moreLess = Find<QPushButton>(window, "btnMoreLess");
    auto* table = Find<QTreeWidget>(window, "lstSensors");
    auto* addAll = Find<QAction>(window, "actAddAllIntoWatchList");
    auto* status = Find<TStatusPanel>(window, "pnlStatus");
    auto* showStatus = Find<QAction>(window, "ShowStatus");
    EXPECT_EQ(window.windowTitle(), "QX RIRovozer");
    EXPECT_EQ(moreLess->text(), "&More >>");
    EXPECT_FALSE(table->isVisible());
    EXPECT_TRUE(Find<QComboBox>(window, "cbxSensors")->isEnabled());
    EXPECT_FALSE(addAll->isEnabled());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(showStatus->isChecked());

    // More switches the caption, shows the sensor table and enables Add All. These are the three
    // things the window started without.
    moreLess->click();
    EXPECT_EQ(moreLess->text(), "<< &Less");
    EXPECT_TRUE(table->isVisible());
    EXPECT_TRUE(addAll->isEnabled());

    showStatus->trigger();
    EXPECT_TRUE(status->isVisible());
}

// --trace: tracing is on from the first message, and the Debug menu shows
// with Tracing checked so that it can be switched off.
TEST_F(MainWindow, TraceOptionStartsWithTracingOn) {
    // The log is removed on each pass, so whether it opens shows only what this pass wrote.
    for (const bool trace : {false, true}) {
        TStartOptions o = Options();
        o.Tracing = trace;
        QFile::remove(dir.filePath("QXRTD.LOG"));
        TfrmQXZuz window(o);
        EXPECT_EQ(Find<QMenu>(window, "Debug1")->menuAction()->isVisible(), trace);
        EXPECT_EQ(Find<QAction>(window, "Tracing1")->isChecked(), trace);
        // Tracing alone shows the Debug menu but not the test button, unlike the debug argument.
        EXPECT_FALSE(Find<QPushButton>(window, "btnTest")->isVisibleTo(&window));
        window.AddStatusMessage("Traced");
        QFile log(dir.filePath("QXRTD.LOG"));
        EXPECT_EQ(log.open(QIODevice::ReadOnly), trace);
        if (trace) {
            // A message is written indented by four spaces, with a full stop and a CR LF ending:
            // "Traced" becomes "    Traced.\r\n".
            EXPECT_TRUE(log.readAll().contains("    Traced.\r\n"));
            // Triggering the checked Tracing action turns tracing off in the status panel's
            // message list.
            Find<QAction>(window, "Tracing1")->trigger();
            EXPECT_FALSE(Find<TStatusPanel>(window, "pnlStatus")->Messages().TracingEnabled());
        }
    }
}

// A log folder of its own takes the log file instead of the suite's home.
TEST_F(MainWindow, LogDirectoryTakesTheLogFile) {
    TStartOptions o = Options();
    o.Tracing = true;
    ASSERT_TRUE(QDir(dir.path()).mkdir("log"));
    o.LogDirectory = dir.filePath("log") + "/";
    TfrmQXZuz window(o);
    window.AddStatusMessage("Traced");
    QFile log(dir.filePath("log/QXRTD.LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("    Traced.\r\n"));
    // The log is absent from the home folder, so it was written only to the log folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("QXRTD.LOG")));
}

// No display name is set, so the platform adds nothing to the caption: what
// the program shows as the display name is its plain application name.
TEST(ApplicationNames, NoDisplayNameToDoubleTheCaption) {
    // QApplication is shared by every test, so its name is saved here and restored at the end.
    const QString before = QApplication::applicationName();
    SetApplicationNames("1.0.0.1");
    EXPECT_EQ(QApplication::applicationName(), "QX RIRovozer");
    EXPECT_EQ(QApplication::applicationVersion(), "1.0.0.1");
    // With no display name set, Qt answers with the application name, so a rename shows through
    // unchanged.
    QApplication::setApplicationName("Renamed");
    EXPECT_EQ(QApplication::applicationDisplayName(), "Renamed");
    QApplication::setApplicationName(before);
}

// The small dialogs keep their size: no maximise or minimise button, and a
// frame the window manager may not decorate as it likes.
TEST(FixedDialogs, HaveNoMaximiseButton) {
    TfrmGlobalOptions options(5, 3);
    TfrmTabName rename("Watch 1");
    TfmAbout about("2.1", "2.1.0.57");
    // Closing a widget that has WA_DeleteOnClose deletes it, which this object on the stack must
    // not suffer.
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    TfrmExitConfirm confirm;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&options, &rename, &about, &confirm}) {
        const std::string name = dialog->objectName().toStdString();
        dialog->show();
        // Flags are read after showing and processing events, so any flags the dialog sets when
        // shown are included.
        QApplication::processEvents();
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << name;
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << name;
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << name;
        EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint) << name;
        // Only the exit confirmation lacks a close button; every other dialog keeps one.
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), dialog != &confirm) << name;
        // Equal minimum and maximum sizes make the size fixed.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << name;
        dialog->hide();
    }
    EXPECT_TRUE(confirm.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainWindow, ActionsCarryCaptionsAndHints) {
    TfrmQXZuz window(Options());
    struct Case {
        const char* action;
        const char* caption;
        const char* tip;
        const char* status;
    } cases[] = {
        {"FileReset1", "&Refresh", "Refresh setup parameters",
         "Refresh setup parameters and data links."},
        {"actSave", "&Save", "Save the watch to a disk file.", "Save the watch to a disk file."},
        {"FileExit1", "&Exit", "Exit application", "Exit QX ZUZ applicaton."},
        {"actAddAllIntoWatchList", "Add A&ll To Watch List", "Add all sensors into watch list",
         "Add all sensors into watch list"},
        {"actSettings", "Graph Se&ttings...", "Change the graph settings...",
         "Change the graph settings..."},
    };
    for (const Case& c : cases) {
        const QAction* action = Find<QAction>(window, c.action);
        EXPECT_EQ(action->text(), c.caption);
        EXPECT_EQ(action->toolTip(), c.tip);
        EXPECT_EQ(action->statusTip(), c.status);
    }
    // The active page is the first chart page: it has graph settings and
    // saves and copies its chart.
    for (const char* name : {"actSave", "actCopy"})
        EXPECT_TRUE(Find<QAction>(window, name)->isEnabled()) << name;
    EXPECT_TRUE(Find<QAction>(window, "actSettings")->isEnabled());
}

// A new window is built for each answer, with the time-out set per case. close() returns true only
// when the exit is accepted.
TEST_F(MainWindow, ConfirmationAnswersDecideTheClose) {
    // Only the time-out case may end by the time-out; the others would hang
    // for a minute if their answer did not end the wait.
    struct Case {
        const char* name;
        std::function<void(TfrmExitConfirm&)> answer;
        int timeOutMs;
        bool closes;
    } cases[] = {
        {"ok", [](TfrmExitConfirm& d) { QTimer::singleShot(0, d.btnOK, &QPushButton::click); },
         60000, true},
        {"cancel",
         [](TfrmExitConfirm& d) { QTimer::singleShot(0, d.btnCancel, &QPushButton::click); }, 60000,
         false},
        {"time-out", [](TfrmExitConfirm&) {}, 20, false},
        {"escape", [](TfrmExitConfirm& d) { QTimer::singleShot(0, &d, &QDialog::reject); }, 60000,
         false},
        // Gone without an answer, as when the window manager closes it.
        {"hidden", [](TfrmExitConfirm& d) { QTimer::singleShot(0, &d, &QWidget::hide); }, 60000,
         false},
        {"closed", [](TfrmExitConfirm& d) { QTimer::singleShot(0, &d, &QWidget::close); }, 60000,
         false},
    };
    for (const Case& c : cases) {
        TStartOptions o = Options();
        o.ConfirmTimeOutMs = c.timeOutMs;
        TfrmQXZuz window(o);
        window.show();
        window.OnConfirmShown = c.answer;
        EXPECT_EQ(window.close(), c.closes) << c.name;
        EXPECT_EQ(window.isVisible(), !c.closes) << c.name;
        // The flag is clear however the dialog ended, so a later close can ask again.
        EXPECT_FALSE(window.ConfirmInProgress);
    }
}

// Inside the first confirmation's wait, both a second close and a direct ConfirmExit are refused.
// Cancel then ends the first dialog.
TEST_F(MainWindow, SecondCloseWhileConfirmingIsRefusedWithoutASecondDialog) {
    TfrmQXZuz window(Options());
    window.show();
    int dialogs = 0;
    bool secondClose = true;
    window.OnConfirmShown = [&](TfrmExitConfirm& d) {
        ++dialogs;
        QTimer::singleShot(0, &window, [&] {
            window.close();
            secondClose = window.ConfirmExit();
            d.btnCancel->click();
        });
    };
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(secondClose);
    // The count of one shows that the second close opened no dialog of its own.
    EXPECT_EQ(dialogs, 1);
}

TEST_F(MainWindow, ShutdownRequestSkipsTheConfirmation) {
    TfrmQXZuz window(Options());
    window.show();
    int dialogs = 0;
    window.OnConfirmShown = [&](TfrmExitConfirm&) { ++dialogs; };
    // With a shutdown requested, close goes ahead at once without asking and puts the shutdown
    // text in the caption.
    window.ShutdownRequested = true;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(window.windowTitle(), "*** Shutting Down QX RIRovozer ... Please Wait ***");
}

// A stop signal while the exit confirmation shows answers it: the window
// closes and the workspace is saved. Signals before and after still count.
TEST_F(MainWindow, StopSignalWhileConfirmingEndsTheProgramWithTheWorkspaceSaved) {
    // The workspace file is removed first, so finding it afterwards shows that this pass saved it.
    for (const int signal : {SIGTERM, SIGINT}) {
        QFile::remove(Options().WorkspaceFileName);
        TStartOptions o = Options();
        o.ConfirmTimeOutMs = 5000;  // a signal that is not acted on fails soon
        TfrmQXZuz window(o);
        // The stop-signal handler is built with this window before it is shown and lives through
        // the whole pass.
        TStopSignals stopSignals(window);
        window.show();
        int dialogs = 0;
        window.OnConfirmShown = [&](TfrmExitConfirm&) {
            ++dialogs;
            // Twice: a refused close would have swallowed the first.
            QTimer::singleShot(0, [signal] { ::raise(signal); });
            QTimer::singleShot(0, [signal] { ::raise(signal); });
        };
        EXPECT_TRUE(window.close()) << signal;  // the operator's Exit
        EXPECT_EQ(dialogs, 1);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(QFile::exists(Options().WorkspaceFileName));
        // The same window is shown again for the second half of the pass.
        QCoreApplication::processEvents();  // the second signal finds a closed window

        // A window still open when the signal comes closes without asking.
        QFile::remove(Options().WorkspaceFileName);
        window.show();
        ::raise(signal);
        // The loop waits in up to 100 rounds of 50 ms, about five seconds, for the signal's close
        // to be handled.
        for (int i = 0; i < 100 && window.isVisible(); ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(window.isVisible());
        // The count is still one, so the signal closed the window without a second confirmation.
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(QFile::exists(Options().WorkspaceFileName));
    }
}

TEST(AboutBox, VersionLineTakesTheBuildAfterTheThirdDot) {
    struct Case {
        const char* product;
        const char* file;
        const char* line;
    } cases[] = {
        {"2.1", "2.1.0.57", "Version 2.1 (Build 57)"},
        {"2.1", "2.1.0", "Version 2.1 (Build )"},
        {"1.0", "1.0.0.3.4", "Version 1.0 (Build 3.4)"},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionLine(c.product, c.file), c.line);
    TfmAbout about("2.1", "2.1.0.57");
    EXPECT_EQ(about.windowTitle(), "About QX RIRovozer");
    EXPECT_EQ(about.PartNumberLabel->text(), "XXXX-XXXX");
    // Built without build text, the About box hides the build label.
    EXPECT_TRUE(about.lblBuild->isHidden());
    // The commit the program was built from, under the version.
    TfmAbout built("1.0", "1.0.0.1", nullptr, "a294e4e, 2026-12-13");
    built.setAttribute(Qt::WA_DeleteOnClose, false);
    built.show();
    EXPECT_TRUE(built.lblBuild->isVisible());
    EXPECT_EQ(built.lblBuild->text(), "a294e4e, 2026-12-13");
    // A screenshot is saved only when QX_SHOT_DIR is set; otherwise the test writes nothing.
    if (const QByteArray shot = qgetenv("QX_SHOT_DIR"); !shot.isEmpty())
        built.grab().save(QString::fromLocal8Bit(shot) + "/about.png");
}

// ShowContext(n) opens topicN.html. The folder has no topic99.html, and 99 lands on index.html.
TEST(HelpWindow, OpensIndexContentsAndContextTopics) {
    QTemporaryDir dir;
    for (const char* page : {"index.html", "contents.html", "topic7.html"}) {
        QFile f(dir.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<html><body>") + page + "</body></html>");
    }
    THelpWindow help(dir.path());
    help.ShowContents();
    EXPECT_EQ(help.CurrentPage(), "contents.html");
    help.ShowContext(7);
    EXPECT_EQ(help.CurrentPage(), "topic7.html");
    help.ShowContext(99);
    EXPECT_EQ(help.CurrentPage(), "index.html");
}

// F1 opens the manual at the topic of the control with the focus: in the main
// window through its Help shortcut, and in a modal dialog too, where the help
// window must not be blocked by the dialog.
TEST_F(MainWindow, F1OpensTheHelpAtTheTopicOfTheFocusedControl) {
    TStartOptions options = Options();
    // The program directory points at the manual folder's parent, so the real manual pages are
    // used.
    options.ProgramDirectory = QStringLiteral(QX_MANUAL_DIR "/../");
    TfrmQXZuz window(options);
    window.show();
    window.activateWindow();
    // F1 goes to the focused control, which needs the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    Find<QTabWidget>(window, "pgData")->setCurrentIndex(0);
    auto* table = Find<QWidget>(window, "lstWatchWindow");
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F1);
    auto* help = Find<THelpWindow>(window, "HelpWindow");
    // lstWatchWindow's topic is the list pages page.
    EXPECT_EQ(help->CurrentTopic(), "list-pages.html");
    EXPECT_TRUE(help->isVisible());

    QString topic;
    bool blocked = true;
    // trigger() does not return while the modal options dialog is open, so this timer runs inside
    // the dialog's own event loop and finds the dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmGlobalOptions*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->edtListNum->setFocus();
        QTest::keyClick(dialog->edtListNum, Qt::Key_F1);
        if (auto* shown = dialog->findChild<THelpWindow*>("HelpWindow")) {
            topic = shown->CurrentTopic();
            // A help window that is shown and is a child of the dialog is not blocked by the
            // dialog's modality.
            blocked = shown->isHidden() || shown->parentWidget() != dialog;
        }
        // Rejecting ends the modal loop, so that trigger() returns and the checks below it run.
        dialog->reject();
    });
    Find<QAction>(window, "actOptions")->trigger();
    EXPECT_EQ(topic, "application-settings.html");
    EXPECT_FALSE(blocked);
}

}  // namespace
}  // namespace qx
