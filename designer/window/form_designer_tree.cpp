// TFormDesigner: the element tree "vtList" of the editor pane's "Tree" tab: its model,
// ticks, selection with the property page below it, the heading tools (move, remove, add,
// modifiers, convert to curves), the insert menu and routine with the deferred insertion
// into a collapsed branch, and the change notification every editor sends.
//
// Every change of a list runs under the root's lock, which the design scene's render
// thread holds for a whole pass; the tree and the canvas are told after it is released.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <agg_path_storage.h>

#include <string>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_menus.h"
#include "designer/canvas/com_design_scenes.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_insert_items.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/property_pages.h"
#include "designer/model/com_document_slot.h"
#include "designer/window/com_designer_browse.h"
#include "designer/window/com_designer_startup.h"
#include "designer/window/com_element_tree_model.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/model/com_skins.h"
#include "framework/render/geometry/zef_path.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

namespace {

// The menu images of the insert menu's captions: add to the branch, insert before.
constexpr int32_t cnImageAddTo = 201;
constexpr int32_t cnImageInsertBefore = 202;

}  // namespace

// ---- set-up ----

void TFormDesigner::BuildTreeMenus() {
  mPopupRClk = findChild<QMenu*>("popupRClk");
  mPopupModifs = findChild<QMenu*>("popupModifs");
  mInsertMenu = mPopupRClk->addMenu(qstring_from_text("Insert"));
  mInsertMenu->setObjectName("rclkInsert");
  menu_popup_track(mInsertMenu);
  QAction* separator = mPopupRClk->addSeparator();
  separator->setObjectName("sepInsert");
  // The show commands are the main window's; they stay disabled until bound.
  AddCommand(mPopupRClk, "rclkSelectJust", "Select Just This", nullptr, 225);
  AddCommand(mPopupRClk, "rclkShowJust", "Show Just This", nullptr, 224);
  AddCommand(mPopupRClk, "rclkShowSection", "Show This Section", nullptr, 223);
  AddCommand(mPopupRClk, "rclkShowBranch", "Show This Branch", nullptr, 222);
  AddCommand(mPopupRClk, "rclkShowAll", "Show All", nullptr, 221);

  mModShape = mPopupModifs->addAction(qstring_from_text("Tool Common Merge Surface"));
  mModShape->setObjectName("modShape");
  mModShape->setCheckable(true);
  for (const char* other : {"Clock Move Surface", "Controls Exposure Surface", "Default Image Surface"})
    mPopupModifs->addAction(qstring_from_text(other))->setVisible(false);
}

void TFormDesigner::BindTree() {
  mTree->setAnimated(true);
  // Long captions scroll rather than lose their ends.
  mTree->setTextElideMode(Qt::ElideNone);
  mTree->header()->setStretchLastSection(false);
  mTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  mTree->setContextMenuPolicy(Qt::CustomContextMenu);
  mTree->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(mTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { TreeContextPopup(at); });
  connect(mTree, &QTreeView::expanded, this, [this](const QModelIndex&) {
    // The deferred insertion's branch has opened.
    if (mPendingInsert.State() == 2) mPendingInsert.Expanded();
  });
  const std::pair<const char*, void (TFormDesigner::*)()> handlers[] = {
      {"Move Item Down", &TFormDesigner::MoveItemDownClick},
      {"Move Item Up", &TFormDesigner::MoveItemUpClick},
      {"Remove Item", &TFormDesigner::RemoveItemClick},
      {"Add Item", &TFormDesigner::AddItemClick},
      {"Item Modifiers", &TFormDesigner::ItemModifiersClick},
      {"Convert To Curves (Path)", &TFormDesigner::ConvertToCurvesClick},
  };
  for (const auto& row : handlers) {
    rToolItem* tool = HeadingTool(row.first);
    auto handler = row.second;
    if (tool) tool->OnClick = [this, handler](TQLNHeading*) { (this->*handler)(); };
  }
}

rToolItem* TFormDesigner::HeadingTool(const std::string& hint) const {
  const auto found = mHeadingTools.find(hint);
  return found == mHeadingTools.end() ? nullptr : found->second;
}

