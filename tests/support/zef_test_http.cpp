/*
 * Serves HTTP or TLS on a loopback port, with one thread accepting and one more for each
 * connection. Serve reads a request, records its line, runs the test's handler on an
 * HttpConnection and then closes the socket. The request lines, the finished count and the thread
 * list are shared under mLock, and mChanged announces changes to the waiting methods. Stopping
 * sets mStop, which the polling loops check between short waits and which wakes paused handlers.
 */
#include "support/zef_test_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace zef_test {

namespace {

// Waits for the network are cut into slices of this length so that loops notice mStop soon after
// it is set.
constexpr int32_t cnPollMs = 20;
// Checked before each read, so a head can exceed it by less than one read buffer.
constexpr size_t cnMaxHead = 64 * 1024;
// How long a body may pause between its pieces before the request goes on without the rest.
constexpr int32_t cnBodyWaitMs = 5000;

// The Content-Length of a request head, 0 without one.
size_t content_length(const std::string& head) {
  static constexpr std::string_view kName = "content-length:";
  // The search starts at the first line end, which skips the request line. For "POST /x HTTP/1.1",
  // then "Content-Length: 5", the name matches after that line end, and strtoull skips the space
  // and stops at the carriage return, giving 5.
  for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
    // Too few bytes are left for the name, which also keeps the indexing below inside the head.
    if (head.size() < at + 2 + kName.size()) break;
    bool same = true;
    for (size_t i = 0; i < kName.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(head[at + 2 + i])) == kName[i];
    if (same) return size_t(std::strtoull(head.c_str() + at + 2 + kName.size(), nullptr, 10));
  }
  return 0;
}

using Clock = std::chrono::steady_clock;

// Waits up to ms for the socket to become readable; false on time-out.
bool readable(int socket, int32_t ms) {
  pollfd poller{socket, POLLIN, 0};
  // poll also counts a hang-up or an error as an event, so the read that follows gets to report
  // it.
  return poll(&poller, 1, ms) > 0;
}

}  // namespace

bool HttpConnection::Reply(int status, std::string_view content_type, std::string_view body,
                           std::string_view extra_headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Reply\r\n";
  if (!content_type.empty()) head.append("Content-Type: ").append(content_type).append("\r\n");
  head.append("Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n");
  head.append(extra_headers).append("\r\n");
  // The body is not tried once sending the head has failed.
  return Send(head) && Send(body);
}

bool HttpConnection::Reply(int status, std::string_view content_type, const std::vector<uint8_t>& body,
                           std::string_view extra_headers) {
  return Reply(status, content_type,
               std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), extra_headers);
}

bool HttpConnection::Send(std::string_view bytes) {
  if (mTls) {
    auto* ssl = static_cast<SSL*>(mTls);
    while (!bytes.empty()) {
      // The cap of 1 MiB keeps the length within the int that SSL_write takes; the loop sends the
      // rest.
      const int sent = SSL_write(ssl, bytes.data(), int(std::min<size_t>(bytes.size(), 1 << 20)));
      if (sent <= 0) return false;
      bytes.remove_prefix(size_t(sent));
    }
    return true;
  }
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE.
    const ssize_t sent = send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(size_t(sent));
  }
  return true;
}

bool HttpConnection::Pause(int32_t ms) { return mServer.SleepUnlessStopped(ms); }

long HttpConnection::Read(char* buffer, size_t size, int32_t ms) {
  if (mTls) {
    auto* ssl = static_cast<SSL*>(mTls);
    // Bytes OpenSSL has already decrypted no longer show up in poll, so they are asked for first;
    // otherwise the wait could time out with data at hand.
    if (SSL_pending(ssl) == 0 && !readable(mSocket, ms)) return 0;
    const int got = SSL_read(ssl, buffer, int(size));
    if (got > 0) return got;
    const int error = SSL_get_error(ssl, got);
    // A record that is still incomplete counts as a time-out, so the caller tries again.
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
  }
  if (!readable(mSocket, ms)) return 0;
  const ssize_t got = recv(mSocket, buffer, size, 0);
  if (got < 0 && errno == EINTR) return 0;
  // recv answers 0 for an orderly close, which becomes -1 here because 0 already means time-out.
  return got > 0 ? long(got) : -1;
}

bool HttpConnection::WaitClosed(int32_t ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  char scrap[256];
  while (Clock::now() < end) {
    if (mServer.Stopping()) return true;
    // Whatever the client still sends is read and dropped, since a close shows only after the
    // pending bytes.
    if (Read(scrap, sizeof scrap, cnPollMs) < 0) return true;
  }
  return false;
}

