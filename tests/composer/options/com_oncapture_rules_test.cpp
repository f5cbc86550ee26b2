// The after-capture and file-name windows' decisions without a window: enabled groups per
// choice, the profile list's row and pick, and the naming editor's previews and stores.
#include "composer/options/com_oncapture_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "framework/core/zef_platform.h"
#include "tests/support/zef_test.h"

namespace {

// The tests call the decision functions directly and compare their results with tables. The first
// ones read capture settings and a profile list. The later ones share a naming object with a
// cDestFNEditor: a call on the editor changes the naming, and the test then reads both the shown
// name and the stored fields. Where a test changes the naming directly, it usually calls Refresh
// before reading the name again. File and folder choices are passed in as strings, so no dialog
// opens.
TEST(OnCaptureRules, ControlsFollowTheModeAndTheirSwitches) {
  struct rCase {
    uint8_t mode;
    bool savess, savebm, applyp;
    rOnCaptureControls want;
  } const cases[] = {
      // Interactive: no destination is enabled whatever its switch says.
      {AFTER_CAPTURE_COMPOSE, true, true, false, {true, false, false, false, false}},
      {AFTER_CAPTURE_COMPOSE, false, false, true, {true, false, false, false, true}},
      // Automatic: each destination by its own switch.
      {AFTER_CAPTURE_OUTPUT, false, false, false, {false, true, false, false, false}},
      {AFTER_CAPTURE_OUTPUT, true, false, true, {false, true, true, false, true}},
      {AFTER_CAPTURE_OUTPUT, false, true, false, {false, true, false, true, false}},
      {AFTER_CAPTURE_OUTPUT, true, true, true, {false, true, true, true, true}},
  };
  // One settings object serves all rows, so each row has to set all four inputs, or a switch would
  // carry over from the row before.
  auto commons = rCaptureCommons::Create();
  for (const rCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.mode) << c.savess << c.savebm << c.applyp);
    commons->aft_captr = c.mode;
    commons->as_savess = c.savess;
    commons->as_savebm = c.savebm;
    commons->ac_applyp = c.applyp;
    const rOnCaptureControls got = on_capture_controls(*commons);
    EXPECT_EQ(got.interactive, c.want.interactive);
    EXPECT_EQ(got.automatic, c.want.automatic);
    EXPECT_EQ(got.document_destination, c.want.document_destination);
    EXPECT_EQ(got.image_destination, c.want.image_destination);
    EXPECT_EQ(got.profile, c.want.profile);
  }
}

// The tests below address these profiles by row number, so the order of the Append calls matters:
// 0 and 1 are the bracketed names, 2 is "Blue Frame", 3 the tool profile and 4 the one without a
// record. A new entry belongs at the end, and the pick test's out-of-range row 5 would then have
// to move.
class OnCaptureProfiles : public ::testing::Test {
protected:
  void SetUp() override {
    list.Append("<Default>", rComposition::Create());
    list.Append("<Last>", rComposition::Create());
    list.Append("Blue Frame", rComposition::Create());
    list.Append("Arrows", rTAnnotAttr::Create());        // another kind
    list.Append("Bare", std::unique_ptr<rComposition>());          // no record
  }
  cProfiles list;
};

// Row 0 is also the answer for a name that is not found, so 0 alone does not prove a match. "Bare"
// still gets row 4: the row shown goes by the name, and only the pick asks for a record.
TEST_F(OnCaptureProfiles, TheRowShownMatchesWithoutCaseAndTrailingBlanks) {
  struct rCase {
    const char* name;
    int32_t row;
  } const cases[] = {
      {"<Default>", 0}, {"Blue Frame", 2}, {"BLUE FRAME  ", 2}, {"blue frame", 2},
      {" Blue Frame", 0},  // a leading blank is part of the name
      {"Missing", 0},   {"", 0},           {"Bare", 4},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(on_capture_profile_row(list, c.name), c.row);
  }
  // An empty list answers 0 as well, although it has no such row, so a caller must not take the
  // result as a valid index.
  EXPECT_EQ(on_capture_profile_row(cProfiles(), "Blue Frame"), 0);
}

// A refused pick must leave the stored name alone, which the "Keep" value makes visible. Rows 5
// and -1 lie just outside the five entries on either side.
TEST_F(OnCaptureProfiles, OnlyACompositionProfileWithARecordIsTaken) {
  struct rCase {
    int32_t row;
    bool taken;
    const char* stored;
  } const cases[] = {
      {2, true, "Blue Frame"}, {0, true, "<Default>"},
      {3, false, "Keep"},  // a tool profile
      {4, false, "Keep"},  // without a record
      {5, false, "Keep"},  {-1, false, "Keep"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.row);
    // Set anew for each row, so a name stored by an accepted pick cannot pass for the result of a
    // later one.
    std::string ac_profil = "Keep";
    EXPECT_EQ(on_capture_pick_profile(list, c.row, ac_profil), c.taken);
    EXPECT_EQ(ac_profil, c.stored);
  }
}

