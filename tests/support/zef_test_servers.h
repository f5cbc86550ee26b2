// Local servers for the network tests: a certificate authority made for the run with the
// openssl tool, the FTP and SMTP server processes (tests/support/zef_test_servers.py under the
// system's python3) on 127.0.0.1, each on a free port it reports, stopped by its process id
// when the object goes out of scope, and the web server, which runs in the test program on
// the HttpServer of zef_test_http.h. A client trusts the CA by curl_set_ca_bundle(ca.CaFile()).
//
//   zef_test::TestCa ca;                      // a CA and a server certificate for 127.0.0.1
//   zef_test::FtpServer ftp({.tls = &ca});    // TLS required on control and data
//   zef_test::SmtpSink mail({.tls = &ca});    // STARTTLS required
//   zef_test::WebServer web({.tls = &ca});    // https, serving web.Root()
//   upload_to(ftp.Port(), ...);  ftp.Commands() ...  mail.Messages() ...  web.Requests() ...
//
// Without FTP or SMTP servers (no pyftpdlib or aiosmtpd for the system's python3) their Port()
// is 0; tests skip on servers_available() first. The web server needs no python.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zef_test.h"
#include "zef_test_http.h"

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

// The system's python3 has the modules of every server here.
bool servers_available();
// The same, for the FTP server alone.
bool ftp_server_available();

// A server process: started with its kind's arguments, its port read from its first line,
// stopped by its process id.
class ServerProcess {
public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return mPort; }  // 0 when the server did not start

protected:
  // The script's arguments after its name; with a CA, its server certificate and key.
  void Start(std::vector<std::string> args, const TestCa* tls);
  TempDir mDir;

private:
  int mPid = -1;
  int mPort = 0;
};

struct FtpServerOptions {
  const TestCa* tls = nullptr;  // TLS required on control and data; null: plain, no TLS offered
  std::string user = "tester";
  std::string password = "pass word";
  int throttle = 0;  // bytes a second the server reads of an upload; 0: no limit
};

// An FTP server whose root is a fresh folder.
class FtpServer : public ServerProcess {
public:
  explicit FtpServer(const FtpServerOptions& options = {});

  std::string Root() const { return mDir.path() / "root"; }
  // Every command the server received so far, one each ("USER tester"; PASS without its
  // argument).
  std::vector<std::string> Commands() const;
  bool Saw(const std::string& command_word) const;
};

enum class eSmtpMode : uint8_t {
  StartTls,  // STARTTLS offered and required before anything but EHLO, HELO, NOOP and QUIT
  Implicit,  // TLS from the first byte
  Plain,     // no TLS at all
  RefuseTls, // STARTTLS offered but answered 454; AUTH offered in the clear
};

struct SmtpSinkOptions {
  const TestCa* tls = nullptr;  // needed by StartTls, Implicit and RefuseTls
  eSmtpMode mode = eSmtpMode::StartTls;
  std::string user = "tester";  // AUTH PLAIN and LOGIN accept these only
  std::string password = "pass word";
  std::vector<std::string> refuse{};  // recipients answered with 550
  int port = 0;  // the port to listen on; 0: a free one (Port() is 0 when it cannot be had)
  int delay_ms = 0;  // every reply waits this long (the greeting too)
};

// One message as the sink received it.
struct SinkMessage {
  struct Part {
    std::string type;  // "text/plain"
    std::string file_name, charset;
    std::string bytes;  // transfer encoding undone
  };
  std::string from;
  std::vector<std::string> to;
  std::string auth_user;  // empty: the session did not log in
  bool tls = false;       // delivered over TLS
  std::vector<std::pair<std::string, std::string>> headers;  // decoded, in order
  std::vector<Part> parts;                                   // the leaf parts, in order
  std::string raw;                                           // DATA as received

  // The first header of that name (ASCII case ignored), or empty.
  std::string Header(std::string_view name) const;
};

// An SMTP server that delivers nowhere and keeps what it got. AUTH is offered after TLS
// (at once in the plain and implicit modes).
class SmtpSink : public ServerProcess {
public:
  explicit SmtpSink(const SmtpSinkOptions& options = {});

  // Every command line so far, "tls " or "plain " before it as it arrived; AUTH keeps only
  // its mechanism ("tls AUTH PLAIN"). The verb is as the client wrote it.
  std::vector<std::string> Commands() const;
  // A command of that verb (ASCII case ignored) arrived; in the clear only, or at all.
  bool Saw(std::string_view verb) const;
  bool SawInClear(std::string_view verb) const;
  // The messages delivered so far, in order.
  std::vector<SinkMessage> Messages() const;
};

struct WebServerOptions {
  const TestCa* tls = nullptr;  // https with this CA's certificate; null: plain http
};

// One request as the web server received it.
struct WebRequest {
  std::string line;  // "POST /api/upload HTTP/1.1"
  std::string head;  // the request line and header lines, CR LF each
  std::string body;
  // The first header of that name (ASCII case ignored), or empty.
  std::string Header(std::string_view name) const;
};

// An HTTP(S) server. GET, HEAD and POST are answered alike:
//   /status/NNN[/...] status NNN, body "status NNN", or the file "..." of Root() when there is one
//   /redirect?to=URL  302 to URL
//   /stall            200 announcing 1000000 bytes, 100 sent, then nothing
//   /silent[/...]     never answers
//   /nolength/PATH    the file PATH of Root() without Content-Length, then closes
//   /PATH             the file PATH of Root(), or 404
// (HEAD answers the head alone.)
class WebServer {
public:
  explicit WebServer(const WebServerOptions& options = {});
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  int Port() const { return mServer ? mServer->Port() : 0; }
  std::string Root() const { return mDir.path() / "root"; }
  // "https://127.0.0.1:<port>" (http for a plain server) followed by the path.
  std::string Url(std::string_view path) const;
  // The requests whose body was read so far, in order.
  std::vector<WebRequest> Requests() const;
  std::vector<std::string> RequestLines() const;

private:
  void Answer(const HttpRequest& request, HttpConnection& connection);

  TempDir mDir;
  mutable std::mutex mLock;
  std::vector<WebRequest> mRequests;
  std::unique_ptr<HttpServer> mServer;
};

}  // namespace zef_test
