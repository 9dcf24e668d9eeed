/*
 * Browses the network through Avahi's D-Bus interface and keeps the result for the node browser's
 * levels. Each Browse opens its own bus connection and checks that Avahi answers. It then asks for
 * one service browser per service type, collects their reports until every browser has finished or
 * the browse time runs out, frees the browsers, and replaces the stored host name, domain and
 * domain-to-computers map under the mutex. Enumerate browses only when asked for the root. Deeper
 * levels, ComputerName and LocalWorkgroup read what the last browse stored.
 */
#include "serverlink/AvahiBrowser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QSysInfo>
#include <QTimer>
#include <atomic>

#include "protocol/SuiteProtocol.h"
#include "system/QtText.h"

namespace qx {

namespace {

const char* const AvahiService = "org.freedesktop.Avahi";
const char* const ServerInterface = "org.freedesktop.Avahi.Server";
const char* const BrowserInterface = "org.freedesktop.Avahi.ServiceBrowser";
// Avahi's "unspecified" values, so each browser covers every interface and both IPv4 and IPv6.
constexpr int IfUnspec = -1;
constexpr int ProtoUnspec = -1;

// Collects the service browsers' signals, whichever browser sent them: a
// browser may report before its path is known to the caller.
class TBrowseSignals final : public QObject {
    Q_OBJECT
public:
    // Path is the object path of the browser that reported the item. Browse uses it to drop items
    // from browsers it did not make, because the subscription matches any path.
    struct TItem {
        QString Path;
        QString Name;
        QString Domain;
    };
    std::vector<TItem> Items;
    std::set<QString> Finished;  // paths that said "all for now" or failed

public slots:
    void OnItemNew(const QDBusMessage& message) {
        const QList<QVariant> args = message.arguments();
        // ItemNew carries interface, protocol, name, type, domain and flags, so the instance name
        // is argument 2 and the domain argument 4; shorter messages are ignored.
        if (args.size() < 5) return;
        Items.push_back({message.path(), args.at(2).toString(), args.at(4).toString()});
    }
    // Both "AllForNow" and "Failure" land here, so a failing browser ends its share of the wait
    // just as a finished one does; changed lets the wait loop check again.
    void OnFinished(const QDBusMessage& message) {
        Finished.insert(message.path());
        emit changed();
    }

signals:
    void changed();
};

// Blocks for up to timeoutMs. On failure the returned message is an error message, so callers test
// its type rather than expecting an exception.
QDBusMessage AvahiCall(const QDBusConnection& bus, const QString& path, const QString& interface,
                       const QString& method, const QList<QVariant>& arguments, int timeoutMs) {
    QDBusMessage call = QDBusMessage::createMethodCall(AvahiService, path, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, timeoutMs);
}

QString ReplyString(const QDBusMessage& reply) {
    // An error reply or a reply with no arguments gives an empty string, which later means
    // "unknown".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().toString();
}

// One private connection per browse, closed with it.
class TConnection {
public:
    explicit TConnection(const QString& address) {
        // The counter gives every connection its own name, so browses made at the same time, even
        // from other threads, never share or close each other's connection.
        static std::atomic<int> counter{0};
        name_ = QString("qx-avahi-%1").arg(++counter);
        bus_ = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name_)
                                 : QDBusConnection::connectToBus(address, name_);
    }
    ~TConnection() { QDBusConnection::disconnectFromBus(name_); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    QDBusConnection& Bus() { return bus_; }

private:
    QString name_;
    // Starts as an unconnected placeholder; the constructor replaces it.
    QDBusConnection bus_{QString()};
};

}  // namespace

TAvahiBrowser::TAvahiBrowser(TAvahiBrowserOptions options) : options_(std::move(options)) {
    // With no types given, browses for suite servers and for workstations.
    if (options_.ServiceTypes.isEmpty())
        options_.ServiceTypes = {ToQString(suite::DnsSdServiceType), "_workstation._tcp"};
}

std::string TAvahiBrowser::ComputerName() {
    const std::lock_guard lock(mutex_);
    // Before any browse, or when Avahi gave no host name, falls back to the local machine's host
    // name.
    if (computerName_.empty()) return QSysInfo::machineHostName().toStdString();
    return computerName_;
}

std::string TAvahiBrowser::LocalWorkgroup() {
    const std::lock_guard lock(mutex_);
    return localWorkgroup_;
}

// For example "box [00:11:22:33:44:55]" with domain "local" gives "box.local", and "box.local"
// stays as it is. A name that is blank once the address is cut gives an empty string, which Browse
// skips.
std::string TAvahiBrowser::HostOfInstance(const QString& name, const QString& domain) {
    QString host = name;
    // A workstation's instance name ends with its hardware address.
    if (const qsizetype bracket = host.lastIndexOf(" ["); bracket >= 0 && host.endsWith(']'))
        host.truncate(bracket);
    host = host.trimmed();
    if (host.isEmpty()) return {};
    if (!domain.isEmpty() && !host.endsWith("." + domain)) host += "." + domain;
    return host.toStdString();
}

bool TAvahiBrowser::Browse(std::string& error) {
    TConnection connection(options_.BusAddress);
    QDBusConnection& bus = connection.Bus();
    const int timeout = options_.CallTimeoutMs;
    // GetVersionString is only a probe: any error reply, including no Avahi on the bus, means
    // browsing is unavailable.
    if (!bus.isConnected() ||
        AvahiCall(bus, "/", ServerInterface, "GetVersionString", {}, timeout).type() !=
            QDBusMessage::ReplyMessage) {
        error = Unavailable;
        return false;
    }
    const QString host =
        ReplyString(AvahiCall(bus, "/", ServerInterface, "GetHostName", {}, timeout));
    const QString domain =
        ReplyString(AvahiCall(bus, "/", ServerInterface, "GetDomainName", {}, timeout));

    TBrowseSignals signals_;
    // Subscribed before the browsers exist, for any path: a browser starts
    // reporting as soon as it is made.
    bus.connect(AvahiService, QString(), BrowserInterface, "ItemNew", &signals_,
                SLOT(OnItemNew(QDBusMessage)));
    for (const char* done : {"AllForNow", "Failure"})
        bus.connect(AvahiService, QString(), BrowserInterface, done, &signals_,
                    SLOT(OnFinished(QDBusMessage)));

    // Holds only the browsers Avahi actually made; a type whose request failed is skipped, so it
    // cannot hold up the wait.
    std::set<QString> paths;
    for (const QString& type : options_.ServiceTypes) {
        const QDBusMessage reply = AvahiCall(bus, "/", ServerInterface, "ServiceBrowserNew",
                                             {IfUnspec, ProtoUnspec, type, QString(), 0u}, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) continue;
        paths.insert(qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path());
    }

    // True when every made browser has finished, and also when none was made, so that case returns
    // without waiting.
    auto allDone = [&] {
        for (const QString& path : paths)
            if (!signals_.Finished.count(path)) return false;
        return true;
    };
    QEventLoop loop;
    QObject::connect(&signals_, &TBrowseSignals::changed, &loop, [&] {
        if (allDone()) loop.quit();
    });
    QTimer::singleShot(options_.BrowseTime, &loop, &QEventLoop::quit);
    // Checked before exec because every browser may already have finished, and then no further
    // changed signal would come to end the loop; the single-shot timer caps the wait either way.
    if (!allDone()) loop.exec();

    for (const QString& path : paths) AvahiCall(bus, path, BrowserInterface, "Free", {}, timeout);

    // Locked only to publish the result, so readers never see a half-built map while the slow
    // D-Bus work above runs unlocked.
    const std::lock_guard lock(mutex_);
    computerName_ = host.toStdString();
    localWorkgroup_ = domain.toStdString();
    domains_.clear();
    // Makes the own domain a level even when no computer in it was seen.
    if (!domain.isEmpty()) domains_[domain.toStdString()];
    for (const TBrowseSignals::TItem& item : signals_.Items) {
        if (!paths.count(item.Path)) continue;
        const std::string computer = HostOfInstance(item.Name, item.Domain);
        // The set merges a computer that announces both a suite and a workstation into one entry.
        if (!computer.empty()) domains_[item.Domain.toStdString()].insert(computer);
    }
    return true;
}

// The type is ignored. A null container browses again and yields the single provider entry. The
// provider yields one container per domain, a domain yields its computers as "\\host.domain", and
// an unknown name yields nothing but still succeeds.
bool TAvahiBrowser::Enumerate(const TNetResource* container, TResourceType /*type*/,
                              std::vector<TNetResource>& entries, std::string& error) {
    if (!container) {
        if (!Browse(error)) return false;
        entries.push_back({Provider, Provider, true, false});
        return true;
    }
    const std::lock_guard lock(mutex_);
    if (container->RemoteName == Provider) {
        for (const auto& [domain, computers] : domains_)
            entries.push_back({domain, Provider, true});
        return true;
    }
    const auto found = domains_.find(container->RemoteName);
    if (found == domains_.end()) return true;
    for (const std::string& computer : found->second)
        entries.push_back({"\\\\" + computer, Provider, false, false});
    return true;
}

std::vector<std::string> TAvahiBrowser::ListFolders(const std::string& /*path*/) {
    // DNS-SD announces computers and services, not folders.
    return {};
}

}  // namespace qx

#include "AvahiBrowser.moc"
