// The "Save As Image" panel's rules: captions and radios by kind and format, the direct
// name's save dialog by format, the shown name following a format, where "Browse Path"
// starts.
#include "composer/panels/com_output_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "capture/settings/com_dest_fn.h"
#include "support/zef_test.h"

namespace {

// Table-driven checks of the free functions that turn a name kind, an output format or a file name
// into what the panel shows or asks; no panel is built. The documents folder is passed in as a
// fixed path, so the expected fallback folders do not depend on who runs the tests. Where a folder
// has to exist, a test makes a temporary one, and a missing folder is a path below it that is
// never created.
constexpr const char* cnHomeDocuments = "/home/me/Documents";

TEST(OutputPanelRules, KindShowsItsRadioAndFolderButton) {
  struct rCase {
    uint8_t kind;
    int32_t radio;
    const char* caption;
  } const cases[] = {
      {FILE_NAME_INCR, 0, "Configure"},
      {FILE_NAME_DIRECT, 1, "Browse File"},
      {FILE_NAME_AUTO, 2, "Browse Path"},
      {7, 2, "Browse Path"},  // an unknown kind names as AUTO
  };
  for (const rCase& c : cases) {
    // The cast makes a failure print the kind as a number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(output_kind_radio(c.kind), c.radio) << int(c.kind);
    EXPECT_STREQ(output_folder_caption(c.kind), c.caption) << int(c.kind);
  }
}

TEST(OutputPanelRules, FormatShowsItsRadioAndTheDialogFilterSaysWhatIsWritten) {
  struct rCase {
    uint8_t format;
    const char* radio;
    const char* filter;
  } const cases[] = {
      {OUTPUT_JPG, "JPEG", "JPEG File Interchange Format (JPEG, JPG)|*.jpg"},
      {OUTPUT_PNG, "PNG", "Portable Network Graphics (PNG)|*.png"},
      {OUTPUT_JNG, "JNG", "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng"},
      {OUTPUT_BMP, "BMP", "Windows Bitmap (BMP)|*.bmp"},
      // Codes from a settings file that are written as JNG: the radio shows BMP.
      {OUTPUT_PDF, "BMP", "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng"},
      {OUTPUT_GIF, "BMP", "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng"},
      {OUTPUT_SSH, "BMP", "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng"},
  };
  zef_test::TempDir dir;
  for (const rCase& c : cases) {
    // The radio is an index into the captions, so comparing the caption checks both the index and
    // the table's order.
    EXPECT_STREQ(cnOutputFormatCaptions[output_format_radio(c.format)], c.radio) << int(c.format);
    const rFileQuestion question = output_direct_question(c.format, dir.path().string(), cnHomeDocuments);
    EXPECT_EQ(question.filter, c.filter) << int(c.format);
    EXPECT_EQ(question.title, "Save Output Image As ...");
    EXPECT_TRUE(question.save) << "asks before overwriting";
    // An existing folder comes back exactly as given, with no slash added.
    EXPECT_EQ(question.folder, dir.path().string());
  }
  // Each radio sets the code it shows.
  for (int32_t radio = 0; radio < cnOutputFormatRadios; ++radio)
    EXPECT_EQ(output_format_radio(output_radio_format(radio)), radio);
  // An empty folder and a missing one both fall back to "Captured/" below the documents folder,
  // here ending in a slash.
  EXPECT_EQ(output_direct_question(OUTPUT_PNG, "", cnHomeDocuments).folder, "/home/me/Documents/Captured/");
  EXPECT_EQ(output_direct_question(OUTPUT_PNG, (dir / "gone"), cnHomeDocuments).folder, "/home/me/Documents/Captured/");
}

// Only the last path component counts: "/a/b" gains an extension, and "/a/.png" has nothing before
// its dot, so a default stem fills in. An empty name stays empty.
TEST(OutputPanelRules, NameTakesTheWrittenExtension) {
  struct rCase {
    const char* name;
    uint8_t format;
    const char* expected;
  } const cases[] = {
      {"/a/b.png", OUTPUT_JPG, "/a/b.jpg"},
      {"/a/b", OUTPUT_BMP, "/a/b.bmp"},
      {"/a/b.png", OUTPUT_PDF, "/a/b.jng"},
      {"/a/b.png", OUTPUT_GIF, "/a/b.jng"},
      {"/a/b.png", OUTPUT_SSH, "/a/b.jng"},
      {"/a.d/b", OUTPUT_PNG, "/a.d/b.png"},  // a dot in a folder starts no extension
      {"/a/.png", OUTPUT_PNG, "/a/screenshot.png"},
      {"", OUTPUT_PNG, ""},
  };
  for (const rCase& c : cases) EXPECT_EQ(output_name_with_format(c.name, c.format), c.expected) << c.name;
}

TEST(OutputPanelRules, BrowsePathStartsInTheNamesFolder) {
  zef_test::TempDir dir;
  const std::string there = dir.path().string();
  // Only the folder has to exist; shot.png is never created.
  EXPECT_EQ(output_auto_start_folder(there + "/shot.png", cnHomeDocuments), there + "/");
  EXPECT_EQ(output_auto_start_folder(there + "/gone/shot.png", cnHomeDocuments), "/home/me/Documents/Captured/");
  // A bare name has no folder part, so it takes the fallback and not the working directory.
  EXPECT_EQ(output_auto_start_folder("shot.png", cnHomeDocuments), "/home/me/Documents/Captured/");
}

}  // namespace
