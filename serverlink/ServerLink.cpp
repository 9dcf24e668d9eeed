/*
 * Keeps the program's D-Bus connections to the suite's setup server and its three data servers.
 * FileReset1Execute runs the connect sequence: close every connection, read the node names, probe
 * the remote nodes, watch the names, attach the setup server, poll it until its setup is loaded,
 * then attach the enabled data servers and load the stations. setupGeneration_ rises whenever the
 * setup connection closes, and the sequence checks it after each step that can pump events, so a
 * run overtaken by a close or by a nested refresh stops. TServerWatch's owner events reattach a
 * returning data server, or poll a returning setup server asynchronously under setupPoll_ before
 * rerunning the sequence. Health states and status messages go to the host.
 */
#include "serverlink/ServerLink.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "protocol/Identifiers.h"
#include "serverlink/DBusValues.h"
#include "serverlink/RemoteProbe.h"
#include "serverlink/ServerWatch.h"
#include "system/QtText.h"
#include "textscan/Diagnostics.h"
#include "textscan/StartProgram.h"

namespace qx {

using suite::TServer;

namespace {

const char* const RetrievingMessage = "Retrieving setup parameters from QX Setup..";
// Added as a status message whenever the setup server could not be attached, whether local or
// remote.
const char* const Error4 =
    "Error 4: An instance of the \"QXSetup.Applications\" OLE Automation class could not be "
    "created.  "
    "Is QX Setup running?";

// connections_ is built in the order Setup, Decode, Rtu, ZOViz, and every per-server array is
// indexed by the enum's value through here.
std::size_t Index(TServer server) {
    return static_cast<std::size_t>(server);
}

// The message types the program subscribes at a data server.
std::array<std::string_view, 2> MessageTypes(TServer server) {
    // These are the same pairs that ConnectSinks passes explicitly. They are used when a single
    // data server is reattached on its own.
    if (server == TServer::Decode) return {"$GOESTIMED", "$GOESRANDOM"};
    return {"$TIMETAG", "$REALTIME"};
}

// This is the default Wait. It pumps a nested event loop, so watch events, D-Bus replies and even
// another refresh can run inside any wait. That is why the sequence guards with sequenceRunning_
// and generation checks.
void NestedLoopWait(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// Any other byte becomes lowercase %xx. For example, node "fe80::1" gives
// "tcp:host=fe80%3a%3a1,port=" followed by RemoteBusPort.
QString RemoteBusAddress(const std::string& node) {
    // D-Bus address values keep [-0-9A-Za-z_/.\*] and escape every other byte.
    QString host;
    for (const char ch : node) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '/' || c == '.' ||
                           c == '\\' || c == '*';
        if (plain) {
            host += QChar(c);
        } else {
            host += QString::asprintf("%%%02x", c);
        }
    }
    return "tcp:host=" + host + ",port=" + QString::number(suite::RemoteBusPort);
}

TServerLink::TServerLink(IServerLinkHost& host, const IPageList& pages, TServerLinkOptions options)
    : host_(host),
      pages_(pages),
      options_(std::move(options)),
      appId_(IID_IQXRTDCom),
      connections_{TServerConnection(TServer::Setup), TServerConnection(TServer::Decode),
                   TServerConnection(TServer::Rtu), TServerConnection(TServer::ZOViz)},
      retrieval_(*this, options_.HomeDirectory),
      decoder_(appId_, pages, static_cast<IAsyncSetupLookup&>(*this)),
      lookups_(std::make_unique<QObject>()),
      thread_(QThread::currentThread()),
      random_(std::random_device{}()),
      health_(options_.Clock),
      watch_(std::make_unique<TServerWatch>(
          [this](TServer server, bool hasOwner, const QString& owner) {
              OnOwnerChanged(server, hasOwner, owner);
          })) {
    // Each hook left empty gets its real implementation. The default ProbeRemote captures
    // RemoteConnectTimeout once, here.
    if (!options_.StartProgram) {
        options_.StartProgram = [](const std::string& commandLine) {
            return qx::StartProgram(commandLine, ShowMode::Minimized);
        };
    }
    if (!options_.Wait) options_.Wait = NestedLoopWait;
    if (!options_.RemoteAddress) options_.RemoteAddress = RemoteBusAddress;
    if (!options_.ProbeRemote) {
        options_.ProbeRemote = [timeout = options_.RemoteConnectTimeout](const QString& address,
                                                                         QString* error) {
            return ProbeBusAddress(address, timeout, error);
        };
    }
}

TServerLink::~TServerLink() {
    // ConnectionClosed may therefore be called while the link is being destroyed, for each
    // connection that was attached.
    CloseAllConnections();
}

const TServerConnection& TServerLink::Connection(TServer server) const {
    return connections_[Index(server)];
}

TServerConnection& TServerLink::Conn(TServer server) {
    return connections_[Index(server)];
}

void TServerLink::Wait(std::chrono::milliseconds time) {
    options_.Wait(time);
}

// ---- Connect sequence ------------------------------------------------------

void TServerLink::FileReset1Execute() {
    // Asked for again while running (from a pumped wait or a dialog): once
    // more when this run ends, never inside it.
    if (sequenceRunning_) {
        // Requests made during one run collapse into a single rerun after it.
        refreshQueued_ = true;
        return;
    }
    sequenceRunning_ = true;
    do {
        refreshQueued_ = false;
        try {
            RunConnectSequence();
        } catch (...) {
            // Every step reports its own errors; nothing may leave the command.
            LogCaught(diagnostics::ServerLink, "TServerLink::FileReset1Execute");
        }
    } while (refreshQueued_);
    // sequenceRunning_ is cleared first, so OnServerAppeared now acts instead of queuing the
    // server again.
    sequenceRunning_ = false;
    // Servers that appeared while the sequence ran and that it did not attach.
    for (TServer server : {TServer::Setup, TServer::Decode, TServer::Rtu, TServer::ZOViz}) {
        if (!appeared_[Index(server)]) continue;
        appeared_[Index(server)] = false;
        OnServerAppeared(server);
    }
}

// Data connections close before setup. CloseSetupConnection raises setupGeneration_ before the
// value is captured, so only closes and nested refreshes that happen after the capture end this
// run.
void TServerLink::RunConnectSequence() {
    host_.AddStatusMessage(RetrievingMessage);
    decoder_.ForgetTagOwners();
    // A returned setup server waited for is read by this sequence instead.
    ++setupPoll_;
    setupLoaded_ = false;
    CloseRtuConnection();
    CloseZOVizConnection();
    CloseDecodeConnection();
    CloseSetupConnection();
    const int generation = setupGeneration_;

    for (TServer server : {TServer::Setup, TServer::Decode, TServer::Rtu, TServer::ZOViz})
        nodes_[Index(server)] = host_.NodeName(server);
    const std::string& setupNode = nodes_[Index(TServer::Setup)];
    // Probe results are cached for this run only. A node shared by several servers is probed once,
    // and a node that failed is not tried again until the next run.
    reached_.clear();
    for (const std::string& node : nodes_) {
        if (!node.empty()) ReachNode(node);
        // Probing pumps events for up to the probe timeout. A close during that time raises the
        // generation, and this run ends without further messages.
        if (generation != setupGeneration_) return;
    }
    // The watch runs after the probes, so its ReachNode calls are answered from the cache.
    WatchServers();

    bool attached = false;
    // Only a local setup server is started when missing. A remote one is only attached.
    if (setupNode.empty()) {
        if (EnsureSetupServerRunning() && generation == setupGeneration_)
            attached = AttachServer(TServer::Setup, "");
    } else {
        attached = AttachServer(TServer::Setup, setupNode);
    }
    if (generation != setupGeneration_) return;
    SetHealth(TServer::Setup, attached ? THealthState::Attached : THealthState::NotRunning);
    if (!attached) host_.AddStatusMessage(Error4);

    // Without the setup no data server is connected; one lost stays lost.
    auto dataServersUnused = [this] {
        for (TServer server : {TServer::Decode, TServer::Rtu, TServer::ZOViz}) {
            if (health_.Status(server).State != THealthState::Lost)
                SetHealth(server, THealthState::Unused);
        }
    };
    bool loaded = false;
    try {
        // An exception from a setup call arrives here as std::exception, so the error dialog is
        // shown and no data server is tried.
        loaded = LoadGeneralSetup();
    } catch (const std::exception& error) {
        // The setup server failed to answer: the sequence ends here.
        LogCaught(diagnostics::ServerLink, "TServerLink::LoadGeneralSetup");
        dataServersUnused();
        host_.ShowErrorDialog(error.what());
        return;
    }
    if (generation != setupGeneration_) return;
    if (loaded) {
        ConnectSinks(generation);
    } else {
        dataServersUnused();
    }
    if (generation != setupGeneration_) return;
    // Only a run that reached this point without being overtaken sets setupLoaded_.
    // OnServerAppeared requires it before it reattaches a data server on its own.
    setupLoaded_ = loaded;

    host_.SetCaption(setupNode.empty() ? "QX RIRovozer (local)"
                                       : "QX RIRovozer (" + setupNode + ")");
    host_.AddStatusMessage("Ready..");
}

// The setup sink comes first, and each sink takes a fresh cookie from nextCookie_. A generation
// check follows each data server because each one can pump events. Errors inside a data server are
// handled in ConnectDataServer, so only setup-sink or station errors reach the generic dialog.
void TServerLink::ConnectSinks(int generation) {
    try {
        TServerConnection& setup = Conn(TServer::Setup);
        setup.CreateSink(*this);
        setup.ConnectSink(nextCookie_++);

        const TGeneralSetup& general = retrieval_.General;
        ConnectDataServer(TServer::Decode, general.DecodeEnabled, nodes_[Index(TServer::Decode)],
                          "$GOESTIMED", "$GOESRANDOM",
                          "Error 1000: Unable to connect to QX Decode Interface");
        if (generation != setupGeneration_) return;
        ConnectDataServer(TServer::Rtu, general.RtuEnabled, nodes_[Index(TServer::Rtu)], "$TIMETAG",
                          "$REALTIME", "Error 1001: Unable to connect to QX Rtu Interface");
        if (generation != setupGeneration_) return;
        ConnectDataServer(TServer::ZOViz, general.ZOVizEnabled, nodes_[Index(TServer::ZOViz)],
                          "$TIMETAG", "$REALTIME",
                          "Error 1006: Unable to connect to QX ZOViz Interface");
        if (generation != setupGeneration_) return;
        LoadStations();
    } catch (...) {
        LogCaught(diagnostics::ServerLink, "TServerLink::ConnectSinks");
        host_.ShowErrorDialog("Error 1004: Unknown Refresh Exception");
    }
}

// A disabled server gives Unused, and a missing local one gives NotRunning. Any failure in
// attaching, connecting the sink or registering gives Failed plus the given dialog text. A remote
// server is always tried, because presence is checked only on the local bus.
void TServerLink::ConnectDataServer(TServer server, bool enabled, const std::string& node,
                                    std::string_view firstType, std::string_view secondType,
                                    const char* errorText) {
    if (!enabled) {
        SetHealth(server, THealthState::Unused);
        return;
    }
    // A local data server that is not running is skipped; it is never started
    // (the watch attaches it when it appears).
    if (node.empty() && !ServerWindowExists(server)) {
        SetHealth(server, THealthState::NotRunning);
        return;
    }
    try {
        TServerConnection& connection = Conn(server);
        connection.CreateSink(*this);
        // A connection that is already attached is reused. Otherwise AttachServer releases it
        // before attaching again.
        if (!connection.Attached() && !AttachServer(server, node))
            throw TServerCallError("the server could not be attached");
        connection.ConnectSink(nextCookie_++);
        for (std::string_view type : {firstType, secondType})
            connection.Call("RegisterMessageType", {ToQString(appId_), ToQString(type)},
                            options_.CallTimeoutMs);
        SetHealth(server, THealthState::Attached);
    } catch (...) {
        LogCaught(diagnostics::ServerLink, "TServerLink::ConnectDataServer");
        SetHealth(server, THealthState::Failed);
        host_.ShowErrorDialog(errorText);
    }
}

void TServerLink::CloseConnection(TServer server) {
    TServerConnection& connection = Conn(server);
    const bool attached = connection.Attached();
    connection.Close();
    // ConnectionClosed is reported only for a connection that was attached before Close.
    if (attached && options_.ConnectionClosed) options_.ConnectionClosed(server);
}

void TServerLink::CloseSetupConnection() {
    // Raising the generation before closing makes any sequence still running stop at its next
    // check.
    ++setupGeneration_;
    CloseConnection(TServer::Setup);
}

void TServerLink::CloseDecodeConnection() {
    CloseConnection(TServer::Decode);
}

void TServerLink::CloseRtuConnection() {
    CloseConnection(TServer::Rtu);
}

void TServerLink::CloseZOVizConnection() {
    CloseConnection(TServer::ZOViz);
}

void TServerLink::CloseAllConnections() {
    // Clearing this keeps a sequence running underneath from looping again. Raising setupPoll_
    // ends any pending setup poll, and clearing appeared_ prevents a reattach after the close.
    refreshQueued_ = false;
    // The program is ending: servers leaving now are not reported.
    watch_->StopAll();
    ++setupPoll_;
    appeared_.fill(false);
    CloseRtuConnection();
    CloseZOVizConnection();
    CloseDecodeConnection();
    CloseSetupConnection();
}

bool TServerLink::ServerWindowExists(TServer server) const {
    // This looks only on the local bus, whatever node is configured.
    return NameHasOwner(options_.LocalBus, ToQString(suite::Names(server).BusName));
}

bool TServerLink::EnsureSetupServerRunning() {
    if (ServerWindowExists(TServer::Setup)) return true;
    // Quoted: the home directory may contain blanks.
    if (!options_.StartProgram("\"" + HomeDirectory() + "qxsetup\"")) return false;
    for (int i = 0; i < options_.SetupStartTries; ++i) {
        Wait(options_.SetupStartPause);
        if (ServerWindowExists(TServer::Setup)) return true;
    }
    return false;
}

bool TServerLink::AttachServer(TServer server, const std::string& node) {
    TServerConnection& connection = Conn(server);
    connection.Release();
    if (node.empty()) return connection.Attach(options_.LocalBus, QString());
    // The probe comes first because connectToBus blocks until the host answers or gives up.
    if (!ReachNode(node)) return false;

    // The name combines the server key and the node, so each remote server gets its own bus
    // connection. A failed connection is removed again, so the same name can be used on the next
    // attempt.
    const QString name = "qx-" + ToQString(suite::Names(server).Key) + "@" + ToQString(node);
    const QDBusConnection bus = QDBusConnection::connectToBus(options_.RemoteAddress(node), name);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    return connection.Attach(bus, name);
}

bool TServerLink::ReachNode(const std::string& node) {
    // Only the first, uncached failure for a node adds the status message.
    if (const auto known = reached_.find(node); known != reached_.end()) return known->second;
    QString error;
    const bool reached = options_.ProbeRemote(options_.RemoteAddress(node), &error);
    reached_[node] = reached;
    if (!reached) {
        host_.AddStatusMessage("Error 1101: The remote node " + node +
                               " cannot be reached: " + error.toStdString());
    }
    return reached;
}

// ---- Setup retrieval -------------------------------------------------------

bool TServerLink::LoadGeneralSetup() {
    // Polls "SetupLoad" until "OK" or until SetupLoadTimeout passes. An exception from a call
    // leaves the function and reaches RunConnectSequence.
    const TServerConnection& setup = Conn(TServer::Setup);
    if (!setup.Attached()) return false;

    const QDeadlineTimer deadline(options_.SetupLoadTimeout);
    std::string answer;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        // Closed while events ran (the program is ending).
        if (!setup.Attached()) return false;
        // Each poll gets only what is left of the wait, so the wait holds
        // even when the server takes its time to answer.
        const int left = static_cast<int>(
            std::clamp<qint64>(deadline.remainingTime(), 1, options_.CallTimeoutMs));
        answer = ReplyText(setup.Call("QuerySetup", {QStringLiteral("SetupLoad")}, left));
        if (answer == "OK") break;
        Wait(options_.SetupLoadPollPause);
    }
    if (answer != "OK" || !setup.Attached()) return false;

