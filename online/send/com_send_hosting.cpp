/*
 * Sends an image or a status message to a hosting service over HTTP and reads the XML answer to an
 * upload. Run renders the image, then takes one of two paths: PostStatus puts the message in the
 * address, while Upload builds a multipart form around the image file and hands the reply to
 * hosting_reply_read. Both go through Send, which publishes the client so that Abort can stop it
 * from another thread. The service addresses live in one process-wide value behind a lock. The
 * reply reader collects what it needs in expat callbacks and judges it only after the whole
 * document has parsed.
 */
#include "online/send/com_send_hosting.h"

// Debian's expat is built with DTD support; the bounded parser needs its declarations.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include <climits>

#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/vector/zef_xml_bounded.h"
#include "platform/zef_platform_cipher.h"
#include "platform/zef_platform_http.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr int32_t kReplyDepthMax = 64;

std::mutex& endpoints_lock() {
  static std::mutex lock;
  return lock;
}

// Hands out a reference to the shared value, so callers hold endpoints_lock for as long as they
// use it. The value is built from the compiled-in addresses at first use.
rHostingEndpoints& endpoints_value() {
  static rHostingEndpoints endpoints = hosting_build_endpoints();
  return endpoints;
}

// Pieces 1 to 3 of the form: the image part's head.
std::string body_head(const rHostingForm& form) {
  std::string head;
  head.append("--").append(form.boundary).append(kCrLf);
  head.append("Content-Disposition: Form-Data; Name=\"media\"; filename=\"")
      .append(hosting_quoted_file_name(form.file_name))
      .append("\"");
  head.append(kCrLf);
  // The second line break is the blank line that ends the part's headers; the image bytes follow
  // at once.
  head.append("Content-Type: Application/octet-string").append(kCrLf).append(kCrLf);
  return head;
}

// Opens with a line break because the previous part's data ends without one; multipart readers
// count that break as part of the delimiter, not of the data. The caller appends the value
// straight after the call.
void text_part(std::string& body, std::string_view boundary, std::string_view name) {
  body.append(kCrLf).append("--").append(boundary).append(kCrLf);
  body.append("Content-Disposition: Form-Data; Name=\"").append(name).append("\"").append(kCrLf);
  body.append("Content-Type: Text/plain").append(kCrLf).append(kCrLf);
}

// Pieces 5 to 8: user, password, the message when posted, the closing boundary.
std::string body_tail(const rHostingForm& form) {
  std::string tail;
  text_part(tail, form.boundary, "username");
  tail.append(form.user);
  text_part(tail, form.boundary, "password");
  tail.append(form.password);
  if (!form.just_upload && form.message && !form.message->empty()) {
    text_part(tail, form.boundary, "message");
    // Each line gets its break, the last one too: "a" and "b" are sent as "a", break, "b", break,
    // before the delimiter adds its own.
    for (const std::string& line : *form.message) tail.append(line).append(kCrLf);
  }
  tail.append(kCrLf).append("--").append(form.boundary).append("--").append(kCrLf);
  return tail;
}

// Control characters, blanks and bytes from 127 up are escaped, and so is "%" itself, or a typed
// "%41" would reach the service as "A". Letters, digits and marks such as "-", "." and "!" pass
// unchanged.
bool status_escaped(uint8_t byte) {
  if (byte <= 32 || byte >= 127) return true;
  return std::string_view("\"#%&+/:;<=>?@[\\]^_`{|}~").find(char(byte)) != std::string_view::npos;
}

bool name_is(const char* name, std::string_view wanted) {
  size_t i = 0;
  for (; name[i] && i < wanted.size(); ++i) {
    char a = name[i], b = wanted[i];
    if (a >= 'A' && a <= 'Z') a = char(a + 32);
    if (b >= 'A' && b <= 'Z') b = char(b + 32);
    if (a != b) return false;
  }
  return !name[i] && i == wanted.size();
}

