/*
 * Tests of the settings file: a record is written as mark-up, read into another record, and
 * compared by field or by writing it out again. The first tests work on text in memory; the
 * fixture at the end saves and loads real files through gCaptureCommons in a temporary home. Where
 * passwords go depends on whether a Secret Service is present at the time of the write, so tests
 * that care set up an in-memory or a real one first. A file then holds either markers that point
 * into the service or enciphered text.
 */
#include "capture/settings/com_capture_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "capture/records/com_accounts.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "framework/core/zef_base_lists.h"
#include "platform/zef_platform_cipher.h"
#include "platform/zef_platform_secrets.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_secrets.h"
#include "tests/support/zef_test_zodizero.h"

namespace {

namespace fs = std::filesystem;
using tList = std::vector<std::string>;

// Creates the parent folders first, since the data folder may not exist before the first save.
void put_config_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  zef_test::write_file(path, text);
}

// The body may hold line breaks or run its keys together on one line; the reading cases use both
// forms.
std::string in_section(const std::string& body) { return "~\\config@capture_commons\\\r\n" + body + "\r\n~\\\\\r\n"; }

// For comparing texts only: the tests that read a file back pass on capture_config_text itself,
// without the masking.
std::string text_of(const rCaptureCommons& commons, const tList* mru = nullptr, const tList* tlf = nullptr) {
  return zef_test::save_line_masked(capture_config_text(commons, mru, tlf));
}

TEST(CaptureConfigSeed, TwoKeysInTheSection) {
  // The seed spells booleans true and false, while the full file writes yes and no; the reader
  // takes both.
  EXPECT_EQ(capture_config_seed_text(true, false),
            "~\\config@capture_commons\\\r\n\r\n  ~<start_ww = true>\r\n  ~<OnlyCurr = false>\r\n\r\n~\\\\\r\n");
  EXPECT_EQ(capture_config_seed_text(false, true),
            "~\\config@capture_commons\\\r\n\r\n  ~<start_ww = false>\r\n  ~<OnlyCurr = true>\r\n\r\n~\\\\\r\n");
  zef_test::TempDir dir;
  ASSERT_TRUE(save_capture_config_seed(dir.path().string(), true, true));
  EXPECT_EQ(zef_test::read_file(dir / "Quellon-Pictavon.capture-config"), capture_config_seed_text(true, true));
  // The folder has to exist already: the seed is not written into a missing one, nor under an
  // empty name.
  EXPECT_FALSE(save_capture_config_seed(dir / "missing", true, true));
  EXPECT_FALSE(save_capture_config_seed("", true, true));
}

// A fresh record writes the golden file; read back, it writes the same bytes.
TEST(CaptureConfig, AFreshRecordWritesTheGoldenFile) {
  const std::string golden = zef_test::fixture("capture/capture_config_fresh.txt");
  rCaptureCommons fresh;
  const std::string text = text_of(fresh);
  // With ZEF_WRITE_GOLDEN set to any value, the fixture is first rewritten from the current
  // output, so the comparison below says nothing in such a run.
  if (std::getenv("ZEF_WRITE_GOLDEN")) put_config_file(golden, text);
  EXPECT_EQ(text, zef_test::read_file(golden));

  rCaptureCommons back;
  // Differs from the fresh record's value, so the texts at the end match only if the read really
  // overwrites the field.
  back.app_skin = "changed before the read";
  ASSERT_TRUE(capture_config_read(back, capture_config_text(fresh, nullptr, nullptr), nullptr, nullptr));
  EXPECT_EQ(text_of(back), text);
}