// A documents folder and a capture folder in a temporary folder.
class DestFNEditor : public ::testing::Test {
protected:
  // Only "docs" and "shots" are made. "Captured" is left out, so names and questions that use it
  // show that it need not exist yet. Both folder strings end in a slash because the editor stores
  // folders that way and the tests append file names directly.
  void SetUp() override {
    root = dir.path();
    std::filesystem::create_directories(root / "docs");
    std::filesystem::create_directories(root / "shots");
    documents = (root / "docs").string() + "/";
    shots = (root / "shots").string() + "/";
    today.day = 5;
    today.month = 3;
    today.year = 2027;
  }
  // Passes the address of the fixture's date, so the fixture must outlive the editor, as it does
  // within a test body. With image_file false the editor names a document instead of a picture.
  // The title "Report: Q1" shows up in auto names as "Report__Q1".
  rDestFNContext Context(bool image_file = true) {
    return {.image_file = image_file, .title = "Report: Q1", .documents = documents, .today = &today};
  }

  zef_test::TempDir dir;
  std::filesystem::path root;
  std::string documents, shots;
  rDate today;
  // The editor works on this object itself, not on a copy, so fields changed here between calls
  // take effect in the editor.
  rDestFN naming;
};

TEST_F(DestFNEditor, OpeningFillsAnEmptyFolderWithCaptured) {
  naming.inc_count = 7;
  cDestFNEditor editor(naming, Context());
  editor.Refresh(true);
  EXPECT_EQ(naming.inc_dpath, documents + "Captured/");
  EXPECT_EQ(editor.IncrementalName(), documents + "Captured/screenshot007.png");
  EXPECT_EQ(editor.ResultName(), editor.IncrementalName());
  // Without the defaults a folder the user emptied stays empty.
  editor.SetFolder("   ");
  // Blank text given to SetFolder counts as no folder and brings the default back. An empty field
  // therefore has to be made by clearing the naming directly, as the next step does.
  EXPECT_EQ(naming.inc_dpath, documents + "Captured/");
  naming.inc_dpath.clear();
  editor.Refresh(false);
  EXPECT_EQ(naming.inc_dpath, "");
  // With no folder the result is the bare file name, without a leading slash; the counter 7 is
  // still padded to three digits.
  EXPECT_EQ(editor.ResultName(), "screenshot007.png");
}