// Expat's UTF-8 as the program's 8-bit text: Latin-1 letters as they are (the code page
// keeps them), anything else "?".
std::string text_from_xml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = uint8_t(utf8[i]);
    if (lead < 0x80) {
      out += char(lead);
      ++i;
      continue;
    }
    // The first byte tells the length of the UTF-8 sequence. The whole sequence is skipped below,
    // so a character outside Latin-1 becomes one "?" and not several.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length == 2 && i + 1 < utf8.size()) {
      // For the bytes C3 A9 this is (3 << 6) | 29h = E9h, the Latin-1 e with an acute accent.
      // Points 80h to 9Fh are control codes there and become "?".
      const uint32_t point = (uint32_t(lead & 0x1F) << 6) | (uint8_t(utf8[i + 1]) & 0x3F);
      out += point >= 0xA0 && point <= 0xFF ? char(point) : '?';
    } else {
      out += '?';
    }
    i += length;
  }
  return out;
}

// What the callbacks gather in one parse. depth is 1 directly inside the root; media_depth is 0
// unless the first mediaurl element is open, which reply_text uses to decide what to keep.
struct rReplyState {
  XML_Parser parser = nullptr;
  int32_t depth = 0;
  bool too_deep = false;
  std::string root;
  std::vector<std::pair<std::string, std::string>> root_attributes;
  int32_t media_depth = 0;  // the first mediaurl element while it is open
  bool media_found = false;
  std::string media_text;
  bool err_found = false;
  std::vector<std::pair<std::string, std::string>> err_attributes;
};

void XMLCALL reply_start(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<rReplyState*>(user);
  if (++state->depth > kReplyDepthMax) {
    state->too_deep = true;
    // XML_FALSE makes the stop final, so XML_Parse returns an error instead of a suspended state.
    XML_StopParser(state->parser, XML_FALSE);
    return;
  }
  auto attributes_of = [&] {
    std::vector<std::pair<std::string, std::string>> list;
    // Expat passes names and values alternately up to a null, and they are valid only during the
    // callback, hence the copies.
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) list.emplace_back(a[0], a[1]);
    return list;
  };
  if (state->depth == 1) {
    state->root = name;
    state->root_attributes = attributes_of();
    return;
  }
  // Only the first mediaurl counts, at any depth below the root; media_found stays set after it
  // closes, so a second cannot add its text.
  if (!state->media_found && name_is(name, "mediaurl")) {
    state->media_found = true;
    state->media_depth = state->depth;
  }
  if (!state->err_found && name_is(name, "err")) {
    state->err_found = true;
    state->err_attributes = attributes_of();
  }
}

void XMLCALL reply_end(void* user, const XML_Char*) {
  auto* state = static_cast<rReplyState*>(user);
  // Compared before depth is lowered: an element opened at depth 2 is also closed while depth is
  // 2.
  if (state->depth == state->media_depth) state->media_depth = 0;
  --state->depth;
}

// Expat may deliver one run of text in several calls, for instance around an entity, so the pieces
// are appended.
void XMLCALL reply_text(void* user, const XML_Char* text, int length) {
  auto* state = static_cast<rReplyState*>(user);
  // The element's own text, not that of elements inside it.
  if (state->media_depth > 0 && state->depth == state->media_depth) state->media_text.append(text, size_t(length));
}

// The result points into the list and lasts only as long as it does; null means the attribute is
// absent, which is not the same as empty.
const std::string* attribute(const std::vector<std::pair<std::string, std::string>>& list, std::string_view name) {
  for (const auto& [key, value] : list)
    if (name_is(key.c_str(), name)) return &value;
  return nullptr;
}

std::string trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

rHostingReply failed(std::string_view text, bool from_service = false) {
  return {.ok = false, .media_url = {}, .failure = std::string(text), .from_service = from_service};
}

}  // namespace

rHostingEndpoints hosting_build_endpoints() {
#if defined(ZEF_HOSTING_UPLOAD_TEXT) && defined(ZEF_HOSTING_STATUS_TEXT)
  return {.upload = ZEF_HOSTING_UPLOAD_TEXT, .status = ZEF_HOSTING_STATUS_TEXT};
#else
  return {};
#endif
}

