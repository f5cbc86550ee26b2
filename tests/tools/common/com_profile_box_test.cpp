#include "tools/common/com_profile_box.h"

#include <gtest/gtest.h>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_shadow_attr.h"

namespace {

// A user list as a dialog finds it, with a box that counts its saves and mirrors what the
// dialog's drop-down list would show.
struct rBoxFixture {
  cProfiles list;
  int32_t saves = 0;
  std::vector<std::string> shown;
  int32_t shown_index = -2;
  bool select_guarded = false;
  cProfileBox box = cProfileBox::Of<rTAnnotAttr>(&list, [this] {
    ++saves;
    return true;
  });

  explicit rBoxFixture(std::initializer_list<std::pair<const char*, double>> named = {}) {
    list.Append("<Default>", rTAnnotAttr::Create());
    list.Append("<Last>", Padded(1));  // settings of an earlier run
    for (const auto& [name, padding] : named) list.Append(name, Padded(padding));
    box.on_refill = [this] { shown = box.Names(); };
    box.on_select = [this](int32_t index) {
      shown_index = index;
      select_guarded = box.Guarded();
    };
    shown = box.Names();
  }
  static std::unique_ptr<rTAnnotAttr> Padded(double padding) {
    auto record = rTAnnotAttr::Create();
    record->txt_padng = padding;
    return record;
  }
  const rTAnnotAttr* At(int32_t position) const { return list.RecordAt(position)->Record<rTAnnotAttr>(); }
};

TEST(ProfileBox, TheRuleSelectsTheFirstEqualEntryElseStoresIntoLast) {
  struct rCase {
    const char* name;
    double padding;         // of the working record
    bool all_shadows;       // the working record carries its three shadows
    int32_t selected;       // box index
    bool last_takes_it;     // "<Last>" then holds the working record
  };
  const rCase cases[] = {
      {"equal to a named profile", 4, false, 2, false},
      {"equal to the second of two equal ones", 6, false, 3, false},
      {"equal to none", 9, false, 1, true},
      {"the defaults", 10, false, 0, false},
      {"the defaults with every shadow, as a dialog's record", 10, true, 1, true},
  };
  for (const rCase& c : cases) {
    rBoxFixture f({{"Four", 4}, {"Six", 6}, {"Six again", 6}});
    auto working = rBoxFixture::Padded(c.padding);
    if (c.all_shadows) {
      working->text_shadow = rShadowAttr::Create();
      working->shape_shadow = rShadowAttr::Create();
      working->arrow_shadow = rShadowAttr::Create();
    }
    EXPECT_EQ(f.box.Sync(*working), c.selected) << c.name;
    EXPECT_EQ(f.shown_index, c.selected) << c.name;
    EXPECT_TRUE(f.select_guarded) << c.name;
    EXPECT_FALSE(f.box.Guarded()) << c.name;
    EXPECT_EQ(f.At(2)->Equals(working.get()), c.last_takes_it) << c.name;
    EXPECT_EQ(f.saves, 0) << c.name;
  }
}

TEST(ProfileBox, DeleteIsOffOnTheBuiltInEntriesOnly) {
  rBoxFixture f({{"Four", 4}});
  auto working = rTAnnotAttr::Create();
  const struct {
    int32_t index;
    bool enabled;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const auto& c : cases) {
    f.box.Choose(c.index, *working);
    EXPECT_EQ(f.box.DeleteEnabled(), c.enabled) << c.index;
  }
  f.box.Choose(7, *working);  // past the list: no selection
  EXPECT_EQ(f.box.Selected(), -1);
  EXPECT_TRUE(f.box.DeleteEnabled());
  EXPECT_EQ(f.box.Victim(), nullptr);
  EXPECT_FALSE(f.box.Delete(*working));
}

TEST(ProfileBox, ChoosingCopiesTheRecordAndLeavesLastAlone) {
  rBoxFixture f({{"Four", 4}});
  f.list.Append("Shade", rShadowAttr::Create());
  auto working = rBoxFixture::Padded(9);
  f.box.Sync(*working);
  ASSERT_EQ(f.box.Selected(), 1);
  EXPECT_TRUE(f.box.Choose(2, *working));
  EXPECT_EQ(working->txt_padng, 4);
  EXPECT_EQ(f.At(2)->txt_padng, 9) << "<Last> keeps the settings that matched no profile";
  // Another kind is selected but applies nothing.
  EXPECT_FALSE(f.box.Choose(3, *working));
  EXPECT_EQ(f.box.Selected(), 3);
  EXPECT_EQ(working->txt_padng, 4);
  // Changes while the box selects are its own.
  f.box.on_select = [&](int32_t) { EXPECT_FALSE(f.box.Choose(0, *working)); };
  f.box.Sync(*working);
  EXPECT_EQ(f.box.Selected(), 2);
}

TEST(ProfileBox, AddOverwriteAndDeleteEachSave) {
  rBoxFixture f({{"Four", 4}, {"Six", 6}});
  auto working = rBoxFixture::Padded(9);
  f.box.Sync(*working);

  // A new profile is appended, shown and selected.
  ASSERT_TRUE(f.box.Store(-1, "Nine", *working));
  EXPECT_EQ(f.saves, 1);
  EXPECT_EQ(f.shown, (std::vector<std::string>{"<Default>", "<Last>", "Four", "Six", "Nine"}));
  EXPECT_EQ(f.box.Selected(), 4);
  EXPECT_TRUE(f.At(5)->Equals(working.get()));
  EXPECT_NE(f.At(5), working.get());

  // Overwriting another entry renames it and runs the rule, which finds the first equal one.
  working->txt_padng = 12;
  f.box.Sync(*working);
  ASSERT_TRUE(f.box.Store(3, "Twelve", *working));
  EXPECT_EQ(f.saves, 2);
  EXPECT_EQ(f.shown[2], "Twelve");
  EXPECT_EQ(f.At(3)->txt_padng, 12);
  EXPECT_EQ(f.box.Selected(), 2);

  // Overwriting the selected entry keeps it selected.
  working->txt_padng = 13;
  ASSERT_TRUE(f.box.Store(3, "Thirteen", *working));
  EXPECT_EQ(f.box.Selected(), 2);
  EXPECT_EQ(f.At(3)->txt_padng, 13);

  // Deleting asks about the selected entry, refills the box and runs the rule: its settings
  // go to "<Last>".
  EXPECT_EQ(f.box.DeleteQuestion(), "~<ct=Green>Do You wish to remove the current profile ?~>~(p) \"Thirteen\"");
  ASSERT_TRUE(f.box.Delete(*working));
  EXPECT_EQ(f.saves, 4);
  EXPECT_EQ(f.shown, (std::vector<std::string>{"<Default>", "<Last>", "Six", "Nine"}));
  EXPECT_EQ(f.box.Selected(), 1);
  EXPECT_EQ(f.At(2)->txt_padng, 13);
}

TEST(ProfileBox, ARecordOfAnotherKindChangesNothing) {
  rBoxFixture f;
  auto shade = rShadowAttr::Create();
  EXPECT_EQ(f.box.Sync(*shade), -1);
  EXPECT_FALSE(f.box.Store(-1, "x", *shade));
  EXPECT_EQ(f.list.Count(), 2);
  cProfileBox none(nullptr, PROFILE_ANNOT, nullptr);
  EXPECT_EQ(none.Sync(*rTAnnotAttr::Create()), -1);
  EXPECT_TRUE(none.Names().empty());
}

}  // namespace