    switch (retrieval_.ReadGeneralSetup()) {
        case TGeneralSetupRead::Loaded: return true;
        case TGeneralSetupRead::Unavailable: return false;
        case TGeneralSetupRead::Unconvertible:
            host_.AddStatusMessage("Error 7: Unable to retrieve General Setup parameters");
            return false;
    }
    // Reached only for a result value the switch does not list.
    return false;
}

void TServerLink::LoadStations() {
    retrieval_.LoadStations(host_.Picker());
}

void TServerLink::cbxStationsChange() {
    try {
        retrieval_.cbxStationsChange(host_.Picker());
    } catch (...) {
        // The operator's choice must not end the program.
        LogCaught(diagnostics::ServerLink, "TServerLink::cbxStationsChange");
    }
}

TSensorSetup TServerLink::GetSensorSetupRecord(const std::string& Station,
                                               const std::string& Sensor) {
    return retrieval_.GetSensorSetupRecord(Station, Sensor);
}

// The random source draws evenly from 0 to bound - 1, so bound is expected to be at least 1.
void TServerLink::Timer1Timer() {
    try {
        retrieval_.Timer1Timer(
            [this](const SensorReading& reading) { decoder_.RouteReading(reading); },
            SecondsToDateTime(NowSeconds()),
            [this](std::int64_t bound) {
                return std::uniform_int_distribution<std::int64_t>(0, bound - 1)(random_);
            });
    } catch (...) {
        // A tick that fails shows nothing.
        LogCaught(diagnostics::ServerLink, "TServerLink::Timer1Timer");
    }
}

std::string TServerLink::QuerySetup(const std::string& request) {
    // Any exception from the call is left to the caller.
    return ReplyText(
        Conn(TServer::Setup).Call("QuerySetup", {ToQString(request)}, options_.CallTimeoutMs));
}

TSetupValues TServerLink::GetGeneralSetup() {
    const QDBusMessage reply =
        Conn(TServer::Setup).Call("GetGeneralSetup", {}, options_.CallTimeoutMs);
    // A reply without arguments becomes a TServerCallError, like a failed call.
    if (reply.arguments().isEmpty()) throw TServerCallError("GetGeneralSetup: no answer");
    return SetupValuesFromVariant(reply.arguments().first());
}

TSetupValues TServerLink::GetSensorSetup(const std::string& station, const std::string& sensor) {
    const QDBusMessage reply = Conn(TServer::Setup)
                                   .Call("GetSensorSetup", {ToQString(station), ToQString(sensor)},
                                         options_.CallTimeoutMs);
    if (reply.arguments().isEmpty()) throw TServerCallError("GetSensorSetup: no answer");
    return SetupValuesFromVariant(reply.arguments().first());
}

bool TServerLink::LookupSetupValue(const std::string& Key, const std::string& Part1,
                                   const std::string& Part2, const std::string& Part3,
                                   std::string& Answer) {
    // On the link's thread, the retrieval answers through the setup connection. From any other
    // thread, TSetupQueryLookup calls the setup server on the local bus directly, whatever setup
    // node is configured. An absent server yields an empty reply.
    if (QThread::currentThread() == thread_)
        return retrieval_.LookupSetupValue(Key, Part1, Part2, Part3, Answer);

    // Another thread asks the setup server running on this computer directly.
    TSetupQueryLookup lookup([this](const std::string& request) -> std::string {
        const QDBusConnection bus = options_.LocalBus;
        if (!NameHasOwner(bus, ToQString(suite::SetupServer.BusName))) return std::string();
        return ReplyText(CallServer(bus, suite::SetupServer, "QuerySetup", {ToQString(request)},
                                    options_.CallTimeoutMs));
    });
    return lookup.LookupSetupValue(Key, Part1, Part2, Part3, Answer);
}

void TServerLink::LookupSetupValueAsync(const std::string& Key, const std::string& Part1,
                                        const std::string& Part2, const std::string& Part3,
                                        Done done) {
    const QString request = ToQString(BuildSetupRequest(Key, Part1, Part2, Part3));
    // The watcher is parented to lookups_, so lookups still pending when the link is destroyed are
    // deleted, and their done is never called.
    auto* watcher = new QDBusPendingCallWatcher(
        Conn(TServer::Setup).AsyncCall("QuerySetup", {request}, options_.TagInfoTimeoutMs),
        lookups_.get());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done = std::move(done)] {
            watcher->deleteLater();
            std::string answer;
            try {
                answer = ReplyText(watcher->reply());
            } catch (...) {
                LogCaught(diagnostics::ServerLink, "TServerLink::LookupSetupValueAsync");
                done(false, false, std::string());
                return;
            }
            // An error while reading the reply gives (false, false, empty). An "ERROR" reply gives
            // (false, true, "ERROR"). Anything else gives (true, true, answer).
            const bool ok = answer != "ERROR";
            done(ok, true, std::move(answer));
        });
}

