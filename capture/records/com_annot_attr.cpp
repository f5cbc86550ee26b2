/*
 * Defines the annotation and text tool records through tables of their fields. Each table is
 * joined at compile time from key and part lists, some shared by both records and some their own,
 * and Assign, Equals, Write, Read and FreeParts hand the whole table to the generic record
 * functions. A new member therefore needs an entry in its table: without one it is neither copied,
 * compared, written nor read. The constructors fill in what the member defaults cannot, the
 * alignment and the system's locale.
 */
#include "capture/records/com_annot_attr.h"

#include "capture/records/com_attr_blocks.h"
#include "controls/jobs/qln_commons_names.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_graphics_state.h"

namespace {

// The keys both tools write first: locale, font, alignment, padding and spacing.
template <class R>
constexpr std::array<tRecordField<R>, 12> text_key_fields() {
  // The language key has no leading ";" because it opens the key list, so this group must come
  // first in both joined tables. The template relies on the two records naming these members
  // alike, as they have no common base.
  return {
      field_text<&R::loc_lang>("loc_lang = "),
      field_text<&R::loc_cntr>(";loc_cntr = "),
      field_text<&R::loc_vrnt>(";loc_vrnt = "),
      field_text<&R::txt_fface>(";txt_fface = "),
      field_integer<&R::txt_fsize>(";txt_fsize = "),
      field_text_style<&R::txt_fattr>(";txt_fattr = "),
      field_color<&R::txt_color>(";txt_color = "),
      field_named<&R::txt_align, align_to_name, align_from_name>(";txt_align = "),
      field_decimals<&R::txt_padng, 2>(";txt_padng = "),
      field_decimals<&R::txt_spcng, 2>(";txt_spcng = "),
      field_flag<&R::txt_singl>(";txt_singl = "),
      field_flag<&R::txt_jnumb>(";txt_jnumb = "),
  };
}

// The parts both hold first: the badge, then the text, border and fill gradients.
template <class R>
constexpr std::array<tRecordField<R>, 4> text_part_fields() {
  // The three gradients are the same kind of block, and only the label after the "@" tells a
  // reader which member one belongs to.
  return {
      field_nested_record<&R::numbering>(),
      field_gradient<&R::txt_grad>("txt_grad"),
      field_gradient<&R::shp_bogrd>("shp_bogrd"),
      field_gradient<&R::shp_bggrd>("shp_bggrd"),
  };
}

// Keys of the annotation line, its pen and the text shift. Sizes are written with two decimals:
// 15.0 becomes 15.00, and a finer value such as 2.345 does not survive a save and a read. The
// array's size has to grow with each key added.
constexpr std::array<tRecordField<rTAnnotAttr>, 19> cnAnnotOwnKeys = {
    // The callout's name is quoted and its key carries a second blank; a reader matches
    // the key without it.
    field_named<&rTAnnotAttr::cll_kind, callout_kind_to_name, callout_kind_from_name, NAME_QUOTED>(
        ";cll_kind  = "),
    field_flag<&rTAnnotAttr::cll_bouse>(";cll_bouse = "),
    field_color<&rTAnnotAttr::cll_bgclr>(";cll_bgclr = "),
    field_decimals<&rTAnnotAttr::cll_rwide, 2>(";cll_rwide = "),
    field_decimals<&rTAnnotAttr::cll_lwide, 2>(";cll_lwide = "),
    field_decimals<&rTAnnotAttr::cll_curve, 2>(";cll_curve = "),
    field_decimals<&rTAnnotAttr::cll_radfr, 2>(";cll_radfr = "),
    field_decimals<&rTAnnotAttr::cll_radto, 2>(";cll_radto = "),
    field_decimals<&rTAnnotAttr::cll_mingp, 2>(";cll_mingp = "),
    field_flag<&rTAnnotAttr::cll_lcomb>(";cll_lcomb = "),
    field_flag<&rTAnnotAttr::cll_ltran>(";cll_ltran = "),
    field_decimals<&rTAnnotAttr::cll_toshx, 2>(";cll_toshx = "),
    field_decimals<&rTAnnotAttr::cll_toshy, 2>(";cll_toshy = "),
    field_decimals<&rTAnnotAttr::pen_width, 2>(";pen_width = "),
    field_color<&rTAnnotAttr::pen_color>(";pen_color = "),
    field_flag<&rTAnnotAttr::pen_frarr>(";pen_frarr = "),
    field_integer<&rTAnnotAttr::pen_arrsz>(";pen_arrsz = "),
    field_decimals<&rTAnnotAttr::shift_x, 2>(";shift_x = "),
    field_decimals<&rTAnnotAttr::shift_y, 2>(";shift_y = "),
};
// The line's two gradients and the three shadows, each optional. The shadow labels are short
// names, not member names: "arrow" stands for arrow_shadow.
constexpr std::array<tRecordField<rTAnnotAttr>, 5> cnAnnotOwnParts = {
    field_gradient<&rTAnnotAttr::cll_bggrd>("cll_bggrd"),
    field_gradient<&rTAnnotAttr::pen_grad>("pen_grad"),
    field_shadow<&rTAnnotAttr::text_shadow>("text"),
    field_shadow<&rTAnnotAttr::shape_shadow>("shape"),
    field_shadow<&rTAnnotAttr::arrow_shadow>("arrow"),
};
// Keys in written order, then the parts: badge, gradients, shadows.
constexpr auto cnAnnotFields =
    record_fields_join(text_key_fields<rTAnnotAttr>(), shape_key_fields<rTAnnotAttr>(KEYS_FOLLOW), cnAnnotOwnKeys,
                       text_part_fields<rTAnnotAttr>(), cnAnnotOwnParts);

// A list of its own so that the join can put the switch between the text keys and the shape keys;
// the annotation has no such key.
constexpr std::array<tRecordField<rTTextAttr>, 1> cnTextShapeSwitch = {
    field_flag<&rTTextAttr::shp_using>(";shp_using = "),
};
// NotCompared takes the shifts out of Equals alone, so two text records that differ just in
// shift_x count as equal, while two annotations would not.
constexpr std::array<tRecordField<rTTextAttr>, 4> cnTextOwnFields = {
    field_decimals<&rTTextAttr::shift_x, 2>(";shift_x = ").NotCompared(),
    field_decimals<&rTTextAttr::shift_y, 2>(";shift_y = ").NotCompared(),
    field_shadow<&rTTextAttr::text_shadow>("text"),
    field_shadow<&rTTextAttr::shape_shadow>("shape"),
};
// Here the shift keys stand behind the badge and the gradients, whereas cnAnnotFields lists all
// its keys before the parts.
constexpr auto cnTextFields =
    record_fields_join(text_key_fields<rTTextAttr>(), cnTextShapeSwitch, shape_key_fields<rTTextAttr>(KEYS_FOLLOW),
                       text_part_fields<rTTextAttr>(), cnTextOwnFields);

// The system's language and country, which a fresh record's text is in.
template <class R>
void set_system_locale(R& record) {
  // The variant is left empty. As this runs in the constructors, a later Read replaces the locale
  // only where the block has the keys.
  system_language(record.loc_lang);
  system_country(record.loc_cntr);
}

}  // namespace

