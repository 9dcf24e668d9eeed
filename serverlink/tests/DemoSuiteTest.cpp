// The server link against the demo suite qxsetup, each test on a private
// session bus of its own.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "protocol/Identifiers.h"
#include "serverlink/tests/LinkTestSupport.h"
#include "system/QtText.h"
#include "testsupport/PrivateBus.h"

namespace qx {
namespace {

using suite::TServer;

// Fast readings on every server: WX1 on the RTU server with an alarm
// companion tagged AIRALM, RIVER1 on the decode server, PUMP1 on the Modbus
// RTU server.
const char* const FastSuite =
    "[Suite]\nStations=WX1,RIVER1,PUMP1\nTimeTag=0\nSeed=1\n%1\n"
    "[General]\n%2\n"
    "[Station WX1]\nServer=rtu\nInterval=0.05\nSensors=AIR\n"
    "[Sensor WX1.AIR]\nValue=12.5\nDecimals=1\nAlarm=yes\nAlarmTag=AIRALM\n"
    "[Station RIVER1]\nServer=decode\nInterval=0.05\nSensors=LEVEL\n"
    "[Sensor RIVER1.LEVEL]\nValue=3.4\n"
    "[Station PUMP1]\nServer=mbrtu\nInterval=0.05\nSensors=RPM\n"
    "[Sensor PUMP1.RPM]\nValue=1200\nDecimals=0\n";

// Fixture holding one suite process, the link under test with its fake host and page, and an
// optional private TCP bus for remote nodes. The link is built on first use, so a test body can
// change options before that.
class DemoSuiteTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(bus.isConnected());
        // The link can start the suite from here; the killed-suite tests point it at the empty
        // temporary directory instead.
        options.HomeDirectory = QX_HOME;
        // Each wait hands control to the Qt event loop so bus replies and signals keep being
        // delivered, capped at 200 ms per call; a requested 5000 ms wait runs as qWait(200).
        options.Wait = [](std::chrono::milliseconds time) {
            QTest::qWait(
                static_cast<int>(std::min<std::chrono::milliseconds::rep>(time.count(), 200)));
        };
    }

    // For each of the session bus and the remote bus, a setup server still owning its name gets
    // Quit. If the name is still owned after 3 s, its process is sent SIGKILL. The pid is read
    // before Quit because the bus can no longer report an owner once the name is released.
    void TearDown() override {
        // Whatever suite still runs is asked to quit, and made to.
        for (const QDBusConnection& on : {bus, remote}) {
            if (!on.isConnected() || !Owned(on, suite::SetupServer)) continue;
            const QDBusReply<uint> pid =
                on.interface()->servicePid(ToQString(suite::SetupServer.BusName));
            Control(on, "Quit", {});
            if (!WaitFor([&] { return !Owned(on, suite::SetupServer); }, 3000) && pid.isValid())
                ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
        }
        // A suite started by StartSuite gets 3 s to exit after the Quit above before it is killed.
        if (suiteProcess.state() != QProcess::NotRunning && !suiteProcess.waitForFinished(3000)) {
            suiteProcess.kill();
            suiteProcess.waitForFinished(3000);
        }
        // The link goes first, so any connection it opened to the remote bus closes while that bus
        // still exists.
        link.reset();
        if (remote.isConnected()) QDBusConnection::disconnectFromBus(remote.name());
        remoteBus.Stop();
    }

    TServerLink& Link() {
        if (!link) link = std::make_unique<TServerLink>(host, pages, options);
        return *link;
    }
    LogPage& page() { return *pages.page; }

