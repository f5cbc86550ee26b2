// The magnifier preview as its settings dialog redraws it after every change: a 300 x 250
// view over a 1920 x 1080 picture (the lens fitted into the view), factor 2, once for each
// upsampling filter of the dialog, against a 16 ms frame. Beside it the peer a Qt program
// would reach for: QImage::scaled with Qt::SmoothTransformation of the same source
// rectangle (the picture's 960 x 540 centre) to the lens's size on screen (240 x 135).
// preview/<filter> is a render after a change that leaves the magnified picture as it was
// (shadow, glass, border, colours: the picture kept from the render before);
// remade/<filter> a render after a change of factor or filter, the picture magnified anew
// into the kept layer (every render magnified it before it was kept).
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "capture/records/com_capture_names.h"
#include "capture/records/com_magnifier_attr.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/zef_base_startup.h"
#include "tools/common/com_kept_layer.h"
#include "tools/common/com_magnifier_preview.h"
#include "tools/dialogs/form_tool_magn.h"

namespace {

constexpr int32_t cnViewW = 300, cnViewH = 250, cnPictureW = 1920, cnPictureH = 1080;
constexpr double cnFactor = 2, cnFrameMs = 16;
// The lens on screen: the picture fitted into the view less 30 pixels a side.
constexpr int32_t cnLensW = 240, cnLensH = 135;

// Stripes and a ramp, the same pixels in both pictures.
uint32_t picture_pixel(int32_t x, int32_t y) {
  return 0xFF000000u | (uint32_t((x / 7 + y / 5) % 2 ? 0x2040C0 : 0xF0E0A0) ^ uint32_t((x ^ y) & 0x3F));
}

struct rPictures {
  rPictures() : bitmap(cnPictureW, cnPictureH, bmf_32BGRA), image(cnPictureW, cnPictureH, QImage::Format_ARGB32) {
    if (!bitmap.Allocate(cnPictureW, cnPictureH)) std::abort();
    for (int32_t y = 0; y < cnPictureH; ++y)
      for (int32_t x = 0; x < cnPictureW; ++x) {
        bitmap.SetPixel(x, y, picture_pixel(x, y));
        image.setPixel(x, y, picture_pixel(x, y));
      }
  }
  cBitmap bitmap;
  QImage image;
};

rPictures& pictures() {
  static rPictures* made = new rPictures;
  return *made;
}

void BM_preview(benchmark::State& state, uint8_t filter, bool remade) {
  cBitmap view(cnViewW, cnViewH, bmf_32BGRA);
  cSurfaceBitmap target;
  cRendererSurface rs;
  if (!view.Allocate(cnViewW, cnViewH) || !target.Bind(&view, true) || !rs.Attach(&target)) std::abort();
  cFontWinTT font;
  auto a = rTMagnAttr::Create();
  a->mag_factr = cnFactor;
  a->mag_filtr = filter;
  rMagnifierSlots slots;
  for (auto _ : state) {
    if (remade) slots.kept->Forget();
    draw_magnifier_preview(rs, font, cnViewW, cnViewH, *a, 1, &pictures().bitmap, slots);
  }
}

void BM_qt_scaled(benchmark::State& state) {
  const QImage& image = pictures().image;
  const int32_t sw = int32_t(cnPictureW / cnFactor), sh = int32_t(cnPictureH / cnFactor);
  const QRect source((cnPictureW - sw) / 2, (cnPictureH - sh) / 2, sw, sh);
  for (auto _ : state) {
    QImage lens = image.copy(source).scaled(cnLensW, cnLensH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(lens.constBits());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  zef_bench::rMainRun run;
  run.prepare = [&] {
    setenv("FONTCONFIG_FILE", ZEF_FIXTURES_DIR "/fonts/fonts.conf", 1);
    framework_startup();
    pictures();
    for (const char* kind : {"preview/", "remade/"})
      for (int32_t i = 0; i < cnMagnifierFilters; ++i) {
        names.push_back(kind + std::string(magnifier_filter_caption(i)));
        benchmark::RegisterBenchmark(names.back().c_str(), BM_preview, magnifier_filter_code(i), *kind == 'r')
            ->Unit(benchmark::kMillisecond);
      }
    benchmark::RegisterBenchmark("qt/scaled_smooth", BM_qt_scaled)->Unit(benchmark::kMillisecond);
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    std::printf("\nQImage::scaled (smooth) of the %d x %d centre to %d x %d: %.2f ms\n", int(cnPictureW / cnFactor),
                int(cnPictureH / cnFactor), cnLensW, cnLensH, reporter.MeanTime("qt/scaled_smooth"));
    for (const std::string& name : names) {
      const double ms = reporter.MeanTime(name);
      std::printf("%-28s %6.2f ms of a %.0f ms frame (%s)\n", name.c_str(), ms, cnFrameMs,
                  ms <= cnFrameMs ? "within" : "over");
    }
  };
  return zef_bench::run_main(argc, argv, run);
}
