/*
 * Signs a made-up setup file with test keys and checks the verdict of verify_trust for good,
 * altered and missing parts. Each case lays down the file and, where it has one, the .sig file
 * beside it, then passes the public key as text. The verdicts tell a wrong signature from an
 * unusable one, an unusable key and a missing file.
 */
#include "platform/zef_platform_trust.h"

#include <gtest/gtest.h>
#include <nettle/eddsa.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "framework/core/zef_base64.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_signer.h"

namespace {

using zef_test::rTestSigner;

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before the check reads them. Binary mode keeps raw signature bytes as they are.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(Trust, SignedFilesPassAndEverythingElseFails) {
  zef_test::TempDir dir;
  const rTestSigner signer(1), stranger(2);
  const std::string file = (dir.path() / "Setup.run").string();
  const std::string data = "the new setup program\n" + std::string(5000, 'x');
  struct rCase {
    const char* name;
    std::string data;       // the file as it lies on disk
    std::string signature;  // the .sig file; empty: none
    std::string key;
    int32_t result;
  } const cases[] = {
      {"signed, Base64 key", data, signer.Sign(data), signer.KeyBase64(), TRUST_VALID},
      {"signed, hex key with a line end", data, signer.Sign(data), signer.KeyHex() + "\n", TRUST_VALID},
      {"signature as Base64 text", data, base64_encode(signer.Sign(data).data(), 64) + "\r\n", signer.KeyBase64(),
       TRUST_VALID},
      // As `base64` writes it: 76 columns, then the rest on a line of its own.
      {"signature as wrapped Base64 text", data,
       base64_encode(signer.Sign(data).data(), 64).insert(76, "\n") + "\n", signer.KeyBase64(), TRUST_VALID},
      {"one byte changed", "T" + data.substr(1), signer.Sign(data), signer.KeyBase64(), TRUST_BAD_SIGNATURE},
      {"one byte more", data + "!", signer.Sign(data), signer.KeyBase64(), TRUST_BAD_SIGNATURE},
      {"another key", data, signer.Sign(data), stranger.KeyBase64(), TRUST_BAD_SIGNATURE},
      {"signed by another", data, stranger.Sign(data), signer.KeyBase64(), TRUST_BAD_SIGNATURE},
      {"no .sig", data, "", signer.KeyBase64(), TRUST_NO_SIGNATURE},
      {"a cut signature", data, signer.Sign(data).substr(0, 63), signer.KeyBase64(), TRUST_NO_SIGNATURE},
      {"no key", data, signer.Sign(data), "", TRUST_NO_KEY},
      {"a key of 31 bytes", data, signer.Sign(data), base64_encode(signer.public_key, 31), TRUST_NO_KEY},
      {"a key that is no text of either kind", data, signer.Sign(data), std::string(64, 'z'), TRUST_NO_KEY},
  };
  for (const rCase& c : cases) {
    write_file(file, c.data);
    // The cases share one path, so a signature left by the row before would spoil the row that has
    // none.
    std::remove((file + ".sig").c_str());
    if (!c.signature.empty()) write_file(file + ".sig", c.signature);
    // A full 64-byte signature that does not match is bad, while one cut to 63 bytes counts as
    // none. The key must come to 32 bytes: 64 times "z" is not hex, and as Base64 it would give
    // 48.
    EXPECT_EQ(verify_trust(file, c.key), c.result) << c.name;
  }
  // No .sig lies beside this path either, so the missing file is reported ahead of the missing
  // signature.
  EXPECT_EQ(verify_trust((dir.path() / "missing").string(), signer.KeyBase64()), TRUST_NO_FILE);
  EXPECT_EQ(verify_trust(dir.path().string(), signer.KeyBase64()), TRUST_NO_FILE) << "a folder is no file";
  EXPECT_TRUE(gTrustAvailable);
}