    // Starts qxsetup with the fast suite on the bus and waits for its names.
    void StartSuite(const QString& suiteKeys = QString(), const QString& generalKeys = QString(),
                    const QString& address = QString()) {
        // %1 fills the [Suite] section and %2 the [General] section.
        // StartSuite("Serve=rtu,decode,mbrtu", "RtuEnabled=no") puts the Serve line under [Suite]
        // and RtuEnabled under [General]; the empty defaults leave blank lines.
        const QString file = dir.filePath("fast.suite");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QString(FastSuite).arg(suiteKeys, generalKeys).toUtf8());
        out.close();
        QStringList args{"--suite", file, "--setup-load-delay", "0"};
        // With an address, the suite serves on that bus and readiness is checked on the remote
        // connection instead of the session bus.
        if (!address.isEmpty()) args << "--bus" << address;
        suiteProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        suiteProcess.start(QX_SETUP_EXE, args);
        ASSERT_TRUE(suiteProcess.waitForStarted());
        const QDBusConnection& on = address.isEmpty() ? bus : remote;
        // The suite counts as up only once both the setup and the RTU names are owned on the bus
        // it was given.
        ASSERT_TRUE(
            WaitFor([&] { return Owned(on, suite::SetupServer) && Owned(on, suite::RtuServer); }));
    }

    // A failed bus query yields a default bool, so it reads as not registered.
    static bool Owned(const QDBusConnection& on, const suite::TServerNames& server) {
        return on.interface()->isServiceRegistered(ToQString(server.BusName)).value();
    }

    // Blocking call to the setup server's control interface with a 5 s timeout. Tests compare the
    // result's type with ReplyMessage to know the suite accepted the command; an error or timeout
    // comes back as another type.
    static QDBusMessage Control(const QDBusConnection& on, const char* method,
                                const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            ToQString(suite::SetupServer.BusName), ToQString(suite::ControlPath),
            ToQString(suite::ControlInterface), method);
        call.setArguments(args);
        return on.call(call, QDBus::Block, 5000);
    }
    QDBusMessage Control(const char* method, const QVariantList& args) {
        return Control(bus, method, args);
    }

    // rfind from position 0 is a starts-with test: "WX1.AIR=" matches the line "WX1.AIR=12.5
    // $REALTIME".
    bool Logged(const std::string& prefix) {
        for (const std::string& line : page().log) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    bool Arrives(const std::string& prefix) {
        return WaitFor([&] { return Logged(prefix); });
    }
    // Nothing of the kind has come by the time everything the suite sent so
    // far has been delivered.
    bool NothingArrives(const std::string& prefix, const QDBusConnection& on) {
        // The flush is made on the connection the suite serves on, which is the remote one in the
        // TCP test.
        EXPECT_TRUE(Flush(on, ToQString(suite::SetupServer.BusName)));
        return !Logged(prefix);
    }
    bool NothingArrives(const std::string& prefix) { return NothingArrives(prefix, bus); }

    QTemporaryDir dir;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Unnamed and unconnected until the remote test assigns it; TearDown checks isConnected before
    // using it.
    QDBusConnection remote{QString()};
    QProcess suiteProcess;
    // Started only by the remote test; Stop runs in every TearDown.
    TPrivateBus remoteBus{TPrivateBus::TKind::Tcp};
    FakeHost host;
    OnePage pages;
    TServerLinkOptions options;
    std::unique_ptr<TServerLink> link;
};

// No suite runs at first, so the link itself has to start the suite from QX_HOME before it can
// retrieve the setup.
TEST_F(DemoSuiteTest, TheSequenceStartsTheDemoSuiteFromTheHomeDirectoryAndShowsItsData) {
    ASSERT_FALSE(Owned(bus, suite::SetupServer));
    Link().FileReset1Execute();
    EXPECT_EQ(host.messages, (Strings{Retrieving, "Ready.."}));
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_EQ(host.caption, "QX RIRovozer (local)");
    EXPECT_EQ(host.picker.stations, (Strings{"WX1", "RIVER1", "PUMP1"}));
    ASSERT_FALSE(host.picker.rows.empty());
    EXPECT_EQ(host.picker.rows[0], "AIR|AT|Yes|No|X*0.01-40|1");

    // ST1 is no station of the suite: records emitted by hand still reach the page.
    ASSERT_EQ(
        Control("Emit", {"rtu", "$REALTIME", "05/12/2009 10:15:00,ST1.AIR,12.5,ST1.BATT,13.1"})
            .type(),
        QDBusMessage::ReplyMessage);
    // The test waits on BATT, the later value of the record, and then only checks that AIR is
    // already shown.
    ASSERT_TRUE(Arrives("ST1.BATT=13.1 $REALTIME"));
    EXPECT_TRUE(page().Has("ST1.AIR=12.5 $REALTIME"));
}

