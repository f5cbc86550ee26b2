// The scene-profile box over the composition profiles: settings equal to no profile go into
// "<Last>" and select it, "-" is off for the two built-in entries, and "+" (new, rename)
// and "-" each save the profiles file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "composer/model/com_composition_profiles.h"
#include "support/zef_test.h"
#include "tools/common/com_profile_box.h"

namespace {

struct SceneProfileBox : ::testing::Test {
  zef_test::TempDir folder;
  cProfiles list;
  int32_t saves = 0;
  cProfileBox box = cProfileBox::Of<rComposition>(&list, [this] {
    ++saves;
    return composition_profiles_save(folder.path().string(), list);
  });
  rComposition working;

  void SetUp() override {
    ASSERT_FALSE(composition_profiles_load(folder.path().string(), list));  // no file yet
    composition_profile_form(working);  // as the window hands the settings to the box
  }
  std::vector<std::string> Stored() {
    cProfiles read;
    EXPECT_TRUE(composition_profiles_load(folder.path().string(), read));
    std::vector<std::string> names;
    for (const rToolProfile* p = read.FirstRecord(); p; p = read.NextRecord(p)) names.push_back(p->name);
    return names;
  }
};

TEST_F(SceneProfileBox, SelectionFollowsTheSettings) {
  ASSERT_EQ(list.Count(), 2);  // "<Default>", "<Last>"
  struct rCase {
    const char* name;
    int32_t margin;
    int32_t selected;
    bool deletable;
  } const cases[] = {
      {"the defaults", 20, 0, false},
      {"equal to none", 77, 1, false},
      {"equal to none again", 78, 1, false},
      {"back to the defaults", 20, 0, false},
  };
  for (const rCase& k : cases) {
    SCOPED_TRACE(k.name);
    working.mg_margdx = working.mg_margdy = k.margin;
    EXPECT_EQ(box.Sync(working), k.selected);
    EXPECT_EQ(box.DeleteEnabled(), k.deletable);
  }
  // "<Last>" holds the last settings equal to none.
  EXPECT_EQ(list.RecordAt(2)->Record<rComposition>()->mg_margdx, 78);
  EXPECT_EQ(saves, 0);
}

TEST_F(SceneProfileBox, AddRenameAndDeleteSaveTheFile) {
  working.mg_margdx = working.mg_margdy = 50;
  ASSERT_TRUE(box.Store(-1, "Wide", working));  // "+": a new profile, selected
  EXPECT_EQ(box.Selected(), 2);
  EXPECT_TRUE(box.DeleteEnabled());
  EXPECT_EQ(Stored(), (std::vector<std::string>{"<Default>", "<Last>", "Wide"}));

  working.mg_margdx = working.mg_margdy = 60;
  EXPECT_EQ(box.Sync(working), 1);
  working.mg_margdx = working.mg_margdy = 50;
  EXPECT_EQ(box.Sync(working), 2);  // the user's profile is found again

  ASSERT_TRUE(box.Store(box.Position(), "Wider", working));  // "+" on the selected one renames
  EXPECT_EQ(Stored(), (std::vector<std::string>{"<Default>", "<Last>", "Wider"}));

  ASSERT_NE(box.Victim(), nullptr);
  EXPECT_NE(box.DeleteQuestion().find("Wider"), std::string::npos);
  ASSERT_TRUE(box.Delete(working));  // "-" after its question
  EXPECT_EQ(box.Selected(), 1);      // the settings now match none
  EXPECT_EQ(Stored(), (std::vector<std::string>{"<Default>", "<Last>"}));
  EXPECT_EQ(saves, 3);
}

}  // namespace
