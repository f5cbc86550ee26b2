/*
 * Builds a mail message as text and sends it over SMTP from a worker job. The job renders the
 * image to a file, reads it, has mail_compose put headers, text lines and attachment together,
 * works out server and recipients, and hands the result to one cSmtpSend exchange. Addresses,
 * subject and file name reach the header lines through helpers that blank out control characters
 * and then quote or encode. The exchange lives on Run's stack; Abort reaches it through mSend,
 * which is read and written under mSendLock.
 */
#include "online/send/com_send_mail.h"

#include <ctime>
#include <random>

#include "framework/core/zef_base64.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_error.h"
#include "framework/system/zef_platform_file.h"
#include "platform/zef_platform_smtp.h"

namespace {

// Attachments above this are refused: the message is built in memory.

bool mail_blank(unsigned char c) { return c <= ' ' || c == 127; }

// Bytes above 127 count as text because mail_blank sees them unsigned; as signed characters they
// would fall below the blank and be cut off. The result points into the caller's text.
std::string_view mail_trimmed(std::string_view text) {
  while (!text.empty() && mail_blank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && mail_blank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool mail_has_8bit(std::string_view text) {
  for (unsigned char c : text)
    if (c > 127) return true;
  return false;
}

// Header text of a typed value: every control character (CR and LF above all) becomes a
// blank, so nothing typed can end the header line or start another.
std::string mail_header_safe(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < ' ' || c == 127) c = ' ';
  return out;
}

// The text as "Q" encoded words in windows-1252, each within 75 characters.
std::vector<std::string> mail_encoded_words(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  const std::string_view open = "=?windows-1252?Q?";
  // The opening takes 17 characters and the closing "?=" 2, which leaves 75 - 17 - 2 = 56 for the
  // payload.
  const size_t room = 75 - open.size() - 2;
  std::vector<std::string> words;
  std::string payload;
  for (unsigned char c : text) {
    char token[4] = {};
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' ||
                      c == '*' || c == '+' || c == '-' || c == '/';
    if (safe) {
      token[0] = char(c);
    } else if (c == ' ') {
      // "Q" encoding writes a blank as "_", so a typed "_" is not among the safe characters and
      // goes out as "=5F".
      token[0] = '_';
    } else {
      token[0] = '=';
      token[1] = kHex[c >> 4];
      token[2] = kHex[c & 15];
    }
    const std::string_view piece(token);
    // Tested with the whole token, so an escape such as "=E9" is not split over two words, each of
    // which must decode alone.
    if (payload.size() + piece.size() > room) {
      words.push_back(std::string(open) + payload + "?=");
      payload.clear();
    }
    payload += piece;
  }
  if (!payload.empty() || words.empty()) words.push_back(std::string(open) + payload + "?=");
  return words;
}

// An unstructured header's value: as typed when it is plain ASCII, else encoded words
// folded one to a line.
std::string mail_header_text(std::string_view text) {
  // Control characters go first, so the only line breaks in the result are the folds made below.
  const std::string safe = mail_header_safe(text);
  // Encoded too: what a reader would take for encoded words, and lines too long to send.
  if (!mail_has_8bit(safe) && safe.find("=?") == std::string::npos && safe.size() <= 900) return safe;
  std::string out;
  for (const std::string& word : mail_encoded_words(safe)) {
    // Readers drop the white space between neighbouring encoded words, so the folds add no blanks
    // to the decoded text.
    if (!out.empty()) out += "\r\n ";
    out += word;
  }
  return out;
}

// The position of the last "<" outside double quotes, or npos.
size_t mail_angle_open(std::string_view item) {
  size_t at = std::string_view::npos;
  bool quoted = false;
  for (size_t i = 0; i < item.size(); ++i) {
    if (item[i] == '"') quoted = !quoted;
    else if (item[i] == '<' && !quoted) at = i;
  }
  return at;
}

// A display name as typed, without the quotes around it (and their backslash escapes undone).
std::string mail_phrase_unquoted(std::string_view phrase) {
  if (phrase.size() < 2 || phrase.front() != '"' || phrase.back() != '"') return std::string(phrase);
  std::string out;
  for (size_t i = 1; i + 1 < phrase.size(); ++i) {
    // The test keeps the closing quote from being taken as escaped: in "a\" the backslash stands
    // last inside the quotes and is kept as text.
    if (phrase[i] == '\\' && i + 2 < phrase.size()) ++i;
    out += phrase[i];
  }
  return out;
}

// A display name of plain ASCII as RFC 5322 has it: as it is when made of words of atoms
// alone, else a quoted string with '"' and '\' escaped.
std::string mail_phrase_written(std::string_view name) {
  // A blank counts as allowed, so Sales Team stays as it is, while Sales, North becomes a quoted
  // string because of the comma.
  bool atoms = !name.empty();
  for (unsigned char c : name) {
    const bool atext = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("!#$%&'*+-/=?^_`{|}~ ").find(char(c)) != std::string_view::npos;
    atoms = atoms && atext;
  }
  if (atoms) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// From and To: one item a part, a display name with bytes above 127 as encoded words and
// one with specials ('"', ',', '.', '@' ...) quoted; the line folded between items.
std::string mail_address_header(std::string_view name, std::string_view text) {
  std::string out(name);
  out += ": ";
  size_t column = out.size();
  bool first = true;
  for (const std::string& item : mail_list_items(mail_header_safe(text))) {
    if (item.empty()) continue;
    const size_t open = mail_angle_open(item);
    const bool has_phrase = open != std::string_view::npos && open > 0;
    // The typed quotes come off here since mail_phrase_written adds its own; keeping them would
    // quote the name twice.
    const std::string phrase =
        has_phrase ? mail_phrase_unquoted(mail_trimmed(std::string_view(item).substr(0, open))) : std::string();
    const bool phrase_encoded = has_phrase && mail_has_8bit(phrase);
    std::string written = has_phrase ? item.substr(open) : item;
    // No item makes a line longer than mail allows; no address is this long anyway.
    for (size_t cut = 900; cut < written.size(); cut += 903) written.insert(cut, "\r\n ");
    if (phrase_encoded) {
      std::string words;
      for (const std::string& word : mail_encoded_words(phrase)) words += word + "\r\n ";
      written = words + written;
    } else if (has_phrase && !phrase.empty()) {
      written = mail_phrase_written(phrase) + " " + written;
    }
    if (!first) {
      out += ',';
      ++column;
      // The 1 is the blank still to come: at column 40 an item of 35 characters ends at 76 and
      // stays, one of 36 moves to a new line.
      if (column + 1 + written.size() > 76) {
        out += "\r\n";
        column = 0;
      }
      // After a break this blank marks the line as a continuation; without it the address would be
      // read as a new header.
      out += ' ';
      ++column;
    }
    out += written;
    // Folds inside the item are counted too, so column is at or above the true position and the
    // next break comes early rather than late.
    column += written.size();
    first = false;
  }
  return out + "\r\n";
}

// A file name as a parameter: quoted when it is plain ASCII, else in the charset form.
std::string mail_name_parameter(std::string_view parameter, std::string_view file_name) {
  static const char* const kHex = "0123456789ABCDEF";
  const std::string safe = mail_header_safe(file_name);
  if (!mail_has_8bit(safe)) {
    std::string out = std::string(parameter) + "=\"";
    for (char c : safe) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  }
  // The two apostrophes enclose an empty language tag. For the parameter "name", a byte E9
  // followed by .png gives name*=windows-1252''%E9.png.
  std::string out = std::string(parameter) + "*=windows-1252''";
  for (unsigned char c : safe) {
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

// One line of the text part, quoted-printable, with soft breaks keeping lines within 76.
void mail_quoted_printable(std::string_view line, std::string& out) {
  static const char* const kHex = "0123456789ABCDEF";
  size_t column = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // Blanks stay unless they end the line, where transports may drop them.
    const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && i + 1 < line.size());
    const size_t width = literal ? 1 : 3;
    // The limit of 75 leaves a place for the "=" of a soft break. At column 73 an escape of 3
    // would reach 76, so it moves whole to the next line.
    if (column + width > 75) {
      out += "=\r\n";
      column = 0;
    }
    if (literal) {
      out += char(c);
    } else {
      out += '=';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    column += width;
  }
}

// "Mon, 14 Dec 2026 13:40:05 +0100", written without the locale.
std::string mail_date(int64_t utc_seconds, int32_t offset_min) {
  // Starts with Thu because day 0, 1 January 1970, was a Thursday.
  static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int64_t local = utc_seconds + int64_t(offset_min) * 60;
  int64_t days = local / 86400;
  int64_t rest = local % 86400;
  // Division rounds toward zero: -1 second gives day 0 and rest -1, which becomes day -1 and
  // 86399, or 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const int64_t weekday = ((days % 7) + 7) % 7;
  // Days since 1970 to a civil date (proleptic Gregorian).
  const int64_t z = days + 719468;
  // Days are now counted from 1 March of year 0, in eras of 400 years or 146097 days. Subtracting
  // 146096 makes the division round down for negative values too.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // The year runs from March, so a leap day is its last day and the month lengths follow one
  // formula. Day 0 has z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10: 1 January, in 369
  // + 1600 + 1 = 1970.
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  // The sign is printed by itself, so -330 minutes comes out as -0530.
  const int32_t offset = offset_min < 0 ? -offset_min : offset_min;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04lld %02d:%02d:%02d %c%02d%02d", kDays[weekday], int(day),
                kMonths[month - 1], static_cast<long long>(year), int(rest / 3600), int(rest / 60 % 60),
                int(rest % 60), offset_min < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
  return text;
}

// The domain of the sender's address when it is a plain host name, for the Message-ID.
std::string mail_id_domain(std::string_view from) {
  // The domain enters the Message-ID unquoted, so a character other than letters, digits, "-" and
  // "." makes it localhost, as with a bracketed address literal.
  const std::string address = mail_address_part(from);
  const size_t at = address.rfind('@');
  if (at == std::string::npos || at + 1 == address.size()) return "localhost";
  const std::string domain = address.substr(at + 1);
  for (unsigned char c : domain) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return "localhost";
  }
  return domain;
}

// Four 32-bit draws make 32 hexadecimal digits, within the 40 characters mail_compose keeps.
std::string mail_unique_text() {
  std::random_device device;
  std::string out;
  static const char* const kHex = "0123456789abcdef";
  for (int i = 0; i < 4; ++i) {
    uint32_t value = device();
    for (int k = 0; k < 8; ++k, value >>= 4) out += kHex[value & 15];
  }
  return out;
}

}  // namespace

std::vector<std::string> mail_list_items(std::string_view text) {
  std::vector<std::string> items;
  bool quoted = false;
  size_t begin = 0;
  // Runs one step past the end so that the last item is stored as well. Empty text gives one empty
  // item, "a,,b" gives three, and a comma inside quotes splits nothing.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      items.emplace_back(mail_trimmed(text.substr(begin, i - begin)));
      begin = i + 1;
    }
  }
  return items;
}

