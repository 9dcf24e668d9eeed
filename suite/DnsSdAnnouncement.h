// Announces a suite that serves on TCP as a DNS-SD service through Avahi's
// D-Bus interface, so that the program's network tree lists this computer.
// The announcement lasts as long as the object; without Avahi there is none.
#pragma once

#include <QString>

namespace qx::suite {

class TDnsSdAnnouncement {
public:
    TDnsSdAnnouncement() = default;
    ~TDnsSdAnnouncement();
    TDnsSdAnnouncement(const TDnsSdAnnouncement&) = delete;
    TDnsSdAnnouncement& operator=(const TDnsSdAnnouncement&) = delete;

    // Announces the port of a "tcp:" bus address under this computer's name.
    // avahiBus: the bus Avahi serves on, empty for the system bus. False,
    // with the reason, when the address is not TCP or Avahi is not there.
    bool Announce(const QString& busAddress, QString* error, const QString& avahiBus = {});

private:
    QString connection_;
};

}  // namespace qx::suite
