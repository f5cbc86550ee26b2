// Passwords kept where the desktop keeps secrets: the Secret Service of the session bus
// (libsecret over D-Bus), each under a key of ours ("smtp:mail.example.org|bob"). Where no
// Secret Service runs (no session bus, none on it, a keyring that cannot be opened) every
// call says so and the caller keeps the password its own way.
//
//   if (secret_store("ftp:ftp.example.org", password) == eSecretResult::Ok)
//     write(cnSecretMarker);               // the file holds no trace of the password
//   ...
//   std::string password;
//   if (secret_lookup("ftp:ftp.example.org", password) != eSecretResult::Ok) password.clear();
//
// Calls block until the service answers (D-Bus's own time limit bounds them). Safe from any
// thread. Tests replace the whole store with secret_store_set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class eSecretResult : uint8_t {
  Ok,
  NotFound,   // the service runs but holds nothing under the key
  NoService,  // no Secret Service answers: keep the password another way
  Failed,     // the service refused (a locked keyring that stayed locked, an error)
};

// Whether a Secret Service answers on the session bus now.
bool secret_service_available();
// Stores (or replaces) the password under the key.
eSecretResult secret_store(std::string_view key, std::string_view password);
// The password under the key.
eSecretResult secret_lookup(std::string_view key, std::string& password);
// Removes what is stored under the key; Ok also when nothing was.
eSecretResult secret_clear(std::string_view key);

// A store in place of the desktop's, for tests; every member set. secret_store_set with an
// empty record goes back to the desktop's, and answers the store that was set before.
struct rSecretStore {
  std::function<bool()> available;
  std::function<eSecretResult(std::string_view key, std::string_view password)> store;
  std::function<eSecretResult(std::string_view key, std::string& password)> lookup;
  std::function<eSecretResult(std::string_view key)> clear;
};
rSecretStore secret_store_set(rSecretStore store);