std::string mail_address_part(std::string_view item) {
  const size_t open = mail_angle_open(item);
  if (open == std::string_view::npos) return std::string(mail_trimmed(item));
  std::string_view inside = item.substr(open + 1);
  const size_t close = inside.find('>');
  if (close != std::string_view::npos) inside = inside.substr(0, close);
  return std::string(mail_trimmed(inside));
}

bool mail_recipients(std::string_view to, std::vector<std::string>& addresses) {
  addresses.clear();
  for (const std::string& item : mail_list_items(to)) {
    std::string address = mail_address_part(item);
    if (address.empty()) {
      // No address so far means the very first item is empty, which fails; later empties are
      // skipped. "a@b,," gives one address, ",a@b" none.
      if (addresses.empty()) return false;
      continue;
    }
    if (!cSmtpSend::MailboxUsable(address)) {
      // One unusable address refuses the whole list, and no part of it is left for the caller to
      // send to.
      addresses.clear();
      return false;
    }
    addresses.push_back(std::move(address));
  }
  return !addresses.empty();
}

std::string mail_server_address(std::string_view server, bool use_port, int32_t port) {
  std::string out(server);
  if (use_port) out += ":" + std::to_string(port);
  return out;
}

bool mail_server_target(std::string_view address, rSmtpTarget& target) {
  address = mail_trimmed(address);
  std::string_view host = address;
  int32_t port = cnMailDefaultPort;
  const size_t colon = address.rfind(':');
  // "[::1]:25" keeps its brackets; a bare IPv6 address has no port part.
  const size_t bracket = address.rfind(']');
  // Several colons with no "]" before the last one mean an address without a port: "::1" and
  // "[::1]" get the default port, while in "[::1]:25" the bracket stands before the last colon.
  const bool bare_v6 = address.find(':') != colon && (bracket == std::string_view::npos || bracket > colon);
  if (colon != std::string_view::npos && !bare_v6) {
    const std::string_view digits = address.substr(colon + 1);
    // At most five digits keep the value within 99999, so port cannot overflow before the range
    // check.
    if (digits.empty() || digits.size() > 5) return false;
    port = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      port = port * 10 + (c - '0');
    }
    host = address.substr(0, colon);
  }
  if (host.empty() || port < 1 || port > 65535) return false;
  // Written after the checks, so a false return leaves target as it was. Its other fields are not
  // touched, which lets Run fill in user and password before this call.
  target.host = std::string(host);
  target.port = port;
  target.implicit_tls = port == cnMailImplicitTlsPort;
  return true;
}

