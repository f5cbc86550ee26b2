// The designer's window offscreen: its caption, the settings read when it is made (the
// recent lists kept), the placement applied at show and taken at hide, the settings written
// in the close query and at hide, and a close that goes on when the save fails.
#include "designer/window/form_designer.h"

#include <QApplication>
#include <QCloseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "controls/scenes/qln_shell.h"
#include "designer/model/com_app_commons.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"

namespace {

namespace fs = std::filesystem;
using tPaths = std::vector<std::string>;

class DesignerWindow : public ::testing::Test {
protected:
  void SetUp() override {
    env.SetUserFolders(dir.path().string());
    fs::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/Pictavon-Tools-Designer");
    data_folder();
    app_commons_unit_start();
  }
  void TearDown() override {
    app_commons_unit_end();
    installs_settle("");
  }
  // The settings file of a record and lists.
  void WriteSettings(const rAppCommons& commons, const tPaths* reopen = nullptr, const tPaths* libraries = nullptr) {
    zef_test::write_file(app_commons_file(), app_commons_text(commons, reopen, libraries));
  }
  // What the settings file holds now.
  std::unique_ptr<rAppCommons> ReadSettings(tPaths* reopen = nullptr) {
    auto commons = std::make_unique<rAppCommons>();
    if (!fs::exists(app_commons_file()) ||
        !app_commons_read(*commons, zef_test::read_file(app_commons_file()), reopen, nullptr))
      return nullptr;
    return commons;
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
};

TEST_F(DesignerWindow, TheCaptionAndTheSettingsReadWhenMade) {
  rAppCommons stored;
  stored.help_lid = 5;
  stored.scn_canv = 3;
  const tPaths reopen = {"/t/one.VectorCalloutTool", "/t/two.VectorMagnifierTool"};
  const tPaths libraries = {"/lib"};
  WriteSettings(stored, &reopen, &libraries);

  TFormDesigner form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Pictavon Tools Designer 1.10");
  EXPECT_EQ(gAppTitle, "Pictavon Tools Designer 1.10");
  EXPECT_EQ(QApplication::applicationDisplayName().toStdString(), gAppTitle);
  EXPECT_EQ(gAppCommons->help_lid, 5);
  EXPECT_EQ(gAppCommons->scn_canv, 3);
  EXPECT_EQ(form.ReopenList(), reopen);
  EXPECT_EQ(form.LibraryList(), libraries);
  EXPECT_EQ(form.Document().Current(), nullptr) << "no document at start";
}

// The first run: no file, the defaults, the window centred at its designed size; closing
// writes the file with the lists it read (none) and the placement it had.
TEST_F(DesignerWindow, TheCloseQueryAndTheHideEachWriteTheSettings) {
  TFormDesigner form;
  form.show();
  ASSERT_TRUE(form.isVisible());
  EXPECT_FALSE(fs::exists(app_commons_file()));

  // The close query alone (the window still shown): the settings are written.
  QCloseEvent close;
  QApplication::sendEvent(&form, &close);
  EXPECT_TRUE(close.isAccepted());
  auto after_query = ReadSettings();
  ASSERT_NE(after_query, nullptr);
  EXPECT_TRUE(after_query->form_main.IsUnset()) << "the placement is taken at hide";

  fs::remove(app_commons_file());
  form.hide();
  auto after_hide = ReadSettings();
  ASSERT_NE(after_hide, nullptr);
  EXPECT_FALSE(after_hide->form_main.IsUnset());
  EXPECT_EQ(int32_t{after_hide->form_main.w}, form.frameGeometry().width());
}

TEST_F(DesignerWindow, TheStoredPlacementComesBackAndTheNewOneIsStored) {
  rAppCommons stored;
  stored.form_main = {false, 30, 40, 600, 500, 596, 496};
  const tPaths reopen = {"/t/kept.VectorLineTool"};
  WriteSettings(stored, &reopen);

  QRect left;
  {
    TFormDesigner form;
    form.show();
    // The client takes its stored size: the frame the window gets is not known before it
    // shows.
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(30, 40));
    EXPECT_EQ(form.size(), QSize(596, 496));
    form.setGeometry(50, 60, 640, 480);
    left = form.frameGeometry();
    EXPECT_TRUE(form.close());
  }
  tPaths reopen_back;
  auto back = ReadSettings(&reopen_back);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(QRect(back->form_main.x, back->form_main.y, back->form_main.w, back->form_main.h), left);
  EXPECT_EQ(int32_t{back->form_main.cw}, 640);
  EXPECT_EQ(int32_t{back->form_main.ch}, 480);
  EXPECT_EQ(reopen_back, reopen) << "the lists it read are written back";

  // A new window comes back where the last one was left.
  app_commons_unit_end();
  app_commons_unit_start();
  TFormDesigner again;
  again.show();
  EXPECT_EQ(again.frameGeometry(), left);
  again.close();
}

// A save that fails keeps the old file, and the window closes all the same.
TEST_F(DesignerWindow, AFailedSaveKeepsTheOldFileAndTheWindowCloses) {
  const std::string old = "~\\config@app_commons\\\r\n  ~<help_lid = 9 >\r\n~\\\\\r\n";
  zef_test::write_file(app_commons_file(), old);
  TFormDesigner form;
  EXPECT_EQ(gAppCommons->help_lid, 9);
  gAppCommons->path_docs = std::string(100000, 'x');
  form.show();
  {
    zef_test::FileSizeLimit limit(50000);
    EXPECT_TRUE(form.close());
  }
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(zef_test::read_file(app_commons_file()), old);
  EXPECT_EQ(zef_test::entries(data_folder()), std::vector<std::string>{std::string(cnAppCommonsFileName)});
}

}  // namespace
