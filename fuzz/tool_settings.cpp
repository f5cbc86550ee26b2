// Tool settings files are read at every switch of the current tool, from a folder the user
// (or anything else) can write: any bytes must either fit the attribute list and be applied,
// or be refused with nothing applied, without crashing, hanging or leaking. The list holds
// an attribute of every kind. A file that was applied saves again, and every gradient it
// gave a picture key carries the picture (a key beyond the container's images fails).
// Seeds reach: cToolAttrs::WriteDocument
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "views/com_tool_attrs.h"

namespace {

// A callout with every kind of user attribute and the fixed ones, a string for the text
// attribute and a lens for the zoom.
constexpr std::string_view cnFuzzTool =
    "~}~\\tool@text\\~<scdx = 250 >~<scdy = 200 >~{initialize}~[tooltext<group>]"
    "~<pencolor=[40,40,120,255];name=user_Pen>~<penwidth=2.5;name=user_Width>"
    "~{shadow <drop=3;effect=SOLID;blur=0;track=SE;fromfill=no;name=user_Shadow>}"
    "~[gradient <gbox=no;animate=no;name=user_Back;kind=LINEAR_Y>]~]"
    "~{shapemerge <kind=TEXTTOOL;parts=[TEXTSHAPE,NUMBERING,ROUTER]>}"
    "~{shapemerge <kind=MAGNLENS;dzoom=200;parts=[LENS]>}"
    "~[foreach<group;type=TEXTSHAPE>]"
    "~{font <face=\"Arial\";size=14;attr=[BOLD];name=user_Font>}~<textspacing=1.5;name=user_Spacing>"
    "~{object <entry;type=TEXTBOX;x=20;y=20;mask=\"Hello\";dx=130;dy=60>}~]"
    "~[foreach<group;type=NUMBERING>]~{object <entry;type=NUMBBOX;x=165;y=15;mask=\"#1\";dx=30;dy=30>}~]"
    "~[foreach<group;type=ROUTER>]~{object <entry;type=ROUTER;x=40;y=180;dx=60;dy=90>}~]"
    "~{draw_string <entry;x=10;y=40;text=\"Sample\">}"
    "~]~\\\\";

std::unique_ptr<rSkinSingleRoot> fuzz_tool() {
  auto root = tool_root_create(TOOL_TEXT, 0);
  cMemoryFlow text = cMemoryFlow::CreateOnMemory(cnFuzzTool.data(), int64_t(cnFuzzTool.size()));
  if (!root || !text.Open() || !root->LoadFromFlow(&text)) std::abort();
  return root;
}

// The list of every kind over the tool.
void collect_every_kind(cToolAttrs& attrs, rSkinSingleRoot* root) {
  attrs.Collect(root);
  attrs.Add(ATTR_TEXT, "Annotation Text", false, find_tool_entry(root, DK_STRING, ROLE_NONE, false));
  attrs.Add(ATTR_MG_ZOOM, "Magnifier Zoom", false, find_tool_entry(root, DK_LENS_MERGE, ROLE_NONE, false));
  bool kinds[15] = {};
  for (rToolAttr* attr = attrs.FirstAttr(); attr; attr = attrs.NextAttr(attr)) kinds[attr->mKind] = true;
  for (int kind = 1; kind <= 14; ++kind)
    if (!kinds[kind]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  std::unique_ptr<rSkinSingleRoot> root = fuzz_tool();
  cToolAttrs attrs("", "/tools/Fuzz.VectorCalloutTool");
  collect_every_kind(attrs, root.get());
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!input.Open()) return 0;
  if (!attrs.LoadFromFlow(&input, root.get(), false)) return 0;

  rDrawEntry* gradient_entry = entry_find_by_name(root->List(), "user_Back");
  const rGradient* gradient = gradient_of_entry(gradient_entry) ? gradient_of_entry(gradient_entry)->Gradient() : nullptr;
  if (gradient && gradient->refn > 0 && !gradient->bitmap_cache) std::abort();
  if (gradient && gradient->file_loading) std::abort();

  cMemoryFlow output;
  if (!output.Rewrite() || !attrs.SaveToFlow(&output)) std::abort();  // what was applied saves
  return 0;
}