std::string mail_content_type(std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  std::string extension;
  if (dot != std::string_view::npos)
    for (char c : file_name.substr(dot + 1)) extension += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  static const struct {
    const char* extension;
    const char* type;
  } kTypes[] = {
      {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jng", "image/x-jng"},
      {"bmp", "image/bmp"}, {"gif", "image/gif"},  {"pdf", "application/pdf"},
  };
  for (const auto& row : kTypes)
    if (extension == row.extension) return row.type;
  return "application/octet-stream";
}

std::string mail_compose(const rMailContent& content) {
  std::string unique;
  // The value goes into both the boundary and the Message-ID, so it is cut to letters and digits.
  // With at most 40 of them the boundary has 46 characters, under the 70 that MIME allows.
  for (char c : content.unique)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) unique += c;
  if (unique.empty()) unique = "0";
  unique.resize(std::min<size_t>(unique.size(), 40));
  // "=_" appears neither in quoted-printable nor in base64 text: the parts cannot hold it.
  const std::string boundary = "=_zef_" + unique;
  const bool text = content.lines && !content.lines->empty();
  const bool file = !content.file_name.empty();
  // No file system names a file longer; the header lines stay within bounds.
  const std::string file_name = content.file_name.substr(0, 255);

  std::string out;
  // Each 57 bytes become 76 base64 characters and CR LF, 78 in all; the 80 covers a last, shorter
  // line.
  out.reserve(2048 + size_t(content.file_bytes.size()) / 57 * 78 + 80);
  out += "Date: " + mail_date(content.date, content.utc_offset_min) + "\r\n";
  out += mail_address_header("From", content.from);
  out += mail_address_header("To", content.to);
  out += "Subject: " + mail_header_text(content.subject) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Message-ID: <" + unique + "@" + mail_id_domain(content.from) + ">\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
  out += "Content-Description: Multipart message\r\n";
  // The leading CR LF makes the blank line that ends the headers. The sentence stands before the
  // first boundary, where readers that know MIME ignore it.
  out += "\r\nThis is a multi-part message in MIME format.\r\n";
  if (text) {
    bool ascii = true;
    for (const std::string& line : *content.lines)
      if (mail_has_8bit(line)) ascii = false;
    // The CR LF before a boundary belongs to the boundary, so it adds no empty line to the part
    // above it.
    out += "\r\n--" + boundary + "\r\n";
    out += std::string("Content-Type: text/plain; charset=") + (ascii ? "us-ascii" : "windows-1252") + "\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "Content-Disposition: inline\r\n";
    out += "Content-Description: Message text\r\n\r\n";
    bool first = true;
    for (const std::string& line : *content.lines) {
      if (!first) out += "\r\n";
      mail_quoted_printable(line, out);
      first = false;
    }
  }
  if (file) {
    out += "\r\n--" + boundary + "\r\n";
    out += "Content-Type: " + mail_content_type(file_name) + "; " + mail_name_parameter("name", file_name) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + mail_name_parameter("filename", file_name) + "\r\n";
    out += "Content-Description: " + mail_header_text("Attached file: " + file_name) + "\r\n\r\n";
    base64_encode_append(content.file_bytes.data(), int64_t(content.file_bytes.size()), out, 76);
  }
  out += "\r\n--" + boundary + "--\r\n";
  return out;
}

