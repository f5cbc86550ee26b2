#include "platform/zef_platform_ftp.h"

#include <curl/curl.h>

#include <cstdio>

#include "platform/zef_platform_curl.h"

struct rFtpTransfer {
  const std::atomic<bool>* stop = nullptr;
  std::string* listing = nullptr;
  int64_t max_listing = 0;
  bool too_large = false;
  std::FILE* upload = nullptr;
  int64_t size = -1;
};

namespace {

size_t ftp_write(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<rFtpTransfer*>(user);
  const size_t bytes = size * count;
  if (!transfer->listing) return bytes;  // replies without a body we asked for
  if (int64_t(transfer->listing->size()) + int64_t(bytes) > transfer->max_listing) {
    transfer->too_large = true;
    return 0;  // anything but bytes ends the transfer with a write error
  }
  transfer->listing->append(data, bytes);
  return bytes;
}

size_t ftp_read(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<rFtpTransfer*>(user);
  if (!transfer->upload) return 0;
  const size_t bytes = std::fread(data, 1, size * count, transfer->upload);
  if (bytes == 0 && std::ferror(transfer->upload)) return CURL_READFUNC_ABORT;
  return bytes;
}

// Called at least once a second while a step waits, and more often while data flows.
int ftp_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<rFtpTransfer*>(user)->stop->load() ? 1 : 0;
}

// Unreserved characters stay; everything else, "/" included, is escaped.
std::string percent_encoded(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (keep) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// One folder or file name: libcurl decodes the address before it sends CWD and STOR, so a
// "/" would reach another folder and a line break another command; "." and ".." name no file.
bool component_usable(std::string_view name) {
  if (name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < ' ' || c == 127 || c == '/' || c == '\\') return false;
  }
  return true;
}

// The session's own words for what fails before libcurl is asked.
constexpr const char* cnHostUnusable = "the server's host or port cannot form an address";
constexpr const char* cnPathUnusable = "the server's host or port, a folder or the file name cannot form an address";
constexpr const char* cnNoFile = "the image file cannot be read";

struct rUrlRelease {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

struct cFtpSession::rHandle {
  CURL* curl = nullptr;
  rCurlConnect connect;  // the handle's connections' limit, read by its socket callback
  ~rHandle() {
    if (curl) curl_easy_cleanup(curl);  // sends QUIT on a live connection
  }
};

cFtpSession::cFtpSession(const rFtpTarget& account, const rFtpLimits& limits)
    : mAccount(account), mLimits(limits), mHandle(std::make_unique<rHandle>()) {
  curl_start_once();
}

cFtpSession::~cFtpSession() = default;

std::string cFtpSession::Address(const rFtpTarget& account, const std::vector<std::string>& folders,
                                 std::string_view name) {
  if (!curl_host_usable(account.host) || account.port < 1 || account.port > 65535) return {};
  // "%2F" first: the folders count from the server's root, not from the log-in folder.
  if (!name.empty() && !component_usable(name)) return {};
  std::string path = "/%2F";
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    if (!component_usable(folder)) return {};
    path += percent_encoded(folder);
    path += '/';
  }
  path += percent_encoded(name);
  std::unique_ptr<CURLU, rUrlRelease> url(curl_url());
  if (!url) return {};
  const std::string port = std::to_string(account.port);
  if (curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, account.host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK) {
    return {};
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

eFtpResult cFtpSession::Perform(const std::string& address, rFtpTransfer& transfer, eStep step) {
  CURL* c = mHandle->curl;
  if (!c) {
    c = mHandle->curl = curl_easy_init();
    if (!c) {
      mErrorText = "libcurl cannot start a transfer";
      return eFtpResult::Failed;
    }
    mHandle->connect = {.connect_ms = mLimits.connect_ms};
    curl_session_options(c, "ftp", mAccount.allow_plain ? eCurlTls::IfOffered : eCurlTls::Required,
                         mHandle->connect, mLimits.reply_s, mLimits.idle_s);
    curl_easy_setopt(c, CURLOPT_USERNAME, mAccount.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, mAccount.password.c_str());
    // Passive only, and the data connection goes to the control connection's host: a
    // PASV reply cannot send the client to another machine.
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);
    curl_easy_setopt(c, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ftp_write);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ftp_read);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ftp_progress);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }
  curl_easy_setopt(c, CURLOPT_NOBODY, long(step == eStep::Login));
  curl_easy_setopt(c, CURLOPT_UPLOAD, long(step == eStep::Store));
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(step == eStep::Store ? transfer.size : -1));
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_READDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  mHandle->connect.error_number = 0;
  const CURLcode code = curl_easy_perform(c);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  if (code == CURLE_OK) return eFtpResult::Ok;
  // libcurl's own words here ("Requested SSL level failed") do not tell a user what to change.
  mErrorText = code == CURLE_USE_SSL_FAILED
                   ? "the server offers no TLS, which the account requires; nothing was sent in the clear"
                   : curl_session_failure(code, error, mHandle->connect);
  switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return eFtpResult::Stopped;
    case CURLE_OPERATION_TIMEDOUT: return eFtpResult::TimedOut;
    case CURLE_COULDNT_CONNECT: return mHandle->connect.timed_out ? eFtpResult::TimedOut : eFtpResult::Failed;
    case CURLE_URL_MALFORMAT: return eFtpResult::BadAddress;
    default: return eFtpResult::Failed;
  }
}

