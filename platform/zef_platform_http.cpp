#include "platform/zef_platform_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "framework/system/zef_platform_file.h"
#include "platform/zef_platform_curl.h"

namespace {

struct rCurlRelease {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

using tSteady = std::chrono::steady_clock;

}  // namespace

// Where the body goes, and the state one transfer keeps for its callbacks.
struct cHttpGet::rSink {
  std::vector<uint8_t>* body = nullptr;  // into memory, or
  rFile* file = nullptr;                 // into a file
  const rHttpHooks* hooks = nullptr;
  int64_t max_body = 0;
  const std::atomic<bool>* stop = nullptr;
  int64_t received = 0;
  bool too_large = false;
  bool write_failed = false;
  tSteady::time_point last_beat{};
  rFile* upload = nullptr;  // the body file of a POST
  int64_t upload_left = 0;
  bool read_failed = false;
};

namespace {

size_t write_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<cHttpGet::rSink*>(user);
  const size_t bytes = size * count;  // libcurl hands at most CURL_MAX_WRITE_SIZE at a time
  if (sink->received + int64_t(bytes) > sink->max_body) {
    sink->too_large = true;
    return 0;  // anything but bytes ends the transfer with a write error
  }
  if (sink->file) {
    if (!file_write(*sink->file, data, int64_t(bytes))) {
      sink->write_failed = true;
      return 0;
    }
  } else {
    sink->body->insert(sink->body->end(), data, data + bytes);
  }
  sink->received += int64_t(bytes);
  if (sink->hooks && sink->hooks->bytes_read) sink->hooks->bytes_read(int64_t(bytes));
  return bytes;
}

// The next block of a POST's body file; the size was announced, so the end is known.
size_t read_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<cHttpGet::rSink*>(user);
  const int64_t block = std::min<int64_t>(int64_t(size * count), sink->upload_left);
  if (block <= 0) return 0;
  if (!file_read(*sink->upload, data, block)) {
    sink->read_failed = true;
    return CURL_READFUNC_ABORT;
  }
  sink->upload_left -= block;
  return size_t(block);
}

// Called at least once a second while the transfer waits, and more often while data flows.
int transfer_info(void* user, curl_off_t download_total, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<cHttpGet::rSink*>(user);
  if (sink->stop->load()) return 1;
  if (sink->hooks && sink->hooks->heartbeat) {
    const auto now = tSteady::now();
    if (now - sink->last_beat >= std::chrono::milliseconds(sink->hooks->heartbeat_ms)) {
      sink->last_beat = now;
      sink->hooks->heartbeat(download_total > 0 ? int64_t(download_total) : 0);
    }
  }
  return 0;
}

eHttpResult result_of(CURLcode code, const cHttpGet::rSink& sink) {
  switch (code) {
    case CURLE_OK: return eHttpResult::Ok;
    case CURLE_ABORTED_BY_CALLBACK: return sink.read_failed ? eHttpResult::Failed : eHttpResult::Stopped;
    case CURLE_OPERATION_TIMEDOUT: return eHttpResult::TimedOut;
    case CURLE_FILESIZE_EXCEEDED: return eHttpResult::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL: return eHttpResult::Refused;
    case CURLE_WRITE_ERROR:
      if (sink.too_large) return eHttpResult::TooLarge;
      return sink.write_failed ? eHttpResult::WriteFailed : eHttpResult::Failed;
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
  rSink sink;
  sink.body = &body;
  const eHttpResult result = Perform(address, sink);
  if (result != eHttpResult::Ok) {
    body.clear();
    body.shrink_to_fit();
  }
  return result;
}

eHttpResult cHttpGet::GetToFile(std::string_view address, rFile& file, const rHttpHooks& hooks) {
  rSink sink;
  sink.file = &file;
  sink.hooks = &hooks;
  return Perform(address, sink);
}

eHttpResult cHttpGet::Post(std::string_view address, const rHttpPost& form, std::vector<uint8_t>& reply) {
  reply.clear();
  rSink sink;
  sink.body = &reply;
  rFile file;
  file_init(file);
  eHttpResult result;
  if (!form.body_file.empty()) {
    if (!file_open(file, form.body_file, cnFileModeRead) || (sink.upload_left = file_size(file)) < 0) {
      mStatus = 0;
      mErrorText = "the body file cannot be read";
      if (file.IsOpen()) file_close(file);
      return eHttpResult::Failed;
    }
    sink.upload = &file;
  }
  result = Perform(address, sink, &form);
  if (file.IsOpen()) file_close(file);
  if (result != eHttpResult::Ok) {
    reply.clear();
    reply.shrink_to_fit();
  }
  return result;
}

eHttpResult cHttpGet::Perform(std::string_view address, rSink& sink, const rHttpPost* post) {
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
  sink.max_body = mLimits.max_body;
  sink.stop = &mStop;
  sink.last_beat = tSteady::now();

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  // Threads of their own: no signals for time-outs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Addresses come from documents: never a file, an FTP server or any other protocol, not
  // even through a redirect.
  const char* protocols = mLimits.https_only ? "https" : "http,https";
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  // A form goes where it was sent or nowhere: its reply to a redirect is the answer.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, post ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(mLimits.max_redirects));
  curl_use_tls_checks(c);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(mLimits.connect_ms));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(mLimits.total_ms));
  // Refuses a body announced too large before it comes; write_body stops one that grows.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(mLimits.max_body));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, transfer_info);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  // The proxy is the settings' choice: an empty text switches off the environment's
  // proxies, and no host is exempt from a proxy that is set.
  curl_easy_setopt(c, CURLOPT_PROXY, post ? "" : mProxy.c_str());
  curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
  curl_easy_setopt(c, CURLOPT_NOPROXY, "");

  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  std::string user, password;
  if (post) {
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    if (sink.upload) {
      curl_easy_setopt(c, CURLOPT_READFUNCTION, read_body);
      curl_easy_setopt(c, CURLOPT_READDATA, &sink);
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(sink.upload_left));
    } else {
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post->body.size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, post->body.data() ? post->body.data() : "");
    }
    const std::string type = "Content-Type: " + std::string(post->content_type);
    curl_slist* list = curl_slist_append(nullptr, type.c_str());
    // No waiting for a "100 Continue" that an HTTP/1.0 server never sends.
    if (list) list = curl_slist_append(list, "Expect:");
    headers.reset(list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    if (!post->user.empty()) {
      user.assign(post->user);
      password.assign(post->password);
      curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
      curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
      curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    }
  }

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) mStatus = int32_t(status);
  const eHttpResult result = result_of(code, sink);
  if (result != eHttpResult::Ok) mErrorText = error[0] ? error : curl_easy_strerror(code);
  return result;
}
