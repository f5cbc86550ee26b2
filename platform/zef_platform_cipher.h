// Enciphering under a pass phrase: the text pair for short secrets kept in settings and
// records (Base64 out, Base64 in), the block pair for data enciphered in place (embedded
// files of tool documents, the setup program's installation record), and a check value
// that tells a right pass phrase from a wrong one.
//
//   std::string stored;
//   encrypt_text("secret", phrase, stored);      // stored is Base64, as long as the text
//   encrypt_block(buffer, size, phrase);         // size unchanged, no padding
//
// All programs of the system encipher the same way, so that what one writes another
// reads: AES under the SHA-1 digest of the pass phrase, zero-extended to a 192-bit key,
// with the AES of a zero block under that key as the starting vector. Texts are enciphered
// byte by byte (CFB-8); blocks of 16 bytes and more in CBC with ciphertext stealing (the
// last two blocks swapped, so the length is kept), shorter blocks in CFB-8. Texts and
// blocks are not interchangeable.
//
// Every pass phrase comes from the caller; none is built in and none is kept. Each call
// keys its own cipher and wipes it before it returns, so calls may run on any thread at
// the same time. A wrong pass phrase deciphers to wrong bytes without an error: callers
// that must know keep a password check (password_check_make) beside the enciphered data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The plain text's bytes enciphered and Base64-coded into out; true.
bool encrypt_text(std::string_view plain, std::string_view pass_phrase, std::string& out);
// The Base64 text decoded and deciphered into out; false, with out emptied, for a text that
// is not Base64.
bool decrypt_text(std::string_view coded, std::string_view pass_phrase, std::string& out);

// The size bytes of the buffer enciphered (deciphered) in place, the size unchanged. False,
// with the buffer untouched, for a null buffer, a size of 0 or less, or no memory for the
// work buffer.
bool encrypt_block(void* buffer, int64_t size, std::string_view pass_phrase);
bool decrypt_block(void* buffer, int64_t size, std::string_view pass_phrase);

// The buffer filled from the kernel's random source, fit for secrets and for values others
// must not guess; false when the source fails.
bool random_fill(void* buffer, size_t size);

// A check value of the pass phrase, to be stored beside data enciphered with it: a random
// salt and the PBKDF2-HMAC-SHA-256 of the pass phrase under it, as one text
// ("pbkdf2-sha256:" iterations ":" salt ":" value, both in Base64). Empty when no random
// salt can be had.
std::string password_check_make(std::string_view pass_phrase);

enum ePasswordCheck : int8_t {
  PASSWORD_CHECK_UNREADABLE = -1,  // the check is not of the form password_check_make writes
  PASSWORD_CHECK_WRONG = 0,
  PASSWORD_CHECK_RIGHT = 1,
};
// Whether the pass phrase gives the check value (compared in constant time). A check whose
// iteration count lies outside 1 .. cnPasswordCheckMaxIterations is unreadable, so a
// document cannot make the comparison run for ever.
ePasswordCheck password_check_test(std::string_view check, std::string_view pass_phrase);

inline constexpr uint32_t cnPasswordCheckIterations = 100000;
inline constexpr uint32_t cnPasswordCheckMaxIterations = 10000000;
