// The profile name form and the two previews on a real display, driven by the pointer and
// the keys. The screenshots (tools_name_form_x11.png, tools_name_form_save_focus_x11.png,
// tools_previews_x11.png in ZEF_SCREENSHOT_DIR, else the temporary folder) are for a person
// to look at.
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_profiles.h"
#include "capture/records/com_shadow_attr.h"
#include "elements/model/com_gradient.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tools/common/com_tool_preview_view.h"
#include "tools/common/form_add_profile.h"

using namespace qln_test;

namespace {

// Shows two windows on a real X display and checks what reaches the screen. The first test moves
// the pointer and presses keys through cX11Input, waiting with pump_until for each effect because
// the X server delivers input and focus later. The second hands one preview an annotation and the
// other a text, both held here as plain pointers, so the attributes must outlive the previews.
// Both read pixels back from a screenshot, and both skip when there is no X display.
class cShownSample : public cToolPreviewSubject {
public:
  const rTAnnotAttr* annotation = nullptr;
  const rTTextAttr* text = nullptr;
  const rTAnnotAttr* PreviewAnnotation() const override { return annotation; }
  const rTTextAttr* PreviewText() const override { return text; }
  std::string PreviewSample() const override { return ""; }
  std::string PreviewNumber() const override { return "1"; }
};

}  // namespace

TEST(OnX11, ProfileNameFormByPointerAndKeys) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  cProfiles list;
  for (const char* name : {"<Default>", "<Last>", "Red arrows", "Soft \"grey\" shadows",
                           "A profile whose name is far too long for the width of its cell"})
    list.Append(name, rTAnnotAttr::Create());
  // Positions count from 1 and the grid leaves out the first two names, so position 4, the shadows
  // profile, is expected at row 4 - 3 = 1.
  int32_t position = 4;
  std::string name;
  TFormAddProfile form(nullptr, 100, 80, &list, &position, &name);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(pump_until([&] { return form.isVisible() && form.focusWidget() == form.NewNameField(); }));
  EXPECT_EQ(form.Grid()->currentRow(), 1);
  expect_whole(form);
  input.MoveOver(form.ExistingChoice());
  input.Click();
  // Choosing the existing profiles has to bring the focus to the grid, since the Down key sent
  // next goes to whatever has the focus.
  ASSERT_TRUE(pump_until([&] { return form.ExistingChoice()->isChecked() && form.focusWidget() == form.Grid(); }));
  EXPECT_EQ(form.RenameField()->text(), "Soft \"grey\" shadows");
  input.Key("Down");
  ASSERT_TRUE(pump_until([&] { return form.Grid()->currentRow() == 2; }));
  pump(300);
  const QImage shot = save_window_shot(form, "tools_name_form_x11.png");
  // The selected row, with the focus, is not white.
  const QRect row = form.Grid()->visualItemRect(form.Grid()->item(2));
  // The picture is indexed by screen position, so the point is taken from the list's viewport to
  // global coordinates.
  const QPoint at = form.Grid()->viewport()->mapToGlobal(QPoint(row.right() - 4, row.center().y()));
  // The mask drops the alpha byte and leaves 0xRRGGBB to compare with white.
  EXPECT_NE(shot.pixel(at) & 0xFFFFFF, 0xFFFFFFu);
  // Tab on to "Save": the focused button shows the frame the own controls show, "Cancel" none.
  const QImage save_unfocused = grab_widget_on_screen(*form.SaveButton());
  // Six Tabs at most, each waited for until the focus leaves its widget, so a Tab order without
  // "Save" ends in the assertion below instead of looping.
  for (int32_t i = 0; i < 6 && form.focusWidget() != form.SaveButton(); ++i) {
    const QWidget* was = form.focusWidget();
    input.Key("Tab");
    pump_until([&] { return form.focusWidget() != was; }, 500);
  }
  ASSERT_EQ(form.focusWidget(), form.SaveButton());
  pump(200);
  const QImage save_focused = grab_widget_on_screen(*form.SaveButton());
  EXPECT_NE(save_focused, save_unfocused);
  EXPECT_TRUE(shows_focus_frame(save_focused));
  EXPECT_FALSE(shows_focus_frame(save_unfocused));
  EXPECT_FALSE(shows_focus_frame(grab_widget_on_screen(*form.CancelButton())));
  save_window_shot(form, "tools_name_form_save_focus_x11.png");
  input.Key("Escape");
  ASSERT_TRUE(pump_until([&] { return !form.isVisible(); }));
  EXPECT_EQ(form.result(), 2);
  // The grid had moved on to row 2, yet cancelling leaves the caller's position as it was.
  EXPECT_EQ(position, 4);
}

TEST(OnX11, AnnotationAndTextPreviews) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  auto annotation = rTAnnotAttr::Create();
  annotation->cll_kind = CALLOUT_TALK;
  annotation->cll_lcomb = true;
  annotation->cll_curve = 10;
  annotation->numbering.num_using = true;
  annotation->shape_shadow = rShadowAttr::Create();
  annotation->shape_shadow->shd_using = true;
  annotation->txt_grad = rGradient::Create();
  annotation->txt_grad->used = 1;
  auto text = rTTextAttr::Create();
  text->shp_kind = SHAPE_KIND_ELLIPSE;
  text->shp_bgclr = 0xC0FFF0A0;
  text->numbering.num_using = true;
  text->numbering.num_alhor = ALIGN_RIGHT;
  text->text_shadow = rShadowAttr::Create();
  text->text_shadow->shd_using = true;

  QWidget window;
  window.setGeometry(40, 40, 620, 270);
  cShownSample first, second;
  first.annotation = annotation.get();
  second.text = text.get();
  auto* left = new QFrame(&window);
  left->setGeometry(5, 10, 300, 250);
  auto* right = new QFrame(&window);
  right->setGeometry(315, 10, 300, 250);
  TViewScene scene1(&first), scene2(&second);
  auto* view1 = new TViewControl(left, &first, &scene1);
  auto* view2 = new TViewControl(right, &second, &scene2);
  window.show();
  ASSERT_TRUE(pump_until([&] { return window.isVisible() && view1->width() == 300 && view2->width() == 300; }));
  pump(300);
  const QImage shot = save_window_shot(window, "tools_previews_x11.png");
  // Each control fills its panel and is framed in black.
  for (TViewControl* view : {view1, view2}) {
    // A view of 300 by 250 has columns 0..299 and rows 0..249, so the two points below lie halfway
    // down the left edge and on the bottom row.
    EXPECT_EQ(view->size(), QSize(300, 250));
    EXPECT_EQ(shot.pixel(view->mapToGlobal(QPoint(0, 125))) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(view->mapToGlobal(QPoint(150, 249))) & 0xFFFFFF, 0u);
  }
  // Both views hang under the window, which is declared first and so destroyed last, after the
  // scenes and subjects the views were given. Deleting them by hand takes them away before those
  // go.
  delete view1;
  delete view2;
}
