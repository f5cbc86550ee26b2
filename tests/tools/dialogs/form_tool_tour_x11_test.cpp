// The tool settings dialogs, the shadow window and the gradient editor toured on a real
// display as a user meets them, for a person to look at (tools_tour_<window>_*.png and
// _sheet.png in ZEF_SCREENSHOT_DIR): at first show, after Tab and Tab Tab, with the pointer
// over the first button, after Return and, opened again, after Escape.
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "framework/render/context/zef_gradient.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/form_gradient.h"
#include "tools/dialogs/form_set_shadow.h"
#include "tools/dialogs/form_tool_arr_cloud.h"
#include "tools/dialogs/form_tool_line.h"
#include "tools/dialogs/form_tool_magn.h"
#include "tools/dialogs/form_tool_shape.h"
#include "tools/dialogs/form_tool_text.h"
#include "tools/gradients/com_gradient_files.h"

using namespace qln_test;

namespace {

// Each profile list with the two entries a fresh run has, put back after.
template <class Attr>
class cFreshProfiles {
public:
  // Binds to the global pointer itself and moves its list into mKept, which leaves the global null
  // until the body fills it. "<Default>" has to be appended before "<Last>", the order a fresh run
  // has.
  explicit cFreshProfiles(std::unique_ptr<cProfiles>& list) : mList(list), mKept(std::move(list)) {
    mList = std::make_unique<cProfiles>();
    mList->Append("<Default>", Attr::Create());
    mList->Append("<Last>", Attr::Create());
  }
  // Frees the test's list and puts the kept one back, also when the test returns early.
  ~cFreshProfiles() { mList = std::move(mKept); }

private:
  // A reference, so the new list and the restored one both land in the global that the dialogs
  // read.
  std::unique_ptr<cProfiles>& mList;
  std::unique_ptr<cProfiles> mKept;
};

}  // namespace

