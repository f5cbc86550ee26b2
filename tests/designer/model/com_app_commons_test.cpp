// The designer's settings: the file a fresh record writes, every key written and read back,
// the reader's rules (first key of a line, later lines win, wrong kinds), the file in a data
// folder (first run, failed saves, unreadable files), the default folders, the clock text
// and the date format.
#include "designer/model/com_app_commons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_shell.h"
#include "framework/core/zef_base_lists.h"
#include "tests/designer/model/com_designer_folders.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_zodizero.h"

namespace {

namespace fs = std::filesystem;
using tPaths = std::vector<std::string>;

// The text the tests compare: what app_commons_text writes, passed through save_line_masked, so
// that two texts can be held against each other and against the golden file. Both lists default to
// null, which stands for a caller without lists; no list block is expected then.
std::string text_of(const rAppCommons& commons, const tPaths* reopen = nullptr, const tPaths* libraries = nullptr) {
  return zef_test::save_line_masked(app_commons_text(commons, reopen, libraries));
}

// A settings section around key lines (CR LF each).
std::string section(const std::string& lines) { return "~\\config@app_commons\\\r\n" + lines + "~\\\\\r\n"; }

// A fresh record writes the golden file (CR LF lines, every key at its default, no list);
// read back, it writes the same bytes.
TEST(AppCommons, AFreshRecordWritesTheGoldenFile) {
  const std::string golden = zef_test::fixture("designer/app_commons_fresh.txt");
  rAppCommons fresh;
  const std::string text = text_of(fresh);
  // With ZEF_WRITE_GOLDEN set the golden file is rewritten first, so the comparison below reads
  // back the bytes just written and proves nothing in that run. Only a run without the variable
  // checks the writer.
  if (std::getenv("ZEF_WRITE_GOLDEN")) zef_test::write_file(golden, text);
  EXPECT_EQ(text, zef_test::read_file(golden));
  EXPECT_EQ(text.find("~[MRU]"), std::string::npos) << "an empty list writes no block";

  rAppCommons back;
  // The record starts off its default, so a reader that left app_skin alone would show up when the
  // two texts are compared.
  back.app_skin = "changed before the read";
  tPaths reopen, libraries;
  // The reader gets the unmasked text, as a real file would hold it. The text was written with
  // null lists, so both lists must still be empty afterwards.
  ASSERT_TRUE(app_commons_read(back, app_commons_text(fresh, nullptr, nullptr), &reopen, &libraries));
  EXPECT_EQ(text_of(back), text);
  EXPECT_TRUE(reopen.empty());
  EXPECT_TRUE(libraries.empty());
}

// Each field set off its default writes its line and reads back into a fresh record.
TEST(AppCommons, EveryFieldOffItsDefaultRoundTrips) {
  // A case pairs a line, given without its CR LF, with the one change to a fresh record that must
  // produce it.
  struct rCase {
    const char* line;
    std::function<void(rAppCommons&)> set;
  };
  // The lines fix the exact form of each value. A quote inside a text is doubled, reals carry
  // three decimals (1.25 gives 1.250), and the size classes 0 to 3 are written SMALL, MEDIUM,
  // LARGE and CUSTOM. For the three placements only the block's opening line is searched for;
  // their numbers are covered by the round trip alone.
  const std::vector<rCase> cases = {
      {"  ~<noask_fu = no >", [](rAppCommons& c) { c.noask_fu = false; }},
      {"  ~<check_fu = yes >", [](rAppCommons& c) { c.check_fu = true; }},
      {"  ~<sshow_hc = yes >", [](rAppCommons& c) { c.sshow_hc = true; }},
      {"  ~<sshow_ac = yes >", [](rAppCommons& c) { c.sshow_ac = true; }},
      {"  ~<lastf_ro = yes >", [](rAppCommons& c) { c.lastf_ro = true; }},
      {"  ~<lastf_is = yes >", [](rAppCommons& c) { c.lastf_is = true; }},
      {"  ~<donts_dw = yes >", [](rAppCommons& c) { c.donts_dw = true; }},
      {"  ~<app_skin = \"Night \"\"Owl\"\"\" >", [](rAppCommons& c) { c.app_skin = "Night \"Owl\""; }},
      {"  ~<help_lid = -7 >", [](rAppCommons& c) { c.help_lid = -7; }},
      {"  ~<help_tab = 3 >", [](rAppCommons& c) { c.help_tab = 3; }},
      {"  ~<scn_canv = CHECKER >", [](rAppCommons& c) { c.scn_canv = 1; }},
      {"  ~<scn_canv = TICTAC >", [](rAppCommons& c) { c.scn_canv = 8; }},
      {"  ~<auto_fit = no >", [](rAppCommons& c) { c.auto_fit = false; }},
      {"  ~[FormConfig@form_main]", [](rAppCommons& c) { c.form_main = {true, 10, 20, 900, 700, 880, 650}; }},
      {"  ~[FormConfig@form_help]", [](rAppCommons& c) { c.form_help = {false, -5, 3, 400, 300, 390, 280}; }},
      {"  ~[FormConfig@form_vadd]", [](rAppCommons& c) { c.form_vadd = {false, 1, 2, 3, 4, 5, 6}; }},
      {"  ~<path_skin = \"/s/\">", [](rAppCommons& c) { c.path_skin = "/s/"; }},
      {"  ~<path_bimg = \"/b i/\">", [](rAppCommons& c) { c.path_bimg = "/b i/"; }},
      {"  ~<path_bsvg = \"/v/\">", [](rAppCommons& c) { c.path_bsvg = "/v/"; }},
      {"  ~<path_grad = \"/g/\">", [](rAppCommons& c) { c.path_grad = "/g/"; }},
      {"  ~<path_glib = \"/gl/\">", [](rAppCommons& c) { c.path_glib = "/gl/"; }},
      {"  ~<path_gimg = \"/gi/\">", [](rAppCommons& c) { c.path_gimg = "/gi/"; }},
      {"  ~<path_docs = \"/d\"\"q/\">", [](rAppCommons& c) { c.path_docs = "/d\"q/"; }},
      {"  ~<path_brow = \"/br/\">", [](rAppCommons& c) { c.path_brow = "/br/"; }},
      {"  ~<path_vlib = \"/vl/\">", [](rAppCommons& c) { c.path_vlib = "/vl/"; }},
      {"  ~<path_vadd = \"/va/\">", [](rAppCommons& c) { c.path_vadd = "/va/"; }},
      {"  ~<path_embe = \"/e\xE9/\">", [](rAppCommons& c) { c.path_embe = "/e\xE9/"; }},
      {"    ~{skin <name=\"Blue\";srcf=\"/k/blue.skn\">}",
       [](rAppCommons& c) {
         // Add answers the new entry, which is filled in place. The record's list holds it, so
         // nothing is released here.
         rSkinFile* file = c.skin_files->Add();
         file->name = "Blue";
         file->srcf = "/k/blue.skn";
       }},
      {"  ~<curr_filt = 4 >", [](rAppCommons& c) { c.curr_filt = 4; }},
      {"  ~<drw_cw = 640 >", [](rAppCommons& c) { c.drw_cw = 640; }},
      {"  ~<drw_ch = 480 >", [](rAppCommons& c) { c.drw_ch = 480; }},
      {"  ~<item_h = 11 >", [](rAppCommons& c) { c.item_h = 11; }},
      {"  ~<libr_h = 12 >", [](rAppCommons& c) { c.libr_h = 12; }},
      {"  ~<file_h = 13 >", [](rAppCommons& c) { c.file_h = 13; }},
      {"  ~<dlg_crop_x = 14 >", [](rAppCommons& c) { c.dlg_crop_x = 14; }},
      {"  ~<dlg_crop_y = 15 >", [](rAppCommons& c) { c.dlg_crop_y = 15; }},
      {"  ~<dlg_grad_x = 16 >", [](rAppCommons& c) { c.dlg_grad_x = 16; }},
      {"  ~<dlg_grad_y = 17 >", [](rAppCommons& c) { c.dlg_grad_y = 17; }},
      {"  ~<thkn_vlib = SMALL >", [](rAppCommons& c) { c.thkn_vlib = 0; }},
      {"  ~<thsz_vlib = 64 >", [](rAppCommons& c) { c.thsz_vlib = 64; }},
      {"  ~<thkn_vadd = LARGE >", [](rAppCommons& c) { c.thkn_vadd = 2; }},
      {"  ~<thsz_vadd = 160 >", [](rAppCommons& c) { c.thsz_vadd = 160; }},
      {"  ~<thkn_grad = MEDIUM >", [](rAppCommons& c) { c.thkn_grad = 1; }},
      {"  ~<thsz_grad = 31 >", [](rAppCommons& c) { c.thsz_grad = 31; }},
      {"  ~<thkn_brow = CUSTOM >", [](rAppCommons& c) { c.thkn_brow = 3; }},
      {"  ~<thsz_brow = 90 >", [](rAppCommons& c) { c.thsz_brow = 90; }},
      {"  ~<crad_base = 1.250 >", [](rAppCommons& c) { c.crad_base = 1.25; }},
      {"  ~<crad_refv = -2.000 >", [](rAppCommons& c) { c.crad_refv = -2; }},
      {"  ~<crad_newv = 0.001 >", [](rAppCommons& c) { c.crad_newv = 0.001; }},
      {"    ~<path=\"/bookmark \"\"one\"\"\">", [](rAppCommons& c) { c.BrowseBookmarks->Add("/bookmark \"one\""); }},
  };
  // The reference for all cases: a text equal to this one would mean that the case changed nothing
  // the writer writes.
  const std::string fresh = text_of(rAppCommons());
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.line);
    rAppCommons commons;
    c.set(commons);
    const std::string text = text_of(commons);
    // The CR LF is added to the search so that the line has to end there; a value with anything
    // after it does not match.
    EXPECT_NE(text.find(std::string(c.line) + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text, fresh);
    rAppCommons back;
    // The read goes into another fresh record, so a value in its text can only come from the file.
    // Comparing whole texts also catches a key that disturbs a different field.
    ASSERT_TRUE(app_commons_read(back, app_commons_text(commons, nullptr, nullptr), nullptr, nullptr));
    EXPECT_EQ(text_of(back), text);
  }
}

