#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "app/ProgramFiles.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// A build tree's home (program, qxsetup, manual beside each other), an
// installed prefix, and a folder to start from.
class ProgramFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("qx-program-files-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        Touch(root_ / "home/qxrirovozer");
        Touch(root_ / "home/qxsetup");
        Touch(root_ / "home/manual/index.html");
        Touch(root_ / "usr/bin/qxrirovozer");
        Touch(root_ / "usr/bin/qxsetup");
        Touch(root_ / "usr/share/qxrirovozer/manual/index.html");
        Touch(root_ / "usr/share/qxrirovozer/demo.QFG", "demo");
        fs::create_directories(root_ / "elsewhere");
        Touch(root_ / "suitehome/qxsetup");
    }
    void TearDown() override { fs::remove_all(root_); }

    TProgramPlaces Places(const std::string& exe, const std::string& cwd) const {
        TProgramPlaces p;
        p.Executable = (root_ / exe).string();
        p.CurrentDirectory = (root_ / cwd).string();
        p.ConfigHome = (root_ / "config").string();
        return p;
    }
    std::string Dir(const std::string& rel) const { return (root_ / rel).string() + "/"; }

    fs::path root_;
};

TEST_F(ProgramFilesTest, BuildTreeKeepsEverythingBesideTheProgram) {
    for (const bool writable : {true, false}) {
        TProgramPlaces p = Places("home/qxrirovozer", "elsewhere");
        p.ProgramFolderWritable = writable;
        const TProgramFiles f = LocateProgramFiles(p);
        EXPECT_EQ(f.DataFolder, Dir("home"));
        EXPECT_EQ(f.WorkspaceFile, (root_ / "home/qxrirovozer.QFG").string());
        EXPECT_EQ(f.WorkspaceSeed, "");
        // Unregistered: the folder the program was started in, as ever.
        EXPECT_EQ(f.SuiteHome, Dir("elsewhere"));
    }
}

TEST_F(ProgramFilesTest, InstalledCopyFindsItsDataAndSuite) {
    TProgramPlaces p = Places("usr/bin/qxrirovozer", "elsewhere");
    p.ProgramFolderWritable = false;
    TProgramFiles f = LocateProgramFiles(p);
    EXPECT_EQ(f.DataFolder, Dir("usr/share/qxrirovozer"));
    EXPECT_EQ(f.WorkspaceFile, (root_ / "config/qxrirovozer/qxrirovozer.QFG").string());
    EXPECT_EQ(f.WorkspaceSeed, (root_ / "usr/share/qxrirovozer/demo.QFG").string());
    EXPECT_EQ(f.SuiteHome, Dir("usr/bin"));

    // Started in a suite's home, that suite; a registered home wins; a
    // registered folder that is gone is passed over.
    p.CurrentDirectory = (root_ / "suitehome").string();
    EXPECT_EQ(LocateProgramFiles(p).SuiteHome, Dir("suitehome"));
    p.RegisteredHome = (root_ / "elsewhere").string();
    EXPECT_EQ(LocateProgramFiles(p).SuiteHome, Dir("elsewhere"));
    p.RegisteredHome = (root_ / "gone").string();
    EXPECT_EQ(LocateProgramFiles(p).SuiteHome, Dir("suitehome"));

    // A writable prefix, or no configuration folder: beside the program.
    p.ProgramFolderWritable = true;
    EXPECT_EQ(LocateProgramFiles(p).WorkspaceFile, (root_ / "usr/bin/qxrirovozer.QFG").string());
    p.ProgramFolderWritable = false;
    p.ConfigHome.clear();
    EXPECT_EQ(LocateProgramFiles(p).WorkspaceFile, (root_ / "usr/bin/qxrirovozer.QFG").string());
}

// The log file goes to the suite's home, unless that is the folder of an
// installed program the operator may not write to (the launcher's start).
TEST_F(ProgramFilesTest, LogFileGoesToTheSuiteHomeOrTheUsersFolder) {
    const struct {
        const char* exe;
        const char* cwd;
        bool writable;
        bool configHome;
        const char* logFolder;
    } cases[] = {
        {"usr/bin/qxrirovozer", "elsewhere", false, true, "config/qxrirovozer"},
        {"usr/bin/qxrirovozer", "elsewhere", true, true, "usr/bin"},
        {"usr/bin/qxrirovozer", "elsewhere", false, false, "usr/bin"},
        {"usr/bin/qxrirovozer", "suitehome", false, true, "suitehome"},
        {"home/qxrirovozer", "elsewhere", false, true, "elsewhere"},
    };
    for (const auto& c : cases) {
        TProgramPlaces p = Places(c.exe, c.cwd);
        p.ProgramFolderWritable = c.writable;
        if (!c.configHome) p.ConfigHome.clear();
        EXPECT_EQ(LocateProgramFiles(p).LogFolder, Dir(c.logFolder))
            << c.exe << " from " << c.cwd << " writable " << c.writable;
    }
}

TEST_F(ProgramFilesTest, SeedingCopiesTheDemoOnceAndReportsFailure) {
    const std::string seed = (root_ / "usr/share/qxrirovozer/demo.QFG").string();
    const std::string file = (root_ / "config/qxrirovozer/qxrirovozer.QFG").string();
    std::string error;
    ASSERT_TRUE(SeedWorkspace(file, seed, error)) << error;
    std::ifstream in(file);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "demo");
    // The operator's own workspace is never overwritten.
    Touch(file, "mine");
    ASSERT_TRUE(SeedWorkspace(file, seed, error));
    std::ifstream again(file);
    again >> text;
    EXPECT_EQ(text, "mine");
    // Nothing to seed is no failure; an unreadable seed is.
    EXPECT_TRUE(SeedWorkspace((root_ / "config/other.QFG").string(), "", error));
    EXPECT_FALSE(SeedWorkspace((root_ / "config/other.QFG").string(),
                               (root_ / "missing.QFG").string(), error));
    EXPECT_NE(error, "");
}

// A copy cut short (the disk filling up) leaves no part of the demo behind,
// which the next start would take for the operator's own workspace.
TEST_F(ProgramFilesTest, ACopyCutShortLeavesNoWorkspace) {
    const fs::path seed = root_ / "usr/share/qxrirovozer/big.QFG";
    Touch(seed, std::string(256 * 1024, 'x'));
    const std::string file = (root_ / "config/qxrirovozer/qxrirovozer.QFG").string();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool seeded = SeedWorkspace(file, seed.string(), error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(seeded);
    EXPECT_NE(error, "");
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace qx
