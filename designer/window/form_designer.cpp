#include "designer/window/form_designer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QWidget>

#include "controls/scenes/qln_shell.h"
#include "designer/model/com_app_commons.h"
#include "platform/zef_platform_qt.h"

namespace {

// The client area the window is designed for; a stored placement replaces it at show.
constexpr int cnDesignWidth = 953;
constexpr int cnDesignHeight = 743;

}  // namespace

TFormDesigner::TFormDesigner() { FormCreate(); }

TFormDesigner::~TFormDesigner() = default;

void TFormDesigner::FormCreate() {
  gAppTitle = "Pictavon Tools Designer " + std::string(cnDesignerVersion);
  QApplication::setApplicationDisplayName(qstring_from_text(gAppTitle));
  setWindowTitle(qstring_from_text(gAppTitle));
  setCentralWidget(new QWidget(this));
  resize(cnDesignWidth, cnDesignHeight);
  // A file that cannot be read leaves the defaults and empty lists.
  if (gAppCommons) load_app_commons(&mReopen, &mLibraries);
}

void TFormDesigner::setVisible(bool visible) {
  // The placement goes to the window manager with the window's first map: a move after it
  // lands where the frame it adds is not yet counted.
  if (visible && !isVisible() && gAppCommons) gAppCommons->form_main.ApplyTo(this, false);
  QMainWindow::setVisible(visible);
}

void TFormDesigner::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (event->spontaneous() || mShownOnce) return;
  mShownOnce = true;
  FormShow();
}

void TFormDesigner::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (event->spontaneous() || !mShownOnce) return;
  mShownOnce = false;
  FormHide();
}

void TFormDesigner::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TFormDesigner::FormShow() {}

void TFormDesigner::FormHide() {
  if (!gAppCommons) return;
  gAppCommons->form_main.CaptureFrom(this);
  SaveSettings();
}

bool TFormDesigner::FormCloseQuery() {
  SaveSettings();
  return true;
}

bool TFormDesigner::SaveSettings() {
  // A save that fails keeps the old file; the window goes on all the same.
  try {
    return save_app_commons(&mReopen, &mLibraries);
  } catch (...) {
    return false;
  }
}
