// The accounts the mail, FTP and Twitter settings windows keep so the user can switch
// between them: cEmLogin (SMTP), cUpLogin (FTP) and cTwLogin (Twitter). Each is one block
// of the settings file, one entry per account, the password enciphered on its own:
//
//   ~[emlogin@smtp]
//     ~{login <serv="mail.example.org";puse=yes;port=587;user="bob";pssw="q3Jx";from="bob@example.org"[;plain=yes]>}
//   ~]
//   ~[uplogin@ftp]  ~{login <server=...;port=...;usernm=...;psswrd=...;prefix=...[;plain=yes]>}  ~]
//   ~[twlogin@twitter]  ~{login <usernm=...;psswrd=...>}  ~]
//
// Passwords are plain in memory. Where the desktop runs a Secret Service they are kept
// there (platform/zef_platform_secrets.h), each under "<class>:<identity>", and the file
// holds only cnSecretMarker in their place; where none runs the file keeps them enciphered
// with platform/zef_platform_cipher.h under the pass phrase Write and Read take from their
// caller (the settings keep it, with a default anyone can know: the file's being the user's
// alone is what protects them). An enciphered password of
// an older file is still read, and goes to the Secret Service at the next save. A password
// that does not decipher (another phrase, a damaged text) reads as some text, never as a
// failure of the block.
//
//   if (rSmtpAccount* same = accounts.Find(current.Identity())) *same = current;
//   accounts.Write(flow, "  ", "smtp", phrase);
//
// An account is known by its identity: an SMTP account by server "|" user, an FTP account
// by its server, a Twitter account by its user, compared without regard to case and
// trailing blanks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "elements/model/com_skins_records.h"

class cWriteFlow;
struct rTCToken;

struct rSmtpAccount {
  std::string server{};     // serv
  bool use_port = false;    // puse: the port below is used
  int32_t port = 0;         // port
  std::string user{};       // user
  std::string password{};   // pssw, plain
  std::string sender{};     // from: the sender's address
  bool plain = false;       // plain: SMTP without TLS allowed; written only when set

  std::string Identity() const { return server + "|" + user; }
};

struct rFtpAccount {
  std::string server{};    // server
  int32_t port = 0;        // port
  std::string user{};      // usernm
  std::string password{};  // psswrd, plain
  std::string prefix{};    // prefix
  bool plain = false;      // plain: FTP without TLS allowed; written only when set

  std::string Identity() const { return server; }
};

struct rTwitterAccount {
  std::string user;      // usernm
  std::string password;  // psswrd, plain

  std::string Identity() const { return user; }
};

// What a password field of the settings file holds in place of a password kept in the
// Secret Service.
inline constexpr std::string_view cnSecretMarker = "(kept in the Secret Service)";
// The text the file keeps for the password stored under the key: the marker once the
// Secret Service took it, else the password enciphered under the phrase. An empty password
// also clears what the service kept under the key.
std::string password_for_file(std::string_view key, std::string_view password, std::string_view pass_phrase);
// The password a file's text stands for: the Secret Service's under the key for the marker
// (empty when it has none), else the text deciphered under the phrase.
std::string password_from_file(std::string_view key, std::string_view stored, std::string_view pass_phrase);

// The operations the three lists share, over an account record A.
template <class A>
class tAccountList : public tRecordList<A> {
public:
  // The first account whose identity is the key, compared without regard to case and
  // trailing blanks; null for none.
  A* Find(std::string_view key) const;
  // The block under the class ("smtp" in the settings file); nothing for an empty list.
  void Write(cWriteFlow& flow, std::string_view indentation, std::string_view label,
             std::string_view pass_phrase) const;
  // Reads the list's block of that class at the cursor: false, with the list and the cursor
  // untouched, for any other token; else the list holds the block's "login" entries alone
  // (properties compared without regard to case, others passed over, the password
  // deciphered) and the cursor is left on the block's close (null when the tokens end).
  bool Read(const rTCToken*& cursor, std::string_view label, std::string_view pass_phrase);
};

class cEmLogin : public tAccountList<rSmtpAccount> {};
class cUpLogin : public tAccountList<rFtpAccount> {};
class cTwLogin : public tAccountList<rTwitterAccount> {};

extern template class tAccountList<rSmtpAccount>;
extern template class tAccountList<rFtpAccount>;
extern template class tAccountList<rTwitterAccount>;
