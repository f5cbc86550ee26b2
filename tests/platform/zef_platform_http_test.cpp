#include "platform/zef_platform_http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/system/zef_platform_file.h"
#include "platform/zef_platform_curl.h"
#include "support/zef_test_env.h"
#include "support/zef_test_file.h"
#include "support/zef_test_http.h"
#include "support/zef_test_https.h"
#include "support/zef_test_servers.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* result_name(eHttpResult result) {
  switch (result) {
    case eHttpResult::Ok: return "Ok";
    case eHttpResult::Failed: return "Failed";
    case eHttpResult::Refused: return "Refused";
    case eHttpResult::TooLarge: return "TooLarge";
    case eHttpResult::TimedOut: return "TimedOut";
    case eHttpResult::Stopped: return "Stopped";
    case eHttpResult::WriteFailed: return "WriteFailed";
  }
  return "?";
}

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The replies of the tests' server, by path.
void serve(const zef_test::HttpRequest& request, zef_test::HttpConnection& c) {
  const std::string& path = request.target;
  if (path == "/ok") {
    c.Reply(200, "text/plain", "hello");
  } else if (path == "/missing") {
    c.Reply(404, "text/html", "<html>Not Found</html>");
  } else if (path == "/to-ok") {
    c.Reply(302, "", "", "Location: /ok\r\n");
  } else if (path == "/to-file") {
    c.Reply(302, "", "", "Location: file:///etc/passwd\r\n");
  } else if (path == "/to-ftp") {
    c.Reply(302, "", "", "Location: ftp://127.0.0.1/a.png\r\n");
  } else if (path == "/loop") {
    c.Reply(302, "", "", "Location: /loop\r\n");
  } else if (path == "/big-announced") {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n");
    c.Send(std::string(5000, 'x'));
  } else if (path == "/big-unannounced") {
    // No length: the body runs until the connection closes.
    c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 20 && c.Send(std::string(500, 'x')); ++i) c.Pause(5);
  } else if (path == "/exact") {
    c.Reply(200, "text/plain", std::string(1000, 'x'));
  } else if (path == "/stall") {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nabc");
    c.WaitClosed(20000);
  } else if (path == "http://example.test/a.png") {
    c.Reply(200, "text/plain", "through the proxy");
  } else {
    c.Reply(500, "text/plain", "unexpected " + request.line);
  }
}