bool hosting_service_given() {
  const rHostingEndpoints endpoints = hosting_endpoints();
  return !endpoints.upload.empty() || !endpoints.status.empty();
}

// Returns a copy, so a caller can go on using it after the lock is released.
rHostingEndpoints hosting_endpoints() {
  std::lock_guard<std::mutex> hold(endpoints_lock());
  return endpoints_value();
}

void hosting_endpoints_set(const rHostingEndpoints& endpoints) {
  std::lock_guard<std::mutex> hold(endpoints_lock());
  endpoints_value() = endpoints;
}

std::string hosting_boundary(int32_t number) { return int_to_hex(NUM_ZERO_PAD, 8, number) + "_Pictavon_Bounds"; }

// Sixteen random bytes become 32 hex digits, high half first: A7h gives "A7". An empty result
// means no random bytes could be had, and Upload then fails.
std::string hosting_random_boundary() {
  uint8_t bytes[16];
  if (!random_fill(bytes, sizeof bytes)) return {};
  static constexpr char cnHex[] = "0123456789ABCDEF";
  std::string boundary;
  for (uint8_t byte : bytes) boundary.append({cnHex[byte >> 4], cnHex[byte & 15]});
  return boundary + "_Pictavon_Bounds";
}

bool hosting_file_name_sendable(std::string_view name) {
  return name.find_first_of("\r\n") == std::string_view::npos;
}

std::string hosting_quoted_file_name(std::string_view name) {
  // As forms send them: the quote percent-encoded, everything else (UTF-8 included) as it is.
  std::string out;
  for (char c : name) {
    if (c == '"') {
      out += "%22";
    } else {
      out += c;
    }
  }
  return out;
}

std::string hosting_content_type(std::string_view boundary) {
  return "multipart/form-data, boundary=" + std::string(boundary);
}

std::string hosting_upload_body(const rHostingForm& form, std::string_view image) {
  const std::string head = body_head(form), tail = body_tail(form);
  std::string body;
  body.reserve(head.size() + image.size() + tail.size());
  body.append(head).append(image).append(tail);
  return body;
}

bool hosting_upload_body_from_file(const rHostingForm& form, std::string_view image_file, std::string& body) {
  body.clear();
  rFile file;
  file_init(file);
  if (!file_open(file, image_file, cnFileModeRead)) return false;
  const int64_t size = file_size(file);
  const std::string head = body_head(form), tail = body_tail(form);
  // A negative size counts as a failed read and must not reach the resize below, where it would
  // turn into a huge unsigned number.
  bool ok = size >= 0;
  if (ok) {
    // Sized once for all three pieces, so the file is read straight into its place without a
    // second copy of the image.
    body.resize(head.size() + size_t(size) + tail.size());
    head.copy(body.data(), head.size());
    // An empty file is accepted without a read and gives a form with an empty image part.
    ok = size == 0 || file_read(file, body.data() + head.size(), size);
    tail.copy(body.data() + head.size() + size_t(size), tail.size());
  }
  file_close(file);
  if (!ok) body.clear();
  return ok;
}

std::string_view hosting_upload_path(bool just_upload) { return just_upload ? "/api/upload" : "/api/uploadAndPost"; }

std::string hosting_status_text(const std::vector<std::string>& lines) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t n = 0; n < lines.size(); ++n) {
    // The break goes between lines, not after the last: "a b" and "c" become "a%20b%0D%0Ac".
    const std::string line = n + 1 < lines.size() ? lines[n] + "\r\n" : lines[n];
    for (const char c : line) {
      const auto byte = uint8_t(c);
      if (status_escaped(byte)) {
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
      } else {
        out += c;
      }
    }
  }
  return out;
}

std::string hosting_status_path(const std::vector<std::string>& lines) {
  return "/statuses/update.xml?status=" + hosting_status_text(lines);
}

