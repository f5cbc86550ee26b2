// The pin pop-ups on a real X display under openbox, with xcompmgr and without: the import's
// choice near the right edge of the monitor opens to the left, ignores Escape and Enter and
// takes a click on its entry; the wait balloon leaves the focus where it was and goes when
// released. Where no compositing manager runs, the window is cut to its outline. Each is
// screenshot for a person to look at.
#include "designer/window/form_pin_popup.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include <string>

#include "tests/designer/designer_x11.h"

namespace {

// A plain window of one colour behind the pop-ups, so that what they leave clear shows it.
struct cBackdrop {
  QWidget window;
  QLineEdit* edit = nullptr;
  cBackdrop() {
    window.setWindowTitle("Backdrop");
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(40, 120, 110));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    edit = new QLineEdit(&window);
    column->addWidget(edit);
    column->addStretch();
    window.setGeometry(700, 250, 560, 500);
  }
};

bool near_backdrop(const QImage& screen, QPoint at) {
  const QColor c = screen.pixelColor(at);
  return std::abs(c.red() - 40) < 12 && std::abs(c.green() - 120) < 12 && std::abs(c.blue() - 110) < 12;
}

void choice_near_the_right_edge(OnX11& test, bool composited) {
  cBackdrop backdrop;
  ASSERT_TRUE(qln_test::show_for_input(test.input, backdrop.window, *backdrop.edit));
  cPopupStyles styles;
  cPopupEntries entries;
  std::string chosen;
  popup_import_choice(styles, entries,
                      {.insert = [&](QWidget*) { chosen += "insert"; },
                       .replace = [&](QWidget*) { chosen += "replace"; },
                       .append = [&](QWidget*) { chosen += "append"; }});
  // The cursor 100 pixels from the monitor's right edge: the balloon opens to the left.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint cursor(screen.right() - 100, 450);
  test.input.MoveTo(cursor.x(), cursor.y());
  test.input.Sync();
  const uint8_t side = import_choice_side_in(monitors_current(), cursor.x(), cursor.y());
  EXPECT_EQ(side, PIN_RIGHT);
  const std::string name = composited ? "pin_popup_choice_composited" : "pin_popup_choice_plain";
  bool shown = false, open_after_keys = false, border_clear = false, entry_hovered = false;
  qln_test::answer<TFormPinPopup>([&](TFormPinPopup& form) {
    shown = true;
    EXPECT_EQ(form.Composited(), composited);
    EXPECT_EQ(form.mask().isEmpty(), composited);
    EXPECT_EQ(form.Layout().side, PIN_RIGHT) << "left of the point";
    EXPECT_NEAR(form.x() + form.Layout().tip_x, cursor.x(), 1);
    EXPECT_NEAR(form.y() + form.Layout().tip_y, cursor.y(), 1);
    qln_test::pump(300);
    const QImage first = qln_test::save_window_shot(form, name + "_1_shown.png");
    border_clear = near_backdrop(first, form.geometry().topLeft() + QPoint(3, 3));
    // Escape and Enter change nothing.
    test.Press("Escape");
    test.Press("Return");
    test.Press("KP_Enter");
    open_after_keys = form.isVisible() && chosen.empty();
    // Over "Replace": the hand, the entry lit, the close button shown.
    const rRectD& r = entries.Item(3)->rect;
    const QPoint over = form.mapToGlobal(QPoint(int((r.x1 + r.x2) / 2), int((r.y1 + r.y2) / 2)));
    EXPECT_TRUE(qln_test::point_at(test.input, *form.Control(), over));
    qln_test::pump_until([&] { return form.Control()->HoveredEntry() == entries.Item(3); }, 1000);
    entry_hovered = form.Control()->HoveredEntry() == entries.Item(3) && form.Control()->MouseOver();
    qln_test::pump(100);
    qln_test::save_window_shot(form, name + "_2_hover.png");
    test.input.Press();
    test.input.Sync();
    qln_test::pump(100);
    qln_test::save_window_shot(form, name + "_3_pressed.png");
    test.input.Release();
    test.input.Sync();
  });
  TFormPinPopup* form = nullptr;
  show_pin_popup({.owner = &backdrop.window, .x = cursor.x(), .y = cursor.y(), .modal = true, .side = side}, form,
                 &styles, &entries);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(open_after_keys);
  EXPECT_TRUE(border_clear) << "the window's border shows what lies behind it";
  EXPECT_TRUE(entry_hovered);
  EXPECT_EQ(chosen, "replace");
  EXPECT_EQ(form, nullptr);
}

void wait_balloon(OnX11& test, bool composited) {
  cBackdrop backdrop;
  ASSERT_TRUE(qln_test::show_for_input(test.input, backdrop.window, *backdrop.edit));
  test.input.Click();
  ASSERT_TRUE(qln_test::pump_until([&] { return QApplication::focusWidget() == backdrop.edit; }));
  // The balloon to the left of the window's middle, as the path page shows it by its list.
  const QPoint point = backdrop.window.mapToGlobal(QPoint(250, 250));
  TFormPinPopup* balloon = nullptr;
  show_pin_balloon(balloon, &backdrop.window, color_rgb(255, 233, 155), PIN_RIGHT, point.y(), point.x(),
                   "~<b>Wait please ...~>");
  ASSERT_NE(balloon, nullptr);
  QPointer<TFormPinPopup> guard(balloon);
  EXPECT_EQ(balloon->Composited(), composited);
  EXPECT_EQ(balloon->mask().isEmpty(), composited);
  qln_test::pump(300);
  const QImage screen =
      qln_test::save_window_shot(*balloon, composited ? "pin_balloon_composited.png" : "pin_balloon_plain.png");
  EXPECT_TRUE(near_backdrop(screen, balloon->geometry().topLeft() + QPoint(3, 3)));
  EXPECT_FALSE(near_backdrop(screen, balloon->mapToGlobal(balloon->Shapes().close_x > 0
                                                               ? QPoint(int(balloon->Layout().body_x1) + 30,
                                                                        int(balloon->Layout().body_y1) + 4)
                                                               : QPoint())))
      << "the balloon is drawn";
  // The focus stays where the user had it: typing goes on into the field.
  EXPECT_TRUE(backdrop.window.isActiveWindow());
  EXPECT_FALSE(balloon->isActiveWindow());
  test.Type("ok");
  EXPECT_EQ(backdrop.edit->text().toStdString(), "ok");
  balloon->Detach();
  balloon->Release();
  balloon = nullptr;
  qln_test::pump(200);
  EXPECT_FALSE(guard);
}

}  // namespace

TEST_F(OnX11, PinPopupChoiceWithCompositor) {
  zef_test::cDesktopProgram compositor("xcompmgr", {}, zef_test::compositing_up);
  if (!compositor.Usable()) GTEST_SKIP() << "needs xcompmgr";
  zef_test::desktop_settle();
  choice_near_the_right_edge(*this, true);
}

TEST_F(OnX11, PinPopupChoiceWithoutCompositor) {
  ASSERT_TRUE(zef_test::compositing_down());
  choice_near_the_right_edge(*this, false);
}

TEST_F(OnX11, PinBalloonWithCompositor) {
  zef_test::cDesktopProgram compositor("xcompmgr", {}, zef_test::compositing_up);
  if (!compositor.Usable()) GTEST_SKIP() << "needs xcompmgr";
  zef_test::desktop_settle();
  wait_balloon(*this, true);
}

TEST_F(OnX11, PinBalloonWithoutCompositor) {
  ASSERT_TRUE(zef_test::compositing_down());
  wait_balloon(*this, false);
}
