// The trust check of a downloaded update: a detached Ed25519 signature of the whole file,
// kept beside it as "<file>.sig", checked against the product's public key. The
// check fails closed: anything short of a valid signature of exactly these bytes under
// exactly this key answers a non-zero code, and the update must not run.
//
//   if (verify_trust("/home/ann/.local/share/Pictavon/Setup.run", program_update_key()) != 0)
//     ...  // "Downloaded data are corrupted ! Try again later."
//
// The key is the 32 bytes of an Ed25519 public key as Base64 (44 characters) or as 64
// hexadecimal digits; the signature file holds the 64 signature bytes, raw (a file of
// exactly 64 bytes) or as Base64 (88 characters). Blanks and line ends around and inside
// the key and the Base64 text are ignored (the base64 tool wraps its output at 76 columns).
//
// Keeps no state; may run on any thread.
#pragma once

#include <cstdint>
#include <string_view>

// Whether the trust check can run at all. Nettle is linked in, so it always can; the update
// download asks, as it did of a library loaded at start.
inline constexpr bool gTrustAvailable = true;

// Results of verify_trust; only TRUST_VALID lets an update run.
enum eTrustResult : int32_t {
  TRUST_VALID = 0,
  TRUST_NO_KEY = 1,          // the key is empty or not 32 bytes in one of its two forms
  TRUST_NO_FILE = 2,         // the file cannot be read, or is larger than cnTrustMaxBytes
  TRUST_NO_SIGNATURE = 3,    // "<file>.sig" is missing, unreadable or not 64 bytes
  TRUST_BAD_SIGNATURE = 4,   // the signature does not verify: another key or other bytes
};

// Files above this size are refused unread (an update is a few megabytes).
inline constexpr int64_t cnTrustMaxBytes = int64_t(1) << 30;

// 0 (TRUST_VALID) only for a valid signature of the file in "<file>.sig" under the key.
int32_t verify_trust(std::string_view file_name, std::string_view public_key);

// The check on bytes in memory: the file's bytes, the signature file's bytes and the key
// text, as verify_trust reads them.
int32_t verify_trust_bytes(std::string_view data, std::string_view signature, std::string_view public_key);
