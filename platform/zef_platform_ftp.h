// One FTP session on one connection: log in, list a folder, store a file. Only the ftp
// protocol; passive data connections (the address in a PASV reply is ignored: data goes to
// the host of the control connection); binary transfers. TLS (AUTH TLS, protected data
// channel) is required and the server's certificate and host name verified, unless the
// account allows plain FTP: then TLS is still used, and verified, whenever the server
// offers it. User name and password never appear in the address or in error texts.
//
//   cFtpSession ftp({.host = "ftp.example.test", .user = "me", .password = secret});
//   if (ftp.Login() != eFtpResult::Ok) ...
//   ftp.List({"shots", "2024"}, listing);
//   ftp.Store({"shots", "2024"}, "a b.png", "/tmp/x");   // STOR into /shots/2024
//
// Folders are absolute from "/" and each is percent-encoded into the address, as is the
// remote name, so a name never reaches another folder or another command. Stop may be
// called from any thread while a step runs on another: the step ends within about a second
// with Stopped, and every later step at once. The destructor ends the session (QUIT).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct rFtpTransfer;

struct rFtpTarget {
  std::string host{};  // a host name or address, nothing else
  int32_t port = 21;
  std::string user{}, password{};
  bool allow_plain = false;  // plain FTP when the server offers no TLS
};

struct rFtpLimits {
  int32_t connect_ms = 30000;            // to open each connection (the log-in has no limit of its own)
  int32_t reply_s = 300;                 // the server's longest time to answer a command
  int32_t idle_s = 300;                  // the longest stretch without a byte moving
  int64_t max_listing = 8 * 1024 * 1024;  // bytes of one listing
};

enum class eFtpResult : uint8_t {
  Ok,
  Failed,      // refused, unreachable, TLS missing or not trusted, the server said no
  BadAddress,  // a host, port, folder or name that cannot form an address
  TooLarge,    // a listing above max_listing
  TimedOut,
  Stopped,     // Stop was called
  NoFile,      // the local file to store cannot be read
};

class cFtpSession {
public:
  explicit cFtpSession(const rFtpTarget& account, const rFtpLimits& limits = rFtpLimits());
  ~cFtpSession();
  cFtpSession(const cFtpSession&) = delete;
  cFtpSession& operator=(const cFtpSession&) = delete;

  // Connects and logs in, and nothing else.
  eFtpResult Login();
  // The full listing (LIST) of the folder; empty unless Ok.
  eFtpResult List(const std::vector<std::string>& folders, std::string& listing);
  // Stores the local file under the name in the folder (STOR, replacing a file there).
  eFtpResult Store(const std::vector<std::string>& folders, std::string_view name, const std::string& local_file);

  void Stop() { mStop.store(true); }
  bool Stopped() const { return mStop.load(); }
  // Why the last step failed, for the user and the logs: libcurl's words, with the system's
  // reason when the connection did not open (curl_session_failure), or the session's own
  // where libcurl's would not tell what to change (a server without TLS, an address that
  // cannot be formed, a listing too large, a file that cannot be read); empty after Ok.
  const std::string& ErrorText() const { return mErrorText; }

  // The address of a folder, or of a name in it (for tests and logs; it holds no secret);
  // empty when the host or port cannot form one.
  static std::string Address(const rFtpTarget& account, const std::vector<std::string>& folders,
                             std::string_view name);

private:
  struct rHandle;
  enum class eStep : uint8_t { Login, List, Store };
  eFtpResult Perform(const std::string& address, rFtpTransfer& transfer, eStep step);

  rFtpTarget mAccount;
  rFtpLimits mLimits;
  std::unique_ptr<rHandle> mHandle;
  std::atomic<bool> mStop{false};
  std::string mErrorText;
};
