// The tool editors on a real display, typed into through the keyboard: the callout editor
// in both modes and the text-tool editor. The screenshots (edit_callout_text_x11.png,
// edit_callout_number_x11.png, edit_text_tool_x11.png in ZEF_SCREENSHOT_DIR, else the
// temporary folder) are for a person to look at.
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "capture/settings/com_embedded_files.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_textobject.h"
#include "framework/render/text/zef_font.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/views/zef_test_views.h"
#include "tools/editors/com_placed_text_edit.h"
#include "tools/editors/form_edit_tool_text.h"
#include "views/com_tool_attrs.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

using namespace qln_test;

namespace {

const std::string cnBuiltIn = std::string(ZEF_FIXTURES_DIR) + "/../../resources/tools/";

// Types "ok" on a line of its own before the text, takes the screenshot, leaves the memo by Tab and cancels by
// Escape; the copy took the text, the placed tool did not.
void type_and_cancel(TFormEditToolText& form, cX11Input& input, const std::string& before, const std::string& shot,
                     const std::function<std::string()>& placed_text) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(pump_until([&] { return form.isVisible() && form.focusWidget() == form.Memo(); })) << shot;
  // The keys go where the display's focus is: with no window manager and a window of an
  // earlier test gone, that can be the window under the pointer.
  input.MoveOver(form.Memo());
  pump(100);
  // The cursor starts at the memo's start.
  for (const char* name : {"o", "k", "Return"}) input.Key(name);
  ASSERT_TRUE(pump_until([&] { return form.Edit()->EditedText() == "ok|" + before; }))
      << shot << ": " << form.Edit()->EditedText();
  pump(300);
  save_window_shot(form, shot);
  input.Key("Tab");
  ASSERT_TRUE(pump_until([&] { return form.focusWidget() != form.Memo(); })) << shot;
  input.Key("Escape");
  ASSERT_TRUE(pump_until([&] { return !form.isVisible(); })) << shot;
  EXPECT_EQ(form.result(), 2);
  EXPECT_EQ(placed_text(), before) << shot;
}

}  // namespace

TEST(OnX11, PlacedToolEditorsTypedInto) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "no XTest";
  embedded_files_register();
  zef_test::Canvas canvas(300, 200);
  cFontWinTT font;
  // The program's own built-in callout.
  auto callout = zef_test::tool_from_text(zef_test::read_file(cnBuiltIn + "embed_callout1.txt"), TOOL_TEXT);
  cViewCallout view(callout.get());
  view.mCustomText = "12";
  view.mCustomNumber = true;
  ASSERT_TRUE(view.Layout(&canvas.rs, &font, 1));
  rObject* text_box = object_of_entry(find_tool_entry(callout.get(), DK_OBJECT, ROLE_TEXTBOX, false));
  {
    TFormEditCallout form(nullptr, 500, 400, &view, PLACED_EDIT_ANNOTATION, "Callout");
    type_and_cancel(form, input, "Callout", "edit_callout_text_x11.png", [&] { return text_box->mask; });
  }
  {
    TFormEditCallout form(nullptr, 500, 400, &view, PLACED_EDIT_NUMBERING, "12");
    type_and_cancel(form, input, "12", "edit_callout_number_x11.png", [&] { return view.mCustomText; });
  }
  auto tool = zef_test::tool_fixture("text_tool.txt", TOOL_TYPE, TYPE_TOOL_TEXT);
  cViewText text_view(tool.get());
  std::string shown;
  {
    TFormEditTText form(nullptr, 500, 400, &text_view, "Sample");
    type_and_cancel(form, input, "Sample", "edit_text_tool_x11.png", [&] {
      text_view.GetText(shown);
      return shown;
    });
  }
  // The closed windows leave the screen before the next test looks at it.
  pump(300);
}