TEST(CaptureConfig, EveryPartReadsBack) {
  rCaptureCommons commons;
  commons.pass_phrase = "another phrase";
  commons.start_ww = false;
  commons.cap_what = 8;
  // Quotes in a plain value, a password and a mail line check that they survive the quoting of the
  // mark-up.
  commons.app_skin = "Sk\"in";
  commons.vkey = 65;
  commons.act = true;
  commons.form_help.max = true;
  commons.form_help.x = 12;
  commons.path_tlib = "/tools";
  commons.thkn_tlib = 2;
  commons.crtl_h = 77;
  commons.composition->df_rotuse = true;
  commons.df_gamma = 2.5;
  commons.up_psswrd = "p\"w";
  commons.smtp_pssw = "smtp secret";
  commons.tw_psswrd = "tweet";
  commons.uplogin->Add()->server = "ftp.example.org";
  commons.emlogin->Add()->password = "account secret";
  commons.mail_text = std::make_unique<tList>(tList{"line 1", "line \"2\""});
  commons.aft_captr = 1;
  commons.inc_count = 42;
  commons.shadow_attr->shd_using = true;
  commons.skin_files->Add()->name = "Dark";
  commons.BrowseBookmarks->Add("/b1");
  commons.sendto.inc_bsfnm = "sent";
  const tList mru{"/a.Screenshot", "/b.Screenshot"};
  const tList tlf{"/lib"};
  // The expected start shows two rules of the layout: the phrase line comes first in the section,
  // and "no" is padded to the width of "yes".
  const std::string text = text_of(commons, &mru, &tlf);
  EXPECT_NE(text.find("~\\config@capture_commons\\\r\n  ~<pass_phrase = \"another phrase\">\r\n"
                      "\r\n  ~<start_ww = no >"),
            std::string::npos);
  EXPECT_EQ(text.find("smtp secret"), std::string::npos) << "passwords are enciphered";

  rCaptureCommons back;
  // The read appends to the caller's lists and does not clear them: "kept" stays in front of the
  // two entries from the file.
  tList mru_back{"kept"}, tlf_back;
  ASSERT_TRUE(capture_config_read(back, capture_config_text(commons, &mru, &tlf), &mru_back, &tlf_back));
  EXPECT_EQ(back.pass_phrase, "another phrase");
  EXPECT_EQ(back.up_psswrd, "p\"w");
  EXPECT_EQ(back.smtp_pssw, "smtp secret");
  EXPECT_EQ(back.emlogin->FirstRecord()->password, "account secret");
  EXPECT_EQ(mru_back, (tList{"kept", "/a.Screenshot", "/b.Screenshot"}));
  EXPECT_EQ(tlf_back, tlf);
  // Comparing the written texts covers every written field without listing it. The original mru is
  // passed here, since mru_back has the extra entry.
  EXPECT_EQ(text_of(back, &mru, &tlf), text);
}

TEST(CaptureConfig, AnUpdateKeyInAnOldFileIsNeitherTrustedNorKept) {
  // The update key is the build's; a key a settings file holds is a stranger's.
  rCaptureCommons back;
  const std::string old_file = in_section("  ~<update_key = \"c3RyYW5nZXI=\">\r\n  ~<start_ww = yes >");
  ASSERT_TRUE(capture_config_read(back, old_file, nullptr, nullptr));
  // The dropped key does not stop the read: the line after it still takes effect.
  EXPECT_TRUE(back.start_ww);
  EXPECT_EQ(text_of(back).find("update_key"), std::string::npos);
}

