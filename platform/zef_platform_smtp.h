// One mail sent over SMTP: connect, TLS, log in when the server offers it, MAIL FROM, one
// RCPT TO for each recipient, DATA with the message, QUIT. Only the smtp and smtps
// protocols. TLS is required and the server's certificate and host name verified:
// implicit TLS (smtps) when the target says so, else STARTTLS; a server that offers no
// STARTTLS fails before AUTH or MAIL is sent, unless the account allows plain SMTP (then
// STARTTLS is still used, and verified, whenever offered). Whatever the switch says, a
// server that is asked for STARTTLS and answers anything but 220, or fails the handshake,
// gets no further command, and one that offers STARTTLS in a form the client cannot take up
// (not in capitals) gets none after EHLO. User name and password never appear in the
// address or in error texts.
//
//   cSmtpSend mail({.host = "mail.example.test", .port = 587, .user = "me", .password = secret});
//   if (mail.Send("me@example.test", {"you@example.test"}, message) != eSmtpResult::Ok)
//     log(mail.ErrorText());
//
// The message is the whole mail as CR LF lines; the lines that begin with "." are doubled
// on the wire here. A refused recipient ends the send. Stop may be called from any thread
// while Send runs on another: Send ends within about a second with Stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct rSmtpTarget {
  std::string host{};  // a host name or address, nothing else
  int32_t port = 25;
  bool implicit_tls = false;  // TLS from the first byte (smtps) instead of STARTTLS
  bool allow_plain = false;   // plain SMTP when the server offers no STARTTLS
  std::string user{}, password{};  // no log-in with an empty user
};

struct rSmtpLimits {
  int32_t connect_ms = 30000;  // to open the connection (the log-in has no limit of its own)
  int32_t reply_s = 300;       // the server's longest time to answer a command
  int32_t idle_s = 300;        // the longest stretch without a byte moving
};

enum class eSmtpResult : uint8_t {
  Ok,
  Failed,      // refused, unreachable, TLS missing or not trusted, the server said no
  BadAddress,  // a host, port or mail address that cannot be sent to
  TimedOut,
  Stopped,     // Stop was called
};

class cSmtpSend {
public:
  explicit cSmtpSend(const rSmtpTarget& target, const rSmtpLimits& limits = rSmtpLimits());
  cSmtpSend(const cSmtpSend&) = delete;
  cSmtpSend& operator=(const cSmtpSend&) = delete;

  // Sends the message from the sender to every recipient (bare addresses: "a@x", no
  // display names, no control characters, blanks or angle brackets).
  eSmtpResult Send(std::string_view sender, const std::vector<std::string>& recipients, std::string_view message);

  void Stop() { mStop.store(true); }
  bool Stopped() const { return mStop.load(); }
  // What failed, in libcurl's words with the server's last reply, for logs; empty after Ok.
  const std::string& ErrorText() const { return mErrorText; }

  // "smtp://host:port" or "smtps://host:port"; empty when the host or port cannot form one.
  static std::string Address(const rSmtpTarget& target);
  // An address that may stand in MAIL FROM or RCPT TO as given.
  static bool MailboxUsable(std::string_view address);

private:
  rSmtpTarget mTarget;
  rSmtpLimits mLimits;
  std::atomic<bool> mStop{false};
  std::string mErrorText;
};
