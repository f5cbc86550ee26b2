/*
 * Keeps the registered views and the list of thumbnail items, and fills the list from the files a
 * view's mask matches. thumb_list_files splits the expanded mask into folder and pattern, and
 * list_entry appends each matching file. Items point back to their view, so a view must outlive
 * its items. Appending does not sort; Sort is a separate step.
 */
#include "tools/browser/com_thumb_list.h"

#include <algorithm>

#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file_dir.h"

rThumbView* cThumbViews::Add(std::string_view mask, std::string_view signature, uint8_t kind, tThumbPainter painter) {
  auto view = std::make_unique<rThumbView>();
  view->kind = kind;
  view->mask = std::string(mask);
  view->signature = std::string(signature);
  view->painter = std::move(painter);
  mViews.push_back(std::move(view));
  return mViews.back().get();
}

// Case and outer blanks do not count. Add accepts a mask twice, and the first view added is then
// the one found.
const rThumbView* cThumbViews::FindByMask(std::string_view mask) const {
  const std::string key = upper_trimmed(trim(mask));
  for (const auto& view : mViews)
    if (upper_trimmed(trim(view->mask)) == key) return view.get();
  return nullptr;
}

rThumbItem* cThumbList::Item(int32_t index) const {
  return index >= 1 && index <= Count() ? mItems[size_t(index - 1)].get() : nullptr;
}

rThumbItem* cThumbList::Append(const rThumbView* view, std::string_view file_name) {
  auto item = std::make_unique<rThumbItem>();
  item->view = view;
  item->kind = view ? view->kind : 0;
  item->file_name = std::string(file_name);
  const cFileName name(file_name);
  item->caption = name.Name();
  // Taken before the push, so the first item gets 1, the position Item() expects.
  item->index = Count() + 1;
  mItems.push_back(std::move(item));
  return mItems.back().get();
}

rThumbItem* cThumbList::FindByFileName(std::string_view file_name) const {
  const std::string key = upper_trimmed(trim(file_name));
  for (const auto& item : mItems)
    if (upper_trimmed(trim(item->file_name)) == key) return item.get();
  return nullptr;
}

// Equal captions keep their order of appending. Only the owning pointers move, so item addresses
// held elsewhere stay valid, but every index must be renumbered to match its new position.
void cThumbList::Sort(uint32_t flags) {
  std::stable_sort(mItems.begin(), mItems.end(), [flags](const auto& a, const auto& b) {
    return chars_compare(a->caption, b->caption, flags & TEXT_IGNORE_CASE) < 0;
  });
  for (size_t i = 0; i < mItems.size(); ++i) mItems[i]->index = int32_t(i + 1);
}

namespace {

struct rFileListing {
  const rThumbView* view = nullptr;
  cThumbList* list = nullptr;
  std::string folder;  // as a scan of the mask expands it
  std::string mask;
  std::string name;    // scratch for the full name
  int32_t added = 0;
};

bool list_entry(void* context, std::string_view name, eWalkEntry kind, uint64_t) {
  auto& listing = *static_cast<rFileListing*>(context);
  if (kind == WALK_FOLDER || !dir_mask_match(listing.mask, name)) return true;
  // The folder and name are joined with no separator added, so the folder must already end in one.
  // The scratch string can be reused because Append copies it.
  listing.name.assign(listing.folder).append(name);
  listing.list->Append(listing.view, listing.name);
  ++listing.added;
  return true;
}

}  // namespace

// Answers the number of files appended by this call, not the list's length; an empty mask, a
// failed expansion or a failed listing answers 0.
int32_t thumb_list_files(const rThumbView& view, cThumbList& list) {
  // The names and kinds the folder's listing gives are all a reload needs: no stat an entry.
  if (trim(view.mask).empty()) return 0;
  cFileName expanded(view.mask);
  expanded.Expand();
  if (expanded.LastError() != errNone) return 0;
  rFileListing listing;
  listing.view = &view;
  listing.list = &list;
  listing.folder = expanded.FullPath();
  listing.mask = expanded.NameWithExtension();
  if (listing.mask.empty() || !dir_list(listing.folder, list_entry, &listing)) return 0;
  return listing.added;
}
