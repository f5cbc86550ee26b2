// The pass-phrase ciphers: round trips of texts and blocks of every size around the block
// length, the size kept, refusals that touch nothing, the fixed form other programs read,
// and the password check.
#include "platform/zef_platform_cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/zef_base64.h"

namespace {

std::string sample_bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 37 + 11) & 0xFF);
  return bytes;
}

TEST(PhraseCipher, TextsAndBlocksOfEverySizeComeBack) {
  const std::string phrase = "pass phrase \xE4";
  for (size_t size = 0; size <= 33; ++size) {
    SCOPED_TRACE(size);
    const std::string plain = sample_bytes(size);
    std::string coded, back;
    ASSERT_TRUE(encrypt_text(plain, phrase, coded));
    int64_t decoded = 0;
    std::vector<uint8_t> raw(size + 3);
    ASSERT_TRUE(base64_decode(coded, raw.data(), int64_t(raw.size()), decoded));
    EXPECT_EQ(decoded, int64_t(size));  // as many bytes as the text
    ASSERT_TRUE(decrypt_text(coded, phrase, back));
    EXPECT_EQ(back, plain);

    if (size == 0) continue;
    std::string block = plain;
    ASSERT_TRUE(encrypt_block(block.data(), int64_t(size), phrase));
    EXPECT_NE(block, plain);
    std::string wrong = block;
    ASSERT_TRUE(decrypt_block(wrong.data(), int64_t(size), "another phrase"));
    EXPECT_NE(wrong, plain);
    ASSERT_TRUE(decrypt_block(block.data(), int64_t(size), phrase));
    EXPECT_EQ(block, plain);
  }
}

TEST(PhraseCipher, RefusalsTouchNothing) {
  std::string buffer = "unchanged";
  EXPECT_FALSE(encrypt_block(buffer.data(), 0, "p"));
  EXPECT_FALSE(decrypt_block(buffer.data(), 0, "p"));
  EXPECT_FALSE(encrypt_block(buffer.data(), -5, "p"));
  EXPECT_FALSE(encrypt_block(nullptr, 9, "p"));
  EXPECT_EQ(buffer, "unchanged");
  std::string out = "old";
  EXPECT_FALSE(decrypt_text("not base64!", "p", out));
  EXPECT_EQ(out, "");
}

// The form is shared by every program (setup, uninstaller, designer, main program): these
// pin it, so that a change that would leave stored records unreadable shows here.
TEST(PhraseCipher, TheFormStaysWhatOtherProgramsRead) {
  std::string coded;
  ASSERT_TRUE(encrypt_text("Hello, world", "key", coded));
  EXPECT_EQ(coded, "JHZ5rlwCTOEnQv3O");
  // Blocks under 16 bytes are enciphered as the text pair does.
  std::string block = "Hello, world";
  ASSERT_TRUE(encrypt_block(block.data(), int64_t(block.size()), "key"));
  EXPECT_EQ(base64_encode(block.data(), int64_t(block.size())), coded);
  // From 16 bytes on, the last two blocks are swapped: the 16-byte head of a 20-byte block
  // is the enciphered last (padded) block, not the enciphered first one.
  std::string one = sample_bytes(16), longer = sample_bytes(20);
  ASSERT_TRUE(encrypt_block(one.data(), 16, "key"));
  ASSERT_TRUE(encrypt_block(longer.data(), 20, "key"));
  EXPECT_EQ(longer.substr(16), one.substr(0, 4));
  EXPECT_NE(longer.substr(0, 16), one);
  // Both checked against another AES implementation: CBC over the zero-padded block with
  // the last two blocks swapped and the last cut to the length.
  EXPECT_EQ(base64_encode(longer.data(), 20), "zlO1eqwX3T/sLD9rLF/rOQ7dazI=");
  std::string whole = sample_bytes(32);
  ASSERT_TRUE(encrypt_block(whole.data(), 32, "key"));
  EXPECT_EQ(base64_encode(whole.data(), 32), "CkHBUvOZkDOoOdMJHNXk3w7dazIABD27jZHc+FN+oew=");
}

TEST(PasswordCheck, TellsTheRightPhraseFromAWrongOneAndRefusesOtherForms) {
  const std::string check = password_check_make("s3cret");
  ASSERT_FALSE(check.empty());
  EXPECT_EQ(check.rfind("pbkdf2-sha256:100000:", 0), 0u);
  EXPECT_NE(check, password_check_make("s3cret"));  // a new salt every time
  EXPECT_EQ(password_check_test(check, "s3cret"), PASSWORD_CHECK_RIGHT);
  EXPECT_EQ(password_check_test(check, "S3cret"), PASSWORD_CHECK_WRONG);
  EXPECT_EQ(password_check_test(check, ""), PASSWORD_CHECK_WRONG);

  const std::string value = check.substr(check.rfind(':'));
  struct Row {
    const char* name;
    std::string check;
  } rows[] = {
      {"empty", ""},
      {"another scheme", "pbkdf2-sha1:1000:AAAAAAAAAAAAAAAAAAAAAA==" + value},
      {"no count", "pbkdf2-sha256::AAAAAAAAAAAAAAAAAAAAAA==" + value},
      {"a count of 0", "pbkdf2-sha256:0:AAAAAAAAAAAAAAAAAAAAAA==" + value},
      {"a count beyond the bound", "pbkdf2-sha256:999999999:AAAAAAAAAAAAAAAAAAAAAA==" + value},
      {"a sign in the count", "pbkdf2-sha256:-5:AAAAAAAAAAAAAAAAAAAAAA==" + value},
      {"no salt", "pbkdf2-sha256:1000:" + value},
      {"a short value", "pbkdf2-sha256:1000:AAAAAAAAAAAAAAAAAAAAAA==:AAAA"},
      {"a part more", check + ":x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(password_check_test(row.check, "s3cret"), PASSWORD_CHECK_UNREADABLE);
  }
}

}  // namespace
