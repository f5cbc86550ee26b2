// What every tool attribute record does alike through its block: the default block byte
// for byte, reading it back, the parts it writes and lets go of, the tokens it refuses,
// copies and comparisons that leave gradients out. One typed suite over the shape, line,
// magnifier, numbering, annotation, text and composition records.
#include "capture/records/com_attr_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_numbering_attr.h"
#include "capture/records/com_shape_attr.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_graphics_state.h"
#include "tests/capture/records/zef_test_records.h"

namespace {

using zef_test::block_of;
using zef_test::read_back;
using zef_test::RecordDocument;

// Callers pass a different colour for each gradient of a record, so one that ends up in the wrong
// field changes the written block.
std::unique_ptr<rGradient> gradient_of(uint32_t color) {
  auto gradient = rGradient::Create();
  gradient->c1 = color;
  gradient->used = 1;
  return gradient;
}

// The radius plays the part the colour plays for gradients: a different one for each shadow of a
// record.
std::unique_ptr<rShadowAttr> shadow_of(double radius) {
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  shadow->shd_radix = radius;
  return shadow;
}

// Every line begins with the indentation.
std::string indented(const std::string& text, const std::string& indentation) {
  // Expects every line, the last included, to end in a line feed, as written blocks do. Without it
  // find would give npos, adding 1 would make that 0, and the loop would start over from the
  // beginning. The CR stays with its line, and an empty text stays empty.
  std::string result;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find('\n', begin) + 1;
    result += indentation + text.substr(begin, end - begin);
    begin = end;
  }
  return result;
}

// ---- each record's own facts ----

struct ShapeFacts {
  using R = rTShapeAttr;
  // The block's tag. The refusal test builds its near misses from it, and it also names the
  // record's group of tests in the output.
  static constexpr const char* cnTag = "tool_shape";
  // What a record fresh from Create writes, to the byte: the order of the keys, two decimals for
  // fractions and the CR LF line ends are all part of the file format. A changed default in the
  // record has to be changed here as well.
  static std::string Default() {
    return "~[tool_shape <shp_usebo = no;shp_borsz = 2.00;shp_boclr = [0,0,0,255];shp_kind = RECTANGLE;"
           "shp_rcorn = no;shp_round = 10.00;shp_circl = no;shp_small = no;shp_angle = 18.00;shp_corns = 5;"
           "shp_rlong = 100;shp_rshrt = 40;shp_sides = 6;shp_bgclr = [255,255,0,100]>]\r\n~]\r\n";
  }
  // Nested line heads of a record that holds every part, in written order.
  static std::vector<std::string> Parts() {
    // The order is that of the written text, which need not be that of the fields: here the shadow
    // comes before the gradients, in the line block after them. The blanks in front belong to the
    // head and tell the nesting.
    return {"  ~{shadow_attr <", "  ~[gradient@shp_bogrd <", "  ~[gradient@shp_bggrd <"};
  }
  // Sets gradients and shadows only, while Change touches only plain keys; the tests rely on that
  // split to use either without the other.
  static void Fill(R& r) {
    r.shp_bogrd = gradient_of(0xFF112233);
    r.shp_bggrd = gradient_of(0xFF445566);
    r.shadow = shadow_of(4);
  }
  // Borrowed pointers; the record keeps the ownership, and a part it lacks appears as null. The
  // list must name only gradients that Fill sets, since the tests expect every one of them to
  // exist after a round trip.
  static std::vector<rGradient*> Gradients(const R& r) { return {r.shp_bogrd.get(), r.shp_bggrd.get()}; }
  static std::vector<rShadowAttr*> Shadows(const R& r) { return {r.shadow.get()}; }
  // Values other than the defaults, with fractions that two decimals hold exactly: -3.5 is written
  // as -3.50 and reads back unchanged.
  static void Change(R& r) {
    r.shp_kind = SHAPE_KIND_STAR;
    r.shp_angle = -3.5;
    r.shp_corns = 9;
  }
};