rHostingReply hosting_reply_read(std::string_view bytes) {
  // XML_Parse takes the length as an int.
  if (bytes.size() > size_t(INT_MAX)) return failed(cnHostParseFailed);
  tXmlParser xml = xml_parser_create_bounded();
  if (!xml) return failed(cnHostParseFailed);
  rReplyState state;
  state.parser = xml.get();
  XML_SetUserData(xml.get(), &state);
  XML_SetElementHandler(xml.get(), reply_start, reply_end);
  XML_SetCharacterDataHandler(xml.get(), reply_text);
  // An external entity is an error, not a gap: a reply names no other document.
  XML_SetExternalEntityRefHandler(xml.get(),
                                  [](XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                     const XML_Char*) -> int { return XML_STATUS_ERROR; });
  if (XML_Parse(xml.get(), bytes.data(), int(bytes.size()), XML_TRUE) != XML_STATUS_OK || state.too_deep)
    return failed(cnHostParseFailed);
  if (state.root != "rsp") return failed(cnHostNoRsp);
  // Attribute names match in any case, values and the root name only exactly. A status attribute
  // decides alone; stat is looked at only when status is absent.
  if (const std::string* status = attribute(state.root_attributes, "status")) {
    if (*status != "ok") return failed(cnHostStatusNotOk);
    if (!state.media_found) return failed(cnHostNoMediaUrl);
    return {.ok = true, .media_url = text_from_xml(trimmed(state.media_text)), .failure = {}, .from_service = false};
  }
  if (const std::string* stat = attribute(state.root_attributes, "stat")) {
    if (*stat != "fail") return failed(cnHostStatNotFail);
    if (!state.err_found) return failed(cnHostNoErr);
    const std::string* msg = attribute(state.err_attributes, "msg");
    const std::string* code = attribute(state.err_attributes, "code");
    std::string message = msg ? text_from_xml(*msg) : std::string();
    // A msg of "Bad login" with code 1001 gives "Bad login (Code 1001)"; a code alone gives "(Code
    // 1001)".
    if (code && !code->empty()) {
      if (!message.empty()) message += ' ';
      message += "(Code " + text_from_xml(*code) + ")";
    }
    // A blank message would tell the user nothing, so a fixed text takes its place. Only a message
    // built from the reply is marked from_service.
    if (trim_right(message).empty()) return failed(cnHostUnknownFailure);
    return failed(message, true);
  }
  return failed(cnHostNoStatus);
}

// ---- the job ----

cWorkerTwitter::cWorkerTwitter(cBitmap* bitmap, std::string_view output_name, std::string_view source_file,
                               uint8_t output_format, const rHostingJobTarget& target)
    : cWorkerImage(bitmap, output_name, source_file, output_format),
      mTarget(target),
      mLimits(std::make_unique<rHttpLimits>(
          rHttpLimits{.connect_ms = 30000, .total_ms = 600000, .max_body = cnHostReplyMax, .https_only = true})) {
  SetState(JOB_READY);
}

cWorkerTwitter::~cWorkerTwitter() = default;

void cWorkerTwitter::SetLimits(const rHttpLimits& limits) {
  *mLimits = limits;
  // Whatever a caller asks: the password never crosses in the clear, the reply stays small.
  mLimits->https_only = true;
  // A caller can lower the reply limit but not raise it above cnHostReplyMax.
  mLimits->max_body = std::min<int64_t>(limits.max_body, cnHostReplyMax);
}

bool cWorkerTwitter::Abort(bool user_cancel) {
  {
    // Held only for the Stop: Send needs the same lock to clear mClient, and could not finish if
    // it were kept during the base Abort.
    std::lock_guard<std::mutex> hold(mClientLock);
    if (mClient) mClient->Stop();
  }
  return cWorkerImage::Abort(user_cancel);
}

