// The rules of the composer's image commands and status-bar menus: the canvas menu, the
// save formats and names, the boxes' texts and the "Rendering" indicator.
#include "library/model/com_image_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "capture/records/com_capture_names.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_dest_fn.h"
#include "controls/scenes/qln_skin_file.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

TEST(ImageCommands, CanvasMenuFindsTheItemOfEachStoredValue) {
  struct rCase {
    int32_t value;
    int32_t index;
  } const cases[] = {
      {1, 0}, {2, 1}, {3, 2}, {4, 3}, {6, 4}, {7, 5}, {8, 6},
      // No item: the menu stays as it is.
      {0, -1}, {5, -1}, {9, -1}, {255, -1},
  };
  for (const rCase& c : cases) EXPECT_EQ(canvas_menu_index(uint8_t(c.value)), c.index) << c.value;
}

TEST(ImageCommands, CanvasMenuItemsAreDistinctAndEachValueHasAStoredName) {
  std::set<std::string> captions, items;
  for (const rCanvasMenuItem& item : cnCanvasMenu) {
    captions.insert(item.caption);
    items.insert(item.item);
    // Every item's value is written under a name of its own, never the fallback.
    EXPECT_NE(canvas_pattern_to_name(item.value), "NONE") << item.caption;
  }
  EXPECT_EQ(captions.size(), size_t(cnCanvasMenuCount));
  EXPECT_EQ(items.size(), size_t(cnCanvasMenuCount));
  EXPECT_STREQ(cnCanvasMenu[cnCanvasMenuCount - 1].caption, "Tic Tac Toe");
}

TEST(ImageCommands, SaveFormatFollowsTheFilterAndAnyOtherIndexIsPNG) {
  struct rCase {
    int32_t filter;
    uint8_t format;
    const char* extension;
  } const cases[] = {
      {1, OUTPUT_PNG, ".png"}, {2, OUTPUT_JPG, ".jpg"}, {3, OUTPUT_JNG, ".jng"}, {4, OUTPUT_BMP, ".bmp"},
      {0, OUTPUT_PNG, ".png"}, {5, OUTPUT_PNG, ".png"}, {-1, OUTPUT_PNG, ".png"},
  };
  for (const rCase& c : cases) {
    const rSaveImageFormat format = save_image_format(c.filter);
    EXPECT_EQ(format.output_format, c.format) << c.filter;
    EXPECT_STREQ(format.extension, c.extension) << c.filter;
  }
}

TEST(ImageCommands, SaveNameTakesTheChosenFormatsExtension) {
  struct rCase {
    const char* typed;
    int32_t filter;
    const char* written;
  } const cases[] = {
      {"/home/u/Captured/shot.png", 3, "/home/u/Captured/shot.jng"},  // JNG chosen, ".png" typed
      {"/home/u/Captured/shot.PNG", 1, "/home/u/Captured/shot.png"},
      {"/home/u/Captured/shot", 2, "/home/u/Captured/shot.jpg"},
      {"/home/u/Captured/shot.tar.gz", 4, "/home/u/Captured/shot.tar.bmp"},
      // A dot in a folder or a hidden name's leading dot is no extension.
      {"/home/u/my.pics/shot", 3, "/home/u/my.pics/shot.jng"},
      {"/home/u/.shot", 1, "/home/u/.shot.png"},
      {"shot.", 2, "shot.jpg"},
  };
  for (const rCase& c : cases) EXPECT_EQ(save_image_name(c.typed, c.filter), c.written) << c.typed;
}

TEST(ImageCommands, BoxTextsShowTheFileNameAsWritten) {
  EXPECT_EQ(image_load_failure_text("/tmp/a.png"), "Failed to load image ~)~<ct=Blue>\"~(\"/tmp/a.png\")\"~> ...");
  EXPECT_EQ(save_failure_text("/tmp/a.png"),
            "Failed to save Image As ~)~<ct=Blue>\"~(\"/\")~($200B)~(\"tmp/\")~($200B)~(\"a.png\")\"~> ...");
  // With the system's reason after it, instead of the dots.
  EXPECT_EQ(save_failure_text("a.png", EFBIG),
            "Failed to save Image As ~)~<ct=Blue>\"~(\"a.png\")\"~>"
            "~)~<b>~(\"File\")~(sp)~(\"too\")~(sp)~(\"large\")~>");
  EXPECT_EQ(save_show_question_text("/tmp/a.png"),
            "Image was saved As ~)~<ct=Blue>\"~(\"/\")~($200B)~(\"tmp/\")~($200B)~(\"a.png\")\"~>~(p) ~<ct=green>Do you want to show it now with "
            "system associated image viewer ?~> ");
  // Mark-up in a file name stays text inside one quoted run: it cannot close the colour or
  // start a link.
  EXPECT_EQ(save_failure_text("/tmp/~>~<href=\"x\">.png"),
            "Failed to save Image As ~)~<ct=Blue>\"~(\"/\")~($200B)~(\"tmp/\")~($200B)~(\"~>~<href=\"\"x\"\">.png\")\"~> ...");
}

