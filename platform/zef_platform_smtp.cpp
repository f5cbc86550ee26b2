#include "platform/zef_platform_smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/zef_platform_curl.h"

namespace {

struct rSmtpUpload {
  const std::atomic<bool>* stop = nullptr;
  std::string_view message;
  size_t sent = 0;
};

size_t smtp_read(char* data, size_t size, size_t count, void* user) {
  auto* upload = static_cast<rSmtpUpload*>(user);
  const size_t bytes = std::min(size * count, upload->message.size() - upload->sent);
  std::memcpy(data, upload->message.data() + upload->sent, bytes);
  upload->sent += bytes;
  return bytes;
}

// Called at least once a second while the exchange waits, and more often while data flows.
int smtp_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<rSmtpUpload*>(user)->stop->load() ? 1 : 0;
}

// Watches the exchange until TLS is up. libcurl asks for STARTTLS when an EHLO line begins
// with those capitals ("STARTTLSX" and "STARTTLS x" too) and passes over the keyword written
// otherwise; when plain SMTP is allowed it goes on in the clear, and logs in, after any answer
// but 220. A server asked for TLS that does not give it is a downgrade, not a server without
// TLS, so the exchange ends at that answer. Whether STARTTLS was asked is read from what the
// client sent (its debug stream), never guessed from the EHLO lines. A server that offers
// STARTTLS in a form libcurl does not take up offers TLS this client cannot use: the exchange
// ends after its EHLO reply, before the log-in. Only that stop follows libcurl's rule (a
// line that begins with the capitals); were libcurl to take up more forms, it would end a
// send that TLS could have carried. Reply lines arrive here before libcurl acts on them,
// and the client's commands once sent, before their replies are read.
struct rStartTlsWatch {
  std::string command;     // the first bytes of the client's last command line
  bool line_start = true;  // the next byte the client sends starts a command
  bool upgraded = false;
  bool listed_capitals = false;  // the EHLO reply has a line libcurl takes as STARTTLS
  bool listed_other = false;     // ... and one that offers it, written otherwise
  std::string refused_reply;     // the answer to STARTTLS when it was not 220
  bool not_taken_up = false;     // ended after an EHLO reply that listed_other alone
};

constexpr std::string_view cnStartTls = "STARTTLS";

int smtp_sent(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_OUT) return 0;
  auto* watch = static_cast<rStartTlsWatch*>(user);
  // Only a command's first bytes are kept: AUTH lines carry credentials.
  for (size_t i = 0; i < size; ++i) {
    if (watch->line_start) {
      watch->command.clear();
      watch->line_start = false;
    }
    if (data[i] == '\n') {
      watch->line_start = true;
    } else if (data[i] != '\r' && watch->command.size() < cnStartTls.size()) {
      watch->command += data[i];
    }
  }
  return 0;
}

size_t smtp_reply_line(char* data, size_t size, size_t count, void* user) {
  auto* watch = static_cast<rStartTlsWatch*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (watch->upgraded || line.size() < 3) return bytes;
  const bool last = line.size() == 3 || line[3] == ' ';
  const std::string_view code = line.substr(0, 3);
  if (watch->command == cnStartTls) {
    if (code != "220") {
      watch->refused_reply = std::string(code);
      return 0;  // ends the transfer before libcurl sends its next command
    }
    if (last) watch->upgraded = true;
    return bytes;
  }
  if (watch->command.compare(0, 5, "EHLO ") != 0 || code != "250") return bytes;
  const std::string_view listed = line.substr(std::min<size_t>(4, line.size()));
  if (listed.substr(0, cnStartTls.size()) == cnStartTls) {
    watch->listed_capitals = true;
  } else {
    // An EHLO keyword ends at a blank; its case does not matter.
    const size_t end = std::min(listed.find_first_of(" \t"), listed.size());
    if (end == cnStartTls.size() && curl_strnequal(listed.data(), cnStartTls.data(), end)) watch->listed_other = true;
  }
  if (last && watch->listed_other && !watch->listed_capitals) {
    watch->not_taken_up = true;
    return 0;
  }
  return bytes;
}

