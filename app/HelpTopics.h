// Which page of the manual answers F1: a table from the object names of the
// program's windows and controls to topics ("page.html" or "page.html#anchor").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct THelpTopic {
    std::string_view ObjectName;
    std::string_view Topic;
};

// Every window and control that has a topic of its own.
const std::vector<THelpTopic>& HelpTopics();

// The topic of the innermost named object that has one. objectNames runs from
// the control with the focus outwards to its window (and that window's
// owners); empty when none of them has a topic.
std::string HelpTopicFor(const std::vector<std::string>& objectNames);

}  // namespace qx
