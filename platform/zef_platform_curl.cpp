#include "platform/zef_platform_curl.h"

#include <curl/curl.h>

#include <mutex>

namespace {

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
  const std::string bundle = curl_ca_bundle();
  // libcurl copies the text; an empty bundle leaves its built-in default, the system's.
  if (!bundle.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, bundle.c_str());
}

void curl_session_options(void* curl_handle, const char* protocols, eCurlTls tls, int32_t connect_ms,
                          int32_t reply_s, int32_t idle_s) {
  CURL* c = static_cast<CURL*>(curl_handle);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
  // Required fails before any log-in when the server offers no TLS.
  if (tls != eCurlTls::Implicit)
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(tls == eCurlTls::IfOffered ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_use_tls_checks(c);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connect_ms));
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(reply_s));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(idle_s));
  curl_easy_setopt(c, CURLOPT_PROXY, "");
}

bool curl_host_usable(std::string_view host) {
  if (host.empty()) return false;
  for (unsigned char c : host) {
    if (c <= ' ' || c == 127 || c == '@' || c == '/' || c == '\\' || c == '?' || c == '#') return false;
  }
  return true;
}
