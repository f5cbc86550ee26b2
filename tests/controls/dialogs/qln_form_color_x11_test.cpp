// The colour dialog's screen picker and the tool bar on a real X display (ctest runs these
// under Xvfb), with the pointer moved and clicked through XTest as a user's mouse would.
// The screenshots (controls_color_dialog_x11.png and controls_toolbar_x11.png in
// ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person to look at.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/dialogs/qln_form_color.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_lists.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/raster/zef_colors.h"
#include "support/zef_test_image.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

namespace {

// Runs two GUI tests against real screen pixels, and skips them when there is no X display or no
// XTest. Each test shows its windows, pumps events until the state it needs is reached, moves the
// pointer, and then compares the resulting colours with known ones. The waits between steps
// matter, because the windows and the pointer input are handled by the event loop and not at the
// moment of the call. A screenshot is saved along the way, and a failed save fails the test.
void save_screenshot(const QRect& area, const char* name) {
  const QImage shot = grab_screen();
  const QString path = screenshot_path(name);
  // The grab covers the whole screen, so the area is in screen coordinates.
  EXPECT_TRUE(shot.copy(area).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
}

// Draws a filled disc on a transparent square. For side 48 the centre and the radius are both
// 23.5, so in row 23 pixel 0 is just outside (552.5 against 552.25) and pixel 1 is inside.
cImage* disc_icon(int32_t side, uint32_t rgb) {
  auto* image = new cImage(side, side, 0);
  auto* bm = new cBitmap(side, side, bmf_32BGRA);
  EXPECT_TRUE(bm->Allocate(side, side));
  uint8_t* data = bm->Data();
  const double c = (side - 1) / 2.0;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const bool inside = (x - c) * (x - c) + (y - c) * (y - c) <= c * c;
      uint8_t* p = data + int64_t(y) * bm->Stride() + x * 4;
      // Bytes are stored blue, green, red, alpha: 0xD04040 becomes 40 40 D0 FF in hex. Pixels
      // outside the disc are zero in all four.
      p[0] = inside ? uint8_t(rgb) : 0;
      p[1] = inside ? uint8_t(rgb >> 8) : 0;
      p[2] = inside ? uint8_t(rgb >> 16) : 0;
      p[3] = inside ? 255 : 0;
    }
  }
  EXPECT_TRUE(image->AdoptBitmap(bm));
  return image;
}

}  // namespace

TEST(OnX11, PickingAColourFromTheScreen) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  cX11Input pointer;
  if (!pointer.Usable()) GTEST_SKIP() << "the X server has no XTest";
  register_color_icons();
  // A window in a known colour, away from where the dialog opens.
  QWidget target;
  target.setGeometry(650, 150, 200, 200);
  target.setStyleSheet("background: #3A7BD5");
  target.show();
  ASSERT_TRUE(pump_until([&] { return target.isVisible(); }));
  pump(200);

  TFormColor dialog;
  // Half-transparent white: the alpha 0x80 must survive the pick while the lower 24 bits change.
  dialog.SetColor(0x80FFFFFFu);
  std::vector<uint32_t> previews;
  bool picked_while_open = false, grab_released = false;
  // Queued before Execute, which does not return until the dialog ends, so these steps run inside
  // the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    pump_until([&] { return dialog.isVisible(); });
    pump(200);
    TColorControl* swatch = dialog.Swatch();
    dialog.PickColor();
    // The pointer must not move before the swatch is tracking.
    ASSERT_TRUE(pump_until([&] { return swatch->PickState() == ePickState::tracking; }, 2000));
    // The centre of the target, which spans 650 to 850 across and 150 to 350 down.
    pointer.MoveTo(750, 250);
    pump_until([&] {
      previews.push_back(dialog.GetColor());
      // The alpha byte is masked off, so only the picked red, green and blue count here.
      return (dialog.GetColor() & 0xFFFFFFu) == 0x3A7BD5u;
    }, 3000);
    pointer.Click();
    // The click has to end the pick without closing the dialog beneath it.
    picked_while_open = pump_until([&] { return !swatch->Picking(); }, 3000) && dialog.isVisible();
    // A mouse grab left behind would keep sending clicks to one widget.
    grab_released = QWidget::mouseGrabber() == nullptr;
    pump(300);
    save_screenshot(dialog.frameGeometry(), "controls_color_dialog_x11.png");
    // Ends the dialog, which lets Execute below return.
    dialog.ApplyButton()->click();
  });
  const bool applied = dialog.Execute("Pick a colour", true, 100, 100);
  EXPECT_TRUE(applied);
  EXPECT_TRUE(picked_while_open);
  EXPECT_TRUE(grab_released);
  // Opaque on screen, with the alpha from before the pick.
  EXPECT_EQ(dialog.GetColor(), 0x803A7BD5u) << std::hex << dialog.GetColor();
}

