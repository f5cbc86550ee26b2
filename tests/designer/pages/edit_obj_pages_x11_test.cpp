// The property pages on a real display under openbox, each docked in a pane 286 pixels wide
// as the designer docks it, used with the keyboard as a user does: Tab from field to field,
// typing (the button turns orange), Escape (nothing is lost), Enter (applied, green), Space
// on a switch, the arrows on options, Enter on "Define Gradient" and Escape in the editor;
// the "Value Animation" dialog in path mode; the path page, its "SVG Path" dialog and the
// matrix page with the mouse too: rows clicked and walked with the arrows, the toolbar's
// buttons and menus, a right click for "Insert Before This", and the dialog filled, refused
// and accepted; the style commands' pages: a palette colour clicked and the colour
// window opened, options and lists stepped with the arrows, a gradient name typed and
// picked, a dash pattern typed; the string page with its locale and link, the SVG and image
// pages by mouse and keyboard, and the crop dialog's handles dragged. The screenshots
// (designer_page_*.png, designer_anim_def_*.png, designer_svg_path_*.png,
// designer_href_def_*.png and designer_crop_*.png in ZEF_SCREENSHOT_DIR) are for a person to
// look at.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_color.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons_ui.h"
#include "designer/pages/edit_obj_arrows.h"
#include "designer/pages/edit_obj_circle.h"
#include "designer/pages/edit_obj_color.h"
#include "designer/pages/edit_obj_dash.h"
#include "designer/pages/edit_obj_dval.h"
#include "designer/pages/edit_obj_embedd.h"
#include "designer/pages/edit_obj_endp.h"
#include "designer/pages/edit_obj_font.h"
#include "designer/pages/edit_obj_gradient.h"
#include "designer/pages/edit_obj_gref.h"
#include "designer/pages/edit_obj_image.h"
#include "designer/pages/edit_obj_maco.h"
#include "designer/pages/edit_obj_matrix.h"
#include "designer/pages/edit_obj_number.h"
#include "designer/pages/edit_obj_origin.h"
#include "designer/pages/edit_obj_path.h"
#include "designer/pages/edit_obj_rect.h"
#include "designer/pages/edit_obj_rule.h"
#include "designer/pages/edit_obj_shadow.h"
#include "designer/pages/edit_obj_shapemerge.h"
#include "designer/pages/edit_obj_svg.h"
#include "designer/pages/edit_obj_tal.h"
#include "designer/pages/edit_obj_text.h"
#include "designer/pages/edit_obj_var.h"
#include "designer/pages/edit_object_bbox.h"
#include "designer/pages/edit_object_digits.h"
#include "designer/pages/edit_object_router.h"
#include "designer/pages/edit_object_text.h"
#include "designer/pages/edit_object_xymask.h"
#include "designer/pages/form_anim_def.h"
#include "designer/pages/form_edit_crop.h"
#include "designer/pages/form_href_def.h"
#include "designer/pages/form_svg_path_text.h"
#include "designer/pages/property_pages.h"
#include "designer/window/com_designer_startup.h"
#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_font.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_pen.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins_variable.h"
#include "framework/render/context/zef_composition.h"
#include "framework/render/context/zef_graphics_state.h"
#include "framework/render/text/zef_font.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/designer/pages/com_entry_list_probe.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/designer/pages/com_style_page_fixture.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tools/dialogs/form_gradient.h"
#include "tools/kit/com_color_grid.h"
// Last: its X11 headers define macros (None, KeyPress ...) that the headers above use as names.
#include "designer/window/form_pin_popup.h"
#include "tests/designer/designer_x11.h"