TEST(CaptureConfig, PasswordsLiveInTheSecretServiceWhereOneRuns) {
  // Three passwords and one login without any, so a running service must end up with exactly three
  // items. The mail server and user are the same in the main settings and in the account, which
  // checks that the two are stored apart.
  const auto fill = [](rCaptureCommons& commons) {
    commons.up_server = "ftp.example.org";
    commons.up_usernm = "ann";
    commons.up_psswrd = "ftp secret";
    commons.smtp_serv = "mail.example.org";
    commons.smtp_user = "bob";
    commons.smtp_pssw = "smtp secret";
    rSmtpAccount* account = commons.emlogin->Add();
    account->server = "mail.example.org";
    account->user = "bob";
    account->password = "account secret";
    commons.uplogin->Add()->server = "ftp.example.org";  // no password
  };
  struct Case {
    const char* name;
    bool service;
  };
  for (const Case& c : {Case{"a Secret Service runs", true}, Case{"none runs", false}}) {
    SCOPED_TRACE(c.name);
    // Has to exist before the text is written and stay until it is read back, because both steps
    // consult it.
    zef_test::MemorySecrets secrets(c.service);
    rCaptureCommons commons;
    fill(commons);
    const std::string text = capture_config_text(commons, nullptr, nullptr);
    // The file never holds a password as it is typed.
    for (const char* secret : {"ftp secret", "smtp secret", "account secret"})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    const size_t markers = [&] {
      size_t n = 0;
      // Counts the markers by searching on from one character past each hit.
      for (size_t at = text.find(cnSecretMarker); at != std::string::npos; at = text.find(cnSecretMarker, at + 1)) ++n;
      return n;
    }();
    // With the service: the markers alone stand for the three, and nothing enciphered is
    // left that a reader of the file could decipher.
    EXPECT_EQ(markers, c.service ? 3u : 0u);
    if (c.service) {
      // The main settings use the prefix "settings:" with the field name, the accounts "smtp:",
      // each followed by server and user. So mail.example.org with bob gives two separate entries.
      EXPECT_EQ(secrets.items, (std::map<std::string, std::string>{
                                   {"settings:smtp_pssw:mail.example.org|bob", "smtp secret"},
                                   {"settings:up_psswrd:ftp.example.org|ann", "ftp secret"},
                                   {"smtp:mail.example.org|bob", "account secret"}}));
      rCaptureCommons no_secret;
      no_secret.up_psswrd = "ftp secret";
      // Writes the same FTP password with no service to learn its enciphered form. This inner
      // object ends with the block; the read below needs the items of the outer one.
      zef_test::MemorySecrets none(false);
      const std::string enciphered = capture_config_text(no_secret, nullptr, nullptr);
      // 13 is the length of up_psswrd = " with its opening quote, so the position is the first
      // character of the coded value, which runs to the next quote.
      const size_t at = enciphered.find("up_psswrd = \"") + 13;
      const std::string coded = enciphered.substr(at, enciphered.find('"', at) - at);
      EXPECT_EQ(text.find(coded), std::string::npos) << "the enciphered form is not in the file";
    }
    rCaptureCommons back;
    ASSERT_TRUE(capture_config_read(back, text, nullptr, nullptr));
    EXPECT_EQ(back.up_psswrd, "ftp secret");
    EXPECT_EQ(back.smtp_pssw, "smtp secret");
    ASSERT_EQ(back.emlogin->Count(), 1);
    EXPECT_EQ(back.emlogin->FirstRecord()->password, "account secret");
    // The login without a password adds no marker and reads back empty, not as a lookup that
    // failed.
    EXPECT_EQ(back.uplogin->FirstRecord()->password, "");
  }

  // An old file, its passwords enciphered, read where a Secret Service runs: read as they
  // were, and moved to the service at the next save.
  std::string old_text;
  {
    // Kept in its own scope so that the service-less state is over before the service below is set
    // up.
    zef_test::MemorySecrets none(false);
    rCaptureCommons commons;
    fill(commons);
    old_text = capture_config_text(commons, nullptr, nullptr);
  }
  zef_test::MemorySecrets secrets;
  rCaptureCommons back;
  ASSERT_TRUE(capture_config_read(back, old_text, nullptr, nullptr));
  EXPECT_EQ(back.smtp_pssw, "smtp secret");
  EXPECT_EQ(back.emlogin->FirstRecord()->password, "account secret");
  EXPECT_TRUE(secrets.items.empty()) << "reading stores nothing";
  // Writing the text is what moves the passwords: after it the service holds three items, where
  // reading had left it empty.
  const std::string saved = capture_config_text(back, nullptr, nullptr);
  EXPECT_NE(saved.find(cnSecretMarker), std::string::npos);
  EXPECT_EQ(secrets.items.size(), 3u);
  // A password cleared: the service forgets it too.
  back.smtp_pssw.clear();
  // Called for its effect on the service; the text is not needed. Building the text therefore
  // changes stored secrets, even if nobody saves the result.
  capture_config_text(back, nullptr, nullptr);
  EXPECT_EQ(secrets.items.count("settings:smtp_pssw:mail.example.org|bob"), 0u);
  // A marker whose secret is gone reads as no password.
  secrets.items.clear();
  // The saved text still has its markers, but their items are gone. The read succeeds all the same
  // and leaves the password empty.
  rCaptureCommons lost;
  ASSERT_TRUE(capture_config_read(lost, saved, nullptr, nullptr));
  EXPECT_EQ(lost.up_psswrd, "");
}

