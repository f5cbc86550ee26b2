// Local servers for the network tests: a certificate authority made for the run with the
// openssl tool, and server processes (tests/support/zef_test_servers.py under the system's
// python3) on 127.0.0.1, each on a free port it reports, stopped by its process id when the
// object goes out of scope.
//
//   zef_test::TestCa ca;                      // a CA and a server certificate for 127.0.0.1
//   zef_test::FtpServer server({.tls = &ca});
//   upload_to(server.Port(), ...);  server.Commands() ...
#pragma once

#include <string>
#include <vector>

#include "zef_test.h"

namespace zef_test {

// A CA of its own and a server key and certificate it signed, for "127.0.0.1" and
// "localhost"; every object is another CA.
class TestCa {
public:
  TestCa();
  std::string CaFile() const { return mDir / "ca.pem"; }
  std::string CertFile() const { return mDir / "server.pem"; }
  std::string KeyFile() const { return mDir / "server.key"; }
  bool Ok() const { return mOk; }

private:
  TempDir mDir;
  bool mOk = false;
};

// The python3 of the system with the test servers' modules, or false.
bool ftp_server_available();

struct FtpServerOptions {
  const TestCa* tls = nullptr;  // TLS required on control and data; null: plain, no TLS offered
  std::string user = "tester";
  std::string password = "pass word";
  int throttle = 0;  // bytes a second the server reads of an upload; 0: no limit
};

// An FTP server whose root is a fresh folder.
class FtpServer {
public:
  explicit FtpServer(const FtpServerOptions& options = {});
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  int Port() const { return mPort; }  // 0 when the server did not start
  std::string Root() const { return mDir.path() / "root"; }
  // Every command the server received so far, one each ("USER tester"; PASS without its
  // argument).
  std::vector<std::string> Commands() const;
  bool Saw(const std::string& command_word) const;

private:
  TempDir mDir;
  int mPid = -1;
  int mPort = 0;
};

}  // namespace zef_test
