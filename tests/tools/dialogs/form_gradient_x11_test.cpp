// The gradient editor window on a real display: each left page with the preview, and the
// library page with its thumbnails. The screenshots (form_gradient_*.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at.
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/settings/com_embedded_files.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/render/context/zef_gradient.h"
#include "support/zef_test.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/dialogs/form_gradient.h"
#include "tools/gradients/com_gradient_files.h"

using namespace qln_test;

TEST(OnX11, GradientEditorPagesAndLibrary) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  embedded_files_register();
  gAppTitle = "Quellon-Pictavon";
  zef_test::TempDir dir;
  std::filesystem::create_directories(dir / "lib/Blues");
  std::filesystem::create_directories(dir / "lib/Deep/inner");
  const uint32_t colors[][2] = {{0xFFE53935u, 0xFF1A237Eu}, {0xFFFFF59Du, 0xFF43A047u}, {0xFF00BCD4u, 0xFF880E4Fu},
                                {0xFFFFFFFFu, 0xFF000000u}, {0xFFFF9800u, 0xFF3F51B5u}};
  for (int32_t i = 0; i < 5; ++i) {
    auto g = rGradient::Create();
    g->kind = uint8_t(i % 2 ? GRADIENT_RADIAL : GRADIENT_LINEAR_X);
    g->c1 = colors[i][0];
    g->c2 = colors[i][1];
    gradient_document_write(dir / ("lib/Gradient0000" + std::to_string(i + 1) + ".Gradient"), g.get());
  }
  gradient_document_write(dir / "lib/Deep/inner/deep.Gradient", rGradient::Create().get());
  std::string grad = dir / "lib", glib = dir / "lib", imgs;
  uint8_t kind = GRADIENT_THUMB_SMALL;
  int32_t size = 64;
  rGradientFormSettings settings;
  settings.path_grad = &grad;
  settings.path_glib = &glib;
  settings.path_imgs = &imgs;
  settings.thumb_kind = &kind;
  settings.thumb_size = &size;
  settings.data_folder = dir.path().string();

  auto g = rGradient::Create();
  g->kind = GRADIENT_RADIAL_FOCUS;
  g->fx = 300;
  g->c1 = 0xFFFFF59Du;
  g->c2 = 0xFF1A237Eu;
  g->stops = std::make_unique<cColorEntries>();
  g->stops->AddStop(0.4, 0xFFE53935u);
  g->duse = 1;
  TFormGradient form(nullptr, g.get(), settings, std::mt19937(2));
  form.move(40, 40);
  form.show();
  ASSERT_TRUE(pump_until([&] { return form.isVisible(); }));
  pump(300);
  // The heading band twice as large, to look at its icon and tools.
  const QRect band(form.MainHeading()->mapToGlobal(QPoint(0, 0)), form.MainHeading()->size());
  grab_screen().copy(band).scaled(band.size() * 2).save(screenshot_path("form_gradient_heading.png"));
  const char* names[3] = {"form_gradient_type.png", "form_gradient_distortion.png", "form_gradient_transform.png"};
  for (int32_t page = 0; page < 3; ++page) {
    form.LeftTabs()->setCurrentIndex(page);
    pump(300);
    save_window_shot(form, names[page]);
  }
  form.RightTabs()->setCurrentIndex(1);
  pump(600);
  ASSERT_EQ(form.Tree()->topLevelItemCount(), 1);
  EXPECT_EQ(form.Browser()->Browser().Items().Count(), 5);
  pump(600);
  save_window_shot(form, "form_gradient_library.png");

  // The library heading's tools by the mouse: the folder menu with its images, the size
  // menu; Escape closes each menu, not the window.
  cX11Input input;
  if (!input.Usable()) return;
  const auto click_tool = [&](rToolItem* tool) {
    ASSERT_NE(tool, nullptr);
    const QPoint at = form.LibraryHeading()->mapToGlobal(QPoint(int(tool->x + tool->width / 2), int(tool->y + tool->height / 2)));
    input.MoveTo(at.x(), at.y());
    pump(100);
    input.Click();
  };
  const struct {
    rToolItem* tool;
    QMenu* menu;
    const char* shot;
  } menus[] = {{form.FolderTool(), form.FolderMenu(), "form_gradient_folder_menu.png"},
               {form.SizeTool(), form.SizeMenu(), "form_gradient_size_menu.png"}};
  for (const auto& m : menus) {
    click_tool(m.tool);
    ASSERT_TRUE(pump_until([&] { return m.menu->isVisible(); }));
    pump(300);
    const QRect area = form.frameGeometry().united(m.menu->geometry()).adjusted(-10, -10, 10, 10);
    grab_screen().copy(area).save(screenshot_path(m.shot));
    input.Key("Escape");
    ASSERT_TRUE(pump_until([&] { return !m.menu->isVisible(); }));
    EXPECT_TRUE(form.isVisible());
  }

  // Tab walks the controls with a visible focus; Escape then closes with result 2.
  form.RightTabs()->setCurrentIndex(0);
  form.activateWindow();
  pump(200);
  for (int32_t i = 0; i < 3; ++i) input.Key("Tab");
  pump(300);
  save_window_shot(form, "form_gradient_tab_focus.png");
  input.Key("Escape");
  ASSERT_TRUE(pump_until([&] { return !form.isVisible(); }));
  EXPECT_EQ(form.result(), 2);
}