namespace {

using namespace qln_test;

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

// "4,5" typed into the pen width where the locale writes a decimal point: refused, the field
// marked red with a tool tip of what it takes, the width kept; then 4.5 is taken. The
// screenshots (designer_page_width_refused.png, _taken.png) are for a person to look at.
TEST_F(OnX11, ThePenWidthRefusesACommaItDoesNotRead) {
  auto tool = page_test::tool_from("~<penwidth=2;name=me>");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjDVal>(holder, *tool, "me", [](TEditObjDVal& p) -> QWidget* { return p.Row().Spin(); });
  cPaneWindow& pane = *holder.pane;
  QDoubleSpinBox* spin = page.Row().Spin();
  spin->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  page.Row().Show();
  const QColor plain = spin->palette().color(QPalette::Base);
  input.Chord({"Control_L", "a"});
  TypeText("4,5");
  Press("Return");
  EXPECT_EQ(*page.Value(), 2) << "not 45, and nothing else either";
  EXPECT_NE(spin->palette().color(QPalette::Base), plain);
  EXPECT_TRUE(spin->toolTip().contains("as 4.5")) << spin->toolTip().toStdString();
  EXPECT_TRUE(pump_until([] { return QToolTip::isVisible(); }, 1000)) << "the tool tip shows at once";
  pump(200);
  save_window_shot(pane.window, "designer_page_width_refused.png");
  input.Chord({"Control_L", "a"});
  TypeText("4.5");
  Press("Return");
  EXPECT_EQ(*page.Value(), 4.5);
  EXPECT_EQ(spin->palette().color(QPalette::Base), plain);
  pump(200);
  save_window_shot(pane.window, "designer_page_width_taken.png");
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

// A page's first field, where Dock clicks into it.
QWidget* first_field(TEditObjBase& page) { return page.ValueFields().front()->Edit(); }

TEST_F(OnX11, TheCirclePageWithItsPartialPanel) {
  auto tool = page_test::tool_from("~<#w=40>~{draw_circle <entry;name=c;x=125;y=100;r=40>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjCircle>(holder, *tool, "c", first_field);
  rObjCircle& circle = *page.Element();
  // Tab runs the fields and switches as they stand; the radius typed and entered.
  ASSERT_TRUE(TabThrough({page.ValueField("valY")->Edit(), page.ValueField("valCR")->Edit(),
                          page.ValueField("valR")->Edit()}));
  Type("50");
  EXPECT_EQ(page.ValueField("valR")->Color(), CLR_ORANGE);
  Press("Return");
  EXPECT_EQ(circle.R(), 50);
  EXPECT_EQ(host.Calls(), "changed c");
  // Space on the ellipse switch: rh takes the radius, selected and focused for typing.
  ASSERT_TRUE(TabThrough({page.IsEll()}));
  Press("space");
  ASSERT_TRUE(page.IsEll()->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), page.ValueField("valRH")->Edit());
  EXPECT_EQ(page.ValueField("valRH")->Text(), "50");
  Type("30");
  Press("Return");
  EXPECT_EQ(circle.RY(), 30);
  EXPECT_EQ(host.Calls(), "changed c; changed c");
  // Space on the partial switch opens the group with 0 and 90; the arrow picks "Pie".
  ASSERT_TRUE(TabThrough({page.UsePartial()}));
  Press("space");
  ASSERT_FALSE(page.PartPanel()->isHidden());
  EXPECT_EQ(page.ValueField("valStart")->Text(), "0");
  EXPECT_EQ(page.ValueField("valSweep")->Text(), "90");
  ASSERT_TRUE(TabThrough({page.PartOption(0)}));
  Press("Right");
  EXPECT_TRUE(page.PartOption(1)->isChecked());
  EXPECT_EQ(circle.partial_kind, 1);
  ASSERT_TRUE(TabThrough({page.ValueField("valStart")->Edit(), page.ValueField("valSweep")->Edit()}));
  Type("270");
  Press("Return");
  EXPECT_EQ(circle.Sweep(), 270);
  EXPECT_EQ(host.Calls(), "changed c; changed c; changed c");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_circle_partial.png");
  EXPECT_EQ(tool->depth, 0);
}

// The push buttons of a page show the focus frame once Tab brings the focus to them, on the
// page's own colours; a button without the focus shows none.
TEST_F(OnX11, ThePushButtonsOfAPageShowTheFocusAfterTab) {
  auto tool = page_test::tool_from("~{embedded <entry;name=me;filename=\"old.txt\";_discrd=no;_isencr=no>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjEmbedd>(holder, *tool, "me", [](TEditObjEmbedd& page) -> QWidget* { return page.EmbName().Edit(); });
  const auto look = [](const QWidget& button) {
    pump(150);
    return grab_widget_on_screen(button);
  };
  EXPECT_FALSE(shows_focus_frame(look(*page.BtnLoad())));
  const QImage cipher_unfocused = look(*page.BtEncr());
  EXPECT_FALSE(shows_focus_frame(cipher_unfocused));
  ASSERT_TRUE(TabThrough({page.BtnLoad()}));
  EXPECT_TRUE(shows_focus_frame(look(*page.BtnLoad())));
  ASSERT_TRUE(TabThrough({page.DiscAfter(), page.EncPsw(), page.BtEncr()}));
  EXPECT_FALSE(shows_focus_frame(look(*page.BtnLoad())));
  const QImage cipher_focused = look(*page.BtEncr());
  EXPECT_NE(cipher_focused, cipher_unfocused);
  EXPECT_TRUE(shows_focus_frame(cipher_focused));
  save_window_shot(holder.pane->window, "designer_page_embedded_cipher_focus.png");
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(tool->depth, 0);
}

// A page's check boxes and radio buttons show the same frame round their box and caption
// once Tab brings the focus to them, whole inside the control; one without the focus shows
// none.
TEST_F(OnX11, TheSwitchesOfAPageShowTheFocusAfterTab) {
  auto tool = page_test::tool_from("~<#w=40>~{draw_circle <entry;name=c;x=125;y=100;r=40>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjCircle>(holder, *tool, "c", first_field);
  EXPECT_TRUE(focus_frame_box(settled_look(*page.IsEll())).isNull());
  ASSERT_TRUE(TabThrough({page.ValueField("valY")->Edit(), page.ValueField("valCR")->Edit(),
                          page.ValueField("valR")->Edit(), page.IsEll()}));
  EXPECT_TRUE(frames_its_ink(settled_look(*page.IsEll()))) << "the ellipse switch";
  ASSERT_TRUE(tab_to(input, page.UsePartial(), 8));
  EXPECT_TRUE(focus_frame_box(settled_look(*page.IsEll())).isNull());
  Press("space");
  ASSERT_FALSE(page.PartPanel()->isHidden());
  EXPECT_TRUE(focus_frame_box(settled_look(*page.PartOption(0))).isNull());
  ASSERT_TRUE(TabThrough({page.PartOption(0)}));
  EXPECT_TRUE(frames_its_ink(settled_look(*page.PartOption(0)))) << "the first option";
  save_window_shot(holder.pane->window, "designer_page_circle_option_focus.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheRectanglePageWithIndividualCorners) {
  auto tool = page_test::tool_from("~{draw_rectangle <entry;name=r;x=10;y=20;dx=80;dy=40;cr=5>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjRect>(holder, *tool, "r", first_field);
  ASSERT_TRUE(TabThrough({page.ValueField("valY1")->Edit(), page.ValueField("valX2")->Edit(),
                          page.ValueField("valY2")->Edit(), page.ValueField("valAn")->Edit(),
                          page.ValueField("valCR")->Edit(), page.IndCR()}));
  Press("space");
  ASSERT_FALSE(page.IndPanel()->isHidden());
  EXPECT_FALSE(page.ValueField("valCR")->Edit()->isEnabled());
  EXPECT_EQ(host.Calls(), "changed r");
  // Tab runs the eight corners; the last one typed and entered.
  for (uint8_t corner = 0; corner < 8; ++corner) ASSERT_TRUE(TabThrough({page.Corner(corner).Edit()})) << int(corner);
  Type("6");
  Press("Return");
  EXPECT_EQ(page.Element()->Corner(CORNER_YBR), 6);
  EXPECT_EQ(host.Calls(), "changed r");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_rect_corners.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheOriginPageMadeCustom) {
  auto tool = page_test::tool_from("~{origin <name=o;kind=DEFAULT>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjOrigin>(holder, *tool, "o", [](TEditObjOrigin& page) -> QWidget* { return page.Option(ORIGIN_DEFAULT); });
  // The arrows move through the kinds; "Custom" shows its point.
  Press("Down");
  Press("Down");
  ASSERT_TRUE(page.Option(ORIGIN_CUSTOM)->isChecked());
  EXPECT_FALSE(page.PanelCustom()->isHidden());
  EXPECT_EQ(page.Element()->kind, ORIGIN_CUSTOM);
  EXPECT_EQ(host.Calls(), "changed o; changed o");
  ASSERT_TRUE(TabThrough({page.ValueField("valX1")->Edit()}));
  Type("15");
  Press("Return");
  ASSERT_TRUE(TabThrough({page.ValueField("valY1")->Edit()}));
  Type("25");
  Press("Return");
  EXPECT_EQ(page.Element()->box.Get(PLACE_X), 15);
  EXPECT_EQ(page.Element()->box.Get(PLACE_Y), 25);
  EXPECT_EQ(host.Calls(), "changed o; changed o");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_origin_custom.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheEndPointPageByTheKeyboard) {
  auto tool = page_test::tool_from("~<#px=0>~<#py=0>~<#t:text=\"a\">~{endpoint <name=ep;x=10;y=20;angle=30;dist=50>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjEndP>(holder, *tool, "ep", first_field);
  ASSERT_TRUE(TabThrough({page.ValueField("valY")->Edit(), page.ValueField("valAngle")->Edit()}));
  Type("90");
  Press("Return");
  EXPECT_FALSE(page.Element()->Computed());
  EXPECT_EQ(host.Calls(), "changed ep");
  ASSERT_TRUE(TabThrough({page.ValueField("valDist")->Edit(), page.ValRX().Combo()}));
  // A text variable is no result: the field ends empty and gray.
  Type("t");
  EXPECT_EQ(page.ValRX().Color(), CLR_ORANGE);
  Press("Return");
  EXPECT_EQ(page.ValRX().Text(), "");
  EXPECT_EQ(page.ValRX().Color(), CLR_GRAY);
  EXPECT_EQ(host.Calls(), "");
  Type("px");
  Press("Return");
  EXPECT_EQ(page.ValRX().Color(), CLR_GREEN);
  ASSERT_TRUE(TabThrough({page.ValRY().Combo()}));
  Type("py");
  Press("Return");
  EXPECT_EQ(page.ValRY().Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed ep; changed ep");
  ASSERT_TRUE(page.Element()->Compute());
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_endpoint.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheAnimationDialogInPathMode) {
  cAnimation animation;
  animation.used = 1;
  animation.kind = ANIM_PATH;
  animation.path = "wave ";
  QWidget owner;
  owner.setWindowTitle("Owner");
  owner.resize(300, 200);
  owner.move(100, 100);
  owner.show();
  TFormAnimDef dialog(&owner, 400, 120, &animation, {"Path_1", "WAVE"});
  // Shown, the dialog's first control has the focus: the use switch, on.
  ASSERT_TRUE(show_for_input(input, dialog, *dialog.UseAnim()));
  ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == dialog.UseAnim(); }));
  ASSERT_TRUE(dialog.UseAnim()->isChecked());
  EXPECT_EQ(dialog.ValPath()->currentIndex(), 1);
  EXPECT_FALSE(dialog.ValMin()->isEnabled());
  // Tab runs the path rows and the common options (entering each group of options at its
  // first, as Qt does); Enter in the speed commits it only.
  ASSERT_TRUE(TabThrough({dialog.OptLinear(), dialog.ValPath(), dialog.OptX(), dialog.ValSpeed()}));
  input.Type("2.5");
  input.Sync();
  pump(150);
  Press("Return");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_DOUBLE_EQ(dialog.Working().koef, 2.5);
  ASSERT_TRUE(TabThrough({dialog.OptLoop(), dialog.OptForth(), dialog.BtnApply()}));
  pump(200);
  save_window_shot(dialog, "designer_anim_def_path.png");
  // The frame keeps 10 and 35 pixels inside the screen's right and bottom edges.
  const QRect frame = dialog.frameGeometry();
  const QRect screen = dialog.screen()->geometry();
  EXPECT_LE(frame.right() + 1, screen.right() + 1 - 10);
  EXPECT_LE(frame.bottom() + 1, screen.bottom() + 1 - 35);
  // Escape: nothing of it reaches the animation.
  Press("Escape");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(animation.koef, 1.0);
}

// ---- the style commands' pages ----

// The first entry of the kind, named so that Dock finds it (style commands are often unnamed).
rDrawEntry* named_entry_of_kind(page_test::cCountingTool& tool, uint8_t kind, const char* name) {
  rDrawEntry* entry = page_test::entry_of_kind(tool.List(), kind);
  if (entry) entry->name = name;
  return entry;
}

TEST_F(OnX11, TheColourPageWithATranslucentColour) {
  register_color_icons();
  auto tool = page_test::tool_from("~<fillcolor=[0,0,255,128];name=fill>");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjColor>(holder, *tool, "fill", [](TEditObjColor& p) -> QWidget* { return p.ClName().Edit(); });
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_color_translucent.png");
  // The palette's red with the mouse: the colour takes it and keeps its alpha.
  cColorPaletteGrid* grid = page.QuickColor();
  ASSERT_TRUE(point_at(input, *grid, grid->mapToGlobal(QPoint(4 + 7, 4 + 2 * 16 + 7))));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return *page.Element() == 0x80FF0000u; }));
  EXPECT_EQ(host.Calls(), "changed fill");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_color_picked.png");
  // Tab reaches "Color Mixer"; Enter opens the colour window and Escape closes it unchanged.
  ASSERT_TRUE(tab_to(input, page.MixerButton()));
  pump(100);
  save_window_shot(holder.pane->window, "designer_page_color_mixer_focus.png");
  bool answered = false;
  answer<TFormColor>([&](TFormColor& form) {
    pump(400);
    save_window_shot(form, "designer_page_color_mixer.png");
    EXPECT_EQ(form.GetColor(), 0x80FF0000u);
    input.Key("Escape");
    answered = true;
  });
  input.Key("Return");
  ASSERT_TRUE(pump_until([&] { return answered && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_EQ(*page.Element(), 0x80FF0000u);
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheTextModePageInFullMode) {
  auto tool = page_test::tool_from("~<textmode=[FLAT,LETTER];name=tm>");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjRule>(holder, *tool, "tm", [](TEditObjRule& p) -> QWidget* { return p.EmbName().Edit(); });
  EXPECT_FALSE(page.Option(3)->isEnabled());
  // Tab enters the mode's options; the arrow chooses "Pen and Fill", which offers the placement.
  ASSERT_TRUE(tab_to(input, page.Option(0)));
  Press("Down");
  ASSERT_TRUE(page.Option(1)->isChecked());
  EXPECT_EQ(page.Element()[0], 1);
  EXPECT_TRUE(page.Option(3)->isEnabled());
  EXPECT_EQ(host.Calls(), "changed tm");
  // Tab goes on to the placement; the arrow chooses "Just over Rendered Text".
  ASSERT_TRUE(tab_to(input, page.Option(3)));
  Press("Down");
  ASSERT_TRUE(page.Option(4)->isChecked());
  EXPECT_EQ(page.Element()[1], 1);
  EXPECT_EQ(host.Calls(), "changed tm");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_textmode_full.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheJoinPageByTheMouse) {
  auto tool = page_test::tool_from("~<penjoin=MITER;name=pj>");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjRule>(holder, *tool, "pj", [](TEditObjRule& p) -> QWidget* { return p.EmbName().Edit(); });
  EXPECT_FALSE(page.LbGrad()->isVisible());
  QRadioButton* round = page.Option(1);
  ASSERT_TRUE(point_at(input, *round, round->mapToGlobal(QPoint(8, round->height() / 2))));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return page.Element()[0] == 1; }));
  EXPECT_TRUE(round->isChecked());
  EXPECT_EQ(host.Calls(), "changed pj");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_join_round.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheGradientReferenceTypedAndPicked) {
  auto tool = page_test::tool_from("~[gradient <name=sky;kind=RADIAL>]~]~[gradient <name=sea>]~]~<fillgradient=\"sky\">");
  ASSERT_TRUE(tool);
  rGradient* sky = gradient_of_entry(page_test::entry_named(tool->List(), "sky"))->Gradient();
  rGradient* sea = gradient_of_entry(page_test::entry_named(tool->List(), "sea"))->Gradient();
  sky->c1 = 0xFFFFEB3Bu;
  sky->c2 = 0xFF1A237Eu;
  sea->c1 = 0xFF80DEEAu;
  sea->c2 = 0xFF006064u;
  sky->DropRenderer();
  sea->DropRenderer();
  ASSERT_TRUE(named_entry_of_kind(*tool, DK_FILL_GRADIENT, "fg"));
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjGRef>(holder, *tool, "fg", [](TEditObjGRef& p) -> QWidget* { return p.EditRef().Combo(); });
  EXPECT_EQ(page.EditRef().Color(), CLR_GREEN);
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_gref_resolved.png");
  // Typed: orange until Enter applies it, green.
  input.Chord({"Control_L", "a"});
  Type("sea");
  EXPECT_EQ(page.EditRef().Color(), CLR_ORANGE);
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_gref_typing.png");
  Press("Return");
  EXPECT_EQ(page.EditRef().Color(), CLR_GREEN);
  EXPECT_EQ(page.Element()->Target()->name, "sea");
  EXPECT_EQ(host.Calls(), "changed fg");
  // Picked from the opened list with the arrow and Enter: green at once, never orange.
  Press("F4");
  ASSERT_TRUE(pump_until([&] { return page.EditRef().Combo()->view()->isVisible(); }));
  Press("Up");
  Press("Return");
  ASSERT_TRUE(pump_until([&] { return page.Element()->Target()->name == "sky"; }));
  EXPECT_EQ(page.EditRef().Color(), CLR_GREEN);
  EXPECT_TRUE(page.EditRef().Picked());
  EXPECT_EQ(host.Calls(), "changed fg");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_gref_picked.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheAlignmentPageByTheArrows) {
  auto tool = page_test::tool_from("~<textalign=[LEFT,TOP]>");
  ASSERT_TRUE(tool);
  ASSERT_TRUE(named_entry_of_kind(*tool, DK_TEXT_ALIGN, "ta"));
  cPageWindowHolder holder;
  auto& page =
      Dock<TEditObjTextAlign>(holder, *tool, "ta", [](TEditObjTextAlign& p) -> QWidget* { return p.Vertical(0); });
  // The click on the option ticked already changed nothing.
  EXPECT_EQ(host.Calls(), "");
  Press("Down");
  EXPECT_TRUE(page.Vertical(1)->isChecked());
  EXPECT_EQ(page.Element()[1], ALIGN_CENTER);
  ASSERT_TRUE(tab_to(input, page.Horizontal(0)));
  Press("Down");
  EXPECT_TRUE(page.Horizontal(1)->isChecked());
  EXPECT_EQ(page.Element()[0], ALIGN_CENTER);
  EXPECT_EQ(host.Calls(), "changed ta; changed ta");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_align.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheDashPageByTheKeyboard) {
  auto tool = page_test::tool_from("~{pendash <name=d;dash=\"6-3\">}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjDash>(holder, *tool, "d", first_field);
  EXPECT_EQ(page.ValY1().Text(), "0");
  input.Chord({"Control_L", "a"});
  input.Type("8-4-2-4");
  input.Sync();
  pump(150);
  EXPECT_EQ(page.ValX1().Color(), CLR_ORANGE);
  Press("Return");
  EXPECT_EQ(page.ValX1().Color(), CLR_GREEN);
  EXPECT_EQ(page.Element()->Dashes().Count(), 2);
  EXPECT_EQ(host.Calls(), "changed d");
  ASSERT_TRUE(tab_to(input, page.ValY1().Edit()));
  input.Chord({"Control_L", "a"});
  Type("3");
  Press("Return");
  EXPECT_EQ(page.Element()->Start(), 3);
  EXPECT_EQ(host.Calls(), "changed d");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_dash.png");
  ASSERT_TRUE(tab_to(input, page.ValX1().Edit()));
  input.Chord({"Control_L", "a"});
  input.Type("4-x");
  input.Sync();
  pump(150);
  Press("Return");
  EXPECT_EQ(page.ValX1().Color(), CLR_RED);
  EXPECT_EQ(page.Element()->Dashes().Count(), 0);
  EXPECT_EQ(host.Calls(), "changed d");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_dash_invalid.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheCompositionPageSteppedWithTheArrows) {
  auto tool = page_test::tool_from("~<mastercomposition=XOR>");
  ASSERT_TRUE(tool);
  ASSERT_TRUE(named_entry_of_kind(*tool, DK_MASTER_COMPOSITION, "mc"));
  rDrawEntry* entry = page_test::entry_named(tool->List(), "mc");
  auto created = property_page_create(entry, tool->List(), host);
  ASSERT_TRUE(created);
  host.Attach(*created, *tool, entry);
  cPaneWindow pane(std::move(created));
  auto& page = pane.Page<TEditObjMaCo>();
  host.owner = &pane.window;
  // The list is the page's one control: it has the focus from the start (a click would open it).
  ASSERT_TRUE(show_for_input(input, pane.window, *page.BlendMode()));
  ASSERT_TRUE(tab_to(input, page.BlendMode()));
  EXPECT_EQ(page.BlendMode()->currentIndex(), COMPOSITION_XOR);
  // Three steps down to "Multiply": each shows at once, the element waits for the pause.
  for (int32_t step = 0; step < 3; ++step) {
    input.Key("Down");
    input.Sync();
    pump(60);
  }
  EXPECT_EQ(page.BlendMode()->currentText().toStdString(), "Multiply");
  EXPECT_EQ(page.Element()[0], COMPOSITION_XOR);
  ASSERT_TRUE(pump_until([&] { return page.Element()[0] == COMPOSITION_MULTIPLY; }, 2000));
  pump(400);
  EXPECT_EQ(host.Calls(), "changed mc");
  save_window_shot(pane.window, "designer_page_maco_multiply.png");
}

// ---- the string, SVG and image pages, the link and crop dialogs ----

// The global point of a control point of the widget.
zef_journey::rJourneyPoint global_point(const QWidget* widget, QPointF at) {
  const QPoint global = widget->mapToGlobal(at.toPoint());
  return {global.x(), global.y()};
}

TEST_F(OnX11, TheStringPageWithLocaleAndLink) {
  auto tool = page_test::tool_from("~[draw_string <entry;name=me;x=10;y=20;angle=0;text=\"Hello\">]~]");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjText>(holder, *tool, "me", [](TEditObjText& p) { return p.ValText().Edit(); });
  // Typed over the whole text and entered: stored and told.
  input.Chord({"Control_L", "a"});
  input.Type("Hallo");
  input.Sync();
  pump(150);
  EXPECT_EQ(page.ValText().Color(), CLR_ORANGE);
  Press("Return");
  EXPECT_EQ(string_of_entry(page_test::entry_named(tool->List(), "me"))->text, "Hallo");
  EXPECT_EQ(host.Calls(), "changed me");
  // Tab to the locale list (leaving the text tells again); the arrow down picks the next
  // item ("No Encoding").
  ASSERT_TRUE(tab_to(input, page.TextLocale()));
  Press("Down");
  EXPECT_EQ(page.TextLocale()->currentIndex(), 1);
  EXPECT_EQ(host.Calls(), "changed me; changed me");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_string_locale.png");

  // The text's button opens "Text Hyperlink": the switch by Space, the target typed, Tab to
  // "Apply" and Enter on it.
  bool answered = false;
  answer<TFormHRefDef>([&](TFormHRefDef& dialog) {
    pump_until([&] { return dialog.isActiveWindow(); });
    pump(300);
    save_window_shot(dialog, "designer_href_def_open.png");
    if (QApplication::focusWidget() != dialog.UseHRef()) tab_to(input, dialog.UseHRef());
    Press("space");
    tab_to(input, dialog.HRef());
    input.Type("https://example.org/");
    input.Sync();
    pump(150);
    // Enter in the edit does not close the dialog.
    Press("Return");
    EXPECT_TRUE(dialog.isVisible());
    tab_to(input, dialog.BtnApply());
    pump(200);
    save_window_shot(dialog, "designer_href_def_filled.png");
    Press("Return");
    answered = true;
  });
  ASSERT_TRUE(point_at(input, *page.ValText().Button()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return answered && !QApplication::activeModalWidget(); }, 10000));
  rObjString* string = string_of_entry(page_test::entry_named(tool->List(), "me"));
  EXPECT_EQ(string->use_href, 1);
  EXPECT_EQ(string->href, "https://example.org/");
  EXPECT_EQ(page.ValText().Color(), CLR_BLUE);
  EXPECT_EQ(host.Calls(), "changed -");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_string_linked.png");

  // Escape in the dialog keeps the link.
  answered = false;
  answer<TFormHRefDef>([&](TFormHRefDef& dialog) {
    pump_until([&] { return dialog.isActiveWindow(); });
    Press("Escape");
    answered = true;
  });
  ASSERT_TRUE(point_at(input, *page.ValText().Button()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return answered && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_EQ(string->href, "https://example.org/");
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheSvgPageLoadsAndPlacesByAMatrix) {
  auto tool = page_test::tool_from(
      "~[matrix <entry;name=\"turn\">]~{rotate <angle=45>}~]"
      "~[draw_svg <entry;name=me;x=10;y=10;width=50;height=10;angle=0;usetransf=no>]~]");
  ASSERT_TRUE(tool);
  host.chosen_file = dir / "wide.svg";
  std::ofstream(host.chosen_file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                                     "<rect width=\"200\" height=\"100\" fill=\"#3060c0\"/></svg>";
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjSVG>(holder, *tool, "me", [](TEditObjSVG& p) { return p.SvgName().Edit(); });
  rObjSVG* svg = svg_of_entry(page_test::entry_named(tool->List(), "me"));
  save_window_shot(holder.pane->window, "designer_page_svg_start.png");
  // "Load" and "Proportional" by the mouse.
  ASSERT_TRUE(point_at(input, *page.BtnLoad()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return svg->Image() != nullptr; }));
  ASSERT_TRUE(point_at(input, *page.BtnProportional()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return svg->Height() == 25; }));
  EXPECT_EQ(host.Calls(), "ask Load SVG; wait     Loading SVG ... ; changed me; changed me");
  // "Use Transformations " by Tab and Space: the matrix list shows.
  ASSERT_TRUE(tab_to(input, page.IndCR(), 12));
  Press("space");
  EXPECT_TRUE(page.IndPanel()->isVisible());
  EXPECT_EQ(host.Calls(), "changed me");
  ASSERT_TRUE(tab_to(input, page.MtxTrans().Combo()));
  Type("turn");
  Press("Return");
  EXPECT_NE(svg->Transform(), nullptr);
  EXPECT_EQ(page.MtxTrans().Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed me");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_svg_matrix.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheImagePageAndItsCropDialog) {
  auto tool = page_test::tool_from("~{draw_image <entry;name=me;x=0;y=0;width=100;height=100;angle=0>}");
  ASSERT_TRUE(tool);
  QImage png(200, 100, QImage::Format_ARGB32);
  png.fill(QColor(40, 120, 200));
  for (int32_t x = 0; x < 200; x += 20)
    for (int32_t y = 0; y < 100; ++y) png.setPixelColor(x, y, QColor(250, 200, 40));
  host.chosen_file = dir / "shot.png";
  ASSERT_TRUE(png.save(QString::fromStdString(host.chosen_file), "PNG"));
  std::filesystem::permissions(host.chosen_file, std::filesystem::perms::owner_read);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjImage>(holder, *tool, "me", [](TEditObjImage& p) { return p.ImgName().Edit(); });
  rObjImage* image = image_of_entry(page_test::entry_named(tool->List(), "me"));
  ASSERT_TRUE(point_at(input, *page.BtnLoad()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return image->Bitmap() != nullptr; }));
  ASSERT_TRUE(point_at(input, *page.BtnAutoFit()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return image->cx1 == 50; }));
  EXPECT_EQ(host.Calls(), "ask Load Image; wait     Loading Image ... ; changed me; changed me");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_image.png");

  // The crop dialog: the right edge dragged out stops at the picture, the body dragged
  // keeps its size, keypad plus on the corner, then Tab to "Apply" and Enter.
  bool answered = false;
  rCropFrame applied;
  answer<TFormEditCrop>([&](TFormEditCrop& dialog) {
    pump_until([&] { return dialog.isActiveWindow(); });
    pump(300);
    TCropScene& scene = dialog.CropScene();
    TCropControl* control = dialog.CropControl();
    EXPECT_EQ(scene.Frame(), (rCropFrame{50, 0, 150, 100}));
    save_window_shot(dialog, "designer_crop_open.png");
    input.Drag(global_point(control, scene.HandlePoint(CROP_RIGHT)),
               global_point(control, scene.HandlePoint(CROP_RIGHT) + QPointF(400, 0)));
    pump_until([&] { return !control->Dragging(); });
    pump(150);
    EXPECT_EQ(scene.Frame(), (rCropFrame{50, 0, 200, 100}));
    EXPECT_EQ(scene.ActiveHandle(), CROP_RIGHT);
    input.Drag(global_point(control, scene.HandlePoint(CROP_BOTTOM)),
               global_point(control, scene.HandlePoint(CROP_BOTTOM) - QPointF(0, 40)));
    pump(150);
    const rCropFrame dragged = scene.Frame();
    EXPECT_EQ(dragged.x2 - dragged.x1, 150);
    EXPECT_LT(dragged.y2, 100);
    // The body to the far left and down: its size kept.
    input.Drag(global_point(control, scene.HandlePoint(CROP_BODY)),
               global_point(control, scene.HandlePoint(CROP_BODY) + QPointF(-300, 300)));
    pump(150);
    const rCropFrame moved = scene.Frame();
    EXPECT_EQ(moved.x1, 0);
    EXPECT_EQ(moved.y2, 100);
    EXPECT_EQ(moved.x2 - moved.x1, dragged.x2 - dragged.x1);
    EXPECT_EQ(moved.y2 - moved.y1, dragged.y2 - dragged.y1);
    save_window_shot(dialog, "designer_crop_dragged.png");
    // The corner by the mouse, then a keypad step: one pixel wider.
    input.Drag(global_point(control, scene.HandlePoint(CROP_CORNER)),
               global_point(control, scene.HandlePoint(CROP_CORNER) - QPointF(30, 0)));
    pump(150);
    EXPECT_EQ(scene.ActiveHandle(), CROP_CORNER);
    const rCropFrame before_step = scene.Frame();
    Press("KP_Add");
    EXPECT_EQ(scene.Frame().x2, before_step.x2 + 1);
    pump(200);
    save_window_shot(dialog, "designer_crop_corner.png");
    if (!tab_to(input, dialog.CropSize(), 8)) ADD_FAILURE() << "Tab does not reach Set Crop Size";
    Press("space");
    tab_to(input, dialog.DoApply(), 8);
    pump(200);
    save_window_shot(dialog, "designer_crop_apply_focus.png");
    applied = scene.Frame();
    Press("Return");
    answered = true;
  });
  ASSERT_TRUE(point_at(input, *page.BtnCrop()));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return answered && !QApplication::activeModalWidget(); }, 15000));
  EXPECT_EQ(applied.x1, 0);
  EXPECT_EQ(image_margins(*image), crop_margins_of(applied, 200, 100));
  EXPECT_DOUBLE_EQ(image->Width(), applied.x2 - applied.x1);
  EXPECT_DOUBLE_EQ(image->Height(), applied.y2 - applied.y1);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(tool->depth, 0);
}

