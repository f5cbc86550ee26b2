// What the composer window keeps of the user's work: the canvas's letter keys act only on
// the focused canvas and never with Ctrl, Alt or Super held, and a capture, into a shown
// composer or none, is work that New, Open and Exit ask about before dropping it.
#include "composer/window/form_compose.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "capture/screen/com_capture_routine.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/model/com_capture.h"
#include "composer/panels/com_browse_panel.h"
#include "composer/window/com_compose_calls.h"
#include "controls/scenes/qln_shell.h"
#include "tests/composer/commands/com_fake_compose_window.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/support/zef_test_image.h"

namespace {

// Checks when the composer may drop or alter objects, by counting the entries of the shared
// composition before and after a key press or a command. One test sends keys to the canvas and to
// edit fields beside it; the other hands over a capture with the window in each of its states and
// answers the question about unsaved changes. The composition and its modified flag outlive the
// window, so each pass has to leave them as the next one expects. The count is read under the
// capture lock, which callers must not already hold.
int32_t entry_count() {
  std::lock_guard hold(gCaptureLock);
  return gCapture->Count();
}

}  // namespace

// Each pass adds an object, selects it, focuses the target and presses one key. A key that is not
// meant for the canvas must leave both the number of entries and the position alone.
TEST_F(ComposeWindow, LetterKeysActOnlyOnTheFocusedCanvasAndNeverInAChord) {
  enum eTarget { CANVAS, SPIN, PATH, MEMO };
  struct rCase {
    const char* name;
    eTarget target;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool locked;
    bool removed;
    double moved;  // along x
  } const cases[] = {
      {"D removes", CANVAS, Qt::Key_D, Qt::NoModifier, false, true, 0},
      {"Delete removes", CANVAS, Qt::Key_Delete, Qt::NoModifier, false, true, 0},
      {"Shift+E moves", CANVAS, Qt::Key_E, Qt::ShiftModifier, false, false, 1},
      {"E on a locked object", CANVAS, Qt::Key_E, Qt::NoModifier, true, false, 0},
      {"Ctrl+D", CANVAS, Qt::Key_D, Qt::ControlModifier, false, false, 0},
      {"Alt+D", CANVAS, Qt::Key_D, Qt::AltModifier, false, false, 0},
      {"Super+D", CANVAS, Qt::Key_D, Qt::MetaModifier, false, false, 0},
      {"Ctrl+W", CANVAS, Qt::Key_W, Qt::ControlModifier, false, false, 0},
      {"Ctrl+Q", CANVAS, Qt::Key_Q, Qt::ControlModifier, false, false, 0},
      {"D in a spin edit", SPIN, Qt::Key_D, Qt::NoModifier, false, false, 0},
      {"D in the path box", PATH, Qt::Key_D, Qt::NoModifier, false, false, 0},
      {"D in a text editor", MEMO, Qt::Key_D, Qt::NoModifier, false, false, 0},
  };
  // An anchor keeps the layout from moving the selection with the content.
  AddImage(40, 30)->locked = true;
  TFormCompose& w = Open();
  TCaptureControl* canvas = w.Canvas();
  // These edits stand for input fields beside the canvas. The panel is their parent and deletes
  // them; as children added later they need the explicit show().
  auto* spin = new QSpinBox(w.Panel(PANEL_SCENE));
  auto* memo = new QPlainTextEdit(w.Panel(PANEL_SCENE));
  spin->show();
  memo->show();
  w.SelectPanel(PANEL_BROWSE);
  QComboBox* path = w.BrowsePanel() ? w.BrowsePanel()->PathBox() : nullptr;
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry* e = AddImage(40, 30);
    e->offs_x = 100;
    e->locked = c.locked;
    // The scene is rebuilt before the selection, so that it holds the new entry when the canvas is
    // asked to select it.
    canvas->RebuildScene();
    canvas->Select(e, nullptr);
    // Both edits sit in the scene panel, which is brought up first so that they can take the
    // focus.
    if (c.target == SPIN || c.target == MEMO) w.SelectPanel(PANEL_SCENE);
    QWidget* target = c.target == CANVAS ? static_cast<QWidget*>(canvas)
                      : c.target == SPIN ? static_cast<QWidget*>(spin)
                      : c.target == PATH ? static_cast<QWidget*>(path)
                                         : static_cast<QWidget*>(memo);
    ASSERT_NE(target, nullptr);
    target->setFocus();
    QApplication::processEvents();
    // Without this check the cases that expect no effect would also pass when the key reached no
    // one.
    ASSERT_TRUE(target->hasFocus());
    const int32_t before = entry_count();
    // The position is read again here and compared as a difference, so a shift by the layout
    // doesn't matter. Shift+E must give exactly 1.
    const double x = e->offs_x;
    Press(target, c.key, c.modifiers);
    // With the anchor and the object there are two entries: D leaves one, Ctrl+D leaves both.
    EXPECT_EQ(entry_count(), before - (c.removed ? 1 : 0));
    // The entry is gone after a removal, so its pointer must not be read and there is nothing left
    // to clean up.
    if (c.removed) continue;
    EXPECT_EQ(e->offs_x - x, c.moved);
    // The canvas lets go of the entry before it is removed, so it keeps no selection of a deleted
    // object.
    canvas->Select(nullptr, nullptr);
    std::lock_guard hold(gCaptureLock);
    gCapture->RemoveEntry(e);
  }
}

