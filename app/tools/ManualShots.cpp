// Makes the manual's pictures: the program's windows against the demo suite
// on the session bus (run it inside dbus-run-session), with the demo
// workspace and ten minutes of readings, grabbed offscreen to PNG files.
//   manual_shots IMAGES_DIR
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <functional>

#include "app/ExitConfirm.h"
#include "app/HelpWindow.h"
#include "app/Main.h"
#include "chart/Chart.h"
#include "pages/ChartTab.h"
#include "protocol/SuiteProtocol.h"
#include "serverlink/tests/FakeNetBrowser.h"
#include "suite/DataText.h"
#include "system/QtText.h"
#include "textscan/TimeScale.h"

namespace {

using namespace qx;

// Set by main before any picture is saved.
QString imagesDir;
// Every Fail adds one; any failure makes the program exit with 1.
int failures = 0;

void Fail(const QString& what) {
    std::fprintf(stderr, "manual_shots: %s\n", qPrintable(what));
    ++failures;
}

// Checks done, then processes events for up to 50 ms at a time until done holds or ms pass (15 s
// by default); a condition already true returns at once, and false means it timed out.
bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Lets layouts, repaints and the timers of the moment run.
void Settle(int ms = 300) {
    // Unlike WaitFor, always runs the full time.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Save(QWidget& widget, const char* name) {
    // Settling first lets pending layouts and paints land before the grab; the path is printed
    // even when the save failed.
    Settle();
    const QString file = QDir(imagesDir).filePath(QString::fromLatin1(name) + ".png");
    if (!widget.grab().save(file)) Fail("cannot write " + file);
    std::printf("%s\n", qPrintable(file));
}

// Runs open(), which shows a modal dialog, grabs the dialog and closes it;
// prepare() sets the dialog up first.
void SaveModal(const std::function<void()>& open, const char* name, int settleMs = 400,
               const std::function<void(QWidget&)>& prepare = {}) {
    // open() blocks in the dialog's own event loop, so the grab happens from this timer, which
    // keeps firing inside that loop. grabbed keeps a second tick from grabbing again, and
    // rejecting or closing the dialog is what lets open() return.
    bool grabbed = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || grabbed) return;
        grabbed = true;
        poll.stop();
        if (prepare) prepare(*modal);
        Settle(settleMs);
        Save(*modal, name);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    poll.start();
    open();
    // A dialog never seen before open() returns counts as a failure.
    if (!grabbed) Fail(QString("no dialog for ") + name);
}

class TSuite {
public:
    explicit TSuite(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Each call builds the control interface on the setup server's bus name and waits for the
    // reply; an error reply is counted as a failure and gives false.
    bool Call(const char* method, const QVariantList& args) {
        QDBusInterface control(ToQString(suite::SetupServer.BusName), ToQString(suite::ControlPath),
                               ToQString(suite::ControlInterface), bus_);
        const QDBusMessage reply = control.callWithArgumentList(QDBus::Block, method, args);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            Fail(QString("%1: %2").arg(method, reply.errorMessage()));
            return false;
        }
        return true;
    }

private:
    QDBusConnection bus_;
};

