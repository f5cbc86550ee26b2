// The trust check of update downloads: any file, signature and key. Only a valid signature
// may pass: under a key the target knows the private half of, a passing signature must be
// the one the target makes itself, and the target's own signature of a changed file fails.
// Seeds reach: verify_trust_bytes
#include <nettle/eddsa.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/zef_base64.h"
#include "platform/zef_platform_trust.h"

namespace {

struct rFuzzSigner {
  uint8_t private_key[ED25519_KEY_SIZE];
  uint8_t public_key[ED25519_KEY_SIZE];
  std::string key_text;
  rFuzzSigner() {
    for (size_t i = 0; i < sizeof private_key; ++i) private_key[i] = uint8_t(3 + 11 * i);
    ed25519_sha512_public_key(public_key, private_key);
    key_text = base64_encode(public_key, sizeof public_key);
  }
  std::string Sign(std::string_view data) const {
    uint8_t signature[ED25519_SIGNATURE_SIZE];
    ed25519_sha512_sign(public_key, private_key, data.size(), reinterpret_cast<const uint8_t*>(data.data()), signature);
    return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
  }
};

// The 64 signature bytes of a signature file, as the check reads them; empty when none.
std::string signature_bytes(std::string_view file) {
  if (file.size() == ED25519_SIGNATURE_SIZE) return std::string(file);
  while (!file.empty() && (file.back() == '\n' || file.back() == '\r' || file.back() == ' ' || file.back() == '\t'))
    file.remove_suffix(1);
  while (!file.empty() && (file.front() == '\n' || file.front() == '\r' || file.front() == ' ' || file.front() == '\t'))
    file.remove_prefix(1);
  uint8_t buffer[ED25519_SIGNATURE_SIZE + 1];
  int64_t size = 0;
  if (!base64_decode(file, buffer, sizeof buffer, size) || size != ED25519_SIGNATURE_SIZE) return {};
  return std::string(reinterpret_cast<const char*>(buffer), size_t(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const rFuzzSigner signer;
  // Byte 0: how the key is chosen (even: the target's own); byte 1: the key text's length;
  // byte 2: the signature's length; then the key text, the signature and the file.
  if (size < 3) return 0;
  const bool own_key = bytes[0] % 2 == 0;
  const std::string_view rest(reinterpret_cast<const char*>(bytes + 3), size - 3);
  const size_t key_length = std::min<size_t>(bytes[1], rest.size());
  const size_t signature_length = std::min<size_t>(bytes[2], rest.size() - key_length);
  const std::string key = own_key ? signer.key_text : std::string(rest.substr(0, key_length));
  const std::string_view signature = rest.substr(key_length, signature_length);
  const std::string_view data = rest.substr(key_length + signature_length);

  const int32_t result = verify_trust_bytes(data, signature, key);
  if (own_key && result == TRUST_VALID && signature_bytes(signature) != signer.Sign(data)) std::abort();

  // The target's own signature passes for these bytes and for no others.
  const std::string own = signer.Sign(data);
  if (verify_trust_bytes(data, own, signer.key_text) != TRUST_VALID) std::abort();
  if (!data.empty()) {
    std::string changed(data);
    changed[changed.size() / 2] ^= 0x01;
    if (verify_trust_bytes(changed, own, signer.key_text) == TRUST_VALID) std::abort();
  }
  return 0;
}
