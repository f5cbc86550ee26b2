// Two costs of the shadow dialog and its validated edit that the user meets inside one
// frame (16 ms).
//
// paste/*: 100,000 characters (digits with commas, letters and signs mixed in) pasted into
// an empty edit. "validated_edit": our TValidateEdit as a decimal number, which keeps the
// digits and the last point (about 41,000 characters), filtered before the inner edit lays
// the text out. Peers, both a plain QLineEdit (Qt's, the control a user would otherwise
// take) with no limit on the length: "QLineEdit_same_paste" gets the same paste and keeps
// it whole (same input, longer text to lay out); "QLineEdit_kept_text" gets the text our
// filter keeps (same text shown, so the difference is what filtering the paste costs).
// Each round empties the edit with setText, which also drops the undo steps of the round
// before (clear() would keep them, and the peers' undo lists would grow round by round).
//
// preview/*: the shadow dialog's preview at its panel size, 259 x 252, over a 1920 x 1080
// picture: the checker, the cast shadow and the picture scaled to fit. "ours" is a render
// as the dialog makes it after every change, the picture kept scaled to the view since the
// first; "ours_rescaled" scales the picture again on every render (as every render did
// before the picture was kept). Peer: QPainter on a QImage of the same size drawing the
// same picture scaled into the same rectangle with smooth scaling, the picture alone,
// without checker or shadow.
// Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "bench/bench_offscreen.h"
#include "capture/records/com_shadow_attr.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "platform/zef_platform_print.h"
#include "tools/common/com_kept_layer.h"
#include "tools/common/com_validate_edit.h"
#include "tools/kit/com_shadow_preview.h"

namespace {

constexpr double cnFrameMs = 16;
constexpr int cnPasteLength = 100000;
constexpr int32_t cnPanelW = 259, cnPanelH = 252;
constexpr int32_t cnPictureW = 1920, cnPictureH = 1080;

QString paste_text() {
  static const char pattern[] = "12,5-3.4e+7abc 9.";
  QString text;
  text.reserve(cnPasteLength);
  for (int i = 0; i < cnPasteLength; ++i) text.append(QChar(pattern[i % (sizeof pattern - 1)]));
  return text;
}

// What the validated edit keeps of the paste: the digits and the last point.
QString kept_paste_text() {
  const QString pasted = paste_text();
  const int point = int(pasted.lastIndexOf(QChar('.')));
  QString kept;
  for (int i = 0; i < pasted.size(); ++i)
    if (pasted[i].isDigit() || i == point) kept.append(pasted[i]);
  return kept;
}

void BM_paste_validated(benchmark::State& state) {
  const QString text = paste_text();
  TValidateEdit edit;
  edit.SetValEditTyp(VALEDIT_DOUBLE);
  for (auto _ : state) {
    edit.Edit()->setText(QString());
    edit.Edit()->insert(text);
    benchmark::DoNotOptimize(edit.Edit()->text().size());
  }
  // The peer given the kept text shows the same text only if this holds.
  if (edit.Edit()->text() != kept_paste_text()) state.SkipWithError("the edit kept another text");
}

void BM_paste_plain(benchmark::State& state, bool kept_text) {
  const QString text = kept_text ? kept_paste_text() : paste_text();
  QLineEdit edit;
  edit.setMaxLength(std::numeric_limits<int>::max());
  for (auto _ : state) {
    edit.setText(QString());
    edit.insert(text);
    benchmark::DoNotOptimize(edit.text().size());
  }
}

uint32_t picture_pixel(int32_t x, int32_t y) { return 0xFF000000u | uint32_t((x * 7) & 255) << 16 | uint32_t((y * 3) & 255) << 8 | 0x40u; }

// kept: through a cache filled by the first render, as the dialog's scene draws.
void BM_preview_ours(benchmark::State& state, bool kept) {
  cBitmap picture(cnPictureW, cnPictureH, bmf_32BGRA);
  if (!picture.Allocate(0, 0)) std::abort();
  for (int32_t y = 0; y < cnPictureH; ++y)
    for (int32_t x = 0; x < cnPictureW; ++x) picture.SetPixel(x, y, picture_pixel(x, y));
  auto shadow = rShadowAttr::Create();
  shadow->shd_using = true;
  cBitmap view(cnPanelW, cnPanelH, bmf_32BGRA);
  cSurfaceBitmap target;
  cRendererSurface rs;
  if (!view.Allocate(cnPanelW, cnPanelH) || !target.Bind(&view, true) || !rs.Attach(&target)) std::abort();
  cKeptLayer cache;
  if (kept) draw_shadow_preview(rs, cnPanelW, cnPanelH, *shadow, &picture, nullptr, &cache);
  for (auto _ : state) draw_shadow_preview(rs, cnPanelW, cnPanelH, *shadow, &picture, nullptr, kept ? &cache : nullptr);
}

void BM_preview_qpainter(benchmark::State& state) {
  QImage picture(cnPictureW, cnPictureH, QImage::Format_ARGB32_Premultiplied);
  for (int32_t y = 0; y < cnPictureH; ++y)
    for (int32_t x = 0; x < cnPictureW; ++x) picture.setPixel(x, y, picture_pixel(x, y));
  QImage view(cnPanelW, cnPanelH, QImage::Format_ARGB32_Premultiplied);
  // The rectangle our preview fits the picture into: inside 20 px, aspect kept, centred.
  const double scale = std::min((cnPanelW - 40.0) / cnPictureW, (cnPanelH - 40.0) / cnPictureH);
  const QRectF into((cnPanelW - cnPictureW * scale) / 2, (cnPanelH - cnPictureH * scale) / 2, cnPictureW * scale,
                    cnPictureH * scale);
  for (auto _ : state) {
    view.fill(Qt::white);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(into, picture);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("paste/validated_edit", BM_paste_validated)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("paste/QLineEdit_same_paste", BM_paste_plain, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("paste/QLineEdit_kept_text", BM_paste_plain, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("preview/ours", BM_preview_ours, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("preview/ours_rescaled", BM_preview_ours, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("preview/QPainter_smooth", BM_preview_qpainter)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen(argc, argv, {.summary = [](const zef_bench::MeanReporter& reporter) {
    const double paste = reporter.MeanTime("paste/validated_edit");
    const double preview = reporter.MeanTime("preview/ours");
    std::printf(
        "paste of %d characters filtered: %.2f ms (plain QLineEdit: the same paste %.2f ms, the kept text "
        "%.2f ms); %s a %.0f ms frame\n",
        cnPasteLength, paste, reporter.MeanTime("paste/QLineEdit_same_paste"),
        reporter.MeanTime("paste/QLineEdit_kept_text"), paste <= cnFrameMs ? "within" : "over", cnFrameMs);
    std::printf(
        "shadow preview %dx%d over %dx%d: %.2f ms, picture scaled each time %.2f ms (QPainter smooth scaling alone "
        "%.2f ms); %s a %.0f ms frame\n",
        cnPanelW, cnPanelH, cnPictureW, cnPictureH, preview, reporter.MeanTime("preview/ours_rescaled"),
        reporter.MeanTime("preview/QPainter_smooth"), preview <= cnFrameMs ? "within" : "over", cnFrameMs);
  }});
}
