/*
 * Turns the stored scene settings into what the panel's controls show, as small structs that touch
 * no widget. The sheets bring raw codes to a choice the controls have and derive the dependent
 * enabling from that shown choice, so a stray code acts like the one it falls back to. The margin
 * and watermark sheets also write: while height is tied to width they copy the width value and
 * report it.
 */
#include "composer/options/com_scene_panel_rules.h"

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_resize_preview.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/options/com_scene_fields.h"
#include "framework/core/zef_base_text.h"
#include "framework/render/context/zef_graphics_state.h"
#include "tools/dialogs/form_tool_magn.h"

uint8_t scene_shown_aspect(uint8_t aspect) { return aspect > 2 ? 3 : aspect; }

const char* scene_aspect_caption(uint8_t aspect) {
  static const char* const captions[] = {"4:3 (1.33:1)", "3:2 (1.50:1)", "16:9 (1.78:1)", "Custom"};
  // The helper caps the index at 3, the last caption, so a stored 200 reads "Custom" instead of
  // running past the array.
  return captions[scene_shown_aspect(aspect)];
}

const char* scene_placement_caption(uint8_t placement) {
  static const char* const captions[] = {"Stretch", "Fill", "Tile", "Tile Reflect", "Center", "Center Fill"};
  return captions[scene_shown_placement(placement)];
}

int32_t scene_align_index(uint8_t align, bool vertical) {
  if (align == (vertical ? ALIGN_TOP : ALIGN_LEFT)) return 0;
  return align == ALIGN_CENTER ? 1 : 2;
}

int32_t scene_format_radio(uint8_t format) { return format > 2 ? 3 : format; }

int32_t scene_name_kind_radio(uint8_t kind) { return kind > 1 ? 2 : kind; }


int32_t scene_watermark_cell(uint8_t vertical, uint8_t horizontal) {
  // Both values are unsigned, so only the upper bounds need a test. Row 4, column 2 gives 4 * 3 +
  // 2 = 14, the last cell.
  if (vertical > 4 || horizontal > 2) return -1;
  return vertical * 3 + horizontal;
}

rMarginSheet scene_margin_sheet(rComposition& c) {
  rMarginSheet s;
  // Copies only when the values differ, so height_copied means the settings really changed: width
  // 30 with height 10 stores 30 and reports it.
  if (!c.mg_diffdy && c.mg_margdy != c.mg_margdx) {
    c.mg_margdy = c.mg_margdx;
    s.height_copied = true;
  }
  s.height_enabled = c.mg_diffdy;
  s.diff_enabled = !c.mg_aspuse;
  s.aspects_enabled = c.mg_aspuse;
  s.aspect = scene_shown_aspect(c.mg_aspect);
  // Must follow the line that sets s.aspect: a stored 7 shows as 3 and so enables the ratio as
  // well.
  s.ratio_enabled = c.mg_aspuse && s.aspect == 3;
  s.ratio_text = scene_ratio_text(c.mg_ascust);
  return s;
}

rBackgroundSheet scene_background_sheet(const rComposition& c) {
  rBackgroundSheet s;
  s.color_enabled = c.bc_useclr;
  s.name_shown = !c.bc_embedded;
  s.name_enabled = c.bc_useimg && !c.bc_embedded;
  s.image_enabled = c.bc_useimg;
  s.placement = scene_shown_placement(c.bc_imgapp);
  s.scale_enabled = c.bc_useimg && placement_scales(s.placement);
  s.offset_enabled = c.bc_useimg && placement_tiles(s.placement);
  return s;
}

rWatermarkSheet scene_watermark_sheet(rComposition& c) {
  rWatermarkSheet s;
  s.over_output = c.rs_outwtm;
  s.text_enabled = c.wm_txtuse;
  s.name_shown = !c.wm_embedded;
  s.name_enabled = c.wm_imguse && !c.wm_embedded;
  s.image_enabled = c.wm_imguse;
  s.opacity_enabled = c.wm_imguse && c.wm_itruse;
  s.scale_enabled = c.wm_imguse && c.wm_iscuse;
  s.cell = scene_watermark_cell(c.wm_alvert, c.wm_alhorz);
  if (!c.wm_diff_y && !float_equal(c.wm_padd_y, c.wm_padd_x)) {
    c.wm_padd_y = c.wm_padd_x;
    s.padd_y_copied = true;
  }
  s.padd_y_enabled = c.wm_diff_y;
  return s;
}

