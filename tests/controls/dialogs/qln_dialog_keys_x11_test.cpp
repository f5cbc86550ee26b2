// The windows used as a user uses them on an X display (ctest runs these under Xvfb): keys
// typed and the pointer moved through XTest. Each window is screenshot at the start, after a
// Tab or Enter and with the pointer over a button (controls_keys_*.png in ZEF_SCREENSHOT_DIR,
// else the temporary folder), for a person to look at; the tests check where the focus went,
// that its mark shows on the screen, and what Enter did.
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_heading.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "platform/zef_platform_print.h"
#include "platform/zef_platform_spin_gauge.h"
#include "support/zef_test.h"
#include "support/zef_test_image.h"
#include "tests/controls/qln_test_dialogs.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"

using namespace qln_test;

namespace {

// The part of a screenshot a widget covers.
QImage part_of(const QImage& screen, const QWidget* widget) {
  return screen.copy(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// Keys typed through the X server take a moment to arrive.
bool focus_reaches(const QWidget* widget) {
  return pump_until([widget] { return widget->hasFocus(); }, 3000);
}

bool window_active(QWidget& window) {
  window.activateWindow();
  return pump_until([&window] { return window.isActiveWindow(); }, 3000);
}

const char* const kText =
    "The ~<b>composition~> has changes that are not saved.~(p) Save them now? ~<ct=Blue>Typography: gjpqy~>";

}  // namespace

// Each kind of message box: the default button has a visible focus at once; Tab moves it (the
// mark moves on the screen); keypad Enter or Return press the button that has it.
TEST(OnX11, TheMessageBoxOfEachKindByKeyboardAndMouse) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  const char* const kinds[] = {"warning", "error", "information", "confirmation", "custom"};
  for (uint8_t kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kinds[kind]);
    const std::string name = std::string("controls_keys_box_") + kinds[kind];
    bool walked = false;
    answer<TFormDlg>([&](TFormDlg& box) {
      EXPECT_TRUE(window_active(box));
      EXPECT_TRUE(focus_reaches(box.Button(DLG_YES)));
      pump(300);
      const QImage start = save_window_shot(box, name + "_start.png");
      input.Key("Tab");
      EXPECT_TRUE(focus_reaches(box.Button(DLG_NO)));
      pump(300);
      const QImage tabbed = save_window_shot(box, name + "_tab.png");
      EXPECT_NE(part_of(start, box.Button(DLG_YES)), part_of(tabbed, box.Button(DLG_YES))) << "the mark leaves Yes";
      EXPECT_NE(part_of(start, box.Button(DLG_NO)), part_of(tabbed, box.Button(DLG_NO))) << "and shows on No";
      input.MoveOver(box.Button(DLG_CANCEL));
      pump(400);
      save_window_shot(box, name + "_hover.png");
      walked = true;
      input.Key(kind % 2 == 0 ? "KP_Enter" : "Return");
    });
    const int32_t result = message_box({.kind = kind,
                                        .title = std::string("A ") + kinds[kind] + " box: Typography gjpqy",
                                        .text = kText,
                                        .buttons = DLG_BIT_YES | DLG_BIT_NO | DLG_BIT_CANCEL,
                                        .width = 480,
                                        .height = 220,
                                        .position = 1,
                                        .default_result = DLG_RESULT_YES});
    EXPECT_TRUE(walked);
    EXPECT_EQ(result, DLG_RESULT_NO) << "Enter pressed the focused No";
  }
}

// The info window: the text has the focus (its frame shows), Tab reaches Print and Close,
// keypad Enter on Close closes with 1 and prints nothing.
TEST(OnX11, TheInfoWindowByKeyboardAndMouse) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  int32_t prints = 0;
  TFormInfo::SetPrintOpener([&prints](TFormInfo&) { ++prints; });
  TFormInfo window;
  TFormInfo::SetPrintOpener(nullptr);
  window.SetContent(nullptr, "About the Program",
                    "~{text <fs:pt=14>}~<b>Quellon~> demo~(p) A text with several lines, a "
                    "~<href=\"https://example.test\">link~> in it, and words enough to wrap the line.~(p) "
                    "Typography: gjpqy",
                    false);
  answer<TFormInfo>([&](TFormInfo& shown) {
    EXPECT_TRUE(window_active(shown));
    EXPECT_TRUE(focus_reaches(shown.Control()));
    pump(300);
    const QImage start = save_window_shot(shown, "controls_keys_info_start.png");
    input.Key("Tab");
    EXPECT_TRUE(focus_reaches(shown.PrintButton()));
    pump(300);
    const QImage tabbed = save_window_shot(shown, "controls_keys_info_tab.png");
    EXPECT_NE(part_of(start, shown.Control()), part_of(tabbed, shown.Control())) << "the text's frame goes";
    input.Key("Tab");
    EXPECT_TRUE(focus_reaches(shown.CloseButton()));
    input.MoveOver(shown.CloseButton());
    pump(400);
    save_window_shot(shown, "controls_keys_info_hover.png");
    input.Key("KP_Enter");
  });
  EXPECT_EQ(window.exec(), 1);
  EXPECT_EQ(prints, 0);
}

