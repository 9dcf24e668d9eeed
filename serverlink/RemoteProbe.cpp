#include "serverlink/RemoteProbe.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace qx {

namespace {

// D-Bus address values escape bytes as %XX.
QString Unescape(const QString& value) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toUtf8()));
}

}  // namespace

bool TcpHostPort(const QString& address, QString& host, quint16& port) {
    // The first of several addresses is the one a client tries first.
    const QString first = address.section(';', 0, 0);
    if (!first.startsWith("tcp:")) return false;
    QString foundHost;
    int foundPort = -1;
    for (const QString& pair : first.mid(4).split(',', Qt::SkipEmptyParts)) {
        const QString key = pair.section('=', 0, 0);
        const QString value = Unescape(pair.section('=', 1));
        if (key == "host") foundHost = value;
        if (key == "port") {
            bool ok = false;
            foundPort = value.toInt(&ok);
            if (!ok) foundPort = -1;
        }
    }
    if (foundHost.isEmpty() || foundPort <= 0 || foundPort > 65535) return false;
    host = foundHost;
    port = static_cast<quint16>(foundPort);
    return true;
}

bool ProbeBusAddress(const QString& address, std::chrono::milliseconds timeout, QString* error) {
    QString host;
    quint16 port = 0;
    if (!address.startsWith("tcp:")) return true;
    if (!TcpHostPort(address, host, port)) {
        if (error) *error = "the address " + address + " names no host and port";
        return false;
    }
    QTcpSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool answered = false;
    QString reason;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        reason = QString("no answer within %1 s").arg(timeout.count() / 1000.0);
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        // A client's first bytes: a zero byte, then a request for the
        // mechanisms, which every bus answers with "REJECTED" and its list.
        socket.write(QByteArray("\0AUTH\r\n", 7));
    });
    // A bus answers with one short line; a peer that sends more without
    // ending it is not one, and its bytes are not collected.
    constexpr qint64 kLongestLine = 4096;
    socket.setReadBufferSize(kLongestLine);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        if (!socket.canReadLine()) {
            if (socket.bytesAvailable() < kLongestLine) return;
            reason = "it does not answer as a D-Bus bus";
            loop.quit();
            return;
        }
        answered = socket.readLine().startsWith("REJECTED");
        if (!answered) reason = "it does not answer as a D-Bus bus";
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] {
        reason = socket.errorString();
        loop.quit();
    });
    timer.start(timeout);
    socket.connectToHost(host, port);
    loop.exec();
    socket.abort();
    if (!answered && error) *error = host + " port " + QString::number(port) + ": " + reason;
    return answered;
}

}  // namespace qx