// The recently used lists come from the caller, are written in their order and are
// appended to the caller's lists when read.
TEST(AppCommons, TheRecentListsKeepTheirOrder) {
  rAppCommons commons;
  // The file names are out of alphabetical order on purpose of the check: b before a must stay so,
  // which a sorting writer would fail. The second name also carries quotes, which the file doubles
  // and the reader makes single again.
  const tPaths reopen = {"/t/b.VectorCalloutTool", "/t/a \"q\".VectorLineTool"};
  const tPaths libraries = {"/lib/one", "/lib/two"};
  const std::string text = text_of(commons, &reopen, &libraries);
  EXPECT_NE(text.find("\r\n  ~[MRU]\r\n    ~<file=\"/t/b.VectorCalloutTool\">\r\n"
                      "    ~<file=\"/t/a \"\"q\"\".VectorLineTool\">\r\n  ~]\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\n  ~[VLF]\r\n    ~<path=\"/lib/one\">\r\n    ~<path=\"/lib/two\">\r\n  ~]\r\n"),
            std::string::npos);
  // One list starts with an entry and the other empty: the first must come back with three
  // entries, "kept" in front, which shows that reading adds to the caller's list and does not
  // clear it.
  tPaths reopen_back = {"kept"}, libraries_back;
  ASSERT_TRUE(app_commons_read(commons, text, &reopen_back, &libraries_back));
  EXPECT_EQ(reopen_back, (tPaths{"kept", "/t/b.VectorCalloutTool", "/t/a \"q\".VectorLineTool"}));
  EXPECT_EQ(libraries_back, libraries);
}

