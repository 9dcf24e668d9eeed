// The network tree as data: levels, node kinds and images, sorting, the
// local workgroup's copies, failures and the resource types' depths.
#include <gtest/gtest.h>

#include "serverlink/NetTree.h"
#include "serverlink/tests/FakeNetBrowser.h"

namespace qx {
namespace {

using test::TFakeNetBrowser;

// Collects the texts of one level in their order, so a level's contents and sort order can be
// checked in one comparison.
std::vector<std::string> Texts(const std::vector<TNetNode>& nodes) {
    std::vector<std::string> texts;
    for (const TNetNode& node : nodes) texts.push_back(node.Text);
    return texts;
}

// Finds a sibling by its exact text; it throws rather than returning a reference to nothing, so a
// missing node fails the test through Google Test's exception report.
const TNetNode& Child(const std::vector<TNetNode>& nodes, const std::string& text) {
    for (const TNetNode& node : nodes)
        if (node.Text == text) return node;
    throw std::runtime_error("no node " + text);
}

using Strings = std::vector<std::string>;

// A computer tree copies the local workgroup's computers to the top, ahead of the provider node.
// The expected order alpha, SERVER1, Zeta shows the sort ignores case: a case-sensitive sort would
// put SERVER1 and Zeta before alpha.
TEST(NetTree, ComputersOfTheLocalWorkgroupAlsoAtTheTopSortedWithoutCase) {
    auto browser = TFakeNetBrowser::Sample();
    const TNetTree tree = FillNetTree(*browser, TResourceType::rtComputer);
    EXPECT_EQ(tree.LocalWorkgroup, "WORKGROUP");
    EXPECT_EQ(tree.ComputerName, "HERE");
    EXPECT_EQ(Texts(tree.Nodes), (Strings{"alpha", "SERVER1", "Zeta", "Fake Network"}));

    // The provider is the last top node because the copied computers are placed in front of it.
    const TNetNode& provider = tree.Nodes.back();
    EXPECT_EQ(provider.ImageIndex, ImgProvider);
    EXPECT_EQ(Texts(provider.Children), (Strings{"OFFICE", "WORKGROUP"}));
    const TNetNode& group = Child(provider.Children, "WORKGROUP");
    EXPECT_EQ(group.ImageIndex, ImgWorkgroup);
    EXPECT_EQ(group.SelectedIndex, ImgWorkgroup);
    EXPECT_TRUE(group.HasChildren);
    EXPECT_EQ(Texts(group.Children), (Strings{"alpha", "SERVER1", "Zeta"}));
    for (const TNetNode& computer : tree.Nodes) {
        if (computer.Text == "Fake Network") continue;
        // The copies are whole: images and children flag as the originals.
        EXPECT_EQ(computer.ImageIndex, ImgComputer);
        EXPECT_EQ(computer.SelectedIndex, ImgComputer);
        EXPECT_FALSE(computer.HasChildren);
        EXPECT_TRUE(computer.Children.empty());
    }
    // Computers' levels are never read for a computer tree.
    EXPECT_EQ(browser->Enumerations, 4);
}

// Each resource type fixes how deep the fill reads, counted by the fake's Enumerations: 1 read for
// providers, 2 for workgroups, 4 for computers in the test above and 8 for any resource. Only
// rtAny and rtComputer reach computers, so only they copy the local workgroup's computers to the
// top.
TEST(NetTree, ResourceTypesStopAtTheirDepth) {
    struct Case {
        TResourceType type;
        int enumerations;
        Strings top;
    } cases[] = {
        {TResourceType::rtProvider, 1, {"Fake Network"}},
        {TResourceType::rtWorkgroup, 2, {"Fake Network"}},
        {TResourceType::rtAny, 8, {"alpha", "SERVER1", "Zeta", "Fake Network"}},
    };
    for (const Case& c : cases) {
        auto browser = TFakeNetBrowser::Sample();
        const TNetTree tree = FillNetTree(*browser, c.type);
        // The type is streamed as a number so a failing row names its own case.
        EXPECT_EQ(browser->Enumerations, c.enumerations) << static_cast<int>(c.type);
        EXPECT_EQ(Texts(tree.Nodes), c.top) << static_cast<int>(c.type);
    }
}

// A nested share keeps its path below the computer as its text (DATA\SUB) and shows the
// open-folder image when selected; a printer such as LASER gets no expand flag.
TEST(NetTree, SharesShowTheirNameAndPrintersCannotExpand) {
    auto browser = TFakeNetBrowser::Sample();
    // Adds a nested share to SERVER1's level in the fake; the key is the computer's UNC name, with
    // each backslash doubled in the literal.
    browser->Levels["\\\\SERVER1"].push_back({"\\\\SERVER1\\DATA\\SUB", "Fake Network"});
    const TNetTree tree = FillNetTree(*browser, TResourceType::rtAny);
    const TNetNode& server = Child(tree.Nodes, "SERVER1");
    EXPECT_TRUE(server.HasChildren);
    // ASSERT stops the test here, because the indexed reads below would go out of range on a
    // shorter list.
    ASSERT_EQ(Texts(server.Children), (Strings{"DATA", "DATA\\SUB", "LASER"}));
    const TNetNode& data = server.Children[0];
    EXPECT_EQ(data.ImageIndex, ImgShare);
    EXPECT_EQ(data.SelectedIndex, ImgShare);
    EXPECT_TRUE(data.HasChildren);
    EXPECT_EQ(server.Children[1].SelectedIndex, ImgOpenFolder);
    EXPECT_FALSE(server.Children[2].HasChildren);
}

// A level whose enumeration fails keeps the entries it already read and gets one extra node
// holding the failure text, with ImgNone as its image. The failure keyed by the empty string hits
// the root, so its note comes last at the top.
TEST(NetTree, AFailedLevelKeepsWhatItFoundAndSaysWhy) {
    auto browser = TFakeNetBrowser::Sample();
    browser->Failures["OFFICE"] = "The network is busy";
    browser->Failures[""] = "Nothing more";
    const TNetTree tree = FillNetTree(*browser, TResourceType::rtComputer);
    EXPECT_EQ(Texts(tree.Nodes),
              (Strings{"alpha", "SERVER1", "Zeta", "Fake Network", "Nothing more"}));
    const TNetNode& note = tree.Nodes.back();
    EXPECT_EQ(note.ImageIndex, ImgNone);
    // Index 3 is the provider, after the three copied computers.
    const TNetNode& office = Child(tree.Nodes[3].Children, "OFFICE");
    EXPECT_EQ(Texts(office.Children), (Strings{"SERVER2", "The network is busy"}));

    // Without any network: one node that says so.
    TFakeNetBrowser none;
    // An empty fake with a failing root yields the failure note as the only node.
    none.Failures[""] = "Network browsing is not available";
    EXPECT_EQ(Texts(FillNetTree(none, TResourceType::rtComputer).Nodes),
              (Strings{"Network browsing is not available"}));
}

// With no workgroup name, no group matches, so nothing is copied and only the provider stays at
// the top.
TEST(NetTree, NoLocalWorkgroupNoCopies) {
    auto browser = TFakeNetBrowser::Sample();
    browser->Workgroup.clear();
    EXPECT_EQ(Texts(FillNetTree(*browser, TResourceType::rtComputer).Nodes),
              (Strings{"Fake Network"}));
}

TEST(NetTree, ACancelledFillStopsReading) {
    auto browser = TFakeNetBrowser::Sample();
    int asked = 0;
    // The cancel callback says no on its first call and yes on every later one, so fewer than 3
    // enumerations shows the fill stops reading as soon as cancel is asked.
    FillNetTree(*browser, TResourceType::rtAny, [&] { return ++asked > 1; });
    EXPECT_LT(browser->Enumerations, 3);
}

// A container that lists itself as its own child would recurse without end; fewer than 20 reads
// shows the fill bounds the depth, and the top still holds the single LOOP node.
TEST(NetTree, AContainerInsideItselfDoesNotFillForever) {
    TFakeNetBrowser loop;
    loop.Levels[""] = {{"LOOP", "Fake Network", true}};
    loop.Levels["LOOP"] = {{"LOOP", "Fake Network", true}};
    const TNetTree tree = FillNetTree(loop, TResourceType::rtAny);
    EXPECT_LT(loop.Enumerations, 20);
    EXPECT_EQ(Texts(tree.Nodes), (Strings{"LOOP"}));
}

TEST(NetTree, ResourcePathRunsFromTheComputerToTheNode) {
    // The computer's text keeps only its first word, so "SERVER1 Main server" with {"DATA", "sub"}
    // gives \\SERVER1\DATA\sub: two leading backslashes, then each part joined by one backslash.
    EXPECT_EQ(NetResourcePath("SERVER1 Main server", {"DATA", "sub"}), "\\\\SERVER1\\DATA\\sub");
    EXPECT_EQ(NetResourcePath("SERVER1", {"DATA"}), "\\\\SERVER1\\DATA");
    // FolderNode gives a node that shows the share image when closed and the open-folder image
    // when selected, and that can expand.
    const TNetNode folder = FolderNode("logs");
    EXPECT_EQ(folder.ImageIndex, ImgShare);
    EXPECT_EQ(folder.SelectedIndex, ImgOpenFolder);
    EXPECT_TRUE(folder.HasChildren);
}

}  // namespace
}  // namespace qx