// ---- Events ----------------------------------------------------------------

void TServerLink::DecodeDataMessage() {
    decoder_.DecodeDataMessage();
}

void TServerLink::HandleRefreshRequest() {
    // A refresh whose event source is this program's own id is ignored.
    if (decoder_.Buffer.EventSourceId == appId_) return;
    host_.AddStatusMessage("Refresh command received");
    FileReset1Execute();
}

void TServerLink::HandleShutdownRequest() {
    host_.AddStatusMessage("Shutdown command received");
    host_.RequestShutdown();
}

// A setup server's shutdown notice changes nothing here. A data server's notice closes its
// connection, marks it shut down and marks the pages it feeds stale.
void TServerLink::HandleServerShutdown(TServer server) {
    switch (server) {
        case TServer::Decode:
            host_.AddStatusMessage("QX Decode shutdown command received");
            CloseDecodeConnection();
            break;
        case TServer::Rtu:
            host_.AddStatusMessage("QX Rtu shutdown command received");
            CloseRtuConnection();
            break;
        case TServer::ZOViz:
            host_.AddStatusMessage("QX ZOViz shutdown command received");
            CloseZOVizConnection();
            break;
        case TServer::Setup: return;
    }
    // It said goodbye: not running, and what it sent last is no longer current.
    health_.ShutDown(server);
    host_.ServerHealthChanged(server);
    MarkPagesStale(server);
}

