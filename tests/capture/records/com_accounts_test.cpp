// The account lists: identities, the blocks with their classes, and passwords that survive
// any character while the file holds none of them plain.
#include "capture/records/com_accounts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/capture/records/zef_test_records.h"
#include "tests/support/zef_test_flow.h"

namespace {

using zef_test::RecordDocument;

// Default phrase of both helpers below, so a text from accounts_text deciphers in
// accounts_read_list. A test that wants a mismatch passes a phrase of its own on one side only.
constexpr std::string_view cnAccountsPhrase = "a phrase of the test";

// Works for all three lists, since their Write takes the same arguments. The two blanks passed are
// the block's indentation: expected texts therefore begin with "  ~[", and the entries inside
// stand four blanks in.
template <class L>
std::string accounts_text(const L& list, std::string_view label, std::string_view phrase = cnAccountsPhrase) {
  return zef_test::write_text([&](cWriteFlow& flow) { list.Write(flow, "  ", label, phrase); });
}

// Reads the first structure of the text; the cursor ends on its close or where it began.
template <class L>
bool accounts_read_list(L& list, const std::string& text, std::string_view label, std::string_view phrase = cnAccountsPhrase) {
  // Declared before the cursor because the tokens compared below belong to this document; it has
  // to live until the last comparison.
  RecordDocument document(text);
  const rTCToken* start = document.First();
  const rTCToken* cursor = start;
  const bool answer = list.Read(cursor, label, phrase);
  // Checked on every read, whatever the calling test is about. A successful Read leaves the cursor
  // on the closing token paired with the opening one, not behind it; a refused Read leaves it
  // unmoved, so the caller can offer the same token to another reader.
  EXPECT_EQ(cursor, answer ? start->pair : start) << text;
  return answer;
}

// Sets the identity and the password only; port, sender and the switches keep the record's
// defaults. Tests that do not look at the password leave it at "pw".
rSmtpAccount smtp_account(std::string server, std::string user, std::string password = "pw") {
  rSmtpAccount account;
  account.server = std::move(server);
  account.user = std::move(user);
  account.password = std::move(password);
  return account;
}

TEST(Accounts, FindsAnAccountByItsIdentity) {
  cEmLogin mail;
  *mail.Add() = smtp_account("SMTP1", "bob");
  *mail.Add() = smtp_account("SMTP1", "alice");
  *mail.Add() = smtp_account("smtp2", "bob");
  cUpLogin ftp;
  ftp.Add()->server = "ftp.example.org";
  cTwLogin twitter;
  twitter.Add()->user = "Bird";
  // The key of a mail account is server and user joined by "|". Case and trailing blanks do not
  // count, but a leading blank does: "SMTP1|BOB   " finds the first item while " smtp1|bob" finds
  // none. The server alone is no key either. The rows take their pointers after the last Add, and
  // RecordAt counts from 1.
  const struct {
    const char* key;
    const void* found;
  } rows[] = {
      {"smtp1|Bob", mail.RecordAt(1)},
      {"SMTP1|BOB   ", mail.RecordAt(1)},
      {"smtp1|alice", mail.RecordAt(2)},
      {"smtp2|bob", mail.RecordAt(3)},
      {"smtp1|carol", nullptr},
      {"smtp1", nullptr},
      {" smtp1|bob", nullptr},
  };
  for (const auto& row : rows) EXPECT_EQ(mail.Find(row.key), row.found) << row.key;
  // An FTP account is known by its server alone, so a "|" behind the name already makes another
  // key.
  EXPECT_EQ(ftp.Find("FTP.EXAMPLE.ORG "), ftp.RecordAt(1));
  EXPECT_EQ(ftp.Find("ftp.example.org|"), nullptr);
  // A Twitter account is known by its user alone. The empty key finds nothing although the list
  // holds an item.
  EXPECT_EQ(twitter.Find("bird"), twitter.RecordAt(1));
  EXPECT_EQ(twitter.Find(""), nullptr);

  // Adding smtp1|Bob overwrites the item found; a new identity is a new item.
  const rSmtpAccount added = smtp_account("smtp1", "Bob", "new");
  // Identity gives the key in the form Find takes, so looking up and adding cannot disagree about
  // what counts as the same account.
  if (rSmtpAccount* same = mail.Find(added.Identity())) *same = added;
  else *mail.Add() = added;
  // Still three, and the new password sits in item 1: the account was replaced in its place and
  // not appended.
  EXPECT_EQ(mail.Count(), 3);
  EXPECT_EQ(mail.RecordAt(1)->password, "new");
}

TEST(Accounts, WritesTheBlocksWithEncipheredPasswords) {
  cEmLogin mail;
  // The quotes in the user name show the escaping: each one is doubled in the file, so bob "b" is
  // written as "bob ""b""".
  rSmtpAccount account = smtp_account("mail.example.org", "bob \"b\"", "secret password");
  account.use_port = true;
  account.port = 587;
  account.sender = "bob@example.org";
  *mail.Add() = account;
  const std::string text = accounts_text(mail, "smtp");
  // Ends right behind the opening quote of the password value, so head.size() is where the
  // enciphered text starts.
  const std::string head = "  ~[emlogin@smtp]\r\n    ~{login <serv=\"mail.example.org\";puse=yes;port=587;"
                           "user=\"bob \"\"b\"\"\";pssw=\"";
  ASSERT_TRUE(text.starts_with(head)) << text;
  EXPECT_TRUE(text.ends_with("\";from=\"bob@example.org\">}\r\n  ~]\r\n")) << text;
  // Base64 has no quote among its characters, so the next quote closes the value.
  const std::string stored = text.substr(head.size(), text.find('"', head.size()) - head.size());
  // "secret password" has 15 bytes, and Base64 turns every 3 bytes into 4 characters: 15 / 3 * 4 =
  // 20. Anything stored along with the password, such as a salt or a length, would make the text
  // longer.
  EXPECT_EQ(stored.size(), 20u);  // Base64 of as many bytes as the password
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  // Another phrase writes another text.
  EXPECT_EQ(accounts_text(mail, "smtp", "another").find(stored), std::string::npos);

  cUpLogin ftp;
  rFtpAccount upload{"ftp.example.org", 21, "me", "pw", "/www"};
  *ftp.Add() = upload;
  // The key names differ by class: this block and the Twitter one use usernm and psswrd where the
  // mail block has user and pssw. Existing files depend on these spellings and on the order of the
  // keys.
  const std::string ftp_text = accounts_text(ftp, "ftp");
  EXPECT_TRUE(ftp_text.starts_with("  ~[uplogin@ftp]\r\n    ~{login <server=\"ftp.example.org\";port=21;"
                                   "usernm=\"me\";psswrd=\""))
      << ftp_text;
  EXPECT_TRUE(ftp_text.ends_with("\";prefix=\"/www\">}\r\n  ~]\r\n")) << ftp_text;
  cTwLogin twitter;
  *twitter.Add() = rTwitterAccount{"bird", "pw"};
  const std::string twitter_text = accounts_text(twitter, "twitter");
  EXPECT_TRUE(twitter_text.starts_with("  ~[twlogin@twitter]\r\n    ~{login <usernm=\"bird\";psswrd=\""))
      << twitter_text;
  // An empty list writes nothing.
  EXPECT_EQ(accounts_text(cTwLogin(), "twitter"), "");
}

TEST(Accounts, PasswordsSurviveAnyCharacter) {
  // Chosen to upset the text format: no text at all, quotes, the format's own brackets, control
  // and high bytes, and a long value. The explicit length 13 is the 7 escaped bytes plus the 6 of
  // " bytes".
  const std::string passwords[] = {
      "",
      "with \"double\" quotes",
      "\"",
      "~<ct=Green>~>~]~}",
      std::string("\x01\r\n\t\x7f\xff\xe9 bytes", 13),
      std::string(300, 'x'),
  };
  cEmLogin mail;
  cUpLogin ftp;
  cTwLogin twitter;
  // The right side of an assignment is evaluated first, so Count is read before Add and the names
  // run from "user 0". The number gives every account an identity of its own, which lets the
  // checks below tell a shifted item from a right one.
  for (const std::string& password : passwords) {
    *mail.Add() = smtp_account("server", "user " + std::to_string(mail.Count()), password);
    *ftp.Add() = rFtpAccount{"server " + std::to_string(ftp.Count()), 21, "u", password, ""};
    *twitter.Add() = rTwitterAccount{"user " + std::to_string(twitter.Count()), password};
  }
  cEmLogin mail_back;
  cUpLogin ftp_back;
  cTwLogin twitter_back;
  ASSERT_TRUE(accounts_read_list(mail_back, accounts_text(mail, "smtp"), "smtp"));
  ASSERT_TRUE(accounts_read_list(ftp_back, accounts_text(ftp, "ftp"), "ftp"));
  ASSERT_TRUE(accounts_read_list(twitter_back, accounts_text(twitter, "twitter"), "twitter"));
  // The counts are asserted because the loop below dereferences RecordAt for all three lists but
  // runs to the count of only one.
  ASSERT_EQ(mail_back.Count(), int32_t(std::size(passwords)));
  ASSERT_EQ(ftp_back.Count(), int32_t(std::size(passwords)));
  ASSERT_EQ(twitter_back.Count(), int32_t(std::size(passwords)));
  // Items count from 1 and the array from 0, hence passwords[i - 1]. Server or user is compared as
  // well, so a password that landed in a neighbouring account would show.
  for (int32_t i = 1; i <= mail.Count(); ++i) {
    EXPECT_EQ(mail_back.RecordAt(i)->password, passwords[i - 1]) << i;
    EXPECT_EQ(mail_back.RecordAt(i)->user, mail.RecordAt(i)->user) << i;
    EXPECT_EQ(ftp_back.RecordAt(i)->password, passwords[i - 1]) << i;
    EXPECT_EQ(ftp_back.RecordAt(i)->server, ftp.RecordAt(i)->server) << i;
    EXPECT_EQ(twitter_back.RecordAt(i)->password, passwords[i - 1]) << i;
  }
}

TEST(Accounts, ReadsOnlyTheBlockOfItsClass) {
  cEmLogin mail;
  *mail.Add() = smtp_account("kept", "user");
  // A well-formed block of the right class under another label. The loop adds a block without a
  // label, one of another class, and one whose name merely begins with the right one.
  const std::string other = "~[emlogin@other]\r\n  ~{login <serv=\"x\">}\r\n~]\r\n";
  for (const std::string& text : {other, std::string("~[emlogin]~]"), std::string("~[uplogin@smtp]~]"),
                                  std::string("~[emlogins@smtp]~]")})
    EXPECT_FALSE(accounts_read_list(mail, text, "smtp")) << text;
  // A refused block must leave the list as it was; emptying it before the class and label are
  // checked would lose the account.
  ASSERT_EQ(mail.Count(), 1);
  EXPECT_EQ(mail.FirstRecord()->server, "kept");
  // Its own block empties the list first, compares names without regard to case and
  // passes over what it does not know.
  ASSERT_TRUE(accounts_read_list(mail,
                        "~[EMLOGIN@Smtp]\r\n  ~{LOGIN <SERV=\"a\";PORT=25;Puse=on;extra=1>}\r\n"
                        "  ~{logon <serv=\"b\">}\r\n"
                        "  ~{login@x <serv=\"c\">}\r\n  text\r\n~]\r\n",
                        "smtp"));
  // Only the first entry counts: "logon" is another name, "login@x" carries a label, and the loose
  // text is no entry.
  ASSERT_EQ(mail.Count(), 1);
  EXPECT_EQ(mail.FirstRecord()->server, "a");
  EXPECT_EQ(mail.FirstRecord()->port, 25);
  // "on" is accepted as yes, although Write puts "yes".
  EXPECT_TRUE(mail.FirstRecord()->use_port);
  EXPECT_EQ(mail.FirstRecord()->password, "");
}

// The switch that allows plain FTP is written only for the accounts that have it, so a file
// without it reads as before and an older reader meets no new key on the others.
TEST(Accounts, ThePlainFtpSwitchIsWrittenOnlyWhenOn) {
  cUpLogin ftp;
  *ftp.Add() = rFtpAccount{.server = "plain.example.org", .port = 21, .plain = true};
  *ftp.Add() = rFtpAccount{.server = "tls.example.org", .port = 21};
  const std::string text = accounts_text(ftp, "ftp");
  // Spans the end of the entry: the switch is the last key, directly before the closing ">".
  const std::string_view written = ";prefix=\"\";plain=yes>}";
  const size_t on = text.find(written);
  ASSERT_NE(on, std::string::npos) << text;
  // The search resumes behind the first find, so it would meet the switch of the second account if
  // one had been written.
  EXPECT_EQ(text.find("plain=", on + written.size()), std::string::npos) << text;
  cUpLogin back;
  ASSERT_TRUE(accounts_read_list(back, text, "ftp"));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.RecordAt(1)->plain);
  EXPECT_FALSE(back.RecordAt(2)->plain);
  // Off when absent, whatever the record held before.
  ASSERT_TRUE(accounts_read_list(back, "~[uplogin@ftp]\r\n  ~{login <server=\"a\">}\r\n~]\r\n", "ftp"));
  // The list is read into again on purpose: its first record had the switch on a moment ago, and a
  // block without the key must not inherit that.
  EXPECT_FALSE(back.FirstRecord()->plain);
}

