/*
 * Applies the remote-node dialog's answer to the four server node names and checks names an
 * operator types. ParseNodeName trims the input, validates it with IsValidNodeName and strips the
 * brackets of an IPv6 address.
 */
#include "serverlink/NodeChoice.h"

#include <arpa/inet.h>

#include "textscan/AsciiText.h"

namespace qx {

// ncCancelled, ncDoNothing and any other value return false without touching the names. Only Setup
// is compared, ignoring case. For example, switching from "Host1" to remote "HOST1" returns false,
// although the other three names may have changed.
bool ApplyNodeChoice(TNodeNames& nodes, int choice, const std::string& computer) {
    const std::string before = nodes.Setup;
    switch (choice) {
        case ncLocal: nodes = {}; break;
        case ncRemote: nodes = {computer, computer, computer, computer}; break;
        default: return false;
    }
    return !SameIgnoringAsciiCase(before, nodes.Setup);
}

namespace {

bool IsLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The 253 limit is checked before a single trailing dot is dropped. "a..b" fails on its empty
// middle label, and "-a.b" fails on its leading hyphen.
bool IsHostName(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    if (name.back() == '.') name.remove_suffix(1);  // fully qualified
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        const std::string_view label = name.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63) return false;
        if (label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!IsLetterOrDigit(c) && c != '-') return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Names over 64 characters are rejected before copying. inet_pton returns 1 only for a complete
// address of the given family, and 16 bytes hold an IPv6 address.
bool IsAddress(std::string_view name, int family) {
    if (name.size() > 64) return false;
    const std::string text(name);
    unsigned char buffer[16];
    return inet_pton(family, text.c_str(), buffer) == 1;
}

}  // namespace

bool IsValidNodeName(std::string_view name) {
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        return IsAddress(name.substr(1, name.size() - 2), AF_INET6);
    if (IsAddress(name, AF_INET6) || IsAddress(name, AF_INET)) return true;
    // All digits and dots but not an address (999.1.1.1) is no host name either.
    bool numeric = !name.empty();
    for (char c : name) numeric = numeric && ((c >= '0' && c <= '9') || c == '.');
    return !numeric && IsHostName(name);
}

bool ParseNodeName(std::string_view input, std::string& node) {
    std::string_view name = TrimBlanks(input);
    if (!IsValidNodeName(name)) return false;
    // A valid name starting with '[' also ends with ']', because IsValidNodeName accepts it only
    // in that form.
    if (name.front() == '[') name = name.substr(1, name.size() - 2);
    node = std::string(name);
    return true;
}

}  // namespace qx
