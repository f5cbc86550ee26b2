/*
 * Lets the same windows work with three kinds of stored account by packing each channel's list and
 * current settings into a struct of closures. The three public functions supply only what differs:
 * how to build a record from the settings, how to write one back, and what an empty entry holds.
 * account_binding turns these and the list into the operations. The closures refer to the list and
 * the settings instead of copying them, so both must outlive the binding, and a call sees their
 * state at that moment.
 */
#include "online/send/com_send_accounts.h"

#include "capture/records/com_accounts.h"
#include "capture/settings/com_capture_commons.h"
#include "framework/core/zef_base_text.h"

namespace {

// The current settings of a channel as one account record, and back.
template <class A>
struct rAccountSettings {
  std::function<A()> read;
  std::function<void(const A&)> write;
  A empty;
};

// Compares addresses, not keys, so the account must be a pointer got from this same list. The
// count starts at 1, which leaves 0 free for null or a foreign pointer: the third record gives 3.
template <class A>
int32_t account_position(const tAccountList<A>& list, const A* account) {
  int32_t position = 1;
  for (const A* item = list.FirstRecord(); item; item = list.NextRecord(item), ++position)
    if (item == account) return position;
  return 0;
}

template <class A>
rAccountBinding account_binding(tAccountList<A>& list, rAccountSettings<A> settings) {
  rAccountBinding binding;
  binding.keys = [&list] {
    std::vector<std::string> keys;
    for (const A* item = list.FirstRecord(); item; item = list.NextRecord(item)) keys.push_back(item->Identity());
    return keys;
  };
  // The reader is copied into each closure that needs it because settings is a local parameter,
  // gone once the binding is returned.
  binding.current_key = [read = settings.read] { return read().Identity(); };
  binding.find_current = [&list, read = settings.read] { return account_position(list, list.Find(read().Identity())); };
  binding.store_current = [&list, read = settings.read] {
    // The settings are read once, so the key looked up and the record stored belong together.
    const A current = read();
    A* account = list.Find(current.Identity());
    if (!account) account = list.Add();
    if (!account) return 0;
    *account = current;
    return account_position(list, account);
  };
  binding.remove = [&list](std::string_view key) { return list.Remove(list.Find(key)); };
  binding.choose = [&list, write = settings.write](int32_t position) {
    const A* account = list.RecordAt(position);
    if (!account) return false;
    write(*account);
    return true;
  };
  binding.clear_current = [write = settings.write, empty = settings.empty] { write(empty); };
  return binding;
}

}  // namespace

rAccountBinding smtp_account_binding(rCaptureCommons& s) {
  rSmtpAccount empty;
  empty.port = cnSmtpDefaultPort;
  return account_binding<rSmtpAccount>(
      *s.emlogin, {.read = [&s] {
                     // Filled by position, so the order must follow the members of rSmtpAccount;
                     // the write below assigns by name.
                     return rSmtpAccount{s.smtp_serv, s.smtp_puse, s.smtp_port, s.smtp_user, s.smtp_pssw, s.smtp_from, s.smtp_plain};
                   },
                   .write =
                       [&s](const rSmtpAccount& a) {
                         s.smtp_serv = a.server;
                         s.smtp_puse = a.use_port;
                         s.smtp_port = a.port;
                         s.smtp_user = a.user;
                         s.smtp_pssw = a.password;
                         s.smtp_from = a.sender;
                         s.smtp_plain = a.plain;
                       },
                   .empty = empty});
}

rAccountBinding ftp_account_binding(rCaptureCommons& s) {
  rFtpAccount empty;
  empty.port = 21;
  return account_binding<rFtpAccount>(
      *s.uplogin, {.read = [&s] {
                     return rFtpAccount{s.up_server, s.up_port, s.up_usernm, s.up_psswrd, s.up_prefix, s.up_plain};
                   },
                   .write =
                       [&s](const rFtpAccount& a) {
                         s.up_server = a.server;
                         s.up_port = a.port;
                         s.up_usernm = a.user;
                         s.up_psswrd = a.password;
                         s.up_prefix = a.prefix;
                         s.up_plain = a.plain;
                       },
                   .empty = empty});
}

rAccountBinding twitter_account_binding(rCaptureCommons& s) {
  return account_binding<rTwitterAccount>(*s.twlogin, {.read = [&s] { return rTwitterAccount{s.tw_usernm, s.tw_psswrd}; },
                                                       .write =
                                                           [&s](const rTwitterAccount& a) {
                                                             s.tw_usernm = a.user;
                                                             s.tw_psswrd = a.password;
                                                           },
                                                       .empty = {}});
}
