#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/HelpTopics.h"

namespace qx {
namespace {

std::string ReadManualFile(const std::string& name) {
    std::ifstream file(std::string(QX_MANUAL_DIR) + "/" + name, std::ios::binary);
    if (!file.good()) return {};
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(HelpTopics, InnermostNamedObjectWithATopicWins) {
    struct Case {
        std::vector<std::string> names;
        std::string topic;
    } cases[] = {
        // A chart tool bar button inside a chart page inside the main window.
        {{"tbtnExport", "tbGraph", "frmChartTab", "tsGraph", "pgData", "frmQXZuz"},
         "chart-commands.html#export"},
        // Unnamed and unknown objects are passed over.
        {{"", "qt_spinbox_lineedit", "edtListNum", "frmGlobalOptions", "frmQXZuz"},
         "application-settings.html"},
        {{"lstWatchWindow", "", "tsWatch", "pgData", "frmQXZuz"}, "list-pages.html"},
        {{"edtDisplayIntervalTime", "frmOptions", "frmChartTab", "tsGraph"},
         "index.html#graphsettings"},
        {{"cbxStations", "pnlTop", "frmQXZuz"}, "watch-list-commands.html#picker"},
        {{"frmQXZuz"}, "index.html#window"},
        {{"somethingElse", ""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        for (const std::string& n : c.names) path += n + "/";
        EXPECT_EQ(HelpTopicFor(c.names), c.topic) << path;
    }
}

// Every topic's page is in the manual, with the anchor it names: a renamed
// page or heading would otherwise send F1 to the index.
TEST(HelpTopics, EveryTopicIsAPageOfTheManualWithItsAnchor) {
    for (const THelpTopic& t : HelpTopics()) {
        const std::string topic(t.Topic);
        const std::string page = topic.substr(0, topic.find('#'));
        const std::string text = ReadManualFile(page);
        ASSERT_FALSE(text.empty()) << t.ObjectName << ": " << page << " is not in the manual";
        if (const auto hash = topic.find('#'); hash != std::string::npos) {
            const std::string anchor = "id=\"" + topic.substr(hash + 1) + "\"";
            EXPECT_NE(text.find(anchor), std::string::npos)
                << t.ObjectName << ": " << topic << " has no such anchor";
        }
    }
}

// Every link between the manual's pages reaches its page and anchor, and
// every picture is there; the contents page lists every page.
TEST(HelpTopics, TheManualsLinksAndPicturesResolve) {
    const std::regex link(R"re((href|src)="([^"#:]*)(#([^"]*))?")re");
    const std::string contents = ReadManualFile("contents.html");
    int pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QX_MANUAL_DIR)) {
        if (entry.path().extension() != ".html") continue;
        ++pages;
        const std::string name = entry.path().filename().string();
        if (name != "contents.html") {
            EXPECT_NE(contents.find("href=\"" + name), std::string::npos)
                << name << " is not in the contents";
        }
        const std::string text = ReadManualFile(name);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link);
             it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[2].str().empty() ? name : (*it)[2].str();
            const std::string anchor = (*it)[4].str();
            const std::string linked = ReadManualFile(target);
            EXPECT_FALSE(linked.empty()) << name << " links to " << target << ", which is missing";
            if (!anchor.empty()) {
                EXPECT_NE(linked.find("id=\"" + anchor + "\""), std::string::npos)
                    << name << " links to " << target << "#" << anchor
                    << ", which has no such anchor";
            }
        }
    }
    EXPECT_GT(pages, 10);
}

}  // namespace
}  // namespace qx