struct LineFacts {
  using R = rTLineAttr;
  static constexpr const char* cnTag = "tool_line";
  static std::string Default() {
    return "~[tool_line <pen_width = 2.00;pen_color = [255,0,0,255];pen_frarr = yes;pen_toarr = no;"
           "pen_frasz = 300;pen_toasz = 300>]\r\n~]\r\n";
  }
  static std::vector<std::string> Parts() { return {"  ~[gradient@pen_grad <", "  ~{shadow_attr <"}; }
  static void Fill(R& r) {
    r.pen_grad = gradient_of(0xFF112233);
    r.shadow = shadow_of(4);
  }
  static std::vector<rGradient*> Gradients(const R& r) { return {r.pen_grad.get()}; }
  static std::vector<rShadowAttr*> Shadows(const R& r) { return {r.shadow.get()}; }
  static void Change(R& r) {
    r.pen_width = 7.25;
    r.pen_toarr = true;
    // Negative on purpose: the arrow sizes are signed, and the sign has to survive the file.
    r.pen_toasz = -12;
  }
};

struct MagnifierFacts {
  using R = rTMagnAttr;
  static constexpr const char* cnTag = "tool_magn";
  static std::string Default() {
    // The one record here whose default already holds a shadow. Create alone therefore does not
    // give a magnifier without parts; tests that need one call FreeParts.
    return "~[tool_magn <mag_factr = 2.00;mag_usebo = yes;mag_borsz = 1.00;mag_boclr = [90,90,90,255];"
           "mag_shape = CIRC;mag_round = 10.00;mag_gleff = WLENS;mag_efdil = 1.00;mag_filtr = KAISER>]\r\n"
           "  ~{shadow_attr <shd_using = yes;shd_type  = SHADOW_DROP;shd_head  = TRACK_SE;shd_radix = 6.00;"
           "shd_ofset = 4.50;shd_usebl = yes;shd_shclr = [0,0,0,100];shd_sfout = no;shd_sfosz = 5.00>}\r\n"
           "~]\r\n";
  }
  static std::vector<std::string> Parts() { return {"  ~[gradient@mag_bogrd <", "  ~{shadow_attr <"}; }
  static void Fill(R& r) {
    r.mag_bogrd = gradient_of(0xFF112233);
    r.shadow = shadow_of(4);
  }
  static std::vector<rGradient*> Gradients(const R& r) { return {r.mag_bogrd.get()}; }
  static std::vector<rShadowAttr*> Shadows(const R& r) { return {r.shadow.get()}; }
  static void Change(R& r) {
    r.mag_factr = 3.5;
    r.mag_shape = LENS_RRECT;
    r.mag_filtr = 5;
  }
};

struct NumberingFacts {
  using R = rTNumbering;
  static constexpr const char* cnTag = "numbering";
  static std::string Default() {
    // The badge's shape is a complete tool_shape block inside this one, yet with defaults of its
    // own: a red bordered ellipse on white instead of the plain rectangle of ShapeFacts.
    return "~[numbering <txt_fface = \"Arial\";txt_fsize = 12;txt_fattr = [TEXT_BOLD];txt_color = [0,0,0,255];"
           "txt_padng = 5.00;txt_dilat = 5.00;num_using = no;num_auto = yes;num_cust = \"\";num_alhor = ALIGN_LEFT;"
           "num_alver = ALIGN_TOP;num_shuse = yes;shift_x = 0.00;shift_y = 0.00>]\r\n"
           "  ~[tool_shape <shp_usebo = yes;shp_borsz = 2.00;shp_boclr = [255,0,0,255];shp_kind = ELLIPSE;"
           "shp_rcorn = no;shp_round = 10.00;shp_circl = yes;shp_small = no;shp_angle = 18.00;shp_corns = 5;"
           "shp_rlong = 100;shp_rshrt = 40;shp_sides = 6;shp_bgclr = [255,255,255,255]>]\r\n"
           "  ~]\r\n"
           "~]\r\n";
  }
  // The heads with four blanks lie inside the nested shape, those with two belong to the numbering
  // itself. Both levels have a shadow; the outer one carries the label "@text".
  static std::vector<std::string> Parts() {
    return {"  ~[tool_shape <", "    ~{shadow_attr <", "    ~[gradient@shp_bggrd <", "  ~{shadow_attr@text <",
            "  ~[gradient@txt_grad <"};
  }
  // Fills parts on both levels, so reading, copying and freeing must reach into the nested shape
  // too.
  static void Fill(R& r) {
    r.txt_grad = gradient_of(0xFF112233);
    r.text_shadow = shadow_of(4);
    r.shape.shp_bggrd = gradient_of(0xFF445566);
    r.shape.shadow = shadow_of(5);
  }
  static std::vector<rGradient*> Gradients(const R& r) { return {r.txt_grad.get(), r.shape.shp_bggrd.get()}; }
  static std::vector<rShadowAttr*> Shadows(const R& r) { return {r.text_shadow.get(), r.shape.shadow.get()}; }
  static void Change(R& r) {
    r.txt_fface = "Courier New";
    // The quotes test the escaping: A-"1" is written with each of them doubled and must come back
    // with single ones.
    r.num_cust = "A-\"1\"";
    r.shape.shp_bgclr = 0xFF00FF00;
  }
};

