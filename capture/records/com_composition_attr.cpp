/*
 * Copies, compares, writes and reads the scene settings of a composition from one ordered field
 * table. Whole-record calls pass the full table, while the section copies pass runs cut out of it
 * by their first and last key, so a field's place in the table decides which section it travels
 * with. The section switches stand outside those runs and are handled through a list of member
 * pointers. A second list, matched to it by index, lets rCompositionSwitches save the switches and
 * later put them back.
 */
#include "capture/records/com_composition_attr.h"

#include <iterator>

#include "capture/records/com_attr_blocks.h"
#include "controls/jobs/qln_commons_names.h"
#include "elements/model/com_gradient.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/text/zef_font.h"

namespace {

// Table order is the order of the fields; the parts and the two embedded flags stand in the
// sections they belong to, which are runs of this table.
constexpr tRecordField<rComposition> cnCompositionFields[] = {
    field_flag<&rComposition::df_rotuse>("df_rotuse = "),
    field_decimals<&rComposition::df_rangle, 2>(";df_rangle = "),
    field_flag<&rComposition::df_margin>(";df_margin = "),
    field_integer<&rComposition::mg_margdx>(";mg_margdx = "),
    field_integer<&rComposition::mg_margdy>(";mg_margdy = "),
    field_flag<&rComposition::mg_diffdy>(";mg_diffdy = "),
    field_flag<&rComposition::mg_aspuse>(";mg_aspuse = "),
    field_named<&rComposition::mg_aspect, margin_aspect_to_name, margin_aspect_from_name>(";mg_aspect = "),
    field_decimals<&rComposition::mg_ascust, 2>(";mg_ascust = "),
    field_flag<&rComposition::df_backgr>(";df_backgr = "),
    field_color<&rComposition::df_bckclr>(";df_bckclr = "),
    field_gradient<&rComposition::bc_bckgrd>("bc_bckgrd"),
    field_flag<&rComposition::bc_ibonly>(";bc_ibonly = "),
    field_flag<&rComposition::bc_useclr>(";bc_useclr = "),
    field_flag<&rComposition::bc_useimg>(";bc_useimg = "),
    field_text<&rComposition::bc_imgfnm>(";bc_imgfnm = "),
    field_unkeyed<&rComposition::bc_embedded>(),
    field_named<&rComposition::bc_imgapp, image_placement_to_name, image_placement_from_name>(";bc_imgapp = "),
    field_flag<&rComposition::bc_iscuse>(";bc_iscuse = "),
    field_integer<&rComposition::bc_iscale>(";bc_iscale = "),
    field_flag<&rComposition::bc_itruse>(";bc_itruse = "),
    field_integer<&rComposition::bc_imgtrn>(";bc_imgtrn = "),
    field_flag<&rComposition::bc_iofuse>(";bc_iofuse = "),
    field_integer<&rComposition::bc_ioffsx>(";bc_ioffsx = "),
    field_integer<&rComposition::bc_ioffsy>(";bc_ioffsy = "),
    field_flag<&rComposition::df_border>(";df_border = "),
    field_color<&rComposition::bo_color>(";bo_color  = "),
    field_gradient<&rComposition::bo_grad>("bo_grad"),
    field_integer<&rComposition::bo_width>(";bo_width  = "),
    field_flag<&rComposition::bo_rnduse, FLAG_TRUE_FALSE>(";bo_rnduse = "),
    field_integer<&rComposition::bo_rndpxs>(";bo_rndpxs = "),
    field_flag<&rComposition::df_reflec>(";df_reflec = "),
    field_decimals<&rComposition::df_rflgap, 2>(";df_rflgap = "),
    field_integer<&rComposition::df_rfspan>(";df_rfspan = "),
    field_flag<&rComposition::df_waterm>(";df_waterm = "),
    field_flag<&rComposition::wm_txtuse>(";wm_txtuse = "),
    field_text<&rComposition::wm_text>(";wm_text   = "),
    field_text<&rComposition::wm_fface>(";wm_fface  = "),
    field_integer<&rComposition::wm_fsize>(";wm_fsize  = "),
    field_text_style<&rComposition::wm_fattr>(";wm_fattr  = "),
    field_color<&rComposition::wm_fcolor>(";wm_fcolor = "),
    field_gradient<&rComposition::wm_fgrad>("wm_fgrad"),
    field_flag<&rComposition::wm_imguse>(";wm_imguse = "),
    field_text<&rComposition::wm_imgfnm>(";wm_imgfnm = "),
    field_unkeyed<&rComposition::wm_embedded>(),
    field_flag<&rComposition::wm_itruse>(";wm_itruse = "),
    field_integer<&rComposition::wm_itrans>(";wm_itrans = "),
    field_flag<&rComposition::wm_iscuse>(";wm_iscuse = "),
    field_integer<&rComposition::wm_iscale>(";wm_iscale = "),
    field_named<&rComposition::wm_alhorz, watermark_column_to_name, watermark_column_from_name>(";wm_alhorz = "),
    field_named<&rComposition::wm_alvert, watermark_row_to_name, watermark_row_from_name>(";wm_alvert = "),
    field_decimals<&rComposition::wm_padd_x, 2>(";wm_padd_x = "),
    field_decimals<&rComposition::wm_padd_y, 2>(";wm_padd_y = "),
    field_flag<&rComposition::wm_diff_y>(";wm_diff_y = "),
    field_flag<&rComposition::df_resize>(";df_resize = "),
    field_flag<&rComposition::rs_larger>(";rs_larger = "),
    field_flag<&rComposition::rs_preuse>(";rs_preuse = "),
    field_integer<&rComposition::rs_preddx>(";rs_preddx = "),
    field_integer<&rComposition::rs_preddy>(";rs_preddy = "),
    field_flag<&rComposition::rs_cstuse>(";rs_cstuse = "),
    field_flag<&rComposition::rs_cdxuse>(";rs_cdxuse = "),
    field_integer<&rComposition::rs_custdx>(";rs_custdx = "),
    field_flag<&rComposition::rs_cdyuse>(";rs_cdyuse = "),
    field_integer<&rComposition::rs_custdy>(";rs_custdy = "),
    field_flag<&rComposition::rs_scluse>(";rs_scluse = "),
    field_integer<&rComposition::rs_rscale>(";rs_rscale = "),
    field_named<&rComposition::rs_alhorz, align_to_name, align_from_name>(";rs_alhorz = "),
    field_named<&rComposition::rs_alvert, align_to_name, align_from_name>(";rs_alvert = "),
    field_flag<&rComposition::rs_method>(";rs_method = "),
    field_named<&rComposition::rs_filter, resample_filter_to_name, resample_filter_from_name>(";rs_filter = "),
    field_flag<&rComposition::rs_brduse>(";rs_brduse = "),
    field_integer<&rComposition::rs_outbrd>(";rs_outbrd = "),
    field_color<&rComposition::rs_brdclr>(";rs_brdclr = "),
    field_gradient<&rComposition::rs_brdgrd>("rs_brdgrd"),
    field_flag<&rComposition::rs_outwtm>(";rs_outwtm = "),
    // The scene size is compared by EqualsSceneSize: a computed size makes the numbers moot.
    field_flag<&rComposition::ss_autosz>(";ss_autosz = ").NotCompared(),
    field_integer<&rComposition::ss_width>(";ss_width  = ").NotCompared(),
    field_integer<&rComposition::ss_height>(";ss_height = ").NotCompared(),
};

// Gives the run of rows from first to last, both included. The keys are given bare, without the
// ";" and " = " of the table, and the runs are worked out at compile time. A field added between
// two ends joins that section by its position alone.
constexpr tRecordFields<rComposition> composition_section(std::string_view first, std::string_view last) {
  return record_fields_between<rComposition>(cnCompositionFields, first, last);
}
// Begins one row after df_margin, which keeps the switch out of the copy. The other sections start
// just past their switch for the same reason.
constexpr tRecordFields<rComposition> cnMarginSection = composition_section("mg_margdx", "mg_ascust");
// Takes in the unkeyed bc_embedded and the gradient bc_bckgrd, since both stand between the two
// ends. Moving either row out of this stretch would drop it from AssignBackground.
constexpr tRecordFields<rComposition> cnBackgroundSection = composition_section("df_bckclr", "bc_ioffsy");
constexpr tRecordFields<rComposition> cnBorderSection = composition_section("bo_color", "bo_rndpxs");
constexpr tRecordFields<rComposition> cnReflectionSection = composition_section("df_rflgap", "df_rfspan");
constexpr tRecordFields<rComposition> cnWatermarkSection = composition_section("wm_txtuse", "wm_diff_y");
// Stops at rs_brdgrd, just short of rs_outwtm, which would otherwise be copied with the resize
// settings.
constexpr tRecordFields<rComposition> cnResizeSection = composition_section("rs_larger", "rs_brdgrd");
// A run of one row: rs_outwtm stands among the resize keys in the written block but belongs to the
// watermark, so it needs a run of its own.
constexpr tRecordFields<rComposition> cnWatermarkPlace = composition_section("rs_outwtm", "rs_outwtm");

// The seven section switches, in the order rCompositionSwitches keeps them.
constexpr bool rComposition::*cnSectionSwitches[] = {
    &rComposition::df_rotuse, &rComposition::df_margin, &rComposition::df_backgr, &rComposition::df_border,
    &rComposition::df_reflec, &rComposition::df_waterm, &rComposition::df_resize,
};
// Matched by index with cnSectionSwitches: entry 5, for example, is watermark here and df_waterm
// there. A reordering must be made in both lists, or one section's switch would be given back to
// another.
constexpr bool rCompositionSwitches::*cnKeptSwitches[] = {
    &rCompositionSwitches::rotation,   &rCompositionSwitches::margin,    &rCompositionSwitches::background,
    &rCompositionSwitches::border,     &rCompositionSwitches::reflection, &rCompositionSwitches::watermark,
    &rCompositionSwitches::resize,
};
// Catches a switch added to one list only. It compares lengths, so a difference in order still
// compiles.
static_assert(std::size(cnSectionSwitches) == std::size(cnKeptSwitches));

// The one null test behind all the Assign functions: without a source the target stays as it is.
void copy_section(rComposition& target, const rComposition* source, tRecordFields<rComposition> section) {
  if (source) record_copy(target, *source, section);
}

}  // namespace

