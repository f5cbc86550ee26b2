/*
 * Shows the window that asks whether to uninstall, and runs the uninstall when its first button is
 * pressed. That press locks the window and hands uninstall_run a cView, through which the sequence
 * shows its wait window, notices, failures and survey on top of this one. The result then decides
 * whether the window stays for another try, closes, or goes through SelfDelete first. mRunning
 * spans the whole run and blocks both a second start and closing.
 */
#include "setup/form_uninstall.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <unistd.h>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/core/zef_base_text.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_setup_banner.h"
#include "setup/com_setup_pictures.h"

namespace uninstaller {

namespace {


QLabel* label(QWidget* parent, std::string_view text, const QRect& place, int32_t pixels) {
  auto* made = new QLabel(qstring_from_text(text), parent);
  made->setGeometry(place);
  made->setFont(setup_arial_pixels(pixels));
  return made;
}

// A raised line across the window.
void bevel(QWidget* parent, const QRect& place) {
  auto* line = new QFrame(parent);
  line->setGeometry(place);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);
}

}  // namespace

// Message boxes want bare line feeds, so "a\r\nb" becomes "a\nb". The search resumes where it last
// replaced, and each pass removes one carriage return, so the loop ends.
QString box_text(std::string_view text) {
  std::string lines(text);
  size_t at = 0;
  while ((at = lines.find("\r\n", at)) != std::string::npos) lines.replace(at, 2, "\n");
  // ASCII words around the installation's folder, which is the file system's bytes.
  QString shown = qstring_from_file_name(lines);
  // A no-break space keeps the question mark on the same line as the word before it when the box
  // wraps its text.
  shown.replace(QStringLiteral(" ?"), QStringLiteral("\u00A0?"));
  return shown;
}

// Refuses an administrator and an empty folder. Both the installation folder and the one above it
// must be writable and searchable, because removing a directory also changes its parent.
bool uninstall_allowed(const rUninstallPlaces& places) {
  if (is_administrator() || places.installation_folder.empty()) return false;
  const std::string folder = path_remove_backslash(places.installation_folder);
  const std::string parent = path_folder(folder);
  return access(folder.c_str(), W_OK | X_OK) == 0 && !parent.empty() && access(parent.c_str(), W_OK | X_OK) == 0;
}

// The sequence's boxes, on the window.
class TForm1::cView : public iUninstallView {
public:
  explicit cView(TForm1& window) : mWindow(window) {}
  void WaitShow() override {
    mWait = wait_window_show(cnWorkMessage, &mWindow);
    // Lets the wait window paint before the sequence goes on with work on this same thread.
    QApplication::processEvents();
  }
  void WaitHide() override { mWait.reset(); }
  void Failure(std::string_view text) override {
    // A handler given in the options replaces the box entirely, so the sequence can run without
    // waiting for a user; Notice and Survey do likewise.
    if (mWindow.mOptions.failure) return mWindow.mOptions.failure(text);
    QMessageBox box(QMessageBox::Critical, qstring_from_text(cnCaption), box_text(text), QMessageBox::Ok, &mWindow);
    box.exec();
  }
  void Notice(std::string_view text) override {
    if (mWindow.mOptions.notice) return mWindow.mOptions.notice(text);
    QMessageBox box(QMessageBox::Information, qstring_from_text(cnCaption), box_text(text), QMessageBox::Ok,
                    &mWindow);
    box.exec();
  }
  bool Survey() override {
    if (mWindow.mOptions.survey) return mWindow.mOptions.survey();
    QMessageBox box(QMessageBox::Question, qstring_from_text(cnSurveyTitle), box_text(uninstall_survey_text()),
                    QMessageBox::Yes | QMessageBox::No, &mWindow);
    // Return on the untouched box declines, and only an explicit Yes counts as consent.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }

private:
  TForm1& mWindow;
  std::unique_ptr<TFormWait> mWait;
};

TForm1::TForm1(rUninstallPlaces places, rUninstallWindowOptions options)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mPlaces(std::move(places)),
      mOptions(std::move(options)) {
  setWindowTitle(qstring_from_text(cnCaption));
  setFixedSize(cnClientWidth, cnClientHeight);
  widget_set_background(this, cnSetupWindowColor);

  mBanner = std::make_unique<TQuellonBanner>();
  mBanner->SetBackgroundRect(0, 0, cnClientWidth, 67);
  mBanner->margin = 0;
  mImage1 = new TQuellonControl(this);
  mImage1->setObjectName(QStringLiteral("Image1"));
  mImage1->setGeometry(0, 0, cnClientWidth, 65);
  mImage1->SetScene(mBanner.get());
  bevel(this, QRect(-1, 64, 429, 10));

  QLabel* question = label(this, "Do You wish to Uninstall Quellon Pictavon ?", QRect(25, 88, 390, 22), 16);
  question->setObjectName(QStringLiteral("StaticText1"));
  label(this, "Note: By uninstalling you will also remove all data created when using application",
        QRect(24, 120, 400, 14), 11)
      ->setObjectName(QStringLiteral("Label1"));
  label(this, "such as capture configurations and various settings.", QRect(24, 136, 300, 14), 11)
      ->setObjectName(QStringLiteral("Label2"));
  bevel(this, QRect(0, 181, 429, 10));

  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("Panel3"));
  bar->setGeometry(0, 183, cnClientWidth, 54);
  widget_set_background(bar, cnSetupBarColor);
  mButton1 = new QPushButton(QStringLiteral("Uninstall"), bar);
  mButton1->setObjectName(QStringLiteral("Button1"));
  // Positions are relative to the bar, which starts at 183, so the buttons sit 199 pixels down the
  // window.
  mButton1->setGeometry(263, 16, 75, 25);
  mButton2 = new QPushButton(QStringLiteral("Cancel"), bar);
  mButton2->setObjectName(QStringLiteral("Button2"));
  mButton2->setGeometry(344, 16, 75, 25);
  for (QPushButton* button : {mButton1, mButton2}) {
    // Outside a QDialog a push button has this off by default, and Return would then not press the
    // focused button.
    button->setAutoDefault(true);
    button->setFocusPolicy(Qt::StrongFocus);
  }
  connect(mButton1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(mButton2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TForm1::~TForm1() {
  // The banner is a member and goes before the child widgets do, so the control must let go of it
  // here.
  if (mImage1) mImage1->SetScene(nullptr);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  window_keyboard_on_show(this, mButton1);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Button2Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Cancel and Escape also arrive here through close(), so this one test covers them too.
  if (mRunning) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TForm1::Button1Click() {
  if (mRunning) return;
  // Set before the run, since processEvents and the boxes' own event loops can deliver clicks and
  // close requests meanwhile.
  mRunning = true;
  setEnabled(false);
  cView view(*this);
  mLastEnd = uninstall_run(mPlaces, view, {}, &mAbove);
  // Must be cleared before the switch, or closeEvent would ignore the close() calls below.
  mRunning = false;
  setEnabled(true);
  switch (mLastEnd) {
    case UNINSTALL_RUNNING:
      // Disabling the window took the focus off its button, so it is given back for another try.
      mButton1->setFocus();
      return;
    case UNINSTALL_DONE:
      SelfDelete();
      return;
    case UNINSTALL_FAILED:
      close();
      return;
  }
}

void TForm1::Button2Click() { close(); }

void TForm1::SelfDelete() {
  // mAbove was handed to uninstall_run by address, so this may only follow a run.
  uninstall_self_delete(mPlaces, mAbove);
  close();
}

}  // namespace uninstaller
