#include "capture/records/com_shape_attr.h"

#include "capture/records/com_attr_blocks.h"
#include "elements/model/com_gradient.h"

namespace {

constexpr tRecordField<rTShapeAttr> cnShapeFields[] = {
    field_flag<&rTShapeAttr::shp_usebo>("shp_usebo = "),
    field_decimals<&rTShapeAttr::shp_borsz, 2>(";shp_borsz = "),
    field_color<&rTShapeAttr::shp_boclr>(";shp_boclr = "),
    field_named<&rTShapeAttr::shp_kind, shape_kind_to_name, shape_kind_from_name>(";shp_kind = "),
    field_flag<&rTShapeAttr::shp_rcorn>(";shp_rcorn = "),
    field_decimals<&rTShapeAttr::shp_round, 2>(";shp_round = "),
    field_flag<&rTShapeAttr::shp_circl>(";shp_circl = "),
    field_flag<&rTShapeAttr::shp_small>(";shp_small = "),
    field_decimals<&rTShapeAttr::shp_angle, 2>(";shp_angle = "),
    field_integer<&rTShapeAttr::shp_corns>(";shp_corns = "),
    field_integer<&rTShapeAttr::shp_rlong>(";shp_rlong = "),
    field_integer<&rTShapeAttr::shp_rshrt>(";shp_rshrt = "),
    field_integer<&rTShapeAttr::shp_sides>(";shp_sides = "),
    field_color<&rTShapeAttr::shp_bgclr>(";shp_bgclr = "),
    field_shadow<&rTShapeAttr::shadow>(""),
    field_gradient<&rTShapeAttr::shp_bogrd>("shp_bogrd"),
    field_gradient<&rTShapeAttr::shp_bggrd>("shp_bggrd"),
};
constexpr std::string_view cnShapeTag = "tool_shape";

constexpr tRecordField<rTLineAttr> cnLineFields[] = {
    field_decimals<&rTLineAttr::pen_width, 2>("pen_width = "),
    field_color<&rTLineAttr::pen_color>(";pen_color = "),
    field_flag<&rTLineAttr::pen_frarr>(";pen_frarr = "),
    field_flag<&rTLineAttr::pen_toarr>(";pen_toarr = "),
    field_integer<&rTLineAttr::pen_frasz>(";pen_frasz = "),
    field_integer<&rTLineAttr::pen_toasz>(";pen_toasz = "),
    field_gradient<&rTLineAttr::pen_grad>("pen_grad"),
    field_shadow<&rTLineAttr::shadow>(""),
};
constexpr std::string_view cnLineTag = "tool_line";

}  // namespace

// ---- the shape ----

rTShapeAttr::rTShapeAttr() = default;
rTShapeAttr::~rTShapeAttr() = default;

std::unique_ptr<rTShapeAttr> rTShapeAttr::Create() { return std::make_unique<rTShapeAttr>(); }

void rTShapeAttr::FreeParts() { record_drop_parts(*this, cnShapeFields); }

void rTShapeAttr::Assign(const rTShapeAttr* source) {
  if (source) record_copy(*this, *source, cnShapeFields);
}

bool rTShapeAttr::Equals(const rTShapeAttr* other) const {
  return other && record_equal(*this, *other, cnShapeFields);
}

void rTShapeAttr::Write(cWriteFlow& flow, std::string_view indentation) const {
  record_write_block(*this, cnShapeFields, flow, indentation, cnShapeTag);
}

bool rTShapeAttr::Read(const rTCToken*& cursor) { return record_read_block(*this, cnShapeFields, cursor, cnShapeTag); }

// ---- the line ----

rTLineAttr::rTLineAttr() = default;
rTLineAttr::~rTLineAttr() = default;

std::unique_ptr<rTLineAttr> rTLineAttr::Create() { return std::make_unique<rTLineAttr>(); }

void rTLineAttr::FreeParts() { record_drop_parts(*this, cnLineFields); }

void rTLineAttr::Assign(const rTLineAttr* source) {
  if (source) record_copy(*this, *source, cnLineFields);
}

bool rTLineAttr::Equals(const rTLineAttr* other) const { return other && record_equal(*this, *other, cnLineFields); }

void rTLineAttr::Write(cWriteFlow& flow, std::string_view indentation) const {
  record_write_block(*this, cnLineFields, flow, indentation, cnLineTag);
}

bool rTLineAttr::Read(const rTCToken*& cursor) { return record_read_block(*this, cnLineFields, cursor, cnLineTag); }