// The locale keys of a fresh text record: the system's language and country.
std::string system_locale_keys() {
  // Asked at run time because a fresh record takes them from the machine the test runs on; fixed
  // values would pass only on systems with that locale. The variant starts out empty.
  std::string language, country;
  system_language(language);
  system_country(country);
  return "loc_lang = \"" + language + "\";loc_cntr = \"" + country + "\";loc_vrnt = \"\";";
}

struct AnnotFacts {
  using R = rTAnnotAttr;
  static constexpr const char* cnTag = "tool_annot";
  // The numbering's expected block is reused, two blanks further in, so a change of its defaults
  // is made in one place and holds for the annotation and the text alike.
  static std::string Default() {
    return "~[tool_annot <" + system_locale_keys() +
           "txt_fface = \"Arial\";txt_fsize = 12;txt_fattr = none;txt_color = [0,0,0,255];"
           "txt_align = ALIGN_CENTER;txt_padng = 10.00;txt_spcng = 5.00;txt_singl = no;txt_jnumb = no;"
           "shp_usebo = yes;shp_borsz = 2.00;shp_boclr = [255,0,0,255];shp_kind = RECTANGLE;shp_rcorn = yes;"
           "shp_round = 10.00;shp_circl = no;shp_small = no;shp_angle = 18.00;shp_corns = 5;shp_rlong = 100;"
           "shp_rshrt = 40;shp_sides = 6;shp_bgclr = [255,255,255,255];cll_kind  = \"ARROW\";cll_bouse = yes;"
           "cll_bgclr = [255,255,255,255];cll_rwide = 15.00;cll_lwide = 15.00;cll_curve = 0.00;cll_radfr = 5.00;"
           "cll_radto = 25.00;cll_mingp = 5.00;cll_lcomb = no;cll_ltran = no;cll_toshx = 0.00;cll_toshy = 0.00;"
           "pen_width = 2.00;pen_color = [255,0,0,255];pen_frarr = yes;pen_arrsz = 300;shift_x = 0.00;"
           "shift_y = 0.00>]\r\n" +
           indented(NumberingFacts::Default(), "  ") + "~]\r\n";
  }
  // "shadow_attr@text" occurs twice: with four blanks it is the numbering's, with two the
  // annotation's own. The search puts a line feed before each head, so the count of blanks decides
  // which one is found.
  static std::vector<std::string> Parts() {
    return {"  ~[numbering <",         "    ~{shadow_attr@text <",  "  ~[gradient@txt_grad <",
            "  ~[gradient@shp_bogrd <", "  ~[gradient@shp_bggrd <", "  ~[gradient@cll_bggrd <",
            "  ~[gradient@pen_grad <", "  ~{shadow_attr@text <",   "  ~{shadow_attr@shape <",
            "  ~{shadow_attr@arrow <"};
  }
  static void Fill(R& r) {
    r.txt_grad = gradient_of(0xFF112233);
    r.shp_bogrd = gradient_of(0xFF223344);
    r.shp_bggrd = gradient_of(0xFF334455);
    r.cll_bggrd = gradient_of(0xFF445566);
    r.pen_grad = gradient_of(0xFF556677);
    r.text_shadow = shadow_of(4);
    r.shape_shadow = shadow_of(5);
    r.arrow_shadow = shadow_of(6);
    // The numbering's shadow gets a radius of its own, so it cannot pass for the annotation's text
    // shadow, which has 4.
    r.numbering.text_shadow = shadow_of(7);
  }
  static std::vector<rGradient*> Gradients(const R& r) {
    return {r.txt_grad.get(), r.shp_bogrd.get(), r.shp_bggrd.get(), r.cll_bggrd.get(), r.pen_grad.get()};
  }
  static std::vector<rShadowAttr*> Shadows(const R& r) {
    return {r.text_shadow.get(), r.shape_shadow.get(), r.arrow_shadow.get(), r.numbering.text_shadow.get()};
  }
  static void Change(R& r) {
    // On a German system this is already the default; the other fields set here still make the
    // record differ from a fresh one.
    r.loc_lang = "de";
    r.loc_vrnt = "x \"y\"";
    r.cll_kind = CALLOUT_UNDER_R;
    r.cll_toshy = -2.5;
    r.numbering.num_using = true;
  }
};