// ---- the pages over a list of entries ----

// The pointer over the middle of the row's "Type" cell, clicked with the button.
void click_row(cX11Input& input, TPageEntryList& list, int32_t row, int32_t button = 1) {
  QTreeView* view = list.View();
  const QPoint middle = view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row - 1, 1)).center());
  ASSERT_TRUE(point_at(input, *view->viewport(), middle));
  input.Click(zef_journey::rJourneyPoint{middle.x(), middle.y()}, button);
  input.Sync();
  // A left click makes the row current; on a busy machine that can take longer than a pause.
  if (button == 1) pump_until([&] { return list.FocusedRow() == row; }, 3000);
  pump(200);
}

void click_on(cX11Input& input, QWidget* widget) {
  ASSERT_TRUE(point_at(input, *widget));
  input.Click();
  input.Sync();
  pump(200);
}

// The window with a pop-up menu of it, saved under the name.
void save_shot_with(const QWidget& window, const QWidget& popup, const std::string& name) {
  const QRect both = window.frameGeometry().united(popup.frameGeometry()).adjusted(-10, -10, 10, 10);
  grab_screen().copy(both).save(screenshot_path(name));
}

QWidget* path_name(TEditObjPath& page) { return page.PathName().Edit(); }
QWidget* matrix_name(TEditObjMatrix& page) { return page.MtxName().Edit(); }

