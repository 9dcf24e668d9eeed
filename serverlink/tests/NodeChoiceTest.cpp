// The remote node dialog's answer applied to the node names, and the names
// an operator may type.
#include <gtest/gtest.h>

#include "serverlink/NodeChoice.h"

namespace qx {
namespace {

// Each row feeds the dialog's choice and typed computer to ApplyNodeChoice, then checks all four
// node names and the reconnect answer. Reconnect is true only when the Setup name really changes:
// server1 against SERVER1 counts as no change, a mixed set whose Setup is already SERVER1 is
// rewritten without reconnecting, and a remote choice with no computer falls back to local.
TEST(NodeChoice, SetsTheNamesAndReconnectsOnlyWhenTheSetupNodeChanged) {
    // All four names empty stands for the local node.
    const TNodeNames local{};
    const TNodeNames server1{"SERVER1", "SERVER1", "SERVER1", "SERVER1"};
    const TNodeNames mixed{"SERVER1", "", "OTHER", "SERVER1"};
    struct Case {
        const char* name;
        TNodeNames before;
        int choice;
        std::string computer;
        TNodeNames after;
        bool reconnect;
    } cases[] = {
        {"local, already local", local, ncLocal, "", local, false},
        {"remote from local", local, ncRemote, "SERVER1", server1, true},
        {"the same remote again", server1, ncRemote, "SERVER1", server1, false},
        {"the same remote in other letters",
         server1,
         ncRemote,
         "server1",
         {"server1", "server1", "server1", "server1"},
         false},
        {"remote with all names from the choice", mixed, ncRemote, "SERVER1", server1, false},
        {"back to local", server1, ncLocal, "", local, true},
        {"remote without a computer", server1, ncRemote, "", local, true},
        {"do nothing", mixed, ncDoNothing, "X", mixed, false},
        {"cancelled", mixed, ncCancelled, "X", mixed, false},
    };
    for (const Case& c : cases) {
        // Works on a copy because ApplyNodeChoice changes the names in place.
        TNodeNames nodes = c.before;
        EXPECT_EQ(ApplyNodeChoice(nodes, c.choice, c.computer), c.reconnect) << c.name;
        EXPECT_EQ(nodes.Setup, c.after.Setup) << c.name;
        EXPECT_EQ(nodes.Decode, c.after.Decode) << c.name;
        EXPECT_EQ(nodes.Rtu, c.after.Rtu) << c.name;
        EXPECT_EQ(nodes.ZOViz, c.after.ZOViz) << c.name;
    }
}

// ParseNodeName trims spaces and accepts host names, IPv4 and IPv6 addresses, taking the brackets
// off IPv6. It writes the node only on success, so the "unchanged" sentinel shows a refused name
// leaves the output alone. Refused: empty or blank input, labels that start or end with a hyphen,
// empty labels, octets above 255, spaces, bus address syntax, UNC paths, bytes above ASCII and
// brackets around a name.
TEST(NodeChoice, TypedNamesAreHostNamesOrAddresses) {
    struct Case {
        const char* input;
        bool valid;
        const char* node;
    } cases[] = {
        {"server1", true, "server1"},
        {"  qx-node.example.com  ", true, "qx-node.example.com"},
        {"node.local.", true, "node.local."},
        {"192.168.1.20", true, "192.168.1.20"},
        {"::1", true, "::1"},
        {"[fe80::1]", true, "fe80::1"},
        {"", false, ""},
        {"   ", false, ""},
        {"-bad", false, ""},
        {"bad-.example", false, ""},
        {"a..b", false, ""},
        {"999.1.1.1", false, ""},
        {"host name", false, ""},
        {"a,port=1;unix:path=/x", false, ""},
        {"\\\\SERVER1", false, ""},
        {"n\xc3\xa9", false, ""},
        {"[server1]", false, ""},
    };
    for (const Case& c : cases) {
        std::string node = "unchanged";
        EXPECT_EQ(ParseNodeName(c.input, node), c.valid) << c.input;
        EXPECT_EQ(node, c.valid ? std::string(c.node) : std::string("unchanged")) << c.input;
    }
    // A label may hold 63 characters but not 64, and a whole name of 254 characters is too long.
    EXPECT_TRUE(IsValidNodeName(std::string(63, 'a') + ".b"));
    EXPECT_FALSE(IsValidNodeName(std::string(64, 'a') + ".b"));
    EXPECT_FALSE(IsValidNodeName(std::string(254, 'a')));
}

}  // namespace
}  // namespace qx
