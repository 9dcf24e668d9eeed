// The network tree as data: what a fill finds, in the shape the tree view
// shows it. Built on the tree's worker thread, handed to the main thread
// whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serverlink/NetBrowser.h"

namespace qx {

// Image indexes of the node kinds.
inline constexpr int ImgProvider = 0;
inline constexpr int ImgWorkgroup = 1;
inline constexpr int ImgComputer = 2;
inline constexpr int ImgShare = 3;
inline constexpr int ImgOpenFolder = 4;
// A note in place of nodes (the network cannot be browsed); no image.
inline constexpr int ImgNone = -1;

struct TNetNode {
    std::string Text;
    int ImageIndex = ImgNone;
    int SelectedIndex = ImgNone;
    // The node can be expanded (its level is read when it is).
    bool HasChildren = false;
    std::vector<TNetNode> Children;
};

struct TNetTree {
    std::vector<TNetNode> Nodes;
    std::string ComputerName;
    std::string LocalWorkgroup;
};

// Fills a tree from a browser: every level from the root down as far as the
// resource type goes, sorted, with copies of the local workgroup's members
// at the top. A level that cannot be read leaves a note node with the reason
// under its parent (at the top for the root). cancelled is asked between
// entries; a cancelled fill returns what it found.
TNetTree FillNetTree(INetBrowser& browser, TResourceType type,
                     const std::function<bool()>& cancelled = {});

// Sorts the nodes and every level below them alphabetically (letter case
// ignored first, then as written).
void SortNetNodes(std::vector<TNetNode>& nodes);

// The path of a share or folder from its node up to its computer: the texts
// from the share down to the node (first to last), joined with "\", after
// "\\" and the computer's text up to its first blank.
std::string NetResourcePath(const std::string& computerText,
                            const std::vector<std::string>& shareAndFolders);

// The node for a folder found inside a share or folder.
TNetNode FolderNode(const std::string& name);

}  // namespace qx
