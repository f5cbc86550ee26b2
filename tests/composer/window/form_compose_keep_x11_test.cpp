// What keeps the user's work, on a real display for a person to look at: the unsaved-changes
// question after a capture into a composer that was not open (compose_capture_question_x11
// .png), "Can't Open" over the work a damaged copy left alone (compose_cant_open_kept_x11
// .png, then compose_kept_after_cant_open_x11.png), and a text in several scripts after the
// document was saved and opened again, in the text editor (compose_text_editor_scripts_x11
// .png) and on the canvas (compose_text_canvas_scripts_x11.png).
#include <QApplication>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "capture/records/com_annot_attr.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_documents.h"
#include "composer/scenes/com_capture_scene.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_stored_text.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/support/zef_test_encoding.h"
#include "tests/support/zef_test_image.h"
#include "tools/editors/form_edit_text.h"

namespace {

// Waits for the modal box that shows the button (the progress box shows only Cancel), then
// acts on it.
void answer_box(uint8_t shown, std::function<void(TFormDlg&)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [shown, act = std::move(act), poll]() mutable {
    auto* box = dynamic_cast<TFormDlg*>(QApplication::activeModalWidget());
    if (box && box->isVisible() && box->Button(shown) && box->Button(shown)->isVisible()) {
      act(*box);
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, qApp, [poll] { if (*poll) (*poll)(); });
  };
  QTimer::singleShot(10, qApp, [poll] { if (*poll) (*poll)(); });
}

int32_t entries() {
  std::lock_guard hold(gCaptureLock);
  return gCapture->Count();
}

}  // namespace

TEST(OnX11, WorkIsKeptAfterACaptureAFailedOpenAndInAnyScript) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  // The code pages, as the program registers them at start.
  zef_test::FreshEncodingRegistry fresh;
  encodings_register_windows();
  rComposeScreen screen;
  screen.SetUp();
  TFormCompose::SetBoxAnswer(nullptr);  // the real boxes

  // A capture while no composer is shown, as every capture from the tray comes.
  cBitmap* picture = zef_test::bitmap_of(800, 600, bmf_32BGRA, [](int32_t x, int32_t y) {
                       return x < 160 && y < 120 ? zef_test::noisy(x, y) : 0xFF000000u | zef_test::smooth(x, y);
                     }).release();
  AddCapturedImage(nullptr, picture, {.cbox_r = 800, .cbox_b = 600, .is_capture = true, .show = true});
  EXPECT_TRUE(gCaptureModified.load());
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  ASSERT_TRUE(qln_test::pump_until([&] { return w.isVisible(); }));
  qln_test::pump(300);

  bool asked = false;
  answer_box(DLG_YES, [&](TFormDlg& box) {
    asked = true;
    qln_test::pump(200);
    qln_test::save_window_shot(box, "compose_capture_question_x11.png");
    box.Button(DLG_CANCEL)->click();
  });
  w.Command("New1")->trigger();
  EXPECT_TRUE(asked) << "New asks about the capture";
  EXPECT_EQ(entries(), 1) << "Cancel keeps it";

  // A text in several scripts beside it, saved as a document.
  const std::u32string typed = U"café €5 Привет 漢字 ✓";
  {
    std::lock_guard hold(gCaptureLock);
    rCapEntry* e = gCapture->AppendEntry();
    e->kind = CAP_TEXT;
    e->tool_text = rTTextAttr::Create();
    e->tool_text->loc_lang = "en";
    e->tool_text->loc_cntr = "US";
    e->tool_text->loc_vrnt.clear();
    e->tool_text->txt_fsize = 28;
    e->text = entry_text_page(*e).Write(typed);
    e->offs_x = 40, e->offs_y = 40;
    // Laid out with the composition scene's font, as an opened document is: the layout keeps
    // the faces of the font it was made with.
    cRendererSurface scratch;
    layout_entry_text(scratch, *w.Scene()->Font(), *e, false);
  }
  w.Canvas()->RebuildScene();
  const std::string document = screen.dir / "mixed.Screenshot";
  ASSERT_TRUE(save_composition_file(document));
  gCaptureFileName = document;
  gCaptureModified = false;

  // Its copy with bytes flipped far inside will not open: the work stays.
  std::string bytes;
  {
    std::ifstream in(document, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 18001u);
  for (size_t at : {12000, 12001, 12002, 14000, 15000, 16000, 17000, 18000}) bytes[at] = char(~bytes[at]);
  const std::string flipped = screen.dir / "flipped.Screenshot";
  std::ofstream(flipped, std::ios::binary) << bytes;
  bool failed = false;
  answer_box(DLG_OK, [&](TFormDlg& box) {
    failed = true;
    qln_test::pump(200);
    const QImage whole = qln_test::grab_screen();
    whole.save(qln_test::screenshot_path("compose_cant_open_kept_x11.png"));
    box.Button(DLG_OK)->click();
  });
  EXPECT_FALSE(OpenCompositionFile(w, flipped));
  EXPECT_TRUE(failed);
  EXPECT_EQ(entries(), 2);
  EXPECT_EQ(gCaptureFileName, document);
  EXPECT_FALSE(gCaptureModified.load());
  qln_test::pump(500);
  qln_test::save_window_shot(w, "compose_kept_after_cant_open_x11.png");

  // The document opened again: the editor and the canvas show the text as typed.
  ASSERT_TRUE(OpenCompositionFile(w, document));
  rCapEntry* text = nullptr;
  {
    std::lock_guard hold(gCaptureLock);
    for (rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
      if (e->kind == CAP_TEXT) text = e;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(entry_text_page(*text).Read(text->text), typed);
  qln_test::pump(800);
  qln_test::save_window_shot(w, "compose_text_canvas_scripts_x11.png");
  QString shown;
  qln_test::answer<TFormEditText>([&](TFormEditText& editor) {
    qln_test::pump(300);
    shown = editor.Memo()->toPlainText();
    qln_test::save_window_shot(editor, "compose_text_editor_scripts_x11.png");
    editor.reject();
  });
  std::string edited = text->text;
  EXPECT_FALSE(w.EditText(edited, entry_text_page(*text), 200, 200));
  EXPECT_EQ(shown.toStdU32String(), typed);
  screen.TearDown();
}