// The reader's rules, one file each.
TEST(AppCommons, ReadingCases) {
  // A case is the whole content of a file and the check on the record read from it. The reader
  // must answer true for each of them: a wrong kind, an unknown key or an absent section is no
  // failure.
  struct rCase {
    const char* what;
    std::string file;
    std::function<void(const rAppCommons&)> check;
  };
  const std::vector<rCase> cases = {
      {"a canvas pattern of no name is none", section("  ~<scn_canv = PURPLE >\r\n"),
       [](const rAppCommons& c) { EXPECT_EQ(c.scn_canv, 0); }},
      {"a skin name that is a number empties it", section("  ~<app_skin = 12 >\r\n"),
       [](const rAppCommons& c) { EXPECT_EQ(c.app_skin, ""); }},
      {"a folder that is a number empties it", section("  ~<path_docs = 12>\r\n"),
       [](const rAppCommons& c) { EXPECT_EQ(c.path_docs, ""); }},
      {"the later of two lines wins", section("  ~<help_lid = 5 >\r\n  ~<help_lid = 9 >\r\n"),
       [](const rAppCommons& c) { EXPECT_EQ(c.help_lid, 9); }},
      {"a line of two keys applies the first in the writer's order",
       section("  ~<check_fu = yes; noask_fu = no >\r\n"),
       [](const rAppCommons& c) {
         // Both flags are named on one line, check_fu first. The writer puts noask_fu earlier, so
         // that one is applied and turns from yes to no, while check_fu keeps its default, no.
         EXPECT_FALSE(c.noask_fu);
         EXPECT_FALSE(c.check_fu);
       }},
      {"scn_canv and auto_fit are read after the folders",
       section("  ~<auto_fit = no; path_docs = \"/d/\"; scn_canv = SOLID >\r\n"),
       [](const rAppCommons& c) {
         // Only path_docs is taken from the line. The other two keep their defaults: auto_fit
         // stays true in spite of "no", and scn_canv stays 7, where SOLID would have made it 3.
         EXPECT_EQ(c.path_docs, "/d/");
         EXPECT_TRUE(c.auto_fit);
         EXPECT_EQ(c.scn_canv, 7);
       }},
      {"and before the numbers", section("  ~<curr_filt = 3; scn_canv = SOLID >\r\n"),
       [](const rAppCommons& c) {
         // SOLID is pattern 3 and is applied because scn_canv is tried before curr_filt. The
         // filter therefore keeps its default -1, although the line gives it a 3.
         EXPECT_EQ(c.scn_canv, 3);
         EXPECT_EQ(c.curr_filt, -1);
       }},
      {"an integer key keeps its value for a text", section("  ~<help_tab = \"2\" >\r\n  ~<drw_cw = 1.5 >\r\n"),
       [](const rAppCommons& c) {
         // The quoted "2" is a text and 1.5 is a real, so neither suits an integer key. Both
         // fields stay at -1; the real is not rounded or cut to 1.
         EXPECT_EQ(c.help_tab, -1);
         EXPECT_EQ(c.drw_cw, -1);
       }},
      {"a real takes an integer", section("  ~<crad_refv = 3 >\r\n"),
       [](const rAppCommons& c) { EXPECT_EQ(c.crad_refv, 3.0); }},
      {"flags read yes, on and true in any case", section("  ~<check_fu = On >\r\n  ~<lastf_ro = TRUE >\r\n"
                                                         "  ~<noask_fu = maybe >\r\n  ~<auto_fit = 1 >\r\n"),
       [](const rAppCommons& c) {
         // noask_fu starts as true, so "maybe" does change it: a text that is not one of the
         // accepted words reads as no. A number is passed over instead, and auto_fit keeps its
         // default.
         EXPECT_TRUE(c.check_fu);
         EXPECT_TRUE(c.lastf_ro);
         EXPECT_FALSE(c.noask_fu);
         EXPECT_TRUE(c.auto_fit) << "a number is no text";
       }},
      {"an unknown size class is CUSTOM", section("  ~<thkn_vlib = HUGE >\r\n  ~<thkn_brow = LARGE >\r\n"),
       [](const rAppCommons& c) {
         // The unknown word gives 3, the same number that CUSTOM has; the known LARGE on the next
         // line still gives 2.
         EXPECT_EQ(c.thkn_vlib, 3);
         EXPECT_EQ(c.thkn_brow, 2);
       }},
      {"keys are matched without regard to case", section("  ~<HELP_LID = 4 >\r\n"),
       [](const rAppCommons& c) { EXPECT_EQ(c.help_lid, 4); }},
      {"unknown keys and keys outside the section are passed over",
       "  ~<help_lid = 1 >\r\n" + section("  ~<what = 3 >\r\n") + "  ~<help_tab = 2 >\r\n",
       [](const rAppCommons& c) {
         // help_lid stands before the section and help_tab after its end, so both keep their
         // defaults, 0 and -1. The unknown key inside the section does not make the read fail.
         EXPECT_EQ(c.help_lid, 0);
         EXPECT_EQ(c.help_tab, -1);
       }},
      {"a file without the section keeps the defaults", "~\\config@capture_commons\\\r\n  ~<help_lid = 8 >\r\n~\\\\\r\n",
       [](const rAppCommons& c) {
         // The file holds a section of another name with a help_lid of 8. None of it may reach
         // this record, yet the read still counts as a success.
         EXPECT_EQ(c.help_lid, 0);
         EXPECT_EQ(c.app_skin, "Office 2007 Blue");
         EXPECT_EQ(c.scn_canv, 7);
       }},
      {"a placement keeps what its block does not name", section("  ~[FormConfig@form_main]\r\n  ~<x = 12>\r\n  ~]\r\n"),
       [](const rAppCommons& c) {
         // The block names x alone, so w keeps the -1 of a fresh record. The braces make a plain
         // int32_t of the field for the macro to compare.
         EXPECT_EQ(int32_t{c.form_main.x}, 12);
         EXPECT_EQ(int32_t{c.form_main.w}, -1);
       }},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    rAppCommons commons;
    // Null for both lists is allowed here as well: a caller that wants only the settings need not
    // pass any.
    ASSERT_TRUE(app_commons_read(commons, c.file, nullptr, nullptr));
    c.check(commons);
  }
}

