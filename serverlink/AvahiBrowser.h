// The network as mDNS/DNS-SD shows it, through Avahi's D-Bus interface: the
// computers that announce a suite or a workstation, grouped by domain (the
// domains are the workgroups), under one provider. Without Avahi the root
// level fails with a reason, at once.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "serverlink/NetBrowser.h"

namespace qx {

struct TAvahiBrowserOptions {
    // The bus Avahi serves on; empty: the system bus.
    QString BusAddress;
    // The longest a browse waits for Avahi's "all for now".
    std::chrono::milliseconds BrowseTime{3000};
    int CallTimeoutMs = 2000;
    QStringList ServiceTypes;  // default: the suite's and workstations
};

class TAvahiBrowser final : public INetBrowser {
public:
    static constexpr const char* Provider = "DNS-SD (Avahi)";
    static constexpr const char* Unavailable = "No network browsing: Avahi is not running";

    explicit TAvahiBrowser(TAvahiBrowserOptions options = {});

    std::string ProviderName() override { return Provider; }
    std::string ComputerName() override;
    std::string LocalWorkgroup() override;
    bool Enumerate(const TNetResource* container, TResourceType type,
                   std::vector<TNetResource>& entries, std::string& error) override;
    std::vector<std::string> ListFolders(const std::string& path) override;

    // The computer name of a DNS-SD service instance: a workstation's
    // "host [00:11:22:33:44:55]" or a suite's "host", with the domain.
    static std::string HostOfInstance(const QString& name, const QString& domain);

private:
    // Browses the network once; false with a reason when Avahi is not there.
    bool Browse(std::string& error);

    TAvahiBrowserOptions options_;
    std::mutex mutex_;
    std::string computerName_;
    std::string localWorkgroup_;
    // Domain -> the computers seen in it.
    std::map<std::string, std::set<std::string>> domains_;
};

}  // namespace qx
