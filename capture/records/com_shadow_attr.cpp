/*
 * Keeps one shadow as a single entry line and sets it on a drawing surface. Assign, Equals, Write
 * and Read share one field table, while Apply reads the fields directly and leaves the outline
 * option to the drawing code. Apply has to run before the shape is drawn, and its result tells the
 * caller whether a shadow was set.
 */
#include "capture/records/com_shadow_attr.h"

#include "controls/jobs/qln_commons_names.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/zodizero/zef_record_fields.h"

namespace {

// The double blanks in some keys are part of the written text.
constexpr tRecordField<rShadowAttr> cnShadowFields[] = {
    field_flag<&rShadowAttr::shd_using>("shd_using = "),
    field_named<&rShadowAttr::shd_type, shadow_kind_to_name, shadow_kind_from_name>(";shd_type  = "),
    field_named<&rShadowAttr::shd_head, track_handle_to_name, track_handle_from_name>(";shd_head  = "),
    field_decimals<&rShadowAttr::shd_radix, 2>(";shd_radix = "),
    field_decimals<&rShadowAttr::shd_ofset, 2>(";shd_ofset = "),
    field_flag<&rShadowAttr::shd_usebl>(";shd_usebl = "),
    field_color<&rShadowAttr::shd_shclr>(";shd_shclr = "),
    field_flag<&rShadowAttr::shd_sfout>(";shd_sfout = "),
    field_decimals<&rShadowAttr::shd_sfosz, 2>(";shd_sfosz = "),
};


}  // namespace

std::unique_ptr<rShadowAttr> rShadowAttr::Create() { return std::make_unique<rShadowAttr>(); }

void rShadowAttr::Assign(const rShadowAttr* source) {
  if (source) record_copy(*this, *source, cnShadowFields);
}

bool rShadowAttr::Equals(const rShadowAttr* other) const {
  return other && record_equal(*this, *other, cnShadowFields);
}

void rShadowAttr::Write(cWriteFlow& flow, std::string_view indentation, std::string_view name) const {
  record_write_entry(*this, cnShadowFields, flow, indentation, cnTag, name);
}

bool rShadowAttr::Read(const rTCToken* token, std::string_view name) {
  return record_read_entry(*this, cnShadowFields, token, cnTag, name);
}

bool rShadowAttr::Apply(cRendererSurface& surface, uint8_t kind) const {
  // Tested before the kind, so passing a kind cannot turn on a shadow that is switched off.
  if (!shd_using) return false;
  // A nonzero kind wins: with kind 1 a zoom record (3) takes the drop branch. Since 0 means the
  // record's own type, a caller cannot ask for "none" this way.
  switch (kind ? kind : shd_type) {
    case SHADOW_DROP:
      surface.SetDropShadow(shd_ofset);
      break;
    case SHADOW_CAST:
      // Angles and the first length in percent; the second length 0 keeps the surface's.
      if (shd_head == SHADOW_NE || shd_head == SHADOW_SW)
        surface.SetCastShadow(20, 110, 35, 0, shd_ofset);
      else
        surface.SetCastShadow(70, 35, 30, 0, shd_ofset);
      break;
    case SHADOW_ZOOM:
      surface.SetZoomShadow(shd_ofset);
      break;
    // A record of type 0 ends up here and still gets the settings below, with true returned.
    default:
      break;
  }
  surface.SetShadowEffect(shd_usebl ? SHADOW_BLUR : SHADOW_SOLID);
  surface.SetShadowBlur(shd_radix);
  surface.SetShadowDirection(shd_head);
  surface.SetShadowColor(shd_shclr);
  return true;
}