// The passwords typed last, under a real Secret Service: each comes back only for the server
// and user it was typed for, so a settings file that now names another gets none to send.
// Alone in its process (the bus it starts would serve every later test).
TEST(CaptureConfigSecrets, ATypedPasswordComesBackOnlyForItsServerAndUser) {
  if (!zef_test::secret_service_start())
    GTEST_SKIP() << "no Secret Service could be started here (dbus-daemon, gnome-keyring-daemon)";
  using tPassword = std::string rCaptureCommons::*;
  rCaptureCommons typed;
  // Servers, users and passwords all differ between the three targets, so an edit below touches
  // one of them and a mixed-up lookup would show.
  typed.smtp_serv = "mail.good.example";
  typed.smtp_user = "bob.smtp";
  typed.smtp_pssw = "smtp secret";
  typed.up_server = "ftp.good.example";
  typed.up_usernm = "ann.ftp";
  typed.up_psswrd = "ftp secret";
  typed.tw_usernm = "carl.host";
  typed.tw_psswrd = "hosting secret";
  const std::string text = capture_config_text(typed, nullptr, nullptr);
  // All three passwords end in the word secret, so one written in clear would appear as that word
  // followed by the closing quote.
  ASSERT_EQ(text.find("secret\""), std::string::npos) << "all three went to the Secret Service";
  struct Case {
    const char* what;
    const char* from;    // a quoted value of the file
    const char* to;      // what an editor of the file put there
    tPassword lost;      // the password that must not come back; null: none lost
  };
  const Case cases[] = {
      {"as saved", "", "", nullptr},
      {"another mail server", "\"mail.good.example\"", "\"mail.evil.example\"", &rCaptureCommons::smtp_pssw},
      {"another mail user", "\"bob.smtp\"", "\"eve\"", &rCaptureCommons::smtp_pssw},
      {"another FTP server", "\"ftp.good.example\"", "\"ftp.evil.example\"", &rCaptureCommons::up_psswrd},
      {"another FTP user", "\"ann.ftp\"", "\"eve\"", &rCaptureCommons::up_psswrd},
      {"another hosting user", "\"carl.host\"", "\"eve\"", &rCaptureCommons::tw_psswrd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited = text;
    // The empty string of the first row means no edit: the file is read as it was saved.
    if (*c.from) {
      const size_t at = edited.find(c.from);
      ASSERT_NE(at, std::string::npos);
      edited.replace(at, std::string_view(c.from).size(), c.to);
    }
    rCaptureCommons back;
    ASSERT_TRUE(capture_config_read(back, edited, nullptr, nullptr));
    // Besides the lost password this checks that the other two still arrive: with another FTP
    // user, up_psswrd is empty while smtp_pssw and tw_psswrd come back. A null member pointer
    // equals none of the three, so the unedited row expects them all.
    for (tPassword password : {&rCaptureCommons::smtp_pssw, &rCaptureCommons::up_psswrd, &rCaptureCommons::tw_psswrd})
      EXPECT_EQ(back.*password, password == c.lost ? "" : typed.*password);
  }

  // What an earlier version kept for whatever server its file named comes back only where an
  // account of the server and user the file names holds the same password.
  ASSERT_EQ(secret_store("settings:smtp_pssw", "old smtp secret"), eSecretResult::Ok);
  // These keys name the field alone, without the server and user that newer entries carry, so the
  // reader cannot tell from the key whom the password belongs to.
  ASSERT_EQ(secret_store("settings:up_psswrd", "old ftp secret"), eSecretResult::Ok);
  ASSERT_EQ(secret_store("settings:tw_psswrd", "old hosting secret"), eSecretResult::Ok);
  const std::string marker = "\"" + std::string(cnSecretMarker) + "\"";
  // The user is bob in every file; a row varies the server and the account block that follows.
  const auto smtp_file = [&](const std::string& server, const std::string& account) {
    return in_section("  ~<smtp_serv = \"" + server + "\">\r\n  ~<smtp_user = \"bob\">\r\n  ~<smtp_pssw = " + marker +
                      ">\r\n" + account);
  };
  // Not a plain text builder: it also stores the account's password in the service, since the
  // mark-up holds only the marker.
  const auto smtp_account = [&](const std::string& server, const std::string& user, const std::string& password) {
    EXPECT_EQ(secret_store("smtp:" + server + "|" + user, password), eSecretResult::Ok);
    return "  ~[emlogin@smtp]\r\n    ~{login <serv=\"" + server + "\";user=\"" + user + "\";pssw=" + marker +
           ">}\r\n  ~]\r\n";
  };
  struct OldCase {
    const char* what;
    std::string file;
    tPassword password;
    const char* expected;
  };
  // All rows are built, and their account passwords stored, before the first one is read. Each
  // mail row therefore has its own server name: if the second and the last mail row shared one,
  // "something else" would replace "old smtp secret" under the same key before either was checked.
  const OldCase old_cases[] = {
      {"no account", smtp_file("mail.old1.example", ""), &rCaptureCommons::smtp_pssw, ""},
      {"an account of the server and user with that password",
       smtp_file("mail.old2.example", smtp_account("mail.old2.example", "bob", "old smtp secret")),
       &rCaptureCommons::smtp_pssw, "old smtp secret"},
      {"an account of another server",
       smtp_file("mail.old3.example", smtp_account("mail.other.example", "bob", "old smtp secret")),
       &rCaptureCommons::smtp_pssw, ""},
      {"an account of another user",
       smtp_file("mail.old4.example", smtp_account("mail.old4.example", "ann", "old smtp secret")),
       &rCaptureCommons::smtp_pssw, ""},
      {"an account with another password",
       smtp_file("mail.old5.example", smtp_account("mail.old5.example", "bob", "something else")),
       &rCaptureCommons::smtp_pssw, ""},
      {"FTP without an account",
       in_section("  ~<up_server = \"ftp.old.example\">\r\n  ~<up_usernm = \"ann\">\r\n  ~<up_psswrd = " + marker +
                  ">"),
       &rCaptureCommons::up_psswrd, ""},
      {"an FTP account of the server and user with that password",
       in_section("  ~<up_server = \"ftp.old.example\">\r\n  ~<up_usernm = \"ann\">\r\n  ~<up_psswrd = " + marker +
                  ">\r\n  ~[uplogin@ftp]\r\n    ~{login <server=\"ftp.old.example\";usernm=\"ann\";psswrd=\"" +
                  [] {
                    std::string coded;
                    // This account holds its password enciphered in the file, not as a marker, so
                    // the match has to work on the deciphered text. The file has no phrase line,
                    // hence the default phrase.
                    encrypt_text("old ftp secret", cnDefaultPassPhrase, coded);
                    return coded;
                  }() +
                  "\">}\r\n  ~]"),
       &rCaptureCommons::up_psswrd, "old ftp secret"},
      {"a hosting account of the user with that password",
       in_section("  ~<tw_usernm = \"carl\">\r\n  ~<tw_psswrd = " + marker +
                  ">\r\n  ~[twlogin@twitter]\r\n    ~{login <usernm=\"carl\";psswrd=" + marker + ">}\r\n  ~]"),
       &rCaptureCommons::tw_psswrd, "old hosting secret"},
  };
  // Must be stored before the loop, as the account in the last row refers to it by marker. The key
  // has the user only, with no server part.
  ASSERT_EQ(secret_store("twitter:carl", "old hosting secret"), eSecretResult::Ok);
  for (const OldCase& c : old_cases) {
    SCOPED_TRACE(c.what);
    rCaptureCommons back;
    ASSERT_TRUE(capture_config_read(back, c.file, nullptr, nullptr));
    EXPECT_EQ(back.*c.password, c.expected);
  }
  // Reading moved nothing: the earlier key keeps what it held.
  std::string still;
  // Looked up after all the reads, including the one that matched and took the password over.
  EXPECT_EQ(secret_lookup("settings:smtp_pssw", still), eSecretResult::Ok);
  EXPECT_EQ(still, "old smtp secret");
}

// Mark-up read into a fresh record: what a case changes, checked on the record.
struct ReadCase {
  const char* name;
  std::string text;
  // Returns true when the record is as the row expects; the fields a text does not mention are
  // still at their defaults.
  std::function<bool(const rCaptureCommons&)> check;
};

TEST(CaptureConfig, ReadingCases) {
  const std::string seed = capture_config_seed_text(true, true);
  const ReadCase cases[] = {
      {"seed", seed, [](const rCaptureCommons& c) { return c.start_ww && c.sshow_ic && c.cap_what == 5; }},
      {"key in other case", in_section("  ~<START_WW = yes >"), [](const rCaptureCommons& c) { return c.start_ww; }},
      {"booleans", in_section("~<sshow_ac = ON>~<sshow_ic = nope>~<instr_im = 0>"),
       [](const rCaptureCommons& c) { return c.sshow_ac && !c.sshow_ic && c.instr_im; }},
      {"names compare exactly", in_section("  ~<cap_what = dall >"),
       [](const rCaptureCommons& c) { return c.cap_what == 0; }},
      {"names", in_section("~<cap_what = DALL>~<aft_captr = x>~<of_format = y>~<thkn_grad = MEDIUM>"),
       [](const rCaptureCommons& c) {
         // An unknown name does not keep the default: "dall" in the row above gives 0, although a
         // file without the key leaves 5. Here x and y likewise fall back to 1 and 2, while MEDIUM
         // and DALL are found.
         return c.cap_what == 8 && c.aft_captr == 1 && c.of_format == 2 && c.thkn_grad == 1;
       }},
      {"the later line stands", in_section("~<help_tab = 3>~<help_tab = 4>"),
       [](const rCaptureCommons& c) { return c.help_tab == 4; }},
      {"wrong kinds keep the field", in_section("~<help_tab = \"x\">~<app_skin = 5>~<df_gamma = \"y\">"),
       [](const rCaptureCommons& c) { return c.help_tab == -1 && c.app_skin == "Xito" && c.df_gamma == 1.0; }},
      {"keys outside the section",
       "~<start_ww = yes>\r\n" + in_section("~<sshow_ic = no>") + "~<sshow_hc = yes>\r\n",
       [](const rCaptureCommons& c) { return !c.start_ww && !c.sshow_ic && !c.sshow_hc; }},
      {"no section", "~<start_ww = yes>~\\other\\~<sshow_ic = no>~\\\\",
       [](const rCaptureCommons& c) { return !c.start_ww && c.sshow_ic; }},
      {"section name in other case", "~\\CONFIG@Capture_Commons\\~<start_ww = yes>~\\\\",
       [](const rCaptureCommons& c) { return c.start_ww; }},
      {"savess stays SSH",
       in_section("  ~{dest_fn@savess <of_format=PNG;inc_bsfnm=\"s\">}\r\n  ~{dest_fn@savebm <of_format=JPG>}"),
       [](const rCaptureCommons& c) {
         // PNG in the savess line is ignored and the format stays 6, but the base name in the same
         // line is taken. The savebm line does follow its format, JPG being 0.
         return c.savess.of_format == 6 && c.savess.inc_bsfnm == "s" && c.savebm.of_format == 0;
       }},
      {"hotkey", in_section("  ~{hotkey <VKEY=65;ctrl=yes;shft=no;other=1>}"),
       [](const rCaptureCommons& c) { return c.vkey == 65 && c.ctrl && !c.shft && !c.alt; }},
      {"window placement", in_section("  ~[FormConfig@form_grad]~<max=yes>~<x=5>~]"),
       [](const rCaptureCommons& c) { return c.form_grad.max && c.form_grad.x == 5 && c.form_comp.x == -1; }},
      {"mail body", in_section("  ~[mail_text]~<ln01=\"a\">~<ln02=\"b\">~]"),
       [](const rCaptureCommons& c) { return c.mail_text && *c.mail_text == tList{"a", "b"}; }},
      {"bookmarks", in_section("  ~[BrowseBookmarks]~<path=\"/x\">~<file=\"/no\">~<path=\"/y\">~]"),
       [](const rCaptureCommons& c) {
         // At counts from 1, so At(2) is the last of the two. The "file" key between them is
         // skipped, and the count of 2 shows that the earlier "/before" is gone.
         return c.BrowseBookmarks->Count() == 2 && cCharStringsList::Text(c.BrowseBookmarks->At(2)) == "/y";
       }},
      {"keys of a block are its own", in_section("  ~[composition <df_rotuse = yes>]~]~<keeptool = yes>"),
       [](const rCaptureCommons& c) { return c.composition->df_rotuse && c.keeptool; }},
  };
  for (const ReadCase& c : cases) {
    rCaptureCommons commons;
    // Stands for old content of the record. A successful read empties this list even if the file
    // has no such block, unlike the recent-file lists handed in by the caller, which are added to.
    commons.BrowseBookmarks->Add("/before");
    // Reading succeeds in every row, also where the text lacks the section and its keys are passed
    // over.
    ASSERT_TRUE(capture_config_read(commons, c.text, nullptr, nullptr)) << c.name;
    EXPECT_TRUE(c.check(commons)) << c.name;
    if (std::string(c.name) != "bookmarks") { EXPECT_EQ(commons.BrowseBookmarks->Count(), 0) << c.name; }
  }
}

TEST(CaptureConfig, TheSeedSavesAsTheWholeFile) {
  rCaptureCommons commons;
  ASSERT_TRUE(capture_config_read(commons, capture_config_seed_text(false, false), nullptr, nullptr));
  const std::string text = text_of(commons);
  // The fields the seed does not name keep their fresh values, and false is the default of
  // start_ww, so the result equals an untouched record.
  EXPECT_EQ(text, text_of(rCaptureCommons()));
  EXPECT_EQ(text.find("OnlyCurr"), std::string::npos);
}

// "up_plain" and "smtp_plain" are written only when on (the golden file of a fresh record has
// neither), each after the last key of its channel.
TEST(CaptureConfig, ThePlainSwitchesAreWrittenOnlyWhenOn) {
  const struct {
    // A pointer to member lets both switches share the loop; each pass turns on one of them in a
    // new record.
    bool rCaptureCommons::*flag;
    const char* written;
  } rows[] = {
      {&rCaptureCommons::up_plain, "  ~<up_overex = no >\r\n  ~<up_plain  = yes >\r\n"},
      {&rCaptureCommons::smtp_plain, "  ~<smtp_from = \"\">\r\n  ~<smtp_plain= yes >\r\n"},
  };
  for (const auto& row : rows) {
    rCaptureCommons commons;
    commons.*row.flag = true;
    const std::string text = text_of(commons);
    // The expected text includes the line before the switch, so a switch written in the wrong
    // place fails as well as a missing one.
    EXPECT_NE(text.find(row.written), std::string::npos) << text;
    rCaptureCommons back;
    ASSERT_TRUE(capture_config_read(back, capture_config_text(commons, nullptr, nullptr), nullptr, nullptr));
    EXPECT_TRUE(back.*row.flag) << row.written;
    EXPECT_FALSE(back.up_plain && back.smtp_plain) << "one switch sets the other";
  }
}

TEST(CaptureConfig, EmptyListsWriteNoBlocks) {
  rCaptureCommons commons;
  commons.mail_text = std::make_unique<tList>();
  const tList empty;
  const std::string text = text_of(commons, &empty, &empty);
  // An empty list counts as no list: the text is the same as with null pointers and no mail body.
  EXPECT_EQ(text, text_of(rCaptureCommons()));
  // Some names are left open, without the closing bracket, because those blocks are written with a
  // suffix, as in ~[uplogin@ftp].
  for (const char* block : {"~[MRU]", "~[TLF]", "~[BrowseBookmarks]", "~[skin_files]", "~[uplogin", "~[emlogin",
                            "~[twlogin", "~[mail_text]"})
    EXPECT_EQ(text.find(block), std::string::npos) << block;
  // Checks the joins around the left-out blocks: no stray blank line before the tool block, and
  // the section end right after the sendto line and one empty line.
  EXPECT_NE(text.find("  ~<inc_sufix = \"\">\r\n  ~[tool_annot"), std::string::npos);
  EXPECT_NE(text.find("  ~{dest_fn@sendto <of_fnkind=INCR;of_overex=no;of_direfn=\"\";of_pathau=\"\";of_format=PNG;"
                      "inc_dpath=\"\";inc_bsfnm=\"screenshot\";inc_count=1;inc_dguse=yes;inc_digts=3;inc_dtuse=no;"
                      "inc_sfuse=no;inc_sufix=\"\">}\r\n\r\n~\\\\\r\n"),
            std::string::npos);
}

TEST(CaptureConfig, APasswordWithAQuoteUnderAChangedPhrase) {
  rCaptureCommons commons;
  commons.pass_phrase = "changed";
  commons.tw_psswrd = "say \"hi\"";
  // A login's password is enciphered under the record's phrase just like the main ones, so both
  // are checked against the changed phrase.
  commons.uplogin->Add()->password = "login \"pw\"";
  // The phrase line stands first whatever follows; a reader that took the passwords under
  // the default phrase would get other text.
  const std::string text = capture_config_text(commons, nullptr, nullptr);
  rCaptureCommons back;
  ASSERT_TRUE(capture_config_read(back, text, nullptr, nullptr));
  EXPECT_EQ(back.tw_psswrd, "say \"hi\"");
  EXPECT_EQ(back.uplogin->FirstRecord()->password, "login \"pw\"");

  // The same file with the phrase moved to the end still reads the passwords under it.
  std::string moved = text;
  const std::string line = "  ~<pass_phrase = \"changed\">\r\n";
  // The literal must match the written line exactly: if it is not found, erase throws, and the
  // test does not go on with an unchanged file.
  moved.erase(moved.find(line), line.size());
  moved.insert(moved.rfind("~\\\\"), line);
  rCaptureCommons late;
  // The passwords now come before the phrase, so a reader that deciphers while going through the
  // lines would still be using the default phrase. The phrase has to be found first.
  ASSERT_TRUE(capture_config_read(late, moved, nullptr, nullptr));
  EXPECT_EQ(late.tw_psswrd, "say \"hi\"");
  EXPECT_EQ(late.uplogin->FirstRecord()->password, "login \"pw\"");
}

// The file in a data folder under a temporary home.
class CaptureConfigFile : public ::testing::Test {
protected:
  // The folders and the install path come first, because the file path is taken from
  // data_folder(), which must already point into the temporary home.
  void SetUp() override {
    env.SetUserFolders(dir.path().string());
    fs::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/prog");
    capture_commons_unit_start();
    file = data_folder() + "Quellon-Pictavon.capture-config";
  }
  // Both settings are global to the process. A record left behind would, for one, break the test
  // that expects gCaptureCommons to be null at its start.
  void TearDown() override {
    capture_commons_unit_end();
    installs_settle("");
  }
  // The directory order is unspecified; the tests compare with a single name, so it does not
  // matter. The full listing is what reveals leftover temporary files.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_folder())) names.push_back(entry.path().filename());
    return names;
  }
  // Declared before env, so it is destroyed after it: the environment is restored before the
  // folder goes away.
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  std::string file;
};

