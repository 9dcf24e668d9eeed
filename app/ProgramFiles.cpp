#include "app/ProgramFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace qx {

namespace fs = std::filesystem;

namespace {

std::string Folder(const fs::path& p) {
    std::string s = p.lexically_normal().string();
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

TProgramFiles LocateProgramFiles(const TProgramPlaces& places) {
    const fs::path exe(places.Executable);
    const fs::path bin = exe.parent_path();
    const fs::path data = (bin / places.Layout.DataFromBin).lexically_normal();
    const bool installed = !IsFolder(bin / "manual") && IsFolder(data);
    TProgramFiles files;
    files.DataFolder = Folder(installed ? data : bin);

    // Beside the program while its folder takes it (the build tree, a copy
    // in a folder of the operator's own); else the user's configuration.
    const std::string name = exe.filename().string() + ".QFG";
    if (!installed || places.ProgramFolderWritable || places.ConfigHome.empty()) {
        files.WorkspaceFile = (bin / name).string();
    } else {
        files.WorkspaceFile = (fs::path(places.ConfigHome) / "qxrirovozer" / name).string();
        if (IsFile(data / "demo.QFG")) files.WorkspaceSeed = (data / "demo.QFG").string();
    }

    // The registered home, else the folder the program was started in; an
    // installed copy started elsewhere than in a suite's home (from its
    // launcher, say) attaches to the suite installed beside it.
    if (!places.RegisteredHome.empty() && IsFolder(places.RegisteredHome)) {
        files.SuiteHome = Folder(places.RegisteredHome);
    } else if (installed && !IsFile(fs::path(places.CurrentDirectory) / "qxsetup") &&
               IsFile(bin / "qxsetup")) {
        files.SuiteHome = Folder(bin);
    } else {
        files.SuiteHome = Folder(places.CurrentDirectory);
    }

    // The log file goes to the suite's home, except when that is the
    // installed program's own folder and the operator may not write there.
    const bool homeIsProgramFolder = installed && files.SuiteHome == Folder(bin);
    if (homeIsProgramFolder && !places.ProgramFolderWritable && !places.ConfigHome.empty())
        files.LogFolder = Folder(fs::path(places.ConfigHome) / "qxrirovozer");
    else
        files.LogFolder = files.SuiteHome;
    return files;
}

bool IsWritableFolder(const std::string& folder) {
    return access(folder.c_str(), W_OK) == 0;
}

std::string UserConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (fs::path(home) / ".config").string();
    return {};
}

bool SeedWorkspace(const std::string& file, const std::string& seed, std::string& error) {
    std::error_code ec;
    if (seed.empty() || fs::exists(file, ec)) return true;
    fs::create_directories(fs::path(file).parent_path(), ec);
    bool copying = false;
    if (!ec) {
        copying = true;
        fs::copy_file(seed, file, ec);
    }
    if (ec) {
        error = "cannot create the workspace " + file + ": " + ec.message();
        // A copy cut short would pass for the operator's own next time (one
        // made meanwhile by another start stays).
        std::error_code ignored;
        if (copying && ec != std::errc::file_exists) fs::remove(file, ignored);
        return false;
    }
    return true;
}

}  // namespace qx
