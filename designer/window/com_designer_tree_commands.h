// The element tree's show, copy and paste commands (TFormDesigner's, bodies in
// com_designer_tree_commands.cpp) and their rules without the window: which elements the
// canvas shows ("Select Just This", "Show Just This", "Show This Section", "Show This
// Branch", "Show All", each over the root's show operations), and the copy buffer
// gElementCopyBuffer ("Copy Just This", "Copy Selected"), which "Paste" inserts through the
// window's insert routine with the kind cnPasteKind. Every change holds the root's lock.
//
// The tree's menu never offers copy and paste (their items stay hidden); they are there for
// what calls them.
//
// UI thread only.
#pragma once

#include <cstdint>

class rSkinObject;
struct rTreeNodeData;

enum eShowCommand : uint8_t { SHOW_SELECT_JUST = 0, SHOW_JUST_THIS, SHOW_SECTION, SHOW_BRANCH, SHOW_ALL };

// The command on the root for the node (a list node's list or an entry node's entry); without
// a node only SHOW_ALL does anything. True when it changed the show flag of an entry, which the
// saved tool carries (a list's own flag is not saved). The caller holds the lock.
bool show_command_apply(rSkinObject& root, eShowCommand command, const rTreeNodeData* node);