TEST_F(OnX11, ThePathPageByMouseAndKeyboard) {
  auto tool = page_test::tool_from(
      "~<#w=2>~[matrix <entry;name=turn>]~{rotate <angle=90>}~]"
      "~[draw_path <entry;name=outline>]~{moveto <x=10;y=20>}~{lineto <x=\"w*40\";y=20>}"
      "~{arcto <rx=30;ry=20;large=no;sweep=yes;x=80;y=80>}~{quadto <cx=40;cy=120;x=10;y=80>}~{close}~]");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = DockList<TEditObjPath>(holder, *tool, "outline", 460, path_name);
  cPaneWindow* pane = holder.pane.get();
  TPageEntryList& list = page.EntryList();
  ASSERT_EQ(list.EntryCount(), 5);
  EXPECT_EQ(page.CurrentEntry(), page.Element()->FirstEntry());
  save_window_shot(pane->window, "designer_page_path_start.png");

  // A click on the arc's row: its radii, end point and flags.
  click_row(input, list, 3);
  EXPECT_EQ(list.FocusedRow(), 3);
  EXPECT_FALSE(page.FlagLarge()->isHidden());
  save_window_shot(pane->window, "designer_page_path_arc.png");
  // The arrow down to the curve; Up moves it above the arc, still selected.
  Press("Down");
  EXPECT_EQ(list.FocusedRow(), 4);
  EXPECT_EQ(page.CurrentEntry()->type, PATH_QUADTO);
  click_on(input, list.ToolUp());
  EXPECT_EQ(list.FocusedRow(), 3);
  EXPECT_EQ(page.CurrentEntry()->type, PATH_QUADTO);
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed outline");

  // Its control point typed and entered.
  click_on(input, page.ValueField("valX1")->Edit());
  page.ValueField("valX1")->Edit()->selectAll();
  TypeText("55");
  EXPECT_EQ(page.ValueField("valX1")->Color(), CLR_ORANGE);
  save_window_shot(pane->window, "designer_page_path_pending.png");
  Press("Return");
  EXPECT_EQ(page.ValueField("valX1")->Color(), CLR_GREEN);
  EXPECT_EQ(page.CurrentEntry()->cx->Value(), 55);
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed outline");

  // "Add" opens its menu under the toolbar; the arrows and Enter pick "Line To".
  click_on(input, list.ToolAdd());
  ASSERT_TRUE(pump_until([&] { return list.AddMenu()->isVisible(); }, 2000));
  Press("Down");
  Press("Down");
  save_shot_with(pane->window, *list.AddMenu(), "designer_page_path_add_menu.png");
  Press("Return");
  EXPECT_EQ(list.EntryCount(), 6);
  EXPECT_EQ(page.Element()->Entries().EntryAt(6)->type, PATH_LINETO);
  EXPECT_EQ(QApplication::focusWidget(), page.ValueField("valX1")->Edit());
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed outline");

  // A right click on row 2: "Insert Before This", its "Close Segment".
  click_row(input, list, 2, 3);
  ASSERT_TRUE(pump_until([&] { return list.InsMenu()->isVisible(); }, 2000));
  EXPECT_EQ(list.FocusedRow(), 2);
  Press("Down");
  Press("Right");
  QMenu* before = list.InsMenu()->actions()[0]->menu();
  ASSERT_TRUE(pump_until([&] { return before->isVisible(); }, 2000));
  save_shot_with(pane->window, *before, "designer_page_path_insert_menu.png");
  Press("Escape");
  Press("Escape");
  EXPECT_FALSE(list.InsMenu()->isVisible());
  EXPECT_EQ(list.EntryCount(), 6);

  // The transformation picked from its list, then baked in after the arcs are converted.
  page.PathTrans().Pick(0);
  EXPECT_TRUE(page.ApplyT()->isEnabled());
  host.message_result = DLG_RESULT_YES;
  click_on(input, page.MoreTools());
  auto* more = qobject_cast<QMenu*>(page.ToolA2B()->parent());
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(pump_until([&] { return more->isVisible(); }, 2000));
  save_shot_with(pane->window, *more, "designer_page_path_more_menu.png");
  Press("Down");
  Press("Return");
  EXPECT_FALSE(page.ToolA2B()->isEnabled());
  // The wait balloon as the designer's window shows it, by the list, while the work runs.
  bool balloon_shown = false;
  host.balloon = [&](int32_t x, int32_t y, std::string_view text) {
    TFormPinPopup* balloon = nullptr;
    show_pin_balloon(balloon, &pane->window, color_rgb(255, 233, 155), PIN_RIGHT, y, x, text);
    if (balloon) {
      balloon_shown = balloon->isVisible();
      pump_shot(pane->window.frameGeometry().united(balloon->frameGeometry()).adjusted(-10, -10, 10, 10),
                "designer_page_path_wait_balloon.png");
    }
    return pin_balloon_holder(balloon);
  };
  page.ApplyTransformations();
  host.balloon = nullptr;
  EXPECT_TRUE(balloon_shown);
  EXPECT_EQ(page.PathTrans().Text(), "");
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed outline; message Convert Arcs ?; changed outline; balloon ~<b>Wait please ...~>; "
                          "changed outline");
  pump(200);
  save_window_shot(pane->window, "designer_page_path_converted.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheSvgPathDialogByTheKeyboard) {
  auto tool = page_test::tool_from("~[draw_path <entry;name=p>]~]");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = DockList<TEditObjPath>(holder, *tool, "p", 460, path_name);
  cPaneWindow* pane = holder.pane.get();
  EXPECT_TRUE(page.EntryList().EmptyPanel()->isVisible());
  save_window_shot(pane->window, "designer_page_path_empty.png");

  bool answered = false;
  answer<TFormSvgPathText>([&](TFormSvgPathText& form) {
    ASSERT_TRUE(pump_until([&] { return form.isActiveWindow() && form.Memo()->hasFocus(); }, 3000));
    // Two lines, a fault on the second; five numbers in the matrix.
    TypeText("M 10 20 30 40");
    Press("Return");
    TypeText("L 50 6x0");
    Press("Tab");
    EXPECT_EQ(QApplication::focusWidget(), form.Matrix());
    TypeText("1,0,0,1,5");
    save_window_shot(form, "designer_svg_path_typed.png");
    ASSERT_TRUE(tab_to(input, form.ApplyButton(), 3));
    Press("Return");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(page_test::calls_without_redraws(host), "message Can't Add");
    // Six numbers: the path is refused, the caret before the "x".
    click_on(input, form.Matrix());
    TypeText(",5");
    click_on(input, form.ApplyButton());
    EXPECT_EQ(page_test::calls_without_redraws(host), "message Can't Add");
    EXPECT_EQ(form.Memo()->textCursor().blockNumber(), 1);
    EXPECT_EQ(form.Memo()->textCursor().positionInBlock(), 6);
    pump(200);
    save_window_shot(form, "designer_svg_path_refused.png");
    // The "x" deleted; Add by the mouse.
    Press("Delete");
    click_on(input, form.ApplyButton());
    answered = true;
  });
  page.AddSvgPath(true);
  ASSERT_TRUE(answered);
  EXPECT_EQ(page_test::list_rows(page.EntryList()),
            "1 Move To x{5}, y{5} | 2 Line To x{25}, y{25} | 3 Line To x{45}, y{45} | 4");
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed p");
  pump(200);
  save_window_shot(pane->window, "designer_page_path_imported.png");

  // Escape cancels and inserts nothing.
  answer<TFormSvgPathText>([&](TFormSvgPathText& form) {
    ASSERT_TRUE(pump_until([&] { return form.isActiveWindow(); }, 3000));
    TypeText("M 1 1");
    Press("Escape");
  });
  page.AddSvgPath(true);
  EXPECT_EQ(page.EntryList().EntryCount(), 3);
  EXPECT_EQ(page_test::calls_without_redraws(host), "");
}

