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

bool show_command_apply(rSkinObject& root, eShowCommand command, const rTreeNodeData* node) {
  if (command == SHOW_ALL) {
    root.ShowAll();
    return true;
  }
  if (!node) return false;
  const rDrawEntry* entry = node->type == NODE_ENTRY ? node->entry : nullptr;
  const cDrawEntries* list = node->type == NODE_LIST ? node->branch : nullptr;
  if (!entry && !list) return false;
  switch (command) {
    case SHOW_SELECT_JUST:
      entry ? root.SelectOnly(entry) : root.SelectOnly(list);
      return true;
    case SHOW_JUST_THIS:
      if (!entry) return false;
      root.ShowJustThis(entry);
      return true;
    case SHOW_SECTION:
      if (!entry) return false;
      root.ShowSection(entry);
      return true;
    case SHOW_BRANCH:
      entry ? root.ShowBranch(entry) : root.ShowBranch(list);
      return true;
    default:
      return false;
  }
}

// ---- TFormDesigner: the commands ----

void TFormDesigner::BindTreeCommands() {
  const std::pair<const char*, void (TFormDesigner::*)()> show[] = {
      {"rclkSelectJust", &TFormDesigner::ShowOneClick},   {"rclkShowJust", &TFormDesigner::JustThisClick},
      {"rclkShowSection", &TFormDesigner::ThisSectClick}, {"rclkShowBranch", &TFormDesigner::ThisBranchClick},
      {"rclkShowAll", &TFormDesigner::ShowAllClick},
  };
  for (const auto& [name, handler] : show) BindCommand(name, [this, handler = handler] { (this->*handler)(); });
  // Offered by no menu: the tree's menu hides them whenever it opens (TreeContextPopup).
  const std::pair<const char*, const char*> hidden[] = {
      {"rclkCopyThis", "Copy Just This"}, {"rclkCopySel", "Copy Selected"}, {"rclkPaste", "Paste"}};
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
  {
    const cToolRootLock hold(root.get());
    show_command_apply(*root, eShowCommand(command), node);
  }
  RepaintElementTree();
  UpdateAddToLibraryOffers();
  if (mDesignScene) mDesignScene->Invalidate(true, 0, 0);
  RedrawOverlay();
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
  gElementCopyBuffer = copy_buffer_make(*root, *node->list, node->row + 1);
}

void TFormDesigner::CopySelClick() {
  rTreeNodeData* node = FocusedNode();
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root || !node || node->type != NODE_ENTRY || !node->list) return;
  const cToolRootLock hold(root.get());
  gElementCopyBuffer = copy_buffer_make(*root, *node->list, 0);
}

void TFormDesigner::PasteClick() {
  rTreeNodeData* node = FocusedNode();
  if (!node || !gElementCopyBuffer || gElementCopyBuffer->Count() == 0) return;
  if (node->type == NODE_ENTRY) {
    if (!node->list || !node->entry) return;
    InsertElement(node, node->entry, {}, {}, 0, cnPasteKind, 1, node->list);
    return;
  }
  // Into the branch: noted as the branch's own insert.
  mPendingInsert.Prepare();
  InsertElement(node, nullptr, {}, {}, 0, cnPasteKind, 0, node->branch);
}
