// The pin pop-up offscreen: its window where the layout puts it, the mouse on its parts
// (a press moved off and released does nothing, moved back runs; the close button records no
// choice; a lost grab lets go; the body drags the window), Enter and Escape in the modal
// choice, an entry without its style, the message balloon (no focus, gone after Detach and
// release) and the designer window's wait balloon.
#include "designer/window/form_pin_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_scene.h"
#include "designer/window/form_designer.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/designer/window/com_designer_boxes.h"

namespace {

// The import's choice at a point of the screen with its lists, recording the mode chosen.
struct cChoice {
  cPopupStyles styles;
  cPopupEntries entries;
  std::string chosen;
  TFormPinPopup* form = nullptr;

  cChoice() {
    popup_import_choice(styles, entries,
                        {.insert = [this](QWidget*) { chosen += "insert"; },
                         .replace = [this](QWidget*) { chosen += "replace"; },
                         .append = [this](QWidget*) { chosen += "append"; }});
  }
  ~cChoice() { delete form; }
  void Show(bool modal, uint8_t side = PIN_LEFT) {
    show_pin_popup({.x = 200, .y = 250, .modal = modal, .side = side}, form, &styles, &entries);
  }
  TPinPopupControl& Control() const { return *form->Control(); }
  // The middle of an entry's band, in the window.
  QPoint Middle(int32_t index) const {
    const rRectD& r = entries.Item(index)->rect;
    return QPoint(int((r.x1 + r.x2) / 2), int((r.y1 + r.y2) / 2));
  }
  // A point of the frame: on the body, on no entry.
  QPoint Frame() const { return QPoint(int(form->Layout().body_x1) + 3, int(form->Shapes().inner.y2) + 4); }
};

void hover_press_release(TPinPopupControl& control, QPoint press, std::initializer_list<QPoint> moves,
                         QPoint release) {
  control.HoverAt(press.x(), press.y());
  control.PressAt(press.x(), press.y());
  for (const QPoint& at : moves) control.MoveAt(at.x(), at.y());
  control.ReleaseAt(release.x(), release.y());
}

}  // namespace

TEST(PinPopup, TheWindowIsWhereTheLayoutPutsIt) {
  cChoice choice;
  choice.Show(false);
  ASSERT_NE(choice.form, nullptr);
  TFormPinPopup& form = *choice.form;
  const rPinLayout& l = form.Layout();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.geometry(), QRect(l.left, l.top, l.width, l.height));
  EXPECT_NEAR(l.left + l.tip_x, 200, 0.5);
  EXPECT_NEAR(l.top + l.tip_y, 250, 0.5);
  EXPECT_EQ(choice.entries.VisibleCount(), 4);
  // The caption takes no mouse; the three choices do.
  EXPECT_FALSE(choice.entries.Item(1)->takes_mouse);
  for (int32_t i = 2; i <= 4; ++i) EXPECT_TRUE(choice.entries.Item(i)->takes_mouse) << i;
  // Every entry as wide as the widest, the text inside it.
  for (int32_t i = 1; i <= 4; ++i) {
    const rPopupEntry& e = *choice.entries.Item(i);
    EXPECT_EQ(e.rect.x2 - e.rect.x1, l.body_x2 - l.body_x1);
    EXPECT_GT(e.content_width, 0);
    EXPECT_LE(e.content_width + e.margin_left + e.margin_right, e.rect.x2 - e.rect.x1 + 0.001);
  }
  // Drawn: an entry's band opaque, the border clear.
  qln_test::pump(50);
  EXPECT_TRUE(form.View()->HasBackground());
  form.Control()->Compose();
  cBitmap* picture = form.Control()->ComposeBitmap();
  ASSERT_NE(picture, nullptr);
  const QPoint middle = choice.Middle(3);
  EXPECT_GT(picture->Data()[middle.y() * picture->Stride() + middle.x() * 4 + 3], 200);
  EXPECT_EQ(picture->Data()[2 * picture->Stride() + 2 * 4 + 3], 0);
}