// Sets the members that have no default in the class; the style and alignment constants are thus
// needed here and not in the header.
rComposition::rComposition()
    : wm_text("Captured with Quellon-Pictavon"),
      wm_fattr(TEXT_BOLD),
      rs_alhorz(ALIGN_CENTER),
      rs_alvert(ALIGN_CENTER) {}

// Defined here, where rGradient is a complete type. The header only declares it, and the
// unique_ptr members cannot delete an incomplete type.
rComposition::~rComposition() = default;

std::unique_ptr<rComposition> rComposition::Create() { return std::make_unique<rComposition>(); }

// Only the part rows, the four gradients, are affected; colours, switches and other values stay.
void rComposition::FreeParts() { record_drop_parts(*this, cnCompositionFields); }

// Looks at the switches alone, so a set scene size does not count. A new record is not plain,
// because margin, background, reflection, watermark and resize start switched on.
bool rComposition::IsPlain() const {
  for (bool rComposition::*section : cnSectionSwitches)
    if (this->*section) return false;
  return true;
}

// The settings inside each section survive, so turning a switch on again brings back its former
// look. To get the same switches back, call rCompositionSwitches::Store before this.
void rComposition::SwitchAllOff() {
  for (bool rComposition::*section : cnSectionSwitches) this->*section = false;
}

