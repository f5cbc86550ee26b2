/*
 * Turns the three account lists into blocks of the settings file and back, and decides where each
 * password is kept. Write and Read are shared templates: tAccountForm gives them the block name,
 * the key prefix and the field table of each record type. On the way out a password goes through
 * password_for_file, on the way in through password_from_file, and both must get the same key for
 * an account to find its secret again.
 */
#include "capture/records/com_accounts.h"

#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_text.h"
#include "framework/zodizero/zef_record_fields.h"
#include "platform/zef_platform_cipher.h"
#include "platform/zef_platform_secrets.h"

namespace {

// Each later key carries the ";" that separates it from the one before, so the field without it
// has to stay first.
constexpr tRecordField<rSmtpAccount> cnSmtpAccountFields[] = {
    field_text<&rSmtpAccount::server>("serv="),
    field_flag<&rSmtpAccount::use_port>(";puse="),
    field_integer<&rSmtpAccount::port>(";port="),
    field_text<&rSmtpAccount::user>(";user="),
    field_text<&rSmtpAccount::password>(";pssw="),
    field_text<&rSmtpAccount::sender>(";from="),
    // Only when set, so files read as before and accounts without it stay as they were.
    field_flag<&rSmtpAccount::plain>(";plain=").OmittedWhenEmpty(),
};

// The key names differ from the SMTP ones ("usernm=", not "user="), and existing files depend on
// each spelling.
constexpr tRecordField<rFtpAccount> cnFtpAccountFields[] = {
    field_text<&rFtpAccount::server>("server="),
    field_integer<&rFtpAccount::port>(";port="),
    field_text<&rFtpAccount::user>(";usernm="),
    field_text<&rFtpAccount::password>(";psswrd="),
    field_text<&rFtpAccount::prefix>(";prefix="),
    // Only when set, so files read as before and accounts without it stay as they were.
    field_flag<&rFtpAccount::plain>(";plain=").OmittedWhenEmpty(),
};

constexpr tRecordField<rTwitterAccount> cnTwitterAccountFields[] = {
    field_text<&rTwitterAccount::user>("usernm="),
    field_text<&rTwitterAccount::password>(";psswrd="),
};

// What each list's block is named and its entries hold.
template <class A>
struct tAccountForm;
// The primary template is only declared, so a list of a record type without a specialization does
// not compile.
template <>
struct tAccountForm<rSmtpAccount> {
  static constexpr std::string_view cnBlock = "emlogin";
  static constexpr std::string_view cnLabel = "smtp";
  static constexpr tRecordFields<rSmtpAccount> cnFields = cnSmtpAccountFields;
};
template <>
struct tAccountForm<rFtpAccount> {
  static constexpr std::string_view cnBlock = "uplogin";
  static constexpr std::string_view cnLabel = "ftp";
  static constexpr tRecordFields<rFtpAccount> cnFields = cnFtpAccountFields;
};
template <>
struct tAccountForm<rTwitterAccount> {
  static constexpr std::string_view cnBlock = "twlogin";
  static constexpr std::string_view cnLabel = "twitter";
  static constexpr tRecordFields<rTwitterAccount> cnFields = cnTwitterAccountFields;
};

constexpr std::string_view cnAccountEntry = "login";

// The key an account's password is kept under in the Secret Service.
template <class A>
std::string account_secret_key(const A& account) {
  // An SMTP account of bob on mail.example.org gives "smtp:mail.example.org|bob". The prefix keeps
  // equal identities of different kinds apart, and changing it would orphan the secrets already
  // stored.
  return std::string(tAccountForm<A>::cnLabel) + ":" + account.Identity();
}

}  // namespace

std::string password_for_file(std::string_view key, std::string_view password, std::string_view pass_phrase) {
  if (password.empty()) {
    // An empty password is never stored as a secret: after the clearing it falls through to the
    // cipher, as does one the service did not take.
    secret_clear(key);
  } else if (secret_store(key, password) == eSecretResult::Ok) {
    return std::string(cnSecretMarker);
  }
  std::string coded;
  encrypt_text(password, pass_phrase, coded);
  return coded;
}

std::string password_from_file(std::string_view key, std::string_view stored, std::string_view pass_phrase) {
  std::string plain;
  // The marker has to be tested before deciphering, because it is plain text and not a ciphered
  // password.
  if (stored == cnSecretMarker) {
    // A failed lookup ends as an empty password, whatever the call may have left in the text.
    if (secret_lookup(key, plain) != eSecretResult::Ok) plain.clear();
    return plain;
  }
  decrypt_text(stored, pass_phrase, plain);
  return plain;
}

template <class A>
A* tAccountList<A>::Find(std::string_view key) const {
  // The walk stops at the first match, so a later duplicate stays hidden behind an earlier one.
  // The pointer leads into the list itself, and changes through it change the list.
  for (A* account = this->FirstRecord(); account; account = this->NextRecord(account))
    if (same_key(account->Identity(), key)) return account;
  return nullptr;
}

template <class A>
void tAccountList<A>::Write(cWriteFlow& flow, std::string_view indentation, std::string_view label,
                            std::string_view pass_phrase) const {
  if (this->Count() == 0) return;
  const std::string inner = std::string(indentation) + "  ";
  std::string head = std::string(indentation) + "~[" + std::string(tAccountForm<A>::cnBlock);
  if (!label.empty()) head += "@" + std::string(label);
  flow.WriteLine(head + "]");
  for (const A* account = this->FirstRecord(); account; account = this->NextRecord(account)) {
    // The password is replaced in a copy, so the list in memory keeps its plain text.
    A stored = *account;
    stored.password = password_for_file(account_secret_key(*account), account->password, pass_phrase);
    record_write_entry(stored, tAccountForm<A>::cnFields, flow, inner, cnAccountEntry);
  }
  flow.WriteLine(std::string(indentation) + "~]");
}

template <class A>
bool tAccountList<A>::Read(const rTCToken*& cursor, std::string_view label, std::string_view pass_phrase) {
  return record_walk_block(
      cursor, tAccountForm<A>::cnBlock, label, [&](const cTCProperties*) { this->Clear(); },
      [&](const rTCToken*& token) {
        A account;
        // Until the next step the password field holds the file's text, the marker or the ciphered
        // form. The key can only be built now, since it needs the identity fields just read.
        if (!record_read_entry(account, tAccountForm<A>::cnFields, token, cnAccountEntry)) return;
        // Text that is no Base64 deciphers to nothing: the account stays, without a password.
        account.password = password_from_file(account_secret_key(account), account.password, pass_phrase);
        if (A* item = this->Add()) *item = std::move(account);
      });
}

// The template bodies are visible only here and the header declares these instances extern, so a
// further account type needs its own line in both places.
template class tAccountList<rSmtpAccount>;
template class tAccountList<rFtpAccount>;
template class tAccountList<rTwitterAccount>;