TEST(OnX11, TheToolWindowsTouredByKeyboardAndPointer) {
  // The display is checked before the input object is made, and the input's own check comes next.
  // Without either one the test is skipped, not failed.
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  register_color_icons();
  embedded_files_register();  // the heading's tools and the default shadow's picture
  gAppTitle = "Quellon-Pictavon";
  // These guards stand before the windows' owner below. Locals are destroyed in reverse order, so
  // the windows are gone before the profile lists change back.
  cFreshProfiles<rTLineAttr> lines(gLineProfiles);
  cFreshProfiles<rTShapeAttr> shapes(gShapeProfiles);
  cFreshProfiles<rTAnnotAttr> annotations(gAnnotationProfiles);
  cFreshProfiles<rTTextAttr> texts(gTextProfiles);
  cFreshProfiles<rTMagnAttr> lenses(gMagnifierProfiles);
  cFreshProfiles<rShadowAttr> shadows(gShadowProfiles);

  rCaptureCommons settings;
  settings.tool_shape = rTShapeAttr::Create();
  cPoolWebSafe web_safe;
  // Two records for each kind of tool: the placed object's and the current tool's. The windows get
  // plain pointers to them, and the test keeps ownership.
  auto line = rTLineAttr::Create(), line_tool = rTLineAttr::Create();
  auto shape = rTShapeAttr::Create(), shape_tool = rTShapeAttr::Create();
  auto note = rTAnnotAttr::Create(), note_tool = rTAnnotAttr::Create();
  auto text = rTTextAttr::Create(), text_tool = rTTextAttr::Create();
  auto lens = rTMagnAttr::Create(), lens_tool = rTMagnAttr::Create();
  auto shadow = rShadowAttr::Create(), shadow_fallback = rShadowAttr::Create();
  // An opaque checkerboard of 12 pixel squares. The parity of the two square numbers picks the
  // colour: (0, 0) gives 0, the light one, (12, 0) gives 1, the blue, and (12, 12) gives 2, light
  // again.
  zef_test::BitmapPtr picture = zef_test::bitmap_of(360, 240, bmf_32BGRA, [](int32_t x, int32_t y) {
    return 0xFF000000u | ((x / 12 + y / 12) % 2 ? 0x3060C0u : 0xF0D080u);
  });

  // The gradient editor's folders, empty.
  zef_test::TempDir dir;
  // The folder has to exist before the editor is pointed at it; the temporary directory takes it
  // away at the end.
  std::filesystem::create_directories(dir / "lib");
  std::string grad = dir / "lib", glib = dir / "lib", imgs;
  uint8_t thumb_kind = GRADIENT_THUMB_SMALL;
  int32_t thumb_size = 64;
  rGradientFormSettings gradient_settings;
  // The settings hold the addresses of these locals and not their values, so the strings and the
  // two thumbnail variables must live as long as the editor.
  gradient_settings.path_grad = &grad;
  gradient_settings.path_glib = &glib;
  gradient_settings.path_imgs = &imgs;
  gradient_settings.thumb_kind = &thumb_kind;
  gradient_settings.thumb_size = &thumb_size;
  gradient_settings.data_folder = dir.path().string();
  auto gradient = rGradient::Create();

  // Owns the windows. It comes after the records, settings and picture they use, so that it is
  // destroyed before them.
  std::vector<std::unique_ptr<QWidget>> opened;
  // Takes ownership before showing, so the window is freed whatever happens next. The returned
  // pointer is only borrowed by the tour.
  const auto keep = [&](QWidget* window) {
    opened.emplace_back(window);
    window->show();
    return window;
  };
  // The entries are functions because the tour opens a window more than once: each call builds a
  // new one on the same records.
  const struct {
    const char* name;
    std::function<QWidget*()> open;
  } windows[] = {
      {"tools_tour_line",
       [&] {
         // The line and shape options keep the shared settings in their nested frame, while the
         // other option types used here hold them directly.
         rToolLineOptions o = line_for_object(nullptr, 60, 40, line.get(), line_tool.get(), &web_safe);
         o.frame.settings = &settings;
         return keep(new TFormToolLine(o));
       }},
      {"tools_tour_shape",
       [&] {
         rToolShapeOptions o = shape_for_object(nullptr, 60, 40, shape.get(), shape_tool.get(), &web_safe);
         o.frame.settings = &settings;
         return keep(new TFormToolShape(o));
       }},
      {"tools_tour_annotation",
       [&] {
         return keep(new TFormToolArrCloud({.x = 60,
                                            .y = 40,
                                            .record = note.get(),
                                            .current_tool = note_tool.get(),
                                            .caption = "Arrow Cloud Object Properties",
                                            .sample_text = "Look here",
                                            .sample_number = "3",
                                            .web_safe = &web_safe,
                                            .settings = &settings}));
       }},
      {"tools_tour_text",
       [&] {
         // The bar separates lines in the text of these tools, so the sample is two lines long.
         rToolTextOptions o = text_tool_for_object(nullptr, 60, 40, text.get(), text_tool.get(), "Look|here", "3", &web_safe);
         o.settings = &settings;
         return keep(new TFormToolText(o));
       }},
      {"tools_tour_magnifier",
       [&] {
         // The magnifier needs a picture to enlarge. It borrows the checkerboard, whose edges make
         // the scaling easy to see.
         rToolMagnOptions o = magnifier_for_object(nullptr, 60, 40, picture.get(), lens.get(), lens_tool.get(), &web_safe);
         o.settings = &settings;
         return keep(new TFormToolMagn(o));
       }},
      {"tools_tour_shadow",
       [&] {
         rSetShadowOptions o =
             set_shadow_for_image(nullptr, 60, 40, shadow.get(), shadow_fallback.get(), picture.get(), &web_safe);
         o.settings = &settings;
         return keep(new TFormSetShadow(o));
       }},
      {"tools_tour_gradient",
       [&] {
         // The fixed seed gives the generator the same sequence on each run, so random choices do
         // not make the screenshots differ. The constructor takes no position, hence the separate
         // move to where the other windows open.
         auto* w = new TFormGradient(nullptr, gradient.get(), gradient_settings, std::mt19937(2));
         w->move(60, 40);
         return keep(w);
       }},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    // The name becomes part of the screenshot file names, so it has to differ from entry to entry.
    // The callback picks the button the pointer goes to.
    tour_modeless<QWidget>(input, w.name, w.open, [](QWidget& shown) { return leftmost_button(shown); });
    // Destroys the windows of this tour before the next begins, so none is left on the display to
    // cover the next one or take its keys.
    opened.clear();
  }
}
