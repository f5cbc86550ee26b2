/*
 * Builds the default number badge and drives its copying, comparing, writing, reading and freeing
 * from one field table. The badge shape is a record of its own inside this one, held by value, so
 * the table passes it on as a nested record. The number's gradient and shadow are owned pointers
 * that start out null.
 */
#include "capture/records/com_numbering_attr.h"

#include "capture/records/com_attr_blocks.h"
#include "controls/jobs/qln_commons_names.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/text/zef_font.h"

namespace {

// The name "text" marks the number's own shadow, written as shadow_attr@text; the badge's shadow
// belongs to the nested shape and stays inside its tool_shape block.
constexpr tRecordField<rTNumbering> cnNumberingFields[] = {
    field_text<&rTNumbering::txt_fface>("txt_fface = "),
    field_integer<&rTNumbering::txt_fsize>(";txt_fsize = "),
    field_text_style<&rTNumbering::txt_fattr>(";txt_fattr = "),
    field_color<&rTNumbering::txt_color>(";txt_color = "),
    field_decimals<&rTNumbering::txt_padng, 2>(";txt_padng = "),
    field_decimals<&rTNumbering::txt_dilat, 2>(";txt_dilat = "),
    field_flag<&rTNumbering::num_using>(";num_using = "),
    field_flag<&rTNumbering::num_auto>(";num_auto = "),
    field_text<&rTNumbering::num_cust>(";num_cust = "),
    field_named<&rTNumbering::num_alhor, align_to_name, align_from_name>(";num_alhor = "),
    field_named<&rTNumbering::num_alver, align_to_name, align_from_name>(";num_alver = "),
    field_flag<&rTNumbering::num_shuse>(";num_shuse = "),
    field_decimals<&rTNumbering::shift_x, 2>(";shift_x = "),
    field_decimals<&rTNumbering::shift_y, 2>(";shift_y = "),
    field_nested_record<&rTNumbering::shape>(),
    field_shadow<&rTNumbering::text_shadow>("text"),
    field_gradient<&rTNumbering::txt_grad>("txt_grad"),
};

}  // namespace

// These three fields have no default in the class, so dropping one from this list would leave it
// indeterminate, even in a record made by Create.
rTNumbering::rTNumbering() : txt_fattr(TEXT_BOLD), num_alhor(ALIGN_LEFT), num_alver(ALIGN_TOP) {
  // The badge: a white circle with a red border; the other shape values as any shape's.
  shape.shp_usebo = true;
  shape.shp_borsz = 2.0;
  shape.shp_boclr = 0xFFFF0000;
  shape.shp_kind = SHAPE_KIND_ELLIPSE;
  shape.shp_circl = true;
  shape.shp_small = false;
  shape.shp_bgclr = 0xFFFFFFFF;
}

rTNumbering::~rTNumbering() = default;

std::unique_ptr<rTNumbering> rTNumbering::Create() { return std::make_unique<rTNumbering>(); }

void rTNumbering::FreeParts() {
  record_drop_parts(*this, cnNumberingFields);
  // The shape is a member and cannot be let go as a whole, so it is asked to empty what it owns.
  shape.FreeParts();
}

void rTNumbering::Assign(const rTNumbering* source) {
  if (source) record_copy(*this, *source, cnNumberingFields);
}

bool rTNumbering::Equals(const rTNumbering* other) const {
  return other && record_equal(*this, *other, cnNumberingFields);
}

void rTNumbering::Write(cWriteFlow& flow, std::string_view indentation) const {
  record_write_block(*this, cnNumberingFields, flow, indentation, cnTag);
}

bool rTNumbering::Read(const rTCToken*& cursor) {
  return record_read_block(*this, cnNumberingFields, cursor, cnTag);
}
