// The variable and gradient pages on a real display under openbox, each docked in a pane
// 286 pixels wide as the designer docks it, used with the keyboard as a user does: Tab from
// field to field, typing (the button turns orange), Escape (nothing is lost), Enter (applied,
// green), Space on a switch, Enter on "Define Gradient" and Escape in the editor. The
// screenshots (designer_page_*.png in ZEF_SCREENSHOT_DIR) are for a person to look at.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_commons_ui.h"
#include "designer/pages/edit_obj_gradient.h"
#include "designer/pages/edit_obj_var.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins_variable.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tools/dialogs/form_gradient.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "tests/designer/designer_x11.h"

namespace {

using namespace qln_test;

// A window with the edit pane: the page docked in a scroll area 286 pixels wide, coloured
// as the designer colours its pages.
class cPaneWindow {
public:
  explicit cPaneWindow(std::unique_ptr<TEditObjBase> page) {
    window.setWindowTitle("Property Page");
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    pane = new QScrollArea(&window);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setWidgetResizable(true);
    pane->setFixedWidth(286);
    widget_set_background(page.get(), gUIColorPanel);
    page->setMinimumHeight(page->height());
    pane->setWidget(page.release());
    column->addWidget(pane);
    window.resize(286, pane->widget()->minimumHeight() + 10);
    window.move(200, 150);
  }
  ~cPaneWindow() {
    std::unique_ptr<TEditObjBase> page(static_cast<TEditObjBase*>(pane->takeWidget()));
    property_page_close(page);
  }
  template <class T>
  T& Page() const {
    return *static_cast<T*>(pane->widget());
  }

  QWidget window;
  QScrollArea* pane = nullptr;
};

// Tab until the widget has the focus; false when it does not within tries.
bool tab_to(cX11Input& input, const QWidget* widget, int32_t tries = 6) {
  for (int32_t i = 0; i < tries; ++i) {
    if (QApplication::focusWidget() == widget) return true;
    input.Key("Tab");
    pump_until([&] { return QApplication::focusWidget() == widget; }, 300);
  }
  return QApplication::focusWidget() == widget;
}

TEST_F(OnX11, TheVariablePageByTheKeyboard) {
  auto tool = page_test::tool_from("~<#w=2>~<#v=\"w+1\">");
  ASSERT_TRUE(tool);
  auto created = property_page_create(page_test::entry_named(tool->List(), "v"), tool->List(), host);
  ASSERT_TRUE(created);
  host.Attach(*created, *tool, page_test::entry_named(tool->List(), "v"));
  cPaneWindow pane(std::move(created));
  auto& page = pane.Page<TEditObjVar>();
  host.owner = &pane.window;
  ASSERT_TRUE(show_for_input(input, pane.window, *page.VarName().Edit()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == page.VarName().Edit(); }));
  pump(200);
  save_window_shot(pane.window, "designer_page_var_name.png");

  // Tab reaches the value; typing replaces it and marks it pending.
  ASSERT_TRUE(tab_to(input, page.ValY1().Edit()));
  Type("20");
  EXPECT_EQ(page.ValY1().Color(), CLR_ORANGE);
  save_window_shot(pane.window, "designer_page_var_pending.png");
  // Escape loses nothing; Enter applies.
  Press("Escape");
  EXPECT_TRUE(pane.window.isVisible());
  EXPECT_EQ(page.ValY1().Text(), "20");
  EXPECT_EQ(page.ValY1().Color(), CLR_ORANGE);
  EXPECT_EQ(host.Calls(), "");
  Press("Return");
  EXPECT_EQ(page.ValY1().Color(), CLR_GREEN);
  EXPECT_EQ(page.Element()->Value(), 20);
  EXPECT_EQ(host.Calls(), "changed v");
  pump(200);
  save_window_shot(pane.window, "designer_page_var_applied.png");

  // The container option by the keyboard: Tab to the options, the arrow down to it.
  ASSERT_TRUE(tab_to(input, page.OptValue(), 8));
  Press("Down");
  ASSERT_TRUE(page.OptCont()->isChecked());
  EXPECT_TRUE(page.Element()->HoldsConstant());
  EXPECT_FALSE(page.ValY1().Edit()->isEnabled());
  EXPECT_EQ(host.Calls(), "changed v");
  pump(200);
  save_window_shot(pane.window, "designer_page_var_container.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheGradientPageByTheKeyboard) {
  auto tool = page_test::tool_from("~<#w=2>~[gradient <name=sky;kind=RADIAL>]~]");
  ASSERT_TRUE(tool);
  rDrawEntry* entry = page_test::entry_named(tool->List(), "sky");
  rGradient* gradient = gradient_of_entry(entry)->Gradient();
  ASSERT_NE(gradient, nullptr);
  gradient->c1 = 0xFFFFEB3Bu;
  gradient->c2 = 0xFF1A237Eu;
  gradient->DropRenderer();
  auto created = property_page_create(entry, tool->List(), host);
  ASSERT_TRUE(created);
  host.Attach(*created, *tool, entry);
  cPaneWindow pane(std::move(created));
  auto& page = pane.Page<TEditObjGradient>();
  host.owner = &pane.window;
  ASSERT_TRUE(show_for_input(input, pane.window, *page.GrName().Edit()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == page.GrName().Edit(); }));
  pump(200);
  save_window_shot(pane.window, "designer_page_gradient_start.png");

  // "Define Gradient" takes the focus with Tab; Enter opens the editor, Escape cancels it.
  ASSERT_TRUE(tab_to(input, page.DefineButton()));
  pump(200);
  save_window_shot(pane.window, "designer_page_gradient_define_focus.png");
  bool answered = false;
  answer<TFormGradient>([&](TFormGradient& form) {
    pump(400);
    save_window_shot(form, "designer_page_gradient_editor.png");
    input.Key("Escape");
    answered = true;
  });
  input.Key("Return");
  ASSERT_TRUE(pump_until([&] { return answered && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_EQ(gradient_of_entry(entry)->Gradient(), gradient);
  EXPECT_EQ(gradient->c1, 0xFFFFEB3Bu);
  EXPECT_EQ(host.Calls(), "");

  // Space on "Use Gradient Box " opens the box with zeros; a value typed and entered.
  ASSERT_TRUE(pump_until([&] { return pane.window.isActiveWindow(); }));
  ASSERT_TRUE(tab_to(input, page.UseGBox()));
  Press("space");
  ASSERT_TRUE(page.UseGBox()->isChecked());
  EXPECT_FALSE(page.PanelGBox()->isHidden());
  EXPECT_EQ(host.Calls(), "changed sky");
  TPageValueField* width = page.ValueField("valX2");
  ASSERT_NE(width, nullptr);
  ASSERT_TRUE(tab_to(input, width->Edit()));
  Type("80");
  EXPECT_EQ(width->Color(), CLR_ORANGE);
  pump(200);
  save_window_shot(pane.window, "designer_page_gradient_box_pending.png");
  Press("Return");
  EXPECT_EQ(width->Color(), CLR_GREEN);
  EXPECT_EQ(gradient_of_entry(entry)->DX(), 80);
  EXPECT_EQ(host.Calls(), "changed sky");
  pump(200);
  save_window_shot(pane.window, "designer_page_gradient_box.png");
  EXPECT_EQ(tool->depth, 0);
}

}  // namespace