// The same for plain SMTP: per account, only where on, off when absent.
TEST(Accounts, ThePlainSmtpSwitchIsWrittenOnlyWhenOn) {
  cEmLogin smtp;
  *smtp.Add() = rSmtpAccount{.server = "tls.example.org", .port = 587, .user = "a"};
  *smtp.Add() = rSmtpAccount{.server = "plain.example.org", .port = 25, .user = "b", .plain = true};
  const std::string text = accounts_text(smtp, "smtp");
  const size_t on = text.find(";from=\"\";plain=yes>}");
  ASSERT_NE(on, std::string::npos) << text;
  // The text searched for begins with ;from=""; which is 9 characters long, so "plain=" stands at
  // on + 9. As this search starts at the beginning of the text, an earlier find would belong to
  // the first account.
  EXPECT_EQ(text.find("plain="), on + 9) << "only the second account has it: " << text;
  cEmLogin back;
  ASSERT_TRUE(accounts_read_list(back, text, "smtp"));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_FALSE(back.RecordAt(1)->plain);
  EXPECT_TRUE(back.RecordAt(2)->plain);
  // Only server and user enter the identity; neither the port nor the switch does.
  EXPECT_EQ(back.RecordAt(2)->Identity(), "plain.example.org|b");
}

TEST(Accounts, APasswordThatDoesNotDecipherReadsAsSomeText) {
  cTwLogin twitter;
  *twitter.Add() = rTwitterAccount{"bird", "secret"};
  const std::string text = accounts_text(twitter, "twitter");
  // Another phrase: the block reads, the password is other bytes of the same length.
  cTwLogin other;
  // The cipher carries no check of the phrase: a wrong one is not noticed, and the read succeeds
  // with unusable bytes as the password.
  ASSERT_TRUE(accounts_read_list(other, text, "twitter", "another phrase"));
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other.FirstRecord()->user, "bird");
  // 6 bytes are stored as 8 characters of Base64 and come back as 6, whichever phrase is used.
  EXPECT_EQ(other.FirstRecord()->password.size(), 6u);
  EXPECT_NE(other.FirstRecord()->password, "secret");
  // Broken texts: the account stays, without a password.
  cTwLogin broken;
  ASSERT_TRUE(accounts_read_list(broken,
                        "~[twlogin@twitter]\r\n  ~{login <usernm=\"a\";psswrd=\"not base64!\">}\r\n"
                        "  ~{login <usernm=\"b\";psswrd=12>}\r\n  ~{login <usernm=\"c\">}\r\n~]\r\n",
                        "twitter"));
  // One account for each way a password can be missing: text that is not Base64, a number where a
  // text belongs, and no key at all. Dropping such an account would lose its other settings too.
  ASSERT_EQ(broken.Count(), 3);
  for (const rTwitterAccount* account = broken.FirstRecord(); account; account = broken.NextRecord(account))
    EXPECT_EQ(account->password, "") << account->user;
}

}  // namespace