rAppCommons& TFormDesigner::Settings() {
  static rAppCommons fallback;
  return gAppCommons ? *gAppCommons : fallback;
}

int32_t TFormDesigner::Question(const rMessageBoxOptions& options) {
  rMessageBoxOptions placed = options;
  // Centred on the cursor.
  const QPoint at = QCursor::pos();
  placed.position = 6;
  placed.left = at.x() - options.width / 2;
  placed.top = at.y() - options.height / 2;
  placed.owner_form = this;
  return message_box(placed);
}

QIcon TFormDesigner::NodeIcon(const rTreeNodeData& node) const {
  if (node.type == NODE_LIST) return node.branch ? menu_icon(mMenuDraw.get(), cnTreeListImage + node.branch->list_id) : QIcon();
  return node.entry ? menu_icon(mMenuDraw.get(), cnTreeKindImage + node.entry->kind) : QIcon();
}

// ---- showing ----

void TFormDesigner::ShowElementTree() {
  mPanelEditor->show();
  mPanelEditor->toggleViewAction()->setVisible(true);
  mSelectEditor->show();
  ClearPropertyPage();
  ResetSelection();
  mPendingInsert.Drop();
  cElementTreeModel* old = mTreeModel;
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  mTreeModel = root ? new cElementTreeModel(root.get(), this) : nullptr;
  if (mTreeModel) {
    mTreeModel->OnChecked = [this](rTreeNodeData& node, bool on) {
      TreeChecked(node, on, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
    };
    mTreeModel->OnNodesFreed = [this](const rTreeNodeData& node) { ForgetNode(node); };
    mTreeModel->IconOf = [this](const rTreeNodeData& node) { return NodeIcon(node); };
  }
  mTree->setModel(mTreeModel);
  delete old;
  if (mTreeModel) {
    connect(mTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
              if (!mUpdating) TreeSelectionChange(cElementTreeModel::Node(current));
            });
    // A tool's one branch starts open; its groups closed.
    if (mTreeModel->rowCount() == 1) mTree->expand(mTreeModel->index(0, 0));
  }
  ShowHeadingButtons(nullptr);
}

void TFormDesigner::HideElementTree() {
  ClearPropertyPage();
  ResetSelection();
  mPendingInsert.Drop();
  mTree->setModel(nullptr);
  delete mTreeModel;
  mTreeModel = nullptr;
  mPanelEditor->hide();
  mPanelEditor->toggleViewAction()->setVisible(false);
  mSelectEditor->hide();
}

void TFormDesigner::RepaintElementTree() {
  if (mTreeModel) mTreeModel->AllChanged();
}

void TFormDesigner::ForgetNode(const rTreeNodeData& node) {
  std::lock_guard hold(mEditContext.lock);
  if (mEditContext.selected == &node) {
    // Its entry may be going too: the overlay marks nothing until the next selection.
    mEditContext.selected = nullptr;
    mEditContext.element = nullptr;
  }
  if (mEditContext.previous == &node) mEditContext.previous = nullptr;
}

rTreeNodeData* TFormDesigner::FocusedNode() const {
  return mTree && mTree->selectionModel() ? cElementTreeModel::Node(mTree->currentIndex()) : nullptr;
}

void TFormDesigner::FocusNode(rTreeNodeData* node) {
  if (!mTreeModel || !node) return;
  const QModelIndex index = mTreeModel->IndexOf(node);
  mTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  mTree->scrollTo(index);
}

uint8_t TFormDesigner::SelectedElementKind() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  std::lock_guard hold(mEditContext.lock);
  // A selection of another document than the open one names nothing.
  if (!root || mEditContext.root != root.get()) return 0;
  return mEditContext.selected && mEditContext.selected->entry ? mEditContext.selected->entry->kind : 0;
}

// ---- the property page ----

TEditObjBase* TFormDesigner::PropertyPage() const {
  return dynamic_cast<TEditObjBase*>(static_cast<QScrollArea*>(mEditPane)->widget());
}

