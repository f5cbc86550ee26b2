// What the send and account windows do with a channel's stored accounts and its current
// settings, whatever the channel: list the keys, find the current one, store the current
// settings as an account, remove one, copy one into the settings, start a new entry.
//
//   rAccountBinding smtp = smtp_account_binding(*gCaptureCommons);
//   int32_t at = smtp.store_current();     // overwrites "SMTP1|bob " with "smtp1|Bob"
//
// Keys compare without regard to ASCII case and trailing blanks (the lists' Find). Nothing
// here writes to disk: the settings file is written when the program ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct rCaptureCommons;

struct rAccountBinding {
  // The stored accounts' keys, in list order.
  std::function<std::vector<std::string>()> keys;
  // The key of the current settings.
  std::function<std::string()> current_key;
  // The 1-based position of the stored account whose key is the current key; 0 for none.
  std::function<int32_t()> find_current;
  // Overwrites the account of the current key with the current settings, or appends one;
  // its 1-based position, 0 when the list could not grow.
  std::function<int32_t()> store_current;
  // Removes the account of that key; false when there is none.
  std::function<bool(std::string_view key)> remove;
  // Copies the account at the 1-based position into the current settings; false for none.
  std::function<bool(int32_t position)> choose;
  // The current settings back to the channel's empty entry.
  std::function<void()> clear_current;
};

// SMTP: key server "|" user; a new entry has port 25, the port unused, everything else empty
// (plain SMTP not allowed).
rAccountBinding smtp_account_binding(rCaptureCommons& settings);
// FTP: key server; a new entry has port 21, everything else empty (plain FTP not allowed).
rAccountBinding ftp_account_binding(rCaptureCommons& settings);
// Twitter: key user; a new entry is empty.
rAccountBinding twitter_account_binding(rCaptureCommons& settings);
