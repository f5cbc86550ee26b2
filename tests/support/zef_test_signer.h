// A signer of the test's own for the signed update downloads: a fixed Ed25519 private key
// and the public key that belongs to it. Header only: its programs link nettle's hogweed.
#pragma once

#include <nettle/eddsa.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/zef_base64.h"

namespace zef_test {

// A signer of the test's own: a fixed private key and the public key that belongs to it.
struct rTestSigner {
  uint8_t private_key[ED25519_KEY_SIZE];
  uint8_t public_key[ED25519_KEY_SIZE];

  explicit rTestSigner(uint8_t seed) {
    for (size_t i = 0; i < sizeof private_key; ++i) private_key[i] = uint8_t(seed + 7 * i);
    ed25519_sha512_public_key(public_key, private_key);
  }
  std::string KeyBase64() const { return base64_encode(public_key, sizeof public_key); }
  std::string KeyHex() const {
    std::string hex;
    char digits[3];
    for (uint8_t byte : public_key) {
      std::snprintf(digits, sizeof digits, "%02X", byte);
      hex += digits;
    }
    return hex;
  }
  std::string Sign(const std::string& data) const {
    uint8_t signature[ED25519_SIGNATURE_SIZE];
    ed25519_sha512_sign(public_key, private_key, data.size(), reinterpret_cast<const uint8_t*>(data.data()), signature);
    return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
  }
};

}  // namespace zef_test