// The print window: Print has the focus, Tab moves to Close, Return closes with 1 without
// printing; the preview names the PDF file.
TEST(OnX11, ThePrintWindowByKeyboardAndMouse) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  zef_test::TempDir dir;
  const std::string pdf = dir / "walk.pdf";
  TFormInfoPrint window;
  ASSERT_TRUE(window.Scene()->Printer()->SelectPdfFile(pdf));
  window.Control()->UpdatePrinterText();
  window.SetContent(nullptr, "A text to print.~(p) Typography: gjpqy", "Walk", false);
  answer<TFormInfoPrint>([&](TFormInfoPrint& shown) {
    EXPECT_TRUE(window_active(shown));
    EXPECT_TRUE(focus_reaches(shown.PrintButton()));
    pump(400);
    const QImage start = save_window_shot(shown, "controls_keys_print_start.png");
    input.Key("Tab");
    EXPECT_TRUE(focus_reaches(shown.CloseButton()));
    pump(300);
    const QImage tabbed = save_window_shot(shown, "controls_keys_print_tab.png");
    EXPECT_NE(part_of(start, shown.PrintButton()), part_of(tabbed, shown.PrintButton()));
    input.MoveOver(shown.ConfigureButton());
    pump(400);
    save_window_shot(shown, "controls_keys_print_hover.png");
    input.Key("Return");
  });
  EXPECT_EQ(window.exec(), 1);
  EXPECT_EQ(window.Control()->PrinterText().rfind("PDF file " + pdf, 0), 0u) << window.Control()->PrinterText();
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "Close printed nothing";
}

// The colour dialog: Return steps through the edits to the alpha edit; Tab goes on to Apply,
// whose focus shows, and keypad Enter presses it there.
TEST(OnX11, TheColourDialogByKeyboardAndMouse) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  TFormColor dialog;
  dialog.SetColor(0x80FF8000u);
  bool walked = false;
  answer<TFormColor>([&](TFormColor& shown) {
    EXPECT_TRUE(window_active(shown));
    EXPECT_TRUE(focus_reaches(shown.Edit(0)->Edit()));
    pump(300);
    const QImage start = save_window_shot(shown, "controls_keys_color_start.png");
    for (int32_t i = 0; i < 3; ++i) input.Key("Return");
    EXPECT_TRUE(focus_reaches(shown.Edit(3)->Edit()));
    for (int32_t i = 0; i < 6 && QApplication::focusWidget() != shown.ApplyButton(); ++i) {
      input.Key("Tab");
      pump_until([&] { return shown.ApplyButton()->hasFocus(); }, 400);
    }
    EXPECT_TRUE(focus_reaches(shown.ApplyButton()));
    pump(300);
    const QImage entered = save_window_shot(shown, "controls_keys_color_enter.png");
    EXPECT_NE(part_of(start, shown.ApplyButton()), part_of(entered, shown.ApplyButton())) << "Apply shows its focus";
    input.MoveOver(shown.PaletteButton());
    pump(400);
    save_window_shot(shown, "controls_keys_color_hover.png");
    walked = true;
    input.Key("KP_Enter");
  });
  EXPECT_TRUE(dialog.Execute("", true, 300, 300));
  EXPECT_TRUE(walked);
  EXPECT_EQ(dialog.GetColor(), 0x80FF8000u);
}