// The bookmarks are the file's alone: read, they replace what the record held.
TEST(AppCommons, TheBookmarksAreReplacedByTheFiles) {
  rAppCommons commons;
  commons.BrowseBookmarks->Add("/old");
  ASSERT_TRUE(app_commons_read(commons, section("  ~[BrowseBookmarks]\r\n    ~<path=\"/a\">\r\n    ~<path=\"/b\">\r\n"
                                                "  ~]\r\n"),
                               nullptr, nullptr));
  // Two entries, not three: "/old" is gone, unlike the entries of the caller's recent lists, which
  // a read keeps. The list counts from 1, so At(1) is the first bookmark.
  ASSERT_EQ(commons.BrowseBookmarks->Count(), 2);
  EXPECT_EQ(cCharStringsList::Text(commons.BrowseBookmarks->At(1)), "/a");
  EXPECT_EQ(cCharStringsList::Text(commons.BrowseBookmarks->At(2)), "/b");
}

// Both inputs begin with a valid help_lid of 3, yet the record must still say 0 at the end. So the
// reader may not apply lines as it goes and find the error later; it refuses the whole input
// before touching the record, its bookmarks or the caller's list.
TEST(AppCommons, BytesThatDoNotParseOrAreTooLargeChangeNothing) {
  rAppCommons commons;
  commons.BrowseBookmarks->Add("/kept");
  tPaths reopen = {"m"};
  EXPECT_FALSE(app_commons_read(commons, section("  ~<help_lid = 3>\r\n  ~[ {c} x @y]\r\n"), &reopen, nullptr));
  std::string large = section("  ~<help_lid = 3 >\r\n");
  // Padded with blanks to one byte over the limit, with the section whole at the front, so that
  // size is what sets this input apart.
  large.resize(size_t(cnAppCommonsMaxBytes) + 1, ' ');
  EXPECT_FALSE(app_commons_read(commons, large, &reopen, nullptr));
  EXPECT_EQ(commons.help_lid, 0);
  EXPECT_EQ(commons.BrowseBookmarks->Count(), 1);
  EXPECT_EQ(reopen, tPaths{"m"});
}