TEST_F(OnX11, TheMatrixPageByMouseAndKeyboard) {
  auto tool = page_test::tool_from(
      "~<#w=2>~[matrix <entry;name=turn>]~{translate <x=10;y=\"w*5\">}~{scale <x=2;y=2>}~]"
      "~[matrix <entry;name=other>]~]");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = DockList<TEditObjMatrix>(holder, *tool, "turn", 300, matrix_name);
  cPaneWindow* pane = holder.pane.get();
  TPageEntryList& list = page.EntryList();
  ASSERT_EQ(list.EntryCount(), 2);
  save_window_shot(pane->window, "designer_page_matrix_start.png");

  // "Add", "Rotate" by the arrows; the angle typed and entered.
  click_on(input, list.ToolAdd());
  ASSERT_TRUE(pump_until([&] { return list.AddMenu()->isVisible(); }, 2000));
  Press("Down");
  Press("Down");
  Press("Return");
  ASSERT_EQ(list.EntryCount(), 3);
  EXPECT_EQ(page.CurrentOp()->kind, MATRIX_ROTATE);
  EXPECT_EQ(QApplication::focusWidget(), page.ValX1().Edit());
  EXPECT_EQ(page.ValX1().Color(), CLR_RED);
  TypeText("45");
  Press("Return");
  EXPECT_EQ(page.ValX1().Color(), CLR_GREEN);
  EXPECT_EQ(page_test::list_rows(list), "1 Translate x{10}, y{w * 5} | 2 Scale x{2}, y{2} | 3 Rotate angle{45} | 4");
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed turn; changed turn");
  save_window_shot(pane->window, "designer_page_matrix_rotate.png");

  // A click on the translation; Down moves nothing but the selection; Up at the top nothing.
  click_row(input, list, 1);
  EXPECT_EQ(page.CurrentOp()->kind, MATRIX_TRANSLATE);
  click_on(input, list.ToolUp());
  EXPECT_FALSE(list.ToolUp()->isEnabled());
  click_on(input, list.ToolDown());
  EXPECT_EQ(page_test::list_rows(list), "1 Scale x{2}, y{2} | 2 Translate x{10}, y{w * 5} | 3 Rotate angle{45} | 4");
  EXPECT_EQ(list.FocusedRow(), 2);
  // Copy, then Paste on the other matrix's page.
  click_on(input, page.DoCopy());
  EXPECT_TRUE(page.DoPaste()->isEnabled());
  save_window_shot(pane->window, "designer_page_matrix_moved.png");
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed turn");

  cPageWindowHolder holder2;
  auto& page2 = DockList<TEditObjMatrix>(holder2, *tool, "other", 300, matrix_name);
  cPaneWindow* pane2 = holder2.pane.get();
  pane2->window.move(520, 150);
  EXPECT_TRUE(page2.EntryList().EmptyPanel()->isVisible());
  save_window_shot(pane2->window, "designer_page_matrix_empty.png");
  click_on(input, page2.DoPaste());
  EXPECT_EQ(page_test::list_rows(page2.EntryList()), page_test::list_rows(list));
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed other");
  pump(200);
  save_window_shot(pane2->window, "designer_page_matrix_pasted.png");
  EXPECT_EQ(tool->depth, 0);
}

