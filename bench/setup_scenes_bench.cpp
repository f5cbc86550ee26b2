// The setup window's two animated scenes against the ticks that redraw them: one frame of
// the makers' banner at 703 x 71 with the product logo hovered (its glow copy drawn through
// the effect layer: inverted, one channel kept, lightened by the pulse, blurred), against its
// 10 ms tick (beside it the same frame with no logo hovered); one frame of the progress card at the panel's 152 x 328 with Animate on (the
// tick's swing and turn, then the card in perspective, its picture, status text and labels
// with their shadow), against its 25 ms tick. The aim is a fifth of each tick. No peer does
// this work: the tick is the budget. Qt runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "bench/bench_offscreen.h"
#include "setup/com_setup_anim.h"
#include "setup/com_setup_banner.h"
#include "setup/com_setup_pictures.h"

namespace {

constexpr double cnBannerTickMs = 10;
constexpr double cnCardTickMs = 25;

// The banner hovered in an active window and the card animated, with their timers stopped
// so that only the measured frames draw.
struct rSetupScenesModel {
  void Start() {
    setup_pictures_register();
    window = std::make_unique<QWidget>();
    window->resize(703, 420);
    control = new TQuellonControl(window.get());
    control->setGeometry(0, 0, 703, 71);
    banner = std::make_unique<TQuellonBanner>();
    plain = std::make_unique<TQuellonBanner>();
    for (TQuellonBanner* each : {banner.get(), plain.get()}) {
      each->StopTimer();
      each->SetFrame(true);
      each->SetBackgroundRect(0, 0, 703, 71);
      each->margin = 60;
    }
    control->SetScene(banner.get());
    plain_control = new TQuellonControl(window.get());
    plain_control->setGeometry(0, 340, 703, 71);
    plain_control->SetScene(plain.get());
    panel = new TAnimControl(window.get());
    panel->setGeometry(8, 82, 152, 328);
    card = std::make_unique<TAnimScene>();
    card->StopTimer();
    card->SetMessage("Wait please, performing Update ...");
    card->SetProgress(42);
    card->SetAnimate(true);
    panel->SetScene(card.get());
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    // Onto the product logo, as the pointer would come.
    banner->GetBitmap();
    const rRectD& logo = banner->ProductLogoBox();
    const QPointF at((logo.x1 + logo.x2) / 2, (logo.y1 + logo.y2) / 2);
    QMouseEvent move(QEvent::MouseMove, at, control->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &move);
    if (!banner->ProductHovered()) std::fprintf(stderr, "the product logo is not hovered: the glow is not measured\n");
  }
  void End() {
    control->SetScene(nullptr);
    plain_control->SetScene(nullptr);
    panel->SetScene(nullptr);
    banner.reset();
    plain.reset();
    card.reset();
    window.reset();
  }

  std::unique_ptr<QWidget> window;
  TQuellonControl* control = nullptr;
  TQuellonControl* plain_control = nullptr;
  TAnimControl* panel = nullptr;
  std::unique_ptr<TQuellonBanner> banner;
  std::unique_ptr<TQuellonBanner> plain;
  std::unique_ptr<TAnimScene> card;
};

rSetupScenesModel gModel;

void BM_banner_frame(benchmark::State& state) {
  for (auto _ : state) {
    gModel.banner->Invalidate(true, 0, 0);
    benchmark::DoNotOptimize(gModel.banner->GetBitmap());
  }
}

// The same banner with neither logo hovered: what the glow adds.
void BM_banner_plain(benchmark::State& state) {
  TQuellonBanner& banner = *gModel.plain;
  for (auto _ : state) {
    banner.Invalidate(true, 0, 0);
    benchmark::DoNotOptimize(banner.GetBitmap());
  }
}

void BM_card_frame(benchmark::State& state) {
  for (auto _ : state) {
    gModel.card->Tick();
    benchmark::DoNotOptimize(gModel.card->GetBitmap());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("banner/hovered_frame", BM_banner_frame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("banner/plain_frame", BM_banner_plain)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("card/animated_frame", BM_card_frame)->Unit(benchmark::kMillisecond);
  return zef_bench::run_offscreen_with(gModel, argc, argv, [](const zef_bench::MeanReporter& reporter) {
    const double banner = reporter.MeanTime("banner/hovered_frame"), card = reporter.MeanTime("card/animated_frame");
    std::printf("banner frame, 703 x 71, logo glowing: %.3f ms = %.1f %% of its %.0f ms tick (aim: 20 %%); "
                "without the glow %.3f ms\n",
                banner, 100 * banner / cnBannerTickMs, cnBannerTickMs, reporter.MeanTime("banner/plain_frame"));
    std::printf("card frame, 152 x 328, animated: %.3f ms = %.1f %% of its %.0f ms tick (aim: 20 %%)\n", card,
                100 * card / cnCardTickMs, cnCardTickMs);
    std::printf("share banner_frame/tick %.3f\nshare card_frame/tick %.3f\n", banner / cnBannerTickMs,
                card / cnCardTickMs);
  });
}
