// Two costs of the help-centre window that the user meets inside one frame (16 ms), offscreen.
//
// tab/*: switching to a tab of 5,000 items and painting the grid at the window's size. Ours:
// the window's lazy table model, which asks for the texts of the rows that show. Peer: a
// QTreeWidget, the list a user would otherwise take, filled with the same 5,000 rows of five
// texts and painted at the same size.
//
// counts/*: ticking one row of the 5,000 and bringing the counts and commands up to date
// (the window walks the whole list for the checked items and their sizes). Peer: the same
// tick in the QTreeWidget, which only repaints the row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/bench_offscreen.h"
#include "capture/settings/com_installs.h"
#include "online/help/com_help_view.h"
#include "online/help/form_help.h"
#include "platform/zef_platform_print.h"

namespace {

constexpr int cnItems = 5000;
constexpr double cnFrameMs = 16;

std::string gData;

// Two tabs: "Items" with 5,000 rows, "Few" with one; every item can be fetched.
void write_list() {
  rHelpFile list(gData + "Quellon-Pictavon.help");
  list.Reset();
  for (const char* name : {"Items", "Few"}) {
    rHelpTab* tab = list.tabs->Add();
    tab->name = name;
    tab->stored = true;
  }
  for (int i = 1; i <= cnItems + 1; ++i) {
    rHelpEntry* entry = list.entries->Add();
    entry->id = i;
    entry->kind = uint8_t(1 + i % 10);
    entry->title = "Help item number " + std::to_string(i);
    entry->group = i <= cnItems ? "Items" : "Few";
    entry->dlink = "items\\item" + std::to_string(i) + ".pdf";
    entry->size = std::to_string(i % 900) + ".5";
    entry->size_unit = HELP_SIZE_KB;
    entry->rev = 1;
  }
  list.Write();
}

std::unique_ptr<TFormHelp> make_window() {
  auto window = std::make_unique<TFormHelp>(
      nullptr, rHelpWindowOptions{.list_file = gData + "Quellon-Pictavon.help", .data_folder = gData});
  window->show();
  QApplication::processEvents();
  return window;
}

void BM_tab_ours(benchmark::State& state) {
  auto window = make_window();
  const int items = 0, few = 1;
  for (auto _ : state) {
    window->Tabs()->setCurrentIndex(few);
    window->Tabs()->setCurrentIndex(items);
    if (window->Model()->rowCount({}) != cnItems) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(window->View()->grab());
  }
}

void fill_peer(QTreeWidget& tree, const rHelpFile& list, int first, int count) {
  tree.clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(count);
  for (int i = first; i < first + count; ++i) {
    const rHelpEntry& entry = *list.entries->At(i);
    auto* row = new QTreeWidgetItem({QString(), QString::fromStdString(entry.title),
                                     QString::fromStdString(help_row_status(entry)),
                                     QString::fromStdString(help_row_size(entry)),
                                     QString::fromStdString(help_row_type(entry))});
    row->setCheckState(0, Qt::Unchecked);
    rows.append(row);
  }
  tree.addTopLevelItems(rows);
}

void BM_tab_qtreewidget(benchmark::State& state) {
  auto window = make_window();  // the same list, read and resolved
  rHelpFile& list = window->List();
  QTreeWidget tree;
  tree.setColumnCount(5);
  tree.setUniformRowHeights(true);
  tree.resize(window->View()->size());
  tree.show();
  for (auto _ : state) {
    fill_peer(tree, list, cnItems + 1, 1);
    fill_peer(tree, list, 1, cnItems);
    benchmark::DoNotOptimize(tree.grab());
  }
}

void BM_counts_ours(benchmark::State& state) {
  auto window = make_window();
  window->Tabs()->setCurrentIndex(0);
  bool on = true;
  for (auto _ : state) {
    window->SetRowChecked(2500, on);
    on = !on;
    QApplication::processEvents();
  }
}

void BM_counts_qtreewidget(benchmark::State& state) {
  auto window = make_window();
  QTreeWidget tree;
  tree.setColumnCount(5);
  tree.resize(window->View()->size());
  tree.show();
  fill_peer(tree, window->List(), 1, cnItems);
  bool on = true;
  for (auto _ : state) {
    tree.topLevelItem(2500)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    on = !on;
    QApplication::processEvents();
  }
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/help_window_bench_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  gData = std::string(folder) + "/";
  benchmark::RegisterBenchmark("tab/ours", BM_tab_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("tab/QTreeWidget", BM_tab_qtreewidget)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("counts/ours", BM_counts_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("counts/QTreeWidget", BM_counts_qtreewidget)->Unit(benchmark::kMillisecond);
  const int status = zef_bench::run_offscreen(
      argc, argv,
      {.start =
           [] {
             std::filesystem::create_directories(gData + "HelpCentre");
             write_list();
           },
       .summary =
           [](const zef_bench::MeanReporter& reporter) {
             zef_bench::print_time_ratio(reporter, "tab of 5,000 items", "tab/ours", "tab/QTreeWidget",
                                         "QTreeWidget", "ms");
             zef_bench::print_time_ratio(reporter, "counts after one tick", "counts/ours", "counts/QTreeWidget",
                                         "QTreeWidget", "ms");
             for (const char* what : {"tab/ours", "counts/ours"}) {
               const double ms = reporter.MeanTime(what);
               std::printf("%s: %.2f ms, %s a %.0f ms frame\n", what, ms, ms <= cnFrameMs ? "within" : "over",
                           cnFrameMs);
             }
           }});
  std::filesystem::remove_all(folder);
  return status;
}