// ---- the file in a data folder ----

class AppCommonsFile : public ::testing::Test, protected cDesignerFolders {
protected:
  // Each test gets its own gAppCommons here, after the base class has set up the folders that
  // File() and Entries() look into. Some tests end the unit themselves, so app_commons_unit_end
  // must bear being called a second time from TearDown.
  void SetUp() override { app_commons_unit_start(); }
  void TearDown() override { app_commons_unit_end(); }
  std::string File() const { return app_commons_file(); }
  // Compared as a whole list with the one settings file, so a leftover file fails a test whatever
  // its name is.
  std::vector<std::string> Entries() const { return zef_test::entries(data_folder()); }
};

// The first run: no file, the defaults; its save writes every key, for the owner alone.
TEST_F(AppCommonsFile, TheFirstRunStartsWithTheDefaultsAndItsSaveWritesEveryKey) {
  EXPECT_EQ(File(), data_folder() + "Pictavon-Tools-Designer.pictavon-tools-designer-config");
  tPaths reopen, libraries;
  // False tells that there was no file; the record is still usable, holding its defaults.
  EXPECT_FALSE(load_app_commons(&reopen, &libraries));
  EXPECT_EQ(gAppCommons->app_skin, "Office 2007 Blue");
  EXPECT_EQ(gAppCommons->scn_canv, 7);
  EXPECT_EQ(gAppCommons->help_tab, -1);

  gAppCommons->help_lid = 77;
  reopen = {"/r/one.VectorMagnifierTool"};
  ASSERT_TRUE(save_app_commons(&reopen, &libraries));
  // The save also changes the record: app_skin was "Office 2007 Blue" just before, and saving puts
  // the name of the skin in use in its place.
  EXPECT_EQ(gAppCommons->app_skin, "Default") << "the skin in use";
  struct stat st {};
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type, which st_mode holds too. 0600 is
  // read and write for the owner and nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Entries(), std::vector<std::string>{std::string(cnAppCommonsFileName)});
  const std::string text = zef_test::read_file(File());
  for (const char* key : {"noask_fu", "help_tab", "scn_canv", "form_main", "path_embe", "curr_filt", "crad_newv"})
    EXPECT_NE(text.find(key), std::string::npos) << key;

  // Ending and starting the unit gives a new record, so the 77 found below can only have come from
  // the file.
  app_commons_unit_end();
  app_commons_unit_start();
  tPaths reopen_back;
  ASSERT_TRUE(load_app_commons(&reopen_back, nullptr));
  EXPECT_EQ(gAppCommons->help_lid, 77);
  EXPECT_EQ(reopen_back, reopen);
}

