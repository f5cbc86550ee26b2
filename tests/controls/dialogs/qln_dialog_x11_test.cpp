// A dialog with a heading (icon, tool items, tip), labels, check boxes, radio buttons and an
// open owner-drawn menu with a selected item, on the screen. The screenshot
// (controls_dialog_x11.png in ZEF_SCREENSHOT_DIR, else the temporary folder) is for a person
// to look at; the test checks that the pieces show.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "framework/codecs/zef_png.h"
#include "framework/richtext/zef_complex_text.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_image.h"

using namespace qln_test;

namespace {
// Writes a square PNG with a disc of the given colour on white. With side 20 the centre is 10,10
// and the limit 20 * 20 / 5 = 80, so in the middle row a pixel 8 away (64) is coloured and one 9
// away (81) stays white.
void write_png(const std::string& path, int32_t side, uint32_t rgb) {
  cImagePNG png;
  auto image = zef_test::image_of(side, side, bmf_24RGB, [rgb, side](int32_t x, int32_t y) {
    const bool ring = (x - side / 2) * (x - side / 2) + (y - side / 2) * (y - side / 2) < side * side / 5;
    // The callers give rgb without an alpha, so the opaque byte is set here.
    return ring ? 0xFF000000u | rgb : 0xFFFFFFFFu;
  });
  const std::vector<uint8_t> bytes = zef_test::saved_bytes(png, *image);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a widget is told its name.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

TEST(OnX11, DialogWithHeadingLabelsCheckBoxesAndMenu) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  zef_test::TempDir dir;
  const std::string saved_folder = gHelpCentreFolder;
  gHelpCentreFolder = dir / "";
  std::ofstream(dir / "help.chm") << "help";
  write_png(dir / "icon.png", 37, 0xE08020);
  write_png(dir / "tool.png", 20, 0x3070E0);
  write_png(dir / "check.png", 23, 0x208020);
  write_png(dir / "save.png", 23, 0x2050C0);

  // The pieces are placed by hand to stand clear of each other: the heading ends at 42, the label
  // runs from 50 to 106, the boxes reach 210 across and the menu opens at 220.
  QWidget window;
  window.setGeometry(0, 0, 420, 330);
  auto* heading = new TQLNHeading(&window);
  heading->setGeometry(0, 0, 420, 42);
  heading->SetColorHeading(CT_BLUE);
  heading->SetCaptionText("Capture Options");
  heading->SetFontFace("DejaVu Sans");
  heading->SetIcon(dir / "icon.png");
  heading->SetButtonText("?");
  heading->SetAHelpFile("help.chm");
  // The same picture serves all three tools, so in the shot they differ by their state and not by
  // their image.
  rToolItem* marked = heading->AddTool(dir / "tool.png", "Marked", nullptr);
  heading->SetToolMarked(marked, true);
  rToolItem* off = heading->AddTool(dir / "tool.png", "Disabled", nullptr);
  heading->SetToolEnabled(off, false);
  heading->AddTool(dir / "tool.png", "Plain", nullptr);

  auto* label = new TQLNLabel(&window);
  label->setGeometry(10, 50, 400, 56);
  label->SetFontFace("DejaVu Sans");
  label->SetCaption("~<ct=Navy>Choose~> what the capture keeps.~(p)A second paragraph, centred.");
  label->SetAlignHor(3);
  label->SetFrame(4, 0xFF7E95A3u, true, 0);
  std::vector<TQLNCheckBox*> boxes;
  const char* captions[] = {"Include the cursor", "Play a sound (disabled)", "Window only", "Whole screen"};
  // The four boxes differ in state: 0 is a checked check box, 1 checked but disabled, 2 an
  // unchecked radio button and 3 a checked one.
  for (int32_t i = 0; i < 4; ++i) {
    auto* b = new TQLNCheckBox(&window);
    b->setGeometry(10, 116 + i * 22, 200, 18);
    b->SetFontFace("DejaVu Sans");
    b->SetCaption(captions[i]);
    b->SetIsRadio(i >= 2);
    b->SetChecked(i == 0 || i == 1 || i == 3);
    b->SetEnabled(i != 1);
    boxes.push_back(b);
  }
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible(); }));

  cMenuImages images;
  images.Add(cnMenuImageCheck, dir / "check.png", 0);
  images.Add(4, dir / "save.png", 0);
  // The painter is given the images, the style the painter and the menu the style, and
  // QMenu::setStyle takes no ownership. Declared in this order they are destroyed in reverse, the
  // menu first; keep the order.
  cCustomDraw painter(&images);
  std::unique_ptr<QStyle> style(menu_style_create(&painter));
  QMenu menu;
  menu.setStyle(style.get());
  QAction* save = menu.addAction("Save As...");
  menu_action_set_image(save, 4);
  menu.setDefaultAction(save);
  QAction* grid = menu.addAction("Show Grid");
  grid->setCheckable(true);
  grid->setChecked(true);
  menu_action_set_image(grid, cnMenuImageCheck);
  // Carries the check image as the grid item does but is not checkable, so the shot has the image
  // both with and without a checked state.
  QAction* rulers = menu.addAction("Show Rulers");
  menu_action_set_image(rulers, cnMenuImageCheck);
  menu.addSeparator();
  QAction* close = menu.addAction("Close");
  close->setEnabled(false);
  // Unlike exec, popup returns at once, so the test goes on while the menu stays open.
  menu.popup(window.mapToGlobal(QPoint(220, 116)));
  ASSERT_TRUE(pump_until([&] { return menu.isVisible(); }));
  menu.setActiveAction(rulers);
  // The new selection has to be painted before the screen is grabbed.
  pump(400);

  // Grabs the whole screen because the menu is a window of its own and would be missing from a
  // grab of the dialog. Global positions are used below as pixel positions in this image, which
  // needs a primary screen at 0,0 with a pixel ratio of 1.
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QRect area = QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).united(menu.geometry());
  const QString path = screenshot_path("controls_dialog_x11.png");
  EXPECT_TRUE(shot.copy(area).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  // The band is blue, the menu's selected item is not the menu's plain background.
  const QRgb band = shot.pixel(heading->mapToGlobal(QPoint(200, 30)));
  // Compares two channels and not an exact colour, so the shade of the band may vary.
  EXPECT_GT(qBlue(band), qRed(band));
  const QRect sel = menu.actionGeometry(rulers).translated(menu.geometry().topLeft());
  const QRect plain = menu.actionGeometry(grid).translated(menu.geometry().topLeft());
  // Both samples lie at the same spot near the lower right corner of their item, away from image
  // and caption, so a difference comes from the selection.
  EXPECT_NE(shot.pixel(sel.right() - 5, sel.bottom() - 3), shot.pixel(plain.right() - 5, plain.bottom() - 3));
  menu.close();
  gHelpCentreFolder = saved_folder;
}

