/*
 * Works the font panel through its own controls in a shown pop-up and checks the record and
 * handler behind them. Bold, italic and a confirmed size reach the attached record at once, while
 * text merely typed into the size box is stored only by the panel's own close. Closing the pop-up
 * ends the attachment, so one panel can serve several records in turn.
 */
#include "controls/widgets/qln_form_panel_font.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

#include "tests/controls/qln_test_scenes.h"

using namespace qln_test;

namespace {

// The text typed into the size box, not yet confirmed.
void type_size(TFormPanelFont& panel, const char* text) {
  // A failed ASSERT returns from this helper alone; the calling test goes on with the failure
  // recorded.
  QLineEdit* edit = panel.SizeBox()->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromLatin1(text));
}

}  // namespace

TEST(FontPanelWindow, ChangesReachTheCallersRecordAndHandler) {
  TFormPanelFont panel;
  QWidget host;
  host.resize(200, 40);
  host.show();
  // Neither bold (1) nor italic (2) is set in 0xA4; the other bits must survive each toggle below.
  rFontState state{"DejaVu Sans", 12, 0xA4};
  int32_t calls = 0;
  panel.AttachFont(&state, false, [&](TFormPanelFont* sender) {
    EXPECT_EQ(sender, &panel);
    ++calls;
  });
  panel.PopupBelow(&host);
  ASSERT_TRUE(pump_until([&] { return panel.IsShown(); }));
  // The controls show the record.
  EXPECT_EQ(panel.SizeBox()->value(), 12);
  EXPECT_FALSE(panel.BoldAction()->isChecked());
  EXPECT_EQ(calls, 0);

  panel.BoldAction()->trigger();
  EXPECT_EQ(state.style, 0xA5);
  EXPECT_TRUE(panel.BoldAction()->isChecked());
  panel.BoldAction()->trigger();
  EXPECT_EQ(state.style, 0xA4);
  EXPECT_FALSE(panel.BoldAction()->isChecked());
  panel.ItalicAction()->trigger();
  EXPECT_EQ(state.style, 0xA6);
  panel.SizeBox()->setValue(20);
  EXPECT_EQ(state.size, 20);
  // Two bold toggles, one italic and one size change.
  EXPECT_EQ(calls, 4);

  // Typed but not confirmed: "Close" stores it, clamped, and the panel detaches and closes.
  type_size(panel, "150");
  panel.CloseAction()->trigger();
  EXPECT_EQ(state.size, 99);
  EXPECT_FALSE(panel.Attached());
  EXPECT_TRUE(pump_until([&] { return !panel.IsShown(); }));
  // Storing the typed size on closing adds no call in this mode.
  EXPECT_EQ(calls, 4);
  // Unbound, the panel changes nothing.
  panel.BoldAction()->trigger();
  EXPECT_EQ(state.style, 0xA6);
}

TEST(FontPanelWindow, NotifyOnCloseCallsOnceWhenThePopUpCloses) {
  TFormPanelFont panel;
  QWidget host;
  host.resize(200, 40);
  host.show();
  struct rCase {
    const char* typed;
    int32_t size;
    bool by_close;  // "Close", else the pop-up is closed from outside
  };
  for (const rCase c : {rCase{"abc", 12, false}, rCase{"abc", 1, true}, rCase{"7", 7, true}}) {
    SCOPED_TRACE(c.typed);
    // The record lasts one round but the panel outlives it, so the panel must have let go of it by
    // the round's end.
    rFontState state{"DejaVu Sans", 12, 0};
    int32_t calls = 0;
    panel.AttachFont(&state, true, [&](TFormPanelFont*) { ++calls; });
    panel.PopupBelow(&host);
    ASSERT_TRUE(pump_until([&] { return panel.IsShown(); }));
    panel.ItalicAction()->trigger();
    EXPECT_EQ(state.style, 2);  // written at once
    EXPECT_EQ(calls, 0);
    type_size(panel, c.typed);
    if (c.by_close) {
      panel.closePopupClick();
    } else {
      panel.HostPopup()->close();  // a click outside
    }
    EXPECT_TRUE(pump_until([&] { return !panel.IsShown(); }));
    EXPECT_EQ(calls, 1);
    // Closed from outside, the typed "abc" is dropped and 12 stays; through the panel's own close
    // it becomes 1.
    EXPECT_EQ(state.size, c.size);
    EXPECT_FALSE(panel.Attached());
  }
}
