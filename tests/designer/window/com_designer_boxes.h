// The fixture of the designer's command tests offscreen: a user's folders and designer
// settings of the test's own, the desktop's opener recorded instead of run, and every message
// box answered as it shows (by the button `answer` names, else closed), its title recorded.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/widgets/qln_heading.h"
#include "designer/model/com_app_commons.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"

class DesignerBoxes : public ::testing::Test {
protected:
  void SetUp() override {
    env.SetUserFolders(dir.path().string());
    std::filesystem::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/Pictavon-Tools-Designer");
    app_commons_unit_start();
    link_opener_set([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [this] {
      auto* box = dynamic_cast<TFormDlg*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      shown.push_back(box->Heading()->HeadingScene().caption_text);
      if (answer >= 0 && box->Button(uint8_t(answer)) && box->Button(uint8_t(answer))->isVisible())
        box->Button(uint8_t(answer))->click();
      else
        box->reject();
    });
    watch->start(5);
  }
  void TearDown() override {
    delete watch;
    link_opener_set(nullptr);
    app_commons_unit_end();
    installs_settle("");
  }

  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  QTimer* watch = nullptr;
  int32_t answer = -1;  // the button (eDlgButtonId) pressed in a box; -1: closed
  std::vector<std::string> opened, shown;
};
