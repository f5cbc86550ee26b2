// The library's add dialog over a folder of 1,000 tool files (500 of each of two types,
// each a container with a 160 x 160 thumbnail). Two measures:
//  - showing the folder to the first painted grid: the dialog's views made and reloaded
//    (listing, sorting in any case, layout) and the visible cells drawn with their
//    thumbnails read from the containers. Peer: Qt's QListWidget in icon mode at the same
//    size and icon size, filled from QDir's listing with the same two name filters sorted
//    in any case, the same thumbnails read for the same visible items, then grabbed;
//  - "Add" with every item selected and half of them named as items of the library: the
//    clash detection of the dialog against std::filesystem doing the same (the folder
//    compared by identity once, then an entry looked up per item).
// Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_offscreen.h"
#include "bench/bench_support.h"
#include "bench/bench_surface.h"
#include "controls/scenes/qln_commons_teml.h"
#include "framework/container/com_xfile.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/system/zef_platform_file_flow.h"
#include "library/model/com_library_rules.h"
#include "library/panels/form_vlib_add.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_header.h"
#include "tools/browser/com_thumb_scene.h"
#include "tools/browser/com_thumb_size_menu.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t cnFiles = 1000;
constexpr int32_t cnSide = 160;
constexpr char cnToolSignature[] = "BENCH TOOL 1.0", cnBranchSignature[] = "BENCH BRANCH 1.0";

fs::path gRoot;
std::vector<rLibraryType> gTypes = {{"Tools", ".zvt", cnToolSignature}, {"Branches", ".zvb", cnBranchSignature}};

void write_item(const fs::path& file, const char* signature, uint32_t seed) {
  cBitmap picture(cnSide, cnSide, bmf_32BGRA);
  if (!picture.Allocate(cnSide, cnSide)) std::abort();
  for (int32_t y = 0; y < cnSide; ++y) {
    uint8_t* p = picture.ScanLine(y);
    for (int32_t x = 0; x < cnSide; ++x, p += 4) {
      seed = seed * 1103515245u + 12345u;
      p[0] = uint8_t(x + (seed >> 29)), p[1] = uint8_t(y * 2), p[2] = uint8_t(x + y), p[3] = 255;
    }
  }
  cFileFlow flow(file.string(), cnFileModeReadWrite);
  cXFile container;
  if (!flow.Rewrite() || !container.OpenWrite(&flow, signature) || !container.AddThumbnail(&picture, true, false) ||
      !container.Close())
    std::abort();
}

std::string item_name(int32_t i) { return (i % 2 ? "Item" : "item") + std::to_string(100000 + i * 7919 % cnFiles); }

void make_folders() {
  gRoot = fs::temp_directory_path() / ("library_add_bench." + std::to_string(getpid()));
  fs::create_directories(gRoot / "src");
  fs::create_directories(gRoot / "lib");
  for (int32_t i = 0; i < cnFiles; ++i) {
    const bool tool = i % 2 == 0;
    const std::string file = item_name(i) + (tool ? ".zvt" : ".zvb");
    write_item(gRoot / "src" / file, tool ? cnToolSignature : cnBranchSignature, uint32_t(i));
    if (i % 4 < 2) std::ofstream(gRoot / "lib" / file) << "x";  // half of them clash
  }
}

// Our dialog: the folder shown and the first frame of its grid drawn.
void BM_dialog_first_grid(benchmark::State& state) {
  std::string folder;
  uint8_t size_class = THUMB_SIZE_MEDIUM, add_to = 0;
  int32_t size = 100;
  rFormConfig placement;
  std::vector<std::string> result;
  TFormVLibAdd form(nullptr,
                    {.root = (gRoot / "lib").string(), .types = gTypes, .add_to_sub = &add_to,
                     .settings = {.folder = &folder, .thumb_class = &size_class, .thumb_size = &size,
                                  .placement = &placement}},
                    &result);
  form.show();
  QApplication::processEvents();
  cThumbBrowser& browser = form.Browser()->Browser();
  const int32_t width = form.Browser()->width(), height = form.Browser()->height();
  zef_bench::rDrawTarget target(width, height);
  cRendererSurface& rs = target.rs;
  rThumbFonts fonts;
  if (!target.ready) {
    state.SkipWithError("no surface");
    return;
  }
  int64_t drawn = 0;
  for (auto _ : state) {
    form.ShowFolder((gRoot / "src").string());
    thumb_draw(rs, browser, width, height, fonts);
    drawn = 0;
    for (int32_t i = 1; i <= browser.Items().Count(); ++i) drawn += browser.Items().Item(i)->thumbnail ? 1 : 0;
    if (browser.Items().Count() != cnFiles || drawn == 0) state.SkipWithError("items missing");
    benchmark::DoNotOptimize(target.bitmap.Data());
  }
  rs.Detach();
  state.counters["visible"] = double(drawn);
  state.counters["width"] = width;
  state.counters["height"] = height;
}

