// A download of 50 MB from a local https server (a test CA, 127.0.0.1): the framework's
// download job (https only, the body straight into a temporary file renamed into place, the
// 500 ms heartbeat with its percentage and message) against the peer a user would reach for,
// the curl command-line tool writing the same file ("curl -sS --cacert ca -o file url").
// Both verify the server and write the whole body to disk. The job's memory stays flat: the
// last line reports how much the process's peak resident size grew over all runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "framework/zef_base_startup.h"
#include "online/jobs/com_download.h"
#include "tests/support/zef_test_https.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t cnBytes = 50 * 1000 * 1000;

std::unique_ptr<zef_test::TrustedHttps> gServer;
std::string gBody;
fs::path gFolder;
std::string gCaFile;

// The job with nothing but the download.
class cBenchDownload : public cDownloadJob {
public:
  int32_t messages = 0;

protected:
  std::string ProgressMessage(int64_t, int64_t) override {
    ++messages;
    return "Downloading";
  }
};

int64_t peak_resident_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_framework(benchmark::State& state) {
  const std::string target = (gFolder / "framework.bin").string();
  for (auto _ : state) {
    cBenchDownload job;
    if (job.Download((*gServer)->Url("/file"), target, {.min_bytes = cnBytes}) != DOWNLOAD_OK) {
      state.SkipWithError("download failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnBytes);
}

void BM_curl(benchmark::State& state) {
  const std::string command = "curl -sS --fail --cacert '" + gCaFile + "' -o '" + (gFolder / "curl.bin").string() +
                              "' '" + (*gServer)->Url("/file") + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * cnBytes);
}

}  // namespace

int main(int argc, char** argv) {
  int64_t before = 0;
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    gFolder = fs::temp_directory_path() / ("download_bench." + std::to_string(getpid()));
    fs::create_directories(gFolder);
    gBody.assign(size_t(cnBytes), 'd');
    for (size_t i = 0; i < gBody.size(); i += 4096) gBody[i] = char(i / 4096);
    gServer = std::make_unique<zef_test::TrustedHttps>([](const zef_test::HttpRequest&, zef_test::HttpConnection& c) {
      c.Reply(200, "application/octet-stream", gBody);
    });
    // The curl tool reads the same CA the job trusts.
    gCaFile = (gFolder / "ca.pem").string();
    fs::copy_file(curl_ca_bundle(), gCaFile);

    benchmark::RegisterBenchmark("download/framework", BM_framework)->Unit(benchmark::kMillisecond)->MinTime(3);
    benchmark::RegisterBenchmark("download/curl", BM_curl)->Unit(benchmark::kMillisecond)->MinTime(3);
    before = peak_resident_kb();
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "50 MB over https into a file", "download/framework", "download/curl", "curl",
                                "ms");
    std::printf("peak resident size grew by %lld KiB over the runs (the body alone is %lld KiB)\n",
                static_cast<long long>(peak_resident_kb() - before), static_cast<long long>(cnBytes / 1024));
  };
  run.end = [] {
    gServer.reset();
    fs::remove_all(gFolder);
  };
  return zef_bench::run_main(argc, argv, run);
}
