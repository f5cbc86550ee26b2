// A skin file is whatever the user picks: the reader ends on any bytes, a skin it answers
// names a skin of its own (not "Default", not blank), holds only plain colours or unset,
// and writes a document that reads back to the same skin.
// Seeds reach: skin_file_text cSkinList::Add
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/scenes/qln_skin_file.h"
#include "framework/zef_base_startup.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

}  // namespace

// The reader opens the document through the encoding registry, which start-up fills.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rSkin skin("Kept");
  if (!skin_file_read(bytes, skin)) {
    if (skin.name != "Kept") fault();
    return 0;
  }
  if (skin.name.empty() || skin.name == "Default") fault();
  for (const auto& component : skin.colors)
    for (const auto& state : component)
      for (uint32_t color : state)
        if (color != cnSkinColorUnset && color > 0xFFFFFFu) fault();
  rSkin again;
  if (!skin_file_read(skin_file_text(skin), again) || again.name != skin.name || again.colors != skin.colors) fault();
  cSkinList list;
  if (list.Add(skin) != 1 || list.Add(skin) != -1 || list.Find(skin.name) != 1) fault();
  return 0;
}