void TFormDesigner::FlushPropertyPage() {
  if (TEditObjBase* page = PropertyPage()) page->FlushPending();
}

// ---- selection ----

void TFormDesigner::TreeSelectionChange(rTreeNodeData* node) {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  const rDrawEntry* entry = node ? node->entry : nullptr;
  const bool branch = node && node->type == NODE_LIST;
  const ePageClass wanted = !node   ? PAGE_NONE
                            : branch ? property_branch_page_class()
                                     : entry ? property_page_class(entry->kind, entry->role) : PAGE_NONE;
  TEditObjBase* page = PropertyPage();
  if (mForceRebuild || !page || page->PageClass() != wanted || page->Node() != node) {
    ClearPropertyPage();
    page = nullptr;
    if (wanted != PAGE_NONE) {
      std::unique_ptr<TEditObjBase> made = property_page_create(branch ? nullptr : entry, node->list, *this);
      if (made) {
        auto* box = static_cast<QScrollArea*>(mEditPane);
        made->setAutoFillBackground(true);
        // A page keeps the height it was made with: in a lower pane it scrolls instead of
        // squeezing its rows together or cutting the last ones. It still grows with the pane.
        made->setMinimumHeight(made->height());
        box->setWidget(made.get());
        page = made.release();
        auto changed = [this](rSkinObject* r, cDrawEntries* l, rDrawEntry* e) { DocumentChanged(r, l, e); };
        auto preview = [this](rSkinObject* r, cDrawEntries* l, rDrawEntry* e) { PreviewChanged(r, l, e); };
        page->Attach(node, root.get(), branch ? node->branch : node->list, node->entry, changed, preview);
        page->show();
        // Tab goes from the tree on into the page's fields, in their reading order.
        OrderTabStops();
      }
    }
  }
  ShowHeadingButtons(node);
  UpdateAddToLibraryTool();
  bool node_changed = false;
  {
    std::lock_guard hold(mEditContext.lock);
    mEditContext.selected = node;
    mEditContext.SelectElement(node && node->type == NODE_ENTRY ? node->entry : nullptr, root.get(), page);
    if (node != mEditContext.previous) {
      mEditContext.previous = node;
      node_changed = true;
    }
  }
  if (node_changed && node && mTool == DESIGN_TOOL_NONE && mCanvas) {
    // A click in empty space left the canvas without a tool: the new row brings back the
    // one it left (Pan or Zoom, else Edit), and with it the marks.
    const uint8_t previous = mCanvas->PreviousTool();
    SelectTool(previous == DESIGN_TOOL_PAN || previous == DESIGN_TOOL_ZOOM ? previous : DESIGN_TOOL_EDIT, false);
  } else if (node_changed && mTool != DESIGN_TOOL_NONE) {
    RequestOverlayRefresh();
  }
  mForceRebuild = false;
}

void TFormDesigner::ShowHeadingButtons(rTreeNodeData* node) {
  rHeadingNode shown;
  std::string heading;
  TEditObjBase* page = PropertyPage();
  if (node) {
    shown.exists = true;
    shown.branch = node->type == NODE_LIST;
    if (shown.branch) {
      shown.list_empty = !node->branch || !node->branch->FirstEntry();
      std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
      if (root && node->branch) heading = root->BranchCaptions(node->branch->list_id).branch;
    } else if (node->entry) {
      shown.first = node->list && node->list->FirstEntry() == node->entry;
      shown.has_next = node->entry->Next() != nullptr;
      shown.modifier = element_modifier(mKind, node->entry->kind);
      heading = std::string(element_page_heading(node->entry->kind, node->entry->role));
    }
    shown.can_convert = page && page->CanOutline();
  }
  const rHeadingButtons buttons = heading_buttons(shown);
  const std::pair<const char*, bool> states[] = {
      {"Move Item Up", buttons.up},     {"Move Item Down", buttons.down},
      {"Add Item", buttons.add},        {"Remove Item", buttons.remove},
      {"Item Modifiers", buttons.modifiers}, {"Convert To Curves (Path)", buttons.convert},
  };
  for (const auto& [hint, on] : states) {
    rToolItem* tool = HeadingTool(hint);
    if (!tool) continue;
    const bool tree_tool = std::string_view(hint).starts_with("Move");
    if (TQLNHeading* owner = Heading(tree_tool ? "headTree" : "headItem")) owner->SetToolEnabled(tool, on);
  }
  if (TQLNHeading* item = Heading("headItem")) {
    // A node without a heading of its own clears the last one's.
    item->SetCaptionText(heading);
  }
  if (buttons.modifiers && node && node->entry) {
    const bool was = mUpdating;
    mUpdating = true;
    mModShape->setText(qstring_from_text(std::string(modifier_caption(shown.modifier))));
    mModShape->setChecked(node->entry->role == shown.modifier);
    mUpdating = was;
  }
}