TEST(HttpGet, RepliesRefusalsAndLimits) {
  zef_test::HttpServer server(serve);
  const std::string base = server.Url("");
  rHttpLimits small;
  small.max_body = 1000;
  small.total_ms = 800;
  struct Case {
    std::string address;
    eHttpResult result;
    int32_t status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {base + "/ok", eHttpResult::Ok, 200, "hello"},
      // The status is not judged: the page is the body.
      {base + "/missing", eHttpResult::Ok, 404, "<html>Not Found</html>"},
      {base + "/to-ok", eHttpResult::Ok, 200, "hello"},
      {base + "/exact", eHttpResult::Ok, 200, std::string(1000, 'x')},
      {"file:///etc/passwd", eHttpResult::Refused, 0, ""},
      {"FILE:///etc/passwd", eHttpResult::Refused, 0, ""},
      {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/a.png", eHttpResult::Refused, 0, ""},
      {base + "/to-file", eHttpResult::Refused, 302, ""},
      {base + "/to-ftp", eHttpResult::Refused, 302, ""},
      {base + "/loop", eHttpResult::Failed, 302, ""},
      {base + "/big-announced", eHttpResult::TooLarge, 200, ""},
      {base + "/big-unannounced", eHttpResult::TooLarge, 200, ""},
      {base + "/stall", eHttpResult::TimedOut, 200, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.address);
    cHttpGet get(small);
    std::vector<uint8_t> body = {'o', 'l', 'd'};
    const auto start = Clock::now();
    const eHttpResult result = get.Get(row.address, body);
    EXPECT_STREQ(result_name(result), result_name(row.result)) << get.ErrorText();
    EXPECT_EQ(get.Status(), row.status);
    EXPECT_EQ(text_of(body), row.body);
    EXPECT_EQ(get.ErrorText().empty(), row.result == eHttpResult::Ok);
    // The stalled reply ends at the total limit, not when the server gives up.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  }
  // The redirects to other protocols were never followed anywhere.
  for (const std::string& line : server.RequestLines()) EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
}

TEST(HttpGet, UnreachableHostFails) {
  int port;
  {
    zef_test::HttpServer gone([](const zef_test::HttpRequest&, zef_test::HttpConnection&) {});
    port = gone.Port();
  }
  cHttpGet get;
  std::vector<uint8_t> body;
  EXPECT_EQ(get.Get("http://127.0.0.1:" + std::to_string(port) + "/a.png", body), eHttpResult::Failed);
  EXPECT_FALSE(get.ErrorText().empty());
}

TEST(HttpGet, StopFromAnotherThreadEndsTheTransfer) {
  zef_test::HttpServer server(serve);
  cHttpGet get;  // the default limits: only Stop ends this transfer soon
  std::vector<uint8_t> body;
  eHttpResult result = eHttpResult::Ok;
  std::thread fetch([&] { result = get.Get(server.Url("/stall"), body); });
  ASSERT_TRUE(server.WaitRequests(1, 5000));
  get.Stop();
  fetch.join();
  EXPECT_EQ(result, eHttpResult::Stopped);
  EXPECT_TRUE(body.empty());
  // The server saw the connection go; the stalled handler has returned.
  EXPECT_TRUE(server.WaitFinished(1, 5000));
  // A stopped object stays stopped, without a request.
  EXPECT_EQ(get.Get(server.Url("/ok"), body), eHttpResult::Stopped);
  EXPECT_EQ(server.Requests(), 1);
}

TEST(HttpGet, ProxyReceivesTheAbsoluteAddress) {
  zef_test::HttpServer proxy(serve);
  cHttpGet get;
  get.SetProxy("127.0.0.1", std::to_string(proxy.Port()));
  std::vector<uint8_t> body;
  // The name resolves nowhere: only the proxy can answer it.
  ASSERT_EQ(get.Get("http://example.test/a.png", body), eHttpResult::Ok) << get.ErrorText();
  EXPECT_EQ(text_of(body), "through the proxy");
  ASSERT_EQ(proxy.RequestLines().size(), 1u);
  EXPECT_EQ(proxy.RequestLines()[0], "GET http://example.test/a.png HTTP/1.1");

  // An empty host is no proxy: the server is asked directly.
  zef_test::HttpServer direct(serve);
  get.SetProxy("", "");
  ASSERT_EQ(get.Get(direct.Url("/ok"), body), eHttpResult::Ok) << get.ErrorText();
  ASSERT_EQ(direct.RequestLines().size(), 1u);
  EXPECT_EQ(direct.RequestLines()[0], "GET /ok HTTP/1.1");
}

using zef_test::TrustedHttps;

TEST(HttpGet, IntoAFileOverHttpsOnly) {
  zef_test::HttpServer plain(serve);
  TrustedHttps server([&plain](const zef_test::HttpRequest& request, zef_test::HttpConnection& c) {
    if (request.target == "/to-http") {
      c.Reply(302, "", "", "Location: " + plain.Url("/ok") + "\r\n");
    } else if (request.target == "/to-https") {
      c.Reply(302, "", "", "Location: /exact\r\n");
    } else {
      serve(request, c);
    }
  });
  zef_test::TempDir dir;
  struct Case {
    std::string address;
    bool https_only;
    eHttpResult result;
    std::string body;       // what the file holds
    int64_t announced;      // what the last heartbeat told
  };
  const std::vector<Case> cases = {
      {server->Url("/exact"), true, eHttpResult::Ok, std::string(1000, 'x'), 1000},
      {server->Url("/to-https"), true, eHttpResult::Ok, std::string(1000, 'x'), 1000},
      {server->Url("/big-unannounced"), true, eHttpResult::Ok, std::string(10000, 'x'), 0},
      {server->Url("/missing"), true, eHttpResult::Ok, "<html>Not Found</html>", 22},
      // A redirect to plain http, and a plain address, are refused when only https may be used.
      {server->Url("/to-http"), true, eHttpResult::Refused, "", -1},
      {server->Url("/to-http"), false, eHttpResult::Ok, "hello", -1},
      {plain.Url("/ok"), true, eHttpResult::Refused, "", -1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.address);
    rHttpLimits limits;
    limits.https_only = row.https_only;
    cHttpGet get(limits);
    const std::string name = dir / "body";
    rFile file;
    file_init(file);
    ASSERT_TRUE(file_create(file, name, cnFileOverwrite));
    int64_t counted = 0, announced = -1;
    const eHttpResult result = get.GetToFile(row.address, file,
                                             {.bytes_read = [&](int64_t n) { counted += n; },
                                              .heartbeat = [&](int64_t size) { announced = size; },
                                              .heartbeat_ms = 0});
    file_close(file);
    EXPECT_STREQ(result_name(result), result_name(row.result)) << get.ErrorText();
    std::string bytes;
    ASSERT_TRUE(file_read_whole(name, bytes, 1 << 20));
    EXPECT_EQ(bytes, row.body);
    EXPECT_EQ(counted, int64_t(row.body.size()));
    if (row.announced >= 0) {
      EXPECT_EQ(announced, row.announced);
    }
  }
}

TEST(HttpGet, UntrustedServerAndUnwritableFileFail) {
  zef_test::TestCa other;
  zef_test::HttpServer foreign(serve, {.cert_file = other.CertFile(), .key_file = other.KeyFile()});
  TrustedHttps server(serve);
  zef_test::TempDir dir;
  const std::string name = dir / "body";
  ASSERT_TRUE(file_write_whole(name, "old"));
  struct Case {
    std::string address;
    int32_t mode;
    eHttpResult result;
  };
  const std::vector<Case> cases = {
      // Signed by a CA the transfers do not trust: nothing is read.
      {foreign.Url("/ok"), cnFileModeWrite, eHttpResult::Failed},
      // The file takes nothing.
      {server->Url("/ok"), cnFileModeRead, eHttpResult::WriteFailed},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.address);
    cHttpGet get;
    rFile file;
    file_init(file);
    ASSERT_TRUE(file_open(file, name, row.mode));
    EXPECT_STREQ(result_name(get.GetToFile(row.address, file)), result_name(row.result));
    file_close(file);
    std::string bytes;
    ASSERT_TRUE(file_read_whole(name, bytes, 100));
    EXPECT_EQ(bytes, "old");
  }
  EXPECT_EQ(foreign.Requests(), 0);
}

}  // namespace