eFtpResult cFtpSession::Login() {
  mErrorText.clear();
  if (mStop.load()) return eFtpResult::Stopped;
  std::string address = Address(mAccount, {}, {});
  if (address.empty()) {
    mErrorText = cnHostUnusable;
    return eFtpResult::BadAddress;
  }
  // The root without "%2F": no CWD and no transfer, only the log-in. Its own step, so a
  // refused log-in fails here with its own text rather than inside a listing.
  address.resize(address.size() - 3);
  rFtpTransfer transfer{&mStop};
  return Perform(address, transfer, eStep::Login);
}

eFtpResult cFtpSession::List(const std::vector<std::string>& folders, std::string& listing) {
  listing.clear();
  mErrorText.clear();
  if (mStop.load()) return eFtpResult::Stopped;
  // A trailing "/" makes it a listing of the folder.
  const std::string address = Address(mAccount, folders, {});
  if (address.empty()) {
    mErrorText = cnPathUnusable;
    return eFtpResult::BadAddress;
  }
  rFtpTransfer transfer{&mStop, &listing, mLimits.max_listing};
  const eFtpResult result = Perform(address, transfer, eStep::List);
  if (result != eFtpResult::Ok) {
    listing.clear();
    if (transfer.too_large) {
      mErrorText = "the folder's listing is larger than " + std::to_string(mLimits.max_listing) + " bytes";
      return eFtpResult::TooLarge;
    }
  }
  return result;
}

eFtpResult cFtpSession::Store(const std::vector<std::string>& folders, std::string_view name,
                              const std::string& local_file) {
  mErrorText.clear();
  if (mStop.load()) return eFtpResult::Stopped;
  const std::string address = name.empty() ? std::string() : Address(mAccount, folders, name);
  if (address.empty()) {
    mErrorText = cnPathUnusable;
    return eFtpResult::BadAddress;
  }
  std::FILE* file = std::fopen(local_file.c_str(), "rb");
  if (!file) {
    mErrorText = cnNoFile;
    return eFtpResult::NoFile;
  }
  rFtpTransfer transfer{&mStop};
  transfer.upload = file;
  int64_t size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::rewind(file);
  eFtpResult result = eFtpResult::NoFile;
  if (size >= 0) {
    transfer.size = size;
    result = Perform(address, transfer, eStep::Store);
  } else {
    mErrorText = cnNoFile;
  }
  std::fclose(file);
  return result;
}
