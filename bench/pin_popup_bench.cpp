// The import's choice pop-up of the tools designer from its lists to its first picture,
// offscreen: what the user waits for between dropping a library item and seeing the choice.
//
// Ours: show_pin_popup (not modal) over fresh lists of the choice (the caption and the three
// entries of mark-up in "Verdana" 14): each entry's rich text laid out, the layout over the
// monitors, the window made and shown, and its first picture rendered (balloon, shadow,
// gloss, bands, texts); then the window is freed. Peer: QTextDocument, the way a Qt program
// would draw the same four texts as rich text: a fresh document given them as HTML (bold
// runs, centred paragraphs, Verdana 14 pt) laid out and drawn with QPainter into a QImage
// (ARGB32_Premultiplied) of the pop-up's size. The peer makes no window and draws no
// balloon, so the ratio favours it; a second measure compares like with like: the four
// texts alone, each laid out as rich text by the framework (cComplexText in the same font)
// and drawn centred into a picture of the same size, against the same QTextDocument run.
// The ratios are QTextDocument's time over ours (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <memory>

#include "bench/bench_offscreen.h"
#include "controls/scenes/qln_commons_ui.h"
#include "designer/window/form_pin_popup.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

namespace {

int gWidth = 400, gHeight = 300;

TFormPinPopup* show_choice(cPopupStyles& styles, cPopupEntries& entries) {
  popup_import_choice(styles, entries, {.insert = [](QWidget*) {}, .replace = [](QWidget*) {}, .append = [](QWidget*) {}});
  TFormPinPopup* form = nullptr;
  show_pin_popup({.x = 300, .y = 300, .modal = false, .side = PIN_LEFT}, form, &styles, &entries);
  return form;
}

void BM_choice_ours(benchmark::State& state) {
  for (auto _ : state) {
    cPopupStyles styles;
    cPopupEntries entries;
    TFormPinPopup* form = show_choice(styles, entries);
    if (!form || !form->View()->HasBackground()) {
      state.SkipWithError("the pop-up did not show");
      return;
    }
    gWidth = form->width(), gHeight = form->height();
    delete form;
  }
}

void BM_texts_ours(benchmark::State& state) {
  const char* texts[] = {"~<b>Element from Library ...~>", "~<b>Insert~> to the Bottom",
                         "~<b>Replace~> existing (or Add)", "~<b>Append~> to the Top"};
  cFontWinTT font;
  font.SetFaceName("Verdana");
  font.SetStyle(0);
  font.SetSizePt(14);
  for (auto _ : state) {
    cBitmap bitmap(gWidth, gHeight, bmf_32BGRA);
    cSurfaceBitmap surface;
    cRendererSurface rs;
    if (!bitmap.Allocate(gWidth, gHeight) || !surface.Bind(&bitmap, true) || !rs.Attach(&surface)) {
      state.SkipWithError("no picture");
      return;
    }
    rs.ClearRGBA(0, 0, 0, 0);
    rs.SetFont(&font);
    double y = 20;
    for (const char* text : texts) {
      cComplexText rich;
      if (!rich.OpenText(text) || !rich.Format(&rs, &font, ALIGN_CENTER, ALIGN_TOP, 5, false) ||
          !rich.Layout(gWidth - 40)) {
        state.SkipWithError("no layout");
        return;
      }
      rich.Render(&rs, DRAW_PLAIN | DRAW_LINKS, 20, y, nullptr);
      y += rich.TextHeight() + 20;
    }
    rs.Detach();
    benchmark::DoNotOptimize(bitmap.Data());
  }
}

void BM_choice_qtextdocument(benchmark::State& state) {
  const QString html = QStringLiteral(
      "<p align=\"center\"><b>Element from Library ...</b></p>"
      "<p align=\"center\"><b>Insert</b> to the Bottom</p>"
      "<p align=\"center\"><b>Replace</b> existing (or Add)</p>"
      "<p align=\"center\"><b>Append</b> to the Top</p>");
  QFont font(QStringLiteral("Verdana"));
  font.setPointSizeF(14);
  for (auto _ : state) {
    QImage image(gWidth, gHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setHtml(html);
    document.setTextWidth(gWidth - 40);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(20, 20);
    document.drawContents(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Ours first: the peer draws into an image of the size ours measured.
  benchmark::RegisterBenchmark("choice/ours", BM_choice_ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("choice/QTextDocument", BM_choice_qtextdocument)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("texts/ours", BM_texts_ours)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen(argc, argv,
                                  {.start = [] { commons_ui_start(); },
                                   .summary =
                                       [](const zef_bench::MeanReporter& reporter) {
                                         zef_bench::print_time_ratio(reporter, "import choice, layout and first picture",
                                                                     "choice/ours", "choice/QTextDocument",
                                                                     "QTextDocument", "ms");
                                         zef_bench::print_time_ratio(reporter, "the four texts alone", "texts/ours",
                                                                     "choice/QTextDocument", "QTextDocument", "ms");
                                       },
                                   .end = [] { commons_ui_end(); }});
}