// A panel of own controls: Tab reaches each one that takes the focus (never the heading, the
// labels, the grey button or the disabled box and colour button) and its mark shows on the
// screen; Return clicks a button, Space toggles a box.
TEST(OnX11, APanelOfOwnControlsByKeyboardAndMouse) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  QWidget panel;
  panel.setWindowTitle(QStringLiteral("Panel"));
  panel.setGeometry(100, 100, 560, 300);
  auto* heading = new TQLNHeading(&panel);
  heading->setGeometry(0, 0, 560, 42);
  heading->SetCaptionText("Buttons, check boxes and labels: gjpqy");
  std::vector<QWidget*> order;
  int32_t clicks = 0;
  // The ball face holds a letter, as the heading's tip does: a word would be cut at its edge.
  const char* const faces[] = {"Round", "Box", "Glass", "Gel", "?"};
  for (int32_t i = 0; i < 6; ++i) {
    auto* button = new TQLNButton(&panel);
    button->setGeometry(10 + (i % 5) * 105, 50 + (i / 5) * 45, 100, 40);
    button->SetButtonType(TButtonType(i % 5));
    button->SetButtonText(i == 5 ? "Grey" : faces[i]);
    if (i == 5) button->SetColorIndex(CLR_GRAY);
    button->SetTabStop(true);  // as the forms switch it on
    button->OnClick = [&clicks](TQLNButton*) { ++clicks; };
    if (i != 5) order.push_back(button);
  }
  std::vector<TQLNCheckBox*> boxes;
  const char* const captions[] = {"Check box", "Disabled box", "Radio one", "Radio two"};
  for (int32_t i = 0; i < 4; ++i) {
    auto* box = new TQLNCheckBox(&panel);
    box->setGeometry(10 + (i % 2) * 150, 145 + (i / 2) * 25, 140, 20);
    box->SetCaption(captions[i]);
    box->SetEnabled(i != 1);
    box->SetIsRadio(i >= 2);
    box->SetChecked(i == 2);
    boxes.push_back(box);
    if (i != 1) order.push_back(box);
  }
  auto* label = new TQLNLabel(&panel);
  label->setGeometry(320, 145, 230, 50);
  label->SetCaption("~}A label with ~<b>bold~> text: gjpqy");
  for (int32_t i = 0; i < 2; ++i) {
    auto* color = new TQLNColorButton(&panel);
    color->setGeometry(10 + i * 160, 200, 150, 40);
    color->SetButtonText(i == 0 ? "Colour" : "Disabled");
    color->SetEnabled(i == 0);
    if (i == 0) order.push_back(color);
  }
  auto* bar = new TQLNToolbar(&panel, 3, 5);
  bar->setGeometry(10, 250, 300, 40);
  for (int32_t i = 0; i < 3; ++i) {
    const uint32_t colour = i == 0 ? 0xFFD04040u : i == 1 ? 0xFF40A040u : 0xFF4060D0u;
    cImage* disc = zef_test::image_of(24, 24, bmf_32BGRA, [colour](int32_t x, int32_t y) {
                     return (x - 12) * (x - 12) + (y - 12) * (y - 12) < 110 ? colour : 0u;
                   }).release();
    EXPECT_NE(bar->AddEntry("Entry " + std::to_string(i + 1), i + 1, disc, true, nullptr, 1, i == 0), nullptr);
  }
  order.push_back(bar);
  panel.show();
  ASSERT_TRUE(window_active(panel));
  order.front()->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(focus_reaches(order.front()));
  pump(300);
  QImage before = save_window_shot(panel, "controls_keys_panel_start.png");
  for (size_t i = 1; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    input.Key("Tab");
    EXPECT_TRUE(focus_reaches(order[i]));
    pump(250);
    const QImage after = save_window_shot(panel, "controls_keys_panel_tab" + std::to_string(i) + ".png");
    EXPECT_NE(part_of(before, order[i]), part_of(after, order[i])) << "the mark shows";
    before = after;
  }
  EXPECT_FALSE(heading->hasFocus());
  EXPECT_FALSE(label->hasFocus());
  // Return on the first button clicks it; Space on the check box toggles it.
  order.front()->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(focus_reaches(order.front()));
  input.Key("Return");
  EXPECT_TRUE(pump_until([&] { return clicks == 1; }, 2000));
  pump(50);
  save_window_shot(panel, "controls_keys_panel_enter.png");
  boxes[0]->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(focus_reaches(boxes[0]));
  input.Key("space");
  EXPECT_TRUE(pump_until([&] { return boxes[0]->Checked(); }, 2000));
  input.MoveOver(order[2]);
  pump(400);
  save_window_shot(panel, "controls_keys_panel_hover.png");
}

// An owner-drawn menu against a window of its own grey: its frame and the submenu's arrow show.
TEST(OnX11, AnOwnerDrawnMenuWithASubmenu) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  QWidget window;
  window.setGeometry(100, 100, 420, 260);
  window.show();
  ASSERT_TRUE(window_active(window));
  cCustomDraw painter(nullptr);
  std::unique_ptr<QStyle> style(menu_style_create(&painter));
  QMenu menu;
  menu.setStyle(style.get());
  menu.addAction("Open Image ...");
  menu.addAction("Save");
  menu.addSeparator();
  QMenu* recent = menu.addMenu("Recent Files");
  recent->setStyle(style.get());
  recent->addAction("first.Screenshot");
  recent->addAction("second.Screenshot");
  menu.addAction("Disabled item")->setEnabled(false);
  menu.addAction("Exit");
  menu.popup(window.mapToGlobal(QPoint(30, 30)));
  ASSERT_TRUE(pump_until([&] { return menu.isVisible(); }));
  const QRect item = menu.actionGeometry(recent->menuAction());
  const QPoint over = menu.mapToGlobal(item.center());
  input.MoveTo(over.x(), over.y());
  ASSERT_TRUE(pump_until([&] { return recent->isVisible(); }, 3000));
  pump(300);
  const QImage screen = save_window_shot(window, "controls_keys_menu.png");
  // The frame: the menu's edge differs from the window's grey beside it.
  const QRect frame = menu.geometry();
  EXPECT_NE(screen.pixel(frame.left(), frame.center().y()), screen.pixel(frame.left() - 3, frame.center().y()));
  input.Key("Escape");
  input.Key("Escape");
  EXPECT_TRUE(pump_until([&] { return !menu.isVisible(); }, 3000));
}
