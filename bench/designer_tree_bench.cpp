// The element tree of a large tool, from its model to its first picture with every group
// open, against the peer a Qt program would pick: a QStandardItemModel filled with the same
// captions and ticks. Qt runs offscreen; both views are the same QTreeView, 300 x 600.
//  - tree/element_model: a cElementTreeModel over a callout tool of 5,000 entries (200
//    sections, each a group holding four lines and the next group, five deep), set on the
//    view, expanded whole and painted once. Rows and captions are made as the view asks.
//  - tree/standard_model: a QStandardItemModel filled with the same rows (caption from the
//    same routine, checkable, ticked), set on the same view, expanded whole and painted.
#include <benchmark/benchmark.h>

#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <memory>

#include "bench/bench_offscreen.h"
#include "designer/model/com_element_tree_rules.h"
#include "designer/window/com_element_tree_model.h"
#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"

namespace {

constexpr int32_t cnSections = 200;
constexpr int32_t cnDepth = 5;
constexpr int32_t cnLinesPerGroup = 4;

rSkinToolText* gTool = nullptr;

void add_section(cDrawEntries& list, int32_t depth) {
  rDrawEntry* group = list.AppendEntry();
  group->kind = DK_GROUP;
  group->role = ROLE_SKIPSECTION;
  group->SetName("section");
  group->value.list = new cDrawEntries(&list, DK_GROUP, ROLE_SKIPSECTION);
  for (int32_t i = 0; i < cnLinesPerGroup; ++i) {
    rDrawEntry* line = group->value.list->AppendEntry();
    line->kind = DK_LINE;
    line->SetName("l" + std::to_string(i));
  }
  if (depth < cnDepth) add_section(*group->value.list, depth + 1);
}

// The same rows as items: caption and tick per entry, groups' children below them.
void fill_items(QStandardItem* parent, const cDrawEntries* list) {
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    auto* item = new QStandardItem(QString::fromStdString(element_node_caption(entry->kind, entry->role, entry->name)));
    item->setCheckable(true);
    item->setCheckState(entry->show ? Qt::Checked : Qt::Unchecked);
    parent->appendRow(item);
    if (entry->Group()) fill_items(item, entry->Group());
  }
}

void show_all(QTreeView& view, QAbstractItemModel* model) {
  view.setModel(model);
  view.expandAll();
  QPixmap picture = view.grab();
  benchmark::DoNotOptimize(picture);
}

void BM_element_model(benchmark::State& state) {
  QTreeView view;
  view.setHeaderHidden(true);
  view.resize(300, 600);
  for (auto _ : state) {
    auto model = std::make_unique<cElementTreeModel>(gTool);
    show_all(view, model.get());
    view.setModel(nullptr);
  }
}

void BM_standard_model(benchmark::State& state) {
  QTreeView view;
  view.setHeaderHidden(true);
  view.resize(300, 600);
  for (auto _ : state) {
    auto model = std::make_unique<QStandardItemModel>();
    QStandardItem* branch = new QStandardItem(QStringLiteral("Callout Tool"));
    branch->setCheckable(true);
    branch->setCheckState(Qt::Checked);
    model->appendRow(branch);
    fill_items(branch, gTool->List());
    show_all(view, model.get());
    view.setModel(nullptr);
  }
}

struct rTreeModel {
  void Start() {
    tool = std::make_unique<rSkinToolText>();
    tool->NewLists();
    for (int32_t i = 0; i < cnSections; ++i) add_section(*tool->List(), 1);
    gTool = tool.get();
    benchmark::RegisterBenchmark("tree/element_model", BM_element_model)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("tree/standard_model", BM_standard_model)->Unit(benchmark::kMillisecond);
  }
  void End() {
    gTool = nullptr;
    tool.reset();
  }
  std::unique_ptr<rSkinToolText> tool;
};

}  // namespace

int main(int argc, char** argv) {
  rTreeModel model;
  return zef_bench::run_offscreen_with(model, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double ours = reporter.MeanTime("tree/element_model");
    const double peer = reporter.MeanTime("tree/standard_model");
    std::printf("element tree of 5,000 entries, model to first picture all open: %.1f ms, QStandardItemModel %.1f ms "
                "(ratio %.2f)\n",
                ours, peer, peer > 0 ? ours / peer : 0);
  });
}