struct TextFacts {
  using R = rTTextAttr;
  static constexpr const char* cnTag = "tool_text";
  // Close to the annotation's block but not the same: shp_using exists only here, shp_rcorn starts
  // as no, and the callout and pen keys are absent.
  static std::string Default() {
    return "~[tool_text <" + system_locale_keys() +
           "txt_fface = \"Arial\";txt_fsize = 12;txt_fattr = none;txt_color = [0,0,0,255];"
           "txt_align = ALIGN_CENTER;txt_padng = 10.00;txt_spcng = 5.00;txt_singl = no;txt_jnumb = no;"
           "shp_using = yes;shp_usebo = yes;shp_borsz = 2.00;shp_boclr = [255,0,0,255];shp_kind = RECTANGLE;"
           "shp_rcorn = no;shp_round = 10.00;shp_circl = no;shp_small = no;shp_angle = 18.00;shp_corns = 5;"
           "shp_rlong = 100;shp_rshrt = 40;shp_sides = 6;shp_bgclr = [255,255,255,255];shift_x = 0.00;"
           "shift_y = 0.00>]\r\n" +
           indented(NumberingFacts::Default(), "  ") + "~]\r\n";
  }
  static std::vector<std::string> Parts() {
    return {"  ~[numbering <", "  ~[gradient@txt_grad <", "  ~[gradient@shp_bogrd <", "  ~[gradient@shp_bggrd <",
            "  ~{shadow_attr@text <", "  ~{shadow_attr@shape <"};
  }
  // Leaves the numbering as it is; its parts are tried in NumberingFacts and, for the shadow, in
  // AnnotFacts.
  static void Fill(R& r) {
    r.txt_grad = gradient_of(0xFF112233);
    r.shp_bogrd = gradient_of(0xFF223344);
    r.shp_bggrd = gradient_of(0xFF334455);
    r.text_shadow = shadow_of(4);
    r.shape_shadow = shadow_of(5);
  }
  static std::vector<rGradient*> Gradients(const R& r) {
    return {r.txt_grad.get(), r.shp_bogrd.get(), r.shp_bggrd.get()};
  }
  static std::vector<rShadowAttr*> Shadows(const R& r) { return {r.text_shadow.get(), r.shape_shadow.get()}; }
  static void Change(R& r) {
    r.txt_fface = "Courier New";
    r.shp_using = false;
    r.shp_kind = SHAPE_KIND_POLYGON;
    r.txt_align = ALIGN_JUSTIFY;
  }
};

