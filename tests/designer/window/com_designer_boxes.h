// The fixture of the designer's command tests offscreen: a user's folders and designer
// settings of the test's own, the desktop's opener recorded instead of run, and every message
// box answered as it shows (by the button `answer` names, else closed), its title recorded.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/widgets/qln_heading.h"
#include "tests/designer/window/com_designer_units.h"

namespace designer_test {

// The titles of the boxes in order, joined by "|".
inline std::string box_titles(const std::vector<rMessageBoxOptions>& boxes) {
  std::string titles;
  for (const rMessageBoxOptions& box : boxes) titles += (titles.empty() ? "" : "|") + box.title;
  return titles;
}

}  // namespace designer_test

class DesignerBoxes : public DesignerUnits {
protected:
  void SetUp() override {
    DesignerUnits::SetUp();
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
    DesignerUnits::TearDown();
  }

  QTimer* watch = nullptr;
  int32_t answer = -1;  // the button (eDlgButtonId) pressed in a box; -1: closed
  std::vector<std::string> opened, shown;
};
