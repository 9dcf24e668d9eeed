// The DNS-SD browser and the suite's announcement against a fake Avahi on a
// private bus: what the suite announces is what the browser lists, grouped
// by domain; browsers are freed; without Avahi the browse fails at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include "protocol/SuiteProtocol.h"
#include "serverlink/AvahiBrowser.h"
#include "serverlink/NetTree.h"
#include "suite/DnsSdAnnouncement.h"
#include "testsupport/PrivateBus.h"

namespace qx {
namespace {

// Tests the DNS-SD browser and the suite's announcement against a fake Avahi that a private bus
// serves under Avahi's name. The fake stores each service the announcement adds. It answers each
// browser request with a new object path, and only afterwards sends ItemNew signals for the stored
// services of the asked type, then AllForNow. The fake can answer only while the test thread
// processes events, so the code under test runs on a worker thread through RunAside. Further tests
// check that the browse fails quickly without Avahi, and how instance names turn into host names.
const QString Service = "org.freedesktop.Avahi";

// Answers the calls of Avahi's server, entry group and service browser
// objects that the program and the suite make.
class TFakeAvahi final : public QDBusVirtualObject {
public:
    // One service as the fake holds it; Txt keeps the TXT entries as sent.
    struct TService {
        QString Name;
        QString Type;
        QString Domain;
        int Port = 0;
        QByteArrayList Txt;
    };
    std::vector<TService> Services;  // announced, or put here by the test
    QStringList Freed;
    // The connection the fake sends its signals on; SetUp sets it to the connection the fake is
    // registered on.
    QDBusConnection Bus{QString()};

    QString introspect(const QString&) const override { return {}; }

    // Every call gets a reply, so no caller waits out a timeout. Commit gets an empty reply, and
    // any method not handled here gets UnknownMethod.
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override {
        const QString member = call.member();
        const QList<QVariant> args = call.arguments();
        QDBusMessage reply = call.createReply();
        if (member == "GetVersionString") {
            reply << QString("avahi 0.8");
        } else if (member == "GetHostName") {
            reply << QString("here");
        } else if (member == "GetDomainName") {
            reply << QString("local");
        } else if (member == "EntryGroupNew") {
            reply << QVariant::fromValue(QDBusObjectPath("/Client1/EntryGroup1"));
        } else if (member == "AddService" && args.size() == 9) {
            // AddService's arguments are read by position: name 3, type 4, domain 5, port 7, TXT
            // 8. An empty domain is stored as "local".
            const QString domain = args[5].toString();
            Services.push_back({args[3].toString(), args[4].toString(),
                                domain.isEmpty() ? "local" : domain, args[7].toInt(),
                                qdbus_cast<QByteArrayList>(args[8])});
        } else if (member == "ServiceBrowserNew" && args.size() == 5) {
            // Paths are numbered from 1, so each browser gets its own signals.
            const QString path = QString("/Client1/ServiceBrowser%1").arg(++browsers_);
            reply << QVariant::fromValue(QDBusObjectPath(path));
            // Reports come after the answer, as Avahi's do.
            const QString type = args[2].toString();
            // A zero-delay timer puts the report after the reply has been sent.
            QTimer::singleShot(0, [this, path, type] { Report(path, type); });
        } else if (member == "Free") {
            Freed << call.path();
        } else if (member != "Commit") {
            reply = call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", member);
        }
        connection.send(reply);
        return true;
    }

private:
    void Report(const QString& path, const QString& type) {
        for (const TService& s : Services) {
            if (s.Type != type) continue;
            // The browser must merge the two reports into one entry, or the expected lists below
            // would show duplicates.
            for (const int protocol : {0, 1}) {  // IPv4 and IPv6: the same service twice
                QDBusMessage item =
                    QDBusMessage::createSignal(path, Service + ".ServiceBrowser", "ItemNew");
                item << 2 << protocol << s.Name << s.Type << s.Domain << 0u;
                Bus.send(item);
            }
        }
        // AllForNow closes the report, after all the matching items.
        Bus.send(QDBusMessage::createSignal(path, Service + ".ServiceBrowser", "AllForNow"));
    }

    int browsers_ = 0;
};

class AvahiBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Start()) << bus_.Error().toStdString();
        avahi_.Bus = bus_.Connect("fake-avahi");
        ASSERT_TRUE(avahi_.Bus.registerVirtualObject("/", &avahi_, QDBusConnection::SubPath));
        ASSERT_TRUE(avahi_.Bus.registerService(Service));
    }
    // Drops the named connection so that the next test can connect under the same name.
    void TearDown() override { QDBusConnection::disconnectFromBus("fake-avahi"); }

    // Runs work on a thread of its own while this thread answers as Avahi.
    static void RunAside(const std::function<void()>& work) {
        // Events are processed in 20 ms slices until the worker ends or 10 seconds pass. The wait
        // then fails the test rather than hanging.
        std::unique_ptr<QThread> worker(QThread::create(work));
        worker->start();
        const QDeadlineTimer deadline(10000);
        while (!worker->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(worker->wait(10000));
    }

    // Fills a computer tree on a thread of its own, as the dialog does.
    static TNetTree Fill(TAvahiBrowser& browser) {
        TNetTree tree;
        // The tree is assigned inside the worker and read only after RunAside has waited for it to
        // finish.
        RunAside([&] { tree = FillNetTree(browser, TResourceType::rtComputer); });
        return tree;
    }

    TPrivateBus bus_;
    TFakeAvahi avahi_;
};