TEST_F(DestFNEditor, ADocumentHasNoFormatAndEveryKindNamesScreenshot) {
  naming.of_format = OUTPUT_SSH;
  naming.of_pathau = shots;
  // Stored without an extension, so the direct row also shows that ".screenshot" is added and not
  // just swapped in.
  naming.of_direfn = shots + "last";
  cDestFNEditor editor(naming, Context(false));
  EXPECT_FALSE(editor.FormatShown());
  const struct {
    uint8_t kind;
    std::string name;
  } cases[] = {
      {FILE_NAME_INCR, documents + "Captured/screenshot001.screenshot"},
      {FILE_NAME_DIRECT, shots + "last.screenshot"},
      {FILE_NAME_AUTO, shots + "Report__Q1.screenshot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // The kind is set behind the editor's back, so Refresh must follow before the name is read.
    naming.of_fnkind = c.kind;
    editor.Refresh(true);
    EXPECT_EQ(editor.ResultName(), c.name);
  }
  EXPECT_STREQ(editor.DirectQuestion().title.c_str(), "Save Screenshot As ...");
  EXPECT_EQ(editor.DirectQuestion().filter, "Pictavon Screenshot|*.screenshot");
  EXPECT_EQ(editor.IncrementalFolderQuestion().title, "Select Destination Directory for Screenshots ...");
}

TEST_F(DestFNEditor, LeavingAnAutoNameTakesItsFolderAndRebuildsFromTheTitle) {
  naming.of_fnkind = FILE_NAME_AUTO;
  cDestFNEditor editor(naming, Context());
  editor.Refresh(true);
  EXPECT_EQ(editor.ResultName(), documents + "Captured/Report__Q1.png");
  // Typing only changes the name shown. The folder is not taken over until LeaveName.
  editor.EditName(shots + "typed.png");
  EXPECT_EQ(editor.ResultName(), shots + "typed.png");
  EXPECT_EQ(naming.of_direfn, "");  // only a direct name is stored as typed
  // Only the folder part of the typed path survives. "typed" is dropped, and the file name comes
  // from the title again: "Report__Q1.png" in the shots folder.
  editor.LeaveName(shots + "typed.png");
  EXPECT_EQ(naming.of_pathau, shots);
  EXPECT_EQ(editor.ResultName(), shots + "Report__Q1.png");
  // The same in INCR mode makes the folder the incremental one.
  naming.of_fnkind = FILE_NAME_INCR;
  // LeaveName goes by the kind at the time of the call, so no Refresh is needed after the change
  // above. "other" is dropped and the counter name returns in the new folder.
  editor.LeaveName(shots + "other.png");
  EXPECT_EQ(naming.inc_dpath, shots);
  EXPECT_EQ(editor.ResultName(), shots + "screenshot001.png");
}

TEST_F(DestFNEditor, AFormatChangeReplacesTheShownExtensions) {
  struct rCase {
    uint8_t kind;
    uint8_t format;
    const char* extension;
  } const cases[] = {
      {FILE_NAME_DIRECT, OUTPUT_PNG, ".png"}, {FILE_NAME_DIRECT, OUTPUT_BMP, ".bmp"},
      {FILE_NAME_INCR, OUTPUT_JNG, ".jng"},   {FILE_NAME_AUTO, OUTPUT_JPG, ".jpg"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.format));
    // A new naming for each row, because ChooseFormat writes the format and, for a direct name,
    // the stored file name too.
    rDestFN fresh;
    fresh.of_fnkind = c.kind;
    fresh.of_format = OUTPUT_JPG;
    fresh.of_direfn = shots + "shot.v2.jpg";
    fresh.of_pathau = shots;
    cDestFNEditor editor(fresh, Context());
    editor.Refresh(true);
    const std::string before = editor.ResultName();
    // Every row starts as JPEG, so the four characters cut off are ".jpg". For the direct rows
    // this leaves "shot.v2", which shows that only the last extension is replaced and the earlier
    // dot stays.
    const std::string stem = before.substr(0, before.size() - 4);
    EXPECT_EQ(editor.ChooseFormat(c.format), stem + c.extension);
    EXPECT_EQ(fresh.of_format, c.format);
    // The incremental name follows the format under every kind in the table, not just when it is
    // the one shown.
    EXPECT_EQ(editor.IncrementalName(), documents + "Captured/screenshot001" + c.extension);
    // A direct name is stored with the new extension, the others keep theirs.
    EXPECT_EQ(fresh.of_direfn, c.kind == FILE_NAME_DIRECT ? stem + c.extension : shots + "shot.v2.jpg");
  }
}

TEST_F(DestFNEditor, IncrementalFieldsAreTrimmedAndPreviewedAtOnce) {
  naming.inc_dpath = shots;
  cDestFNEditor editor(naming, Context());
  // No Refresh follows the setters: each one updates the name itself. Trailing blanks go before
  // storing, so 42 at five digits with suffix and date reads "shot00042_win_2027-03-05".
  editor.SetBaseName("shot  ");
  editor.SetCounter(42);
  editor.SetDigits(5);
  editor.SetSuffix("_win ");
  editor.UseSuffix(true);
  editor.UseDate(true);
  EXPECT_EQ(naming.inc_bsfnm, "shot");
  EXPECT_EQ(naming.inc_sufix, "_win");
  EXPECT_EQ(editor.ResultName(), shots + "shot00042_win_2027-03-05.png");
  editor.UseDigits(false);
  EXPECT_EQ(editor.ResultName(), shots + "shot42_win_2027-03-05.png");
  // A single toggle has to end in true, so this relies on the setting being off in a new naming.
  editor.ToggleOverwrite();
  EXPECT_TRUE(naming.of_overex);
}

TEST_F(DestFNEditor, KindsAndFormatRows) {
  cDestFNEditor editor(naming, Context());
  // The result tells whether the kind changed. A new naming is already incremental, so choosing
  // that again gives false.
  EXPECT_FALSE(editor.ChooseKind(FILE_NAME_INCR));
  EXPECT_TRUE(editor.ChooseKind(FILE_NAME_DIRECT));
  // No direct name is stored yet, so the editor offers "screenshot" in the captured folder.
  EXPECT_EQ(editor.ResultName(), documents + "Captured/screenshot.png");
  EXPECT_STREQ(dest_fn_kind_button(FILE_NAME_INCR), "Configure");
  EXPECT_STREQ(dest_fn_kind_button(FILE_NAME_DIRECT), "Browse File");
  EXPECT_STREQ(dest_fn_kind_button(FILE_NAME_AUTO), "Browse Path");
  const int32_t rows[] = {0, 1, 3, 2, 2, 2, 2, 2};  // codes 0..7: JPEG, PNG, JNG, BMP, others BMP
  for (uint8_t code = 0; code < 8; ++code) EXPECT_EQ(dest_fn_format_row(code), rows[code]) << int(code);
  // The round trip holds only from row to code and back. Several codes share row 2, so the
  // original code cannot be recovered from a row.
  for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(dest_fn_format_row(dest_fn_row_format(row)), row);
}

