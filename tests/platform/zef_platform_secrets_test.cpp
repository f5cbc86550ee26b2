/*
 * Stores, reads, replaces and clears passwords through the desktop's Secret Service, then repeats
 * the calls with no session bus. The first test needs a running service and is skipped where none
 * can be started. Both tests also watch the output text, which a failed lookup must empty.
 */
#include "platform/zef_platform_secrets.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/zef_test_secrets.h"

namespace {

TEST(Secrets, KeptInTheDesktopsSecretServiceUnderTheirKeys) {
  if (!zef_test::secret_service_start())
    GTEST_SKIP() << "no Secret Service could be started here (dbus-daemon, gnome-keyring-daemon)";
  ASSERT_TRUE(secret_service_available());
  struct Case {
    const char* key;
    std::string password;
  };
  const Case cases[] = {
      {"ftp:ftp.example.org", "pass word"},
      {"smtp:mail.example.org|bob", "p\"w;\r\nÜ"},
      {"smtp:mail.example.org|ann", "another"},
  };
  // Everything is stored before anything is read back, so the two keys that differ only in the
  // user, bob and ann, would show if one overwrote the other.
  for (const Case& c : cases) ASSERT_EQ(secret_store(c.key, c.password), eSecretResult::Ok) << c.key;
  for (const Case& c : cases) {
    std::string back;
    EXPECT_EQ(secret_lookup(c.key, back), eSecretResult::Ok) << c.key;
    EXPECT_EQ(back, c.password) << c.key;
  }
  // Stored again: replaced, not added beside.
  ASSERT_EQ(secret_store("ftp:ftp.example.org", "changed"), eSecretResult::Ok);
  std::string back;
  EXPECT_EQ(secret_lookup("ftp:ftp.example.org", back), eSecretResult::Ok);
  EXPECT_EQ(back, "changed");
  EXPECT_EQ(secret_clear("ftp:ftp.example.org"), eSecretResult::Ok);
  EXPECT_EQ(secret_lookup("ftp:ftp.example.org", back), eSecretResult::NotFound);
  // The text still held "changed" from the lookup before.
  EXPECT_EQ(back, "");
  // Clearing a key that was never stored counts as success, so callers need no lookup first.
  EXPECT_EQ(secret_clear("never:stored"), eSecretResult::Ok);
}

TEST(Secrets, WithoutASessionBusEveryCallSaysNoService) {
  zef_test::NoSessionBus none;
  EXPECT_FALSE(secret_service_available());
  std::string back = "left";
  EXPECT_EQ(secret_store("ftp:x", "pw"), eSecretResult::NoService);
  EXPECT_EQ(secret_lookup("ftp:x", back), eSecretResult::NoService);
  EXPECT_EQ(back, "");
  EXPECT_EQ(secret_clear("ftp:x"), eSecretResult::NoService);
}

}  // namespace
