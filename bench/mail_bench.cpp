// Building the mail that carries a screenshot: the whole message (headers, a text part in
// quoted-printable, a 10 MB attachment in base64 with its CR LF every 76 characters) by
// mail_compose, side by side with nettle's base64 encoder (base64_encode_raw, its fast
// whole-buffer form, into a buffer made once) on the same 10 MB. Nettle writes no line
// breaks and no headers, so it is the floor of what any builder must do; the ratio line is
// "ratio framework/nettle".
#include <benchmark/benchmark.h>
#include <nettle/base64.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/zef_base_startup.h"
#include "online/send/com_send_mail.h"

namespace {

constexpr size_t cnAttachmentBytes = 10 * 1000 * 1000;

std::string gBytes;
const std::vector<std::string> gLines{"Hello Bob,", "", "here is the screenshot we talked about.", "Ann"};

void BM_compose_framework(benchmark::State& state) {
  rMailContent content{.from = "Ann <ann@example.test>", .to = "bob@example.test", .subject = "The screenshot",
                       .lines = &gLines, .file_name = "screenshot007.png", .file_bytes = gBytes,
                       .date = 1797000000, .unique = "0123456789abcdef"};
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

void BM_base64_nettle(benchmark::State& state) {
  std::vector<char> out(BASE64_ENCODE_RAW_LENGTH(gBytes.size()));
  for (auto _ : state) {
    base64_encode_raw(out.data(), gBytes.size(), reinterpret_cast<const uint8_t*>(gBytes.data()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(gBytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  framework_startup();
  gBytes.resize(cnAttachmentBytes);
  for (size_t i = 0; i < gBytes.size(); ++i) gBytes[i] = char((i * 2654435761u) >> 24);
  benchmark::RegisterBenchmark("mail/compose_framework", BM_compose_framework)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("mail/base64_nettle", BM_base64_nettle)->Unit(benchmark::kMillisecond);
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n");
  zef_bench::print_time_ratio(reporter, "10 MB attachment into a message", "mail/compose_framework",
                              "mail/base64_nettle", "nettle", "ms");
  return 0;
}