// ---- ticking ----

void TFormDesigner::TreeChecked(rTreeNodeData& node, bool on, bool shift) {
  if (mUpdating) return;
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  bool changed = false;
  // An entry's show flag is saved with the tool (a list's own flag is not): a change of it is
  // an edit of the document.
  bool edited = false;
  bool all_below = false;
  {
    cToolRootLock lock(root.get());
    uint8_t& flag = node.type == NODE_LIST ? node.branch->selected : node.entry->show;
    changed = (flag != 0) != on;
    edited = changed && node.type == NODE_ENTRY;
    flag = on ? 1 : 0;
    if (on && shift && node.entry && node.entry->Group()) {
      // Every entry below the group, at any depth (lists nest at most cnMaxGroupDepth).
      std::vector<cDrawEntries*> lists{node.entry->Group()};
      while (!lists.empty()) {
        cDrawEntries* list = lists.back();
        lists.pop_back();
        for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
          if (!entry->show) changed = edited = true;
          entry->show = 1;
          if (entry->Group()) lists.push_back(entry->Group());
        }
      }
      all_below = true;
    }
  }
  if (all_below) RepaintElementTree();
  if (!changed) return;
  UpdateAddToLibraryOffers();
  ShowFlagsChanged(edited);
}

void TFormDesigner::ShowFlagsChanged(bool edited) {
  // The notification redraws too.
  if (edited) return DocumentChanged(nullptr, nullptr, nullptr);
  if (mDesignScene) mDesignScene->Invalidate(true, 0, 0);
  RedrawOverlay();
}

// ---- the change notification ----

void TFormDesigner::DocumentChanged(rSkinObject* root, cDrawEntries* list, rDrawEntry* entry) {
  const uint16_t plan = document_change_plan(root, list, entry, entry ? entry->kind : 0, entry ? entry->role : 0);
  if (plan & cnChangeLockedSteps) {
    // One span under the lock: the design scene may be drawing the merges and paths these
    // steps free and rebind.
    std::shared_ptr<rSkinSingleRoot> current = mDocument.Current();
    rSkinObject* locked = root ? root : current.get();
    cToolRootLock lock(locked);
    document_change_apply(plan, locked, list, entry);
  }
  if ((plan & CHANGE_REPAINT_NODE) && mTreeModel) mTreeModel->NodeChanged(mTree->currentIndex());
  if (plan & CHANGE_REDRAW) {
    if (mDesignScene) {
      mDesignScene->SetWaitLatest(false);
      mDesignScene->Invalidate(true, 0, 0);
    }
    if (mTool != DESIGN_TOOL_NONE) RedrawOverlay();
  }
  mRevertName = mFileName;
  mModified = true;
  UpdateDocumentState(false);
  UpdateRevertItems();
  UpdateAddToLibraryTool();
}

void TFormDesigner::PreviewChanged(rSkinObject*, cDrawEntries*, rDrawEntry*) {
  if (mTool != DESIGN_TOOL_NONE) RedrawOverlay();
}

// ---- the heading tools ----

