// A sheet on a real X display for a person to look at: every icon the program carries at
// its own size, the eight canvas patterns, and the resampling preview unused, without a
// filter and with the Kaiser filter. The screenshot goes to ZEF_SCREENSHOT_DIR.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_canvas_patterns.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_resize_preview.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "support/zef_test_events.h"
#include "tests/controls/qln_test_windows.h"

namespace {

// Every carried picture at its size, in rows by size.
class cIconSheetScene : public TRenderingSceneDirect {
public:
  cIconSheetScene() {
    for (const char* name : cnEmbeddedNames)
      if (auto bitmap = bitmap_load_file(name)) mIcons.push_back(std::move(bitmap));
    std::stable_sort(mIcons.begin(), mIcons.end(),
                     [](const auto& a, const auto& b) { return a->Width() < b->Width(); });
  }
  size_t Count() const { return mIcons.size(); }
  void Render(int32_t width, int32_t height) override {
    cRendererSurface& rs = *Renderer();
    rs.Clear(0xFFFFFFFFu);
    int32_t x = 8, y = 8, row = 0;
    for (const auto& icon : mIcons) {
      const int32_t side = icon->Width();
      if (x + side > width - 8 || (row != 0 && side != row)) {
        x = 8;
        y += row + 10;
      }
      row = side;
      if (y + side <= height) rs.DrawBitmap(icon.get(), false, nullptr, x, y, x + side, y + side);
      x += side + 10;
    }
  }

private:
  std::vector<std::unique_ptr<cBitmap, rBitmapRelease>> mIcons;
};

class cPatternScene : public TRenderingSceneDirect {
public:
  explicit cPatternScene(uint8_t pattern) : mPattern(pattern) {}
  void Render(int32_t width, int32_t height) override {
    paint_canvas_pattern(*Renderer(), width, height, mPattern);
  }

private:
  uint8_t mPattern;
};

// A preview in a mode of its own.
class cModePreview : public TRszViewScene {
public:
  cModePreview(bool method, uint8_t filter) : mMethod(method), mFilter(filter) {}
  void Render(int32_t width, int32_t height) override {
    gCaptureCommons->composition->rs_method = mMethod;
    gCaptureCommons->composition->rs_filter = mFilter;
    TRszViewScene::Render(width, height);
  }

private:
  bool mMethod;
  uint8_t mFilter;
};

TEST(OnX11, EmbeddedIconsPatternsAndPreviewSheet) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  embedded_files_register();
  ui_colors_set_defaults();
  QWidget window;
  window.setGeometry(10, 10, 1240, 980);
  cIconSheetScene icons;
  ASSERT_EQ(icons.Count(), 139u);
  TQLNCustomControl icon_view(&window);
  icon_view.setGeometry(0, 0, 1240, 700);
  icon_view.SetScene(&icons);

  std::vector<std::unique_ptr<cPatternScene>> pattern_scenes;
  std::vector<std::unique_ptr<TQLNCustomControl>> pattern_views;
  for (uint8_t pattern = 1; pattern <= 8; ++pattern) {
    pattern_scenes.push_back(std::make_unique<cPatternScene>(pattern));
    pattern_views.push_back(std::make_unique<TQLNCustomControl>(&window));
    pattern_views.back()->setGeometry(8 + (pattern - 1) * 152, 710, 144, 110);
    pattern_views.back()->SetScene(pattern_scenes.back().get());
  }

  // The previews read the settings record as they render: each puts its own mode there
  // first, so the three show side by side.
  capture_commons_unit_start();
  const std::pair<bool, uint8_t> modes[3] = {{false, 12}, {true, 0}, {true, 12}};
  std::vector<std::unique_ptr<cModePreview>> preview_scenes;
  std::vector<std::unique_ptr<TRszViewControl>> previews;
  for (int i = 0; i < 3; ++i) {
    preview_scenes.push_back(std::make_unique<cModePreview>(modes[i].first, modes[i].second));
    previews.push_back(std::make_unique<TRszViewControl>(&window, preview_scenes.back().get()));
    previews.back()->setGeometry(8 + i * 140, 830, 130, 130);
  }

  window.show();
  ASSERT_TRUE(zef_test::run_events_until([&] { return window.isVisible(); }, 5000));
  zef_test::run_events(300);
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
  const QString path = qln_test::screenshot_path("capture_embedded_sheet_x11.png");
  EXPECT_TRUE(shot.copy(area).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  // The unused preview's frame is black, its middle white around the grey text.
  const QRgb corner = shot.pixel(previews[0]->mapToGlobal(QPoint(0, 0)));
  EXPECT_LT(qRed(corner) + qGreen(corner) + qBlue(corner), 120);
  for (auto& view : previews) view->SetScene(nullptr);
  for (auto& view : pattern_views) view->SetScene(nullptr);
  icon_view.SetScene(nullptr);
  capture_commons_unit_end();
}

}  // namespace