// ---- the object pages ----

TEST_F(OnX11, TheTextBoxMemoAlignmentAndFit) {
  auto tool = page_test::tool_from("~{object <entry;name=me;type=TEXTBOX;x=10;y=10;dx=120;dy=40;mask=\"A\">}");
  ASSERT_TRUE(tool);
  rObject* object = object_of_entry(page_test::entry_named(tool->List(), "me"));
  // The tool bar's pictures, as the designer registers them at start.
  embedded_names_register(cnDesignerImageListNames);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjectBBox>(holder, *tool, "me", [](TEditObjectBBox& p) { return p.MemoText(); });
  // Enter adds a line; Shift+Enter applies.
  input.Chord({"Control_L", "a"});
  TypeText("Title");
  Press("Return");
  TypeText("Sub");
  EXPECT_EQ(object->mask, "A");
  EXPECT_TRUE(page.TextApply()->isEnabled());
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_textbox_typed.png");
  input.Chord({"Shift_L", "Return"});
  input.Sync();
  pump(150);
  EXPECT_EQ(object->mask, "Title|Sub");
  EXPECT_EQ(host.Calls(), "changed me");
  // "Align Right" by the mouse.
  ASSERT_TRUE(point_at(input, *page.ItemButton(page.AlignAction(2))));
  input.Click();
  ASSERT_TRUE(pump_until([&] { return object->align == 2; }));
  EXPECT_EQ(host.Calls(), "changed me");
  // Tab walks on from the memo to the locale list, the rotation and the scales.
  ASSERT_TRUE(point_at(input, *page.MemoText()));
  input.Click();
  pump(150);
  // Shift+Tab from the memo reaches "Fit", the tool bar's last item; Tab goes back.
  input.Chord({"Shift_L", "Tab"});
  input.Sync();
  EXPECT_TRUE(pump_until([&] { return QApplication::focusWidget() == page.ItemButton(page.Fit()); }, 1000));
  pump(150);
  save_window_shot(holder.pane->window, "designer_page_textbox_item_focus.png");
  ASSERT_TRUE(tab_to(input, page.MemoText(), 1));
  ASSERT_TRUE(tab_to(input, page.TextLocale(), 4));
  ASSERT_TRUE(tab_to(input, page.ValueField("valAn")->Edit(), 3));
  EXPECT_EQ(host.Calls(), "");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_textbox_rotation.png");
  // Every item of the tool bar shows; "Fit" before the box was drawn does nothing.
  for (QAction* action : {page.AlignAction(1), page.AlignAction(3), page.AlignAction(2), page.TextApply(), page.Fit()}) {
    QToolButton* button = page.ItemButton(action);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << action->text().toStdString();
    EXPECT_LE(button->mapTo(&page, QPoint(button->width(), 0)).x(), 286) << action->text().toStdString();
  }
  // Resting on "Fit" shows its hint.
  ASSERT_TRUE(point_at(input, *page.ItemButton(page.Fit())));
  EXPECT_TRUE(pump_until([] { return QToolTip::isVisible(); }, 3000));
  EXPECT_EQ(QToolTip::text().toStdString(), "Fit");
  pump_shot(holder.pane->window.frameGeometry().adjusted(-10, -10, 60, 40), "designer_page_textbox_tip.png");
  input.Click();
  pump(200);
  EXPECT_EQ(page.ValueField("valDX")->Text(), "120");
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheDatePageWithTextOnPath) {
  auto tool = page_test::tool_from(
      "~[draw_path <entry;name=arc>]~{moveto <x=0;y=0>}~{lineto <x=90;y=0>}~]"
      "~{object <entry;name=me;type=DATE;x=20;y=30;mask=\"DD.MM.YYYY\";lang=\"xxx\";cntr=\"xxx\">}");
  ASSERT_TRUE(tool);
  rObject* object = object_of_entry(page_test::entry_named(tool->List(), "me"));
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjectText>(holder, *tool, "me", [](TEditObjectText& p) { return p.ValText()->Edit(); });
  EXPECT_TRUE(TabThrough({page.TextLocale(), page.ValueField("valX")->Edit(), page.ValueField("valY")->Edit(),
                          page.ValueField("valAn")->Edit()}));
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_date_plain.png");
  ASSERT_TRUE(tab_to(input, page.UseOnPath(), 8));
  Press("space");
  EXPECT_EQ(object->onpath, 1);
  EXPECT_TRUE(page.PathPanel()->isVisible());
  EXPECT_FALSE(page.ValueField("valX")->Edit()->isEnabled());
  ASSERT_TRUE(tab_to(input, page.PathRef1()->Combo(), 4));
  TypeText("arc");
  Press("Return");
  EXPECT_NE(object->path, nullptr);
  EXPECT_EQ(page.PathRef1()->Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed me; changed me");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_date_on_path.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheTimeDigitsInADigitalStyle) {
  auto tool = page_test::tool_from(
      "~[matrix <entry;name=slant>]~{skew <x=10;y=0>}~]"
      "~{object <entry;name=me;type=DIGITS;x=20;y=30;mask=\"HH:MM\";style=FONT;lang=\"xxx\";cntr=\"xxx\">}");
  ASSERT_TRUE(tool);
  rObject* object = object_of_entry(page_test::entry_named(tool->List(), "me"));
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjectDigits>(holder, *tool, "me", [](TEditObjectDigits& p) { return p.ValText()->Edit(); });
  ASSERT_TRUE(tab_to(input, page.UseStyle(), 10));
  EXPECT_EQ(host.Calls(), "");
  Press("Down");
  Press("Down");
  EXPECT_EQ(object->style, DIGIT_NDIGIT);
  EXPECT_EQ(host.Calls(), "changed me; changed me");
  EXPECT_FALSE(page.UseOnPath()->isVisible());
  EXPECT_TRUE(page.PathTrans()->Combo()->isVisible());
  ASSERT_TRUE(tab_to(input, page.PathTrans()->Combo(), 4));
  TypeText("slant");
  Press("Return");
  EXPECT_NE(object->transform, nullptr);
  EXPECT_EQ(host.Calls(), "changed me");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_digits_digital.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheAlarmPageByTheKeyboard) {
  auto tool = page_test::tool_from(
      "~{object <entry;name=me;type=ALARM;x=100;y=100;mask=\"Wake up\";onpath=yes;lang=\"xxx\";cntr=\"xxx\">}");
  ASSERT_TRUE(tool);
  rObject* object = object_of_entry(page_test::entry_named(tool->List(), "me"));
  cPageWindowHolder holder;
  auto& page =
      Dock<TEditObjectXYMask>(holder, *tool, "me", [](TEditObjectXYMask& p) { return p.ValueField("valX")->Edit(); });
  EXPECT_EQ(host.Calls(), "");
  EXPECT_TRUE(page.UseBackward()->isChecked());
  EXPECT_TRUE(TabThrough({page.ValueField("valY")->Edit(), page.ValueField("valAn")->Edit()}));
  ASSERT_TRUE(tab_to(input, page.UseBackward(), 4));
  EXPECT_EQ(host.Calls(), "");
  Press("space");
  EXPECT_EQ(object->onpath, 0);
  EXPECT_EQ(host.Calls(), "changed me");
  ASSERT_TRUE(tab_to(input, page.ValueField("valRadius")->Edit(), 6));
  Type("40");
  Press("Return");
  ASSERT_NE(object->space, nullptr);
  EXPECT_EQ(object->space->Value(), 40);
  EXPECT_EQ(host.Calls(), "changed me");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_alarm.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheRouterMidpointSlid) {
  auto tool = page_test::tool_from("~{object <entry;name=me;type=ROUTER;x=10;y=10;dx=80;dy=60;scx=0.5>}");
  ASSERT_TRUE(tool);
  rObject* object = object_of_entry(page_test::entry_named(tool->List(), "me"));
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjectRouter>(holder, *tool, "me",
                                       [](TEditObjectRouter& p) { return p.ValueField("valX1")->Edit(); });
  EXPECT_TRUE(TabThrough({page.ValueField("valY1")->Edit(), page.ValueField("valX2")->Edit(),
                          page.ValueField("valY2")->Edit(), page.ValueField("valLeft")->Edit(),
                          page.ValueField("valRight")->Edit(), page.ValueField("valCurve")->Edit()}));
  ASSERT_TRUE(tab_to(input, page.TrackMP(), 4));
  Press("Right");
  Press("Right");
  EXPECT_EQ(page.TrackMP()->value(), 52);
  EXPECT_EQ(page.ValMP()->text().toStdString(), "0.520");
  ASSERT_TRUE(pump_until([&] { return object->scx > 0.515; }, 2000));
  EXPECT_DOUBLE_EQ(object->scx, 0.52);
  EXPECT_EQ(host.Calls(), "changed me");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_router.png");
  EXPECT_EQ(tool->depth, 0);
}

// ---- the number pages ----

// Keys held together (modifiers first), as a user presses Ctrl+B.
void press_chord(cX11Input& input, std::initializer_list<const char*> keys) {
  ASSERT_TRUE(input.Chord(keys));
  input.Sync();
  pump(150);
}

// The middle of a slider's handle on the screen.
QPoint slider_handle(const QSlider& slider) {
  const int32_t length = slider.style()->pixelMetric(QStyle::PM_SliderLength, nullptr, &slider);
  const int32_t x = QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), slider.value(),
                                                    slider.width() - length) + length / 2;
  return slider.mapToGlobal(QPoint(x, slider.height() / 2));
}