// Ten minutes of readings, one set every ten seconds, so that the charts
// have lines to show at once.
void EmitHistory(TSuite& suite) {
    // 57 reading sets, oldest first, ten seconds apart: i = 57 gives t = now - 570, i = 1 gives
    // now - 10. Values follow slow sine and cosine curves; for i = 57, AIR is 18 + 2.5 sin(57/9) =
    // 18.1. Weather and flow go out as rtu $REALTIME, level as decode $GOESTIMED.
    const std::int32_t now = NowSeconds();
    for (int i = 57; i >= 1; --i) {
        const double k = i;
        const std::int32_t t = now - i * 10;
        suite::TDataText weather(t);
        weather
            .Add("WX1", "AIR", QString::number(18.0 + 2.5 * std::sin(k / 9), 'f', 1).toStdString())
            .Add("WX1", "HUM", QString::number(62.0 + 9 * std::cos(k / 13), 'f', 1).toStdString());
        suite.Call("Emit", {"rtu", "$REALTIME", QString::fromStdString(weather.Take())});
        suite::TDataText flow(t);
        flow.Add("RIVER1", "FLOW",
                 QString::number(41.0 + 6 * std::sin(k / 11) + 0.8 * std::sin(k * 1.7), 'f', 2)
                     .toStdString());
        suite.Call("Emit", {"rtu", "$REALTIME", QString::fromStdString(flow.Take())});
        suite::TDataText level(t);
        level.Add("RIVER1", "LEVEL",
                  QString::number(3.4 + 0.25 * std::cos(k / 15), 'f', 2).toStdString());
        suite.Call("Emit", {"decode", "$GOESTIMED", QString::fromStdString(level.Take())});
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform, so no display is needed; a platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    imagesDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("images");
    QDir().mkpath(imagesDir);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "manual_shots: no session bus; run it inside dbus-run-session\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString workspace = dir.filePath("qxrirovozer.QFG");
    // The demo workspace is copied and made owner-writable, so the window can save its changes
    // into the copy.
    QFile::copy(QStringLiteral(QX_DEMO_WORKSPACE), workspace);
    QFile::setPermissions(workspace, QFile::ReadOwner | QFile::WriteOwner);

    TStartOptions options;
    options.WorkspaceFileName = workspace;
    options.HomeDirectory = QStringLiteral(QX_HOME);
    options.ProgramDirectory = QStringLiteral(QX_MANUAL_PARENT);
    options.Link.emplace();
    options.Link->LocalBus = bus;
    options.ErrorDialog = [](const QString& text) { Fail("error box: " + text); };
    // A small network as Avahi would show it.
    auto browser = std::make_shared<test::TFakeNetBrowser>();
    browser->Provider = "DNS-SD (Avahi)";
    browser->Computer = "CONTROL-ROOM";
    browser->Workgroup = "local";
    // The fake network, one level per key: the root shows the provider, the provider shows the
    // workgroup local, and local shows three computers.
    browser->Levels[""] = {{"DNS-SD (Avahi)", "DNS-SD (Avahi)", true, false}};
    browser->Levels["DNS-SD (Avahi)"] = {{"local", "DNS-SD (Avahi)", true, false}};
    browser->Levels["local"] = {{"\\\\CONTROL-ROOM", "DNS-SD (Avahi)", false, false},
                                {"\\\\GAUGE-SERVER", "DNS-SD (Avahi)", false, false},
                                {"\\\\PUMPHOUSE", "DNS-SD (Avahi)", false, false}};
    options.NetBrowser = [browser] { return browser; };

    TSuite suite(bus);
    int result = 0;
    {
        TfrmQXZuz window(options);
        window.OnConfirmShown = [](TfrmExitConfirm& d) { d.ExitResult = TfrmExitConfirm::Ok; };
        // Narrow enough for the help window to show them whole.
        window.resize(700, 540);
        window.show();
        auto* pgData = window.findChild<QTabWidget*>("pgData");
        // The demo workspace is expected to have chart pages at indexes 3 and 4.
        auto* weatherChart = dynamic_cast<TfrmChartTab*>(window.Page(3));
        auto* riverChart = dynamic_cast<TfrmChartTab*>(window.Page(4));
        if (!pgData || !weatherChart || !riverChart) {
            Fail("the demo workspace's pages are missing");
            return 1;
        }
        EmitHistory(suite);
        // 50 of the 57 emitted points on each chart is enough; the river chart is checked on its
        // second series.
        if (!WaitFor([&] {
                return weatherChart->Chart().Series(0).Count() >= 50 &&
                       riverChart->Chart().Series(1).Count() >= 50;
            }))
            Fail("the readings did not reach the charts");

        // The main window: the sensor table, the weather page, the status.
        pgData->setCurrentIndex(0);
        // List mode and the status bar are switched on only for this picture and switched back
        // after it.
        window.btnMoreLessClick();
        if (auto* table = window.findChild<QTreeWidget*>("lstSensors"))
            table->setCurrentItem(table->topLevelItem(0));
        window.findChild<QAction*>("ShowStatus")->trigger();
        Save(window, "main-window");
        window.findChild<QAction*>("ShowStatus")->trigger();
        window.btnMoreLessClick();

        window.resize(680, 420);
        pgData->setCurrentIndex(1);
        Save(*pgData, "list-page");

        window.resize(700, 520);
        // A loaded page shows an hour until its first refresh tick applies
        // its own ten-minute window.
        for (TfrmChartTab* chart : {weatherChart, riverChart}) {
            const TChartAxis& time = chart->Chart().BottomAxis();
            // 11/1440 of a day is 11 minutes: an hour's span is 60/1440, so a span under 11
            // minutes shows the page's ten-minute window is in force.
            if (!WaitFor([&] { return time.Maximum() - time.Minimum() < 11.0 / 1440; }, 5000))
                Fail("a chart did not take its ten-minute window");
        }
        pgData->setCurrentIndex(3);
        Save(*pgData, "chart-page");
        pgData->setCurrentIndex(4);
        Save(*pgData, "chart-multi-axes");

        pgData->setCurrentIndex(3);
        // Each dialog is opened from the weather chart page selected here.
        SaveModal([&] { window.findChild<QAction*>("actSettings")->trigger(); }, "graph-options");
        SaveModal([&] { weatherChart->findChild<QAction*>("actExport")->trigger(); }, "export");
        SaveModal([&] { weatherChart->findChild<QAction*>("actPrint")->trigger(); },
                  "print-preview", 800);
        SaveModal([&] { weatherChart->findChild<QAction*>("actEdit")->trigger(); }, "graph-styles");
        SaveModal([&] { window.findChild<QAction*>("actOptions")->trigger(); },
                  "application-settings");
        SaveModal(
            [&] { window.findChild<QAction*>("ConnectNodes1")->trigger(); }, "remote-nodes", 1500,
            [](QWidget& dialog) {
                // Remote, with the network found and opened, once the
                // dialog has settled on its first choice.
                Settle(300);
                // Row 1 of the first list is taken as the remote choice, then the net tree is
                // expanded and GAUGE-SERVER selected for the picture.
                if (auto* choice = dialog.findChild<QListWidget*>("lbxSelect"))
                    choice->setCurrentRow(1);
                Settle(800);
                if (auto* tree = dialog.findChild<QTreeWidget*>("VSNetTreeView")) {
                    tree->expandAll();
                    const auto found =
                        tree->findItems("GAUGE-SERVER", Qt::MatchExactly | Qt::MatchRecursive);
                    if (!found.isEmpty()) tree->setCurrentItem(found.first());
                }
            });

        // The RTU server lost: its box in red, the weather rows greyed.
        window.resize(700, 480);
        pgData->setCurrentIndex(0);
        // The suite marks the RTU server absent; the window's label must read lost before the
        // picture.
        suite.Call("SetAbsent", {"rtu", true});
        auto* rtu = window.findChild<QLabel*>("lblRtuServer");
        if (!WaitFor([&] { return rtu && rtu->text().contains("lost"); }))
            Fail("the RTU server was not seen lost");
        window.findChild<QAction*>("ShowStatus")->trigger();
        Save(window, "server-lost");
        window.findChild<QAction*>("ShowStatus")->trigger();

        // The help window, as F1 on a list page opens it.
        window.activateWindow();
        Settle(200);
        // Focus on the list page's table makes context help open that page's topic.
        if (QWidget* table = window.findChild<QWidget*>("lstWatchWindow")) {
            table->setFocus();
            window.findChild<QAction*>("actContextHelp")->trigger();
        }
        if (auto* help = window.findChild<THelpWindow*>("HelpWindow")) {
            help->resize(640, 480);
            Save(*help, "help-window");
            help->close();
        } else {
            Fail("no help window");
        }

        // The RTU server is restored and its return awaited before the window closes; a timeout
        // here is not counted as a failure.
        suite.Call("SetAbsent", {"rtu", false});
        WaitFor([&] { return rtu && rtu->text().contains("attached"); });
        window.close();
    }
    // The suite is told to quit only after the window has closed and been destroyed at the end of
    // the block.
    suite.Call("Quit", {});
    result = failures == 0 ? 0 : 1;
    return result;
}