void TFormDesigner::SwapWithNeighbour(bool down) {
  rTreeNodeData* node = FocusedNode();
  if (!node || node->type != NODE_ENTRY || !node->list || !node->entry || !node->parent) return;
  const int32_t neighbour_row = node->row + (down ? 1 : -1);
  if (neighbour_row < 0 || size_t(neighbour_row) >= node->parent->children.size()) return;
  rTreeNodeData* neighbour = node->parent->children[size_t(neighbour_row)].get();
  {
    std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
    cToolRootLock lock(root.get());
    node->list->SwapEntries(*node->entry, *neighbour->entry);
  }
  // The nodes stay with their places; what a group holds moved with its content.
  rTreeNodeData* parent = node->parent;
  const int32_t row = neighbour->row;
  const QModelIndex parent_index = mTreeModel->IndexOf(parent);
  mTreeModel->Refill(parent_index);
  SetForceRebuild(true);
  FocusNode(parent->children[size_t(row)].get());
  DocumentChanged(nullptr, nullptr, nullptr);
}

void TFormDesigner::MoveItemUpClick() { SwapWithNeighbour(false); }
void TFormDesigner::MoveItemDownClick() { SwapWithNeighbour(true); }

void TFormDesigner::RemoveItemClick() {
  rTreeNodeData* node = FocusedNode();
  if (!node) return;
  const bool branch = node->type == NODE_LIST;
  if (!branch && (!node->list || !node->entry)) return;
  if (!mDontAskDelete) {
    // The caption as it reads, names of any script too, never as mark-up of its own.
    const std::string text =
        "~(p)~<ct=green>" + page_name_markup(page_text(mTree->currentIndex().data().toString())) + "~>";
    // A removal is not undone: Return answers No, as the pages' removals do.
    rMessageBoxOptions question{.kind = 3,
                                .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                .default_result = DLG_RESULT_NO,
                                .dont_show = &mDontAskDelete};
    if (branch) {
      question.title = "Delete Branch ?";
      question.text = "Do you want to delete the content of the current Branch ?" + text;
      question.width = 370, question.height = 220;
    } else if (node->entry->kind == DK_GROUP) {
      question.title = "Delete Section ?";
      question.text = "Do you want to delete the current Section ?" + text;
      question.width = 350, question.height = 200;
    } else {
      question.title = "Delete Item ?";
      question.text = "Do you want to delete the current Item ?" + text;
      question.width = 350, question.height = 200;
    }
    if (Question(question) != DLG_RESULT_YES) return;
  }
  // The page goes first: its pending edit is applied while its entry still exists.
  ClearPropertyPage();
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (branch) {
    {
      cToolRootLock lock(root.get());
      node->branch->Clear();
    }
    mTreeModel->Refill(mTreeModel->IndexOf(node));
    SetForceRebuild(true);
    TreeSelectionChange(node);
    DocumentChanged(nullptr, nullptr, nullptr);
    return;
  }
  rTreeNodeData* parent = node->parent;
  const int32_t row = node->row;
  const int32_t count = int32_t(parent->children.size());
  // The next one, or the previous one for the last of its list.
  const int32_t next_row = row == count - 1 ? row - 1 : row;
  {
    cToolRootLock lock(root.get());
    node->list->Delete(node->list->IndexOf(node->entry), 1);
    // A merge keeps its result until told: the removed entry may have fed one, which would
    // go on drawing its part.
    reset_top_shape_merges(node->list);
  }
  mTreeModel->Refill(mTreeModel->IndexOf(parent));
  rTreeNodeData* next = next_row >= 0 && size_t(next_row) < parent->children.size()
                            ? parent->children[size_t(next_row)].get()
                            : parent;
  SetForceRebuild(true);
  FocusNode(next);
  TreeSelectionChange(next);
  DocumentChanged(nullptr, nullptr, nullptr);
}

void TFormDesigner::AddItemClick() {
  rTreeNodeData* node = FocusedNode();
  if (!node || !node->OwnList()) return;
  PrepareInsertMenu(node->OwnList());
  mInsertMenu->setTitle(qstring_from_text("Add After This"));
  menu_action_picture(mInsertMenu->menuAction(), mMenuDraw.get(), cnImageAddTo);
  for (QAction* action : mPopupRClk->actions()) action->setVisible(action == mInsertMenu->menuAction());
  mInsertMode = 2;
  RunInsertMenu(QCursor::pos());
}