TEST_F(CaptureConfigFile, SaveAndLoad) {
  gCaptureCommons->start_ww = false;
  const tList mru{"/m"};
  // The third argument becomes last_save in the record and in the file. Saving also changes
  // app_skin to the skin in use, where a fresh record has "Xito".
  ASSERT_TRUE(save_capture_config(&mru, nullptr, "/last.png"));
  EXPECT_EQ(gCaptureCommons->last_save, "/last.png");
  EXPECT_EQ(gCaptureCommons->app_skin, "Default") << "the skin in use";
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // Only the owner may read or write the file, as it can hold enciphered passwords.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(entries(), std::vector<std::string>{"Quellon-Pictavon.capture-config"});

  // A new record replaces the saved one, so the values checked below can only have come from the
  // file.
  capture_commons_unit_end();
  capture_commons_unit_start();
  tList mru_back;
  ASSERT_TRUE(load_capture_config(&mru_back, nullptr));
  EXPECT_FALSE(gCaptureCommons->start_ww);
  EXPECT_EQ(gCaptureCommons->last_save, "/last.png");
  EXPECT_EQ(mru_back, mru);
}

TEST_F(CaptureConfigFile, AFailedWriteKeepsTheOldFile) {
  put_config_file(file, "old");
  // The subject alone is twice the limit of 100000 bytes set below, so the write is certain to
  // fail part way.
  gCaptureCommons->mail_subj = std::string(200000, 'x');
  {
    // The inner scope lifts the limit again before the checks that follow.
    zef_test::FileSizeLimit limit(100000);
    EXPECT_FALSE(save_capture_config(nullptr, nullptr, ""));
  }
  EXPECT_EQ(zef_test::read_file(file), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"Quellon-Pictavon.capture-config"}) << "no temporary file left";
}

