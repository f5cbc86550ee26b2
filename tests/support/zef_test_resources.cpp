/*
 * Moves bytes between disk, memory and the resource registry: one function loads files and
 * registers them, and the class removes a registered entry for its lifetime, keeping the data
 * pointer and size for putting it back.
 */
#include "support/zef_test_resources.h"

#include <deque>
#include <filesystem>

#include "framework/core/zef_base_lists.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace zef_test {

int register_source_files(const std::string& folder, const std::string& prefix) {
  // The registry keeps pointers to the data, so the bytes never move or go.
  static std::deque<std::string> kept;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(source_file(folder))) {
    const std::string name = entry.path().filename().string();
    // An empty prefix matches at position 0 of any name, so every regular file then passes.
    if (!entry.is_regular_file() || name.rfind(prefix, 0) != 0) continue;
    kept.push_back(read_file(entry.path().string()));
    resource_add("..\\" + name, kept.back().data(), int64_t(kept.back().size()));
    ++count;
  }
  return count;
}

cHiddenResource::cHiddenResource(std::string_view name) : mName(name) {
  cResources* registry = resource_registry();
  rResource* item = resource_find(name);
  if (registry == nullptr || item == nullptr) return;
  mData = item->data;
  mSize = item->size;
  registry->Delete(registry->IndexOf(item), 1);
}

cHiddenResource::~cHiddenResource() {
  // A null mData means the constructor removed nothing, so nothing is put back.
  if (mData != nullptr) resource_add(mName, mData, mSize);
}

}  // namespace zef_test
