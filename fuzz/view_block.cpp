// Compositions carry their placed tools as blocks, and compositions come from anywhere: any
// bytes read as the block of any kind of tool must give a root that the view of that kind
// takes, or nothing, without crashing, hanging or leaking. The first byte picks the kind
// (its header, kind byte and subtype, and its view); the rest is the block. A root the view
// took is its tool, and saves into a block again.
// Seeds reach: cSaveSkin::Save rObjString::Write
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/zef_base_startup.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

struct rBlockKind {
  uint8_t kind;
  uint8_t subtype;
};

constexpr rBlockKind cnBlockKinds[] = {
    {TOOL_TEXT, 0},
    {TOOL_MAGNIFIER, 0},
    {TOOL_TYPE, TYPE_TOOL_LINE},
    {TOOL_TYPE, TYPE_TOOL_ELLIPSE},
    {TOOL_TYPE, TYPE_TOOL_RECTANGLE},
    {TOOL_TYPE, TYPE_TOOL_SHAPE},
    {TOOL_TYPE, TYPE_TOOL_TEXT},
};

std::unique_ptr<cViewTool> view_for(const rBlockKind& kind) {
  if (kind.kind == TOOL_TEXT) return std::make_unique<cViewCallout>(nullptr);
  if (kind.kind == TOOL_MAGNIFIER) return std::make_unique<cViewMagnifier>(nullptr);
  if (kind.subtype == TYPE_TOOL_SHAPE) return std::make_unique<cViewShape>(nullptr);
  if (kind.subtype == TYPE_TOOL_TEXT) return std::make_unique<cViewText>(nullptr);
  return std::make_unique<cViewSingle>(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  if (size < 1 || size - 1 > size_t(INT32_MAX)) return 0;
  const rBlockKind& kind = cnBlockKinds[data[0] % std::size(cnBlockKinds)];
  std::unique_ptr<cViewTool> view = view_for(kind);
  std::unique_ptr<rSkinSingleRoot> root = view->LoadToolFromBlock(
      data + 1, int32_t(size - 1), tool_file_header(kind.kind, kind.subtype), kind.kind, kind.subtype);
  if (!root) {
    if (view->Tool()) std::abort();  // a refused root leaves the view without one
    return 0;
  }
  if (view->Tool() != root.get()) std::abort();
  const void* block = nullptr;
  int32_t block_size = 0;
  if (!view->SaveToolToBlock(block, block_size) || block != view->Block() || block_size <= 0) std::abort();
  view->ClearBlock();
  return 0;
}
