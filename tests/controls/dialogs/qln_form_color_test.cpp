// The colour dialog under the offscreen platform: alpha editable or not, "Not Used",
// placement on a monitor, Escape during a pick, the colour clipboard, Enter through the
// edits, and the HSV box's conversions.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_color.h"
#include "controls/widgets/qln_form_color_hsv.h"
#include "controls/widgets/qln_heading.h"
#include "framework/codecs/zef_png.h"
#include "framework/core/zef_base_lists.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test_events.h"
#include "support/zef_test_image.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"

namespace {

using qln_test::register_color_icons;

// Sends a key press, with no release, straight to the target. sendEvent returns after the
// handling, so the effect can be checked on the next line.
void key(QWidget* target, int32_t qt_key) {
  QKeyEvent press(QEvent::KeyPress, qt_key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// Runs Execute with the steps run inside its modal loop; answers Execute's result.
bool run_dialog(TFormColor& dialog, bool alpha_editable, const std::function<void()>& steps) {
  // Queued before Execute and run once its event loop turns. The captured references stay valid
  // because Execute returns only after the dialog has closed.
  QTimer::singleShot(0, [&] {
    steps();
    // Closes a dialog the steps left open, so the test cannot hang. A failing ASSERT inside the
    // steps returns from the steps alone, and this line still runs.
    if (dialog.isVisible()) dialog.done(2);
  });
  return dialog.Execute("", alpha_editable, 100, 100);
}

// Starts from alpha 0x40. With the alpha locked the edit shows 255 and Apply gives 0xFF112233: the
// colour channels are kept and the alpha is replaced.
TEST(FormColor, AlphaNotEditableShowsAndAppliesOpaque) {
  register_color_icons();
  TFormColor dialog;
  dialog.SetColor(0x40112233u);
  bool shown_disabled = false;
  // No alpha is negative, so steps that never ran would fail the check below.
  double shown_alpha = -1;
  const bool applied = run_dialog(dialog, false, [&] {
    shown_alpha = dialog.Edit(3)->Value();
    shown_disabled = !dialog.Edit(3)->isEnabled() && !dialog.NotUsed()->isEnabled() && !dialog.NotUsed()->isChecked();
    dialog.ApplyButton()->click();
  });
  EXPECT_TRUE(applied);
  EXPECT_EQ(shown_alpha, 255);
  EXPECT_TRUE(shown_disabled);
  EXPECT_EQ(dialog.GetColor(), 0xFF112233u);
}

// The alpha edit and the check box drive each other: alpha 0 checks the box, and clicking the box
// switches the alpha between 255 and 0. Red, green and blue stay 0x102030 throughout, so a colour
// marked as not used can be brought back.
TEST(FormColor, AlphaZeroIsNotUsed) {
  register_color_icons();
  TFormColor dialog;
  dialog.SetColor(0x80102030u);
  std::vector<std::string> seen;
  const bool applied = run_dialog(dialog, true, [&] {
    EXPECT_EQ(dialog.Edit(3)->Value(), 128);
    EXPECT_FALSE(dialog.NotUsed()->isChecked());
    dialog.Edit(3)->SetValue(0);
    EXPECT_TRUE(dialog.NotUsed()->isChecked());
    EXPECT_EQ(dialog.GetColor(), 0x00102030u);
    dialog.NotUsed()->click();  // unchecked: alpha 255
    EXPECT_FALSE(dialog.NotUsed()->isChecked());
    EXPECT_EQ(dialog.Edit(3)->Value(), 255);
    EXPECT_EQ(dialog.GetColor(), 0xFF102030u);
    dialog.NotUsed()->click();  // checked: alpha 0
    EXPECT_EQ(dialog.Edit(3)->Value(), 0);
    dialog.ApplyButton()->click();
  });
  EXPECT_TRUE(applied);
  EXPECT_EQ(dialog.GetColor(), 0x00102030u);
}

TEST(FormColor, PlacementKeepsToTheMonitor) {
  // The second monitor is lower than the first, so a placement that took the wrong monitor's
  // height would show: its last row expects top 600 - 50 - 250 = 300, where the first monitor
  // would give 500.
  rMonitorLayout layout;
  layout.monitors = {{0, 0, 1000, 800}, {1000, 0, 800, 600}};
  layout.screen_width = 1000;
  layout.screen_height = 800;
  const rScreenPoint cursor{300, 200};
  struct rCase {
    const char* name;
    int32_t x, y;
    int32_t left, top;
  } cases[] = {
      {"plain", 100, 100, 110, 110},
      {"near the right edge", 950, 100, 1000 - 20 - 400, 110},
      {"near the bottom", 100, 780, 110, 800 - 50 - 250},
      {"second monitor, bottom right", 1790, 590, 1000 + 800 - 20 - 400, 600 - 50 - 250},
      {"close to the top left", 2, 3, 20, 20},
      {"x 0: at the cursor", 0, 500, 310, 210},
      {"y 0: at the cursor", 500, 0, 310, 210},
  };
  // The dialog stands 10 right of and below the point given, kept 20 from the left, top and right
  // edges and 50 from the bottom. For x 950 the left would be 960, but 1000 - 20 - 400 = 580 is
  // the last that fits. For 2,3 the result 12,13 is raised to 20,20. A zero in either coordinate
  // puts the cursor in place of the whole point.
  for (const rCase& c : cases) {
    const rScreenPoint at = form_color_place_in(layout, c.x, c.y, cursor, 400, 250);
    EXPECT_EQ(at.x, c.left) << c.name;
    EXPECT_EQ(at.y, c.top) << c.name;
  }
  // A monitor smaller than the dialog: the left and top margins win.
  rMonitorLayout tiny;
  // The right limit is 300 - 20 - 400 = -120 and the bottom one 200 - 50 - 250 = -100, so the left
  // and top margins have to be applied last.
  tiny.monitors = {{0, 0, 300, 200}};
  const rScreenPoint at = form_color_place_in(tiny, 100, 100, cursor, 400, 250);
  EXPECT_EQ(at.x, 20);
  EXPECT_EQ(at.y, 20);
}

TEST(FormColor, ApplyAndCancelStandAsEveryButtonRow) {
  register_color_icons();
  TFormColor dialog;
  run_dialog(dialog, true, [&] {
    const QRect apply = dialog.ApplyButton()->geometry();
    const QRect cancel = dialog.CancelButton()->geometry();
    EXPECT_EQ(apply.top(), cancel.top());
    // QRect::right() is the last column inside the rectangle, hence the further 1: with right() 99
    // and the next left 107, seven columns are free.
    EXPECT_EQ(cancel.left() - apply.right() - 1, 7);
  });
}

// The first Escape ends the pick, puts the old colour back and leaves the dialog open; the second,
// with no pick running, closes it without applying.
TEST(FormColor, EscapeEndsAPickThenCancels) {
  register_color_icons();
  TFormColor dialog;
  dialog.SetColor(0x80AABBCCu);
  bool restored = false, still_open = false, timer_stopped = false;
  const bool applied = run_dialog(dialog, true, [&] {
    dialog.PickColor();
    TColorControl* swatch = dialog.Swatch();
    ASSERT_TRUE(swatch->Picking());
    swatch->Tick();  // the grab
    EXPECT_EQ(swatch->PickState(), ePickState::tracking);
    // Changes the colour during the pick; without this the check for the restored colour would
    // pass even if Escape restored nothing.
    dialog.ShowColor(0x80000000u);  // as a live preview would
    key(dialog.Edit(0)->Edit(), Qt::Key_Escape);
    restored = dialog.GetColor() == 0x80AABBCCu && dialog.Edit(0)->Value() == 0xAA;
    still_open = dialog.isVisible() && !swatch->Picking();
    // After the pick the timer runs only to bring the windows back on top.
    qln_test::pump_until([&] { return !swatch->TimerActive(); }, 2000);
    timer_stopped = !swatch->TimerActive() && swatch->PickState() == ePickState::done;
    key(dialog.Edit(0)->Edit(), Qt::Key_Escape);
  });
  EXPECT_FALSE(applied);
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_TRUE(restored);
  EXPECT_TRUE(still_open);
  EXPECT_TRUE(timer_stopped);
}

TEST(FormColor, ClosingDuringAPickReleasesIt) {
  register_color_icons();
  TFormColor dialog;
  dialog.SetColor(0xFF010203u);
  // Fetched outside the steps because it is asked again after the dialog has closed. The dialog
  // object lives to the end of the test, and the swatch with it.
  TColorControl* swatch = dialog.Swatch();
  run_dialog(dialog, true, [&] {
    dialog.PickColor();
    swatch->Tick();
    ASSERT_TRUE(swatch->Picking());
    dialog.CancelButton()->click();
  });
  EXPECT_FALSE(swatch->Picking());
  // A grab left behind would keep sending the application's mouse events to a hidden widget.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(dialog.GetColor(), 0xFF010203u);
}

TEST(FormColor, PasteWaitsForACopyThatOutlivesTheDialog) {
  register_color_icons();
  // The copied colour outlives a dialog, so one left by an earlier test would enable Paste from
  // the start.
  color_clipboard_clear();
  {
    // Destroyed at the end of this block, so the second dialog can get the colour only from the
    // clipboard.
    TFormColor first;
    ASSERT_NE(first.PasteTool(), nullptr);
    first.SetColor(0x7F123456u);
    run_dialog(first, true, [&] {
      EXPECT_FALSE(first.PasteTool()->enabled);
      first.CopyColor();
      EXPECT_TRUE(first.PasteTool()->enabled);
      EXPECT_TRUE(first.CopyTool()->marked);
    });
  }
  TFormColor second;
  second.SetColor(0xFFFFFFFFu);
  const bool applied = run_dialog(second, true, [&] {
    EXPECT_TRUE(second.PasteTool()->enabled);
    // The mark on the Copy tool belongs to the dialog that copied, while the enabled Paste tool
    // follows the shared clipboard.
    EXPECT_FALSE(second.CopyTool()->marked);
    second.PasteColor();
    EXPECT_EQ(second.Edit(2)->Value(), 0x56);
    second.ApplyButton()->click();
  });
  EXPECT_TRUE(applied);
  EXPECT_EQ(second.GetColor(), 0x7F123456u);
}

// Values typed into the edits, Return from one to the next: the Return in the alpha edit
// applies the typed colour at once, with no second Return on "Apply".
TEST(FormColor, EnterStepsThroughTheEditsAndAppliesAtTheLast) {
  register_color_icons();
  TFormColor dialog;
  dialog.SetColor(0xFFFFFFFFu);
  std::vector<QWidget*> focus;
  bool open_after = true;
  const bool applied = run_dialog(dialog, true, [&] {
    dialog.activateWindow();
    // In hex these are 12, 34, 56 and 80, in the order red, green, blue, alpha, which gives
    // 0x80123456 at the end.
    const char* typed[] = {"18", "52", "86", "128"};
    for (int32_t i = 0; i < 4; ++i) {
      // Noted before each Return: the first entry is the edit focused on opening, the other three
      // show where the previous Return led.
      focus.push_back(dialog.focusWidget());
      auto* line = dialog.Edit(i)->Edit()->findChild<QLineEdit*>();
      ASSERT_NE(line, nullptr);
      // The text goes into the line edit inside the spin box and not through SetValue, so the
      // Return itself has to take over what was typed.
      line->selectAll();
      line->insert(QString::fromLatin1(typed[i]));
      key(dialog.Edit(i)->Edit(), Qt::Key_Return);
    }
    // Read before the steps end, since run_dialog would then close a dialog still open and hide
    // the difference.
    open_after = dialog.isVisible();
  });
  // The steps can stop early at their own ASSERT, and the loop below would then read past the end.
  ASSERT_EQ(focus.size(), 4u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(focus[size_t(i)], dialog.Edit(i)->Edit()) << i;
  EXPECT_FALSE(open_after) << "one Return in the alpha edit closes the dialog";
  EXPECT_TRUE(applied);
  EXPECT_EQ(dialog.GetColor(), 0x80123456u);
}

// Return and keypad Enter on each control that takes the focus: the edits move on (the alpha
// edit applies), the buttons are pressed, the check box is left alone. The table names every
// control the focus can reach; the heading is none of them.
TEST(FormColor, EnterOnEachControl) {
  register_color_icons();
  struct rCase {
    const char* name;
    // Functions and not pointers, because each case builds its own dialog and the control has to
    // be looked up in that one.
    std::function<QWidget*(TFormColor&)> control;
    std::function<QWidget*(TFormColor&)> focus_after;  // null: the dialog closed
    bool applied;
    bool palette_asked = false;
  };
  // The index is captured by value, since the inner function is called long after this one has
  // returned.
  const auto edit = [](int32_t i) { return [i](TFormColor& d) -> QWidget* { return d.Edit(i)->Edit(); }; };
  const auto apply = [](TFormColor& d) -> QWidget* { return d.ApplyButton(); };
  const auto not_used = [](TFormColor& d) -> QWidget* { return d.NotUsed(); };
  const std::vector<rCase> cases = {
      {"red", edit(0), edit(1), false},
      {"green", edit(1), edit(2), false},
      {"blue", edit(2), edit(3), false},
      {"alpha", edit(3), nullptr, true},
      {"Not Used", not_used, not_used, false},
      {"Color Palette", [](TFormColor& d) -> QWidget* { return d.PaletteButton(); },
       [](TFormColor& d) -> QWidget* { return d.PaletteButton(); }, false, true},
      {"Apply", apply, nullptr, true},
      {"Cancel", [](TFormColor& d) -> QWidget* { return d.CancelButton(); }, nullptr, false},
  };
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    // Qt reports the Enter of the keypad as Key_Enter with the keypad modifier, so the stroke is
    // sent in that form. Within this loop the name key means the key code and hides the helper
    // above.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    for (const rCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Enter ? ", keypad Enter" : ", Return"));
      TFormColor dialog;
      dialog.SetColor(0x80336699u);
      // checked_after starts as true, the failing value, so it passes only if the steps ran and
      // found the box unchecked.
      bool closed = false, palette_asked = false, checked_after = true;
      QWidget* focus_after = nullptr;
      std::vector<QWidget*> reachable;
      const bool applied = run_dialog(dialog, true, [&] {
        dialog.activateWindow();
        // Every control the Tab key reaches has its row.
        for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain())
          if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) && w->isEnabled()) reachable.push_back(w);
        QWidget* target = c.control(dialog);
        target->setFocus(Qt::TabFocusReason);
        // This button opens a second modal dialog inside the key stroke, so its answer has to be
        // ready beforehand.
        if (c.palette_asked) {
          qln_test::answer<QDialog>(
              [&](QDialog& palette) {
                palette_asked = true;
                palette.reject();
              },
              &dialog);
        }
        qln_test::key_stroke(target, key, modifiers);
        // Taken inside the steps, before run_dialog closes whatever is still open.
        closed = !dialog.isVisible();
        focus_after = dialog.focusWidget();
        checked_after = dialog.NotUsed()->isChecked();
      });
      EXPECT_EQ(applied, c.applied);
      // An empty function counts as false, so a row without focus_after expects a closed dialog.
      EXPECT_EQ(closed, !c.focus_after);
      if (c.focus_after) {
        EXPECT_EQ(focus_after, c.focus_after(dialog));
      }
      EXPECT_EQ(palette_asked, c.palette_asked);
      EXPECT_FALSE(checked_after) << "Enter is no click of the check box";
      if (c.applied) {
        EXPECT_EQ(dialog.GetColor(), 0x80336699u);
      }
      std::vector<QWidget*> rows;
      for (const rCase& r : cases) rows.push_back(r.control(dialog));
      for (QWidget* w : reachable) {
        // A part of a row's control (a spin box's line edit) counts as the row.
        bool has_row = false;
        // Climbs from the reached widget towards the dialog and stops below it, since the dialog
        // is the ancestor of every control and is itself no row.
        for (QWidget* up = w; up != nullptr && up != &dialog && !has_row; up = up->parentWidget())
          has_row = std::find(rows.begin(), rows.end(), up) != rows.end();
        EXPECT_TRUE(has_row) << w->metaObject()->className();
      }
      EXPECT_EQ(std::find(reachable.begin(), reachable.end(), dialog.Heading()), reachable.end());
    }
  }
}

