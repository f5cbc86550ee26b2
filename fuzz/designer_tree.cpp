// The designer's element tree shows whatever tool file the user opened: any bytes a load of
// each tool kind accepts become the tree's model, every row is made and asked for its
// caption, tick and children, every entry for its page class, page heading and heading
// buttons, and the change notification's steps run for every entry under the root's lock,
// as the window runs them after an edit. Nothing crashes or hangs, and the root is left
// unlocked for the next pass.
// Seeds reach: document_change_apply cElementTreeModel::MakeChildren element_node_caption
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "designer/model/com_designer_rules.h"
#include "designer/model/com_element_tree_rules.h"
#include "designer/pages/property_pages.h"
#include "designer/window/com_element_tree_model.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_tool_file.h"

namespace {

// Rows are asked for at most this many times per input, so that a huge tool stays quick.
constexpr int32_t cnMostRows = 20000;

// Every row below the index, depth first: its texts, tick and image asked; for an entry its
// page and heading worked out and the notification's steps run.
void walk(cElementTreeModel& model, const QModelIndex& parent, rSkinSingleRoot& root, int32_t& rows) {
  const int count = model.rowCount(parent);
  for (int row = 0; row < count && rows < cnMostRows; ++row, ++rows) {
    const QModelIndex index = model.index(row, 0, parent);
    rTreeNodeData* node = cElementTreeModel::Node(index);
    if (!node || model.parent(index) != parent) std::abort();
    (void)model.data(index, Qt::DisplayRole);
    (void)model.data(index, Qt::CheckStateRole);
    (void)model.hasChildren(index);
    if (rDrawEntry* entry = node->entry) {
      (void)property_page_class(entry->kind, entry->role);
      (void)element_page_heading(entry->kind, entry->role);
      rHeadingNode heading{.exists = true,
                           .first = node->list && node->list->FirstEntry() == entry,
                           .has_next = entry->Next() != nullptr,
                           .modifier = element_modifier(root.list_id, entry->kind)};
      (void)heading_buttons(heading);
      const uint16_t plan = document_change_plan(true, true, true, entry->kind, entry->role);
      root.Lock();
      document_change_apply(plan, &root, node->list, entry);
      root.Unlock();
    }
    walk(model, index, root, rows);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<rSkinSingleRoot> root = zef_fuzz::tool_root_of(data, size);
  if (!root) return 0;
  {
    cElementTreeModel model(root.get());
    int32_t rows = 0;
    walk(model, {}, *root, rows);
    // The rows made again from the lists, as after an insert or a removal.
    model.Refill({});
    if (model.rowCount() != root->ListCount()) std::abort();
  }
  // Unlocked: another thread takes the root's lock at once.
  std::thread other([&] {
    root->Lock();
    root->Unlock();
  });
  other.join();
  return 0;
}
