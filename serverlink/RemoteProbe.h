// A bounded look at a remote node's suite bus before the bus library connects
// to it: that library blocks its one dispatch thread (and with it every bus
// of the program) while a host is looked up and connected, for minutes when
// the host does not answer. The probe does the same without blocking, within
// a time limit, while the event loop runs.
#pragma once

#include <QString>
#include <chrono>

namespace qx {

// The host and port of a "tcp:" D-Bus address, unescaped. False for any
// other transport or an address without both.
bool TcpHostPort(const QString& address, QString& host, quint16& port);

// Looks up and connects the address's host and port and greets it as a D-Bus
// client does; a bus answers with the mechanisms it offers. True when it did
// within the time; false with the reason otherwise. Addresses other than
// "tcp:" are not probed. Runs the calling thread's event loop meanwhile.
bool ProbeBusAddress(const QString& address, std::chrono::milliseconds timeout, QString* error);

}  // namespace qx