// ---- Health of the connections ---------------------------------------------

void TServerLink::SetHealth(TServer server, THealthState state) {
    switch (state) {
        case THealthState::Unused: health_.SetUnused(server); break;
        case THealthState::Attached:
            health_.SetAttached(server);
            // The owner is recorded so that a later loss reported for an earlier owner can be
            // ignored.
            owners_[Index(server)] = Conn(server).Owner();
            break;
        case THealthState::NotRunning: health_.SetNotRunning(server); break;
        case THealthState::Failed: health_.SetFailed(server); break;
        // Lost changes nothing here, but the host is still notified.
        case THealthState::Lost: break;  // only the watch finds a loss
    }
    host_.ServerHealthChanged(server);
}

bool TServerLink::DataServerEnabled(TServer server) const {
    const TGeneralSetup& general = retrieval_.General;
    switch (server) {
        case TServer::Decode: return general.DecodeEnabled;
        case TServer::Rtu: return general.RtuEnabled;
        case TServer::ZOViz: return general.ZOVizEnabled;
        case TServer::Setup: break;
    }
    return false;
}

void TServerLink::WatchServers() {
    for (TServer server : {TServer::Setup, TServer::Decode, TServer::Rtu, TServer::ZOViz}) {
        const std::string& node = nodes_[Index(server)];
        if (node.empty()) {
            watch_->Watch(server, options_.LocalBus);
        } else if (!ReachNode(node)) {
            // Connecting the watch would block as long as the attempt would.
            watch_->Stop(server);
        } else {
            // The lambda refers to the nodes_ entry, so it builds the address from whatever node
            // is stored there when it is called.
            watch_->WatchRemote(server, ToQString(node),
                                [this, &node] { return options_.RemoteAddress(node); });
        }
    }
}

