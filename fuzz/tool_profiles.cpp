// The tools', shadow and numbering profiles files are read at every start from the data
// folder and the program folder, whatever they hold. The input: a tool byte, a role byte (user or factory list),
// then the file's bytes. A read may not crash or hang; a user list always starts
// "<Default>" and "<Last>" of the tool's kind, each holding a record, and a factory list
// "<Default>"; what the list holds writes, and reads back into a list of the same names.
// Every shadow read is drawn by the shadow dialog's preview at 96 x 96, over a picture and
// over the shape tool's rectangle, whatever radius, offset or outline width it holds.
// Seeds reach: cProfiles::Write
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "capture/records/com_profiles.h"
#include "capture/records/com_shape_attr.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/zef_base_startup.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/kit/com_shadow_preview.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

std::string names_of(const cProfiles& list) {
  std::string names;
  for (const rToolProfile* item = list.FirstRecord(); item; item = list.NextRecord(item))
    names += item->name + '\n';
  return names;
}

// The preview of every shadow in the list, in a view of 96 x 96.
void draw_shadows(const cProfiles& list) {
  constexpr int32_t side = 96;
  static cBitmap view(side, side, bmf_32BGRA);
  static cBitmap picture(40, 30, bmf_32BGRA);
  static cSurfaceBitmap target;
  static cRendererSurface rs;
  static const std::unique_ptr<rTShapeAttr> shape = rTShapeAttr::Create();
  static const bool ready = view.Allocate(side, side) && picture.Allocate(0, 0) && target.Bind(&view, true) &&
                            rs.Attach(&target);
  if (!ready) fault();
  for (const rToolProfile* item = list.FirstRecord(); item; item = list.NextRecord(item)) {
    const rShadowAttr* shadow = item->Record<rShadowAttr>();
    if (!shadow) continue;
    draw_shadow_preview(rs, side, side, *shadow, &picture, nullptr);
    draw_shadow_preview(rs, side, side, *shadow, nullptr, shape.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    framework_startup();
    return true;
  }();
  (void)started;
  if (size < 2) return 0;
  const uint8_t tool = data[0] % 7;
  const uint8_t role = data[1] % 2 == 0 ? TOOL_PROFILES_USER : TOOL_PROFILES_FACTORY;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const uint8_t kind = tool_profiles_kind(tool).kind;

  cProfiles list;
  tool_profiles_read(bytes, tool, role, list);
  const rToolProfile* first = list.RecordAt(1);
  if (!first || first->name != "<Default>" || first->kind != kind || !first->HoldsRecord()) fault();
  if (role == TOOL_PROFILES_USER) {
    const rToolProfile* second = list.RecordAt(2);
    if (!second || !same_key(second->name, "<Last>") || second->kind != kind || !second->HoldsRecord()) fault();
  }

  // Written and read again, a user list keeps its names (entries without a record are not
  // written, and none is read without one).
  if (role == TOOL_PROFILES_USER) {
    const std::string text = profiles_file_text(tool_profiles_kind(tool).file, list);
    cProfiles back;
    if (!tool_profiles_read(text, tool, role, back)) fault();
    if (names_of(back) != names_of(list)) fault();
  }
  draw_shadows(list);
  return 0;
}
