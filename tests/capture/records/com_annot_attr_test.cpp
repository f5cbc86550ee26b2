// The annotation and text records: the callout's quoted name, what their comparisons count,
// the shadows a block brings or takes away and the locale a block leaves out.
#include "capture/records/com_annot_attr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/text/zef_font.h"
#include "tests/capture/records/zef_test_records.h"

namespace {

using zef_test::block_of;
using zef_test::RecordDocument;

// Wraps the keys into a block with the record's own tag and reads it into a fresh record, so
// whatever the keys leave out shows the default. The document ends with this call: the record
// returned must own all it keeps. A failed read is only expected against, not asserted, because
// gtest's ASSERT macros need a function returning void.
template <class R>
std::unique_ptr<R> tool_read_keys(const std::string& keys) {
  RecordDocument document("~[" + std::string(R::cnTag) + " <" + keys + ">]\r\n~]\r\n");
  auto record = R::Create();
  EXPECT_TRUE(document.Read(*record).answer) << keys;
  return record;
}

TEST(AnnotAttr, ReadsTheCalloutByItsNameQuotedOrBare) {
  // Key names ignore case and the blanks around "=" are free, but the value is compared exactly:
  // "think" is as unknown as "CLOUD", and both give ARROW. When a key is repeated the last one
  // wins, so TALK followed by OVER_L reads as OVER_L.
  const struct {
    const char* keys;
    uint8_t kind;
  } rows[] = {
      {"cll_kind  = \"THINK\"", CALLOUT_THINK},
      {"cll_kind = THINK", CALLOUT_THINK},
      {"CLL_KIND=\"UNDER_R\"", CALLOUT_UNDER_R},
      {"cll_kind = \"CLOUD\"", CALLOUT_ARROW},
      {"cll_kind = \"think\"", CALLOUT_ARROW},
      {"cll_kind = TALK;cll_kind = OVER_L", CALLOUT_OVER_L},
  };
  for (const auto& row : rows) EXPECT_EQ(tool_read_keys<rTAnnotAttr>(row.keys)->cll_kind, row.kind) << row.keys;
  // A value that is no name leaves the kind.
  auto annot = rTAnnotAttr::Create();
  // TALK is set first because the default is ARROW: a read that fell back to the default would
  // otherwise look the same as one that left the field alone.
  annot->cll_kind = CALLOUT_TALK;
  RecordDocument document("~[tool_annot <cll_kind = 2>]~]");
  EXPECT_TRUE(document.Read(*annot).answer);
  EXPECT_EQ(annot->cll_kind, CALLOUT_TALK);
  // Written quoted, after two blanks; a code outside the table as "ARROW".
  EXPECT_NE(block_of(*annot).find(";cll_kind  = \"TALK\";cll_bouse = "), std::string::npos);
  // 7 stands in for a code that has no name in the table. Writing must still give a name that can
  // be read, at the price that such a code comes back as ARROW.
  annot->cll_kind = 7;
  EXPECT_NE(block_of(*annot).find(";cll_kind  = \"ARROW\";"), std::string::npos);
}

// Changes one field of a record; the rows say whether the changed record still equals a
// fresh one.
template <class R>
struct EqualsRow {
  // Printed when the row fails; it has no influence on the comparison.
  const char* change;
  std::function<void(R&)> apply;
  // Whether Equals should still call the changed record the same as a fresh one.
  bool equal;
};

// Each row gets a record of its own, so the changes do not add up. Both directions are compared,
// because an Equals that looked only at its own parts, such as a shadow only one side has, would
// answer differently when turned round.
template <class R>
void expect_equals_rows(const std::vector<EqualsRow<R>>& rows) {
  const auto fresh = R::Create();
  for (const EqualsRow<R>& row : rows) {
    auto changed = R::Create();
    row.apply(*changed);
    EXPECT_EQ(changed->Equals(fresh.get()), row.equal) << row.change;
    EXPECT_EQ(fresh->Equals(changed.get()), row.equal) << row.change;
  }
}

TEST(AnnotAttr, EqualsCountsTheShiftsButNoGradient) {
  // The numbers are compared with a tolerance: 1e-15 is no difference, while 299 against the
  // default 300 is one. The "X" behind the capitals makes the language differ even on a system
  // whose code is already in capitals. The badge and the shadows count, as the last two rows show.
  expect_equals_rows<rTAnnotAttr>({
      {"shift_x", [](rTAnnotAttr& a) { a.shift_x = 1; }, false},
      {"shift_y", [](rTAnnotAttr& a) { a.shift_y = -1; }, false},
      {"shift_x by 1e-15", [](rTAnnotAttr& a) { a.shift_x = 1e-15; }, true},
      {"pen_grad", [](rTAnnotAttr& a) { a.pen_grad = rGradient::Create(); }, true},
      {"cll_bggrd", [](rTAnnotAttr& a) { a.cll_bggrd = rGradient::Create(); }, true},
      {"loc_lang in capitals", [](rTAnnotAttr& a) { a.loc_lang = upper_ascii(a.loc_lang) + "X"; }, false},
      {"loc_vrnt", [](rTAnnotAttr& a) { a.loc_vrnt = "x"; }, false},
      {"cll_toshy", [](rTAnnotAttr& a) { a.cll_toshy = 0.5; }, false},
      {"cll_kind", [](rTAnnotAttr& a) { a.cll_kind = CALLOUT_THINK; }, false},
      {"pen_arrsz", [](rTAnnotAttr& a) { a.pen_arrsz = 299; }, false},
      {"the badge", [](rTAnnotAttr& a) { a.numbering.num_cust = "1"; }, false},
      {"an arrow shadow", [](rTAnnotAttr& a) { a.arrow_shadow = rShadowAttr::Create(); }, false},
  });
}

TEST(TextAttr, EqualsLeavesTheShiftsAndGradientsOut) {
  // Unlike the annotation, a text that was merely moved stays equal. The colour row differs from
  // the default 0xFFFFFFFF by one in its top byte alone, and the padding by 0.01 from 10, which is
  // enough to count.
  expect_equals_rows<rTTextAttr>({
      {"shift_y", [](rTTextAttr& t) { t.shift_y = 4; }, true},
      {"shift_x", [](rTTextAttr& t) { t.shift_x = -4; }, true},
      {"txt_grad", [](rTTextAttr& t) { t.txt_grad = rGradient::Create(); }, true},
      {"shp_using", [](rTTextAttr& t) { t.shp_using = false; }, false},
      {"shp_bgclr", [](rTTextAttr& t) { t.shp_bgclr = 0xFEFFFFFF; }, false},
      {"txt_padng", [](rTTextAttr& t) { t.txt_padng = 10.01; }, false},
      {"a shape shadow", [](rTTextAttr& t) { t.shape_shadow = rShadowAttr::Create(); }, false},
  });
}

TEST(AnnotAttr, ABlockWithOnlyAnArrowShadowTakesTheOtherTwoAway) {
  auto source = rTAnnotAttr::Create();
  source->arrow_shadow = rShadowAttr::Create();
  source->arrow_shadow->shd_radix = 8;
  // The block comes from the record's own writer, so it holds the arrow shadow as the only shadow.
  RecordDocument document(block_of(*source));
  auto record = rTAnnotAttr::Create();
  // The record starts with all three shadows: a read that only added what it found would leave the
  // text and shape shadows standing.
  record->text_shadow = rShadowAttr::Create();
  record->shape_shadow = rShadowAttr::Create();
  record->arrow_shadow = rShadowAttr::Create();
  EXPECT_TRUE(document.Read(*record).answer);
  EXPECT_EQ(record->text_shadow, nullptr);
  EXPECT_EQ(record->shape_shadow, nullptr);
  ASSERT_NE(record->arrow_shadow, nullptr);
  EXPECT_EQ(record->arrow_shadow->shd_radix, 8);
  // Shadows count in Equals, so this also fails if one that the block lacks has stayed behind.
  EXPECT_TRUE(record->Equals(source.get()));
}

TEST(TextAttr, PassesAnArrowShadowOver) {
  // Three shadows, of which the text record takes only "@shape". It knows no "@arrow", and the one
  // without a label is not its text shadow, which is labelled "@text". The different radii 1, 2
  // and 3 tell which entry was taken.
  RecordDocument document(
      "~[tool_text <shp_using = no>]\r\n  ~{shadow_attr@arrow <shd_radix = 1>}\r\n"
      "  ~{shadow_attr <shd_radix = 2>}\r\n  ~{shadow_attr@shape <shd_radix = 3>}\r\n~]\r\n");
  auto text = rTTextAttr::Create();
  text->text_shadow = rShadowAttr::Create();
  EXPECT_TRUE(document.Read(*text).answer);
  EXPECT_FALSE(text->shp_using);
  // The shadow set above is gone: the unlabelled entry neither filled it nor kept it alive.
  EXPECT_EQ(text->text_shadow, nullptr);
  ASSERT_NE(text->shape_shadow, nullptr);
  EXPECT_EQ(text->shape_shadow->shd_radix, 3);
  // What was passed over is not carried along into the next file either.
  EXPECT_EQ(block_of(*text).find("@arrow"), std::string::npos);
}

TEST(AnnotAttr, EachReadsOnlyItsOwnBlock) {
  RecordDocument annot_block(block_of(*rTAnnotAttr::Create()));
  RecordDocument text_block(block_of(*rTTextAttr::Create()));
  auto text = rTTextAttr::Create();
  auto annot = rTAnnotAttr::Create();
  // The annotation's block offered to a text record: refused, with the cursor where it began. The
  // two records share most of their keys, so only the tag keeps them apart.
  const zef_test::rBlockRead text_read = annot_block.Read(*text);
  EXPECT_FALSE(text_read.answer);
  EXPECT_EQ(text_read.end, text_read.start);
  EXPECT_FALSE(text_block.Read(*annot).answer);
  // The same two documents are now read by their own records, which shows that the refusals above
  // came from the tag and not from a bad block.
  EXPECT_TRUE(text_block.Read(*text).answer);
  EXPECT_TRUE(annot_block.Read(*annot).answer);
}

TEST(AnnotAttr, ABlockWithoutTheLocaleKeepsTheSystemOne) {
  std::string language, country;
  system_language(language);
  system_country(country);
  // With an empty language the checks below could not tell a kept system value from an emptied
  // one.
  ASSERT_FALSE(language.empty());
  // The variant and the font size are given, so the block does carry a locale key; language and
  // country still stay as Create set them.
  const auto annot = tool_read_keys<rTAnnotAttr>("loc_vrnt = \"POSIX\";txt_fsize = 20");
  EXPECT_EQ(annot->loc_lang, language);
  EXPECT_EQ(annot->loc_cntr, country);
  EXPECT_EQ(annot->loc_vrnt, "POSIX");
  EXPECT_EQ(annot->txt_fsize, 20);
  // Each locale key stands for itself: a country in the block does not disturb the language.
  const auto text = tool_read_keys<rTTextAttr>("loc_cntr = \"CH\"");
  EXPECT_EQ(text->loc_lang, language);
  EXPECT_EQ(text->loc_cntr, "CH");
  // A locale key that is no text is emptied, as any text key.
  EXPECT_EQ(tool_read_keys<rTTextAttr>("loc_lang = 5")->loc_lang, "");
}

TEST(TextAttr, ReadsTheSharedKeysAsTheAnnotationDoes) {
  // The values differ from the defaults, so a key that was passed over shows. The exception is
  // shp_rcorn, which is already yes in a fresh annotation and therefore proves something only for
  // the text record.
  const std::string keys =
      "txt_fattr = [TEXT_ITALIC];txt_align = ALIGN_RIGHT;shp_kind = STAR;shp_rcorn = yes;shp_corns = 7;"
      "shp_bgclr = none;txt_padng = 3;txt_singl = on";
  const auto annot = tool_read_keys<rTAnnotAttr>(keys);
  const auto text = tool_read_keys<rTTextAttr>(keys);
  // One set of checks runs over both records. Both tuples must have the same type, so the shared
  // fields need equal types in the two records; a key added here goes into the bindings and both
  // tuples at the same place.
  for (const auto& [fattr, align, kind, rcorn, corns, bgclr, padng, singl] :
       {std::tuple(annot->txt_fattr, annot->txt_align, annot->shp_kind, annot->shp_rcorn, annot->shp_corns,
                   annot->shp_bgclr, annot->txt_padng, annot->txt_singl),
        std::tuple(text->txt_fattr, text->txt_align, text->shp_kind, text->shp_rcorn, text->shp_corns,
                   text->shp_bgclr, text->txt_padng, text->txt_singl)}) {
    EXPECT_EQ(fattr, TEXT_ITALIC);
    EXPECT_EQ(align, ALIGN_RIGHT);
    EXPECT_EQ(kind, SHAPE_KIND_STAR);
    EXPECT_TRUE(rcorn);
    EXPECT_EQ(corns, 7);
    // "none" as a colour reads as 0, alpha included.
    EXPECT_EQ(bgclr, 0u);
    EXPECT_EQ(padng, 3.0);
    EXPECT_TRUE(singl);
  }
}

}  // namespace
