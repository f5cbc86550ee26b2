// The uninstaller's walk of an installation's folders against the C++ library's.
//
// Framework: cUninstallDisk::Walk (dir_walk underneath), which lists every entry of a tree
// with its full name and whether it is a folder, never following a link, in the order the
// uninstaller needs (each folder's files, then its sub-folders).
// Peer: std::filesystem::recursive_directory_iterator (libstdc++), which does not follow
// links either by default, collecting the same: each entry's path as a string and
// is_directory() from the cached directory entry.
// Both over one tree of 20,000 files in 2,000 folders (10 files each, 40 folders of 50
// sub-folders), made once in the temporary folder; the cache is warm for both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/zef_base_startup.h"
#include "setup/com_uninstall.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTop = 40;
constexpr int kInner = 50;
constexpr int kFilesPerFolder = 10;

const std::string& tree() {
  static const std::string root = [] {
    std::string made = fs::temp_directory_path() / ("uninstall-walk-bench-" + std::to_string(::getpid()));
    for (int top = 0; top < kTop; ++top) {
      for (int inner = 0; inner < kInner; ++inner) {
        const fs::path folder = fs::path(made) / ("Folder " + std::to_string(top)) / ("Sub" + std::to_string(inner));
        fs::create_directories(folder);
        for (int file = 0; file < kFilesPerFolder; ++file)
          std::ofstream(folder / ("Tool " + std::to_string(file) + ".VectorLineTool")) << "x";
      }
    }
    return made + "/";
  }();
  return root;
}

void BM_framework_walk(benchmark::State& state) {
  cUninstallDisk disk;
  size_t entries = 0;
  for (auto _ : state) {
    const std::vector<iUninstallDisk::rEntry> found = disk.Walk(tree());
    entries = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["entries"] = double(entries);
}

void BM_std_recursive_iterator(benchmark::State& state) {
  size_t entries = 0;
  for (auto _ : state) {
    std::vector<iUninstallDisk::rEntry> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree())) {
      const bool folder = entry.is_directory();
      found.push_back({folder ? entry.path().string() + "/" : entry.path().string(), folder});
    }
    entries = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["entries"] = double(entries);
}

BENCHMARK(BM_framework_walk)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_std_recursive_iterator)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  framework_startup();
  tree();
  zef_bench::rMainRun run;
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::error_code ignored;
    fs::remove_all(fs::path(tree()), ignored);
    std::printf("\n");
    zef_bench::print_time_ratio(reporter, "the walk of 20,000 files in 2,000 folders", "BM_framework_walk",
                                "BM_std_recursive_iterator", "std::filesystem", "ms");
  };
  return zef_bench::run_main(argc, argv, run);
}