// Over https the getter trusts the CA bundle alone: the bundle's server answers, a server
// whose certificate another CA signed gets no request.
TEST(HttpGet, HttpsTrustsTheCaBundle) {
  const zef_test::TestCa ca, other;
  ASSERT_TRUE(ca.Ok() && other.Ok());
  zef_test::WebServer server({.tls = &ca});
  ASSERT_NE(server.Port(), 0);
  zef_test::write_file(server.Root() + "/a.txt", "hello over tls");
  struct Case {
    const char* path;
    const zef_test::TestCa* trusted;
    eHttpResult result;
    int32_t status;
    const char* body;
  };
  const Case cases[] = {
      {"/a.txt", &ca, eHttpResult::Ok, 200, "hello over tls"},
      {"/nolength/a.txt", &ca, eHttpResult::Ok, 200, "hello over tls"},
      {"/status/404", &ca, eHttpResult::Ok, 404, "status 404"},
      {"/a.txt", &other, eHttpResult::Failed, 0, ""},
      {"/stall", &ca, eHttpResult::TimedOut, 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + std::string(c.trusted == &ca ? "" : ", another CA"));
    curl_set_ca_bundle(c.trusted->CaFile());
    const size_t before = server.Requests().size();
    cHttpGet get({.connect_ms = 5000, .total_ms = 1500});
    std::vector<uint8_t> body;
    EXPECT_STREQ(result_name(get.Get(server.Url(c.path), body)), result_name(c.result));
    EXPECT_EQ(get.Status(), c.status);
    EXPECT_EQ(text_of(body), c.body);
    if (c.trusted != &ca) {
      EXPECT_EQ(server.Requests().size(), before);
    }
  }
  curl_set_ca_bundle("");
}