TEST_F(OnX11, TheAlphaPageByKeyboardAndSlider) {
  auto tool = page_test::tool_from("~<masteralpha=0.4;name=a>");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjDVal>(holder, *tool, "a", [](TEditObjDVal& page) -> QWidget* { return page.Row().Spin(); });
  EXPECT_EQ(page.Row().Spin()->value(), 102);
  // Typed and Enter: written at once.
  press_chord(input, {"Control_L", "a"});
  Type("128");
  Press("Return");
  EXPECT_DOUBLE_EQ(*page.Value(), 128.0 / 255);
  EXPECT_EQ(host.Calls(), "changed a");
  // The slider from the keyboard: the spin edit follows at once, the element after a pause.
  ASSERT_TRUE(TabThrough({page.Row().Slider()}));
  Press("Right");
  Press("Right");
  EXPECT_EQ(page.Row().Spin()->value(), 130);
  EXPECT_TRUE(pump_until([&] { return host.ChangedCount() == 1; }, 2000));
  EXPECT_DOUBLE_EQ(*page.Value(), 130.0 / 255);
  EXPECT_EQ(host.Calls(), "changed a");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_alpha.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheFontPageWithItsListOpenAndCtrlB) {
  auto tool = page_test::tool_from("~{font <face=\"Arial\";size=10.5;name=f>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjFont>(holder, *tool, "f", [](TEditObjFont& page) -> QWidget* { return page.ValName().Edit(); });
  EXPECT_EQ(page.FontFace()->currentText().toStdString(), "Liberation Sans");
  // Ctrl+B with the focus in the name field toggles bold.
  press_chord(input, {"Control_L", "b"});
  EXPECT_EQ(page.Element()->attr, TEXT_BOLD);
  EXPECT_TRUE(page.FontBold()->isChecked());
  EXPECT_EQ(host.Calls(), "changed f");
  // The face list opened from the keyboard, a face picked with the arrows and Enter.
  ASSERT_TRUE(TabThrough({page.FontFace()}));
  press_chord(input, {"Alt_L", "Down"});
  EXPECT_TRUE(pump_until([&] { return page.FontFace()->view()->isVisible(); }, 2000));
  pump(300);
  const QImage screen = grab_screen();
  const QRect area = holder.pane->window.frameGeometry().united(page.FontFace()->view()->window()->frameGeometry());
  screen.copy(area.adjusted(-10, -10, 10, 10)).save(screenshot_path("designer_page_font_list.png"));
  Press("Down");
  Press("Return");
  EXPECT_TRUE(pump_until([&] { return !page.FontFace()->view()->isVisible(); }, 2000));
  EXPECT_NE(page.Element()->face, "Arial");
  EXPECT_EQ(host.Calls(), "changed f");
  // The size shows 10 and stays 10.5 until another is typed.
  ASSERT_TRUE(TabThrough({page.FontSize().Spin()}));
  EXPECT_EQ(page.Element()->size, 10.5);
  press_chord(input, {"Control_L", "a"});
  Type("14");
  Press("Return");
  EXPECT_EQ(page.Element()->size, 14);
  press_chord(input, {"Control_L", "i"});
  EXPECT_EQ(page.Element()->attr, TEXT_BOLD | TEXT_ITALIC);
  EXPECT_EQ(host.Calls(), "changed f; changed f");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_font.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheShadowPageWithBlurSwitchedOn) {
  auto tool = page_test::tool_from("~{shadow <drop=2;effect=SOLID;blur=3;track=SE;fromfill=no;name=s>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjShadow>(holder, *tool, "s", [](TEditObjShadow& page) -> QWidget* { return page.ValName().Edit(); });
  EXPECT_TRUE(page.PanelBlur()->isHidden());
  // Space on "Blur" shows the radius the element kept.
  ASSERT_TRUE(tab_to(input, page.UseBlur(), 12));
  Press("space");
  EXPECT_FALSE(page.PanelBlur()->isHidden());
  EXPECT_EQ(page.Element()->effect, 1);
  EXPECT_EQ(page.Blur().Spin()->value(), 3);
  // "Zoom" by the mouse.
  ASSERT_TRUE(point_at(input, *page.Kind(3)));
  input.Click();
  pump(150);
  EXPECT_EQ(page.Element()->mode, 3);
  EXPECT_EQ(host.Calls(), "changed s; changed s");
  // The radius typed, then Tab: it is written after the pause.
  ASSERT_TRUE(tab_to(input, page.Blur().Spin(), 8));
  press_chord(input, {"Control_L", "a"});
  TypeText("5.5");
  EXPECT_TRUE(pump_until([&] { return page.Element()->blur == 5.5; }, 2000));
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_shadow_blur.png");
  EXPECT_EQ(host.Calls(), "changed s");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheArrowsPageAfterADrag) {
  auto tool = page_test::tool_from("~{penarrows <usebeg=yes;usefin=yes;begin=100;final=200;name=p>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjArrows>(holder, *tool, "p", [](TEditObjArrows& page) -> QWidget* { return page.Begin().Spin(); });
  QSlider* slider = page.Begin().Slider();
  const QPoint from = slider_handle(*slider);
  input.Drag({from.x(), from.y()}, {from.x() + 40, from.y()}, {}, 10);
  input.Sync();
  pump(100);
  // The spin edit followed at once; the element waits for the pause.
  EXPECT_GT(page.Begin().Spin()->value(), 150);
  EXPECT_EQ(page.Begin().Spin()->value(), slider->value());
  const int32_t dragged = slider->value();
  EXPECT_TRUE(pump_until([&] { return page.Element()->begin_size == dragged; }, 2000));
  EXPECT_EQ(host.Calls(), "changed p");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_arrows_dragged.png");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(OnX11, TheLensPage) {
  auto tool = page_test::tool_from("~{shapemerge <kind=MAGNLENS;dzoom=200;onlyp=no;fzoom=yes;parts=[NONE];name=l>}");
  ASSERT_TRUE(tool);
  cPageWindowHolder holder;
  auto& page = Dock<TEditObjShapeMerge>(holder, *tool, "l", [](TEditObjShapeMerge& page) -> QWidget* { return page.Zoom().Spin(); });
  press_chord(input, {"Control_L", "a"});
  Type("150");
  Press("Return");
  EXPECT_EQ(page.Element()->dzoom, 150);
  EXPECT_EQ(page.Zoom().Slider()->value(), 150);
  ASSERT_TRUE(tab_to(input, page.AllowOnly(), 4));
  Press("space");
  EXPECT_EQ(page.Element()->onlyp, 1);
  EXPECT_EQ(host.Calls(), "changed -; changed -");
  pump(200);
  save_window_shot(holder.pane->window, "designer_page_lens.png");
  EXPECT_EQ(tool->depth, 0);
}

}  // namespace