// "Can't Show" for a file with a long path: the path wraps after its "/" inside the box and
// is named as text (controls_cant_show_x11.png is for a person to look at).
TEST(OnX11, CantShowWrapsALongPathInsideTheBox) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  std::string path = "/home/ann";
  for (const char* folder : {"/Pictures and drawings of the year", "/holiday at the sea with the family",
                             "/second week in the south of the country", "/evening"})
    path += folder;
  path += "/the harbour at sunset.png";  // about 150 characters
  bool shown = false;
  // Set up before the box opens, since the steps have to run while it is open. The flag shown
  // proves that they did; otherwise the checks in here could be skipped without a failure.
  answer<TFormDlg>([&](TFormDlg& box) {
    shown = true;
    QApplication::processEvents();
    box.repaint();
    // The condition is never true, so this is a plain wait that keeps events running.
    pump_until([] { return false; }, 300);
    save_window_shot(box, "controls_cant_show_x11.png");
    EXPECT_EQ(box.InfoScene()->Text()->FirstLink(), nullptr) << "no link";
    // A path that did not wrap would make the content wider than the layout width.
    EXPECT_LE(box.InfoScene()->GetContentWidth(), dlg_text_layout_width(box.InfoControl()->width(), 0));
    box.Button(DLG_OK)->click();
  });
  show_shell_open_failure(nullptr, path, nullptr, 1);
  EXPECT_TRUE(shown);
}
