#include "platform/zef_platform_curl.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/zef_platform_process.h"

namespace {

// Opens the session's socket and connects it within the connect limit, so libcurl's own
// connect limit, which would also run over the log-in, need not bound it.
curl_socket_t session_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* connect_state = static_cast<rCurlConnect*>(user);
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->protocol);
  if (fd < 0) {
    connect_state->error_number = errno;
    return CURL_SOCKET_BAD;
  }
  if (::connect(fd, &address->addr, address->addrlen) == 0) return fd;
  // Kept for the failure's text: libcurl cannot see why a socket it did not open failed.
  int failure = errno;
  if (failure == EINPROGRESS) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(connect_state->connect_ms);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        connect_state->timed_out = true;
        failure = ETIMEDOUT;
        break;
      }
      pollfd wait{fd, POLLOUT, 0};
      const int ready = ::poll(&wait, 1, int(std::min<long long>(left, INT_MAX)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      int error = 0;
      socklen_t size = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
      if (error == 0) return fd;
      failure = error;
      break;
    }
  }
  connect_state->error_number = failure;
  ::close(fd);
  return CURL_SOCKET_BAD;
}

int session_socket_options(void*, curl_socket_t, curlsocktype) { return CURL_SOCKOPT_ALREADY_CONNECTED; }

std::mutex& ca_lock() {
  static std::mutex lock;
  return lock;
}

std::string& ca_file() {
  static std::string file;
  return file;
}

}  // namespace

void curl_set_ca_bundle(std::string_view pem_file) {
  std::lock_guard<std::mutex> hold(ca_lock());
  ca_file().assign(pem_file);
}

std::string curl_ca_bundle() {
  std::lock_guard<std::mutex> hold(ca_lock());
  return ca_file();
}

void curl_start_once() {
  // libcurl's global set-up is not safe against a second thread doing it at the same time.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void curl_use_tls_checks(void* curl_handle) {
  CURL* c = static_cast<CURL*>(curl_handle);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // libcurl copies the texts. Its built-in bundle and folder are set at its build and pass
  // the OpenSSL variables by: they are read here, as a program on OpenSSL's defaults reads
  // them. The program's own bundle comes first.
  const std::string bundle = curl_ca_bundle();
  const char* file = std::getenv("SSL_CERT_FILE");
  const char* folder = std::getenv("SSL_CERT_DIR");
  if (!bundle.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, bundle.c_str());
  } else {
    if (file && *file) curl_easy_setopt(c, CURLOPT_CAINFO, file);
    if (folder && *folder) curl_easy_setopt(c, CURLOPT_CAPATH, folder);
  }
}

void curl_session_options(void* curl_handle, const char* protocols, eCurlTls tls, rCurlConnect& connect,
                          int32_t reply_s, int32_t idle_s) {
  CURL* c = static_cast<CURL*>(curl_handle);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
  // Required fails before any log-in when the server offers no TLS.
  if (tls != eCurlTls::Implicit)
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(tls == eCurlTls::IfOffered ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_use_tls_checks(c);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, session_open_socket);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &connect);
  curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, session_socket_options);
  // The connections' own limit is above; the log-in's replies each have theirs.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(INT_MAX));
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(reply_s));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(idle_s));
  curl_easy_setopt(c, CURLOPT_PROXY, "");
}

std::string curl_session_failure(int32_t code, const char* error_buffer, const rCurlConnect& connect) {
  std::string text = error_buffer && *error_buffer ? error_buffer : curl_easy_strerror(CURLcode(code));
  if (code == CURLE_COULDNT_CONNECT && connect.error_number != 0)
    text += " (" + system_error_text(connect.error_number) + ")";
  return text;
}

bool curl_host_usable(std::string_view host) {
  if (host.empty()) return false;
  for (unsigned char c : host) {
    if (c <= ' ' || c == 127 || c == '@' || c == '/' || c == '\\' || c == '?' || c == '#') return false;
  }
  return true;
}
