/*
 * Holds the magnifier record's starting shadow and the one field table that drives its copying,
 * comparing, writing, reading and freeing. Each method hands that table to a shared record helper,
 * so a setting added to the struct but not to the table would be skipped by them all. The shadow
 * pointer starts filled but can be null after FreeParts, Assign or Read, so users of a record test
 * it first.
 */
#include "capture/records/com_magnifier_attr.h"

#include "capture/records/com_attr_blocks.h"
#include "controls/jobs/qln_commons_names.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_graphics_state.h"

namespace {

// The ";" belongs to the key text, so whichever field comes first must go without it.
constexpr tRecordField<rTMagnAttr> cnMagnifierFields[] = {
    field_decimals<&rTMagnAttr::mag_factr, 2>("mag_factr = "),
    field_flag<&rTMagnAttr::mag_usebo>(";mag_usebo = "),
    field_decimals<&rTMagnAttr::mag_borsz, 2>(";mag_borsz = "),
    field_color<&rTMagnAttr::mag_boclr>(";mag_boclr = "),
    field_named<&rTMagnAttr::mag_shape, lens_shape_to_name, lens_shape_from_name>(";mag_shape = "),
    field_decimals<&rTMagnAttr::mag_round, 2>(";mag_round = "),
    field_named<&rTMagnAttr::mag_gleff, glass_effect_to_name, glass_effect_from_name>(";mag_gleff = "),
    field_decimals<&rTMagnAttr::mag_efdil, 2>(";mag_efdil = "),
    field_named<&rTMagnAttr::mag_filtr, resample_filter_to_name, resample_filter_from_name>(";mag_filtr = "),
    field_gradient<&rTMagnAttr::mag_bogrd>("mag_bogrd"),
    field_shadow<&rTMagnAttr::shadow>(""),
};

}  // namespace

rTMagnAttr::rTMagnAttr() : shadow(rShadowAttr::Create()) {
  // A soft drop shadow, on; heading, outline and outline width as any shadow's.
  shadow->shd_using = true;
  shadow->shd_type = SHADOW_DROP;
  shadow->shd_usebl = true;
  shadow->shd_radix = 6.0;
  shadow->shd_ofset = 4.5;
  // Black at alpha 0x64, which is 100 of 255 or about 39 percent opaque.
  shadow->shd_shclr = 0x64000000;
}

rTMagnAttr::~rTMagnAttr() = default;

std::unique_ptr<rTMagnAttr> rTMagnAttr::Create() { return std::make_unique<rTMagnAttr>(); }

void rTMagnAttr::FreeParts() { record_drop_parts(*this, cnMagnifierFields); }

void rTMagnAttr::Assign(const rTMagnAttr* source) {
  if (source) record_copy(*this, *source, cnMagnifierFields);
}

bool rTMagnAttr::Equals(const rTMagnAttr* other) const {
  return other && record_equal(*this, *other, cnMagnifierFields);
}

void rTMagnAttr::Write(cWriteFlow& flow, std::string_view indentation) const {
  record_write_block(*this, cnMagnifierFields, flow, indentation, cnTag);
}

bool rTMagnAttr::Read(const rTCToken*& cursor) {
  return record_read_block(*this, cnMagnifierFields, cursor, cnTag);
}