void TFormDesigner::ItemModifiersClick() {
  TQLNHeading* item = Heading("headItem");
  const QPoint at(QCursor::pos().x() - 20, item ? item->mapToGlobal(QPoint(0, item->height())).y() : QCursor::pos().y());
  // The menu's choice is acted on here (its items have no handlers of their own).
  if (RunMenu(*mPopupModifs, at) == mModShape) ModShapeClick();
}

void TFormDesigner::ModShapeClick() {
  if (mUpdating) return;
  rTreeNodeData* node = FocusedNode();
  if (!node || !node->entry) return;
  const int32_t role = merge_surface_toggle(mKind, node->entry->role);
  if (role < 0) return;
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  {
    cToolRootLock lock(root.get());
    node->entry->role = uint8_t(role);
  }
  const bool was = mUpdating;
  mUpdating = true;
  mModShape->setChecked(role != ROLE_NONE);
  mUpdating = was;
  mTreeModel->NodeChanged(mTree->currentIndex());
  DocumentChanged(root.get(), node->list, node->entry);
}

void TFormDesigner::ConvertToCurvesClick() {
  rTreeNodeData* node = FocusedNode();
  if (!node || !node->entry || !node->list) return;
  const uint8_t kind = node->entry->kind;
  if (!(kind == DK_LINE || kind == DK_CIRCLE || kind == DK_RECTANGLE || kind == DK_STRING || kind == DK_SVG ||
        kind == DK_GROUP))
    return;
  TEditObjBase* page = PropertyPage();
  if (!page || !page->CanOutline()) return;
  std::unique_ptr<cPath> outline = build_outline_path(*page, node->entry, node->list);
  // Nothing recorded: the element stays as it is rather than become an empty path.
  if (!outline || outline->Vertices().total_vertices() == 0) return;
  // The page goes before its element does.
  ClearPropertyPage();
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  {
    cToolRootLock lock(root.get());
    rDrawEntry& entry = *node->entry;
    cDrawEntries::FreeEntry(entry);
    entry.kind = DK_PATH;
    entry.role = ROLE_NONE;
    entry.show = 1;
    entry.isok = 1;
    auto* path = new rObjPath;
    entry.value.element = path;
    entry.has_routines = 1;
    path->box.Set(PLACE_ANGLE, "0", root.get(), node->list);
    path_entries_append_vertices(path->Entries(), *outline, nullptr, root.get(), node->list);
  }
  mTreeModel->Refill(mTreeModel->IndexOf(node));
  SetForceRebuild(true);
  TreeSelectionChange(node);
  DocumentChanged(nullptr, nullptr, nullptr);
}

bool TFormDesigner::SelectElementNode(cDrawEntries* list, rDrawEntry* entry) {
  if (!list || !entry || !mTreeModel) return false;
  rTreeNodeData* node = mTreeModel->FindEntry(list, entry);
  if (!node) return false;
  // Also when it is a tab behind the Browse pane, which is not hidden.
  if (!panel_shown(mPanelEditor)) SelectEditorClick();
  mEditorTabs->setCurrentIndex(1);
  // The rows on the way open.
  for (rTreeNodeData* up = node->parent; up; up = up->parent) mTree->expand(mTreeModel->IndexOf(up));
  FocusNode(node);
  return true;
}

// ---- the context menu and the insert menu ----

