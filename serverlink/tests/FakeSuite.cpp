/*
 * Serves the four suite servers on one D-Bus connection, answering each method call from canned
 * replies that tests set, and records every call. Each server has a virtual object that hands its
 * calls to Answer. Answer locks the shared mutex, logs the call as "Method(arg,arg)", returns an
 * error reply for methods marked failing, and otherwise picks the reply by server and method.
 * Start connects and registers the objects and the names of present servers, and Kill removes
 * them. SetPresent adds or drops one name without touching its object, and the Emit methods send
 * signals from the same connection.
 */
#include "serverlink/tests/FakeSuite.h"
#include "system/QtText.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutexLocker>

namespace qx {

using suite::TServer;

namespace {

std::size_t Index(TServer server) {
    return static_cast<std::size_t>(server);
}

constexpr TServer AllServers[] = {TServer::Setup, TServer::Decode, TServer::Rtu, TServer::ZOViz};

}  // namespace

// Forwards method calls for one server to the suite. Other message types are declined by returning
// false, so they go on to the connection's other handlers.
class TFakeServerObject final : public QDBusVirtualObject {
public:
    TFakeServerObject(TFakeSuite& suite, TServer server) : suite_(suite), server_(server) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        connection.send(suite_.Answer(server_, message));
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

private:
    TFakeSuite& suite_;
    TServer server_;
};

TFakeSuite::TFakeSuite(QString address) : address_(std::move(address)) {
    for (TServer server : AllServers) {
        objects_[Index(server)] = std::make_unique<TFakeServerObject>(*this, server);
        // The objects live on the suite's own thread, so calls are answered without the test
        // thread's event loop.
        objects_[Index(server)]->moveToThread(&thread_);
    }
    thread_.start();
    // By default all three data servers are enabled and the station list is empty.
    general_ = GeneralSetup(true, true, true);
}

TFakeSuite::~TFakeSuite() {
    Kill();
    thread_.quit();
    thread_.wait();
}

bool TFakeSuite::Start() {
    static int started = 0;
    // Each connection gets a new name, the first "fake-suite-1" and one after a Kill
    // "fake-suite-2", so none reuses an earlier name.
    connectionName_ = QString("fake-suite-%1").arg(++started);
    bus_ = address_.isEmpty()
               ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
               : QDBusConnection::connectToBus(address_, connectionName_);
    if (!bus_->isConnected()) return false;
    // Every object is registered, but only servers marked present get their bus name. The first
    // failure returns false, and what was registered before it stays.
    for (TServer server : AllServers) {
        if (!bus_->registerVirtualObject(ToQString(suite::Names(server).ObjectPath),
                                         objects_[Index(server)].get()))
            return false;
        if (present_[Index(server)] &&
            !bus_->registerService(ToQString(suite::Names(server).BusName)))
            return false;
    }
    return true;
}

void TFakeSuite::Kill() {
    if (!bus_) return;
    // Unregistered first: an object still registered when it is destroyed
    // calls into the connection's thread, which may be tearing down.
    for (TServer server : AllServers)
        bus_->unregisterObject(ToQString(suite::Names(server).ObjectPath));
    // The connection object is dropped before the named connection is closed.
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
}

// Before Start this only records the flag, which Start applies; afterwards the name is registered
// or released at once and the bus result is returned.
bool TFakeSuite::SetPresent(TServer server, bool present) {
    present_[Index(server)] = present;
    if (!bus_) return true;
    const QString name = ToQString(suite::Names(server).BusName);
    return present ? bus_->registerService(name) : bus_->unregisterService(name);
}

// Answered in order, with the last answer repeated: {"A","B"} gives A, B, B, and so on. An empty
// list answers an empty string.
void TFakeSuite::SetSetupLoadAnswers(QStringList answers) {
    QMutexLocker lock(&mutex_);
    setupLoad_ = std::move(answers);
}

void TFakeSuite::SetGeneralSetup(QVariantList values) {
    SetGeneralSetupReply(QVariant::fromValue(std::move(values)));
}

// Takes any variant, so a test can return a reply that is not a list.
void TFakeSuite::SetGeneralSetupReply(QVariant reply) {
    QMutexLocker lock(&mutex_);
    general_ = std::move(reply);
}

void TFakeSuite::SetQueryAnswer(const QString& request, const QString& answer) {
    QMutexLocker lock(&mutex_);
    queries_[request] = answer;
}

void TFakeSuite::SetSensorSetup(const QString& station, const QString& sensor,
                                QVariantList values) {
    QMutexLocker lock(&mutex_);
    sensors_[station + "." + sensor] = std::move(values);
}

void TFakeSuite::SetCurrentData(TServer server, const QString& request, const QString& answer) {
    QMutexLocker lock(&mutex_);
    current_[Index(server)][request] = answer;
}

void TFakeSuite::Fail(TServer server, const QString& method, bool fail) {
    QMutexLocker lock(&mutex_);
    if (fail) {
        failing_[Index(server)].insert(method);
    } else {
        failing_[Index(server)].remove(method);
    }
}

QStringList TFakeSuite::Calls(TServer server) const {
    QMutexLocker lock(&mutex_);
    return calls_[Index(server)];
}

// Matching "method(" keeps "Query" from counting "QuerySetup(SetupLoad)".
int TFakeSuite::CallCount(TServer server, const QString& method) const {
    int count = 0;
    for (const QString& call : Calls(server)) {
        if (call.startsWith(method + "(")) ++count;
    }
    return count;
}

void TFakeSuite::ClearCalls() {
    QMutexLocker lock(&mutex_);
    for (QStringList& calls : calls_) calls.clear();
}

// Sends an Event signal whose arguments are the dispatch id and the list packed as one value.
// EmitRaw sends whatever arguments it is given, and all three emitters do nothing while
// disconnected.
void TFakeSuite::Emit(TServer server, int dispatchId, const QVariantList& arguments) {
    EmitRaw(server, {dispatchId, QVariant::fromValue(arguments)});
}

void TFakeSuite::EmitRaw(TServer server, const QVariantList& signalArguments) {
    if (!bus_) return;
    const suite::TServerNames& names = suite::Names(server);
    QDBusMessage signal = QDBusMessage::createSignal(ToQString(names.ObjectPath),
                                                     ToQString(names.EventInterface), "Event");
    signal.setArguments(signalArguments);
    bus_->send(signal);
}

void TFakeSuite::EmitMessage(TServer, const QDBusMessage& message) {
    if (bus_) bus_->send(message);
}

QDBusMessage TFakeSuite::Answer(TServer server, const QDBusMessage& call) {
    QMutexLocker lock(&mutex_);
    const std::size_t i = Index(server);
    const QString method = call.member();
    QStringList args;
    for (const QVariant& argument : call.arguments()) args << argument.toString();
    // Logged before the failure check, so failing calls are counted too.
    calls_[i] << method + "(" + args.join(",") + ")";
    if (failing_[i].contains(method))
        return call.createErrorReply("QXFake.Error.Failed", method + " failed");

    const QString first = call.arguments().value(0).toString();
    if (server == TServer::Setup) {
        if (method == "QuerySetup") {
            if (first == "SetupLoad") {
                const QString answer = setupLoad_.value(0);
                if (setupLoad_.size() > 1) setupLoad_.removeFirst();
                return call.createReply(answer);
            }
            // A request with no answer set gets an empty string.
            return call.createReply(queries_.value(first));
        }
        if (method == "GetGeneralSetup") return call.createReply(general_);
        if (method == "GetSensorSetup") {
            // Same "station.sensor" key that SetSensorSetup stores; an unknown one answers an
            // empty list.
            const QString key = first + "." + call.arguments().value(1).toString();
            return call.createReply(QVariant::fromValue(sensors_.value(key)));
        }
    } else {
        // Data servers accept every registration with an empty reply.
        if (method == "RegisterMessageType") return call.createReply();
        if (method == "QueryCurrentData") return call.createReply(current_[i].value(first));
    }
    // Any other server and method pair is refused as an unknown method.
    return call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", method);
}

// Builds 37 values typed by position (empty strings, quint16 60000, ints 0, false), then sets the
// two paths, the station list and the three server flags at 14, 15 and 32.
QVariantList TFakeSuite::GeneralSetup(bool rtu, bool decode, bool zoviz, const QString& stations) {
    QVariantList v;
    for (int n = 0; n < 37; ++n) {
        if (n <= 6 || (n >= 20 && n <= 22) || n == 28) {
            v << QString();
        } else if (n == 8 || n == 9) {
            v << QVariant::fromValue(quint16{60000});
        } else if ((n >= 10 && n <= 12) || n == 26 || n == 34 || n == 36) {
            v << 0;
        } else {
            v << false;
        }
    }
    v[4] = "/var/qx/LOG/";
    v[5] = "/var/qx/RAW/";
    v[6] = stations;
    v[14] = rtu;
    v[15] = decode;
    v[32] = zoviz;
    return v;
}

QVariantList TFakeSuite::SensorSetup(const QString& station, const QString& sensor,
                                     const QString& rtuName, bool enabled, bool isText) {
    QVariantList v;
    v << station << sensor << QString("X*2") << rtuName << QString() << QString("1,2") << enabled
      << QVariant::fromValue(qint16{2}) << isText;
    // Positions 9 to 74 are empty strings except 19, which holds "QX_DATA1"; 75 values in all.
    for (int n = 9; n < 75; ++n) v << (n == 19 ? QString("QX_DATA1") : QString());
    return v;
}

}  // namespace qx
