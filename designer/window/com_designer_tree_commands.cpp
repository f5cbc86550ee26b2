/*
 * Carries out the element tree's show, copy and paste commands on the open document, starting from
 * the focused node. A show action runs through its click handler into RunShowCommand, which
 * changes the root under its lock and then, with the lock released, refreshes the window and
 * reports whether an entry's flag changed. The copy handlers fill gElementCopyBuffer under the
 * same lock, and paste hands over to InsertElement once that buffer holds something.
 */
#include "designer/window/com_designer_tree_commands.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_document_slot.h"
#include "designer/window/com_element_tree_model.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "views/com_tool_attrs.h"

namespace {

// The show flag of every entry of the root's lists, groups descended into, in list order.
void collect_show_flags(const cDrawEntries* list, std::vector<uint8_t>& flags) {
  // A group's own flag comes before those of its members: entry A, group G holding B, then C give
  // A, G, B, C. A null list adds nothing.
  for (const rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    flags.push_back(entry->show);
    // Lists nest at most cnMaxGroupDepth deep: the recursion is bounded.
    if (const cDrawEntries* group = entry->Group()) collect_show_flags(group, flags);
  }
}

// Two results can be compared by position only while no entry is added, removed or moved between
// them.
std::vector<uint8_t> show_flags(rSkinObject& root) {
  std::vector<uint8_t> flags;
  for (cDrawEntries* list = root.FirstList(); list; list = root.NextList()) collect_show_flags(list, flags);
  return flags;
}

void apply_command(rSkinObject& root, eShowCommand command, const rTreeNodeData* node) {
  // Handled before the node is looked at, as this command works without one.
  if (command == SHOW_ALL) return root.ShowAll();
  if (!node) return;
  // At most one of the two pointers is set, chosen by the node's type; a node that yields neither
  // leaves the root unchanged.
  const rDrawEntry* entry = node->type == NODE_ENTRY ? node->entry : nullptr;
  const cDrawEntries* list = node->type == NODE_LIST ? node->branch : nullptr;
  if (!entry && !list) return;
  switch (command) {
    case SHOW_SELECT_JUST:
      return entry ? root.SelectOnly(entry) : root.SelectOnly(list);
    case SHOW_JUST_THIS:
      // Defined for entries only: on a list node this command and the section command do nothing.
      if (entry) root.ShowJustThis(entry);
      return;
    case SHOW_SECTION:
      if (entry) root.ShowSection(entry);
      return;
    case SHOW_BRANCH:
      return entry ? root.ShowBranch(entry) : root.ShowBranch(list);
    default:
      return;
  }
}

}  // namespace

bool show_command_apply(rSkinObject& root, eShowCommand command, const rTreeNodeData* node) {
  // The flags are compared instead of assuming a change: 1, 0, 1 becoming 1, 1, 1 gives true,
  // while a repeated command that leaves 1, 1, 1 gives false.
  const std::vector<uint8_t> before = show_flags(root);
  apply_command(root, command, node);
  return show_flags(root) != before;
}

// ---- TFormDesigner: the commands ----

void TFormDesigner::BindTreeCommands() {
  const std::pair<const char*, void (TFormDesigner::*)()> show[] = {
      {"rclkSelectJust", &TFormDesigner::ShowOneClick},   {"rclkShowJust", &TFormDesigner::JustThisClick},
      {"rclkShowSection", &TFormDesigner::ThisSectClick}, {"rclkShowBranch", &TFormDesigner::ThisBranchClick},
      {"rclkShowAll", &TFormDesigner::ShowAllClick},
  };
  // The handler is captured by value because the table is gone when this method returns.
  for (const auto& [name, handler] : show) BindCommand(name, [this, handler = handler] { (this->*handler)(); });
  // Offered by no menu: the tree's menu hides them whenever it opens (TreeContextPopup).
  const std::pair<const char*, const char*> hidden[] = {
      {"rclkCopyThis", "Copy Just This"}, {"rclkCopySel", "Copy Selected"}, {"rclkPaste", "Paste"}};
  // Matched to the table above by index, so both must keep the same order and length.
  const std::pair<const char*, void (TFormDesigner::*)()> copy[] = {
      {"rclkCopyThis", &TFormDesigner::CopyThisClick},
      {"rclkCopySel", &TFormDesigner::CopySelClick},
      {"rclkPaste", &TFormDesigner::PasteClick},
  };
  for (size_t i = 0; i < std::size(hidden); ++i) {
    QAction* item = mPopupRClk->addAction(QString::fromLatin1(hidden[i].second));
    item->setObjectName(QString::fromLatin1(hidden[i].first));
    item->setVisible(false);
    const auto handler = copy[i].second;
    connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }
}

void TFormDesigner::RunShowCommand(uint8_t command) {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  rTreeNodeData* node = FocusedNode();
  // Every command but "Show All" acts on the focused node.
  if (!root || (!node && command != SHOW_ALL)) return;
  bool edited = false;
  {
    // The inner block ends the lock before the window is refreshed below.
    const cToolRootLock hold(root.get());
    edited = show_command_apply(*root, eShowCommand(command), node);
  }
  RepaintElementTree();
  UpdateAddToLibraryOffers();
  // Called with false too, since a list's own flag can change without showing up in the
  // comparison.
  ShowFlagsChanged(edited);
}

void TFormDesigner::ShowOneClick() { RunShowCommand(SHOW_SELECT_JUST); }
void TFormDesigner::JustThisClick() { RunShowCommand(SHOW_JUST_THIS); }
void TFormDesigner::ThisSectClick() { RunShowCommand(SHOW_SECTION); }
void TFormDesigner::ThisBranchClick() { RunShowCommand(SHOW_BRANCH); }
void TFormDesigner::ShowAllClick() { RunShowCommand(SHOW_ALL); }

void TFormDesigner::CopyThisClick() {
  rTreeNodeData* node = FocusedNode();
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root || !node || node->type != NODE_ENTRY || !node->list) return;
  const cToolRootLock hold(root.get());
  // Rows count from 0 but this argument from 1, so row 0 is passed as 1; that leaves 0 free for
  // the selected elements in CopySelClick.
  gElementCopyBuffer = copy_buffer_make(*root, *node->list, node->row + 1);
}

void TFormDesigner::CopySelClick() {
  rTreeNodeData* node = FocusedNode();
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  // The focused entry is needed even here, because its list is the one copied from.
  if (!root || !node || node->type != NODE_ENTRY || !node->list) return;
  const cToolRootLock hold(root.get());
  gElementCopyBuffer = copy_buffer_make(*root, *node->list, 0);
}

void TFormDesigner::PasteClick() {
  rTreeNodeData* node = FocusedNode();
  if (!node || !gElementCopyBuffer || gElementCopyBuffer->Count() == 0) return;
  if (node->type == NODE_ENTRY) {
    if (!node->list || !node->entry) return;
    // Passes the focused entry and its list as the place; the call at the end passes no entry and
    // the node's branch instead.
    InsertElement(node, node->entry, {}, {}, 0, cnPasteKind, 1, node->list);
    return;
  }
  // Into the branch: noted as the branch's own insert.
  mPendingInsert.Prepare();
  InsertElement(node, nullptr, {}, {}, 0, cnPasteKind, 0, node->branch);
}