TEST(OnX11, ToolbarWithHoveredDownAndDisabledEntries) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display (ctest runs it under Xvfb)";
  cX11Input pointer;
  if (!pointer.Usable()) GTEST_SKIP() << "the X server has no XTest";
  QWidget window;
  window.setGeometry(40, 500, 330, 70);
  window.setStyleSheet("background: white");
  auto* bar = new TQLNToolbar(&window, 3, 5);
  bar->setGeometry(0, 0, 330, 70);
  bar->SetGradientColors(true, color_rgb(252, 253, 254), color_rgb(211, 218, 237), false);
  const uint32_t colours[5] = {0xD04040, 0x40A040, 0x4060D0, 0xD0A020, 0x8040C0};
  std::vector<rToolbarEntry*> entries;
  for (int32_t i = 0; i < 5; ++i)
    entries.push_back(bar->AddEntry("Entry " + std::to_string(i + 1), i + 1, disc_icon(48, colours[i]), true, nullptr,
                                    1, false));
  entries[4]->label = "Aa";
  entries[4]->label_color = 0xFFFFFFFFu;
  entries[4]->on_menu = [](rToolbarEntry*) {};
  bar->SetEntryDown(entries[1], true);
  bar->SetEntryEnabled(entries[3], false);
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible(); }));
  pump(200);
  // The position and size read below mean something only once the entry has been laid out.
  ASSERT_TRUE(entries[0]->placed);
  const QPoint over = bar->mapToGlobal(QPoint(int(entries[0]->x + entries[0]->width / 2), int(entries[0]->y + 10)));
  pointer.MoveTo(over.x(), over.y());
  // Waits for the toolbar itself to report the hover, so the screenshot shows it.
  ASSERT_TRUE(pump_until([&] { return bar->ToolbarScene().state.hovered == entries[0]; }, 2000));
  pump(200);
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  save_screenshot(QRect(origin, window.size()), "controls_toolbar_x11.png");
  // This point lies outside the window, which starts at (40, 500).
  pointer.MoveTo(5, 5);
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  // Each icon shows (left of the label); the disabled one is lightened.
  for (int32_t i = 0; i < 5; ++i) {
    const rToolbarEntry* e = entries[i];
    // Six pixels in from the left edge at half height falls on the disc.
    const QRgb p = shot.pixel(bar->mapToGlobal(QPoint(int(e->x + 6), int(e->y + e->height / 2))));
    const uint32_t want = colours[i];
    if (i == 3) {
      // For 0xD0A020 the channels add up to 208 + 160 + 32 = 400, so the disabled icon must exceed
      // 550.
      EXPECT_GT(qRed(p) + qGreen(p) + qBlue(p), int(((want >> 16) & 0xFF) + ((want >> 8) & 0xFF) + (want & 0xFF)) + 150);
    } else {
      // The tolerance leaves room for shading: a red of 208 passes from 168 to 248.
      EXPECT_NEAR(qRed(p), int((want >> 16) & 0xFF), 40) << i;
      EXPECT_NEAR(qBlue(p), int(want & 0xFF), 40) << i;
    }
  }
}
