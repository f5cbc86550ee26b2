#include "platform/zef_platform_smtp.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A mail server of one session on 127.0.0.1 that offers what the test says in its EHLO
// reply, answers STARTTLS with 454, takes any log-in and message, and records every
// command line the client sent (in order, as sent).
class OneSessionSmtp {
public:
  // ehlo_line: one more line of the EHLO reply ("250-STARTTLS"), or empty for none.
  explicit OneSessionSmtp(std::string ehlo_line) : mEhloLine(std::move(ehlo_line)) {
    mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(mListen, 1) != 0 || getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { Serve(); });
  }
  ~OneSessionSmtp() {
    mStop.store(true);
    if (mThread.joinable()) mThread.join();
    if (mListen >= 0) close(mListen);
  }
  OneSessionSmtp(const OneSessionSmtp&) = delete;
  OneSessionSmtp& operator=(const OneSessionSmtp&) = delete;

  int Port() const { return mPort; }
  // Waits until the session has ended (the client has hung up), so every command it sent
  // is recorded.
  void Join() {
    if (mThread.joinable()) mThread.join();
  }
  std::vector<std::string> Commands() const {
    std::lock_guard<std::mutex> hold(mLock);
    return mCommands;
  }
  bool Saw(const std::string& verb) const {
    for (const std::string& line : Commands()) {
      if (line.compare(0, verb.size(), verb) == 0) return true;
    }
    return false;
  }

private:
  // Waits up to a tenth of a second for the socket; false when the test ends meanwhile.
  bool Ready(int socket) {
    pollfd p{socket, POLLIN, 0};
    while (!mStop.load()) {
      if (poll(&p, 1, 100) > 0) return true;
    }
    return false;
  }
  void Serve() {
    if (!Ready(mListen)) return;
    const int peer = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    auto say = [peer](const std::string& text) { return send(peer, text.data(), text.size(), MSG_NOSIGNAL) >= 0; };
    say("220 fake.test ready\r\n");
    std::string pending;
    bool in_data = false, awaiting_credentials = false;
    char buffer[4096];
    while (Ready(peer)) {
      const ssize_t got = recv(peer, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      pending.append(buffer, size_t(got));
      size_t end;
      bool done = false;
      while (!done && (end = pending.find("\r\n")) != std::string::npos) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        if (in_data) {
          if (line == ".") {
            in_data = false;
            say("250 taken\r\n");
          }
          continue;
        }
        {
          std::lock_guard<std::mutex> hold(mLock);
          mCommands.push_back(line);
        }
        if (awaiting_credentials) {
          awaiting_credentials = false;
          say("235 welcome\r\n");
        } else if (line.compare(0, 5, "EHLO ") == 0) {
          say("250-fake.test\r\n" + (mEhloLine.empty() ? std::string() : mEhloLine + "\r\n") + "250 AUTH PLAIN\r\n");
        } else if (line == "STARTTLS") {
          say("454 TLS not available now\r\n");
        } else if (line.compare(0, 5, "AUTH ") == 0) {
          awaiting_credentials = line.find(' ', 5) == std::string::npos;
          say(awaiting_credentials ? "334 \r\n" : "235 welcome\r\n");
        } else if (line == "DATA") {
          in_data = true;
          say("354 go on\r\n");
        } else if (line == "QUIT") {
          say("221 bye\r\n");
          done = true;
        } else if (line.compare(0, 5, "HELO ") == 0 || line.compare(0, 5, "MAIL ") == 0 ||
                   line.compare(0, 5, "RCPT ") == 0 || line == "RSET" || line == "NOOP") {
          say("250 ok\r\n");
        } else {
          say("502 unknown\r\n");
        }
      }
      if (done) break;
    }
    close(peer);
  }

  std::string mEhloLine;
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  mutable std::mutex mLock;
  std::vector<std::string> mCommands;
  std::thread mThread;
};

TEST(SmtpSend, NoLogInFollowsAStartTlsThatWasAskedForAndRefused) {
  // libcurl asks for STARTTLS for any EHLO line that begins with those capitals, and
  // passes over the keyword in other cases; every server here answers it with 454.
  enum class eEnd { Sent, Refused, NotTakenUp, NoTls };
  struct Case {
    const char* ehlo_line;
    bool allow_plain;
    bool asked;  // the client sent STARTTLS
    eEnd end;
  };
  const Case cases[] = {
      {"250-STARTTLS", false, true, eEnd::Refused},
      {"250-STARTTLS", true, true, eEnd::Refused},
      {"250-STARTTLS\t", false, true, eEnd::Refused},
      {"250-STARTTLS\t", true, true, eEnd::Refused},
      {"250-STARTTLS x", false, true, eEnd::Refused},
      {"250-STARTTLS x", true, true, eEnd::Refused},
      {"250-STARTTLSX", false, true, eEnd::Refused},
      {"250-STARTTLSX", true, true, eEnd::Refused},
      // A valid offer the client does not take up: the log-in would go in the clear to a
      // server that offers TLS.
      {"250-starttls", false, false, eEnd::NotTakenUp},
      {"250-starttls", true, false, eEnd::NotTakenUp},
      {"250-StartTLS", true, false, eEnd::NotTakenUp},
      {"", false, false, eEnd::NoTls},
      {"", true, false, eEnd::Sent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("EHLO line \"") + c.ehlo_line + "\", plain " + (c.allow_plain ? "allowed" : "refused"));
    OneSessionSmtp server(c.ehlo_line);
    ASSERT_NE(server.Port(), 0);
    cSmtpSend mail({.host = "127.0.0.1", .port = server.Port(), .allow_plain = c.allow_plain, .user = "tester",
                    .password = "pass word"},
                   {.connect_ms = 5000, .reply_s = 5, .idle_s = 5});
    const eSmtpResult result = mail.Send("a@x.test", {"b@y.test"}, "Subject: s\r\n\r\nbody\r\n");
    server.Join();
    const std::string& text = mail.ErrorText();
    EXPECT_EQ(server.Saw("STARTTLS"), c.asked);
    EXPECT_EQ(text.find("pass word"), std::string::npos);
    switch (c.end) {
      case eEnd::Sent:
        EXPECT_EQ(result, eSmtpResult::Ok) << text;
        EXPECT_TRUE(server.Saw("AUTH"));
        EXPECT_TRUE(server.Saw("DATA"));
        continue;
      case eEnd::Refused:
        EXPECT_NE(text.find("refused STARTTLS (reply 454)"), std::string::npos) << text;
        break;
      case eEnd::NotTakenUp:
        EXPECT_NE(text.find("not in capitals"), std::string::npos) << text;
        EXPECT_EQ(text.find("refused"), std::string::npos) << text;
        break;
      case eEnd::NoTls:
        EXPECT_EQ(text.find("refused"), std::string::npos) << text;
        break;
    }
    EXPECT_EQ(result, eSmtpResult::Failed) << text;
    EXPECT_FALSE(server.Saw("AUTH"));
    EXPECT_FALSE(server.Saw("MAIL"));
    // Nothing after the refused command but the end of the session.
    const std::vector<std::string> commands = server.Commands();
    if (c.asked) {
      ASSERT_FALSE(commands.empty());
      const bool ends_there = commands.back() == "STARTTLS" ||
                              (commands.size() >= 2 && commands[commands.size() - 2] == "STARTTLS" &&
                               commands.back() == "QUIT");
      EXPECT_TRUE(ends_there) << commands.back();
    }
  }
}

}  // namespace