// A constructor that throws gets no destructor call, so each failure after an allocation frees by
// hand what exists so far.
HttpServer::HttpServer(HttpHandler handler, const HttpTls& tls) : mHandler(std::move(handler)) {
  if (!tls.cert_file.empty()) {
    // A client that hangs up mid-reply must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context || SSL_CTX_use_certificate_chain_file(context, tls.cert_file.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, tls.key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
      SSL_CTX_free(context);
      throw std::runtime_error("test server: cannot load the certificate or key");
    }
    mTlsContext = context;
  }
  mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (mListen < 0) throw std::runtime_error("test server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then fills in the number that Url
  // needs.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(mListen, 16) != 0 ||
      getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(mListen);
    SSL_CTX_free(static_cast<SSL_CTX*>(mTlsContext));
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  mPort = ntohs(address.sin_port);
  // Started last, because the thread uses the listening socket and the TLS context at once.
  mAcceptor = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer() {
  {
    // Setting the flag under the lock keeps a waiter from missing the wake-up between testing the
    // flag and falling asleep.
    std::lock_guard lock(mLock);
    mStop.store(true);
  }
  mChanged.notify_all();
  mAcceptor.join();
  // The acceptor has ended: no thread is added any more.
  for (std::thread& thread : mThreads) thread.join();
  close(mListen);
  SSL_CTX_free(static_cast<SSL_CTX*>(mTlsContext));
}

std::string HttpServer::Url(std::string_view path) const {
  return (mTlsContext ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(mPort) + std::string(path);
}

int32_t HttpServer::Requests() const {
  std::lock_guard lock(mLock);
  return int32_t(mLines.size());
}

std::vector<std::string> HttpServer::RequestLines() const {
  std::lock_guard lock(mLock);
  return mLines;
}

bool HttpServer::WaitRequests(int32_t count, int32_t ms) const {
  std::unique_lock lock(mLock);
  // The condition is tested before sleeping, so requests that came earlier count and the call may
  // return at once.
  return mChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return int32_t(mLines.size()) >= count; });
}

int32_t HttpServer::Finished() const {
  std::lock_guard lock(mLock);
  return mFinished;
}

bool HttpServer::WaitFinished(int32_t count, int32_t ms) const {
  std::unique_lock lock(mLock);
  return mChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mFinished >= count; });
}

bool HttpServer::SleepUnlessStopped(int32_t ms) {
  std::unique_lock lock(mLock);
  // wait_for answers true when the stop flag is set, hence the negation. Notifications about
  // requests only cause another test of the flag.
  return !mChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mStop.load(); });
}

void HttpServer::AcceptLoop() {
  while (!mStop.load()) {
    // accept4 runs only after a connection is reported, so the loop is not held there while the
    // server is stopping.
    if (!readable(mListen, cnPollMs)) continue;
    const int socket = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    std::lock_guard lock(mLock);
    mThreads.emplace_back([this, socket] { Serve(socket); });
  }
}

void HttpServer::Serve(int socket) {
  SSL* ssl = nullptr;
  bool ready = true;
  if (mTlsContext) {
    // The handshake blocks, bounded by the socket's time-outs.
    const timeval limit{5, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ssl = SSL_new(static_cast<SSL_CTX*>(mTlsContext));
    ready = ssl && SSL_set_fd(ssl, socket) == 1 && SSL_accept(ssl) == 1;
    if (!ready) ERR_clear_error();
  }
  // The connection only borrows the socket and the SSL; Serve releases both below, so a handler
  // must not keep the connection after it returns.
  HttpConnection connection(*this, socket, ssl);
  std::string head;
  char buffer[4096];
  while (ready && head.find("\r\n\r\n") == std::string::npos && head.size() < cnMaxHead && !mStop.load()) {
    const long got = connection.Read(buffer, sizeof buffer, cnPollMs);
    if (got < 0) break;
    head.append(buffer, size_t(got));
  }
  const size_t end = head.find("\r\n\r\n");
  if (end != std::string::npos) {
    HttpRequest request;
    // Keeps the line end of the last header and drops the blank line.
    request.head = head.substr(0, end + 2);
    request.line = head.substr(0, head.find("\r\n"));
    const size_t space = request.line.find(' ');
    request.method = request.line.substr(0, space);
    if (space != std::string::npos) {
      const size_t second = request.line.find(' ', space + 1);
      // In "GET /a.png HTTP/1.1" the spaces are at 3 and 10, so 6 characters from 4 on give
      // "/a.png". Without a second space the rest of the line is the target.
      request.target = request.line.substr(space + 1, second == std::string::npos ? second : second - space - 1);
    }
    // The body the head announces: what came with the head, then more until it is all
    // there, the client stops sending or the server stops.
    const size_t length = content_length(request.head);
    // Bytes beyond the announced length are cut off here, and the reads below ask for no more than
    // is missing.
    request.body = head.substr(end + 4, length);
    for (int32_t idle = 0; request.body.size() < length && idle < cnBodyWaitMs && !mStop.load();) {
      const long got = connection.Read(buffer, std::min(sizeof buffer, length - request.body.size()), cnPollMs);
      if (got < 0) break;
      // Any arriving byte resets the idle time, so a slow body is accepted as long as no single
      // pause reaches the limit.
      idle = got == 0 ? idle + cnPollMs : 0;
      request.body.append(buffer, size_t(got));
    }
    {
      std::lock_guard lock(mLock);
      // Recorded before the handler runs, so WaitRequests can return while the reply is still
      // being made; WaitFinished covers the end of it.
      mLines.push_back(request.line);
    }
    mChanged.notify_all();
    // Nothing here catches exceptions, so one that leaves the handler ends the test program.
    mHandler(request, connection);
  }
  if (ssl) {
    // The closing TLS alert is sent only when the handshake had succeeded.
    if (ready) SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
  }
  shutdown(socket, SHUT_RDWR);
  close(socket);
  {
    std::lock_guard lock(mLock);
    // Counts every connection served, including one whose handshake failed or whose head never
    // became complete.
    ++mFinished;
  }
  mChanged.notify_all();
}

}  // namespace zef_test
