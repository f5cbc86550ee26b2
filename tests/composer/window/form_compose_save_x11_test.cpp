// "Save As Image"'s step list on a real display, every step on and a long file name: the
// screenshot (compose_save_steps_x11.png) is for a person to look at; the test checks the
// buttons, that the list asks before anything is written, and that "Don't show" writes
// dont_onf.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/commands/com_compose_documents.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_message_box.h"
#include "tests/composer/window/com_compose_window_fixture.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/support/zef_test_image.h"

namespace {

using rSaveScreen = rComposeScreen;

TEST(OnX11, SaveAsImageStepList) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rSaveScreen screen;
  screen.SetUp();
  TFormCompose::SetBoxAnswer(nullptr);  // the real box
  rCaptureCommons& c = *gCaptureCommons;
  c.dont_onf = false;
  c.composition->df_resize = true;
  c.df_clipcp = c.df_doshow = c.nw_afoutp = c.cl_afoutp = true;
  c.of_fnkind = FILE_NAME_DIRECT;
  c.of_format = OUTPUT_PNG;
  c.of_direfn = screen.dir / "Pictures/Annual report 2026/chapter two/the final output.png";
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  {
    rCapEntry* e = screen.AddImage(160, 100);
    std::lock_guard hold(gCaptureLock);
    e->img_source.reset(zef_test::bitmap_of(160, 100, bmf_32BGRA, [](int32_t, int32_t) { return 0xFF3366CCu; }).release());
  }
  w.Canvas()->RebuildScene();

  bool asked = false;
  qln_test::answer<TFormDlg>([&](TFormDlg& box) {
    asked = true;
    ASSERT_TRUE(qln_test::pump_until([&] { return box.isVisible() && box.Button(DLG_YES)->isVisible(); }));
    qln_test::pump(100);
    qln_test::save_window_shot(box, "compose_save_steps_x11.png");
    EXPECT_EQ(box.Button(DLG_YES)->text().toStdString(), "Continue");
    EXPECT_EQ(box.Button(DLG_NO)->text().toStdString(), "Cancel");
    EXPECT_EQ(box.DefaultButton(), box.Button(DLG_YES));
    ASSERT_NE(box.DontShow(), nullptr);
    EXPECT_TRUE(box.DontShow()->isVisible());
    box.DontShow()->setChecked(true);
    box.Button(DLG_NO)->click();
  });
  w.Command("OutputImage2")->trigger();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(c.dont_onf) << "\"Don't show\" writes the setting";
  EXPECT_FALSE(std::filesystem::exists(c.out_fname)) << "Cancel writes nothing";
  screen.TearDown();
}

}  // namespace

namespace {

// "Can't Open" for a document cut short, in a folder with a long path: the box gives the
// load's coded message and the path wraps (compose_cant_open_x11.png is for a person to look
// at).
TEST(OnX11, CantOpenSaysWhy) {
  if (!qln_test::on_x11()) GTEST_SKIP() << "needs an X display";
  rSaveScreen screen;
  screen.SetUp();
  TFormCompose::SetBoxAnswer(nullptr);  // the real box
  const std::string folder = screen.dir / "Documents/Compositions of the annual report/second chapter drafts";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/the harbour at sunset, the last version.Screenshot";
  std::ofstream(file, std::ios::binary) << std::string("this is no composition at all", 29);
  TFormCompose& w = screen.Open();
  w.move(0, 0);
  bool shown = false;
  // The progress box comes and goes first; the box with OK is the failure's.
  QTimer user;
  user.setInterval(10);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = dynamic_cast<TFormDlg*>(QApplication::activeModalWidget());
    if (!box || shown || !box->isVisible() || !box->Button(DLG_OK) || !box->Button(DLG_OK)->isVisible()) return;
    shown = true;
    qln_test::pump(150);
    qln_test::save_window_shot(*box, "compose_cant_open_x11.png");
    EXPECT_LE(box->InfoScene()->GetContentWidth(), dlg_text_layout_width(box->InfoControl()->width(), 0));
    box->Button(DLG_OK)->click();
  });
  user.start();
  EXPECT_FALSE(OpenCompositionFile(w, file));
  user.stop();
  EXPECT_TRUE(shown);
  screen.TearDown();
}

}  // namespace