void TFormDesigner::TreeContextPopup(const QPoint& at) {
  const QModelIndex index = mTree->indexAt(at);
  rTreeNodeData* node = cElementTreeModel::Node(index);
  if (!node) return;
  mTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  const bool branch = node->type == NODE_LIST;
  PrepareInsertMenu(node->OwnList());
  mInsertMenu->setTitle(qstring_from_text(branch ? "Add to This Branch" : "Insert Before This"));
  menu_action_picture(mInsertMenu->menuAction(), mMenuDraw.get(), branch ? cnImageAddTo : cnImageInsertBefore);
  mInsertMode = branch ? 0 : 1;
  for (QAction* action : mPopupRClk->actions()) action->setVisible(true);
  // Copy and paste are never offered here.
  for (const char* name : {"rclkCopyThis", "rclkCopySel", "rclkPaste"})
    if (QAction* item = mPopupRClk->findChild<QAction*>(QString::fromLatin1(name))) item->setVisible(false);
  // The insert submenu only when the list offers something.
  mInsertMenu->menuAction()->setVisible(!mInsertMenu->actions().isEmpty());
  if (QAction* separator = findChild<QAction*>("sepInsert")) separator->setVisible(false);
  const uint8_t kind = node->entry ? node->entry->kind : 0;
  Command("rclkShowJust")->setVisible(node->entry && ((kind >= DK_LINE && kind <= DK_SVG) || kind == DK_OBJECT));
  Command("rclkShowSection")->setVisible(node->entry && (kind == DK_GROUP || node->level >= 2));
  RunInsertMenu(mTree->viewport()->mapToGlobal(at));
}

void TFormDesigner::PrepareInsertMenu(cDrawEntries* list) {
  mInsertMenu->clear();
  const rInsertMenu items = insert_menu_items(list);
  constexpr int32_t submenu_images[INSERT_SUBMENU_COUNT] = {216, 210, 211, 212, 213, 214, 215};
  for (uint8_t submenu = 0; submenu < INSERT_SUBMENU_COUNT; ++submenu) {
    if (!items.SubmenuShown(submenu)) continue;
    const std::string caption = submenu == INSERT_OBJECT ? items.first_caption : std::string(insert_submenu_caption(submenu));
    QMenu* sub = mInsertMenu->addMenu(qstring_from_text(caption));
    menu_popup_track(sub);
    menu_action_picture(sub->menuAction(), mMenuDraw.get(), submenu_images[submenu]);
    for (const rInsertItem* item : items.items) {
      if (item->submenu != submenu) continue;
      // The item's image is its kind's, as in the tree.
      rDrawEntry probe;
      probe.kind = item->kind;
      rTreeNodeData data;
      data.type = NODE_ENTRY;
      data.entry = &probe;
      QAction* action = sub->addAction(NodeIcon(data), qstring_from_text(item->caption));
      // The item's row in the table: RunInsertMenu acts on the choice.
      action->setData(int(item - insert_item_table().data()));
    }
  }
  mInsertMenu->menuAction()->setVisible(!items.Empty());
}

void TFormDesigner::RunInsertMenu(const QPoint& at) {
  QAction* chosen = RunMenu(*mPopupRClk, at);
  if (!chosen || !chosen->data().isValid()) return;
  const int row = chosen->data().toInt();
  if (row >= 0 && size_t(row) < insert_item_table().size()) InsertItemClick(insert_item_table()[size_t(row)]);
}

void TFormDesigner::InsertItemClick(const rInsertItem& item) {
  rTreeNodeData* node = FocusedNode();
  if (!node) return;
  if (mInsertMode == 1 || mInsertMode == 2) {
    if (!node->entry || !node->list) return;
    InsertElement(node, node->entry, {}, {}, item.role, item.kind, mInsertMode, node->list);
    return;
  }
  mPendingInsert.Prepare();
  if (node->type != NODE_LIST) return;
  InsertElement(node, nullptr, {}, {}, item.role, item.kind, 0, node->branch);
}

void TFormDesigner::InsertElement(cDrawEntries* list, uint8_t kind, uint8_t role) {
  // The group pages append to their own list, whose node is the focused one. A closed
  // group is opened first and takes the row on a later tick.
  rTreeNodeData* node = FocusedNode();
  if (node && mTreeModel && node->ChildList() == list && list && list->FirstEntry() &&
      !mTree->isExpanded(mTreeModel->IndexOf(node))) {
    mPendingInsert.Prepare();
    InsertElement(nullptr, nullptr, {}, {}, role, kind, 0, list);
    return;
  }
  // The pick comes from the page's own menu, and the new row's selection replaces that
  // page: the insert runs once the menu's signal has returned, and only while the tool is
  // still unchanged.
  const std::weak_ptr<rSkinSingleRoot> root = mDocument.Current();
  const uint64_t changes = draw_entries_changes();
  QTimer::singleShot(0, this, [this, root, changes, list, kind, role] {
    const std::shared_ptr<rSkinSingleRoot> now = mDocument.Current();
    if (!now || now != root.lock() || draw_entries_changes() != changes) return;
    mPendingInsert.Prepare();
    InsertElement(nullptr, nullptr, {}, {}, role, kind, 0, list);
  });
}

