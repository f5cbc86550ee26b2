// Enciphering under a pass phrase, over nettle's AES, SHA-1, CFB-8 and PBKDF2.
#include "platform/zef_platform_cipher.h"

#include <nettle/aes.h>
#include <nettle/cfb.h>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/zef_base64.h"
#include "framework/core/zef_base_memory.h"

namespace {

constexpr size_t cnBlock = AES_BLOCK_SIZE;

// One keyed cipher: both key schedules and the starting vector, wiped when it goes.
class cPhraseCipher {
public:
  // Everything is derived from the phrase alone, so the same phrase gives the same key and
  // starting vector each time, and no further value has to be stored with the data.
  explicit cPhraseCipher(std::string_view pass_phrase) {
    uint8_t key[AES192_KEY_SIZE] = {};
    sha1_ctx hash;
    sha1_init(&hash);
    sha1_update(&hash, pass_phrase.size(), reinterpret_cast<const uint8_t*>(pass_phrase.data()));
    // The 160-bit digest fills the first 20 bytes of the 192-bit key; the rest stay 0.
    sha1_digest(&hash, SHA1_DIGEST_SIZE, key);
    aes192_set_encrypt_key(&mEncrypt, key);
    // Only DecryptStolen needs this schedule; Cfb8 uses the enciphering one in both directions.
    aes192_set_decrypt_key(&mDecrypt, key);
    const uint8_t zero[cnBlock] = {};
    // The starting vector is the block of zeros enciphered under the key. Changing this, or the
    // way the key is filled, would make existing data undecipherable.
    aes192_encrypt(&mEncrypt, cnBlock, mVector, zero);
    std::memset(key, 0, sizeof key);
    std::memset(&hash, 0, sizeof hash);
  }
  ~cPhraseCipher() {
    // Volatile stores, so that the wipe is not dropped as dead.
    wipe(&mEncrypt, sizeof mEncrypt);
    wipe(&mDecrypt, sizeof mDecrypt);
    wipe(mVector, sizeof mVector);
  }
  // Not copyable, so the key material stays in one object, whose destructor wipes it.
  cPhraseCipher(const cPhraseCipher&) = delete;
  cPhraseCipher& operator=(const cPhraseCipher&) = delete;

  void Cfb8(uint8_t* out, const uint8_t* in, size_t length, bool encrypt) const {
    uint8_t vector[cnBlock];
    // nettle moves the vector on as it works, so it gets a copy: mVector stays as it was, and each
    // call starts afresh.
    std::memcpy(vector, mVector, cnBlock);
    // CFB deciphers with the block cipher's enciphering direction too, so both branches pass
    // aes192_encrypt. The output is as long as the input, whatever its length.
    if (encrypt)
      cfb8_encrypt(&mEncrypt, reinterpret_cast<nettle_cipher_func*>(aes192_encrypt), cnBlock, vector, length, out, in);
    else
      cfb8_decrypt(&mEncrypt, reinterpret_cast<nettle_cipher_func*>(aes192_encrypt), cnBlock, vector, length, out, in);
  }

  // CBC with ciphertext stealing, the last two blocks always swapped (CS3); length >= 16.
  void EncryptStolen(uint8_t* out, const uint8_t* in, size_t length) const {
    // Rounded up: 40 bytes make 3 blocks with 8 bytes in the last, 32 make 2 with 16, and 16 make
    // 1 with 16.
    const size_t blocks = (length + cnBlock - 1) / cnBlock;
    const size_t last = length - (blocks - 1) * cnBlock;  // 1 .. 16 bytes in the last block
    uint8_t chain[cnBlock];
    std::memcpy(chain, mVector, cnBlock);
    uint8_t work[cnBlock];
    for (size_t i = 0; i + 1 < blocks; ++i) {
      for (size_t k = 0; k < cnBlock; ++k) work[k] = in[i * cnBlock + k] ^ chain[k];
      aes192_encrypt(&mEncrypt, cnBlock, chain, work);
      // The next-to-last block's result is not written but stays in chain, because its place goes
      // to the enciphered last block.
      if (i + 2 < blocks) std::memcpy(out + i * cnBlock, chain, cnBlock);
    }
    // Exactly 16 bytes: there is no block before to steal from, so this is plain CBC without a
    // swap.
    if (blocks == 1) {
      for (size_t k = 0; k < cnBlock; ++k) work[k] = in[k] ^ chain[k];
      aes192_encrypt(&mEncrypt, cnBlock, out, work);
      return;
    }
    // chain holds the enciphered next-to-last block E; the last plain block, padded with
    // zeros, is chained to it, and E's head becomes the short last block.
    const uint8_t* tail = in + (blocks - 1) * cnBlock;
    for (size_t k = 0; k < cnBlock; ++k) work[k] = (k < last ? tail[k] : 0) ^ chain[k];
    uint8_t* before_last = out + (blocks - 2) * cnBlock;
    uint8_t swapped[cnBlock];
    aes192_encrypt(&mEncrypt, cnBlock, swapped, work);
    // For 40 bytes, out holds the first block at 0 to 15, the enciphered last block at 16 to 31
    // and the first 8 bytes of E at 32 to 39. With 32 bytes all of E is written, still swapped.
    std::memcpy(out + (blocks - 1) * cnBlock, chain, last);
    std::memcpy(before_last, swapped, cnBlock);
  }

