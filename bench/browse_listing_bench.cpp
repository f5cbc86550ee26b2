// The composition browser's first picture of a folder: 500 ".Screenshot" documents (each
// with the 160 x 160 thumbnail the save writes into its container), listed, sorted in any
// case, laid out at the medium size (110) in a 640 x 800 list, and the visible cells drawn
// with their thumbnails read from the containers and their captions: what the user waits
// for after choosing a folder in the tree.
//
// Beside it the peer a desktop file manager would use for the same grid: the same pictures
// as 160 x 160 PNG thumbnails (the freedesktop thumbnail cache's form), listed with Qt 6's
// QDir (qt6-base-dev, sorted ignoring case), the same number of them read with QImage
// (libpng), scaled to 110 with Qt::SmoothTransformation and painted with their captions by
// the raster QPainter into a QImage of the same size. Both start from a cold list each
// run; the page cache is warm for both.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "bench/bench_support.h"
#include "bench/bench_surface.h"
#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_documents.h"
#include "elements/files/com_document_signatures.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/zef_base_startup.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_header.h"
#include "tools/browser/com_thumb_scene.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t cnFiles = 500;
constexpr int32_t cnThumb = 110;
constexpr int32_t cnWidth = 640, cnHeight = 800;

fs::path gFolder, gPngFolder;
int32_t gVisible = 0;

// One composition with a screen-like picture, saved once and copied under 500 names; its
// thumbnail also goes out as the PNG of the peer.
bool make_folders() {
  gFolder = fs::temp_directory_path() / ("browse_listing_bench." + std::to_string(getpid()));
  gPngFolder = gFolder / "png";
  fs::create_directories(gPngFolder);
  gCaptureCommons = rCaptureCommons::Create().release();
  composer_model_start();
  gCaptureCommons->composition->bc_useimg = false;
  gCaptureCommons->ac_applyp = false;
  // A screen-like picture: smooth bands with some noise.
  auto* picture = new cBitmap(1280, 720, bmf_32BGRA);
  if (!picture->Allocate(0, 0)) return false;
  uint32_t seed = 12345;
  for (int32_t y = 0; y < 720; ++y) {
    uint8_t* row = picture->ScanLine(y);
    for (int32_t x = 0; x < 1280; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[4 * x] = uint8_t(x / 5 + (seed >> 28)), row[4 * x + 1] = uint8_t(y / 3), row[4 * x + 2] = uint8_t((x ^ y) / 8);
      row[4 * x + 3] = 255;
    }
  }
  AddCapturedImage(nullptr, picture, {.cbox_r = 1280, .cbox_b = 720, .is_capture = true, .show = false});
  const fs::path first = gFolder / "first.Screenshot";
  if (!save_composition_file(first.string())) return false;
  std::unique_ptr<cBitmap, rBitmapRelease> thumbnail(thumb_load_file(first.string(), cnCompositionSignature));
  if (!thumbnail) return false;
  QImage png(static_cast<const uchar*>(thumbnail->Data()), int(thumbnail->Width()), int(thumbnail->Height()),
             int(thumbnail->Stride()), QImage::Format_ARGB32);
  for (int32_t i = 0; i < cnFiles; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%05d", i % 2 ? "Shot" : "shot", (i * 7919) % cnFiles);
    fs::copy_file(first, gFolder / (std::string(name) + ".Screenshot"));
    if (!png.save(QString::fromStdString((gPngFolder / (std::string(name) + ".png")).string()), "PNG")) return false;
  }
  fs::remove(first);
  return true;
}

void BM_browser_first_grid(benchmark::State& state) {
  zef_bench::rDrawTarget target(cnWidth, cnHeight);
  cRendererSurface& rs = target.rs;
  rThumbFonts fonts;
  if (!target.ready) {
    state.SkipWithError("no surface");
    return;
  }
  const std::string mask = (gFolder / "*.Screenshot").string();
  for (auto _ : state) {
    cThumbBrowser browser;
    browser.SetThumbSize(cnThumb);
    browser.SetSize(cnWidth, cnHeight);
    browser.AddView(mask, cnCompositionSignature, THUMB_KIND_FILE);
    browser.Reload();
    thumb_draw(rs, browser, cnWidth, cnHeight, fonts);
    if (gVisible == 0)
      for (int32_t i = 1; i <= browser.Items().Count(); ++i) gVisible += browser.Items().Item(i)->thumbnail ? 1 : 0;
    if (browser.Items().Count() != cnFiles) state.SkipWithError("files missing");
    benchmark::DoNotOptimize(target.bitmap.Data());
  }
  rs.Detach();
  state.counters["drawn"] = gVisible;
}

void BM_qt_first_grid(benchmark::State& state) {
  QImage target(cnWidth, cnHeight, QImage::Format_ARGB32_Premultiplied);
  QFont font(QString::fromLatin1("Arial"));
  font.setPixelSize(12);
  const QDir folder(QString::fromStdString(gPngFolder.string()));
  const int32_t cell = cnThumb + 20;
  const int32_t columns = std::max(1, cnWidth / cell);
  for (auto _ : state) {
    const QStringList names =
        folder.entryList({QString::fromLatin1("*.png")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (names.size() != cnFiles) state.SkipWithError("files missing");
    target.fill(0xFF808080u);
    QPainter painter(&target);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int32_t i = 0; i < gVisible && i < names.size(); ++i) {
      const QImage picture(folder.filePath(names[i]));
      const QImage fitted = picture.scaled(cnThumb, cnThumb, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      const int32_t x = (i % columns) * cell + 10, y = (i / columns) * (cell + 16) + 10;
      painter.drawImage(x + (cnThumb - fitted.width()) / 2, y + (cnThumb - fitted.height()) / 2, fitted);
      painter.drawText(QRect(x, y + cnThumb + 2, cnThumb, 16), Qt::AlignCenter, QFileInfo(names[i]).completeBaseName());
    }
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["drawn"] = gVisible;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The pinned fonts of the tests, so that captions measure the same everywhere.
  setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
  QGuiApplication app(argc, argv);
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    if (!make_folders()) {
      std::fprintf(stderr, "cannot make the folder of compositions\n");
      fs::remove_all(gFolder);
      return false;
    }
    benchmark::RegisterBenchmark("browse/first_grid_500", BM_browser_first_grid)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("browse/qt_first_grid_500", BM_qt_first_grid)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    zef_bench::print_time_ratio(reporter, "first painted grid of a folder of 500 compositions", "browse/first_grid_500",
                                "browse/qt_first_grid_500", "QDir, QImage and QPainter over PNG thumbnails", "ms", "");
    fs::remove_all(gFolder);
  };
  return zef_bench::run_main(argc, argv, run);
}
