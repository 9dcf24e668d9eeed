// What the remote node dialog's answer does to the server connections' node
// names, and which computer names an operator may type.
#pragma once

#include <string>
#include <string_view>

namespace qx {

// The dialog's answers.
enum TNodeChoice : int { ncCancelled = -1, ncLocal = 0, ncRemote = 1, ncDoNothing = 2 };

struct TNodeNames {
    std::string Setup;
    std::string Decode;
    std::string Rtu;
    std::string ZOViz;
};

// Local empties all four names, Remote sets all four to computer, anything
// else leaves them. True when the setup node now differs from before, letter
// case ignored: the connections must be made again.
bool ApplyNodeChoice(TNodeNames& nodes, int choice, const std::string& computer);

// A host name (letters, digits and hyphens in dot-separated labels of at
// most 63, 253 in all, no label starting or ending with a hyphen), an IPv4
// address or an IPv6 address (optionally in brackets).
bool IsValidNodeName(std::string_view name);

// The node name an operator typed: blanks around it and the brackets of an
// IPv6 address dropped. False, leaving node alone, when it is not valid.
bool ParseNodeName(std::string_view input, std::string& node);

}  // namespace qx
