// An HTTP server of the test's own on 127.0.0.1 (a port the system picks), so web fetches are
// tested without reaching outside the machine. Each connection gets a thread that reads one
// request head (and the body its Content-Length announces) and hands it to the test's handler, which answers through the connection:
// a whole reply, raw bytes, pauses, or a wait for the client to hang up. Every reply should
// close the connection (Reply does), so a client never sends a second request on it.
//
//   zef_test::HttpServer server([](const zef_test::HttpRequest& request, zef_test::HttpConnection& c) {
//     c.Reply(200, "image/png", png_bytes);
//   });
//   fetch(server.Url("/a.png"));
//
// With a certificate and key (a zef_test::TestCa's) the server speaks TLS, and Url answers
// "https://127.0.0.1:<port>...": the client must trust the test CA (curl_set_ca_bundle).
//
// The destructor wakes handlers that pause or wait and joins every thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zef_test {

struct HttpRequest {
  std::string line;    // "GET /a.png HTTP/1.1"
  std::string method;  // "GET"
  std::string target;  // "/a.png", or an absolute address when sent to a proxy
  std::string head;    // every line of the head, the request line included
  std::string body;    // as many bytes as Content-Length announced (and arrived)
};

class HttpServer;

// TLS for a server: the PEM files of its certificate and key; empty: plain HTTP.
struct HttpTls {
  std::string cert_file;
  std::string key_file;
};

class HttpConnection {
public:
  // A status line, Content-Type, Content-Length, "Connection: close", extra header lines
  // (each ending in CRLF), a blank line and the body.
  bool Reply(int status, std::string_view content_type, std::string_view body, std::string_view extra_headers = {});
  bool Reply(int status, std::string_view content_type, const std::vector<uint8_t>& body,
             std::string_view extra_headers = {});
  // Bytes as they are; false when the client is gone.
  bool Send(std::string_view bytes);
  // Sleeps, or less when the server stops; false when it stopped.
  bool Pause(int32_t ms);
  // Waits until the client hangs up; true when it did within ms, or when the server stops
  // (the handler should return then).
  bool WaitClosed(int32_t ms);

private:
  friend class HttpServer;

  HttpConnection(HttpServer& server, int socket, void* tls) : mServer(server), mSocket(socket), mTls(tls) {}
  // One read of at most size bytes, waiting up to ms: the count, 0 on time-out, -1 when the
  // client has closed or failed.
  long Read(char* buffer, size_t size, int32_t ms);
  HttpServer& mServer;
  int mSocket;
  void* mTls;  // the connection's SSL, null for plain HTTP
};

using HttpHandler = std::function<void(const HttpRequest& request, HttpConnection& connection)>;

class HttpServer {
public:
  explicit HttpServer(HttpHandler handler, const HttpTls& tls = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int Port() const { return mPort; }
  // "http://127.0.0.1:<port>" (https with TLS) followed by the path.
  std::string Url(std::string_view path) const;
  // Requests whose head was read so far, and their lines in order of arrival.
  int32_t Requests() const;
  std::vector<std::string> RequestLines() const;
  // Waits until count requests have arrived; false when ms passed first.
  bool WaitRequests(int32_t count, int32_t ms) const;
  // Connections whose handler has returned.
  int32_t Finished() const;
  bool WaitFinished(int32_t count, int32_t ms) const;

private:
  friend class HttpConnection;
  void AcceptLoop();
  void Serve(int socket);
  bool Stopping() const { return mStop.load(); }
  // Sleeps up to ms; false when the server stops meanwhile.
  bool SleepUnlessStopped(int32_t ms);

  HttpHandler mHandler;
  void* mTlsContext = nullptr;  // SSL_CTX, null for plain HTTP
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::vector<std::string> mLines;
  int32_t mFinished = 0;
  std::vector<std::thread> mThreads;  // under mLock
  std::thread mAcceptor;
};

}  // namespace zef_test