  void DecryptStolen(uint8_t* out, const uint8_t* in, size_t length) const {
    const size_t blocks = (length + cnBlock - 1) / cnBlock;
    const size_t last = length - (blocks - 1) * cnBlock;
    uint8_t chain[cnBlock];
    std::memcpy(chain, mVector, cnBlock);
    uint8_t work[cnBlock];
    // Stops before the last two blocks, which must be undone together. chain then holds the cipher
    // block before them, or the starting vector when there are only two.
    for (size_t i = 0; i + 2 < blocks; ++i) {
      aes192_decrypt(&mDecrypt, cnBlock, work, in + i * cnBlock);
      for (size_t k = 0; k < cnBlock; ++k) out[i * cnBlock + k] = work[k] ^ chain[k];
      // Read from in after out was written, so the two must not be the same buffer; cipher_block
      // passes a separate one.
      std::memcpy(chain, in + i * cnBlock, cnBlock);
    }
    if (blocks == 1) {
      aes192_decrypt(&mDecrypt, cnBlock, work, in);
      for (size_t k = 0; k < cnBlock; ++k) out[k] = work[k] ^ chain[k];
      return;
    }
    const uint8_t* swapped = in + (blocks - 2) * cnBlock;
    const uint8_t* tail = in + (blocks - 1) * cnBlock;
    // D = (last plain block, padded) xor E; E's tail is D's tail, since the padding is 0.
    uint8_t d[cnBlock];
    aes192_decrypt(&mDecrypt, cnBlock, d, swapped);
    uint8_t e[cnBlock];
    std::memcpy(e, tail, last);
    // Rebuilds the whole of E: for 40 bytes, 8 come from the short last block and the other 8 from
    // d.
    std::memcpy(e + last, d + last, cnBlock - last);
    uint8_t* plain_tail = out + (blocks - 1) * cnBlock;
    // Only the bytes that exist are written, so the padding does not run past the end of out.
    for (size_t k = 0; k < last; ++k) plain_tail[k] = d[k] ^ e[k];
    // With E whole again, the next-to-last block is undone as in ordinary CBC, against the chain
    // left by the loop.
    aes192_decrypt(&mDecrypt, cnBlock, work, e);
    for (size_t k = 0; k < cnBlock; ++k) out[(blocks - 2) * cnBlock + k] = work[k] ^ chain[k];
  }

private:
  static void wipe(void* data, size_t size) {
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) bytes[i] = 0;
  }

  aes192_ctx mEncrypt;
  aes192_ctx mDecrypt;
  uint8_t mVector[cnBlock];
};

// Works in place and keeps the length. True says that the work was done, not that the phrase was
// right: deciphering under another phrase also returns true, with other bytes.
bool cipher_block(void* buffer, int64_t size, std::string_view pass_phrase, bool encrypt) {
  if (!buffer || size <= 0) return false;
  void* work = nullptr;
  if (!mem_alloc(work, size)) return false;
  const cPhraseCipher cipher(pass_phrase);
  auto* in = static_cast<const uint8_t*>(buffer);
  auto* out = static_cast<uint8_t*>(work);
  const size_t length = size_t(size);
  // Stealing needs at least one full block, so 1 to 15 bytes go through CFB-8. Both directions
  // choose by the length, which does not change, and so agree.
  if (length < cnBlock)
    cipher.Cfb8(out, in, length, encrypt);
  else if (encrypt)
    cipher.EncryptStolen(out, in, length);
  else
    cipher.DecryptStolen(out, in, length);
  // Copied back only when complete, so a refused call or a failed allocation leaves the buffer
  // untouched.
  std::memcpy(buffer, work, length);
  std::memset(work, 0, length);
  mem_free(work);
  return true;
}

constexpr std::string_view cnCheckScheme = "pbkdf2-sha256";
constexpr size_t cnSaltBytes = 16;

std::vector<uint8_t> check_value(std::string_view pass_phrase, const uint8_t* salt, size_t salt_size,
                                 uint32_t iterations) {
  std::vector<uint8_t> value(SHA256_DIGEST_SIZE);
  pbkdf2_hmac_sha256(pass_phrase.size(), reinterpret_cast<const uint8_t*>(pass_phrase.data()), iterations,
                     salt_size, salt, value.size(), value.data());
  return value;
}