void rComposition::AssignMargins(const rComposition* source) { copy_section(*this, source, cnMarginSection); }
void rComposition::AssignBackground(const rComposition* source) { copy_section(*this, source, cnBackgroundSection); }
void rComposition::AssignBorder(const rComposition* source) { copy_section(*this, source, cnBorderSection); }
void rComposition::AssignReflection(const rComposition* source) { copy_section(*this, source, cnReflectionSection); }

// Needs two copies because the watermark's fields are not one unbroken run of the table.
void rComposition::AssignWatermark(const rComposition* source) {
  copy_section(*this, source, cnWatermarkSection);
  copy_section(*this, source, cnWatermarkPlace);
}

void rComposition::AssignResize(const rComposition* source) { copy_section(*this, source, cnResizeSection); }

// Uses the full table, so the section switches and the scene size are copied too. NotCompared on a
// row affects comparing, not copying.
void rComposition::Assign(const rComposition* source) { copy_section(*this, source, cnCompositionFields); }

// The table comparison passes over the scene size rows, so EqualsSceneSize has to be asked as
// well. Records that differ only in a gradient count as equal, so a true result does not prove
// that both look the same.
bool rComposition::Equals(const rComposition* other) const {
  return other && record_equal(*this, *other, cnCompositionFields) && EqualsSceneSize(other);
}

bool rComposition::EqualsSceneSize(const rComposition* other) const {
  if (!other || ss_autosz != other->ss_autosz) return false;
  // Both modes are the same by now. With both computed, stored widths of 640 and 800 still count
  // as equal; with both fixed, they do not.
  return ss_autosz || (ss_width == other->ss_width && ss_height == other->ss_height);
}

// Uses the same table and tag as Read, so a key changed in the table changes for both at once, and
// blocks stored earlier keep the old key.
void rComposition::Write(cWriteFlow& flow, std::string_view indentation) const {
  record_write_block(*this, cnCompositionFields, flow, indentation, cnTag);
}

bool rComposition::Read(const rTCToken*& cursor) {
  return record_read_block(*this, cnCompositionFields, cursor, cnTag);
}

// Call this before the switches are turned off, and not again until Restore: a second call after
// SwitchAllOff would replace the kept values with seven times false.
void rCompositionSwitches::Store(const rComposition* composition) {
  if (!composition) return;
  for (size_t i = 0; i < std::size(cnSectionSwitches); ++i)
    this->*cnKeptSwitches[i] = composition->*cnSectionSwitches[i];
  // Set only after a real copy, so a null composition leaves both kept and the seven values as
  // they were.
  kept = true;
}

// Does not look at kept, so the caller has to. On a fresh object the seven values are false, and
// restoring them would turn every section off.
void rCompositionSwitches::Restore(rComposition* composition) {
  if (!composition) return;
  for (size_t i = 0; i < std::size(cnSectionSwitches); ++i)
    composition->*cnSectionSwitches[i] = this->*cnKeptSwitches[i];
  // Only the mark is cleared; the seven values remain but no longer count as held.
  kept = false;
}