TEST_F(ComposeWindow, ACaptureIntoAnyComposerIsWorkNewOpenAndExitAskAbout) {
  enum eComposer { NEVER_OPENED, CLOSED, SHOWN };
  struct rCase {
    const char* name;
    eComposer composer;
    const char* command;  // "New1", "Open1" or "Exit"
  } const cases[] = {
      {"never opened, New", NEVER_OPENED, "New1"},   {"never opened, Open", NEVER_OPENED, "Open1"},
      {"never opened, Exit", NEVER_OPENED, "Exit"},  {"closed, New", CLOSED, "New1"},
      {"closed, Open", CLOSED, "Open1"},             {"closed, Exit", CLOSED, "Exit"},
      {"shown, New", SHOWN, "New1"},                 {"shown, Open", SHOWN, "Open1"},
      {"shown, Exit", SHOWN, "Exit"},
  };
  rCaptureCalls calls;
  compose_fill_calls(calls);
  // The question without a composer: the window-less boxes, answered as the window's are.
  struct rBoxes : cFakeComposeWindow {
    // References to the fixture's own record and answer, so the checks below are the same whether
    // the question comes from a window or not.
    std::vector<std::string>& titles;
    int32_t& answer;
    rBoxes(std::vector<std::string>& t, int32_t& a) : titles(t), answer(a) {}
    int32_t MessageBox(const rMessageBoxOptions& options) override {
      titles.push_back(options.title);
      return answer;
    }
  } no_composer(boxes, answer);
  // Without a composer the question goes to this default window. It is a local object, so the
  // default is cleared again at the end of the test.
  compose_set_default_window(&no_composer);
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.composer == CLOSED) {
      Open();
      Close();
    }
    if (c.composer == SHOWN) Open();
    // The capture as the capture routine hands it over: into the shown composer or none.
    cBitmap* picture = zef_test::bitmap_of(60, 40, bmf_32BGRA, zef_test::smooth).release();
    calls.AddCapturedImage(picture, {0, 0, 60, 40}, CAPTURE_INTO_SETTING, true, "Captured");
    // The capture counts as unsaved work at once, even when no window is there to show it.
    EXPECT_TRUE(gCaptureModified.load());
    gOpenComposerRequest = false;
    // Cleared after the capture, so the single title expected below can only come from the
    // command.
    boxes.clear();
    files.clear();
    answer = DLG_RESULT_CANCEL;
    // Exit is asked through the call table, which works without a window. Its true result means
    // that the exit must not go on.
    if (std::string(c.command) == "Exit") {
      EXPECT_TRUE(calls.confirm_save_changes(nullptr, "the Exit of the Application")) << "Cancel keeps the work";
    } else {
      // New and Open are menu commands and need a window, so one is opened if there is none. The
      // capture lies in the shared composition and must survive that opening.
      TFormCompose& w = window ? *window : Open();
      w.Command(c.command)->trigger();
      EXPECT_TRUE(files.empty()) << "Cancel stops the command";
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Save Changes ?"});
    EXPECT_EQ(entry_count(), 1);
    // No lets New go on: the capture is dropped.
    answer = DLG_RESULT_NO;
    // An Exit case may still have no window at this point, so one is opened for the final New.
    TFormCompose& w = window ? *window : Open();
    w.Command("New1")->trigger();
    EXPECT_EQ(entry_count(), 0);
    EXPECT_FALSE(gCaptureModified.load());
    // The pass ends with no window and an empty composition; the count of one entry in the next
    // pass relies on that.
    Close();
  }
  compose_set_default_window(nullptr);
}