TEST_F(DemoSuiteTest, GeneratedReadingsOfEveryServerArriveForTheSubscribedTypes) {
    StartSuite();
    Link().FileReset1Execute();
    ASSERT_EQ(host.messages, (Strings{Retrieving, "Ready.."}));
    // The suite sends only what was registered: the readings prove the subscriptions.
    EXPECT_TRUE(Arrives("WX1.AIR=12.5 $REALTIME"));
    // LEVEL has no Decimals key in the suite and is shown as 3.40.
    EXPECT_TRUE(Arrives("RIVER1.LEVEL=3.40 $GOESTIMED"));
    EXPECT_TRUE(Arrives("PUMP1.RPM=1200 $REALTIME"));
    // The alarm companion AIRALM:2 belongs to AIR, as the suite's TAGINFO says.
    EXPECT_TRUE(Arrives("alarm WX1.AIR="));

    std::string answer;
    // Asks the RTU server for WX1's current $REALTIME data; the answer lists name,value pairs such
    // as "WX1.AIR,12.5".
    EXPECT_TRUE(Link().QueryCurrentData(TCurrentDataServer::Rtu, "WX1.$REALTIME", answer));
    EXPECT_NE(answer.find("WX1.AIR,12.5"), std::string::npos) << answer;
}

TEST_F(DemoSuiteTest, ASuiteRefreshRerunsTheSequenceAndOneSentWithTheOwnIdDoesNot) {
    StartSuite();
    Link().FileReset1Execute();
    host.messages.clear();
    // The refresh carrying the link's own interface id must be ignored, and the one with an empty
    // id must rerun the sequence.
    ASSERT_EQ(Control("Refresh", {ToQString(IID_IQXRTDCom)}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(Control("Refresh", {""}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return host.Count("Ready..") == 1; }));
    // A second sequence would have begun by the time both refresh events,
    // and what handling them queued, are through.
    ASSERT_TRUE(Flush(bus, ToQString(suite::SetupServer.BusName)));
    ASSERT_TRUE(Flush(bus, ToQString(suite::SetupServer.BusName)));
    // Exactly one rerun: one "Refresh command received" and one Retrieving/Ready pair.
    EXPECT_EQ(host.messages, (Strings{"Refresh command received", Retrieving, "Ready.."}));
    page().log.clear();
    // The rerun ends with the subscriptions in place again.
    EXPECT_TRUE(Arrives("WX1.AIR=12.5 $REALTIME"));
}

TEST_F(DemoSuiteTest, AnRtuShutdownClosesOnlyTheRtuLink) {
    StartSuite();
    Link().FileReset1Execute();
    ASSERT_TRUE(Arrives("WX1.AIR=12.5 $REALTIME"));
    // Shutdown of the RTU server alone: RIVER1 and PUMP1 keep arriving while WX1 readings stop.
    ASSERT_EQ(Control("Shutdown", {"rtu"}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return host.Count("QX Rtu shutdown command received") == 1; }));
    EXPECT_FALSE(Link().Connection(TServer::Rtu).Attached());
    page().log.clear();
    EXPECT_TRUE(Arrives("RIVER1.LEVEL=3.40 $GOESTIMED"));
    EXPECT_TRUE(Arrives("PUMP1.RPM=1200 $REALTIME"));
    EXPECT_TRUE(NothingArrives("WX1.AIR="));
}

