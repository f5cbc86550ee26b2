// The gradient page offscreen over the recording host: the animate switch by the list's
// role, the gradient box, the gradient editor answered use, cancel and remove on a working
// copy, the preview's pixels, and the name.
#include "designer/pages/edit_obj_gradient.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_scene.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/designer/model/com_designer_folders.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_render.h"
#include "tools/dialogs/form_gradient.h"

namespace {

using page_test::entry_named;
using page_test::press_key;
using page_test::tool_from;
using page_test::type_text;

struct GradientPage : ::testing::Test, cDesignerFolders {
  void TearDown() override { page.reset(); }
  // A tool with the gradient "g" given by the mark-up; in_alarm puts it into an alarm section.
  void Open(const std::string& gradient, bool in_alarm = false) {
    tool = tool_from(in_alarm ? "~[foreach<group;type=ALARM;name=alarm>]" + gradient + "~]" : "~<#w=2>" + gradient);
    ASSERT_TRUE(tool);
    cDrawEntries* list = in_alarm ? entry_named(tool->List(), "alarm")->Group() : tool->List();
    page = std::make_unique<TEditObjGradient>(host);
    host.Attach(*page, *tool, entry_named(list, "g"), list);
    page->show();
    ASSERT_NE(page->Element(), nullptr);
  }
  // Runs "Define Gradient" with the editor answered by act.
  void Define(std::function<void(TFormGradient&)> act) {
    qln_test::answer<TFormGradient>(std::move(act));
    page->DefineGradient();
  }
  // The preview's pixel at (x, y), as the control shows it.
  zef_test::rRGBA PreviewAt(int32_t x, int32_t y) {
    page->PreviewScene().Invalidate(true, 0, 0);
    tScenePicture picture(&page->PreviewScene());
    cBitmap* bitmap = picture.Bitmap();
    EXPECT_NE(bitmap, nullptr);
    return bitmap ? zef_test::pixel_at(*bitmap, x, y) : zef_test::rRGBA{};
  }

