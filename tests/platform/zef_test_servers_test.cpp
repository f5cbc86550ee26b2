// The local SMTP sink, driven by the curl tool as a client of its own, so the tests of the
// mail channel can rely on what it records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_servers.h"

namespace {

TEST(LocalServers, SmtpSinkRecordsEnvelopeAuthAndParts) {
  if (!zef_test::servers_available()) GTEST_SKIP() << "no test servers for /usr/bin/python3";
  if (std::system("curl --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no curl tool";
  const zef_test::TestCa ca;
  ASSERT_TRUE(ca.Ok());
  zef_test::TempDir dir;
  const std::string mail = dir / "mail.eml";
  zef_test::write_file(mail,
                       "From: a@x.test\r\nTo: b@y.test\r\nSubject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
                       "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
                       "--B\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nhello\r\n"
                       "--B\r\nContent-Type: image/png; name=\"a b.png\"\r\nContent-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment; filename=\"a b.png\"\r\n\r\nAAFQTkc=\r\n--B--\r\n");
  struct Case {
    const char* what;
    zef_test::eSmtpMode mode;
    const char* scheme;
    // With --ssl-reqd curl fails if the upgrade to TLS does not happen, rather than going on in
    // clear; smtps needs no option, as it encrypts from the first byte.
    const char* tls_option;
    bool tls;
  };
  const Case cases[] = {
      {"starttls", zef_test::eSmtpMode::StartTls, "smtp", "--ssl-reqd", true},
      {"implicit", zef_test::eSmtpMode::Implicit, "smtps", "", true},
      {"plain", zef_test::eSmtpMode::Plain, "smtp", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sink for each case starts with no messages, so the count of one below belongs to this
    // run alone. It refuses one of the two recipients curl names.
    zef_test::SmtpSink sink({.tls = &ca, .mode = c.mode, .refuse = {"no@y.test"}});
    ASSERT_NE(sink.Port(), 0);
    // Every word is ours: the folder of a TempDir, fixed addresses and a port number.
    const std::string command = std::string("curl -s ") + c.tls_option + " --cacert '" + ca.CaFile() + "' --url " +
                                c.scheme + "://127.0.0.1:" + std::to_string(sink.Port()) +
                                " --user 'tester:pass word' --mail-from a@x.test --mail-rcpt b@y.test"
                                " --mail-rcpt no@y.test --mail-rcpt-allowfails --upload-file '" +
                                mail + "' >/dev/null 2>&1";
    // The call returns once curl has ended, so the transfer is over before the messages are read.
    // The exit code is 0 despite the refused recipient because of --mail-rcpt-allowfails.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto messages = sink.Messages();
    // Stops here on a wrong count, since the next line indexes the list.
    ASSERT_EQ(messages.size(), 1u);
    const zef_test::SinkMessage& m = messages[0];
    EXPECT_EQ(m.from, "a@x.test");
    // The refused address must not show up among the recipients.
    EXPECT_EQ(m.to, std::vector<std::string>{"b@y.test"});
    EXPECT_EQ(m.auth_user, "tester");
    EXPECT_EQ(m.tls, c.tls);
    // The header is written as an encoded word in the mail, so this also checks that Header
    // decodes it.
    EXPECT_EQ(m.Header("subject"), "Grüße");
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[0].type, "text/plain");
    EXPECT_EQ(m.parts[0].charset, "utf-8");
    EXPECT_EQ(m.parts[1].file_name, "a b.png");
    // The length is given because the bytes begin with a null, at which a plain C string would end
    // and compare as empty.
    EXPECT_EQ(m.parts[1].bytes, std::string("\0\1PNG", 5));
    EXPECT_TRUE(sink.Saw("auth"));
    // Login happens in each mode, but its command may be readable on the wire only without TLS.
    EXPECT_EQ(sink.SawInClear("AUTH"), !c.tls);
    // This command comes before encryption starts, so it is seen in clear even though the session
    // ends up under TLS; the implicit mode has no need to send it.
    EXPECT_EQ(sink.SawInClear("STARTTLS"), c.mode == zef_test::eSmtpMode::StartTls);
  }
}

}  // namespace
