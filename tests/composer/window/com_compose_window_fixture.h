// The composer window offscreen for tests: made and shown over a temporary user folder, its
// boxes and file dialogs answered by the test (answer), the composition emptied afterwards.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/records/com_composition_attr.h"
#include "capture/screen/com_capture_requests.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "capture/settings/com_embedded_files.h"
#include "capture/settings/com_installs.h"
#include "composer/model/com_capture.h"
#include "composer/window/com_compose_calls.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_checkbox.h"
#include "framework/core/zef_base_text.h"
#include "framework/core/zef_platform.h"
#include "support/zef_test.h"
#include "support/zef_test_env.h"
#include "tests/composer/window/com_compose_window_env.h"

// "_yyyy-mm-dd" of today, as an incremental name appends it.
inline std::string zef_test_today_suffix() {
  rDate today;
  date_now(today);
  return "_" + int_to_text(NUM_ZERO_PAD, 4, today.year) + "-" + int_to_text(NUM_ZERO_PAD, 2, today.month) + "-" +
         int_to_text(NUM_ZERO_PAD, 2, today.day);
}

class ComposeWindow : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Start();
    gCaptureFileName.clear();
    gCaptureModified = false;
    gHelpUpdatesPending = false;
    TFormCompose::SetBoxAnswer([this](const rMessageBoxOptions& options) {
      boxes.push_back(options.title);
      return answer;
    });
    TFormCompose::SetFileAnswer([this](const rFileQuestion& question) {
      files.push_back(question.title);
      return std::string();
    });
  }
  void TearDown() override {
    window.reset();
    composer_tray_calls() = {};
    TFormCompose::SetBoxAnswer(nullptr);
    TFormCompose::SetFileAnswer(nullptr);
    gCaptureFileName.clear();
    gCaptureModified = false;
    ui.End();
  }

  // A window made and shown; the window frees itself on close, so the test holds it
  // through a guarded pointer.
  TFormCompose& Open() {
    auto* made = new TFormCompose();
    window.reset(made);
    made->setAttribute(Qt::WA_DeleteOnClose, false);
    made->resize(1000, 700);
    made->show();
    QApplication::processEvents();
    return *made;
  }
  void Close() {
    window->close();
    window.reset();
  }
  // As the program's own additions do, the output commands follow (an empty composition has
  // none); the modified mark is left alone.
  rCapEntry* AddImage(int32_t width, int32_t height) {
    rCapEntry* e = nullptr;
    {
      std::lock_guard hold(gCaptureLock);
      e = gCapture->AppendEntry();
      e->kind = CAP_IMAGE;
      e->dims_dx = width;
      e->dims_dy = height;
    }
    if (window) window->UpdateOutputCommands();
    return e;
  }
  static void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
  }
  rComposition& Scene() { return *gCaptureCommons->composition; }
  // "Save As Image" writes the output straight to file as PNG: no step list, no clipboard,
  // nothing shown or cleared afterwards; an existing file replaced only with overwrite.
  static void SaveOutputStraightTo(const std::string& file, bool overwrite) {
    rCaptureCommons& c = *gCaptureCommons;
    c.dont_onf = true;
    c.df_clipcp = c.df_doshow = c.nw_afoutp = c.cl_afoutp = false;
    c.of_overex = overwrite;
    c.of_fnkind = FILE_NAME_DIRECT;
    c.of_format = OUTPUT_PNG;
    c.of_direfn = file;
  }
  // A control of the window by its name; a missing one fails the test.
  template <class T>
  T* Find(const char* name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  TQLNCheckBox* Box(const char* name) { return Find<TQLNCheckBox>(name); }
  // The text of a line edit, else of a memo, by name.
  std::string Shown(const char* name) {
    if (auto* edit = window->findChild<QLineEdit*>(name)) return edit->text().toStdString();
    return Find<QPlainTextEdit>(name)->toPlainText().toStdString();
  }

  cComposeWindowEnv ui;
  zef_test::TempDir& dir = ui.dir;
  std::unique_ptr<TFormCompose> window;
  std::vector<std::string> boxes, files;
  int32_t answer = DLG_RESULT_NO;
};

// The fixture driven by hand in a plain TEST: the X11 tests set it up, open the window on the
// display, and tear it down themselves.
struct rComposeScreen : ComposeWindow {
  void TestBody() override {}
  using ComposeWindow::AddImage;
  using ComposeWindow::dir;
  using ComposeWindow::Open;
  using ComposeWindow::Scene;
  using ComposeWindow::SetUp;
  using ComposeWindow::TearDown;
};
