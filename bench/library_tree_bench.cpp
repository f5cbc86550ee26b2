// The tools library's folder tree over a library of 200 folders (nested up to four deep)
// holding 2,000 tool files of the seven kinds: the seven roots made and every node opened,
// as a user who opens the whole tree makes the pane do (each node scans its sub-folders
// once, cThumbSubdirs), and the seven roots alone, which is what opening the pane costs.
// Beside it the peer a C++ program would use to find the same answer:
// std::filesystem::recursive_directory_iterator walking the library once and noting, for
// each kind, every folder on the way to one of its files. Both start from a warm page cache.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "composer/canvas/com_canvas_modes.h"
#include "framework/zef_base_startup.h"
#include "library/panels/com_library_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t cnFolders = 200;
constexpr int32_t cnFiles = 2000;

std::vector<std::string> extensions() {
  std::vector<std::string> out;
  for (const rCanvasToolRow& row : gCanvasTools) out.push_back(canvas_tool_extension(row));
  return out;
}

struct rLibrary {
  fs::path folder;
  std::vector<fs::path> folders;
  rLibrary() {
    folder = fs::temp_directory_path() / ("library_tree_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // 20 top folders, each with a chain of sub-folders: 200 in all.
    for (int32_t i = 0; i < cnFolders; ++i) {
      const fs::path parent = i < 20 ? folder : folders[size_t(i - 20)];
      folders.push_back(parent / ("Group" + std::to_string(i)));
      fs::create_directories(folders.back());
    }
    const std::vector<std::string> ext = extensions();
    for (int32_t i = 0; i < cnFiles; ++i) {
      const fs::path& where = folders[size_t(i * 7919 % cnFolders)];
      std::ofstream(where / ("Item" + std::to_string(i) + ext[size_t(i % 7)])) << "x";
    }
  }
  ~rLibrary() { fs::remove_all(folder); }
};

rLibrary& library() {
  static rLibrary lib;
  return lib;
}

int32_t open_all(cLibraryTreeModel& model, const QModelIndex& parent) {
  int32_t nodes = 0;
  if (model.canFetchMore(parent)) model.fetchMore(parent);
  for (int row = 0; row < model.rowCount(parent); ++row) nodes += 1 + open_all(model, model.index(row, 0, parent));
  return nodes;
}

void BM_library_tree(benchmark::State& state) {
  const std::string folder = library().folder.string();
  int64_t nodes = 0;
  for (auto _ : state) {
    cLibraryTreeModel model(library_kinds());
    model.SetFolder(folder);
    nodes = open_all(model, QModelIndex());
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["nodes"] = double(nodes);
}

// What the pane costs when it opens: the seven roots, each with its folder scanned.
void BM_library_roots(benchmark::State& state) {
  const std::string folder = library().folder.string();
  for (auto _ : state) {
    cLibraryTreeModel model(library_kinds());
    model.SetFolder(folder);
    benchmark::DoNotOptimize(model.rowCount());
  }
}

void BM_recursive_iterator(benchmark::State& state) {
  const fs::path root = library().folder;
  const std::vector<std::string> ext = extensions();
  int64_t nodes = 0;
  for (auto _ : state) {
    std::vector<std::set<fs::path>> shown(ext.size());
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (!it->is_regular_file()) continue;
      const std::string e = it->path().extension().string();
      for (size_t k = 0; k < ext.size(); ++k) {
        if (e != ext[k]) continue;
        for (fs::path up = it->path().parent_path(); up != root && up.has_relative_path(); up = up.parent_path())
          shown[k].insert(up);
      }
    }
    nodes = 0;
    for (const auto& set : shown) nodes += int64_t(set.size()) + 1;
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["nodes"] = double(nodes);
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    library();
    benchmark::RegisterBenchmark("tree/framework", BM_library_tree)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("roots/framework", BM_library_roots)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tree/std_filesystem", BM_recursive_iterator)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    zef_bench::print_time_ratio(reporter, "library tree of 200 folders, 2000 files", "tree/framework",
                                "tree/std_filesystem", "std_filesystem", "ms");
    // The walk finds the whole tree; the pane's opening makes only its roots: a time, not a ratio.
    std::printf("the pane opening (seven roots): %.2f ms\n", reporter.MeanTime("roots/framework"));
  };
  return zef_bench::run_main(argc, argv, run);
}