// A save that cannot be written answers false, keeps the old file whole and leaves no
// temporary file: a full disk, and a folder the user may not write in.
TEST_F(AppCommonsFile, AFailedSaveKeepsTheOldFile) {
  const std::string old = section("  ~<help_lid = 1 >\r\n");
  // The long folder makes the text bigger than the 50000 bytes allowed below, so the write breaks
  // off part way and does not fit by chance.
  gAppCommons->path_docs = std::string(100000, 'x');
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only folder" : "full disk");
    zef_test::write_file(File(), old);
    // Starts as true, so a pass in which no save ran would fail the check below and not slip
    // through.
    bool saved = true;
    if (!read_only) {
      // The limit lives only in this block. It is gone before the file is read back and before the
      // next pass writes the old file anew.
      zef_test::FileSizeLimit limit(50000);
      saved = save_app_commons(nullptr, nullptr);
    } else {
      ASSERT_EQ(chmod(data_folder().c_str(), 0500), 0);
      if (geteuid() != 0) {
        saved = save_app_commons(nullptr, nullptr);
      } else {
        // The owner of every file passes a folder's permissions by: the save runs in a
        // child that is not root.
        chmod(dir.path().c_str(), 0755);
        // The child needs search permission on every folder on the way to the data folder, so each
        // level up to the test's own folder is opened. Since data_folder() ends in a slash, the
        // first parent_path only drops that slash and the same folder is set twice, which does no
        // harm.
        for (fs::path level = data_folder(); level != dir.path() && level.has_parent_path(); level = level.parent_path())
          chmod(level.c_str(), 0755);
        // Has to follow the loop, which gave the owner write permission on this folder again. 0555
        // leaves it readable and searchable, but writable for nobody.
        ASSERT_EQ(chmod(data_folder().c_str(), 0555), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          // The group goes first: once setuid has given up root, the process may no longer change
          // its group.
          const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
          // The exit code carries the result to the parent: 2 when root could not be left, 1 when
          // the save succeeded, 0 when it failed as it should. _exit ends the child at once,
          // without running the exit handlers or flushing the buffers it shares in copy with the
          // test program.
          _exit(!dropped ? 2 : save_app_commons(nullptr, nullptr) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, and must not be taken for a save that
        // answered false.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "could not leave root";
        saved = WEXITSTATUS(status) == 1;
      }
      // Write permission is given back before the checks, so that the folder can be changed and
      // cleared away again even when one of them fails.
      chmod(data_folder().c_str(), 0700);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(zef_test::read_file(File()), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{std::string(cnAppCommonsFileName)}) << "no temporary file left";
  }
}

// A missing or unparsable file answers false and leaves the record and the lists as they
// were; without a record nothing is read or written.
TEST_F(AppCommonsFile, AnUnreadableFileGivesFalseAndTheDefaults) {
  struct rCase {
    const char* what;
    std::string bytes;  // empty: no file
  };
  const std::vector<rCase> cases = {
      {"missing", ""},
      {"unparsable", section("  ~<help_lid = 3>\r\n  ~[ {c} x @y]\r\n")},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a file that is not there is no error, so the first pass needs no special case.
    fs::remove(File());
    if (!c.bytes.empty()) zef_test::write_file(File(), c.bytes);
    tPaths reopen = {"m"};
    EXPECT_FALSE(load_app_commons(&reopen, nullptr));
    EXPECT_EQ(gAppCommons->help_lid, 0);
    EXPECT_EQ(reopen, tPaths{"m"});
  }
  // From here on there is no record, so load and save must check for one before they use it.
  app_commons_unit_end();
  EXPECT_FALSE(load_app_commons(nullptr, nullptr)) << "no record";
  EXPECT_FALSE(save_app_commons(nullptr, nullptr));
}

// The dialogs' default folders are made when missing; the parent answers when one cannot
// be made.
TEST_F(AppCommonsFile, TheDefaultFoldersAreMadeWhenMissing) {
  struct rCase {
    eDesignerFolder folder;
    std::string expected;
  };
  const std::vector<rCase> cases = {
      {DESIGNER_FOLDER_TOOLS, data_folder() + "Tools/"},
      {DESIGNER_FOLDER_VECTOR_LIB, data_folder() + "VectorLib/"},
      {DESIGNER_FOLDER_IMAGES, data_folder() + "Images/"},
      {DESIGNER_FOLDER_CLIPARTS, data_folder() + "Cliparts/"},
      {DESIGNER_FOLDER_SKINS, data_folder() + "Skins/"},
      {DESIGNER_FOLDER_DOCUMENT_IMAGES, documents_folder() + "Images/"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.expected);
    // Makes sure that the call below is what creates the folder; the second call then takes the
    // path where it already exists.
    EXPECT_FALSE(fs::exists(c.expected));
    EXPECT_EQ(designer_folder(c.folder), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected));
    EXPECT_EQ(designer_folder(c.folder), c.expected) << "an existing folder";
  }
  // A file in the way: the data folder itself.
  fs::remove(data_folder() + "Tools/");
  // A plain file now holds the name, so the folder cannot be made. The answer falls back to its
  // parent, which leaves a dialog with a folder that exists.
  zef_test::write_file(data_folder() + "Tools", "a file");
  EXPECT_EQ(designer_folder(DESIGNER_FOLDER_TOOLS), data_folder());
  EXPECT_EQ(subfolder_made("", "Tools/"), "") << "never below the current folder";
}

// The help centre's folder is the data folder's, once the folders are settled.
TEST_F(AppCommonsFile, TheHelpCentreFolderIsTheDataFolders) {
  // The current folder and gHelpCentreFolder belong to the whole process, so both are kept here
  // and put back at the end. The checks between are EXPECTs, which do not leave the test early and
  // so cannot skip the restoring.
  const fs::path current = fs::current_path();
  const std::string saved = gHelpCentreFolder;
  app_folders_unit_start();
  EXPECT_EQ(gHelpCentreFolder, data_folder() + "HelpCentre/");
  EXPECT_TRUE(fs::is_directory(data_folder()));
  gHelpCentreFolder = saved;
  fs::current_path(current);
}

// ---- clock times and the date format ----

TEST(ClockTime, EveryModeWithBothFlags) {
  struct rCase {
    uint8_t mode;
    int32_t hour, minute, second;
    bool force_seconds, no_suffix;
    std::string expected;  // from "<" as the text passed in
  };
  // Seconds of zero are left out unless forced: 0:05:00 in mode 1 gives "12:05 AM", while a forced
  // 12:00:00 keeps them. Modes 0 to 6 replace the text passed in. Mode 7 adds to it, leaving out
  // hour and minute: 13:05:09 turns "<" into "<:09 PM", and with no seconds and no suffix "<"
  // stays as it was.
  const std::vector<rCase> cases = {
      {1, 0, 5, 0, false, false, "12:05 AM"},
      {1, 13, 5, 9, false, false, "1:05:09 PM"},
      {1, 0, 5, 0, false, true, "12:05"},
      {1, 13, 5, 9, false, true, "1:05:09"},
      {1, 12, 0, 0, true, false, "12:00:00 PM"},
      {1, 23, 59, 0, false, false, "11:59 PM"},
      {0, 0, 5, 0, false, false, "0:05"},
      {0, 13, 5, 9, true, false, "13:05:09"},
      {2, 9, 5, 7, false, false, "9:5:7 AM"},
      {2, 9, 5, 0, true, false, "9:5:0 AM"},
      {3, 9, 5, 7, false, false, "09:05:07 AM"},
      {3, 21, 5, 0, false, true, "09:05"},
      {4, 0, 5, 0, false, false, "0:05"},
      {4, 13, 5, 9, false, true, "13:05:09"},
      {5, 13, 5, 9, false, false, "13:5:9"},
      {5, 7, 5, 0, true, false, "7:5:0"},
      {6, 7, 5, 0, false, false, "07:05"},
      {6, 7, 5, 0, true, false, "07:05:00"},
      {7, 13, 5, 9, false, false, "<:09 PM"},
      {7, 0, 5, 0, false, true, "<"},
  };
  rAppCommons commons;
  // Set by hand, because a new record takes these texts from the locale and the expected strings
  // must not depend on the machine.
  commons.am_text = "AM";
  commons.pm_text = "PM";
  for (const rCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                 std::to_string(c.second) + (c.force_seconds ? " forced" : "") + (c.no_suffix ? " bare" : ""));
    commons.clock_mode = c.mode;
    std::string text = "<";
    clock_time_text(commons, c.hour, c.minute, c.second, text,
                    {.force_seconds = c.force_seconds, .no_suffix = c.no_suffix});
    EXPECT_EQ(text, c.expected);
  }
}

