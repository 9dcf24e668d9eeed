/*
 * Turns what an INetBrowser enumerates into a TNetNode tree. TFill walks depth-first: Level
 * enumerates one container, and Add classifies each entry by its remote name as provider,
 * workgroup, computer or share, then descends into containers. FillNetTree runs that walk from the
 * root, sorts every level and puts copies of the local workgroup's members ahead of everything
 * else. NetResourcePath and FolderNode serve the view's on-demand folder lookup.
 */
#include "serverlink/NetTree.h"

#include <algorithm>

#include "textscan/AsciiText.h"

namespace qx {

namespace {

// A browser that reports containers inside themselves must not fill forever.
constexpr int MaxDepth = 8;

// Holds the browser and the cancel predicate by reference. It lives only inside one FillNetTree
// call, which owns both.
class TFill {
public:
    TFill(INetBrowser& browser, TResourceType type, const std::function<bool()>& cancelled)
        : browser_(browser), type_(type), cancelled_(cancelled) {}

    // Entries the browser returned are kept even when Enumerate reports the level incomplete, and
    // the note goes after them. When the error is empty, the fixed text is used. A cancelled level
    // returns before adding a note.
    void Level(const TNetResource* container, std::vector<TNetNode>& parent, int depth,
               std::vector<TNetNode>& top) {
        std::vector<TNetResource> entries;
        std::string error;
        const bool complete = browser_.Enumerate(container, type_, entries, error);
        for (const TNetResource& entry : entries) {
            if (Cancelled()) return;
            Add(entry, parent, depth, top);
        }
        if (!complete) {
            TNetNode note;
            note.Text = error.empty() ? std::string("The network could not be browsed") : error;
            parent.push_back(std::move(note));
        }
    }

    bool Cancelled() const { return cancelled_ && cancelled_(); }

private:
    // Names are classified as follows. An empty name, or one equal to the provider name, is a
    // provider. "\\HOST" is a computer with text "HOST". "\\HOST\docs" is a share with text
    // "docs". "\\HOST\docs\sub" has text "docs\sub" and selects as an open folder. Any other name
    // is a workgroup or domain.
    void Add(const TNetResource& entry, std::vector<TNetNode>& parent, int depth,
             std::vector<TNetNode>& top) {
        const std::string& r = entry.RemoteName;
        TNetNode node;
        // rtProvider never descends. rtComputer stops at computers and rtWorkgroup stops at
        // workgroups, so each lists down to its own kind and no further.
        bool enumerate = entry.Container && type_ != TResourceType::rtProvider;
        std::vector<TNetNode>* where = &parent;
        // A provider always goes to the top list, even when it is found deeper, so it sits beside
        // the root's entries.
        if (r.empty() || r == provider_) {
            node.Text = entry.Provider.empty() ? r : entry.Provider;
            node.ImageIndex = node.SelectedIndex = ImgProvider;
            where = &top;
        } else if (r.rfind("\\\\", 0) == 0) {
            const std::string name = r.substr(2);
            const std::size_t slash = name.find('\\');
            if (slash == std::string::npos) {
                node.Text = name;
                node.ImageIndex = node.SelectedIndex = ImgComputer;
                if (type_ == TResourceType::rtComputer) enumerate = false;
            } else {
                node.Text = name.substr(slash + 1);
                node.ImageIndex = ImgShare;
                node.SelectedIndex =
                    node.Text.find('\\') == std::string::npos ? ImgShare : ImgOpenFolder;
                // Printer shares get no expander. Other shares get one, to be filled on expansion.
                node.HasChildren = !entry.Printer;
            }
        } else {
            node.Text = r;
            node.ImageIndex = node.SelectedIndex = ImgWorkgroup;
            if (type_ == TResourceType::rtWorkgroup) enumerate = false;
        }
        where->push_back(std::move(node));
        // A node at MaxDepth (8) is kept, but its level is not read.
        if (!enumerate || depth >= MaxDepth) return;
        // Filled in place: where may grow while the level below is read, so
        // the node is found again by its position.
        const std::size_t index = where->size() - 1;
        std::vector<TNetNode> children;
        Level(&entry, children, depth + 1, top);
        TNetNode& added = (*where)[index];
        // A note counts as a child here, so a container whose level failed still shows an
        // expander. A container that yields nothing shows none.
        if (!children.empty()) added.HasChildren = true;
        for (TNetNode& child : children) added.Children.push_back(std::move(child));
    }

public:
    std::string provider_;

private:
    INetBrowser& browser_;
    TResourceType type_;
    const std::function<bool()>& cancelled_;
};

// Orders case-insensitively first, then bytewise to break ties. For example, "abc" and "ABC" are
// equal when upper-cased, and "ABC" sorts first because 'A' (65) is below 'a' (97).
bool NodeLess(const TNetNode& a, const TNetNode& b) {
    const std::string ua = UpperAscii(a.Text);
    const std::string ub = UpperAscii(b.Text);
    if (ua != ub) return ua < ub;
    return a.Text < b.Text;
}

// Matches the group name exactly, case included, at every depth. A workgroup of that name under
// two providers contributes both member lists.
void CopyMembers(const std::vector<TNetNode>& nodes, const std::string& group,
                 std::vector<TNetNode>& copies) {
    for (const TNetNode& node : nodes) {
        if (node.Text == group) {
            for (const TNetNode& child : node.Children) copies.push_back(child);
        }
        CopyMembers(node.Children, group, copies);
    }
}

}  // namespace

void SortNetNodes(std::vector<TNetNode>& nodes) {
    // A stable sort keeps entries that compare fully equal in the order the browser gave them.
    std::stable_sort(nodes.begin(), nodes.end(), NodeLess);
    for (TNetNode& node : nodes) SortNetNodes(node.Children);
}

TNetTree FillNetTree(INetBrowser& browser, TResourceType type,
                     const std::function<bool()>& cancelled) {
    TNetTree tree;
    TFill fill(browser, type, cancelled);
    fill.provider_ = browser.ProviderName();
    std::vector<TNetNode> top;
    // The root list serves as both parent and top, so providers found at the root and deeper end
    // up in the same list.
    fill.Level(nullptr, top, 0, top);
    // Asked once the network has been read: a browser may learn them there.
    tree.ComputerName = browser.ComputerName();
    tree.LocalWorkgroup = browser.LocalWorkgroup();
    SortNetNodes(top);
    // The local workgroup's members also at the top, before everything else.
    std::vector<TNetNode> copies;
    // The copies are taken after sorting, so they arrive in order. Without a local workgroup, only
    // the sorted tree is returned.
    if (!tree.LocalWorkgroup.empty()) CopyMembers(top, tree.LocalWorkgroup, copies);
    tree.Nodes = std::move(copies);
    for (TNetNode& node : top) tree.Nodes.push_back(std::move(node));
    return tree;
}

std::string NetResourcePath(const std::string& computerText,
                            const std::vector<std::string>& shareAndFolders) {
    // Only the text before the first blank names the computer, so "PC1 main" with {data, a} gives
    // \\PC1\data\a. Text without a blank is used whole.
    std::string path = "\\\\" + computerText.substr(0, computerText.find(' '));
    for (const std::string& part : shareAndFolders) path += "\\" + part;
    return path;
}

// A folder's contents are unknown until it is expanded, so it claims children. ImgShare as its
// image lets ExpandQuery treat it like a share.
TNetNode FolderNode(const std::string& name) {
    TNetNode node;
    node.Text = name;
    node.ImageIndex = ImgShare;
    node.SelectedIndex = ImgOpenFolder;
    node.HasChildren = true;
    return node;
}

}  // namespace qx