void cWorkerTwitter::Send(cHttpGet& client, const std::string& address, const rHttpPost& form,
                          std::vector<uint8_t>& reply) {
  {
    std::lock_guard<std::mutex> hold(mClientLock);
    mClient = &client;
    // An abort that came before the client existed reaches it here.
    if (StopRequested()) client.Stop();
  }
  // The client is a local of the caller. Clearing mClient on every way out, errors included, keeps
  // a later Abort from reaching a destroyed object.
  struct rForget {
    cWorkerTwitter* job;
    ~rForget() {
      std::lock_guard<std::mutex> hold(job->mClientLock);
      job->mClient = nullptr;
    }
  } forget{this};
  const eHttpResult result = client.Post(address, form, reply);
  // A stop wins even over a reply that arrived in full, so a cancelled job does not end as done.
  if (result == eHttpResult::Stopped || StopRequested()) raise_error(errRunTime, cnHostTerminated);
  // A reply too long to read still came; its reader judges what was kept.
  if (result != eHttpResult::Ok && !(result == eHttpResult::TooLarge && client.Status() > 0))
    raise_error(errRunTime, cnHostPostFailed);
}

void cWorkerTwitter::PostStatus() {
  const std::string base = hosting_endpoints().status;
  if (base.empty()) raise_error(errRunTime, cnHostPostFailed);
  static const std::vector<std::string> kNoLines;
  // A null message is sent as an empty status.
  const std::string address = base + hosting_status_path(mTarget.message ? *mTarget.message : kNoLines);
  cHttpGet client(*mLimits);
  std::vector<uint8_t> reply;
  Send(client, address,
       {.body = {}, .content_type = "application/x-www-form-urlencoded", .user = mTarget.user,
        .password = mTarget.password},
       reply);
  // Only an accepted post is a success: a refused password or a server fault is not.
  if (client.Status() < 200 || client.Status() > 299) raise_error(errRunTime, cnHostPostFailed);
}

void cWorkerTwitter::Upload(const std::string& path) {
  const std::string name = SendName();
  // A line break would end the part's head and let the name write the form.
  if (!hosting_file_name_sendable(name)) raise_error(errRunTime, cnHostBadFileName);
  // Unguessable, so no image or text in the form can hold it and end its part early.
  const std::string boundary = hosting_random_boundary();
  if (boundary.empty()) raise_error(errRunTime, cnHostPostFailed);
  std::string body;
  if (!hosting_upload_body_from_file({.boundary = boundary,
                                      .file_name = name,
                                      .user = mTarget.user,
                                      .password = mTarget.password,
                                      .message = mTarget.message,
                                      .just_upload = mTarget.just_upload},
                                     path, body))
    raise_error(errRunTime, cnHostNoSourceFile);
  // Looks for a stop once the file has been read and before a connection is made.
  if (CheckStop()) raise_error(errRunTime, cnHostTerminated);
  SetMessage(" Sending Image ...");
  const std::string base = hosting_endpoints().upload;
  if (base.empty()) raise_error(errRunTime, cnHostPostFailed);
  const std::string type = hosting_content_type(boundary);
  cHttpGet client(*mLimits);
  std::vector<uint8_t> reply;
  Send(client, base + std::string(hosting_upload_path(mTarget.just_upload)), {.body = body, .content_type = type},
       reply);
  // An error reply is a failure whatever its body says.
  if (client.Status() < 200 || client.Status() > 299) raise_error(errRunTime, cnHostPostFailed);
  const rHostingReply read = hosting_reply_read(std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size()));
  if (!read.ok) raise_error(errRunTime, read.failure);
  // Set only here, so the link exists only after an accepted reply.
  mMediaUrl = read.media_url;
}

void cWorkerTwitter::Run(TWorkerThread*) {
  RunGuarded([&] {
    std::string path;
    if (!RenderToFile(false, path) || path.empty()) raise_error(errRunTime, cnHostNoSourceFile);
    SetMessage(" Composing message ...");
    if (mTarget.just_tweet) {
      PostStatus();
    } else {
      Upload(path);
    }
  });
  // Runs after the guarded body, when the form no longer needs the file.
  DeleteTempFile();
}
