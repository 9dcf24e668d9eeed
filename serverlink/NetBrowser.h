// The network as the node browser sees it: levels of resources (network
// providers, workgroups or domains, computers, shares) as the platform's
// browsing service lists them, behind one interface so that tests can put a
// fake in its place.
#pragma once

#include <string>
#include <vector>

namespace qx {

// How deep a fill of the network tree goes and which resources it lists.
enum class TResourceType { rtProvider, rtWorkgroup, rtComputer, rtAny, rtDisk, rtPrint };

// One entry of a level. Its remote name says what it is: empty or the
// provider's name, a provider; "\\NAME", a computer; "\\NAME\share", a
// share; anything else, a workgroup or domain.
struct TNetResource {
    std::string RemoteName;
    std::string Provider;
    bool Container = false;  // has a level of its own below it
    bool Printer = false;    // a printer share
};

class INetBrowser {
public:
    virtual ~INetBrowser() = default;

    // The browsing service's own network provider.
    virtual std::string ProviderName() = 0;
    // This computer's name. Asked after the root level was read, as is the
    // workgroup.
    virtual std::string ComputerName() = 0;
    // This computer's workgroup or domain; empty when unknown.
    virtual std::string LocalWorkgroup() = 0;
    // Appends the entries of the level below container (null: the whole
    // network's root). False with a reason when the level cannot be read to
    // its end; the entries appended before that stay. Runs on the tree's
    // worker thread.
    virtual bool Enumerate(const TNetResource* container, TResourceType type,
                           std::vector<TNetResource>& entries, std::string& error) = 0;
    // The folder names inside a share or folder ("\\COMPUTER\share\folder").
    virtual std::vector<std::string> ListFolders(const std::string& path) = 0;
};

}  // namespace qx
