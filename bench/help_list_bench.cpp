// The help list of 5,000 items through the steps of one merge and one window opening:
// read (parse and walk), BuildTabs, TakeUpdate of a second copy, and Write (through the
// temporary file into a folder of its own). No peer: the figures are held against a
// budget, 50 ms for the four steps together, which the last line reports.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/bench_support.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "online/help/com_help_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int cnEntries = 5000;
constexpr double cnBudgetMs = 50;

std::string gListText;
fs::path gFolder;

// A list as the web site serves it: twelve tabs, entries with every key and a comment.
std::string make_list() {
  rHelpFile list;
  list.Reset();
  list.tabs->Clear();
  for (int t = 0; t < 12; ++t) {
    rHelpTab* tab = list.tabs->Add();
    tab->name = "Tab " + std::to_string(t);
    tab->sort = uint8_t(t % 3);
    tab->stored = true;
  }
  list.welcome = "~(p)Welcome to the help centre.~)Items are grouped on the tabs above.";
  for (int i = 1; i <= cnEntries; ++i) {
    rHelpEntry* e = list.entries->Add();
    e->id = i;
    e->order = (i * 37) % 1000;
    e->date = rDate{uint8_t(1 + i % 28), uint8_t(1 + i % 12), uint16_t(2015 + i % 10), 0};
    e->kind = uint8_t(1 + i % 10);
    e->size = std::to_string(i % 900) + ".5";
    e->size_unit = uint8_t(1 + i % 2);
    e->rev = 1 + i % 4;
    e->isnew = i % 50 == 0;
    e->title = "Help item number " + std::to_string(i) + " with a \"quoted\" word";
    e->group = "Tab " + std::to_string(i % 12);
    e->dlink = "ovs-help\\item" + std::to_string(i) + ".pdf";
    e->plink = "ovs-help\\item" + std::to_string(i) + ".png";
    e->comment = "A comment of a few words on item " + std::to_string(i) + ", ~<ct=Green>coloured~>.";
  }
  return list.Text();
}

bool read_list(rHelpFile& list) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(gListText.data(), int64_t(gListText.size()));
  return flow.Open() && list.Read(&flow);
}

void BM_read(benchmark::State& state) {
  for (auto _ : state) {
    rHelpFile list;
    if (!read_list(list)) state.SkipWithError("read failed");
  }
}

void BM_build_tabs(benchmark::State& state) {
  rHelpFile list;
  read_list(list);
  for (auto _ : state) list.BuildTabs();
}

void BM_take_update(benchmark::State& state) {
  rHelpFile local, update;
  read_list(local);
  read_list(update);
  // Each take swaps the lists: the next one merges them back, the same work every time.
  for (auto _ : state) local.TakeUpdate(&update);
}

void BM_write(benchmark::State& state) {
  rHelpFile list((gFolder / "Quellon-Pictavon.help").string());
  read_list(list);
  for (auto _ : state)
    if (!list.Write()) state.SkipWithError("write failed");
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    gFolder = fs::temp_directory_path() / ("help_list_bench." + std::to_string(getpid()));
    fs::create_directories(gFolder);
    gListText = make_list();
    benchmark::RegisterBenchmark("help/read", BM_read)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("help/build_tabs", BM_build_tabs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("help/take_update", BM_take_update)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("help/write", BM_write)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    double total = 0;
    for (const char* name : {"help/read", "help/build_tabs", "help/take_update", "help/write"}) total += reporter.MeanTime(name);
    std::printf("\n%d entries, %zu bytes: read + tabs + merge + write %.2f ms, budget %.0f ms (%s)\n", cnEntries,
                gListText.size(), total, cnBudgetMs, total <= cnBudgetMs ? "within" : "over");
    fs::remove_all(gFolder);
  };
  return zef_bench::run_main(argc, argv, run);
}