// ---- the annotation ----

rTAnnotAttr::rTAnnotAttr() : txt_align(ALIGN_CENTER) { set_system_locale(*this); }
// Defaulted here and not in the header, where rGradient is only declared: destroying a unique_ptr
// needs the complete type, which com_gradient.h supplies.
rTAnnotAttr::~rTAnnotAttr() = default;

std::unique_ptr<rTAnnotAttr> rTAnnotAttr::Create() { return std::make_unique<rTAnnotAttr>(); }

void rTAnnotAttr::FreeParts() {
  // The gradients and shadows are held by pointer and can be dropped through the table. The badge
  // is a direct member that stays, so its own parts are released by a separate call.
  record_drop_parts(*this, cnAnnotFields);
  numbering.FreeParts();
}

void rTAnnotAttr::Assign(const rTAnnotAttr* source) {
  // Without a source the record keeps its values; it is not reset to the defaults.
  if (source) record_copy(*this, *source, cnAnnotFields);
}

bool rTAnnotAttr::Equals(const rTAnnotAttr* other) const {
  return other && record_equal(*this, *other, cnAnnotFields);
}

void rTAnnotAttr::Write(cWriteFlow& flow, std::string_view indentation) const {
  record_write_block(*this, cnAnnotFields, flow, indentation, cnTag);
}

// A false answer leaves the cursor where it was, so a caller can offer the same token to another
// record next.
bool rTAnnotAttr::Read(const rTCToken*& cursor) { return record_read_block(*this, cnAnnotFields, cursor, cnTag); }

// ---- the text ----

rTTextAttr::rTTextAttr() : txt_align(ALIGN_CENTER) { set_system_locale(*this); }
rTTextAttr::~rTTextAttr() = default;

std::unique_ptr<rTTextAttr> rTTextAttr::Create() { return std::make_unique<rTTextAttr>(); }

void rTTextAttr::FreeParts() {
  // The same two steps as for the annotation, over the text tool's table.
  record_drop_parts(*this, cnTextFields);
  numbering.FreeParts();
}

void rTTextAttr::Assign(const rTTextAttr* source) {
  if (source) record_copy(*this, *source, cnTextFields);
}

// The null test comes first because the comparison dereferences the other record.
bool rTTextAttr::Equals(const rTTextAttr* other) const { return other && record_equal(*this, *other, cnTextFields); }

void rTTextAttr::Write(cWriteFlow& flow, std::string_view indentation) const {
  record_write_block(*this, cnTextFields, flow, indentation, cnTag);
}

// The tag is what separates the two tools here: a "tool_annot" block is refused, although many of
// its keys have the same names.
bool rTTextAttr::Read(const rTCToken*& cursor) { return record_read_block(*this, cnTextFields, cursor, cnTag); }