// ---- the job ----

cWorkerMail::cWorkerMail(cBitmap* bitmap, std::string_view output_name, std::string_view source_file,
                         uint8_t output_format, const rMailJobTarget& target, const rMailJobMessage& message)
    : cWorkerImage(bitmap, output_name, source_file, output_format),
      mTarget(target),
      mMessage(message),
      mLimits(std::make_unique<rSmtpLimits>()) {
  SetState(JOB_READY);
}

cWorkerMail::~cWorkerMail() = default;

// Run reads the limits without a lock, so they must be set before the job starts.
void cWorkerMail::SetLimits(const rSmtpLimits& limits) { *mLimits = limits; }

bool cWorkerMail::Abort(bool user_cancel) {
  {
    // Held through Stop: Run cannot clear mSend and destroy the exchange until the call is over.
    std::lock_guard<std::mutex> hold(mSendLock);
    if (mSend) mSend->Stop();
  }
  return cWorkerImage::Abort(user_cancel);
}

void cWorkerMail::CheckTerminated() {
  if (CheckStop()) raise_error(errRunTime, cnMailTerminated);
}

void cWorkerMail::Run(TWorkerThread*) {
  RunGuarded([&] {
    std::string path;
    if (!RenderToFile(false, path) || path.empty()) raise_error(errRunTime, cnMailNoSourceFile);
    SetMessage("Composing message ...");
    CheckTerminated();

    rMailContent content{.from = mMessage.from, .to = mMessage.to, .subject = mMessage.subject,
                         .lines = mMessage.lines};
    std::string bytes;
    // When the path names no file, file_name stays empty and the message is composed without an
    // attachment.
    if (file_exists(path)) {
      if (file_size_by_name(path) > cnMailMaxAttachment) {
        LogReason("SMTP", "the image file is larger than an attachment may be");
        raise_error(errRunTime, cnMailTooLarge);
      }
      if (!file_read_whole(path, bytes, cnMailMaxAttachment)) {
        LogReason("SMTP", "the image file cannot be read whole");
        raise_error(errRunTime, cnMailNoSourceFile);
      }
      content.file_name = SendName();
      content.file_bytes = bytes;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    content.date = int64_t(now);
    // tm_gmtoff is in seconds east of UTC: 3600 gives 60 minutes, written as +0100.
    content.utc_offset_min = int32_t(local.tm_gmtoff / 60);
    content.unique = mail_unique_text();
    const std::string message = mail_compose(content);
    // The message now holds the image as base64, a third larger, so the raw bytes are let go
    // before the sending; clear alone would keep the memory.
    bytes.clear();
    bytes.shrink_to_fit();
    CheckTerminated();

    SetMessage("Sending message ...");
    rSmtpTarget target;
    target.allow_plain = mTarget.allow_plain;
    target.user = mTarget.user;
    target.password = mTarget.password;
    std::vector<std::string> recipients;
    // Refused before any connection: nothing could be delivered.
    if (!mail_server_target(mail_server_address(mTarget.server, mTarget.use_port, mTarget.port), target)) {
      LogReason("SMTP", "the server's address is not host[:port]");
      raise_error(errRunTime, cnMailSendFailed);
    }
    if (!mail_recipients(mMessage.to, recipients)) {
      LogReason("SMTP", "the first recipient is empty, or a recipient is no usable address");
      raise_error(errRunTime, cnMailSendFailed);
    }
    // The exchange takes the bare address; the display name stays in the From header.
    const std::string sender = mail_address_part(mMessage.from);

    cSmtpSend send(target, *mLimits);
    {
      std::lock_guard<std::mutex> hold(mSendLock);
      mSend = &send;
      // An abort that came before the exchange existed reaches it here.
      if (StopRequested()) send.Stop();
    }
    // Declared after send and so destroyed before it, also when an error is raised: mSend is null
    // before the exchange is gone. The lock waits for an Abort that is still using it.
    struct rForget {
      cWorkerMail* job;
      ~rForget() {
        std::lock_guard<std::mutex> hold(job->mSendLock);
        job->mSend = nullptr;
      }
    } forget{this};
    const eSmtpResult result = send.Send(sender, recipients, message);
    // Tested first, so a message already delivered counts as sent even if a stop was asked for
    // meanwhile. The return leaves just the guarded body; DeleteTempFile still runs below.
    if (result == eSmtpResult::Ok) return;
    // A failure after a stop request is reported as the cancel, whatever the exchange itself
    // answered.
    if (result == eSmtpResult::Stopped || StopRequested()) raise_error(errRunTime, cnMailTerminated);
    LogReason("SMTP", send.ErrorText());
    raise_error(errRunTime, cnMailSendFailed);
  });
  DeleteTempFile();
}
