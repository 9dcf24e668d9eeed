/*
 * Publishes the TCP port of the suite's bus as a DNS-SD service by calling Avahi over D-Bus. A
 * named private connection is opened, an entry group is created on it, the service is added to
 * that group with a TXT record carrying the port, and the group is committed. Every step's reply
 * is checked, and any failure disconnects and clears the connection name, so the destructor only
 * disconnects after a successful announcement.
 */
#include "suite/DnsSdAnnouncement.h"

#include <QByteArrayList>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSysInfo>

#include "protocol/SuiteProtocol.h"

namespace qx::suite {

namespace {

// Each blocking call gives up after two seconds, so an Avahi that does not answer cannot hold up
// startup for long.
constexpr int CallTimeoutMs = 2000;

QDBusMessage Call(const QDBusConnection& bus, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.Avahi", path, interface, method);
    call.setArguments(arguments);
    // A timeout or D-Bus error comes back as an error message rather than a reply, which callers
    // detect by its type.
    return bus.call(call, QDBus::Block, CallTimeoutMs);
}

// Reads only the first of semicolon-separated addresses:
// "tcp:host=localhost,port=7000;unix:path=/x" gives "host=localhost,port=7000", hence 7000; a
// non-TCP address, a missing port or a non-numeric port gives 0.
int PortOf(const QString& address) {
    if (!address.startsWith("tcp:")) return 0;
    for (const QString& pair : address.section(';', 0, 0).mid(4).split(',')) {
        if (pair.startsWith("port=")) return pair.mid(5).toInt();
    }
    return 0;
}

}  // namespace

TDnsSdAnnouncement::~TDnsSdAnnouncement() {
    // Avahi withdraws the announcement when its client leaves.
    if (!connection_.isEmpty()) QDBusConnection::disconnectFromBus(connection_);
}

bool TDnsSdAnnouncement::Announce(const QString& busAddress, QString* error,
                                  const QString& avahiBus) {
    const int port = PortOf(busAddress);
    if (port <= 0 || port > 65535) {
        if (error) *error = "the bus is not served on a TCP port";
        return false;
    }
    // The name identifies the private connection so the destructor and the failure path can close
    // it.
    connection_ = "qxsetup-avahi";
    const QDBusConnection bus =
        avahiBus.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, connection_)
                           : QDBusConnection::connectToBus(avahiBus, connection_);
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        QDBusConnection::disconnectFromBus(connection_);
        connection_.clear();
        return false;
    };
    if (!bus.isConnected()) return fail("no system bus, so no Avahi");
    // A new entry group is created, and its object path is the first reply argument.
    const QDBusMessage group = Call(bus, "/", "org.freedesktop.Avahi.Server", "EntryGroupNew", {});
    if (group.type() != QDBusMessage::ReplyMessage || group.arguments().isEmpty())
        return fail("Avahi is not running");
    const QString path = qvariant_cast<QDBusObjectPath>(group.arguments().first()).path();
    // The TXT record is an array of byte arrays ("aay").
    qDBusRegisterMetaType<QByteArrayList>();
    const QString name = QSysInfo::machineHostName();
    const QByteArrayList txt{QByteArray("port=") + QByteArray::number(port)};
    // Interface and protocol -1 leave both unspecified, and the empty domain and host let Avahi
    // use its defaults; the port fits in 16 bits after the range check above.
    const QDBusMessage added =
        Call(bus, path, "org.freedesktop.Avahi.EntryGroup", "AddService",
             {-1, -1, 0u, name, QString::fromUtf8(DnsSdServiceType.data(), DnsSdServiceType.size()),
              QString(), QString(), QVariant::fromValue(static_cast<ushort>(port)),
              QVariant::fromValue(txt)});
    if (added.type() != QDBusMessage::ReplyMessage) return fail(added.errorMessage());
    const QDBusMessage committed =
        Call(bus, path, "org.freedesktop.Avahi.EntryGroup", "Commit", {});
    if (committed.type() != QDBusMessage::ReplyMessage) return fail(committed.errorMessage());
    // The connection stays open and named, keeping the announcement until destruction.
    return true;
}

}  // namespace qx::suite
