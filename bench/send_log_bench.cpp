// The send log at 100,000 lines: one append (open at the end, write one line, close), and
// the log window's Load (read, parse, walk, sort newest first). No peer: a send appends one
// line and the window loads the whole log once, so the figures are held against a budget,
// 1 ms for an append and 500 ms for a load, which the last lines report.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/bench_support.h"
#include "capture/settings/com_installs.h"
#include "framework/system/zef_platform_file.h"
#include "framework/zef_base_startup.h"
#include "online/send/com_send_log.h"

namespace {

namespace fs = std::filesystem;

constexpr int cnLines = 100000;
constexpr double cnAppendBudgetMs = 1;
constexpr double cnLoadBudgetMs = 500;

fs::path gFolder;
std::string gLogName;
std::string gLogText;

// A log of many sends as they come: uploads with links, mails, failures with a text.
std::string make_log() {
  cSendLog log;
  for (int i = cnLines; i >= 1; --i) {
    rSendLogEntry entry;
    entry.date = 45000.0 + i / 96.0;
    entry.kind = uint8_t(1 + i % 3);
    entry.file_name = "screenshot" + std::to_string(i) + ".png";
    entry.success = i % 7 != 0;
    entry.message = entry.success ? "OK" : "Connection to \"ftp.example.org\" refused (code 7)";
    if (entry.success && entry.kind != SEND_EMAIL) entry.link = "https://files.example.org/u/" + entry.file_name;
    entry.sequence = i;
    log.Entries().push_back(entry);
  }
  return send_log_text(log);
}

void BM_append(benchmark::State& state) {
  file_write_whole(gLogName, gLogText);
  for (auto _ : state)
    send_log_append(SEND_FTP, "OK", "/home/ann/shots/screenshot.png", true, "https://files.example.org/u/screenshot.png");
  state.counters["file MB"] = double(fs::file_size(gLogName)) / 1e6;
}

void BM_load(benchmark::State& state) {
  file_write_whole(gLogName, gLogText);
  for (auto _ : state) {
    cSendLog log;
    if (!log.Load(gLogName) || log.Count() != cnLines) state.SkipWithError("load failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    gFolder = fs::temp_directory_path() / ("send_log_bench." + std::to_string(getpid()));
    fs::create_directories(gFolder / "Data");
    installs_settle((gFolder / "Quellon-Pictavon").string());
    gLogName = send_log_file_name();
    gLogText = make_log();
    benchmark::RegisterBenchmark("send_log/append", BM_append)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("send_log/load", BM_load)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    const double append = reporter.MeanTime("send_log/append") / 1000;  // reported in microseconds
    const double load = reporter.MeanTime("send_log/load");
    std::printf("\n%d lines, %zu bytes: append %.3f ms, budget %.0f ms (%s); load %.1f ms, budget %.0f ms (%s)\n",
                cnLines, gLogText.size(), append, cnAppendBudgetMs, append <= cnAppendBudgetMs ? "within" : "over", load,
                cnLoadBudgetMs, load <= cnLoadBudgetMs ? "within" : "over");
    fs::remove_all(gFolder);
  };
  return zef_bench::run_main(argc, argv, run);
}
