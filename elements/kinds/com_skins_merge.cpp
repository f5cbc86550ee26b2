// The shape-merge element: its caches, drawing, text form and reading.
#include "elements/kinds/com_skins_merge.h"

#include <string>

#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_reader.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_conv_clip.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_path_group.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

rObjShapeMerge::rObjShapeMerge(uint8_t merge_kind, cDrawEntries* owner) : kind(merge_kind), list(owner) {
  ApplyKind();
}

rObjShapeMerge::~rObjShapeMerge() = default;

// Replaces default_roles and leaves parts alone. Changing the kind away from TEXTTOOL does not
// take the roles back.
void rObjShapeMerge::ApplyKind() {
  if (kind == MERGE_TEXTTOOL)
    default_roles = role_bit(ROLE_TEXTSHAPE) | role_bit(ROLE_NUMBERING) | role_bit(ROLE_ROUTER);
}

// Repeated calls return the same group, so recordings gather in it until DropCaches. Shapes added
// after DrawHit has made the union do not show before that.
cPathGroup& rObjShapeMerge::Group() {
  if (!mGroup) mGroup = std::make_unique<cPathGroup>();
  return *mGroup;
}

// Both must go together: with the group kept, the next DrawHit would rebuild the same union from
// the old recording.
void rObjShapeMerge::DropCaches() {
  mMerged.reset();
  mGroup.reset();
}

void rObjShapeMerge::Write(cWriteFlow& flow, const rDrawEntry&, std::string_view indentation) const {
  std::string text(indentation);
  text += "~{shapemerge <kind=";
  text += merge_kind_to_keyword(kind);
  if (kind == MERGE_MAGNLENS) {
    text += ";dzoom=" + std::to_string(dzoom);
    text += ";onlyp=" + bool_to_text(onlyp != 0, BOOL_YES_NO);
    text += ";fzoom=" + bool_to_text(fzoom != 0, BOOL_YES_NO);
  }
  text += ";parts=" + role_set_to_text(parts);
  text += ">}";
  flow.WriteLine(text);
}

bool rObjShapeMerge::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjShapeMerge::Draw(cRendererSurface* surface, rSkinObject* root) { DrawHit(surface, root, nullptr); }

void rObjShapeMerge::DrawHit(cRendererSurface* surface, rSkinObject* root, cHitTest* hit) {
  if (!surface) return;
  // mMerged serves as the done mark: the union is combined once and reused by later draws and hit
  // tests. With no group, or when the combination gives null, nothing is drawn.
  if (!mMerged && mGroup) mMerged = mGroup->CombineAll(CONV_CLIP_OR);
  if (!mMerged) return;
  // The parts were recorded through the origins and turns they were drawn under: their
  // union stands where they stood, under the root's default placement alone.
  if (root && root->surface == surface) {
    // The scope object must live while DrawPathNoOffset runs, hence the draw call inside each
    // branch. A root drawing on another surface lends no placement here.
    const cDefaultPlacementScope placed(*root);
    surface->DrawPathNoOffset(mMerged.get(), hit);
  } else {
    surface->DrawPathNoOffset(mMerged.get(), hit);
  }
}

// Properties apply in order, so a repeated name overwrites the earlier value, and a value that
// fails to read leaves the field as it was.
void shape_merge_read_properties(rObjShapeMerge& merge, rDrawEntry& entry, const rTCToken* token) {
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    const std::string_view name = property->name;
    std::string text;
    int32_t number = 0;
    bool flag = false;
    if (zodizero_names_same(name, "kind")) {
      if (!tblocks_property_text(property, text)) continue;
      merge.kind = merge_kind_from_keyword(text);
      merge.ApplyKind();
    } else if (zodizero_names_same(name, "parts")) {
      sDrawRoles set = 0;
      if (role_set_from_list(property, set)) merge.parts = set;
    } else if (zodizero_names_same(name, "dzoom")) {
      if (tblocks_property_integer(property, number)) merge.dzoom = number;
    } else if (zodizero_names_same(name, "onlyp")) {
      if (tblocks_property_boolean(property, flag)) merge.onlyp = flag ? 1 : 0;
    } else if (zodizero_names_same(name, "fzoom")) {
      if (tblocks_property_boolean(property, flag)) merge.fzoom = flag ? 1 : 0;
    }
  }
  // Decided after the loop, when the last "kind" has been read. The entry's kind changes in this
  // one direction; a merge of another kind leaves it alone.
  if (merge.kind == MERGE_MAGNLENS) entry.kind = DK_LENS_MERGE;
}