TEST_F(CaptureConfigFile, ALinkInTheFilesPlaceIsReplaced) {
  put_config_file(dir / "elsewhere", "not mine to change");
  fs::create_symlink(dir / "elsewhere", file);
  ASSERT_TRUE(save_capture_config(nullptr, nullptr, ""));
  // The new file takes the place of the link itself; writing through it would have changed the
  // file it points to.
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(zef_test::read_file(dir / "elsewhere"), "not mine to change");
}

TEST_F(CaptureConfigFile, AMissingOrUnparsableFileChangesNothing) {
  gCaptureCommons->BrowseBookmarks->Add("/kept");
  // Nothing has been saved yet, so there is no file to open.
  EXPECT_FALSE(load_capture_config(nullptr, nullptr));
  // A valid key followed by a broken block header: the whole text is refused, and start_ww stays
  // false although its line comes before the error.
  put_config_file(file, in_section("  ~<start_ww = yes>\r\n  ~[ {c} x @y]"));
  tList mru{"m"};
  EXPECT_FALSE(load_capture_config(&mru, nullptr));
  EXPECT_FALSE(gCaptureCommons->start_ww);
  // The bookmark survives because the list is emptied only by a read that succeeds.
  EXPECT_EQ(gCaptureCommons->BrowseBookmarks->Count(), 1);
  EXPECT_EQ(mru, tList{"m"});

  // TearDown ends the unit a second time after this, so capture_commons_unit_end has to accept
  // that there is no record.
  capture_commons_unit_end();
  EXPECT_FALSE(load_capture_config(nullptr, nullptr)) << "no record";
  EXPECT_FALSE(save_capture_config(nullptr, nullptr, ""));
}

}  // namespace
