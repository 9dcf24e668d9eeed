#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/HelpTopics.h"

namespace qx {
namespace {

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
        std::ifstream file(std::string(QX_MANUAL_DIR) + "/" + page);
        ASSERT_TRUE(file.good()) << t.ObjectName << ": " << page << " is not in the manual";
        std::stringstream text;
        text << file.rdbuf();
        if (const auto hash = topic.find('#'); hash != std::string::npos) {
            const std::string anchor = "id=\"" + topic.substr(hash + 1) + "\"";
            EXPECT_NE(text.str().find(anchor), std::string::npos)
                << t.ObjectName << ": " << topic << " has no such anchor";
        }
    }
}

}  // namespace
}  // namespace qx