struct CompositionFacts {
  using R = rComposition;
  static constexpr const char* cnTag = "composition";
  static std::string Default() {
    // The spelling is uneven and has to stay so: some keys have two or three blanks before "=",
    // and bo_rnduse is written as false where the other switches say no.
    return "~[composition <df_rotuse = no;df_rangle = 0.00;df_margin = yes;mg_margdx = 20;mg_margdy = 20;"
           "mg_diffdy = no;mg_aspuse = no;mg_aspect = _43;mg_ascust = 1.00;df_backgr = yes;"
           "df_bckclr = [255,255,255,255];bc_ibonly = no;bc_useclr = yes;bc_useimg = no;bc_imgfnm = \"\";"
           "bc_imgapp = FILL;bc_iscuse = no;bc_iscale = 100;bc_itruse = no;bc_imgtrn = 255;bc_iofuse = no;"
           "bc_ioffsx = 0;bc_ioffsy = 0;df_border = no;bo_color  = [255,0,0,255];bo_width  = 3;"
           "bo_rnduse = false;bo_rndpxs = 20;df_reflec = yes;df_rflgap = 0.00;df_rfspan = 50;df_waterm = yes;"
           "wm_txtuse = no;wm_text   = \"Captured with Quellon-Pictavon\";wm_fface  = \"Arial\";wm_fsize  = 16;"
           "wm_fattr  = [TEXT_BOLD];wm_fcolor = [255,255,255,100];wm_imguse = yes;"
           "wm_imgfnm = \"Images/ovs300.png\";wm_itruse = no;wm_itrans = 255;wm_iscuse = no;wm_iscale = 100;"
           "wm_alhorz = _100;wm_alvert = _100;wm_padd_x = 10.00;wm_padd_y = 0.00;wm_diff_y = no;df_resize = yes;"
           "rs_larger = no;rs_preuse = yes;rs_preddx = 640;rs_preddy = 480;rs_cstuse = no;rs_cdxuse = yes;"
           "rs_custdx = 640;rs_cdyuse = no;rs_custdy = 480;rs_scluse = no;rs_rscale = 100;rs_alhorz = ALIGN_CENTER;"
           "rs_alvert = ALIGN_CENTER;rs_method = yes;rs_filter = KAISER;rs_brduse = no;rs_outbrd = 1;"
           "rs_brdclr = [0,0,0,255];rs_outwtm = yes;ss_autosz = yes;ss_width  = 0;ss_height = 0>]\r\n~]\r\n";
  }
  static std::vector<std::string> Parts() {
    return {"  ~[gradient@bc_bckgrd <", "  ~[gradient@bo_grad <", "  ~[gradient@wm_fgrad <",
            "  ~[gradient@rs_brdgrd <"};
  }
  static void Fill(R& r) {
    r.bc_bckgrd = gradient_of(0xFF112233);
    r.bo_grad = gradient_of(0xFF223344);
    r.wm_fgrad = gradient_of(0xFF334455);
    r.rs_brdgrd = gradient_of(0xFF445566);
  }
  static std::vector<rGradient*> Gradients(const R& r) {
    return {r.bc_bckgrd.get(), r.bo_grad.get(), r.wm_fgrad.get(), r.rs_brdgrd.get()};
  }
  // A composition has no shadows. The empty list makes the shadow loops pass without a check, and
  // a test that needs a shadow has to ask first.
  static std::vector<rShadowAttr*> Shadows(const R&) { return {}; }
  static void Change(R& r) {
    r.mg_aspect = 2;
    r.wm_text = "(c) \"me\"";
    // The switch written as true or false; changing it lets the round trip show that this spelling
    // is read as well.
    r.bo_rnduse = true;
    r.ss_autosz = false;
    r.ss_width = 800;
  }
};

// The type parameter is a struct of facts, not the record: the tests reach the record through its
// R and everything particular through its static functions. To put another record under the same
// tests, write such a struct and add it to the list below.
template <class F>
class AttrBlock : public ::testing::Test {};
using Records = ::testing::Types<ShapeFacts, LineFacts, MagnifierFacts, NumberingFacts, AnnotFacts, TextFacts,
                                 CompositionFacts>;
// Without it gtest would number the groups; with it a failure names the record, as in
// AttrBlock/tool_line.
class RecordNames {
public:
  template <class F>
  static std::string GetName(int) {
    return F::cnTag;
  }
};
TYPED_TEST_SUITE(AttrBlock, Records, RecordNames);

TYPED_TEST(AttrBlock, WritesTheDefaultBlockByteForByte) {
  using R = typename TypeParam::R;
  const auto record = R::Create();
  EXPECT_EQ(block_of(*record), TypeParam::Default());
  // The indentation goes before every line, nested blocks included, and is used as given: a tab
  // followed by two blanks stays just that.
  EXPECT_EQ(block_of(*record, "\t  "), indented(TypeParam::Default(), "\t  "));
}

TYPED_TEST(AttrBlock, ReadsTheDefaultBlockBackAndStopsOnItsClose) {
  using R = typename TypeParam::R;
  // After the block comes more, which the read must not reach.
  RecordDocument document(TypeParam::Default() + "~[tool_shape <shp_corns = 99>]~]\r\n");
  auto record = R::Create();
  // The record starts out wrong in its plain keys and full of parts. The read therefore has to set
  // each default back and drop every part the block does not bring.
  TypeParam::Change(*record);
  TypeParam::Fill(*record);
  const zef_test::rBlockRead read = document.Read(*record);
  EXPECT_TRUE(read.answer);
  // Asserted because the next line dereferences it.
  ASSERT_NE(read.end, nullptr);
  EXPECT_EQ(read.end->type, TCT_STRUCTURE_END);
  // The close of the first block and nothing later. Had the read gone on, the shp_corns = 99
  // behind it could have reached the shape record.
  EXPECT_EQ(read.end, read.start->pair);
  const auto fresh = R::Create();
  EXPECT_TRUE(record->Equals(fresh.get()));
  // Needed besides Equals, which leaves gradients out: one that wrongly stayed in the record would
  // show only in the text.
  EXPECT_EQ(block_of(*record), TypeParam::Default());
}