rResizeSheet scene_resize_sheet(const rComposition& c) {
  rResizeSheet s;
  // Tested in this order, a preset wins over a custom size when both flags are on. With neither,
  // the scale is enabled without reading rs_scluse, so one of the three groups is usable for any
  // record.
  if (c.rs_preuse) {
    s.preset_enabled = true;
  } else if (c.rs_cstuse) {
    s.custom_enabled = true;
    s.width_enabled = c.rs_cdxuse;
    s.height_enabled = c.rs_cdyuse;
  } else {
    s.scale_enabled = true;
  }
  s.border_enabled = c.rs_brduse;
  s.filter_enabled = c.rs_method;
  s.align_x = scene_align_index(c.rs_alhorz, false);
  s.align_y = scene_align_index(c.rs_alvert, true);
  s.filter = magnifier_filter_index(c.rs_filter);
  return s;
}

std::string scene_preset_entry(int32_t width, int32_t height, std::string_view caption) {
  if (width == 0 && height == 0) return std::string(caption);
  std::string entry = std::to_string(width) + " x " + std::to_string(height);
  if (!caption.empty()) return entry + "  (" + std::string(caption) + ")";
  // Must leave before the division. Past it, 80 x 60 without a caption gets "(4:3)" from its
  // ratio.
  if (height == 0) return entry;
  const double ratio = static_cast<double>(width) / height;
  if (float_equal(ratio, 4.0 / 3.0)) return entry + "  (4:3)";
  if (float_equal(ratio, 3.0 / 2.0)) return entry + "  (3:2)";
  if (float_equal(ratio, 16.0 / 9.0)) return entry + "  (16:9)";
  return entry;
}

int32_t scene_preset_index(const cPredSz& presets, int32_t width, int32_t height) {
  int32_t found = 0;
  int32_t index = 0;
  // A stored 0 x 0 would pick a separator that cannot be chosen: the first line instead.
  if (width == 0 && height == 0) return 0;
  // There is no early exit, so a later preset of the same size replaces an earlier find.
  // Separators advance the index too, as they take up lines in the box.
  for (const rPredSz* preset = presets.FirstSize(); preset; preset = preset->next, ++index)
    if (preset->width == width && preset->height == height) found = index;
  return found;
}

rSceneSizeGroup scene_size_group(const rComposition& c, bool has_objects) {
  rSceneSizeGroup g;
  g.automatic = c.ss_autosz;
  g.box_enabled = has_objects;
  g.edits_enabled = !c.ss_autosz;
  if (g.edits_enabled) {
    g.width = std::to_string(c.ss_width);
    g.height = std::to_string(c.ss_height);
  }
  return g;
}

rClearAllButton clear_all_button(const rComposition& c, bool revert) {
  rClearAllButton b;
  b.enabled = revert || !c.IsPlain();
  if (revert) b.caption = "Revert";
  return b;
}

void scene_profile_form(const rComposition& settings, rComposition& form) {
  form.Assign(&settings);
  // Cleared after Assign, which would otherwise bring the flags back from the settings.
  form.bc_embedded = false;
  form.wm_embedded = false;
  composition_profile_form(form);
}

rSceneTabs scene_tabs(int32_t page) {
  rSceneTabs t;
  t.page = page >= 0 && page < cnScenePages ? page : 0;
  // Each row marks the page minus the row's first page: page 4 marks item 2 of the second row,
  // page 6 item 1 of the third, and the other rows keep -1.
  if (t.page < 2)
    t.row[0] = t.page;
  else if (t.page < 5)
    t.row[1] = t.page - 2;
  else
    t.row[2] = t.page - 5;
  return t;
}

int32_t scene_wheel_pixels(int32_t angle_delta) { return angle_delta / 3; }
