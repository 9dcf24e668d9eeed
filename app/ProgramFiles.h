// Where the program's files are: beside the executable in the build tree;
// in an installed copy the manual and the demo workspace under
// <prefix>/share/qxrirovozer, qxsetup beside the program in <prefix>/bin,
// and the workspace (and the log file, when the suite is the one installed
// beside the program) in the user's configuration folder when the program's
// own folder is not writable.
#pragma once

#include <string>

namespace qx {

struct TProgramFiles {
    std::string DataFolder;     // holds the manual folder; ends with "/"
    std::string WorkspaceFile;  // the workspace the program reads and saves
    std::string WorkspaceSeed;  // copied to WorkspaceFile on a first start; may be empty
    std::string SuiteHome;      // where qxsetup is started from; ends with "/"
    std::string LogFolder;      // where the log file goes; ends with "/"
};

// The installed data folder relative to the executable's folder, compiled
// in from the install rules.
struct TInstallLayout {
    std::string DataFromBin = "../share/qxrirovozer";
};

// What the program knows of where it runs.
struct TProgramPlaces {
    std::string Executable;        // the program's absolute path
    std::string CurrentDirectory;  // where it was started
    std::string RegisteredHome;    // the suite home in the system settings; may be empty
    std::string ConfigHome;        // $XDG_CONFIG_HOME or ~/.config; may be empty
    bool ProgramFolderWritable = true;
    TInstallLayout Layout;
};

TProgramFiles LocateProgramFiles(const TProgramPlaces& places);

// Whether a file may be created in folder.
bool IsWritableFolder(const std::string& folder);

// The user's configuration folder from the environment: $XDG_CONFIG_HOME
// when absolute, else $HOME/.config; empty when neither is usable.
std::string UserConfigHome();

// Copies seed to file when file does not exist yet (creating its folder);
// false with error when that fails. Nothing to do is success.
bool SeedWorkspace(const std::string& file, const std::string& seed, std::string& error);

}  // namespace qx