TYPED_TEST(AttrBlock, WritesItsPartsInOrderAndReadsThemBack) {
  using R = typename TypeParam::R;
  auto record = R::Create();
  TypeParam::Change(*record);
  TypeParam::Fill(*record);
  const std::string text = block_of(*record);
  // Each search starts behind the last find, so a part that is present but out of order fails just
  // as a missing one does. The line feed before the head ties it to the start of a line.
  size_t at = 0;
  for (const std::string& head : TypeParam::Parts()) {
    const size_t found = text.find("\n" + head, at);
    ASSERT_NE(found, std::string::npos) << head << " after " << at << " in\n" << text;
    at = found + 1;
  }
  const auto back = read_back(*record);
  EXPECT_TRUE(back->Equals(record.get()));
  EXPECT_EQ(block_of(*back), text);
  // Equals says nothing about gradients, so they are compared one by one. Both lists come from the
  // same function, hence equal indices mean the same field.
  const auto written = TypeParam::Gradients(*record), read = TypeParam::Gradients(*back);
  for (size_t i = 0; i < written.size(); ++i) {
    ASSERT_NE(read[i], nullptr) << i;
    EXPECT_TRUE(read[i]->Equals(written[i])) << i;
  }
}

// A document whose tool has no gradient or shadow must not leave the ones the record had.
TYPED_TEST(AttrBlock, ABlockWithoutGradientsOrShadowsLeavesNone) {
  using R = typename TypeParam::R;
  auto plain = R::Create();
  // Takes away the shadow a fresh magnifier has; without this its block would hold a shadow_attr
  // and the check below would fail.
  plain->FreeParts();
  TypeParam::Change(*plain);
  const std::string text = block_of(*plain);
  // Secures the premise before the read: the block names no gradient and no shadow, on the nested
  // levels either.
  EXPECT_EQ(text.find("gradient"), std::string::npos);
  EXPECT_EQ(text.find("shadow_attr"), std::string::npos);

  auto record = R::Create();
  TypeParam::Fill(*record);
  RecordDocument document(text);
  EXPECT_TRUE(document.Read(*record).answer);
  EXPECT_TRUE(record->Equals(plain.get()));
  // Looks at the pointers themselves, because a leftover gradient would slip through the Equals
  // above.
  for (const rGradient* gradient : TypeParam::Gradients(*record)) EXPECT_EQ(gradient, nullptr);
  for (const rShadowAttr* shadow : TypeParam::Shadows(*record)) EXPECT_EQ(shadow, nullptr);
}

