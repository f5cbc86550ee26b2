// FTP upload over TLS and the listing parser.
//
// Upload: a 20 MB file stored on the local FTP server (pyftpdlib, TLS required on control
// and data, certificate of a CA made for the run) by our session (connect, AUTH TLS, log-in,
// passive STOR from the file, QUIT), side by side with the curl tool doing the same with the
// same TLS settings (--ssl-reqd, the same CA, passive with the PASV address ignored). Both
// pay a connection and a log-in per upload; the server, the same for both, sets the pace,
// so the ratio shows what our side adds. The ratio line is "ratio framework/curl".
//
// Listing: 100,000 lines of Unix and DOS listings parsed into names, against a budget of
// 100 ms (a listing that size is far beyond a screenshot folder; the 8 MiB cap allows about
// that many lines).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "framework/zef_base_startup.h"
#include "online/send/com_ftp_list.h"
#include "platform/zef_platform_curl.h"
#include "platform/zef_platform_ftp.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_servers.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t cnUploadBytes = 20 * 1000 * 1000;
constexpr int cnListLines = 100000;
constexpr double cnListBudgetMs = 100;

const zef_test::TestCa* gCa = nullptr;
const zef_test::FtpServer* gServer = nullptr;
std::string gFile;
std::string gListing;

// Both must have stored the whole file, or the times compare different work.
void check_stored(benchmark::State& state, const char* name) {
  std::error_code error;
  if (fs::file_size(fs::path(gServer->Root()) / name, error) != uint64_t(cnUploadBytes))
    state.SkipWithError((std::string(name) + " is not the whole file").c_str());
}

void BM_upload_framework(benchmark::State& state) {
  for (auto _ : state) {
    cFtpSession session({.host = "127.0.0.1", .port = gServer->Port(), .user = "tester", .password = "pass word"});
    if (session.Login() != eFtpResult::Ok || session.Store({}, "framework.bin", gFile) != eFtpResult::Ok) {
      state.SkipWithError(("upload failed: " + session.ErrorText()).c_str());
      break;
    }
  }
  check_stored(state, "framework.bin");
  state.SetBytesProcessed(state.iterations() * cnUploadBytes);
}

void BM_upload_curl(benchmark::State& state) {
  // Every word is ours: temporary paths without quotes and a port number.
  const std::string command = "curl -s -S --ssl-reqd --cacert '" + gCa->CaFile() + "' --ftp-pasv --ftp-skip-pasv-ip" +
                              " --user 'tester:pass word' -T '" + gFile + "' ftp://127.0.0.1:" +
                              std::to_string(gServer->Port()) + "/curl.bin";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  check_stored(state, "curl.bin");
  state.SetBytesProcessed(state.iterations() * cnUploadBytes);
}

std::string make_listing() {
  std::string text;
  for (int i = 0; i < cnListLines; ++i) {
    switch (i % 4) {
      case 0: text += "-rw-r--r--   1 owner    group     " + std::to_string(100000 + i) + " Jan  5 12:30 shot " +
                      std::to_string(i) + ".png\r\n"; break;
      case 1: text += "drwxr-xr-x   2 owner    group      4096 Dec 31  2023 Folder " + std::to_string(i) + "\r\n"; break;
      case 2: text += "lrwxrwxrwx   1 owner    group        10 Feb 29 01:02 link" + std::to_string(i) + ".png -> a.png\r\n"; break;
      default: text += "01-16-24  11:14AM            " + std::to_string(i) + " dos file " + std::to_string(i) + ".png\r\n";
    }
  }
  return text;
}

void BM_list_parse(benchmark::State& state) {
  for (auto _ : state) {
    const auto entries = ftp_list_parse(gListing);
    if (entries.size() != size_t(cnListLines)) state.SkipWithError("wrong entry count");
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(gListing.size()));
}

}  // namespace

int main(int argc, char** argv) {
  zef_test::TempDir dir;
  std::unique_ptr<zef_test::TestCa> ca;
  std::unique_ptr<zef_test::FtpServer> server;
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    gListing = make_listing();
    benchmark::RegisterBenchmark("ftp/list_parse", BM_list_parse)->Unit(benchmark::kMillisecond);

    const bool servers = zef_test::ftp_server_available() && std::system("curl --version >/dev/null 2>&1") == 0;
    if (servers) {
      ca = std::make_unique<zef_test::TestCa>();
      server = std::make_unique<zef_test::FtpServer>(zef_test::FtpServerOptions{.tls = ca.get()});
    }
    if (server && ca->Ok() && server->Port() != 0) {
      gCa = ca.get();
      gServer = server.get();
      curl_set_ca_bundle(ca->CaFile());
      gFile = dir / "upload.bin";
      std::ofstream out(gFile, std::ios::binary);
      std::string block(1 << 20, '\0');
      for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 24);
      for (int64_t left = cnUploadBytes; left > 0; left -= int64_t(block.size()))
        out.write(block.data(), std::streamsize(std::min<int64_t>(left, int64_t(block.size()))));
      out.close();
      benchmark::RegisterBenchmark("ftp/upload_framework", BM_upload_framework)->Unit(benchmark::kMillisecond)->Iterations(5);
      benchmark::RegisterBenchmark("ftp/upload_curl", BM_upload_curl)->Unit(benchmark::kMillisecond)->Iterations(5);
    } else {
      std::printf("no local FTP server or no curl tool: the uploads are not measured\n");
    }
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    zef_bench::print_time_ratio(reporter, "20 MB upload over TLS", "ftp/upload_framework", "ftp/upload_curl", "curl", "ms");
    const double parse = reporter.MeanTime("ftp/list_parse");
    if (parse > 0)
      std::printf("%d listing lines, %zu bytes: %.2f ms, budget %.0f ms (%s)\n", cnListLines, gListing.size(), parse,
                  cnListBudgetMs, parse <= cnListBudgetMs ? "within" : "over");
    curl_set_ca_bundle("");
  };
  return zef_bench::run_main(argc, argv, run);
}
