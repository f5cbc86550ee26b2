// Skin files and the list of loaded skins: what a document gives, what is refused, and
// that a skin is listed once by name.
#include "controls/scenes/qln_skin_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

rSkin dusk_skin() {
  rSkin skin("Dusk");
  skin.Set(SKIN_MENU_BAR, SKIN_NORMAL, 1, 0x00302820);   // 0x00BBGGRR
  skin.Set(SKIN_MENU_BAR, SKIN_NORMAL, 4, 0x00FFFFFF);
  skin.Set(SKIN_BUTTON, SKIN_PUSHED, 2, 0x00000000);      // black is a colour, not "none"
  skin.Set(SKIN_WINDOW_TITLE_BAR, SKIN_HOT, 3, 0x000000FF);
  return skin;
}

TEST(SkinFile, WrittenSkinReadsBackWithEveryColour) {
  const rSkin skin = dusk_skin();
  rSkin read("Other");
  ASSERT_TRUE(skin_file_read(skin_file_text(skin), read)) << skin_file_text(skin);
  EXPECT_EQ(read.name, "Dusk");
  EXPECT_EQ(read.colors, skin.colors);
  // Components and states the skin leaves unset are not written at all.
  EXPECT_EQ(skin_file_text(rSkin("Bare")), "~[skin <name=\"Bare\">]\n~]\n");
}

TEST(SkinFile, DocumentColoursByPartStateAndKey) {
  const std::string document =
      "~[skin <name=\"  Dusk \">]\n"
      "  ~{colors <part=button;state=HOT;c1=[16,32,48];c2=none;c4=[1,2,3,0]>}\n"  // rgb, none, transparent
      "  ~{colors <part=SCROLLBAR;state=HOT;c1=[9,9,9]>}\n"                      // unknown part
      "  ~{colors <part=WINDOW;state=DISABLED;c1=[9,9,9]>}\n"                    // unknown state
      "  ~{colors <part=WINDOW;state=NORMAL;c2=42;c3=[255,0,0]>}\n"               // not a colour; a colour
      "~]\n";
  rSkin skin;
  ASSERT_TRUE(skin_file_read(document, skin));
  EXPECT_EQ(skin.name, "Dusk");
  struct rCase {
    eSkinComponent part;
    eSkinState state;
    int32_t number;
    uint32_t color;
  } const cases[] = {
      {SKIN_BUTTON, SKIN_HOT, 1, 0x00302010},       {SKIN_BUTTON, SKIN_HOT, 2, cnSkinColorUnset},
      {SKIN_BUTTON, SKIN_HOT, 3, cnSkinColorUnset}, {SKIN_BUTTON, SKIN_HOT, 4, cnSkinColorUnset},
      {SKIN_WINDOW, SKIN_NORMAL, 2, cnSkinColorUnset}, {SKIN_WINDOW, SKIN_NORMAL, 3, 0x000000FF},
      {SKIN_WINDOW, SKIN_HOT, 1, cnSkinColorUnset},
  };
  for (const rCase& c : cases)
    EXPECT_EQ(skin.Get(c.part, c.state, c.number), c.color) << int(c.part) << "/" << int(c.state) << "/" << c.number;
}

TEST(SkinFile, DocumentsThatNameNoSkinAreRefused) {
  const char* const documents[] = {
      "",
      "~[skin <name=\"Dusk\">",                      // broken
      "~[colors <name=\"Dusk\">]~]",                 // no skin block
      "~[skin]~]",                                   // no name
      "~[skin <name=\"   \">]~]",                    // blank name
      "~[skin <name=\"default\">]~]",                // the built-in skin's name
      "\xFF\xFE\x00\x00garbage~[skin <name=",
  };
  for (const char* document : documents) {
    rSkin skin("Kept");
    EXPECT_FALSE(skin_file_read(document, skin)) << document;
    EXPECT_EQ(skin.name, "Kept") << document;
  }
}

TEST(SkinFile, LoadAndSaveThroughFiles) {
  zef_test::TempDir folder;
  const std::string file = folder / "Dusk.skn";
  ASSERT_TRUE(skin_file_save(file, dusk_skin()));
  rSkin skin;
  ASSERT_TRUE(skin_file_load(file, skin));
  EXPECT_EQ(skin.colors, dusk_skin().colors);
  EXPECT_FALSE(skin_file_load(folder / "missing.skn", skin));
  // An oversized file is not read, whatever it holds.
  zef_test::write_file(folder / "huge.skn", skin_file_text(dusk_skin()) + std::string(size_t(cnSkinFileMaxBytes), ' '));
  EXPECT_FALSE(skin_file_load(folder / "huge.skn", skin));
}

TEST(SkinList, EachNameIsListedOnceAfterDefault) {
  cSkinList list;
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0)->name, "Default");
  EXPECT_EQ(list.Add(rSkin("Dusk")), 1);
  EXPECT_EQ(list.Add(rSkin("Dawn")), 2);
  // A second file of a listed name, in any case, adds nothing.
  EXPECT_EQ(list.Add(rSkin("DUSK ")), -1);
  EXPECT_EQ(list.Add(rSkin("Default")), -1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find("dusk"), 1);
  EXPECT_EQ(list.Find("Dawn"), 2);
  EXPECT_EQ(list.Find("Default"), -1);  // looked up after it
  EXPECT_EQ(list.Find("Noon"), -1);
  EXPECT_EQ(list.At(3), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
}

}  // namespace