// Without a bundle of the program's own, the system's trust is the user's as OpenSSL reads
// it: SSL_CERT_FILE and SSL_CERT_DIR name other CAs than libcurl's built-in ones, a name
// that leads nowhere trusts nothing, and the program's own bundle comes before them all.
TEST(HttpGet, HttpsTrustsTheCertificateVariablesUnlessTheProgramHasItsOwnBundle) {
  const zef_test::TestCa ca, other;
  ASSERT_TRUE(ca.Ok() && other.Ok());
  zef_test::WebServer server({.tls = &ca});
  ASSERT_NE(server.Port(), 0);
  zef_test::write_file(server.Root() + "/a.txt", "hello over tls");
  // The CA as a folder of hashed names, as OpenSSL looks certificates up in one.
  const zef_test::TempDir folder;
  std::filesystem::copy_file(ca.CaFile(), folder.path() / "ca.pem");
  ASSERT_EQ(std::system(("openssl rehash '" + folder.path().string() + "' >/dev/null 2>&1").c_str()), 0);
  const std::string ca_folder = folder.path().string();
  struct Case {
    const char* what;
    const char* bundle;     // the program's own
    const char* cert_file;  // null: unset
    const char* cert_dir;
    bool trusted;
  };
  const std::string ca_file = ca.CaFile(), other_file = other.CaFile();
  const Case cases[] = {
      {"unset: libcurl's built-in trust", "", nullptr, nullptr, false},
      {"empty: as unset", "", "", "", false},
      {"the file names the CA", "", ca_file.c_str(), nullptr, true},
      {"the file names another CA", "", other_file.c_str(), nullptr, false},
      {"the file names nothing", "", "/nonexistent/ca.pem", nullptr, false},
      {"the folder holds the CA", "", nullptr, ca_folder.c_str(), true},
      {"the own bundle of another CA comes first", other_file.c_str(), ca_file.c_str(), nullptr, false},
      {"the own bundle comes first, folder too", other_file.c_str(), nullptr, ca_folder.c_str(), false},
      {"the own bundle of the CA", ca_file.c_str(), other_file.c_str(), nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zef_test::ScopedEnv env;
    env.Set("SSL_CERT_FILE", c.cert_file);
    env.Set("SSL_CERT_DIR", c.cert_dir);
    curl_set_ca_bundle(c.bundle);
    const size_t before = server.Requests().size();
    cHttpGet get({.connect_ms = 5000, .total_ms = 5000});
    std::vector<uint8_t> body;
    EXPECT_STREQ(result_name(get.Get(server.Url("/a.txt"), body)),
                 result_name(c.trusted ? eHttpResult::Ok : eHttpResult::Failed));
    EXPECT_EQ(text_of(body), c.trusted ? "hello over tls" : "");
    // Untrusted, the server never sees the request.
    EXPECT_EQ(server.Requests().size(), before + (c.trusted ? 1 : 0));
  }
  curl_set_ca_bundle("");
}

// A POST arrives as given (HTTP/1.0, the content type, the body byte for byte from memory or
// a file, basic authentication only with a user), whatever proxy was set; a redirect is the
// answer and its target gets nothing; refused addresses, another CA and an unreadable body
// file send nothing, and no error text holds the password.
TEST(HttpPost, ArrivesAsGivenAndGoesNowhereElse) {
  const zef_test::TestCa ca, other;
  ASSERT_TRUE(ca.Ok() && other.Ok());
  zef_test::WebServer server({.tls = &ca});
  ASSERT_NE(server.Port(), 0);
  zef_test::write_file(server.Root() + "/form", "<rsp/>");
  const zef_test::TempDir dir;
  const std::string bytes("a\0b\r\n--x\xff", 9);
  const std::string file = dir.path() / "body.bin";
  zef_test::write_file(file, bytes);
  const std::string secret = "p4ss:w0rd";
  struct Case {
    const char* what;
    std::string address;
    rHttpPost form;
    const zef_test::TestCa* trusted;
    eHttpResult result;
    int32_t status;
    const char* reply;
    const char* auth;  // the Authorization header that arrives; null: no request at all
  };
  const Case cases[] = {
      {"from memory", server.Url("/form"), {.body = bytes, .content_type = "multipart/form-data, boundary=B"}, &ca,
       eHttpResult::Ok, 200, "<rsp/>", ""},
      {"from a file, with a user", server.Url("/form?x=%20"),
       {.body_file = file, .content_type = "text/plain", .user = "ann", .password = secret}, &ca, eHttpResult::Ok,
       200, "<rsp/>", "Basic YW5uOnA0c3M6dzByZA=="},
      {"a redirect is the answer", server.Url("/redirect?to=") + server.Url("/form"),
       {.body = bytes, .content_type = "text/plain"}, &ca, eHttpResult::Ok, 302, "", ""},
      {"plain http refused", "http://127.0.0.1:" + std::to_string(server.Port()) + "/form",
       {.body = bytes, .content_type = "text/plain", .user = "ann", .password = secret}, &ca, eHttpResult::Refused, 0,
       "", nullptr},
      {"another CA", server.Url("/form"), {.body = bytes, .content_type = "text/plain", .user = "ann", .password = secret},
       &other, eHttpResult::Failed, 0, "", nullptr},
      {"no body file", server.Url("/form"), {.body_file = "/nonexistent/body", .content_type = "text/plain"}, &ca,
       eHttpResult::Failed, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    curl_set_ca_bundle(c.trusted->CaFile());
    const size_t before = server.Requests().size();
    cHttpGet post({.connect_ms = 5000, .total_ms = 10000, .https_only = true});
    post.SetProxy("127.0.0.1", "1");  // a proxy that is not there: a form never takes it
    std::vector<uint8_t> reply;
    EXPECT_STREQ(result_name(post.Post(c.address, c.form, reply)), result_name(c.result));
    EXPECT_EQ(post.Status(), c.status);
    EXPECT_EQ(text_of(reply), c.reply);
    EXPECT_EQ(post.ErrorText().find(secret), std::string::npos);
    const std::vector<zef_test::WebRequest> requests = server.Requests();
    if (!c.auth) {
      EXPECT_EQ(requests.size(), before);
      continue;
    }
    ASSERT_EQ(requests.size(), before + 1);  // a redirect's target is never asked
    const zef_test::WebRequest& got = requests.back();
    EXPECT_EQ(got.line.substr(0, 5), "POST ");
    EXPECT_EQ(got.line.substr(got.line.size() - 8), "HTTP/1.0");
    EXPECT_EQ(got.Header("Content-Type"), c.form.content_type);
    EXPECT_EQ(got.Header("Authorization"), c.auth);
    EXPECT_EQ(got.body, bytes);
  }
  curl_set_ca_bundle("");
}
