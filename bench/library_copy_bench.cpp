// "Add Library Items": 200 tool files (each the installed callout tool, about the size of a
// real one) copied into an empty library folder by the library's copy job (cTLibCopy: each
// file checked against being its own target, written beside the target and renamed over it
// once complete, progress reported per file), beside std::filesystem::copy_file of the same
// files into an empty folder (overwrite_existing, which takes the kernel's copy_file_range
// path). Each iteration starts from an empty folder; emptying it is not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"
#include "framework/core/zef_base_lists.h"
#include "framework/zef_base_startup.h"
#include "library/model/com_library_copy.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t cnFiles = 200;

fs::path gRoot;
std::vector<std::string> gSources;

bool make_sources() {
  std::ifstream tool(ZEF_SOURCE_DIR "/resources/install/iData/Tools/Callout.VectorCalloutTool", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(tool), std::istreambuf_iterator<char>()};
  if (bytes.empty()) return false;
  gRoot = fs::temp_directory_path() / ("library_copy_bench." + std::to_string(getpid()));
  fs::create_directories(gRoot / "src");
  for (int32_t i = 0; i < cnFiles; ++i) {
    const fs::path file = gRoot / "src" / ("Callout Tools" + std::to_string(10000 + i) + ".VectorLib-ToolCallout");
    std::ofstream(file, std::ios::binary) << bytes;
    gSources.push_back(file.string());
  }
  return true;
}

// An empty target folder, untimed.
fs::path empty_target(benchmark::State& state) {
  state.PauseTiming();
  const fs::path target = gRoot / "lib";
  fs::remove_all(target);
  fs::create_directories(target);
  state.ResumeTiming();
  return target;
}

void BM_library_copy_job(benchmark::State& state) {
  cCharStringsList sources;
  for (const std::string& file : gSources) sources.Add(file);
  for (auto _ : state) {
    const fs::path target = empty_target(state);
    cTLibCopy job(target.string(), &sources);
    if (!job.Start(false)) state.SkipWithError("the copy failed");
  }
  state.SetItemsProcessed(state.iterations() * cnFiles);
}

void BM_std_copy_file(benchmark::State& state) {
  for (auto _ : state) {
    const fs::path target = empty_target(state);
    for (const std::string& file : gSources)
      if (!fs::copy_file(file, target / fs::path(file).filename(), fs::copy_options::overwrite_existing))
        state.SkipWithError("the copy failed");
  }
  state.SetItemsProcessed(state.iterations() * cnFiles);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  framework_startup();
  if (!make_sources()) {
    std::fprintf(stderr, "cannot read the callout tool\n");
    return 1;
  }
  benchmark::RegisterBenchmark("library/copy_job_200", BM_library_copy_job)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("library/std_copy_file_200", BM_std_copy_file)->Unit(benchmark::kMillisecond);
  zef_bench::MeanReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  zef_bench::print_time_ratio(reporter, "200 tool files added to an empty library folder", "library/copy_job_200",
                              "library/std_copy_file_200", "std::filesystem::copy_file", "ms");
  fs::remove_all(gRoot);
  return 0;
}
