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
#include <memory>

class cDrawEntries;
class rSkinObject;
struct rDrawEntry;
struct rTreeNodeData;

// The kind the insert routine reads as "the copy buffer's entries".
inline constexpr uint8_t cnPasteKind = 63;

enum eShowCommand : uint8_t { SHOW_SELECT_JUST = 0, SHOW_JUST_THIS, SHOW_SECTION, SHOW_BRANCH, SHOW_ALL };

// The command on the root for the node (a list node's list or an entry node's entry); without
// a node only SHOW_ALL does anything. False when nothing was done. The caller holds the lock.
bool show_command_apply(rSkinObject& root, eShowCommand command, const rTreeNodeData* node);

// A new copy buffer: a deep copy of the entry at the position (from 1) of the list, or, with
// position 0, of every entry of the list whose show flag is set, in order; an empty buffer
// when there is no such entry. Null only when a copy could not be made. The caller holds the
// root's lock.
std::unique_ptr<cDrawEntries> copy_buffer_make(rSkinObject& root, cDrawEntries& list, int32_t position);

// Inserts deep copies of every entry of the buffer into the list before the index (from 1;
// beyond the count: at the end); the buffer stays as it is. The first copy; null when the
// buffer is empty or the copy failed. The caller holds the root's lock.
rDrawEntry* copy_buffer_insert(rSkinObject& root, const cDrawEntries& buffer, cDrawEntries& list, int32_t index);
