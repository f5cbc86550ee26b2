// The composition record: its section switches and "Clear All", the one true/false key,
// the names of its enumerations, the scene size in comparisons, the embedded flags and the
// section copies.
#include "capture/records/com_composition_attr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "elements/model/com_gradient.h"
#include "tests/capture/records/zef_test_records.h"

namespace {

using zef_test::block_of;
using zef_test::RecordDocument;

// Puts the keys into the header of a composition block and reads it into a fresh record, so keys
// that are not given keep their defaults. A failed read marks the test as failed but still returns
// the record. The keys go in as they are, separated by semicolons.
std::unique_ptr<rComposition> scene_read_keys(const std::string& keys) {
  RecordDocument document("~[composition <" + keys + ">]\r\n~]\r\n");
  auto record = rComposition::Create();
  EXPECT_TRUE(document.Read(*record).answer) << keys;
  return record;
}

// The written keys and their values.
std::map<std::string, std::string> scene_keys_of(const rComposition& record) {
  const std::string text = block_of(record);
  // Only the text from the first '<' to the first ">]" is split into keys; whatever follows in the
  // block is ignored. A value that held ">]" would cut the list short.
  const size_t begin = text.find('<') + 1, end = text.find(">]");
  std::map<std::string, std::string> keys;
  size_t at = begin;
  while (at < end) {
    size_t stop = text.find(';', at);
    // A semicolon inside a quoted text is no separator: the tests' texts hold none.
    if (stop == std::string::npos || stop > end) stop = end;
    // For "bo_width = 3" the '=' is at 9: the key is "bo_width " and loses its trailing blank, and
    // the value starts at 11, past the '=' and one blank. The first '=' splits, so a value may
    // contain another.
    const std::string pair = text.substr(at, stop - at);
    const size_t equals = pair.find('=');
    std::string key = pair.substr(0, equals);
    key.erase(key.find_last_not_of(' ') + 1);
    keys[key] = pair.substr(equals + 2);
    // After the last pair stop equals end, so this steps past end and finishes the loop.
    at = stop + 1;
  }
  return keys;
}

// The section switches that SwitchAllOff clears and IsPlain looks at. They are written as yes or
// no, unlike bo_rnduse, which is written as true or false.
const char* const cnSceneSwitchKeys[] = {"df_rotuse", "df_margin", "df_backgr", "df_border",
                                    "df_reflec", "df_waterm", "df_resize"};

TEST(CompositionAttr, SwitchAllOffTurnsOnlyTheSevenSectionsOff) {
  auto record = rComposition::Create();
  // A fresh record has margin, background, reflection, watermark and resize switched on; rotation
  // and border are off.
  EXPECT_FALSE(record->IsPlain());
  record->bc_embedded = true;
  // The expectation starts from the record's own keys and changes just the switches, so a side
  // effect on any other written key fails the comparison below.
  std::map<std::string, std::string> expected = scene_keys_of(*record);
  for (const char* key : cnSceneSwitchKeys) expected[key] = "no";
  record->SwitchAllOff();
  EXPECT_TRUE(record->IsPlain());
  EXPECT_EQ(scene_keys_of(*record), expected);
  // The flag is not among the written keys, so it needs its own check.
  EXPECT_TRUE(record->bc_embedded);
  // Any one switch on makes it not plain.
  for (const char* key : cnSceneSwitchKeys) {
    // Switches off the five that are on by default, so that the tested one alone decides the
    // answer. The tested key stands before and after that list, because the list itself may say
    // "no" to it: for df_margin the values read are yes, no, yes.
    const auto one = scene_read_keys(std::string(key) + " = yes;df_margin = no;df_backgr = no;df_reflec = no;"
                                                  "df_waterm = no;df_resize = no;" + key + " = yes");
    EXPECT_FALSE(one->IsPlain()) << key;
  }
}

TEST(CompositionAttr, ClearAllStoresSwitchesOffAndRestoresThem) {
  // Mixes given values with defaults: background, reflection and resize are not named and stay on.
  // With some switches on and some off, a Restore that set all of them alike would fail.
  auto record = scene_read_keys("df_rotuse = yes;df_margin = no;df_border = yes;df_waterm = no");
  const std::map<std::string, std::string> before = scene_keys_of(*record);
  // kept tells whether a stored state is waiting to be restored: false at first, true after Store,
  // false again after Restore.
  rCompositionSwitches switches;
  EXPECT_FALSE(switches.kept);
  switches.Store(record.get());
  EXPECT_TRUE(switches.kept);
  EXPECT_TRUE(switches.rotation && !switches.margin && switches.background && switches.border &&
              switches.reflection && !switches.watermark && switches.resize);
  record->SwitchAllOff();
  switches.Restore(record.get());
  EXPECT_FALSE(switches.kept);
  EXPECT_EQ(scene_keys_of(*record), before);
  // A second Restore without a Store writes the same switches again.
  record->SwitchAllOff();
  // Restore clears kept but not the stored values, and it does not look at kept before writing
  // them. That is why this call still brings the switches back.
  switches.Restore(record.get());
  EXPECT_FALSE(switches.kept);
  EXPECT_EQ(scene_keys_of(*record), before);
  // No composition: nothing happens.
  switches.Store(nullptr);
  // Store with no composition must not claim a stored state, so kept remains false from the
  // Restore before it.
  EXPECT_FALSE(switches.kept);
  // There is no result to compare here; the call just has to return without touching the null
  // pointer.
  switches.Restore(nullptr);
}

TEST(CompositionAttr, ReadsItsKeysByKind) {
  const struct {
    const char* keys;
    const char* key;
    const char* value;  // as written afterwards
  } rows[] = {
      {"bo_rnduse = yes", "bo_rnduse", "true"},
      {"bo_rnduse = true", "bo_rnduse", "true"},
      {"bo_rnduse = ON", "bo_rnduse", "true"},
      {"bo_rnduse = 1", "bo_rnduse", "false"},
      {"df_border = true", "df_border", "yes"},
      {"mg_aspect = _54", "mg_aspect", "_CUSTOM"},
      {"mg_aspect = _169", "mg_aspect", "_169"},
      {"wm_alhorz = _025", "wm_alhorz", "_100"},
      {"wm_alhorz = _000", "wm_alhorz", "_000"},
      {"wm_alvert = _020", "wm_alvert", "_100"},
      {"wm_alvert = _075", "wm_alvert", "_075"},
      {"bc_imgapp = TILES", "bc_imgapp", "CENTER_FILL"},
      {"bc_imgapp = TILE_REFLECT", "bc_imgapp", "TILE_REFLECT"},
      {"rs_filter = GAUSSIAN", "rs_filter", "GAUSSIAN"},
      {"rs_alvert = ALIGN_TOP", "rs_alvert", "ALIGN_TOP"},
      {"wm_fattr = none", "wm_fattr", "none"},
      {"bo_color = lime", "bo_color", "[0,255,0,255]"},
      {"bo_width = 2.5", "bo_width", "3"},
      {"df_rangle = -45", "df_rangle", "-45.00"},
      {"wm_imgfnm = \"My Images/logo.png\"", "wm_imgfnm", "\"My Images/logo.png\""},
      {"ss_width = 1024", "ss_width", "1024"},
  };
  // A key missing from the written block gives an empty string here, which matches no expected
  // value, so the row fails rather than passing unnoticed.
  for (const auto& row : rows) EXPECT_EQ(scene_keys_of(*scene_read_keys(row.keys))[row.key], row.value) << row.keys;
}

// While both records compute their size, a stored width or height is ignored: 640 against 0 is
// still equal. With computing off on both sides, either number alone makes them differ. When only
// one side computes, they differ even with equal numbers.
TEST(CompositionAttr, TheSceneSizeCountsOnlyWhenNotComputed) {
  const struct {
    // The first record keeps its default width and height of 0, so only the second one's numbers
    // are given.
    bool a_auto, b_auto;
    int32_t b_width, b_height;
    bool equal;
  } rows[] = {
      {true, true, 640, 0, true},   {true, true, 0, 480, true},    {false, false, 640, 0, false},
      {false, false, 0, 480, false}, {false, false, 0, 0, true},   {true, false, 0, 0, false},
      {false, true, 0, 0, false},
  };
  for (const auto& row : rows) {
    auto a = rComposition::Create(), b = rComposition::Create();
    a->ss_autosz = row.a_auto;
    b->ss_autosz = row.b_auto;
    b->ss_width = row.b_width;
    b->ss_height = row.b_height;
    EXPECT_EQ(a->EqualsSceneSize(b.get()), row.equal) << row.a_auto << row.b_auto << row.b_width << row.b_height;
    // The other fields are at their defaults in both records, so the full comparison must give the
    // same answer as the size comparison.
    EXPECT_EQ(a->Equals(b.get()), row.equal) << row.a_auto << row.b_auto << row.b_width << row.b_height;
  }
  // A missing record is never equal.
  EXPECT_FALSE(rComposition::Create()->EqualsSceneSize(nullptr));
}

TEST(CompositionAttr, TheEmbeddedFlagsCountButAreNoKeys) {
  const auto fresh = rComposition::Create();
  // Pointers to members let the same checks run for each flag, with the other left at its default.
  for (bool rComposition::*flag : {&rComposition::bc_embedded, &rComposition::wm_embedded}) {
    auto record = rComposition::Create();
    record.get()->*flag = true;
    EXPECT_FALSE(record->Equals(fresh.get()));
    // The written text is the same although the records are unequal, so equal text does not prove
    // equal records, and a flag does not survive being written and read into a fresh record.
    EXPECT_EQ(block_of(*record), block_of(*fresh));
    // A read leaves them.
    RecordDocument document(block_of(*fresh));
    // Reading into an existing record is not a full reset: a flag set before the read is still set
    // after it.
    EXPECT_TRUE(document.Read(*record).answer);
    EXPECT_TRUE(record.get()->*flag);
  }
  // Naming the flags as keys neither sets them nor makes the read fail.
  RecordDocument named("~[composition <bc_embedded = yes;wm_embedded = yes>]~]");
  auto record = rComposition::Create();
  EXPECT_TRUE(named.Read(*record).answer);
  EXPECT_FALSE(record->bc_embedded || record->wm_embedded);
}

// A record whose every key differs from a fresh record's, with all four gradients and both
// embedded flags.
std::unique_ptr<rComposition> scene_all_changed() {
  // The section copy test tells a copied key from an untouched one by its value, so each value
  // here must differ from the default. A new key of the record needs an entry here with such a
  // value, or that test stops at its first checks.
  auto record = scene_read_keys(
      "df_rotuse = yes;df_rangle = 1;df_margin = no;mg_margdx = 1;mg_margdy = 2;mg_diffdy = yes;mg_aspuse = yes;"
      "mg_aspect = _32;mg_ascust = 2;df_backgr = no;df_bckclr = [1,2,3,4];bc_ibonly = yes;bc_useclr = no;"
      "bc_useimg = yes;bc_imgfnm = \"b.png\";bc_imgapp = TILE;bc_iscuse = yes;bc_iscale = 1;bc_itruse = yes;"
      "bc_imgtrn = 1;bc_iofuse = yes;bc_ioffsx = 1;bc_ioffsy = 2;df_border = yes;bo_color = [1,2,3,4];"
      "bo_width = 1;bo_rnduse = yes;bo_rndpxs = 1;df_reflec = no;df_rflgap = 1;df_rfspan = 1;df_waterm = no;"
      "wm_txtuse = yes;wm_text = \"t\";wm_fface = \"f\";wm_fsize = 1;wm_fattr = none;wm_fcolor = [1,2,3,4];"
      "wm_imguse = no;wm_imgfnm = \"w.png\";wm_itruse = yes;wm_itrans = 1;wm_iscuse = yes;wm_iscale = 1;"
      "wm_alhorz = _050;wm_alvert = _025;wm_padd_x = 1;wm_padd_y = 2;wm_diff_y = yes;df_resize = no;"
      "rs_larger = yes;rs_preuse = no;rs_preddx = 1;rs_preddy = 2;rs_cstuse = yes;rs_cdxuse = no;"
      "rs_custdx = 1;rs_cdyuse = yes;rs_custdy = 2;rs_scluse = yes;rs_rscale = 1;rs_alhorz = ALIGN_LEFT;"
      "rs_alvert = ALIGN_TOP;rs_method = no;rs_filter = BILINEAR;rs_brduse = yes;rs_outbrd = 2;"
      "rs_brdclr = [1,2,3,4];rs_outwtm = no;ss_autosz = no;ss_width = 1;ss_height = 2");
  // The gradients are set as objects, not through the key list. Default ones are enough, because
  // the section checks look at whether a gradient is present and which object it is, not at its
  // colours.
  record->bc_bckgrd = rGradient::Create();
  record->bo_grad = rGradient::Create();
  record->wm_fgrad = rGradient::Create();
  record->rs_brdgrd = rGradient::Create();
  record->bc_embedded = record->wm_embedded = true;
  return record;
}

// The switches are in none of the sets below, and neither are df_rangle and the ss_ keys: no
// section copy may change them, only the whole Assign. The prefix does not decide the section:
// df_bckclr goes with the background, df_rflgap with the reflection.
TEST(CompositionAttr, EachSectionCopyTakesItsOwnFieldsAndNoSwitch) {
  using Keys = std::set<std::string>;
  const Keys margins = {"mg_margdx", "mg_margdy", "mg_diffdy", "mg_aspuse", "mg_aspect", "mg_ascust"};
  const Keys background = {"df_bckclr", "bc_ibonly", "bc_useclr", "bc_useimg", "bc_imgfnm", "bc_imgapp", "bc_iscuse",
                           "bc_iscale", "bc_itruse", "bc_imgtrn", "bc_iofuse", "bc_ioffsx", "bc_ioffsy"};
  const Keys border = {"bo_color", "bo_width", "bo_rnduse", "bo_rndpxs"};
  const Keys reflection = {"df_rflgap", "df_rfspan"};
  // rs_outwtm is copied with the watermark in spite of its prefix, and is therefore absent from
  // the resize set.
  const Keys watermark = {"wm_txtuse", "wm_text",   "wm_fface",  "wm_fsize",  "wm_fattr",  "wm_fcolor",
                          "wm_imguse", "wm_imgfnm", "wm_itruse", "wm_itrans", "wm_iscuse", "wm_iscale",
                          "wm_alhorz", "wm_alvert", "wm_padd_x", "wm_padd_y", "wm_diff_y", "rs_outwtm"};
  const Keys resize = {"rs_larger", "rs_preuse", "rs_preddx", "rs_preddy", "rs_cstuse", "rs_cdxuse",
                       "rs_custdx", "rs_cdyuse", "rs_custdy", "rs_scluse", "rs_rscale", "rs_alhorz",
                       "rs_alvert", "rs_method", "rs_filter", "rs_brduse", "rs_outbrd", "rs_brdclr"};
  const struct {
    const char* name;
    void (rComposition::*assign)(const rComposition*);
    Keys keys;
    // The gradients and flags that the section owns. They are not among the compared keys, so they
    // are listed and checked separately.
    std::vector<std::unique_ptr<rGradient> rComposition::*> gradients;
    std::vector<bool rComposition::*> flags;
  } rows[] = {
      {"AssignMargins", &rComposition::AssignMargins, margins, {}, {}},
      {"AssignBackground", &rComposition::AssignBackground, background, {&rComposition::bc_bckgrd},
       {&rComposition::bc_embedded}},
      {"AssignBorder", &rComposition::AssignBorder, border, {&rComposition::bo_grad}, {}},
      {"AssignReflection", &rComposition::AssignReflection, reflection, {}, {}},
      {"AssignWatermark", &rComposition::AssignWatermark, watermark, {&rComposition::wm_fgrad},
       {&rComposition::wm_embedded}},
      {"AssignResize", &rComposition::AssignResize, resize, {&rComposition::rs_brdgrd}, {}},
  };
  const auto source = scene_all_changed();
  const auto fresh = rComposition::Create();
  const auto source_keys = scene_keys_of(*source), fresh_keys = scene_keys_of(*fresh);
  // Equal sizes, together with the lookup by key in the next line, prove that both records write
  // the same keys.
  ASSERT_EQ(source_keys.size(), fresh_keys.size());
  // Without this a key whose source value equals the default would count as copied by every
  // section.
  for (const auto& [key, value] : source_keys) ASSERT_NE(value, fresh_keys.at(key)) << key;
  for (const auto& row : rows) {
    auto target = rComposition::Create();
    (target.get()->*row.assign)(source.get());
    Keys copied;
    // A key counts as copied when the target now shows the source's value. AssignBorder, for
    // example, must turn bo_width into the source's 1 and leave mg_margdx at its default.
    for (const auto& [key, value] : scene_keys_of(*target))
      if (value == source_keys.at(key)) copied.insert(key);
    // Comparing whole sets catches a forgotten field as well as one taken from another section.
    EXPECT_EQ(copied, row.keys) << row.name;
    for (auto gradient : {&rComposition::bc_bckgrd, &rComposition::bo_grad, &rComposition::wm_fgrad,
                          &rComposition::rs_brdgrd}) {
      const bool expected = std::find(row.gradients.begin(), row.gradients.end(), gradient) != row.gradients.end();
      // Only the section's own gradient may appear; the others must stay null in the target.
      EXPECT_EQ(target.get()->*gradient != nullptr, expected) << row.name;
      if (expected) {
        // The copy must be an object of its own: each record holds its gradient in a unique_ptr,
        // so a shared one would be deleted twice.
        EXPECT_NE((target.get()->*gradient).get(), (source.get()->*gradient).get()) << row.name;
      }
    }
    for (auto flag : {&rComposition::bc_embedded, &rComposition::wm_embedded})
      EXPECT_EQ(target.get()->*flag, std::find(row.flags.begin(), row.flags.end(), flag) != row.flags.end())
          << row.name;
    // A source without gradients empties the section's; no source changes nothing.
    (target.get()->*row.assign)(fresh.get());
    // Copying the same section from a fresh record undoes the first copy completely, embedded flag
    // included, since the flags count in Equals.
    EXPECT_TRUE(target->Equals(fresh.get())) << row.name;
    for (auto gradient : row.gradients) EXPECT_EQ(target.get()->*gradient, nullptr) << row.name;
    (target.get()->*row.assign)(nullptr);
    // After the copy from the fresh record the target has default keys, and a null source must
    // leave them so.
    EXPECT_EQ(scene_keys_of(*target), fresh_keys) << row.name;
  }
  // The whole copy takes everything.
  auto target = rComposition::Create();
  // Unlike the section copies, Assign also takes the switches, the rotation angle and the scene
  // size, so every written key must match the source.
  target->Assign(source.get());
  EXPECT_TRUE(target->Equals(source.get()));
  EXPECT_EQ(scene_keys_of(*target), source_keys);
}

}  // namespace
