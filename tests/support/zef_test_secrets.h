// Stored-password tests: a Secret Service of the test's own, and stores that stand in for it.
// Header only: its programs link platform/.
//
//   if (!zef_test::secret_service_start()) GTEST_SKIP() << "no Secret Service here";
//   secret_store("ftp:a", "pw");            // goes to the test's own keyring
//   { zef_test::NoSessionBus none; ... }    // as on a desktop without a Secret Service
//
// The service is gnome-keyring's secrets component, unlocked, on a private session bus
// (dbus-daemon) in a fresh home. GDBus keeps its session connection for the whole process,
// so the bus, once started, stays for the rest of the process: its address stays in
// DBUS_SESSION_BUS_ADDRESS and the bus is stopped, by its process id, when the process
// ends (the keyring daemon ends with its bus).
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/zef_platform_secrets.h"
#include "zef_test.h"
#include "zef_test_env.h"

namespace zef_test {


// No session bus in the environment while it lives: every secret call answers NoService.
class NoSessionBus {
public:
  NoSessionBus() {
    mEnv.Set("DBUS_SESSION_BUS_ADDRESS", nullptr);
    mEnv.Set("XDG_RUNTIME_DIR", nullptr);
  }

private:
  ScopedEnv mEnv;
};

// A store in memory in place of the desktop's while it lives; with running false it is a
// desktop without a Secret Service.
class MemorySecrets {
public:
  explicit MemorySecrets(bool running = true);
  ~MemorySecrets();
  MemorySecrets(const MemorySecrets&) = delete;
  MemorySecrets& operator=(const MemorySecrets&) = delete;

  std::map<std::string, std::string> items;  // key -> password

private:
  rSecretStore mPrevious;
};

namespace secrets_detail {

inline bool run_quiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The private bus and the folder of its keyring, for the rest of the process.
struct rSecretSession {
  TempDir dir;
  int bus_pid = -1;
  bool ok = false;

  rSecretSession() {
    if (access("/usr/bin/dbus-daemon", X_OK) != 0 || access("/usr/bin/gnome-keyring-daemon", X_OK) != 0) return;
    const std::string d = dir.path();
    std::filesystem::create_directories(dir.path() / "home/run");
    std::filesystem::permissions(dir.path() / "home/run", std::filesystem::perms::owner_all);
    // Every word is ours: the folder of a TempDir.
    const std::string bus_file = d + "/bus";
    if (!run_quiet("(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 > '" + bus_file + "')"))
      return;
    std::ifstream in(bus_file);
    std::string address;
    std::getline(in, address);
    in >> bus_pid;
    if (address.empty() || bus_pid <= 0) return;
    const std::string env = "env HOME='" + d + "/home' XDG_DATA_HOME='" + d + "/home/data' XDG_RUNTIME_DIR='" + d +
                            "/home/run' XDG_CONFIG_HOME='" + d + "/home/config' DBUS_SESSION_BUS_ADDRESS='" + address +
                            "' ";
    // The login keyring is made and unlocked with the password on standard input.
    if (!run_quiet("printf test | " + env + "gnome-keyring-daemon --unlock --components=secrets --daemonize")) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // The daemon answers before its login keyring is the default collection: ready once
    // a password can be stored there (within a few seconds on a loaded machine).
    for (int tries = 0; tries < 100 && !ok; ++tries) {
      ok = secret_store("zef-test:probe", "probe") == eSecretResult::Ok;
      if (!ok) usleep(100 * 1000);
    }
    if (ok) secret_clear("zef-test:probe");
  }
  ~rSecretSession() {
    if (bus_pid > 0) kill(bus_pid, SIGTERM);
  }
};

}  // namespace secrets_detail

inline bool secret_service_start() {
  static const std::unique_ptr<secrets_detail::rSecretSession> session =
      std::make_unique<secrets_detail::rSecretSession>();
  return session->ok;
}

inline MemorySecrets::MemorySecrets(bool running) {
  mPrevious = secret_store_set({
      .available = [running] { return running; },
      .store =
          [this, running](std::string_view key, std::string_view password) {
            if (!running) return eSecretResult::NoService;
            items[std::string(key)] = std::string(password);
            return eSecretResult::Ok;
          },
      .lookup =
          [this, running](std::string_view key, std::string& password) {
            password.clear();
            if (!running) return eSecretResult::NoService;
            const auto found = items.find(std::string(key));
            if (found == items.end()) return eSecretResult::NotFound;
            password = found->second;
            return eSecretResult::Ok;
          },
      .clear =
          [this, running](std::string_view key) {
            if (!running) return eSecretResult::NoService;
            items.erase(std::string(key));
            return eSecretResult::Ok;
          },
  });
}

inline MemorySecrets::~MemorySecrets() { secret_store_set(std::move(mPrevious)); }

}  // namespace zef_test