TEST_F(DemoSuiteTest, WithTheRtuServerDisabledItGetsNoSinkThoughItRuns) {
    // The RTU server is still served and owns its name, but RtuEnabled=no keeps the link from
    // installing a sink for it.
    StartSuite("Serve=rtu,decode,mbrtu", "RtuEnabled=no");
    Link().FileReset1Execute();
    ASSERT_TRUE(Owned(bus, suite::RtuServer));
    EXPECT_FALSE(Link().Connection(TServer::Rtu).HasSink());
    EXPECT_FALSE(Link().Connection(TServer::Rtu).Attached());
    EXPECT_TRUE(Link().Connection(TServer::Decode).HasSink());
    ASSERT_EQ(Control("Emit", {"rtu", "$REALTIME", "05/12/2009 10:15:00,ST9.X,1"}).type(),
              QDBusMessage::ReplyMessage);
    // Decode readings show that delivery runs before the absence of the emitted RTU record is
    // judged.
    ASSERT_TRUE(Arrives("RIVER1.LEVEL="));
    EXPECT_TRUE(NothingArrives("ST9.X="));
    EXPECT_FALSE(page().Has("WX1.AIR=12.5 $REALTIME"));
}

TEST_F(DemoSuiteTest, ASuiteKilledMidStreamLeavesTheLinkWorkingAndALaterRefreshAttachesAgain) {
    // With no suite program in the home directory, the link cannot restart the suite by itself.
    options.HomeDirectory =
        QDir(dir.path()).absolutePath().toStdString() + "/";  // nothing to start here
    StartSuite();
    Link().FileReset1Execute();
    ASSERT_TRUE(Arrives("PUMP1.RPM=1200 $REALTIME"));
    suiteProcess.kill();
    ASSERT_TRUE(suiteProcess.waitForFinished(3000));
    ASSERT_TRUE(WaitFor([&] { return !Owned(bus, suite::SetupServer); }));

    std::string answer;
    // With the suite gone, the query fails, and timer, station change and reset still run. Only
    // the reset reports Error4, once, and no dialog is raised.
    EXPECT_FALSE(Link().QueryCurrentData(TCurrentDataServer::Rtu, "WX1.$REALTIME", answer));
    Link().Timer1Timer();
    Link().cbxStationsChange();
    Link().FileReset1Execute();
    EXPECT_EQ(host.Count(Error4), 1);
    EXPECT_TRUE(host.dialogs.empty());

    // After a manual restart, a reset reattaches with no error.
    StartSuite();
    host.messages.clear();
    page().log.clear();
    Link().FileReset1Execute();
    EXPECT_EQ(host.messages, (Strings{Retrieving, "Ready.."}));
    EXPECT_TRUE(Arrives("PUMP1.RPM=1200 $REALTIME"));
}

TEST_F(DemoSuiteTest, AKilledSuiteIsReportedAndItsReadingsResumeWithoutARefreshWhenItRestarts) {
    options.HomeDirectory =
        QDir(dir.path()).absolutePath().toStdString() + "/";  // nothing to start here
    StartSuite();
    Link().FileReset1Execute();
    ASSERT_TRUE(Arrives("WX1.AIR=12.5 $REALTIME"));
    host.messages.clear();
    suiteProcess.kill();  // SIGKILL: no shutdown event, the names just go
    ASSERT_TRUE(suiteProcess.waitForFinished(3000));
    // All four servers lose their names at once when the process dies, and each must be reported
    // gone exactly once.
    const TServer all[] = {TServer::Setup, TServer::Decode, TServer::Rtu, TServer::ZOViz};
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(std::begin(all), std::end(all),
                           [&](TServer s) { return host.Count(ServerGoneMessage(s)) == 1; });
    }));
    for (TServer server : all) EXPECT_EQ(Link().Health().Status(server).State, THealthState::Lost);
    // The three data servers are marked stale on the page by title.
    for (const char* title : {"QX Decode", "QX Rtu", "QX ZOViz"})
        EXPECT_TRUE(page().Has(std::string("stale ") + title)) << title;

    host.messages.clear();
    page().log.clear();
    // No FileReset1Execute here: the link notices the setup server come back and reruns the
    // sequence itself, which the expected messages confirm.
    StartSuite();
    EXPECT_TRUE(Arrives("WX1.AIR=12.5 $REALTIME"));
    EXPECT_TRUE(Arrives("RIVER1.LEVEL=3.40 $GOESTIMED"));
    EXPECT_TRUE(Arrives("PUMP1.RPM=1200 $REALTIME"));
    ASSERT_TRUE(WaitFor([&] { return host.Count("Ready..") == 1; }));
    EXPECT_EQ(host.messages, (Strings{ServerBackMessage(TServer::Setup), Retrieving, "Ready.."}));
    for (TServer server : all)
        EXPECT_EQ(Link().Health().Status(server).State, THealthState::Attached);
    EXPECT_TRUE(host.dialogs.empty());
}