bool decode(std::string_view text, std::vector<uint8_t>& bytes) {
  // Sized for the longest possible result first, then cut to the length actually decoded. After a
  // failure the contents mean nothing.
  bytes.resize(size_t(base64_decoded_max(int64_t(text.size()))));
  int64_t size = 0;
  if (!base64_decode(text, bytes.data(), int64_t(bytes.size()), size)) return false;
  bytes.resize(size_t(size));
  return true;
}

}  // namespace

bool encrypt_text(std::string_view plain, std::string_view pass_phrase, std::string& out) {
  // CFB-8 needs no padding, so the enciphered bytes are as many as the plain ones; only Base64
  // makes the text longer.
  std::string bytes(plain.size(), '\0');
  if (!plain.empty()) {
    const cPhraseCipher cipher(pass_phrase);
    cipher.Cfb8(reinterpret_cast<uint8_t*>(bytes.data()), reinterpret_cast<const uint8_t*>(plain.data()),
                plain.size(), true);
  }
  out = base64_encode(bytes.data(), int64_t(bytes.size()));
  return true;
}

bool decrypt_text(std::string_view coded, std::string_view pass_phrase, std::string& out) {
  // Cleared first, so text that is not Base64 leaves out empty. Under a wrong phrase the call
  // still succeeds, with meaningless bytes.
  out.clear();
  std::vector<uint8_t> bytes;
  if (!decode(coded, bytes)) return false;
  out.assign(bytes.size(), '\0');
  if (!bytes.empty()) {
    const cPhraseCipher cipher(pass_phrase);
    cipher.Cfb8(reinterpret_cast<uint8_t*>(out.data()), bytes.data(), bytes.size(), false);
  }
  return true;
}

bool encrypt_block(void* buffer, int64_t size, std::string_view pass_phrase) {
  return cipher_block(buffer, size, pass_phrase, true);
}

bool decrypt_block(void* buffer, int64_t size, std::string_view pass_phrase) {
  return cipher_block(buffer, size, pass_phrase, false);
}

bool random_fill(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t filled = 0;
  while (filled < size) {
    // getrandom may deliver fewer bytes than asked, hence the loop. On false the buffer may be
    // partly filled and must not be used.
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got <= 0) return false;
    filled += size_t(got);
  }
  return true;
}

std::string password_check_make(std::string_view pass_phrase) {
  uint8_t salt[cnSaltBytes];
  // Without random bytes there is no check text: the caller gets an empty one, which
  // password_check_test calls unreadable.
  if (!random_fill(salt, sizeof salt)) return {};
  const std::vector<uint8_t> value = check_value(pass_phrase, salt, sizeof salt, cnPasswordCheckIterations);
  // Four parts joined by colons: scheme, iterations, salt, value. The iterations and salt go along
  // so that the test can repeat the calculation, even after cnPasswordCheckIterations changes.
  return std::string(cnCheckScheme) + ":" + std::to_string(cnPasswordCheckIterations) + ":" +
         base64_encode(salt, sizeof salt) + ":" + base64_encode(value.data(), int64_t(value.size()));
}

ePasswordCheck password_check_test(std::string_view check, std::string_view pass_phrase) {
  std::string_view parts[4];
  size_t count = 0;
  for (size_t start = 0;;) {
    const size_t colon = check.find(':', start);
    if (count == 4) return PASSWORD_CHECK_UNREADABLE;  // more parts than the form has
    parts[count++] = check.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (count != 4 || parts[0] != cnCheckScheme) return PASSWORD_CHECK_UNREADABLE;
  uint64_t iterations = 0;
  // At most nine digits, so the number stays below 1000000000 and the later cast to uint32_t loses
  // nothing.
  if (parts[1].empty() || parts[1].size() > 9) return PASSWORD_CHECK_UNREADABLE;
  for (char c : parts[1]) {
    if (c < '0' || c > '9') return PASSWORD_CHECK_UNREADABLE;
    iterations = iterations * 10 + uint64_t(c - '0');
  }
  // The upper limit keeps a stored text from demanding an endless calculation.
  if (iterations < 1 || iterations > cnPasswordCheckMaxIterations) return PASSWORD_CHECK_UNREADABLE;
  std::vector<uint8_t> salt, stored;
  // The salt may have any length but zero, while the stored value must have exactly the digest's
  // size, because the comparison below reads that many bytes from both.
  if (!decode(parts[2], salt) || salt.empty() || !decode(parts[3], stored) || stored.size() != SHA256_DIGEST_SIZE)
    return PASSWORD_CHECK_UNREADABLE;
  const std::vector<uint8_t> value = check_value(pass_phrase, salt.data(), salt.size(), uint32_t(iterations));
  // memeql_sec takes the same time wherever the bytes differ, so its duration does not tell how
  // much of the value matched.
  return memeql_sec(value.data(), stored.data(), value.size()) ? PASSWORD_CHECK_RIGHT : PASSWORD_CHECK_WRONG;
}