// A change in an edit reaches the box, and a pick in the box reaches the edits. The box holds no
// alpha of the edit's, so 0x40 has to survive the pick.
TEST(FormColor, HSVBoxAndEditsFollowEachOther) {
  register_color_icons();
  TFormColor dialog;
  dialog.SetColor(0x40FF0000u);
  run_dialog(dialog, true, [&] {
    dialog.Edit(1)->SetValue(128);  // the box takes the new channels
    // Green follows the edit while red keeps its 255, so the box gets the whole colour and not the
    // changed channel alone.
    EXPECT_EQ(dialog.HSVBox()->Green(), 128);
    EXPECT_EQ(dialog.HSVBox()->Red(), 255);
    // Bottom of the square: value 0, black; the alpha stays.
    dialog.HSVBox()->PickAt(10, dialog.HSVBox()->height() - 1, true);
    EXPECT_EQ(dialog.Edit(0)->Value(), 0);
    EXPECT_EQ(dialog.Edit(1)->Value(), 0);
    EXPECT_EQ(dialog.GetColor(), 0x40000000u);
  });
}

TEST(HSVBox, ConversionsAndColoursKeptAsGiven) {
  struct rCase {
    uint8_t r, g, b;
    double h, s, v;
  } cases[] = {
      {255, 0, 0, 0, 1, 1},      {0, 255, 0, 120, 1, 1},        {0, 0, 255, 240, 1, 1},
      {255, 255, 0, 60, 1, 1},   {128, 128, 128, 0, 0, 128 / 255.0}, {0, 0, 0, 0, 0, 0},
      {255, 0, 128, 329.882, 1, 1},
  };
  // Hue is in degrees, saturation and value run from 0 to 1. For 255, 0, 128 red is the largest
  // and the spread is 255: 60 * (0 - 128) / 255 = -30.118, and 360 more gives 329.882. Grey and
  // black have no hue and report 0.
  for (const rCase& c : cases) {
    const rHSV hsv = hsv_from_rgb(c.r, c.g, c.b);
    // The hue has the wider tolerance because the table rounds it to three decimals.
    EXPECT_NEAR(hsv.h, c.h, 0.01) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_NEAR(hsv.s, c.s, 1e-9);
    EXPECT_NEAR(hsv.v, c.v, 1e-9);
    uint8_t r, g, b;
    // The way back has to give the very same bytes, also for a hue that is no whole number.
    rgb_from_hsv(hsv, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
  THSVBox box;
  int32_t changes = 0;
  // Counts the reports of a change. Colours set from code must cause none, or a box that is given
  // an edit's value would report it back.
  box.OnChange = [&](THSVBox*) { ++changes; };
  box.SetRGB(0, 255, 0);
  box.SetRGB(10, 10, 10);  // grey: the hue shown stays
  // hsv_from_rgb gives hue 0 for a grey, as the table shows, so the 120 here can only be the hue
  // kept from the green before.
  EXPECT_NEAR(box.HSV().h, 120, 1e-9);
  EXPECT_EQ(box.Red(), 10);
  EXPECT_EQ(changes, 0);
}

}  // namespace