TYPED_TEST(AttrBlock, RefusesEveryOtherTokenAndChangesNothing) {
  using R = typename TypeParam::R;
  const std::string tag = TypeParam::cnTag;
  // Another record's tag must really be another one, so the annotation gets the text's.
  const std::string other_tag = tag == "tool_annot" ? "tool_text" : "tool_annot";
  // Three near misses: the right tag with a label, the right tag with a letter more, and a
  // different tag. The first two hold at least one key of each record, so a read that took the
  // keys before judging the tag would alter the record.
  const std::string others[] = {
      "~[" + tag + "@x <shp_corns = 1;pen_width = 1;mag_factr = 1;txt_fsize = 1;mg_margdx = 1>]~]",
      "~[" + tag + "s <shp_corns = 1;pen_width = 1;mag_factr = 1;txt_fsize = 1;mg_margdx = 1>]~]",
      "~[" + other_tag + " <shp_corns = 1;pen_width = 1;txt_fsize = 1;mg_margdx = 1>]~]",
  };
  for (const std::string& other : others) {
    RecordDocument document(other);
    auto record = R::Create();
    // With its parts filled the record also has something to lose: freeing them before the tag is
    // judged would change the text compared below.
    TypeParam::Fill(*record);
    const std::string before = block_of(*record);
    const zef_test::rBlockRead read = document.Read(*record);
    EXPECT_FALSE(read.answer) << other;
    EXPECT_EQ(read.end, read.start) << other;
    EXPECT_EQ(block_of(*record), before) << other;
  }
  // An entry of the name, and no token at all.
  RecordDocument entry("~{" + tag + " <a = 1>}");
  auto record = R::Create();
  const rTCToken* cursor = entry.First(TCT_METADATA);
  ASSERT_NE(cursor, nullptr);
  EXPECT_FALSE(record->Read(cursor));
  // A cursor at the end of a document is null; Read answers false and leaves it so, and callers
  // need no test of their own.
  cursor = nullptr;
  EXPECT_FALSE(record->Read(cursor));
  EXPECT_EQ(cursor, nullptr);
  // The tag compares without regard to case.
  std::string upper = tag;
  // In ASCII a capital lies 32 below its small letter: "t" is 116 and "T" is 84. The underscore is
  // outside the range and stays.
  for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  // A block with no keys at all is still the record's block and is accepted.
  RecordDocument upper_case("~[" + upper + " <>]~]");
  EXPECT_TRUE(upper_case.Read(*record).answer);
}

TYPED_TEST(AttrBlock, CopiesCloneGradientsAndComparisonsLeaveThemOut) {
  using R = typename TypeParam::R;
  auto source = R::Create();
  TypeParam::Change(*source);
  TypeParam::Fill(*source);
  auto target = R::Create();
  // Equals covers the plain keys and the shadows; the written text, which holds the gradients too,
  // covers the rest.
  target->Assign(source.get());
  EXPECT_TRUE(target->Equals(source.get()));
  EXPECT_EQ(block_of(*target), block_of(*source));
  const auto from = TypeParam::Gradients(*source), to = TypeParam::Gradients(*target);
  for (size_t i = 0; i < from.size(); ++i) {
    ASSERT_NE(to[i], nullptr) << i;
    // Equal in content but another object: if two records shared a gradient, both would free it,
    // or a change in one would show in the other.
    EXPECT_NE(to[i], from[i]) << i;
    EXPECT_TRUE(to[i]->Equals(from[i])) << i;
  }
  // The same for shadows. Two nulls would count as equal pointers and fail here, so every shadow
  // listed must be one that Fill sets.
  const auto shadows = TypeParam::Shadows(*target), source_shadows = TypeParam::Shadows(*source);
  for (size_t i = 0; i < shadows.size(); ++i) EXPECT_NE(shadows[i], source_shadows[i]) << i;

  // A source without parts empties the target's.
  auto plain = R::Create();
  plain->FreeParts();
  // Assign replaces and does not merge: parts the source lacks are removed from the target.
  target->Assign(plain.get());
  for (const rGradient* gradient : TypeParam::Gradients(*target)) EXPECT_EQ(gradient, nullptr);
  for (const rShadowAttr* shadow : TypeParam::Shadows(*target)) EXPECT_EQ(shadow, nullptr);
  EXPECT_FALSE(target->Equals(source.get()));

  // Gradients never count; shadows do; no other record never equals.
  auto other = R::Create();
  // Copies the plain keys, then gives the record a second, separately made set of parts with the
  // same values. Equality below thus rests on the contents of the shadows and not on their
  // addresses.
  other->Assign(source.get());
  other->FreeParts();
  TypeParam::Fill(*other);
  // Now every gradient differs from the source's, and the records must still be equal.
  for (rGradient* gradient : TypeParam::Gradients(*other)) gradient->c2 = 0xFF0000FF;
  EXPECT_TRUE(other->Equals(source.get()));
  // The composition has no shadow to change, so this half is passed over for it.
  if (const auto shadows = TypeParam::Shadows(*other); !shadows.empty()) {
    // The radius of the first shadow goes from 4 to 5, which alone must end the equality.
    shadows[0]->shd_radix += 1;
    EXPECT_FALSE(other->Equals(source.get()));
  }
  EXPECT_FALSE(source->Equals(nullptr));
  const std::string before = block_of(*source);
  // Assigning from null does nothing; it does not reset the record to its defaults.
  source->Assign(nullptr);
  EXPECT_EQ(block_of(*source), before);
}

}  // namespace