struct rSmtpHandleRelease {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct rSmtpListRelease {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct rSmtpUrlRelease {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

}  // namespace

cSmtpSend::cSmtpSend(const rSmtpTarget& target, const rSmtpLimits& limits) : mTarget(target), mLimits(limits) {
  curl_start_once();
}

bool cSmtpSend::MailboxUsable(std::string_view address) {
  // A line break would end the command and start another; "<" and ">" would close the path.
  if (address.empty() || address.size() > 320) return false;
  for (unsigned char c : address) {
    if (c <= ' ' || c == 127 || c == '<' || c == '>') return false;
  }
  return true;
}

std::string cSmtpSend::Address(const rSmtpTarget& target) {
  if (!curl_host_usable(target.host) || target.port < 1 || target.port > 65535) return {};
  std::unique_ptr<CURLU, rSmtpUrlRelease> url(curl_url());
  if (!url) return {};
  const std::string port = std::to_string(target.port);
  if (curl_url_set(url.get(), CURLUPART_SCHEME, target.implicit_tls ? "smtps" : "smtp", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, target.host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK) {
    return {};
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  // curl_url adds the root path; the EHLO name is taken from the path, so none is sent.
  if (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

eSmtpResult cSmtpSend::Send(std::string_view sender, const std::vector<std::string>& recipients,
                            std::string_view message) {
  mErrorText.clear();
  if (mStop.load()) return eSmtpResult::Stopped;
  const std::string address = Address(mTarget);
  if (address.empty()) {
    mErrorText = "the server's host or port cannot form an address";
    return eSmtpResult::BadAddress;
  }
  if (!MailboxUsable(sender) || recipients.empty()) {
    mErrorText = "no usable sender or recipient";
    return eSmtpResult::BadAddress;
  }
  std::unique_ptr<curl_slist, rSmtpListRelease> to;
  for (const std::string& recipient : recipients) {
    if (!MailboxUsable(recipient)) {
      mErrorText = "a recipient is not a usable address";
      return eSmtpResult::BadAddress;
    }
    const std::string path = "<" + recipient + ">";
    curl_slist* grown = curl_slist_append(to.get(), path.c_str());
    if (!grown) {
      mErrorText = "out of memory";
      return eSmtpResult::Failed;
    }
    to.release();
    to.reset(grown);
  }
  std::unique_ptr<CURL, rSmtpHandleRelease> handle(curl_easy_init());
  CURL* c = handle.get();
  if (!c) {
    mErrorText = "libcurl cannot start a transfer";
    return eSmtpResult::Failed;
  }
  rSmtpUpload upload{&mStop, message};
  const std::string from = "<" + std::string(sender) + ">";
  // STARTTLS Required fails before AUTH and MAIL when the server offers none.
  rCurlConnect connect{.connect_ms = mLimits.connect_ms};
  curl_session_options(c, "smtp,smtps",
                       mTarget.implicit_tls  ? eCurlTls::Implicit
                       : mTarget.allow_plain ? eCurlTls::IfOffered
                                             : eCurlTls::Required,
                       connect, mLimits.reply_s, mLimits.idle_s);
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  if (!mTarget.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, mTarget.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, mTarget.password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, to.get());
  // Every recipient must be taken: libcurl's default ends the send at the first refusal,
  // before DATA (no recipient failures are allowed unless asked for).
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
  curl_easy_setopt(c, CURLOPT_READFUNCTION, smtp_read);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, smtp_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &upload);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  rStartTlsWatch watch;
  if (!mTarget.implicit_tls) {
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, smtp_reply_line);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &watch);
    // The debug stream goes to smtp_sent alone, never to the standard error.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, smtp_sent);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &watch);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  }
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return eSmtpResult::Ok;
  if (!watch.refused_reply.empty()) {
    const bool digits = std::all_of(watch.refused_reply.begin(), watch.refused_reply.end(),
                                    [](char d) { return d >= '0' && d <= '9'; });
    mErrorText = "the server refused STARTTLS (reply " + (digits ? watch.refused_reply : std::string("not a number")) +
                 "); the exchange was ended there and nothing was sent in the clear";
    return eSmtpResult::Failed;
  }
  if (watch.not_taken_up) {
    mErrorText =
        "the server offers STARTTLS but not in capitals, which the mail library does not take up; the exchange was "
        "ended before the log-in and nothing was sent in the clear";
    return eSmtpResult::Failed;
  }
  mErrorText = curl_session_failure(code, error, connect);
  long reply = 0;
  if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply) == CURLE_OK && reply > 0) {
    mErrorText += " (last reply " + std::to_string(reply) + ")";
  }
  switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return eSmtpResult::Stopped;
    case CURLE_OPERATION_TIMEDOUT: return eSmtpResult::TimedOut;
    case CURLE_COULDNT_CONNECT: return connect.timed_out ? eSmtpResult::TimedOut : eSmtpResult::Failed;
    case CURLE_URL_MALFORMAT: return eSmtpResult::BadAddress;
    default: return eSmtpResult::Failed;
  }
}
