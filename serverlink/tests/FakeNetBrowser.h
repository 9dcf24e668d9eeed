// A network browser for tests: levels by container name, failures, folders,
// and an optional gate that holds the root level until the test opens it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serverlink/NetBrowser.h"

namespace qx::test {

class TFakeNetBrowser final : public INetBrowser {
public:
    std::string Provider = "Fake Network";
    std::string Computer = "HERE";
    std::string Workgroup = "WORKGROUP";
    // Container remote name ("" for the root) -> its entries.
    std::map<std::string, std::vector<TNetResource>> Levels;
    // Container remote name -> why the level stops after its entries.
    std::map<std::string, std::string> Failures;
    // Path -> folder names.
    std::map<std::string, std::vector<std::string>> Folders;
    std::atomic<int> RootEnumerations{0};
    std::atomic<int> Enumerations{0};
    std::vector<std::string> FolderPaths;

    // While closed, the root level waits.
    void CloseGate() {
        const std::lock_guard lock(mutex_);
        gateOpen_ = false;
    }
    void OpenGate() {
        {
            const std::lock_guard lock(mutex_);
            gateOpen_ = true;
        }
        gate_.notify_all();
    }

    std::string ProviderName() override { return Provider; }
    std::string ComputerName() override { return Computer; }
    std::string LocalWorkgroup() override { return Workgroup; }

    bool Enumerate(const TNetResource* container, TResourceType /*type*/,
                   std::vector<TNetResource>& entries, std::string& error) override {
        ++Enumerations;
        const std::string key = container ? container->RemoteName : std::string();
        if (!container) {
            ++RootEnumerations;
            std::unique_lock lock(mutex_);
            gate_.wait(lock, [this] { return gateOpen_; });
        }
        if (const auto level = Levels.find(key); level != Levels.end())
            entries.insert(entries.end(), level->second.begin(), level->second.end());
        if (const auto failure = Failures.find(key); failure != Failures.end()) {
            error = failure->second;
            return false;
        }
        return true;
    }

    std::vector<std::string> ListFolders(const std::string& path) override {
        FolderPaths.push_back(path);
        const auto found = Folders.find(path);
        return found == Folders.end() ? std::vector<std::string>{} : found->second;
    }

    // A small network: one provider with two workgroups, their computers,
    // and SERVER1's shares.
    static std::shared_ptr<TFakeNetBrowser> Sample() {
        auto b = std::make_shared<TFakeNetBrowser>();
        b->Levels[""] = {{"Fake Network", "Fake Network", true, false}};
        b->Levels["Fake Network"] = {{"WORKGROUP", "Fake Network", true, false},
                                     {"OFFICE", "Fake Network", true, false}};
        b->Levels["WORKGROUP"] = {{"\\\\SERVER1", "Fake Network", true, false},
                                  {"\\\\alpha", "Fake Network", true, false},
                                  {"\\\\Zeta", "Fake Network", true, false}};
        b->Levels["OFFICE"] = {{"\\\\SERVER2", "Fake Network", true, false}};
        b->Levels["\\\\SERVER1"] = {{"\\\\SERVER1\\DATA", "Fake Network", false, false},
                                    {"\\\\SERVER1\\LASER", "Fake Network", false, true}};
        return b;
    }

private:
    std::mutex mutex_;
    std::condition_variable gate_;
    bool gateOpen_ = true;
};

}  // namespace qx::test
