#include "platform/zef_platform_trust.h"

#include <nettle/eddsa.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "framework/core/zef_base64.h"

namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly N bytes from Base64 text, or, for keys, from 2N hexadecimal digits.
template <size_t N>
std::optional<std::array<uint8_t, N>> decoded_bytes(std::string_view text, bool hex_allowed) {
  std::array<uint8_t, N> bytes{};
  text = trimmed(text);
  if (hex_allowed && text.size() == 2 * N) {
    bool all_hex = true;
    for (size_t i = 0; i < N && all_hex; ++i) {
      const int high = hex_digit(text[2 * i]), low = hex_digit(text[2 * i + 1]);
      all_hex = high >= 0 && low >= 0;
      bytes[i] = uint8_t(high * 16 + low);
    }
    if (all_hex) return bytes;
  }
  // Base64 as the usual tools write it: wrapped into lines (76 columns), so line ends and
  // blanks inside the text are dropped before it is decoded.
  std::string joined;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') joined += c;
  }
  if (joined.size() > 4 * N) return std::nullopt;
  // One byte of room more than needed, so a longer text fails instead of being cut.
  uint8_t buffer[N + 1];
  int64_t size = 0;
  if (!base64_decode(joined, buffer, int64_t(sizeof buffer), size) || size != int64_t(N)) return std::nullopt;
  std::copy(buffer, buffer + N, bytes.begin());
  return bytes;
}

// The whole file, when it is a regular file of at most `limit` bytes.
std::optional<std::string> file_bytes(const std::string& name, int64_t limit) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> result;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= limit) {
    std::string bytes(size_t(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += size_t(got);
    }
    // A file that grew or shrank while read is not the file that was signed.
    char extra;
    if (done == bytes.size() && ::read(fd, &extra, 1) == 0) result = std::move(bytes);
  }
  ::close(fd);
  return result;
}

}  // namespace

int32_t verify_trust_bytes(std::string_view data, std::string_view signature, std::string_view public_key) {
  const auto key = decoded_bytes<ED25519_KEY_SIZE>(public_key, true);
  if (!key) return TRUST_NO_KEY;
  std::array<uint8_t, ED25519_SIGNATURE_SIZE> raw{};
  if (signature.size() == ED25519_SIGNATURE_SIZE) {
    std::copy(signature.begin(), signature.end(), raw.begin());
  } else if (const auto text = decoded_bytes<ED25519_SIGNATURE_SIZE>(signature, false)) {
    raw = *text;
  } else {
    return TRUST_NO_SIGNATURE;
  }
  const bool valid = ed25519_sha512_verify(key->data(), data.size(), reinterpret_cast<const uint8_t*>(data.data()),
                                           raw.data()) != 0;
  return valid ? TRUST_VALID : TRUST_BAD_SIGNATURE;
}

int32_t verify_trust(std::string_view file_name, std::string_view public_key) {
  // The key is checked first: without one nothing is worth reading.
  if (!decoded_bytes<ED25519_KEY_SIZE>(public_key, true)) return TRUST_NO_KEY;
  const std::string name(file_name);
  if (name.empty()) return TRUST_NO_FILE;
  const auto signature = file_bytes(name + ".sig", 4096);
  const auto data = file_bytes(name, cnTrustMaxBytes);
  if (!data) return TRUST_NO_FILE;
  if (!signature) return TRUST_NO_SIGNATURE;
  return verify_trust_bytes(*data, *signature, public_key);
}
