// HTTP GET of one web address into memory, for data that documents and settings point at
// (images on the web). The only protocols are http and https, for the address and for every
// redirect, so an address from a document never reads a local file or reaches another kind
// of server; TLS certificates and host names are verified. Every transfer is bounded: a
// connect time, a total time and a body size (rHttpLimits).
//
//   cHttpGet get;
//   get.SetProxy("proxy.lan", "3128");             // empty host: no proxy at all
//   std::vector<uint8_t> body;
//   if (get.Get("https://example.test/a.png", body) == eHttpResult::Ok) ...
//
// The status code is not judged: an error page is a body like any other, and its reader
// decides (Status() tells it). Stop may be called from any thread while Get runs on another:
// the transfer ends within about a second with Stopped. One object serves one thread at a
// time otherwise.
//
// A POST sends a form to a service and reads its reply into memory, under the same limits:
//
//   rHttpPost form{.body = bytes, .content_type = "multipart/form-data, boundary=..."};
//   if (get.Post("https://host.test/api/upload", form, reply) == eHttpResult::Ok && ...) ...
//
// Large bodies go straight into a file instead of memory, with hooks for a progress display:
//
//   rFile file;  file_create_temporary(file, target, {.mode = 0600});
//   get.GetToFile(address, file, {.bytes_read = [&](int64_t n) { received += n; },
//                                 .heartbeat = [&](int64_t announced) { ... }});
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct rHttpLimits {
  int32_t connect_ms = 15000;           // to open the connection (and the proxy's)
  int32_t total_ms = 120000;            // for the whole transfer, redirects included
  int64_t max_body = 32 * 1024 * 1024;  // bytes of the final body
  int32_t max_redirects = 5;
  // Only https, for the address and every redirect: code that runs, or data that decides
  // what runs, must not come over a connection anyone on the way can change.
  bool https_only = false;
};

struct rFile;

// What a transfer into a file reports while it runs, on the thread that called GetToFile.
struct rHttpHooks {
  // Each block of the body, by its size, once it is written.
  std::function<void(int64_t bytes)> bytes_read;
  // About every heartbeat_ms while the transfer runs (at least once a second): the length the
  // reply announced, 0 while it is unknown.
  std::function<void(int64_t announced)> heartbeat;
  int32_t heartbeat_ms = 500;
};

// One POST: the body from memory or from a file, its content type, and basic
// authentication when a user is given. The request is HTTP/1.0, follows no redirect (the
// 3xx reply is the answer) and uses no proxy whatever SetProxy said; the user and password
// go only into the authorization header, never into an address or an error text.
struct rHttpPost {
  std::string_view body{};       // the bytes, unless body_file is given
  std::string_view body_file{};  // a file whose whole content is the body
  std::string_view content_type{};
  std::string_view user{};  // empty: no authentication
  std::string_view password{};
};

enum class eHttpResult : uint8_t {
  Ok,        // a reply came; the body holds it, whatever its status
  Failed,    // no reply: a host that cannot be reached, a broken connection, bad TLS
  Refused,   // the address or a redirect names a protocol other than http and https
  TooLarge,  // the body would exceed max_body
  TimedOut,  // connect_ms or total_ms ran out
  Stopped,   // Stop was called
  WriteFailed,  // GetToFile: the file did not take a block
};

class cHttpGet {
public:
  explicit cHttpGet(const rHttpLimits& limits = rHttpLimits());
  ~cHttpGet();
  cHttpGet(const cHttpGet&) = delete;
  cHttpGet& operator=(const cHttpGet&) = delete;

  // An HTTP proxy for the following requests, as host and port (an empty port is the
  // proxy's default, 1080). An empty host means no proxy, whatever the environment says.
  void SetProxy(std::string_view host, std::string_view port);

  // GET of the address; body receives the final reply's body (empty unless Ok). Stop
  // requests made before the call count: a stopped object stays stopped.
  eHttpResult Get(std::string_view address, std::vector<uint8_t>& body);
  // GET of the address with the body written to the opened file, at its position: the same
  // rules and results, the body capped by max_body. What was written stays in the file
  // whatever the result; the caller drops it (a temporary file is the usual target).
  eHttpResult GetToFile(std::string_view address, rFile& file, const rHttpHooks& hooks = {});
  // POST of the form to the address; reply receives the reply's body (empty unless Ok),
  // capped by max_body. A body file that cannot be read fails before connecting.
  eHttpResult Post(std::string_view address, const rHttpPost& form, std::vector<uint8_t>& reply);
  // Makes a running Get or Post end with Stopped, and every later one at once.
  void Stop() { mStop.store(true); }
  bool Stopped() const { return mStop.load(); }

  // The final reply's status code, 0 without one.
  int32_t Status() const { return mStatus; }
  // What failed, in libcurl's words, for logs; empty after Ok.
  const std::string& ErrorText() const { return mErrorText; }

  // The state of one transfer, for its callbacks.
  struct rSink;

private:
  eHttpResult Perform(std::string_view address, rSink& sink, const rHttpPost* post = nullptr);

  rHttpLimits mLimits;
  std::string mProxy;  // "host:port", empty for none
  std::atomic<bool> mStop{false};
  int32_t mStatus = 0;
  std::string mErrorText;
};
