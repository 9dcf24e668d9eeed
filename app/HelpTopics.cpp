/*
 * Maps window and control object names to manual topics and finds the topic of the innermost named
 * object. The table is a function-local static, built once on first use. Its string_views point at
 * string literals, so they stay valid for the whole run.
 */
#include "app/HelpTopics.h"

#include <algorithm>

namespace qx {

const std::vector<THelpTopic>& HelpTopics() {
    // Several names may share one topic (frmExport and dlgSaveData both give export.html). Because
    // the search takes the first match, a name added twice is found only at its earlier entry.
    static const std::vector<THelpTopic> topics = {
        // The main window and its parts.
        {"frmQXZuz", "index.html#window"},
        {"pnlTop", "watch-list-commands.html#picker"},
        {"lstSensors", "watch-list-commands.html#picker"},
        {"pnlStatus", "status-messages.html"},
        {"pnlServers", "when-something-fails.html#servers"},
        {"tsWatch", "list-pages.html"},
        {"tsGraph", "chart-commands.html"},
        {"frmTabName", "watch-list-commands.html#rename"},
        {"frmGlobalOptions", "application-settings.html"},
        {"frmConnect", "remote-nodes.html#dialog"},
        {"VSNetTreeView", "remote-nodes.html#tree"},
        {"HelpWindow", "contents.html"},
        // The chart page's tool bar, one topic per button.
        {"tbtnPrint", "chart-commands.html#print"},
        {"tbtnExport", "chart-commands.html#export"},
        {"tbtnCopy", "chart-commands.html#copy"},
        {"tbtnAxis", "chart-commands.html#multiaxes"},
        {"tbtnSnap", "chart-commands.html#cursor"},
        {"tbtnPointer", "chart-commands.html#pointer"},
        {"tbtnEdit", "chart-commands.html#styles"},
        // The chart page's dialogs.
        {"frmOptions", "index.html#graphsettings"},
        {"frmSelectSeries", "chart-commands.html#remove"},
        {"frmExport", "export.html"},
        {"dlgSaveData", "export.html"},
        {"dlgExportProgress", "export.html#progress"},
        {"GraphPreview", "printing.html"},
        {"frmChartEditor", "graph-styles-and-saving.html#styles"},
        {"dlgSaveChart", "graph-styles-and-saving.html#saving"},
        {"frmChartViewer", "graph-styles-and-saving.html#opening"},
    };
    return topics;
}

// Example: {"", "lstSensors", "frmQXZuz"} skips the empty name and stops at lstSensors, returning
// "watch-list-commands.html#picker" even though frmQXZuz also has a topic.
std::string HelpTopicFor(const std::vector<std::string>& objectNames) {
    const std::vector<THelpTopic>& topics = HelpTopics();
    for (const std::string& name : objectNames) {
        // Unnamed widgets have an empty object name and are passed over without a search.
        if (name.empty()) continue;
        const auto it = std::find_if(topics.begin(), topics.end(),
                                     [&](const THelpTopic& t) { return t.ObjectName == name; });
        // Copies the view into a std::string the caller owns.
        if (it != topics.end()) return std::string(it->Topic);
    }
    return {};
}

}  // namespace qx