void TFormDesigner::InsertElement(rTreeNodeData* node, rDrawEntry* anchor, const std::string& value,
                                  const std::string& name, uint8_t role, uint8_t kind, uint8_t mode,
                                  cDrawEntries* list) {
  if (!node) node = FocusedNode();
  if (!node || !list || !mTreeModel) return;
  if (mode == 0 && node->ChildList() != list) {
    // Appending to a list whose node is not the focused one (the focus moved while a
    // deferred insert waited): the list's own node takes the row.
    rTreeNodeData* owner = nullptr;
    if (!list->parent) {
      owner = mTreeModel->FindBranch(list);
    } else {
      for (rDrawEntry* entry = list->parent->FirstEntry(); entry && !owner; entry = entry->Next())
        if (entry->Group() == list) owner = mTreeModel->FindEntry(list->parent, entry);
    }
    if (!owner) return;
    node = owner;
  }
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  const QModelIndex index = mTreeModel->IndexOf(node);
  if (mode == 0 && !mTree->isExpanded(index) && list->FirstEntry()) {
    // Opened first; the canvas's tick inserts once the branch shows its rows.
    if (!mPendingInsert.Arm({root.get(), list, anchor, mode, kind, role}, draw_entries_changes())) return;
    const bool animated = mTree->isAnimated();
    mTree->setAnimated(false);
    mTree->expand(index);
    // The toggle animation comes back only now: switched on inside the expanded signal, it
    // would start an animation the tree never prepared, whose next paint crashes.
    mTree->setAnimated(animated);
    return;
  }
  rDrawEntry* entry = nullptr;
  {
    cToolRootLock lock(root.get());
    const int32_t count = list->Count();
    const int32_t at = mode == 1 ? list->IndexOf(anchor) : mode == 2 ? list->IndexOf(anchor) + 1 : count + 1;
    if (mode != 0 && at <= 0) return;
    if (kind == cnPasteKind) {
      // Copies of the copy buffer's entries; the first is the one shown.
      entry = gElementCopyBuffer ? copy_buffer_insert(*root, *gElementCopyBuffer, *list, at) : nullptr;
      if (!entry) return;
    } else {
      entry = static_cast<rDrawEntry*>(at > count ? list->AppendEntry() : list->Insert(at, 1));
      if (!entry) return;
      entry->show = 1;
      entry->kind = kind;
      entry->role = role;
      insert_entry_defaults(*entry, *list, root.get(), {.value = value, .name = name});
    }
  }
  // The rows of the list again, the new one focused.
  rTreeNodeData* parent = mode == 0 ? node : node->parent;
  if (!parent) return;
  mTreeModel->Refill(mTreeModel->IndexOf(parent));
  mTree->expand(mTreeModel->IndexOf(parent));
  rTreeNodeData* made = nullptr;
  for (const auto& row : parent->children)
    if (row->entry == entry) made = row.get();
  const bool was = mUpdating;
  mUpdating = true;
  FocusNode(made);
  mUpdating = was;
  DocumentChanged(root.get(), list, entry);
  SetForceRebuild(true);
  TreeSelectionChange(made);
}

const rDrawEntry* TFormDesigner::FocusedTreeEntry() {
  const rTreeNodeData* node = FocusedNode();
  return node && node->type == NODE_ENTRY ? node->entry : nullptr;
}

void TFormDesigner::InsertTick() {
  if (const rPendingInsert* due = mPendingInsert.Tick(mDocument.Current().get(), draw_entries_changes())) {
    const rPendingInsert insert = *due;
    InsertElement(nullptr, insert.anchor, {}, {}, insert.role, insert.kind, insert.mode, insert.list);
  }
}
