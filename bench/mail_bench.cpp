// Building the mail that carries a screenshot: the whole message (headers, a text part in
// quoted-printable, a 10 MB attachment in base64 with its CR LF every 76 characters) by
// mail_compose, side by side with the same message written by hand around nettle's base64
// encoder (base64_encode_raw, its fast whole-buffer form, 57 bytes to each 76-character
// line): the same headers from snprintf, the same text part (plain ASCII lines are their own
// quoted-printable) and the same attachment. The two messages are checked byte for byte
// before anything is timed; the ratio line is "ratio framework/nettle".
#include <benchmark/benchmark.h>
#include <nettle/base64.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/zef_base_startup.h"
#include "online/send/com_send_mail.h"

namespace {

constexpr size_t cnAttachmentBytes = 10 * 1000 * 1000;

std::string gBytes;
const std::vector<std::string> gLines{"Hello Bob,", "", "here is the screenshot we talked about.", "Ann"};

// The content over gBytes as they are when asked.
rMailContent mail_content() {
  return {.from = "Ann <ann@example.test>", .to = "bob@example.test", .subject = "The screenshot", .lines = &gLines,
          .file_name = "screenshot007.png", .file_bytes = gBytes, .date = 1797000000, .unique = "0123456789abcdef"};
}

void BM_compose_framework(benchmark::State& state) {
  const rMailContent content = mail_content();
  size_t size = 0;
  for (auto _ : state) {
    const std::string message = mail_compose(content);
    size = message.size();
    benchmark::DoNotOptimize(message.data());
  }
  // The attachment's base64 alone is 4/3 of the bytes; anything less is not the message.
  if (size < cnAttachmentBytes / 3 * 4) state.SkipWithError("the message is too short");
  state.SetBytesProcessed(state.iterations() * int64_t(gBytes.size()));
}

// The message as a hand-written builder would put it together for this content.
std::string compose_nettle(const std::string& bytes) {
  const std::time_t date = 1797000000;
  std::tm utc{};
  gmtime_r(&date, &utc);
  char when[64];
  std::strftime(when, sizeof when, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  const char* const boundary = "=_zef_0123456789abcdef";
  const size_t lines = (bytes.size() + 56) / 57;
  std::string out;
  out.reserve(2048 + BASE64_ENCODE_RAW_LENGTH(bytes.size()) + lines * 2);
  char head[1024];
  std::snprintf(head, sizeof head,
                "Date: %s\r\nFrom: Ann <ann@example.test>\r\nTo: bob@example.test\r\nSubject: The screenshot\r\n"
                "MIME-Version: 1.0\r\nMessage-ID: <0123456789abcdef@example.test>\r\n"
                "Content-Type: multipart/mixed; boundary=\"%s\"\r\nContent-Description: Multipart message\r\n"
                "\r\nThis is a multi-part message in MIME format.\r\n"
                "\r\n--%s\r\nContent-Type: text/plain; charset=us-ascii\r\n"
                "Content-Transfer-Encoding: quoted-printable\r\nContent-Disposition: inline\r\n"
                "Content-Description: Message text\r\n\r\n",
                when, boundary, boundary);
  out += head;
  for (size_t i = 0; i < gLines.size(); ++i) {
    if (i) out += "\r\n";
    out += gLines[i];
  }
  std::snprintf(head, sizeof head,
                "\r\n--%s\r\nContent-Type: image/png; name=\"screenshot007.png\"\r\n"
                "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
                "filename=\"screenshot007.png\"\r\nContent-Description: Attached file: screenshot007.png\r\n\r\n",
                boundary);
  out += head;
  size_t at = out.size();
  out.resize(at + BASE64_ENCODE_RAW_LENGTH(bytes.size()) + lines * 2);
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t done = 0; done < bytes.size(); done += 57) {
    const size_t length = std::min<size_t>(57, bytes.size() - done);
    base64_encode_raw(&out[at], length, in + done);
    at += BASE64_ENCODE_RAW_LENGTH(length);
    out[at++] = '\r';
    out[at++] = '\n';
  }
  out.resize(at);
  out += "\r\n--";
  out += boundary;
  out += "--\r\n";
  return out;
}

void BM_compose_nettle(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) {
    const std::string message = compose_nettle(gBytes);
    size = message.size();
    benchmark::DoNotOptimize(message.data());
  }
  if (size < cnAttachmentBytes / 3 * 4) state.SkipWithError("the message is too short");
  state.SetBytesProcessed(state.iterations() * int64_t(gBytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    gBytes.resize(cnAttachmentBytes);
    for (size_t i = 0; i < gBytes.size(); ++i) gBytes[i] = char((i * 2654435761u) >> 24);
    // Like for like: both sides write the same message, or nothing is timed.
    const std::string ours = mail_compose(mail_content()), theirs = compose_nettle(gBytes);
    if (ours != theirs) {
      size_t at = 0;
      while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
      std::fprintf(stderr, "mail_bench: the messages differ from byte %zu: \"%s\" against \"%s\"\n", at,
                   ours.substr(at, 40).c_str(), theirs.substr(at, 40).c_str());
      return false;
    }
    benchmark::RegisterBenchmark("mail/compose_framework", BM_compose_framework)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("mail/compose_nettle", BM_compose_nettle)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    zef_bench::print_time_ratio(reporter, "10 MB attachment into a message", "mail/compose_framework",
                                "mail/compose_nettle", "nettle", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
