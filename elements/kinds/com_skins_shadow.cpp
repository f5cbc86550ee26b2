// The shadow element: its surface change, text form and reading.
#include "elements/kinds/com_skins_shadow.h"

#include <string>

#include "elements/model/com_skins_reader.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "framework/zodizero/zef_parser_zodizero_query.h"

// Turns a shadow entry into its tag, passes its settings to the renderer's surface, and fills it
// from the properties of a parsed tag. The reader folds the tags drop and zoom into one mode and
// one distance; Draw picks the surface setter by that mode, and Write turns the pair back into one
// of the two tags. Draw paints nothing itself but leaves state on the surface, so its place in the
// list decides what it affects. DrawHit is empty, so a shadow adds nothing to a hit test.
void rObjShadow::Write(cWriteFlow& flow, const rDrawEntry& entry, std::string_view indentation) const {
  std::string text(indentation);
  text += mode == SHADOW_DROP ? "~{shadow <drop=" : "~{shadow <zoom=";
  text += float_to_text(4, 0, 0, distance);
  text += ";effect=";
  text += shadow_effect_to_keyword(effect);
  text += ";blur=" + float_to_text(4, 0, 0, blur);
  text += ";track=";
  text += compass_to_keyword(direction);
  text += ";fromfill=" + bool_to_text(from_fill != 0, BOOL_YES_NO);
  // A name that is no bare word (a blank, a quote, a ">") would end the line early or
  // break it: it goes quoted.
  if (!entry.name.empty()) text += ";name=" + zodizero_word_or_quoted(entry.name);
  text += ">}";
  flow.WriteLine(text);
}

bool rObjShadow::Read(const rTCToken*&, rSkinObject*, rDrawEntry&, cDrawEntries*) { return false; }

void rObjShadow::Draw(cRendererSurface* surface, rSkinObject*) {
  // An inactive shadow leaves the surface untouched; it does not clear what an earlier shadow has
  // set.
  if (!surface || !active) return;
  if (mode == SHADOW_DROP)
    surface->SetDropShadow(distance);
  else if (mode == SHADOW_ZOOM)
    surface->SetZoomShadow(distance);
  surface->SetShadowEffect(effect);
  surface->SetShadowBlur(blur);
  surface->SetShadowDirection(direction);
  surface->SetShadowFromFill(from_fill);
}

void rObjShadow::DrawHit(cRendererSurface*, rSkinObject*, cHitTest*) {}

void shadow_read_properties(rObjShadow& shadow, const rTCToken* token) {
  bool drop = false, zoom = false, effect = false, blur = false;
  const cTCProperties* properties = tblocks_token_properties(token);
  for (const rTCProperty* property = properties ? properties->First() : nullptr; property;
       property = property->next) {
    if (property->variable) continue;
    // A name that matches no branch below, such as the name that Write adds, passes without an
    // error.
    const std::string_view name = property->name;
    double number = 0;
    std::string text;
    bool flag = false;
    if (zodizero_names_same(name, "drop")) {
      if (!tblocks_property_float(property, number)) reader_fail("PE107");
      // Both tags write the same two fields, so the later one would win; the separate flags let
      // the end check notice that both were given.
      shadow.mode = SHADOW_DROP;
      shadow.distance = number;
      drop = true;
    } else if (zodizero_names_same(name, "zoom")) {
      if (!tblocks_property_float(property, number)) reader_fail("PE108");
      shadow.mode = SHADOW_ZOOM;
      shadow.distance = number;
      zoom = true;
    } else if (zodizero_names_same(name, "effect")) {
      if (!tblocks_property_text(property, text)) reader_fail("PE109");
      shadow.effect = shadow_effect_from_keyword(text);
      effect = true;
    } else if (zodizero_names_same(name, "blur")) {
      if (!tblocks_property_float(property, number)) reader_fail("PE110");
      shadow.blur = number;
      blur = true;
    } else if (zodizero_names_same(name, "track")) {
      if (!tblocks_property_text(property, text)) reader_fail("PE111");
      // Neither track nor fromfill has a flag: when one is missing, the record keeps the value it
      // came with.
      shadow.direction = compass_from_keyword(text);
    } else if (zodizero_names_same(name, "fromfill")) {
      if (!tblocks_property_boolean(property, flag)) reader_fail("PE112");
      shadow.from_fill = flag ? 1 : 0;
    }
  }
  // The comparison holds both when neither tag was given and when both were: drop=2 with zoom=3
  // compares true with true and fails. Effect and blur are required although the record has
  // starting values for them.
  if (drop == zoom || !effect || !blur) reader_fail("PE113");
}