TEST_F(DemoSuiteTest, ADataServerTakenOffTheBusComesBackByItself) {
    StartSuite();
    Link().FileReset1Execute();
    ASSERT_TRUE(Arrives("PUMP1.RPM=1200 $REALTIME"));
    // SetAbsent drops the mbrtu server's name while the process keeps running; the link reports
    // that as ZOViz going away.
    ASSERT_EQ(Control("SetAbsent", {"mbrtu", true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return host.Count(ServerGoneMessage(TServer::ZOViz)) == 1; }));
    EXPECT_TRUE(page().Has("stale QX ZOViz"));
    page().log.clear();
    EXPECT_TRUE(NothingArrives("PUMP1.RPM="));
    ASSERT_EQ(Control("SetAbsent", {"mbrtu", false}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return host.Count(ServerBackMessage(TServer::ZOViz)) == 1; }));
    // The suite generates for registered types only: the readings prove the new subscription.
    EXPECT_TRUE(Arrives("PUMP1.RPM=1200 $REALTIME"));
    // Only ZOViz was lost; the RTU server was never reported gone.
    EXPECT_EQ(host.Count(ServerGoneMessage(TServer::Rtu)), 0);
}

TEST_F(DemoSuiteTest, ASetupShutdownEventAsksTheHostToEnd) {
    StartSuite();
    Link().FileReset1Execute();
    // As a host ending on shutdown would, the hook closes every connection, which is why Setup is
    // detached afterwards.
    host.onShutdown = [&] { Link().CloseAllConnections(); };
    // Setup event with dispatch id 3 and the argument "{ANY}", the event this test expects the
    // link to treat as shutdown.
    ASSERT_EQ(Control("EmitEvent", {"setup", 3, QVariant::fromValue(QVariantList{"{ANY}"})}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(WaitFor([&] { return host.shutdowns == 1; }));
    EXPECT_EQ(host.messages.back(), "Shutdown command received");
    EXPECT_FALSE(Link().Connection(TServer::Setup).Attached());
}

TEST_F(DemoSuiteTest, RemoteNodesAreReachedOnTheirSuiteBusOverTcp) {
    ASSERT_TRUE(remoteBus.Start()) << remoteBus.Error().toStdString();
    const QString address = remoteBus.Address();
    remote = remoteBus.Connect("test-remote-node");
    ASSERT_TRUE(remote.isConnected()) << address.toStdString();

    host.nodes = {"NODE1", "NODE1", "NODE1", "NODE1"};
    Strings asked;
    // Records each node the link resolves and always answers with the private bus address.
    options.RemoteAddress = [&](const std::string& node) {
        asked.push_back(node);
        return address;
    };
    // Fails the test if the link tries to start a program for the remote node.
    options.StartProgram = [](const std::string&) {
        ADD_FAILURE() << "no program is started for a remote node";
        return false;
    };
    // The node's bus is there, its suite is not, and the bus cannot start it.
    Link().FileReset1Execute();
    // The remote bus answers but no suite serves on it yet: Error4, then Ready.
    EXPECT_EQ(host.messages, (Strings{Retrieving, Error4, "Ready.."}));
    EXPECT_EQ(host.caption, "QX RIRovozer (NODE1)");

    StartSuite(QString(), QString(), address);
    host.messages.clear();
    asked.clear();
    Link().FileReset1Execute();
    EXPECT_EQ(host.messages, (Strings{Retrieving, "Ready.."}));
    EXPECT_EQ(host.caption, "QX RIRovozer (NODE1)");
    // Once to see that the node answers, then once per server.
    EXPECT_EQ(asked, (Strings{"NODE1", "NODE1", "NODE1", "NODE1", "NODE1"}));
    // The suite runs only on the remote bus, so nothing of it is owned on the session bus.
    EXPECT_FALSE(Owned(bus, suite::SetupServer));
    EXPECT_TRUE(Arrives("WX1.AIR=12.5 $REALTIME"));
    EXPECT_TRUE(Arrives("RIVER1.LEVEL=3.40 $GOESTIMED"));
    EXPECT_EQ(host.picker.stations, (Strings{"WX1", "RIVER1", "PUMP1"}));

    Link().CloseAllConnections();
    page().log.clear();
    // After CloseAllConnections, nothing more reaches the page once the remote bus has delivered
    // all the suite sent.
    EXPECT_TRUE(NothingArrives("WX1.AIR=", remote));
}

// A setup server that answers slowly or not at all never holds the window:
// the setup wait keeps its bound, and alarm values are resolved without
// waiting while the rest of their event is shown at once.
TEST_F(DemoSuiteTest, ASlowSetupServerCannotStretchTheSetupWait) {
    // The setup wait is bounded at 500 ms, while SetDelay makes the setup server answer only after
    // 20 s.
    options.SetupLoadTimeout = std::chrono::milliseconds(500);
    StartSuite();
    ASSERT_EQ(Control("SetDelay", {"setup", 20000}).type(), QDBusMessage::ReplyMessage);
    QElapsedTimer clock;
    clock.start();
    Link().FileReset1Execute();
    EXPECT_LT(clock.elapsed(), 10000);  // a poll alone would have taken 20 s
    // The link gives up on setup before the RTU sink is installed.
    EXPECT_FALSE(Link().Connection(TServer::Rtu).HasSink());
}

TEST_F(DemoSuiteTest, AlarmValuesOfAStalledSetupServerDoNotHoldTheWindow) {
    // Alarm-owner lookups give up after 300 ms each.
    options.TagInfoTimeoutMs = 300;
    StartSuite("Serve=rtu,decode,mbrtu");
    Link().FileReset1Execute();
    ASSERT_TRUE(Arrives("WX1.AIR=12.5 $REALTIME"));
    ASSERT_EQ(Control("SetDelay", {"setup", 20000}).type(), QDBusMessage::ReplyMessage);
    std::string text = "05/12/2009 10:15:00";
    // 10000 records tagged ":2" like the alarm companion above, then one plain record. The plain
    // one must show at once while the alarm owners are still being looked up.
    for (int i = 0; i < 10000; ++i) text += ",ST9.T" + std::to_string(i) + ":2,1";
    text += ",ST9.LAST,7";
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Control("Emit", {"rtu", "$REALTIME", ToQString(text)}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(Arrives("ST9.LAST=7 $REALTIME"));
    EXPECT_LT(clock.elapsed(), 5000);  // one blocking lookup per record: hours
    // Once the lookups give up, every alarm value arrives under its own name.
    EXPECT_TRUE(WaitFor([&] { return Logged("alarm ST9.T9999=1"); }, 60000));
    // No owner lookup is left pending once every alarm value is shown.
    EXPECT_EQ(Link().Decoder().TagOwners().Waiting(), 0u);
}

}  // namespace
}  // namespace qx
