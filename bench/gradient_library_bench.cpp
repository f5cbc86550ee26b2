// The gradient editor's library and its SVG stop import.
// The library's first listing: 500 gradient documents in one folder, each read and drawn as
// a 110 x 110 thumbnail, reported per item. Beside it the peer a Qt program would use for
// the same pictures: QFile reading the same bytes and Qt 6's raster QPainter (qt6-base-dev)
// filling a QImage::Format_ARGB32_Premultiplied of 110 x 110 with a QLinearGradient of the
// document's colours. Qt cannot read our documents, so the peer is handed the colours; its
// time is the floor of reading plus filling.
// The SVG import of a 1 MiB file (one gradient of 200 stops, then paths) beside expat's bare
// parse of the same bytes with no handlers (libexpat1-dev), the fastest any reader on expat
// can be; both with the same bounded parser settings.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <expat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "elements/model/com_gradient.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_attached.h"
#include "framework/vector/zef_xml_bounded.h"
#include "framework/zef_base_startup.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/gradients/com_gradient_files.h"
#include "tools/gradients/com_gradient_svg.h"

namespace {

constexpr int32_t cnItems = 500;
constexpr int32_t cnThumb = 110;

struct rLibrary {
  std::filesystem::path folder;
  rLibrary() {
    folder = std::filesystem::temp_directory_path() / ("gradient_library_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int32_t i = 0; i < cnItems; ++i) {
      auto g = rGradient::Create();
      g->c1 = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
      g->c2 = 0xFF000000u | uint32_t(i * 40503u);
      g->stops = std::make_unique<cColorEntries>();
      g->stops->AddStop(0.5, 0xFF808080u);
      char name[32];
      std::snprintf(name, sizeof name, "Gradient%05d.Gradient", int(i + 1));
      gradient_document_write((folder / name).string(), g.get());
    }
  }
  ~rLibrary() { std::filesystem::remove_all(folder); }
};

rLibrary& library() {
  static rLibrary lib;
  return lib;
}

void BM_library_listing(benchmark::State& state) {
  const std::string mask = (library().folder / "*.Gradient").string();
  cBitmap bitmap(cnThumb, cnThumb, bmf_32BGRA);
  bitmap.Allocate(cnThumb, cnThumb);
  for (auto _ : state) {
    cThumbBrowser browser;
    browser.AddView(mask, "", THUMB_KIND_PAINTED, gradient_thumb_paint);
    browser.Reload();
    for (int32_t i = 1; i <= browser.Items().Count(); ++i) {
      // On the thread's kept renderer, as the browser's scene paints them.
      const cThreadRenderer painting(&bitmap);
      benchmark::DoNotOptimize(gradient_thumb_paint(browser.Items().Item(i)->file_name, painting.Rs(), cnThumb));
    }
  }
  state.SetItemsProcessed(state.iterations() * cnItems);
}

void BM_qt_listing(benchmark::State& state) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(library().folder)) files.push_back(entry.path().string());
  QImage image(cnThumb, cnThumb, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    uint32_t i = 0;
    for (const std::string& name : files) {
      QFile file(QString::fromStdString(name));
      file.open(QIODevice::ReadOnly);
      benchmark::DoNotOptimize(file.readAll());
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      QLinearGradient gradient(0, 0, cnThumb, 0);
      gradient.setColorAt(0, QColor::fromRgba(0xFF000000u | (i * 2654435761u >> 8)));
      gradient.setColorAt(0.5, QColor::fromRgba(0xFF808080u));
      gradient.setColorAt(1, QColor::fromRgba(0xFF000000u | (i * 40503u)));
      painter.fillRect(0, 0, cnThumb, cnThumb, gradient);
      ++i;
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(files.size()));
}

const std::string& svg_text() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><linearGradient id=\"g\">";
    for (int32_t i = 0; i < 200; ++i)
      s += "<stop offset=\"0." + std::to_string(i % 10) + "\" style=\"stop-color:#" +
           (i % 2 ? std::string("FF8000") : std::string("0080ff")) + "\"/>\n";
    s += "</linearGradient></defs>\n";
    while (s.size() < (size_t(1) << 20))
      s += "<path d=\"M 10 10 L 200 30 C 40 50 60 70 80 90 Z\" style=\"fill:url(#g);stroke:#000000\"/>\n";
    return s + "</svg>\n";
  }();
  return text;
}

void BM_svg_import(benchmark::State& state) {
  const std::string& text = svg_text();
  for (auto _ : state) {
    auto g = rGradient::Create();
    benchmark::DoNotOptimize(gradient_svg_import_bytes(text, g.get()));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void BM_expat_bare(benchmark::State& state) {
  const std::string& text = svg_text();
  for (auto _ : state) {
    tXmlParser xml = xml_parser_create_bounded();
    benchmark::DoNotOptimize(XML_Parse(xml.get(), text.data(), int(text.size()), XML_TRUE));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    benchmark::RegisterBenchmark("library/framework", BM_library_listing)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("library/qt", BM_qt_listing)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("svg/import", BM_svg_import)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("svg/expat", BM_expat_bare)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\n");
    const double ours = reporter.MeanTime("library/framework"), theirs = reporter.MeanTime("library/qt");
    if (ours > 0 && theirs > 0)
      std::printf("library listing per item: framework %.1f us, qt %.1f us, ratio framework/qt %.2f\n",
                  ours * 1000 / cnItems, theirs * 1000 / cnItems, theirs / ours);
    zef_bench::print_rate_ratio(reporter, "svg import of 1 MiB", "svg/import", "svg/expat", "expat", 1 << 20, "MiB/s", 1);
  };
  return zef_bench::run_main(argc, argv, run);
}