TEST(PinPopup, APressRunsOnlyWhereItIsReleased) {
  cChoice choice;
  choice.Show(false);
  ASSERT_NE(choice.form, nullptr);
  QPointer<TFormPinPopup> form(choice.form);
  TPinPopupControl& control = choice.Control();
  const QPoint insert = choice.Middle(2), replace = choice.Middle(3), off = choice.Frame();

  control.HoverAt(insert.x(), insert.y());
  EXPECT_EQ(control.HoveredPinPart(), PIN_PART_ENTRY);
  EXPECT_EQ(control.HoveredEntry(), choice.entries.Item(2));
  EXPECT_TRUE(control.MouseOver());
  control.PressAt(insert.x(), insert.y());
  EXPECT_EQ(control.PressedPinPart(), PIN_PART_ENTRY);
  EXPECT_TRUE(control.PressedOver());
  control.MoveAt(off.x(), off.y());
  EXPECT_FALSE(control.PressedOver()) << "moved off the pressed entry";
  control.MoveAt(replace.x(), replace.y());
  EXPECT_FALSE(control.PressedOver()) << "another entry is not the pressed one";
  control.ReleaseAt(replace.x(), replace.y());
  EXPECT_EQ(choice.chosen, "");
  EXPECT_EQ(control.PressedPinPart(), PIN_PART_NONE);
  // Released off it: nothing either.
  hover_press_release(control, insert, {off}, off);
  EXPECT_EQ(choice.chosen, "");
  // A lost grab lets go: the release then does nothing.
  control.HoverAt(insert.x(), insert.y());
  control.PressAt(insert.x(), insert.y());
  control.CaptureChanged();
  EXPECT_EQ(control.PressedPinPart(), PIN_PART_NONE);
  control.ReleaseAt(insert.x(), insert.y());
  EXPECT_EQ(choice.chosen, "");
  ASSERT_TRUE(form);
  // Moved off and back before the release: it runs, and the pop-up closes.
  hover_press_release(control, insert, {off, insert}, insert);
  EXPECT_EQ(choice.chosen, "insert");
  qln_test::pump(20);
  EXPECT_FALSE(form) << "closed and freed";
  EXPECT_EQ(choice.form, nullptr) << "the caller's variable cleared";
}

TEST(PinPopup, TheCloseButtonRecordsNoChoiceAndTheBodyDrags) {
  cChoice choice;
  choice.Show(false, PIN_TOP);
  ASSERT_NE(choice.form, nullptr);
  QPointer<TFormPinPopup> form(choice.form);
  TPinPopupControl& control = choice.Control();
  const QPoint off = choice.Frame();
  // The body drags the window; the pin keeps its shape (the layout does not change).
  const QPoint start = form->pos();
  const rPinShapes shapes = form->Shapes();
  control.HoverAt(off.x(), off.y());
  EXPECT_EQ(control.HoveredPinPart(), PIN_PART_BODY);
  control.PressAt(off.x(), off.y());
  control.MoveAt(off.x() + 30, off.y() + 15);
  EXPECT_EQ(form->pos(), start + QPoint(30, 15));
  control.MoveAt(off.x() + 10, off.y() - 5);
  EXPECT_EQ(form->pos(), start + QPoint(40, 10));
  control.ReleaseAt(off.x() + 10, off.y() - 5);
  EXPECT_EQ(form->Shapes().outline.contours.size(), shapes.outline.contours.size());
  EXPECT_TRUE(form);
  // The close button shows while the mouse is over the balloon.
  const QPoint close(int(shapes.close_x), int(shapes.close_y));
  control.HoverAt(close.x(), close.y());
  EXPECT_EQ(control.HoveredPinPart(), PIN_PART_CLOSE);
  control.PressAt(close.x(), close.y());
  control.ReleaseAt(close.x() + 1, close.y() + 1);
  EXPECT_EQ(choice.chosen, "");
  qln_test::pump(20);
  EXPECT_FALSE(form);
}

TEST(PinPopup, TheModalChoiceIgnoresEnterAndEscape) {
  const struct {
    const char* what;
    int32_t entry;  // 0: the close button
    const char* chosen;
  } cases[] = {{"replace", 3, "replace"}, {"append", 4, "append"}, {"close button", 0, ""}};
  for (const auto& c : cases) {
    cChoice choice;
    int32_t ran = 0;
    bool open_after_keys = false;
    qln_test::answer<TFormPinPopup>([&](TFormPinPopup& form) {
      ++ran;
      for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
      }
      qln_test::pump(20);
      open_after_keys = form.isVisible() && choice.chosen.empty();
      TPinPopupControl& control = *form.Control();
      QPoint at = c.entry ? choice.Middle(c.entry) : QPoint(int(form.Shapes().close_x), int(form.Shapes().close_y));
      if (!c.entry) control.HoverAt(choice.Frame().x(), choice.Frame().y());
      hover_press_release(control, at, {}, at);
    });
    choice.Show(true);
    EXPECT_EQ(ran, 1) << c.what;
    EXPECT_TRUE(open_after_keys) << c.what;
    EXPECT_EQ(choice.chosen, c.chosen) << c.what;
    EXPECT_EQ(choice.form, nullptr) << c.what << ": the window is gone when the call returns";
  }
}