std::vector<std::string> Texts(const std::vector<TNetNode>& nodes) {
    std::vector<std::string> texts;
    for (const TNetNode& node : nodes) texts.push_back(node.Text);
    return texts;
}

TEST_F(AvahiBrowserTest, TheAnnouncedSuiteAndWorkstationsAreListedByDomain) {
    // Announced from another thread: this one answers as Avahi.
    suite::TDnsSdAnnouncement announcement;
    QString error;
    bool announced = false;
    RunAside([&] {
        announced = announcement.Announce("tcp:host=localhost,bind=127.0.0.1,port=47011", &error,
                                          bus_.Address());
    });
    ASSERT_TRUE(announced) << error.toStdString();
    ASSERT_EQ(avahi_.Services.size(), 1u);
    EXPECT_EQ(avahi_.Services[0].Type.toStdString(), suite::DnsSdServiceType);
    EXPECT_EQ(avahi_.Services[0].Port, 47011);
    EXPECT_EQ(avahi_.Services[0].Txt, QByteArrayList{"port=47011"});
    // The announced instance name plus the local domain is the host the browser should list.
    const std::string suiteHost = avahi_.Services[0].Name.toStdString() + ".local";

    // Three services are added: a workstation in the local domain, one in another domain, and a
    // printer whose type is not browsed and must not appear.
    avahi_.Services.push_back({"desk-3 [00:11:22:33:44:55]", "_workstation._tcp", "local", 0, {}});
    avahi_.Services.push_back({"lab", "_workstation._tcp", "lab.example", 0, {}});
    avahi_.Services.push_back({"printer", "_ipp._tcp", "local", 0, {}});

    TAvahiBrowserOptions options;
    options.BusAddress = bus_.Address();
    TAvahiBrowser browser(options);
    const TNetTree tree = Fill(browser);
    EXPECT_EQ(tree.LocalWorkgroup, "local");
    EXPECT_EQ(tree.ComputerName, "here");
    ASSERT_FALSE(tree.Nodes.empty());
    const TNetNode& provider = tree.Nodes.back();
    EXPECT_EQ(provider.Text, TAvahiBrowser::Provider);
    // Domains are listed in sorted order, so "lab.example" comes before "local".
    ASSERT_EQ(Texts(provider.Children), (std::vector<std::string>{"lab.example", "local"}));
    // The instance "lab" in the domain "lab.example" becomes the host "lab.lab.example".
    EXPECT_EQ(Texts(provider.Children[0].Children), std::vector<std::string>{"lab.lab.example"});
    std::vector<std::string> local{"desk-3.local", suiteHost};
    // The expected local hosts are sorted without regard to case, the order the browser is
    // expected to give.
    std::sort(local.begin(), local.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) <
               0;
    });
    EXPECT_EQ(Texts(provider.Children[1].Children), local);
    // The local domain's computers also at the top.
    EXPECT_EQ(tree.Nodes.size(), local.size() + 1);
    // The fill frees every browser it opened before it returns.
    EXPECT_EQ(avahi_.Freed.size(), 2);  // one browser per service type
}

TEST(AvahiBrowser, WithoutAvahiTheBrowseFailsAtOnce) {
    TPrivateBus bus;  // a bus where nobody serves Avahi's name
    ASSERT_TRUE(bus.Start()) << bus.Error().toStdString();
    // One bus lacks Avahi's name and the other cannot be reached. Both must fail with Unavailable,
    // list nothing and take less than 3 seconds.
    for (const QString& address : {bus.Address(), QString("unix:path=/nonexistent/bus")}) {
        TAvahiBrowserOptions options;
        options.BusAddress = address;
        TAvahiBrowser browser(options);
        QElapsedTimer clock;
        clock.start();
        std::vector<TNetResource> entries;
        std::string error;
        EXPECT_FALSE(browser.Enumerate(nullptr, TResourceType::rtComputer, entries, error));
        EXPECT_EQ(error, TAvahiBrowser::Unavailable);
        EXPECT_TRUE(entries.empty());
        EXPECT_LT(clock.elapsed(), 3000);
    }
    suite::TDnsSdAnnouncement announcement;
    QString error;
    // Without Avahi on the bus, the announcement fails for both addresses.
    EXPECT_FALSE(announcement.Announce("tcp:host=localhost,port=47011", &error, bus.Address()));
    EXPECT_FALSE(announcement.Announce("unix:path=/tmp/x", &error, bus.Address()));
}

TEST(AvahiBrowser, InstanceNamesBecomeHostNames) {
    // The bracketed suffix is dropped and the domain appended: "desk-3 [...]" becomes
    // "desk-3.local".
    EXPECT_EQ(TAvahiBrowser::HostOfInstance("desk-3 [00:11:22:33:44:55]", "local"), "desk-3.local");
    EXPECT_EQ(TAvahiBrowser::HostOfInstance("plant7", "local"), "plant7.local");
    // A name that already ends in the domain is kept as it is.
    EXPECT_EQ(TAvahiBrowser::HostOfInstance("plant7.local", "local"), "plant7.local");
    // A name that is only a bracketed suffix leaves no host, so the result is empty.
    EXPECT_EQ(TAvahiBrowser::HostOfInstance(" [00:11]", "local"), "");
}

}  // namespace
}  // namespace qx