  page_test::cRecordingPageHost host;
  std::unique_ptr<page_test::cCountingTool> tool;
  std::unique_ptr<TEditObjGradient> page;
};

TEST_F(GradientPage, AnimateShowsOnlyInAnAlarmSection) {
  const struct {
    const char* gradient;
    bool in_alarm;
    bool shown;
    bool checked;
  } rows[] = {
      {"~[gradient <name=g;animate=yes>]~]", false, false, false},
      {"~[gradient <name=g;animate=yes>]~]", true, true, true},
      {"~[gradient <name=g;animate=no>]~]", true, true, false},
  };
  for (const auto& row : rows) {
    Open(row.gradient, row.in_alarm);
    EXPECT_EQ(!page->UseAnimate()->isHidden(), row.shown) << row.gradient << row.in_alarm;
    EXPECT_EQ(page->UseAnimate()->isChecked(), row.checked) << row.gradient << row.in_alarm;
  }
  // A click inverts the flag and notifies.
  page->UseAnimate()->click();
  EXPECT_EQ(page->Element()->animate, 1);
  EXPECT_EQ(host.Calls(), "changed g");
}

TEST_F(GradientPage, TheGradientBox) {
  Open("~[gradient <name=g;gbox=yes;x=10;y=\"w*2\">]~]");
  EXPECT_TRUE(page->UseGBox()->isChecked());
  EXPECT_FALSE(page->PanelGBox()->isHidden());
  const char* shown[] = {"10", "w * 2", "0", "0"};
  const char* names[] = {"valX1", "valY1", "valX2", "valY2"};
  for (int32_t i = 0; i < 4; ++i) {
    TPageValueField* field = page->ValueField(names[i]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Text(), shown[i]) << names[i];
    EXPECT_EQ(field->Color(), CLR_GREEN) << names[i];
  }
  // The empty values were set to the expression "0" and nobody was told.
  EXPECT_EQ(page->Element()->box.Text(), ";x=10;y=\"w * 2\";dx=\"0\";dy=\"0\"");
  EXPECT_EQ(host.Calls(), "");
  // A box value applies as every value field does.
  type_text(page->ValueField("valX2")->Edit(), "scdx/2");
  press_key(page->ValueField("valX2")->Edit(), Qt::Key_Return);
  EXPECT_EQ(page->Element()->DX(), 125);
  EXPECT_EQ(host.Calls(), "changed g");
  // Off hides the box; the values stay.
  page->UseGBox()->click();
  EXPECT_EQ(page->Element()->gbox, 0);
  EXPECT_TRUE(page->PanelGBox()->isHidden());
  EXPECT_EQ(page->Element()->DX(), 125);
  EXPECT_EQ(host.Calls(), "changed g");
}

TEST_F(GradientPage, SwitchingTheBoxOnFillsEmptyValuesWithZero) {
  Open("~[gradient <name=g>]~]");
  EXPECT_TRUE(page->PanelGBox()->isHidden());
  page->UseGBox()->click();
  EXPECT_EQ(page->Element()->gbox, 1);
  EXPECT_FALSE(page->PanelGBox()->isHidden());
  for (const char* name : {"valX1", "valY1", "valX2", "valY2"}) {
    EXPECT_EQ(page->ValueField(name)->Text(), "0") << name;
    EXPECT_EQ(page->ValueField(name)->Color(), CLR_GREEN) << name;
  }
  EXPECT_EQ(host.Calls(), "changed g");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(GradientPage, TheEditorWorksOnACopyAndTheElementTakesItOnlyOnUse) {
  host.settings.dlg_grad_x = 123;
  host.settings.dlg_grad_y = 45;
  Open("~[gradient <name=g>]~]");
  page->Element()->gradient.reset();
  // No gradient: the preview is the checker and its frame.
  const zef_test::rRGBA empty = PreviewAt(72, 72);
  EXPECT_TRUE(empty.r == 255 || empty.r == 230) << empty;
  EXPECT_EQ(empty.r, empty.b);

  // Cancel: the editor had a default gradient; nothing changes.
  uint8_t kind_seen = 0;
  bool loads_files = true;
  Define([&](TFormGradient& form) {
    kind_seen = form.Editor().Working()->kind;
    loads_files = form.Editor().Caller()->file_loading;
    form.Editor().Working()->c1 = 0xFFFF0000u;
    form.move(600, 500);
    form.reject();
  });
  EXPECT_EQ(kind_seen, rGradient::Create()->kind);
  EXPECT_FALSE(loads_files);
  EXPECT_EQ(page->Element()->gradient, nullptr);
  EXPECT_EQ(host.Calls(), "");
  // Remove on an element without a gradient changes nothing either.
  Define([&](TFormGradient& form) {
    form.Confirm = [](const std::string&, const std::string&) { return true; };
    form.Discard();
  });
  EXPECT_EQ(page->Element()->gradient, nullptr);
  EXPECT_EQ(host.Calls(), "");

  // Use: the element gets the edited copy; the preview shows it.
  Define([&](TFormGradient& form) {
    rGradient& working = *form.Editor().Working();
    working.c1 = 0xFFFF0000u;
    working.c2 = 0xFFFF0000u;
    form.Apply();
  });
  ASSERT_NE(page->Element()->gradient, nullptr);
  EXPECT_EQ(page->Element()->gradient->c1, 0xFFFF0000u);
  // A gradient of a tool document never loads a file the document names.
  EXPECT_FALSE(page->Element()->gradient->file_loading);
  EXPECT_EQ(host.Calls(), "changed g");
  const zef_test::rRGBA red = PreviewAt(72, 72);
  EXPECT_GT(red.r, 200) << red;
  EXPECT_LT(red.g, 40) << red;
  // The checker still shows around it, and the frame.
  EXPECT_EQ(PreviewAt(4, 4).r, 230);
  EXPECT_EQ(PreviewAt(0, 72).r, 0);
  EXPECT_EQ(PreviewAt(144, 72).r, 0);

  // Use again: the same record takes the new values.
  const rGradient* held = page->Element()->gradient.get();
  Define([&](TFormGradient& form) {
    form.Editor().Working()->c2 = 0xFF0000FFu;
    form.Apply();
  });
  EXPECT_EQ(page->Element()->gradient.get(), held);
  EXPECT_EQ(page->Element()->gradient->c2, 0xFF0000FFu);
  EXPECT_EQ(page->Element()->gradient->c1, 0xFFFF0000u);
  EXPECT_EQ(host.Calls(), "changed g");

  // Remove: the element has none; the preview the checker again.
  Define([&](TFormGradient& form) {
    form.Confirm = [](const std::string&, const std::string&) { return true; };
    form.Discard();
  });
  EXPECT_EQ(page->Element()->gradient, nullptr);
  EXPECT_EQ(host.Calls(), "changed g");
  EXPECT_EQ(PreviewAt(72, 72).r, PreviewAt(72, 72).b);
  // The editor's place in the settings is as it was.
  EXPECT_EQ(host.settings.dlg_grad_x, 123);
  EXPECT_EQ(host.settings.dlg_grad_y, 45);
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(GradientPage, TheNameIsRefusedWhenTakenInOtherCase) {
  Open("~[gradient <name=g>]~]");
  type_text(page->GrName().Edit(), "W");
  press_key(page->GrName().Edit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "message Can't change");
  EXPECT_EQ(page->GrName().Text(), "g");
  EXPECT_EQ(page->Entry()->name, "g");
  type_text(page->GrName().Edit(), "sky");
  press_key(page->GrName().Edit(), Qt::Key_Return);
  EXPECT_EQ(page->Entry()->name, "sky");
  EXPECT_EQ(host.Calls(), "changed sky");
}

TEST_F(GradientPage, ThePreviewStaysAtTheRightEdge) {
  Open("~[gradient <name=g>]~]");
  EXPECT_EQ(page->PreviewControl()->parentWidget()->geometry(), QRect(131, 36, 145, 145));
  page->resize(400, 383);
  EXPECT_EQ(page->PreviewControl()->parentWidget()->x(), 245);
  EXPECT_EQ(page->DefineButton()->x(), 245);
  EXPECT_EQ(page->PreviewControl()->size(), QSize(145, 145));
}

}  // namespace
