#include "online/send/com_send_mail.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/settings/com_dest_fn.h"
#include "framework/system/zef_platform_file.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_smtp.h"
#include "tests/online/send/com_send_test.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_servers.h"

namespace {

TEST(MailRecipients, SplitOnCommasOutsideQuotesAndTakeTheAddressPart) {
  struct Case {
    const char* to;
    bool ok;
    std::vector<std::string> addresses;
  };
  const Case cases[] = {
      {"", false, {}},
      {"   ", false, {}},
      {",a@x", false, {}},
      {"a@x,,b@y", true, {"a@x", "b@y"}},
      {"\"Doe, J\" <j@x>, k@y", true, {"j@x", "k@y"}},
      {" a@x , ", true, {"a@x"}},
      {"Ann <ann@x> (work)", true, {"ann@x"}},
      {"\"<not@this>\" <this@x>", true, {"this@x"}},
      // A line break inside an address would start another command: refused.
      {"a@x\r\nRSET", false, {}},
      {"a@x, b y@z", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> addresses{"left over"};
    EXPECT_EQ(mail_recipients(c.to, addresses), c.ok) << c.to;
    EXPECT_EQ(addresses, c.addresses) << c.to;
  }
}

TEST(MailServerAddress, ThePortOnlyWhenUsedAndImplicitTlsOn465) {
  struct Case {
    const char* server;
    bool use_port;
    int32_t port;
    const char* address;
    int32_t wire_port;  // 0: refused
    bool implicit;
  };
  const Case cases[] = {
      {"mail.example.test", false, 69, "mail.example.test", 25, false},
      {"mail.example.test", true, 2525, "mail.example.test:2525", 2525, false},
      {"mail.example.test", true, 465, "mail.example.test:465", 465, true},
      {"mail.example.test:587", false, 465, "mail.example.test:587", 587, false},
      {"[::1]", true, 25, "[::1]:25", 25, false},
      {"mail.example.test", true, 0, "mail.example.test:0", 0, false},
      {"mail.example.test:x1", false, 25, "mail.example.test:x1", 0, false},
      {"", true, 25, ":25", 0, false},
  };
  for (const Case& c : cases) {
    const std::string address = mail_server_address(c.server, c.use_port, c.port);
    EXPECT_EQ(address, c.address);
    rSmtpTarget target;
    ASSERT_EQ(mail_server_target(address, target), c.wire_port != 0) << address;
    if (!c.wire_port) continue;
    EXPECT_EQ(target.port, c.wire_port) << address;
    EXPECT_EQ(target.implicit_tls, c.implicit) << address;
    EXPECT_EQ(cSmtpSend::Address(target).rfind(c.implicit ? "smtps://" : "smtp://", 0), 0u) << address;
  }
}

// What no typed text may do to the message: end a header line, or make a line longer than
// mail allows; and what the charset follows.
TEST(MailCompose, DisplayNamesAreQuotedOrEncodedAsMailHasThem) {
  struct Case {
    const char* typed;
    const char* header;  // the To line as written
  };
  const Case cases[] = {
      {"Ann <ann@example.test>", "To: Ann <ann@example.test>\r\n"},
      {"\"Smith, Ann\" <ann@example.test>", "To: \"Smith, Ann\" <ann@example.test>\r\n"},
      {"Ann \"The Boss\" <ann@example.test>", "To: \"Ann \\\"The Boss\\\"\" <ann@example.test>\r\n"},
      {"Ann B. Smith <ann@example.test>", "To: \"Ann B. Smith\" <ann@example.test>\r\n"},
      {"\"a \\\" b\" <ann@example.test>", "To: \"a \\\" b\" <ann@example.test>\r\n"},
      {"J\xFCrgen <j@example.test>", "To: =?windows-1252?Q?J=FCrgen?=\r\n <j@example.test>\r\n"},
      {"\"M\xFCller, J\" <j@example.test>", "To: =?windows-1252?Q?M=FCller=2C_J?=\r\n <j@example.test>\r\n"},
      {"ann@example.test", "To: ann@example.test\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string message = mail_compose({.from = "a@x", .to = c.typed, .subject = "s"});
    EXPECT_NE(message.find(c.header), std::string::npos) << message.substr(0, 300);
  }
}

TEST(MailCompose, TypedTextsStayInsideTheirHeaderAndTheCharsetFollowsTheBytes) {
  const std::vector<std::string> ascii{"Hello,", "", "see the picture."};
  const std::vector<std::string> eight{"Gr\xFC\xDF" "e", std::string(300, '=')};
  const std::string image(5000, '\x89');
  struct Case {
    const char* what;
    rMailContent content;
    const char* present;  // a line the message holds
  };
  const Case cases[] = {
      {"CR LF in the subject", {.from = "a@x", .to = "b@y", .subject = "Hi\r\nBcc: e@v", .lines = &ascii},
       "Subject: Hi  Bcc: e@v\r\n"},
      {"LF in From and To", {.from = "a@x\nBcc: e@v", .to = "b@y\rX-Bad: 1", .subject = "s", .lines = &eight},
       "Content-Type: text/plain; charset=windows-1252\r\n"},
      {"8-bit subject", {.from = "a@x", .to = "b@y", .subject = "\xE4\r\nBcc: e@v", .lines = &ascii},
       "Content-Type: text/plain; charset=us-ascii\r\n"},
      {"8-bit file name", {.from = "a@x", .to = "b@y", .subject = "s", .file_name = "\xE4.png", .file_bytes = image},
       "Content-Disposition: attachment; filename*=windows-1252''%E4.png\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = mail_compose(c.content);
    EXPECT_NE(message.find(c.present), std::string::npos) << message;
    const std::string head = message.substr(0, message.find("\r\n\r\n") + 2);
    for (const char* forbidden : {"\r\nBcc:", "\r\nX-Bad:"}) EXPECT_EQ(head.find(forbidden), std::string::npos) << head;
    size_t begin = 0;
    while (begin < message.size()) {
      const size_t end = message.find("\r\n", begin);
      ASSERT_NE(end, std::string::npos) << "the message ends with CR LF";
      const std::string_view line(message.data() + begin, end - begin);
      EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << "a bare CR or LF: " << line;
      EXPECT_LE(line.size(), 998u);
      begin = end + 2;
    }
  }
}

// The job against the local SMTP sink, run on this thread.
class MailJob : public send_test::SendFolder {
protected:
  void SetUp() override {
    if (!zef_test::servers_available()) GTEST_SKIP() << "no aiosmtpd for /usr/bin/python3";
    SendFolder::SetUp();
    TrustCa();
  }
  static rMailJobTarget TargetOf(const zef_test::SmtpSink& sink, bool allow_plain = false) {
    return {.server = "127.0.0.1", .use_port = true, .port = sink.Port(), .user = "tester", .password = "pass word",
            .allow_plain = allow_plain};
  }
  struct rRun {
    std::string failure;  // empty when done
    std::string reason;   // logged under its own code
  };
  rRun RunJob(const rMailJobTarget& target, const rMailJobMessage& message,
              const std::string& output_name = "/home/ann/shot.png", uint8_t format = OUTPUT_PNG,
              const std::string& source = "") {
    auto job = make_worker<cWorkerMail>(mImage.get(), output_name, source, format, target, message);
    job->Start(false);
    rRun run;
    if (job->State() != JOB_DONE) job->GetErrorText(errRunTime, run.failure);
    job->GetErrorText(errSubFnCall, run.reason);
    EXPECT_EQ(run.failure.empty(), job->State() == JOB_DONE);
    return run;
  }
  static rMailJobMessage MessageTo(const std::string& to) { return {.from = "Ann <ann@example.test>", .to = to}; }

  zef_test::BitmapPtr mImage = zef_test::bitmap_of(64, 48, bmf_default, zef_test::smooth);
};

TEST_F(MailJob, TlsIsRequiredUnlessAllowedAndTheLogInFollowsIt) {
  zef_test::TestCa other;
  ASSERT_TRUE(other.Ok());
  zef_test::SmtpSink starttls({.tls = &Ca()});
  zef_test::SmtpSink plain({.mode = zef_test::eSmtpMode::Plain});
  zef_test::SmtpSink stranger({.tls = &other});
  zef_test::SmtpSink implicit({.tls = &Ca(), .mode = zef_test::eSmtpMode::Implicit, .port = 465});
  zef_test::SmtpSink refused({.tls = &Ca(), .mode = zef_test::eSmtpMode::RefuseTls});
  ASSERT_NE(starttls.Port(), 0);
  ASSERT_NE(refused.Port(), 0);
  ASSERT_NE(plain.Port(), 0);
  ASSERT_NE(stranger.Port(), 0);
  struct Case {
    const char* what;
    const zef_test::SmtpSink* sink;
    bool allow_plain;
    bool delivered;
    bool tls;  // delivered over TLS
  };
  const Case cases[] = {
      {"STARTTLS", &starttls, false, true, true},
      {"plain server, switch off", &plain, false, false, false},
      {"plain server, switch on", &plain, true, true, false},
      {"STARTTLS, switch on", &starttls, true, true, true},
      {"another CA", &stranger, false, false, false},
      {"implicit TLS on 465", &implicit, false, true, true},
      // The switch allows servers without TLS, not a downgrade by one that offers it.
      {"STARTTLS offered then refused, switch off", &refused, false, false, false},
      {"STARTTLS offered then refused, switch on", &refused, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sink->Port() == 0) {
      // Port 465 is taken or may not be bound here: the address builder's part is tested
      // above, and implicit TLS itself below on a free port.
      continue;
    }
    const size_t before = c.sink->Messages().size();
    const rRun run = RunJob(TargetOf(*c.sink, c.allow_plain), MessageTo("bob@example.test"));
    const std::vector<zef_test::SinkMessage> messages = c.sink->Messages();
    ASSERT_EQ(messages.size(), before + (c.delivered ? 1 : 0));
    if (!c.delivered) {
      EXPECT_EQ(run.failure, cnMailSendFailed);
      EXPECT_FALSE(run.reason.empty());
      if (c.sink != &plain || !c.allow_plain) {
        EXPECT_FALSE(c.sink->Saw("AUTH"));
        EXPECT_FALSE(c.sink->Saw("MAIL"));
      }
      continue;
    }
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(messages.back().tls, c.tls);
    EXPECT_EQ(messages.back().auth_user, "tester");
    EXPECT_EQ(messages.back().from, "ann@example.test");
    if (c.tls) EXPECT_FALSE(c.sink->SawInClear("AUTH"));
  }

  // Implicit TLS on any port, through the client itself.
  zef_test::SmtpSink implicit_free({.tls = &Ca(), .mode = zef_test::eSmtpMode::Implicit});
  ASSERT_NE(implicit_free.Port(), 0);
  cSmtpSend send({.host = "127.0.0.1", .port = implicit_free.Port(), .implicit_tls = true, .user = "tester",
                  .password = "pass word"});
  EXPECT_EQ(send.Send("a@x", {"b@y"}, "Subject: s\r\n\r\nbody\r\n"), eSmtpResult::Ok) << send.ErrorText();
  ASSERT_EQ(implicit_free.Messages().size(), 1u);
  EXPECT_TRUE(implicit_free.Messages()[0].tls);
  EXPECT_EQ(implicit_free.Messages()[0].auth_user, "tester");
}

TEST_F(MailJob, AServerSlowOnEachReplyWithinItsLimitIsServed) {
  // About twenty replies to the log-in, each 80 ms late: the log-in takes well over the
  // connect limit, and no reply takes over its own.
  zef_test::SmtpSink slow({.tls = &Ca(), .delay_ms = 80});
  ASSERT_NE(slow.Port(), 0);
  cSmtpSend send({.host = "127.0.0.1", .port = slow.Port(), .user = "tester", .password = "pass word"},
                 {.connect_ms = 500, .reply_s = 2, .idle_s = 5});
  EXPECT_EQ(send.Send("a@x", {"b@y"}, "Subject: s\r\n\r\nbody\r\n"), eSmtpResult::Ok) << send.ErrorText();
  ASSERT_EQ(slow.Messages().size(), 1u);
  EXPECT_TRUE(slow.Messages()[0].tls);
  // Nothing listens: refused at once, not a time-out.
  cSmtpSend nowhere({.host = "127.0.0.1", .port = 1}, {.connect_ms = 500});
  EXPECT_EQ(nowhere.Send("a@x", {"b@y"}, "Subject: s\r\n\r\nbody\r\n"), eSmtpResult::Failed);
}

TEST_F(MailJob, AnAttachmentAboveTheLimitIsRefusedInWordsThatNameTheLimit) {
  zef_test::SmtpSink sink({.tls = &Ca()});
  ASSERT_NE(sink.Port(), 0);
  // Sparse: 300 MiB on record, no disk taken.
  const std::string source = Data() + "huge.png";
  ASSERT_TRUE(file_write_whole(source, "x"));
  std::filesystem::resize_file(source, std::uintmax_t(300) << 20);
  const rRun run = RunJob(TargetOf(sink), MessageTo("bob@example.test"), "/home/ann/huge.png", OUTPUT_PNG, source);
  EXPECT_EQ(run.failure, cnMailTooLarge);
  EXPECT_NE(run.failure.find("256 MiB"), std::string::npos);
  EXPECT_TRUE(sink.Commands().empty()) << "refused before the server is asked";
}

TEST_F(MailJob, RecipientsAsTypedReachTheServerOrFailBeforeIt) {
  zef_test::SmtpSink sink({.tls = &Ca(), .refuse = {"no@example.test"}});
  ASSERT_NE(sink.Port(), 0);
  struct Case {
    const char* to;
    std::vector<std::string> rcpt;  // empty: fails
    bool connects;
  };
  const Case cases[] = {
      {"", {}, false},
      {",a@example.test", {}, false},
      {"a@example.test,,b@example.test", {"a@example.test", "b@example.test"}, true},
      {"\"Doe, J\" <j@example.test>, k@example.test", {"j@example.test", "k@example.test"}, true},
      {"no@example.test, k@example.test", {}, true},
  };
  const auto data_count = [&sink] {
    size_t count = 0;
    for (const std::string& line : sink.Commands()) count += line.find(" DATA") != std::string::npos;
    return count;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const size_t commands = sink.Commands().size();
    const size_t data = data_count();
    const size_t before = sink.Messages().size();
    const rRun run = RunJob(TargetOf(sink), MessageTo(c.to));
    const std::vector<zef_test::SinkMessage> messages = sink.Messages();
    EXPECT_EQ(sink.Commands().size() > commands, c.connects);
    if (c.rcpt.empty()) {
      EXPECT_EQ(run.failure, cnMailSendFailed);
      EXPECT_EQ(messages.size(), before);
      EXPECT_EQ(data_count(), data) << "no DATA after a refusal";
      continue;
    }
    EXPECT_EQ(run.failure, "");
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().to, c.rcpt);
  }
  // The refused recipient: the exchange ends after its RCPT, and the server's reply goes
  // into the log, not into the text.
  const rRun refused = RunJob(TargetOf(sink), MessageTo("no@example.test"));
  EXPECT_EQ(refused.failure, cnMailSendFailed);
  EXPECT_NE(refused.reason.find("550"), std::string::npos) << refused.reason;
  const std::vector<std::string> commands = sink.Commands();
  EXPECT_NE(commands.back().find("QUIT"), std::string::npos) << "no DATA after the refusal: " << commands.back();
  EXPECT_NE(commands[commands.size() - 2].find("RCPT"), std::string::npos) << commands[commands.size() - 2];
  // A wrong password is refused; no text names it.
  rMailJobTarget wrong = TargetOf(sink);
  wrong.password = "not the password";
  const rRun denied = RunJob(wrong, MessageTo("k@example.test"));
  EXPECT_EQ(denied.failure, cnMailSendFailed);
  EXPECT_EQ(denied.reason.find("not the password"), std::string::npos) << denied.reason;
}

// A job that only writes the temporary file: what the mail job attaches.
class WrittenFile : public cWorkerImage {
public:
  WrittenFile(cBitmap* bitmap, uint8_t format) : cWorkerImage(bitmap, "x", "", format) { SetState(JOB_READY); }
  void Run(TWorkerThread*) override {
    RunGuarded([this] {
      std::string path;
      if (RenderToFile(false, path)) file_read_whole(path, bytes, 1 << 24);
    });
    DeleteTempFile();
  }
  std::string bytes;
};

TEST_F(MailJob, TheMessageParsesBackIntoItsParts) {
  zef_test::SmtpSink sink({.tls = &Ca()});
  ASSERT_NE(sink.Port(), 0);
  auto written = make_worker<WrittenFile>(mImage.get(), OUTPUT_GIF);
  written->Start(false);
  ASSERT_FALSE(written->bytes.empty());
  const std::string source = Data() + "saved copy.png";
  ASSERT_TRUE(file_write_whole(source, "not really a PNG"));

  const std::vector<std::string> none;
  const std::vector<std::string> text{"Hello B\xF6" "b,", "", "a line with = and trailing blank "};
  struct Case {
    const char* what;
    const char* output_name;
    uint8_t format;
    std::string source;
    const std::vector<std::string>* lines;
    const char* subject;
    const char* subject_read;  // as the sink decodes it (UTF-8)
    const char* file_name;
    const char* type;
    std::string bytes;
  };
  const Case cases[] = {
      {"an empty memo", "/home/ann/a.gif", OUTPUT_GIF, "", &none, "Shot", "Shot", "a.jng", "image/x-jng",
       written->bytes},
      {"no memo at all", "/home/ann/a.gif", OUTPUT_GIF, "", nullptr, "Shot", "Shot", "a.jng", "image/x-jng",
       written->bytes},
      {"text, and a subject with CR LF", "/home/ann/b.png", OUTPUT_PNG, source, &text, "one\r\ntwo", "one  two",
       "b.png", "image/png", "not really a PNG"},
      {"8-bit subject", "/home/ann/b.png", OUTPUT_PNG, source, &text, "\xE4rger \xE4 " "a\r\nBcc: e@x",
       "\xC3\xA4rger \xC3\xA4 a  Bcc: e@x", "b.png", "image/png", "not really a PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rMailJobMessage message = MessageTo("bob@example.test");
    message.subject = c.subject;
    message.lines = c.lines;
    const size_t before = sink.Messages().size();
    EXPECT_EQ(RunJob(TargetOf(sink), message, c.output_name, c.format, c.source).failure, "");
    const std::vector<zef_test::SinkMessage> messages = sink.Messages();
    ASSERT_EQ(messages.size(), before + 1);
    const zef_test::SinkMessage& got = messages.back();
    EXPECT_EQ(got.Header("Subject"), c.subject_read);
    EXPECT_EQ(got.Header("Bcc"), "");
    EXPECT_EQ(got.Header("MIME-Version"), "1.0");
    EXPECT_FALSE(got.Header("Date").empty());
    EXPECT_FALSE(got.Header("Message-ID").empty());
    EXPECT_EQ(got.Header("To"), "bob@example.test");
    const bool with_text = c.lines && !c.lines->empty();
    ASSERT_EQ(got.parts.size(), with_text ? 2u : 1u);
    if (with_text) {
      EXPECT_EQ(got.parts[0].type, "text/plain");
      EXPECT_EQ(got.parts[0].charset, "windows-1252");
      std::string body = got.parts[0].bytes;
      for (size_t at; (at = body.find("\r\n")) != std::string::npos;) body.replace(at, 2, "\n");
      EXPECT_EQ(body, "Hello B\xF6" "b,\n\na line with = and trailing blank ");
    }
    const zef_test::SinkMessage::Part& file = got.parts.back();
    EXPECT_EQ(file.type, c.type);
    EXPECT_EQ(file.file_name, c.file_name);
    EXPECT_TRUE(file.bytes == c.bytes) << "the attachment's bytes differ";
  }
  EXPECT_TRUE(file_exists(source)) << "the caller's file stays";
}

TEST_F(MailJob, CancelStopsTheExchangeAsTerminatedByUser) {
  // A server that takes the connection and never greets: the exchange waits for it.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  rMailJobTarget target{.server = "127.0.0.1", .use_port = true, .port = ntohs(address.sin_port)};

  auto job = make_worker<cWorkerMail>(mImage.get(), "/home/ann/shot.png", "", OUTPUT_PNG, target,
                                      MessageTo("bob@example.test"));
  std::string message;
  ASSERT_TRUE(job->Start(true));
  while (message != "Sending message ..." && job->State() == JOB_RUNNING) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    job->GetMessage(message);
  }
  job->Abort(true);
  close(listener);
  EXPECT_EQ(job->State(), JOB_FAILED);
  std::string text;
  job->GetErrorText(errRunTime, text);
  EXPECT_EQ(text, cnMailTerminated);
  EXPECT_TRUE(job->UserCancelled());
  for (const std::string& name : zef_test::entries(Data())) EXPECT_NE(name.rfind("~temp~", 0), 0u) << name;
}

}  // namespace