void TServerLink::OnOwnerChanged(TServer server, bool hasOwner, const QString& owner) {
    try {
        if (hasOwner) {
            OnServerAppeared(server);
        } else {
            OnServerLost(server, owner);
        }
    } catch (...) {
        // A watch event must not end the program.
    }
}

void TServerLink::MarkPagesStale(TServer server) {
    const TReadingServer fed = ReadingServerOf(server);
    // A server that feeds no readings marks nothing.
    if (fed == TReadingServer::None) return;
    const int count = pages_.PageCount();
    for (int i = 0; i < count; ++i) {
        try {
            if (IReadingSink* page = pages_.Page(i)) page->ServerLost(fed);
        } catch (...) {
            // The next page is still told.
        }
    }
}

void TServerLink::OnServerLost(TServer server, const QString& owner) {
    // An owner that left before the one attached now.
    const QString& attached = owners_[Index(server)];
    // With no owner recorded, any loss counts.
    if (!attached.isEmpty() && owner != attached) return;
    appeared_[Index(server)] = false;
    // A lost setup server raises setupPoll_, which ends any poll still waiting on it. The host is
    // told and pages go stale only when NameLost reports a change.
    if (server == TServer::Setup) ++setupPoll_;
    if (!health_.NameLost(server)) return;
    host_.ServerHealthChanged(server);
    host_.AddStatusMessage(ServerGoneMessage(server));
    MarkPagesStale(server);
}