// The name arrays count from 0 and the week begins on Sunday: month 4 is May, month 8 September,
// day 6 Saturday. May reads the same in the short and the long form.
TEST(DateFormat, EnglishNamesAndTheLocalesAmPm) {
  const rDateFormat empty = date_format_with("", "");
  EXPECT_EQ(empty.am, "AM");
  EXPECT_EQ(empty.pm, "PM");
  EXPECT_EQ(empty.short_date_format, "dddddd");
  EXPECT_EQ(empty.short_month_names[4], "May");
  EXPECT_EQ(empty.long_month_names[4], "May");
  EXPECT_EQ(empty.long_month_names[8], "September");
  EXPECT_EQ(empty.short_day_names[0], "Sun");
  EXPECT_EQ(empty.long_day_names[6], "Saturday");
  const rDateFormat own = date_format_with("vm", "nm");
  EXPECT_EQ(own.am, "vm");
  EXPECT_EQ(own.pm, "nm");

  // The C locale says AM and PM; a locale that does not exist gives them too.
  for (const char* locale : {"C", "xx_NOWHERE.UTF-8"}) {
    SCOPED_TRACE(locale);
    zef_test::ScopedEnv env;
    // LC_ALL overrides the other locale variables, so the outcome does not depend on what the
    // machine has set in them.
    env.Set("LC_ALL", locale);
    const rDateFormat format = date_format_from_locale();
    EXPECT_EQ(format.am, "AM");
    EXPECT_EQ(format.pm, "PM");
    // Built while the variable is in force, the record has to show the same texts in both places
    // that hold them, am_text and its own date_format.
    rAppCommons commons;
    EXPECT_EQ(commons.am_text, "AM");
    EXPECT_EQ(commons.date_format.pm, "PM");
  }
}

}  // namespace
