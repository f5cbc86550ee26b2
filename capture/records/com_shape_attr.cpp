/*
 * Describes the shape and the line once each, as a table of fields, and derives copying,
 * comparing, writing, reading and dropping from it. The methods only pass their table to the
 * shared record helpers, so a member left out of its table is neither copied, compared, written
 * nor read. The tables are constant; the values live in the records.
 */
#include "capture/records/com_shape_attr.h"

#include "capture/records/com_attr_blocks.h"
#include "elements/model/com_gradient.h"

namespace {

constexpr std::array<tRecordField<rTShapeAttr>, 3> cnShapeParts = {
    field_shadow<&rTShapeAttr::shadow>(""),
    field_gradient<&rTShapeAttr::shp_bogrd>("shp_bogrd"),
    field_gradient<&rTShapeAttr::shp_bggrd>("shp_bggrd"),
};
// Puts the keys ahead of the shadow and the gradients, the order they have in the block.
constexpr auto cnShapeFields = record_fields_join(shape_key_fields<rTShapeAttr>(KEYS_FIRST), cnShapeParts);

// Each key's text carries its own separator, so only the first row lacks the leading semicolon: a
// width of 2.0 starts the block as "pen_width = 2.00;pen_color = ". A row put before pen_width has
// to take over that role.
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

}  // namespace

// ---- the shape ----

rTShapeAttr::rTShapeAttr() = default;
// Deleting a gradient needs the complete rGradient, which the header only forward declares, so the
// destructor must not move there.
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
  record_write_block(*this, cnShapeFields, flow, indentation, cnTag);
}

bool rTShapeAttr::Read(const rTCToken*& cursor) { return record_read_block(*this, cnShapeFields, cursor, cnTag); }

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
  record_write_block(*this, cnLineFields, flow, indentation, cnTag);
}

bool rTLineAttr::Read(const rTCToken*& cursor) { return record_read_block(*this, cnLineFields, cursor, cnTag); }