void TServerLink::OnServerAppeared(TServer server) {
    // The running sequence may attach it itself; what it left is looked at
    // when it ends.
    if (sequenceRunning_) {
        appeared_[Index(server)] = true;
        return;
    }
    // WantsAttach decides whether the returning server is attached at all.
    if (!health_.WantsAttach(server)) return;
    if (server == TServer::Setup) {
        // The incremented setupPoll_ becomes this chain's id, and the deadline is fixed now.
        PollReturnedSetup(++setupPoll_,
                          std::chrono::steady_clock::now() + options_.SetupLoadTimeout);
        return;
    }
    // A data server alone comes back on its own; without the setup it waits
    // for the setup server's return, whose sequence attaches it.
    if (!setupLoaded_ || health_.Status(TServer::Setup).State != THealthState::Attached) return;
    if (!DataServerEnabled(server)) return;
    ReattachDataServer(server);
}

// Closes first, then repeats ConnectDataServer's steps with this server's fixed message types. A
// failure is reported as a status message, not a dialog, and leaves the connection closed.
void TServerLink::ReattachDataServer(TServer server) {
    TServerConnection& connection = Conn(server);
    connection.Close();
    try {
        connection.CreateSink(*this);
        if (!AttachServer(server, nodes_[Index(server)]))
            throw TServerCallError("the server could not be attached");
        connection.ConnectSink(nextCookie_++);
        for (std::string_view type : MessageTypes(server))
            connection.Call("RegisterMessageType", {ToQString(appId_), ToQString(type)},
                            options_.CallTimeoutMs);
    } catch (...) {
        connection.Close();
        SetHealth(server, THealthState::Failed);
        host_.AddStatusMessage(ServerBackFailedMessage(server));
        return;
    }
    SetHealth(server, THealthState::Attached);
    host_.AddStatusMessage(ServerBackMessage(server));
}