TEST(ImageCommands, RenderingIndicatorChangesOnlyWhenTheStateDoes) {
  // The counts read on successive ticks, and whether each tick changes the caption.
  struct rTick {
    int32_t busy;
    bool changed;
    bool shown;
  } const ticks[] = {
      {0, false, false}, {1, true, true},   {3, false, true},  {1, false, true},
      {0, true, false},  {0, false, false}, {-1, false, false},  // a stale negative count is idle
      {2, true, true},   {0, true, false},
  };
  bool shown = false;
  for (size_t i = 0; i < std::size(ticks); ++i) {
    EXPECT_EQ(rendering_indicator_changed(ticks[i].busy, shown), ticks[i].changed) << i;
    EXPECT_EQ(shown, ticks[i].shown) << i;
  }
}

TEST(ImageCommands, LoadSkinAddsEachSkinOnceAndMakesALoadedOneCurrent) {
  zef_test::TempDir folder;
  std::filesystem::create_directory(folder.path() / "other");
  ASSERT_TRUE(skin_file_save(folder / "Dusk.skn", rSkin("Dusk")));
  ASSERT_TRUE(skin_file_save(folder / "other/Dusk.skn", rSkin("Dusk")));
  ASSERT_TRUE(skin_file_save(folder / "Evening.skn", rSkin("Dusk")));  // another file, the same skin
  ASSERT_TRUE(skin_file_save(folder / "Dawn.skn", rSkin("Dawn")));
  zef_test::write_file(folder / "Broken.skn", "~[skin <name=");
  cSkinList skins;
  cSkinFiles files;
  struct rStep {
    const char* file;
    int32_t current;
    bool added;
    int32_t listed;  // skin files in the settings after the step
  } const steps[] = {
      {"Dusk.skn", 1, true, 1},
      {"Dusk.skn", 1, false, 1},         // twice: made current, not listed again
      {"other/Dusk.skn", 1, false, 1},
      {"Evening.skn", 1, false, 1},      // found by the name inside it
      {"Broken.skn", -1, false, 1},      // not read: nothing changes
      {"Missing.skn", -1, false, 1},
      {"Dawn.skn", 2, true, 2},
  };
  for (const rStep& step : steps) {
    const rSkinLoad load = skin_load(skins, files, folder / step.file);
    EXPECT_EQ(load.current, step.current) << step.file;
    EXPECT_EQ(load.added, step.added) << step.file;
    EXPECT_EQ(files.Count(), step.listed) << step.file;
  }
  EXPECT_EQ(skins.Count(), 3);
  const rSkinFile* dusk = files.FindByName("Dusk");
  ASSERT_NE(dusk, nullptr);
  EXPECT_EQ(dusk->srcf, folder / "Dusk.skn");
}

TEST(ImageCommands, SettingsSkinsAreLoadedAgainAndTheSavedOneFound) {
  zef_test::TempDir folder;
  ASSERT_TRUE(skin_file_save(folder / "Dusk.skn", rSkin("Dusk")));
  ASSERT_TRUE(skin_file_save(folder / "Dawn.skn", rSkin("Dawn")));
  zef_test::write_file(folder / "Broken.skn", "~[skin <name=");
  cSkinFiles files;
  for (const char* name : {"Dusk", "Broken", "Gone", "Dawn"}) {
    rSkinFile* item = files.Add();
    *item = {.name = name, .srcf = folder / (std::string(name) + ".skn")};
  }
  struct rCase {
    const char* current;
    int32_t index;
  } const cases[] = {{"Dawn", 2}, {"dusk ", 1}, {"Default", -1}, {"Broken", -1}, {"Gone", -1}};
  for (const rCase& c : cases) {
    cSkinList skins;
    EXPECT_EQ(skin_list_restore(skins, files, c.current), c.index) << c.current;
    EXPECT_EQ(skins.Count(), 3) << "Default, and the two that read";
  }
  std::vector<bool> loaded;
  for (rSkinFile* item = files.FirstRecord(); item; item = files.NextRecord(item)) loaded.push_back(item->loaded);
  EXPECT_EQ(loaded, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