TEST(PinPopup, AnEntryWithoutItsStyleTakesNoRoom) {
  cChoice all;
  all.Show(false);
  ASSERT_NE(all.form, nullptr);
  cChoice missing;
  missing.entries.Item(3)->style_name = " addon";  // a leading blank makes another name
  missing.Show(false);
  ASSERT_NE(missing.form, nullptr);
  EXPECT_FALSE(missing.entries.Item(3)->visible);
  EXPECT_EQ(missing.entries.VisibleCount(), 3);
  EXPECT_EQ(missing.form->height(), all.form->height() - int(all.entries.Item(3)->rect.y2 - all.entries.Item(3)->rect.y1));
  // No entry shows: no window.
  cChoice none;
  for (int32_t i = 1; i <= none.entries.Count(); ++i) none.entries.Item(i)->style_name = "nothing";
  none.Show(false);
  EXPECT_EQ(none.form, nullptr);
  TFormPinPopup* form = nullptr;
  show_pin_popup({}, form, nullptr, &none.entries);
  EXPECT_EQ(form, nullptr);
}

TEST(PinPopup, TheBalloonTakesNoFocusAndGoesWhenReleased) {
  QWidget owner;
  auto* edit = new QLineEdit(&owner);
  owner.show();
  owner.activateWindow();
  edit->setFocus();

  TFormPinPopup* balloon = nullptr;
  show_pin_balloon(balloon, &owner, color_rgb(255, 233, 155), PIN_RIGHT, 300, 400, "~<b>Wait please ...~>");
  ASSERT_NE(balloon, nullptr);
  QPointer<TFormPinPopup> guard(balloon);
  EXPECT_TRUE(balloon->isVisible());
  EXPECT_TRUE(balloon->View()->HasBackground()) << "painted before the call returned";
  EXPECT_TRUE(balloon->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(balloon->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  // (The offscreen platform activates every window it shows: the focus is the X11 test's.)
  EXPECT_EQ(balloon->Layout().side, PIN_RIGHT);
  EXPECT_NEAR(balloon->Layout().left + balloon->Layout().tip_x, 400, 0.5);
  EXPECT_FALSE(balloon->Styles().has_caption);
  // Detached, the release no longer touches the caller's variable.
  balloon->Detach();
  balloon->Release();
  EXPECT_FALSE(balloon->isVisible());
  qln_test::pump(20);
  EXPECT_FALSE(guard);
  EXPECT_NE(balloon, nullptr);
  // Not detached, it clears it.
  show_pin_balloon(balloon, &owner, color_rgb(255, 233, 155), PIN_RIGHT, 300, 400, "x");
  ASSERT_NE(balloon, nullptr);
  balloon->Release();
  qln_test::pump(20);
  EXPECT_EQ(balloon, nullptr);
  // Nothing without a message.
  show_pin_balloon(balloon, &owner, color_rgb(255, 233, 155), PIN_RIGHT, 300, 400, "");
  EXPECT_EQ(balloon, nullptr);
  // The holder takes it down; one whose balloon went first (its close button) does nothing.
  show_pin_balloon(balloon, &owner, color_rgb(255, 233, 155), PIN_RIGHT, 300, 400, "y");
  guard = balloon;
  std::unique_ptr<QWidget> holder = pin_balloon_holder(balloon);
  holder.reset();
  qln_test::pump(20);
  EXPECT_FALSE(guard);
  show_pin_balloon(balloon, &owner, color_rgb(255, 233, 155), PIN_RIGHT, 300, 400, "z");
  guard = balloon;
  holder = pin_balloon_holder(balloon);
  delete guard.data();
  holder.reset();
  EXPECT_EQ(pin_balloon_holder(nullptr), nullptr);
}

TEST_F(DesignerBoxes, TheWindowsWaitBalloonIsThePinBalloon) {
  TFormDesigner window;
  window.show();
  std::unique_ptr<QWidget> wait = static_cast<iPageHost&>(window).WaitBalloon(500, 300, "~<b>Wait please ...~>");
  ASSERT_NE(wait, nullptr);
  TFormPinPopup* balloon = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* popup = dynamic_cast<TFormPinPopup*>(top); popup && popup->isVisible()) balloon = popup;
  ASSERT_NE(balloon, nullptr);
  QPointer<TFormPinPopup> guard(balloon);
  EXPECT_EQ(balloon->Layout().side, PIN_RIGHT);
  EXPECT_EQ(balloon->Entries().Item(1)->text, "~<b>Wait please ...~>");
  uint32_t shade = 0, rich = 0;
  color_shades(color_rgb(255, 233, 155), shade, rich);
  EXPECT_EQ(balloon->Styles().balloon2, color_with_alpha(shade, 240));
  wait.reset();
  qln_test::pump(20);
  EXPECT_FALSE(guard);
}