void TServerLink::PollReturnedSetup(int poll, std::chrono::steady_clock::time_point deadline) {
    // The id is checked before each call and again when the reply arrives. A newer poll, a
    // sequence start, a close or a setup loss therefore ends this chain.
    if (poll != setupPoll_) return;
    const std::optional<QDBusConnection> bus = watch_->Bus(TServer::Setup);
    if (!bus) return;
    const suite::TServerNames& names = suite::SetupServer;
    QDBusMessage call = QDBusMessage::createMethodCall(
        ToQString(std::string(names.BusName)), ToQString(std::string(names.ObjectPath)),
        ToQString(std::string(names.Interface)), "QuerySetup");
    call << QString("SetupLoad");
    auto* pending =
        new QDBusPendingCallWatcher(bus->asyncCall(call, options_.CallTimeoutMs), watch_.get());
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, watch_.get(),
                     [this, poll, deadline](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (poll != setupPoll_) return;
                         std::string answer;
                         try {
                             const QDBusMessage reply = finished->reply();
                             // Error replies count as no answer, and the chain asks again until
                             // the deadline.
                             if (reply.type() == QDBusMessage::ReplyMessage)
                                 answer = ReplyText(reply);
                         } catch (...) {
                             // Not an answer yet: asked again.
                         }
                         if (answer != "OK" && std::chrono::steady_clock::now() < deadline) {
                             QTimer::singleShot(
                                 options_.SetupLoadPollPause, watch_.get(),
                                 [this, poll, deadline] { PollReturnedSetup(poll, deadline); });
                             return;
                         }
                         // Loaded, or out of patience: the sequence reports what it finds.
                         ++setupPoll_;
                         // After the setupPoll_ increment above, no other reply from this chain
                         // can continue, so the sequence starts only once.
                         if (!health_.WantsAttach(TServer::Setup)) return;
                         host_.AddStatusMessage(ServerBackMessage(TServer::Setup));
                         FileReset1Execute();
                     });
}

// ---- List pages ------------------------------------------------------------

bool TServerLink::ServerEnabled(TCurrentDataServer server) const {
    // Every value other than Rtu is treated as Decode.
    return server == TCurrentDataServer::Rtu ? retrieval_.General.RtuEnabled
                                             : retrieval_.General.DecodeEnabled;
}

bool TServerLink::ServerConnected(TCurrentDataServer server) const {
    return Connection(server == TCurrentDataServer::Rtu ? TServer::Rtu : TServer::Decode)
        .Attached();
}

bool TServerLink::QueryCurrentData(TCurrentDataServer server, const std::string& request,
                                   std::string& answer) {
    try {
        const TServer target = server == TCurrentDataServer::Rtu ? TServer::Rtu : TServer::Decode;
        // A failed or timed-out call returns false and leaves answer unchanged.
        answer = ReplyText(
            Conn(target).Call("QueryCurrentData", {ToQString(request)}, options_.CallTimeoutMs));
        return true;
    } catch (...) {
        LogCaught(diagnostics::ServerLink, "TServerLink::QueryCurrentData");
        return false;
    }
}

}  // namespace qx