TEST_F(DestFNEditor, TheSaveDialogAsksForTheFormatWritten) {
  struct rCase {
    uint8_t format;
    const char* filter;
  } const cases[] = {
      {OUTPUT_JPG, "JPEG File Interchange Format (JPEG, JPG)|*.jpg"},
      {OUTPUT_PNG, "Portable Network Graphics (PNG)|*.png"},
      {OUTPUT_BMP, "Windows Bitmap (BMP)|*.bmp"},
      {OUTPUT_JNG, "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng"},
      // A picture of these codes is written as JNG, so that is what is asked for.
      {OUTPUT_PDF, "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng"},
      {OUTPUT_GIF, "JPEG Network Graphics - JPEG with transparency (JNG)|*.jng"},
  };
  naming.of_fnkind = FILE_NAME_DIRECT;
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.format));
    naming.of_format = c.format;
    // Reset to ".png" for each row, so the filter can only match if it comes from the format and
    // not from the stored extension.
    naming.of_direfn = shots + "a.png";
    cDestFNEditor editor(naming, Context());
    const rFileQuestion question = editor.DirectQuestion();
    EXPECT_TRUE(question.save);
    EXPECT_EQ(question.title, "Save Output Image As ...");
    EXPECT_EQ(question.filter, c.filter);
    EXPECT_EQ(question.folder, shots);
  }
  // A direct name in a missing folder starts the dialog in "Captured/".
  naming.of_direfn = shots + "gone/a.png";
  // "gone" was never made, so its path cannot serve as the starting folder, although the stored
  // direct name still points there.
  EXPECT_EQ(cDestFNEditor(naming, Context()).DirectQuestion().folder, documents + "Captured/");
}

TEST_F(DestFNEditor, ChosenFilesAndFoldersAreStoredAsIfTyped) {
  naming.of_fnkind = FILE_NAME_DIRECT;
  naming.of_format = OUTPUT_PNG;
  cDestFNEditor editor(naming, Context());
  editor.Refresh(true);
  EXPECT_FALSE(editor.TakeDirectFile(""));  // cancelled
  // The chosen file takes the extension of the current format whatever was picked: "picked.jpeg"
  // is stored as "picked.png".
  EXPECT_TRUE(editor.TakeDirectFile(shots + "picked.jpeg"));
  EXPECT_EQ(naming.of_direfn, shots + "picked.png");
  // False also covers a choice that changes nothing, so a caller cannot read it as a cancelled
  // dialog alone.
  EXPECT_FALSE(editor.TakeDirectFile(shots + "picked.png"));  // the name shown already

  naming.of_fnkind = FILE_NAME_AUTO;
  editor.Refresh(true);
  const rFileQuestion question = editor.AutoFolderQuestion();
  EXPECT_TRUE(question.pick_folder);
  EXPECT_EQ(question.title, "Select Destination Directory for Output Image ...");
  EXPECT_EQ(question.folder, documents + "Captured/");  // made by nobody yet
  const std::string before = editor.ResultName();
  // An empty folder stands for a cancelled dialog and must leave the shown name as it was.
  editor.TakeAutoFolder("");
  EXPECT_EQ(editor.ResultName(), before);
  // Given without a trailing slash on purpose: the stored folder must have one, or the file name
  // would run into "shots".
  editor.TakeAutoFolder(root.string() + "/shots");
  EXPECT_EQ(naming.of_pathau, shots);
  EXPECT_EQ(editor.ResultName(), shots + "Report__Q1.png");
  EXPECT_EQ(editor.AutoFolderQuestion().folder, shots);
}

// The two destinations keep separate namings, so folder and counter of one must not appear in the
// other. The flag tells a picture from a document: with true, count 12 and the PDF code give
// "screenshot012.jng"; with false the extension is ".screenshot" and the untouched counter gives
// "001".
TEST(OnCaptureRules, DestinationNamesAreThoseTheCaptureWrites) {
  auto commons = rCaptureCommons::Create();
  commons->savebm.inc_dpath = "/shots";
  commons->savebm.of_format = OUTPUT_PDF;  // written as JNG
  commons->savebm.inc_count = 12;
  commons->savess.inc_dpath = "/docs";
  EXPECT_EQ(on_capture_destination_name(commons->savebm, true), "/shots/screenshot012.jng");
  EXPECT_EQ(on_capture_destination_name(commons->savess, false), "/docs/screenshot001.screenshot");
}

}  // namespace