// Qt's icon view over the same folder, at the same size, with the same visible thumbnails.
void BM_qt_icon_view(benchmark::State& state, int32_t width, int32_t height, int32_t visible) {
  QListWidget list;
  list.setViewMode(QListView::IconMode);
  list.setIconSize(QSize(110, 110));
  list.setGridSize(QSize(130, 150));
  list.setUniformItemSizes(true);
  list.setResizeMode(QListView::Adjust);
  list.resize(width, height);
  list.show();
  const QStringList filters = {"*.zvt", "*.zvb"};
  for (auto _ : state) {
    list.clear();
    const QDir dir(QString::fromStdString((gRoot / "src").string()));
    const QFileInfoList files = dir.entryInfoList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) new QListWidgetItem(info.completeBaseName(), &list);
    for (int32_t i = 0; i < visible && i < list.count(); ++i) {
      const std::string file = files[i].filePath().toStdString();
      std::unique_ptr<cBitmap, rBitmapRelease> thumb(
          thumb_load_file(file, files[i].suffix() == "zvt" ? cnToolSignature : cnBranchSignature));
      if (!thumb) continue;
      const QImage image(thumb->Data(), thumb->Width(), thumb->Height(), int(thumb->Stride()),
                         QImage::Format_ARGB32);
      list.item(i)->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    QPixmap frame = list.grab();
    if (list.count() != cnFiles) state.SkipWithError("items missing");
    benchmark::DoNotOptimize(frame.cacheKey());
  }
}

std::vector<rLibraryItem> all_items() {
  std::vector<rLibraryItem> items;
  for (int32_t i = 0; i < cnFiles; ++i)
    items.push_back({(gRoot / "src" / (item_name(i) + (i % 2 == 0 ? ".zvt" : ".zvb"))).string()});
  return items;
}

void BM_clashes(benchmark::State& state) {
  const std::vector<rLibraryItem> items = all_items();
  const std::string root = (gRoot / "lib").string();
  for (auto _ : state) {
    const std::vector<rLibraryClash> clashes = library_clashes(items, root, "", false);
    if (clashes.size() != size_t(cnFiles / 2)) state.SkipWithError("clashes");
    benchmark::DoNotOptimize(clashes.data());
  }
}

void BM_filesystem_clashes(benchmark::State& state) {
  const std::vector<rLibraryItem> items = all_items();
  const fs::path root = gRoot / "lib";
  for (auto _ : state) {
    std::vector<std::string> clashes;
    std::error_code error;
    for (const rLibraryItem& item : items) {
      const fs::path file(item.file_name);
      if (fs::equivalent(file.parent_path(), root, error)) continue;
      const fs::path target = root / file.filename();
      if (fs::exists(fs::symlink_status(target, error))) clashes.push_back(target.string());
    }
    if (clashes.size() != size_t(cnFiles / 2)) state.SkipWithError("clashes");
    benchmark::DoNotOptimize(clashes.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Two passes: the peer shows the same size and as many thumbnails as the dialog's first grid
  // did, so the dialog runs first, inside the start.
  zef_bench::MeanReporter first;
  int32_t visible = 0, width = 0, height = 0;
  return zef_bench::run_offscreen(
      argc, argv,
      {.start =
           [&] {
             make_folders();
             benchmark::RegisterBenchmark("add/dialog_first_grid_1000", BM_dialog_first_grid)
                 ->Unit(benchmark::kMillisecond);
             benchmark::RunSpecifiedBenchmarks(&first);
             visible = int32_t(first.Counter("add/dialog_first_grid_1000", "visible"));
             width = int32_t(first.Counter("add/dialog_first_grid_1000", "width"));
             height = int32_t(first.Counter("add/dialog_first_grid_1000", "height"));
             benchmark::ClearRegisteredBenchmarks();
             benchmark::RegisterBenchmark("add/qt_icon_view_1000", BM_qt_icon_view, width, height, visible)
                 ->Unit(benchmark::kMillisecond);
             benchmark::RegisterBenchmark("add/clashes_1000", BM_clashes)->Unit(benchmark::kMicrosecond);
             benchmark::RegisterBenchmark("add/filesystem_clashes_1000", BM_filesystem_clashes)
                 ->Unit(benchmark::kMicrosecond);
           },
       .summary =
           [&](const zef_bench::MeanReporter& reporter) {
             std::printf("first grid: %d visible thumbnails in %d x %d\n", visible, width, height);
             const double dialog = first.MeanTime("add/dialog_first_grid_1000");
             const double qt = reporter.MeanTime("add/qt_icon_view_1000");
             if (dialog > 0 && qt > 0)
               std::printf("folder of 1,000 tool files to the first painted grid: %.2f ms, Qt icon view %.2f ms (%.2fx)\n",
                           dialog, qt, qt / dialog);
             zef_bench::print_time_ratio(reporter, "clash detection of 1,000 selected items", "add/clashes_1000",
                                         "add/filesystem_clashes_1000", "std::filesystem", "us", "");
           },
       .end = [] { fs::remove_all(gRoot); }});
}
