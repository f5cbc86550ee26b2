#include "platform/zef_platform_http.h"

#include <curl/curl.h>

#include <memory>

#include "platform/zef_platform_curl.h"

namespace {

struct rCurlRelease {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct rTransfer {
  std::vector<uint8_t>* body;
  int64_t max_body;
  const std::atomic<bool>* stop;
  bool too_large = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<rTransfer*>(user);
  const size_t bytes = size * count;  // libcurl hands at most CURL_MAX_WRITE_SIZE at a time
  if (int64_t(transfer->body->size()) + int64_t(bytes) > transfer->max_body) {
    transfer->too_large = true;
    return 0;  // anything but bytes ends the transfer with a write error
  }
  transfer->body->insert(transfer->body->end(), data, data + bytes);
  return bytes;
}

// Called at least once a second while the transfer waits, and more often while data flows.
int transfer_info(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<rTransfer*>(user)->stop->load() ? 1 : 0;
}

eHttpResult result_of(CURLcode code, const rTransfer& transfer) {
  switch (code) {
    case CURLE_OK: return eHttpResult::Ok;
    case CURLE_ABORTED_BY_CALLBACK: return eHttpResult::Stopped;
    case CURLE_OPERATION_TIMEDOUT: return eHttpResult::TimedOut;
    case CURLE_FILESIZE_EXCEEDED: return eHttpResult::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL: return eHttpResult::Refused;
    case CURLE_WRITE_ERROR: return transfer.too_large ? eHttpResult::TooLarge : eHttpResult::Failed;
    default: return eHttpResult::Failed;
  }
}

}  // namespace

cHttpGet::cHttpGet(const rHttpLimits& limits) : mLimits(limits) { curl_start_once(); }

cHttpGet::~cHttpGet() = default;

void cHttpGet::SetProxy(std::string_view host, std::string_view port) {
  mProxy.assign(host);
  if (!host.empty() && !port.empty()) mProxy.append(":").append(port);
}

eHttpResult cHttpGet::Get(std::string_view address, std::vector<uint8_t>& body) {
  body.clear();
  mStatus = 0;
  mErrorText.clear();
  if (mStop.load()) return eHttpResult::Stopped;
  std::unique_ptr<CURL, rCurlRelease> curl(curl_easy_init());
  if (!curl) {
    mErrorText = "libcurl cannot start a transfer";
    return eHttpResult::Failed;
  }
  CURL* c = curl.get();
  const std::string url(address);
  char error[CURL_ERROR_SIZE] = {};
  rTransfer transfer{&body, mLimits.max_body, &mStop};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  // Threads of their own: no signals for time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Addresses come from documents: never a file, an FTP server or any other protocol, not
  // even through a redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(mLimits.max_redirects));
  curl_use_tls_checks(c);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(mLimits.connect_ms));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(mLimits.total_ms));
  // Refuses a body announced too large before it comes; write_body stops one that grows.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(mLimits.max_body));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, transfer_info);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  // The proxy is the settings' choice: an empty text switches off the environment's
  // proxies, and no host is exempt from a proxy that is set.
  curl_easy_setopt(c, CURLOPT_PROXY, mProxy.c_str());
  curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
  curl_easy_setopt(c, CURLOPT_NOPROXY, "");

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) mStatus = int32_t(status);
  const eHttpResult result = result_of(code, transfer);
  if (result != eHttpResult::Ok) {
    body.clear();
    body.shrink_to_fit();
    mErrorText = error[0] ? error : curl_easy_strerror(code);
  }
  return result;
}
