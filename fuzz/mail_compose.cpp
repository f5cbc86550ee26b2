// The mail a user sends is made of what they typed and the image's bytes: any From, To,
// Subject, lines and attachment must neither crash the splitter or the builder nor let a
// typed CR or LF end a header line, and the message must parse back into the same parts:
// the headers the builder writes and no other, the text part's lines and the attachment's
// bytes exactly.
//
// Input: from, to, subject, file name, lines (separated by 0x01) and the attachment's bytes,
// the first five each ended by a 0x00.
// Seeds reach: mail_compose mail_recipients
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/zef_base64.h"
#include "online/send/com_send_mail.h"
#include "platform/zef_platform_smtp.h"

namespace {

[[noreturn]] void fault() { __builtin_trap(); }

std::string_view next_field(std::string_view& input) {
  const size_t end = input.find('\0');
  const std::string_view field = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  return field;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string quoted_printable_decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    if (text.substr(i + 1, 2) == "\r\n") {
      i += 2;
      continue;
    }
    if (i + 2 >= text.size()) fault();
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) fault();
    out += char(high * 16 + low);
    i += 2;
  }
  return out;
}

// The header names of a head, continuation lines folded in.
std::vector<std::string> header_names(std::string_view head) {
  std::vector<std::string> names;
  size_t begin = 0;
  while (begin < head.size()) {
    const size_t end = head.find("\r\n", begin);
    if (end == std::string_view::npos) fault();
    const std::string_view line = head.substr(begin, end - begin);
    if (line.empty()) fault();
    if (line[0] != ' ' && line[0] != '\t') {
      const size_t colon = line.find(':');
      if (colon == std::string_view::npos || colon == 0) fault();
      names.emplace_back(line.substr(0, colon));
    } else if (names.empty()) {
      fault();
    }
    begin = end + 2;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  rMailContent content;
  content.from = next_field(input);
  content.to = next_field(input);
  content.subject = next_field(input);
  content.file_name = next_field(input);
  const std::string_view all_lines = next_field(input);
  content.file_bytes = input;
  std::vector<std::string> lines;
  if (!all_lines.empty()) {
    size_t begin = 0;
    for (size_t end; (end = all_lines.find('\x01', begin)) != std::string_view::npos; begin = end + 1)
      lines.emplace_back(all_lines.substr(begin, end - begin));
    lines.emplace_back(all_lines.substr(begin));
  }
  content.lines = &lines;
  content.date = int64_t(size) * 7919;
  content.utc_offset_min = int32_t(size % 1500) - 750;
  content.unique = "f00d";

  std::vector<std::string> addresses;
  if (mail_recipients(content.to, addresses)) {
    if (addresses.empty()) fault();
    for (const std::string& address : addresses)
      if (!cSmtpSend::MailboxUsable(address)) fault();
  }

  const std::string message = mail_compose(content);
  // CR LF lines only, none too long for mail.
  size_t begin = 0;
  while (begin < message.size()) {
    const size_t end = message.find("\r\n", begin);
    if (end == std::string::npos) fault();
    const std::string_view line(message.data() + begin, end - begin);
    if (line.find_first_of("\r\n") != std::string_view::npos || line.size() > 998) fault();
    begin = end + 2;
  }

  const size_t head_end = message.find("\r\n\r\n");
  if (head_end == std::string::npos) fault();
  const std::vector<std::string> expected{"Date", "From", "To", "Subject", "MIME-Version", "Message-ID",
                                          "Content-Type", "Content-Description"};
  if (header_names(std::string_view(message).substr(0, head_end + 2)) != expected) fault();
  const std::string delimiter = "\r\n--=_zef_f00d";
  std::vector<std::string_view> parts;
  size_t at = message.find(delimiter, head_end);
  while (at != std::string::npos) {
    const size_t start = at + delimiter.size();
    if (message.compare(start, 4, "--\r\n") == 0) {
      if (start + 4 != message.size()) fault();
      break;
    }
    if (message.compare(start, 2, "\r\n") != 0) fault();
    const size_t next = message.find(delimiter, start);
    if (next == std::string::npos) fault();
    parts.push_back(std::string_view(message).substr(start + 2, next - start - 2));
    at = next;
  }
  if (at == std::string::npos) fault();

  const bool text = !lines.empty();
  const bool file = !content.file_name.empty();
  if (parts.size() != size_t(text) + size_t(file)) fault();
  size_t index = 0;
  if (text) {
    const std::string_view part = parts[index++];
    const size_t body = part.find("\r\n\r\n");
    if (body == std::string_view::npos || part.rfind("Content-Type: text/plain;", 0) != 0) fault();
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\r\n" : "") + lines[i];
    if (quoted_printable_decoded(part.substr(body + 4)) != joined) fault();
  }
  if (file) {
    const std::string_view part = parts[index];
    const size_t body = part.find("\r\n\r\n");
    if (body == std::string_view::npos) fault();
    if (header_names(part.substr(0, body + 2)) !=
        std::vector<std::string>{"Content-Type", "Content-Transfer-Encoding", "Content-Disposition",
                                 "Content-Description"})
      fault();
    std::string encoded;
    for (char c : part.substr(body + 4))
      if (c != '\r' && c != '\n') encoded += c;
    std::string decoded(size_t(base64_decoded_max(int64_t(encoded.size()))), '\0');
    int64_t decoded_size = 0;
    if (!base64_decode(encoded, decoded.data(), int64_t(decoded.size()), decoded_size)) fault();
    decoded.resize(size_t(decoded_size));
    if (decoded != content.file_bytes) fault();
  }
  return 0;
}
