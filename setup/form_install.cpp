/*
 * Builds the setup wizard's window and drives it from the welcome page through licence and
 * destination to the installation and its finish. ShowWelcome, ShowLicence and ShowDestination
 * free the controls of the page they leave, fill the text pane and record the page in mPage, which
 * the button handlers and the Enter key read. StartInstallation hands the shared state and log to
 * a job on its own thread; a timer redraws the log, and InstallDone, queued to the UI thread, ends
 * the run. An update skips the pages: once the mode is SETUP_UPDATE, the card's start hook begins
 * the job.
 */
#include "setup/form_install.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "framework/core/zef_platform.h"
#include "framework/raster/zef_colors.h"
#include "platform/zef_platform_process.h"
#include "platform/zef_platform_qt.h"
#include "setup/com_setup_anim.h"
#include "setup/com_setup_banner.h"
#include "setup/com_setup_pictures.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"
#include "setup/com_work_entries.h"

namespace {

constexpr uint32_t kScrollBarColor = 0xFF6C8AC2u;  // rgb(108, 138, 194)
constexpr int32_t kLogTickMs = 1000;

// The fixed places of the window (client pixels) and of the bottom bar (its pixels).
constexpr QRect kBanner(0, 0, 699, 69);
constexpr QRect kPanel1(8, 82, 152, 328);
constexpr QRect kPanel2(170, 82, 520, 273);
constexpr QRect kBevel(0, 422, 702, 2);
constexpr QRect kPrint(611, 382, 80, 35);
constexpr QRect kPanel3(0, 424, 700, 53);
constexpr QRect kPrevious(489, 12, 98, 35);
constexpr QRect kContinue(588, 12, 105, 35);
constexpr QRect kAnimate(17, 19, 97, 17);

QFrame* panel(QWidget* parent, const char* name, const QRect& place, uint32_t color) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setGeometry(place);
  widget_set_background(frame, color);
  return frame;
}

TQLNButton* button(QWidget* parent, const char* name, const char* caption, TButtonType type, double size,
                   const QRect& place) {
  // Qt shows children made in the constructor together with the window; one made once the window
  // is visible stays hidden until show(), which is why the later pages call it themselves.
  auto* made = new TQLNButton(parent);
  made->setObjectName(QString::fromLatin1(name));
  made->SetButtonType(type);
  made->SetFontFace("Verdana");
  made->SetFontSize(size);
  made->SetButtonText(caption);
  made->setGeometry(place);
  // A stop while it can act: a grey one is none (TQLNButton::Usable).
  made->SetTabStop(true);
  return made;
}

TQLNCheckBox* check_box(QWidget* parent, const char* name, std::string_view caption, double size, uint8_t style,
                        const QRect& place) {
  auto* box = new TQLNCheckBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->SetFontFace("Arial");
  box->SetFontSize(size);
  box->SetFontStyle(style);
  box->SetCaption(std::string(caption));
  box->setGeometry(place);
  return box;
}

// Hidden at once and freed from the event loop: a button's own click may free it.
template <class T>
void free_control(T*& control) {
  if (!control) return;
  control->hide();
  control->deleteLater();
  // The reference clears the caller's own member at once, although the object lives until the
  // event loop runs, so null tests elsewhere hold immediately and a second call does nothing.
  control = nullptr;
}

std::string running_setup_program() {
  std::string file;
  param_string(0, file);
  return file;
}

}  // namespace

// ---- FormCreate and FormDestroy ----

TFormInstall::TFormInstall(std::shared_ptr<rSetupState> state, rInstallWindowOptions options)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      mState(std::move(state)),
      mOptions(std::move(options)),
      mLog(std::make_shared<cWorkEntries>()) {
  gAppTitle = std::string(cnInstallerTitle);
  setWindowTitle(qstring_from_text(cnInstallerTitle));
  setFixedSize(cnClientWidth, cnClientHeight);
  widget_set_background(this, cnSetupWindowColor);

  mBanner = std::make_unique<TQuellonBanner>();
  mBanner->SetFrame(true);
  mBanner->SetBackgroundRect(0, 0, 703, 71);
  mBanner->margin = 60;
  mBannerControl = new TQuellonControl(this);
  mBannerControl->setObjectName(QStringLiteral("Banner"));
  mBannerControl->setGeometry(kBanner);
  mBannerControl->SetScene(mBanner.get());

  mPanel1 = panel(this, "Panel1", kPanel1, cnSetupWindowColor);
  mCard = std::make_unique<TAnimScene>();
  // StartFromCard tests the mode itself, so the hook may fire during a new installation without
  // starting anything.
  mCard->SetStartHook([this] { StartFromCard(); });
  mCardControl = new TAnimControl(mPanel1);
  mCardControl->setGeometry(0, 0, kPanel1.width(), kPanel1.height());
  mCardControl->SetScene(mCard.get());

  mPanel2 = panel(this, "Panel2", kPanel2, cnSetupWindowColor);
  mScene = std::make_unique<TInfoScene>(nullptr, 16);
  mOverlay = std::make_unique<TInfoSceneHRefs>(mScene.get(), nullptr);
  mPageControl = new TInfoControl(mPanel2);
  mPageControl->setObjectName(QStringLiteral("PageText"));
  mPageControl->setGeometry(0, 0, kPanel2.width(), kPanel2.height());
  mPageControl->SetScrollBarColor(kScrollBarColor);
  mPageControl->SetScenes(mScene.get(), mOverlay.get());

  mBevel = new QFrame(this);
  mBevel->setGeometry(kBevel);
  mBevel->setFrameShape(QFrame::HLine);
  mBevel->setFrameShadow(QFrame::Raised);

  mPrint = button(this, "Print", "Print", BTN_GLASS, 7.5, kPrint);
  mPrint->OnClick = [this](TQLNButton*) { QLNButton4Click(); };

  mPanel3 = panel(this, "Panel3", kPanel3, cnSetupBarColor);
  mPrevious = button(mPanel3, "Previous", "Previous", BTN_ROUND, 9, kPrevious);
  mPrevious->OnClick = [this](TQLNButton* sender) { QLNButton3Click(sender); };
  mContinue = button(mPanel3, "Continue", "Continue", BTN_ROUND, 9, kContinue);
  mContinue->OnClick = [this](TQLNButton* sender) { QLNButton2Click(sender); };
  SetButtonColor(mPrint, CLR_BLUE);
  SetButtonColor(mPrevious, CLR_GRAY);
  SetButtonColor(mContinue, CLR_GREEN);
  mAnimate = check_box(mPanel3, "Animate", "Animate", 9, 0, kAnimate);
  mAnimate->OnClick = [this](TQLNCheckBox*) { QLNCheckBox1Click(); };

  // Both texts are kept as members: going back to a page shows them again, and Print hands them to
  // its own window.
  mWelcomeText = setup_welcome_text();
  mLicenceText = setup_licence_text();
  // The form as sender means the first page, whatever mPage holds. It comes last because
  // ShowWelcome uses the buttons, the card and the text made above. The window is not shown yet,
  // so a rename notice is only marked as due.
  QLNButton3Click(this);
}

TFormInstall::~TFormInstall() {
  // The job ended before the window could close; a job that has not (the program is ending)
  // reaches nothing of the window: its end is posted through a guard, its log is shared.
  if (mJob) mJob->SetOnFinish({});
  if (mLogTimer) mLogTimer->stop();
  // The scenes are members and are destroyed before the QWidget base deletes the child controls,
  // so each control lets go of its scene here; otherwise it would hold a dangling pointer for a
  // while.
  mBannerControl->SetScene(nullptr);
  mCardControl->SetScene(nullptr);
  mPageControl->ClearLayers(true);
  mCard->SetStartHook({});
}

// ---- buttons, pages, the page text ----

void TFormInstall::SetButtonColor(TQLNButton* target, uint8_t color) {
  // The colour is also the button's state: ButtonActive takes grey as switched off, and
  // QLNButton4Click lets Print act only in blue. Changing a colour therefore changes what a click
  // or Enter does.
  if (target) target->SetColorIndex(TColorIndex(color));
}

bool TFormInstall::ButtonActive(TQLNButton* target) const {
  // A freed button counts as inactive through its null pointer, so Enter during the installation,
  // when mContinue is gone, presses nothing.
  return target && target->isVisible() && target->ButtonScene().color_index != CLR_GRAY;
}


void TFormInstall::ShowPageText(const std::string& text) {
  mPageText = text;
  // The text is laid out 50 pixels narrower than its pane: 520 - 50 = 470. A control under 51
  // pixels would leave no width, so the panel's is used instead, and the max below turns a
  // negative result into 0.
  int32_t width = mPageControl->width() - 50;
  if (mPageControl->width() < 51) width = mPanel2->width() - 50;
  // The layers come off before the scene gets new content and are added again after it; keep the
  // three calls in this order.
  mPageControl->ClearLayers(true);
  mScene->SetContent(text, std::max(width, 0), nullptr, 10, 0, false, 0);
  mPageControl->AddContentLayers();
  mPageControl->update();
}

void TFormInstall::SetPage(int32_t page, int32_t progress, std::string_view message) {
  mPage = page;
  // Focus moves to the page text, away from controls the page change may have freed. The progress
  // passed in is 0 for welcome, 12 for the licence and 50 for the destination; agreeing gives 25
  // and the finish 100.
  mPageControl->setFocus(Qt::OtherFocusReason);
  mCard->SetProgress(progress);
  mCard->SetMessage(std::string(message));
}

int32_t TFormInstall::Message(const rSetupMessage& message) {
  return message_box({.kind = message.kind,
                      .title = message.caption,
                      .text = message.text,
                      .buttons = DLG_BIT_OK,
                      .width = message.width,
                      .height = message.height,
                      .owner_form = this,
                      .position = PLACE_CENTER,
                      .default_result = DLG_RESULT_OK,
                      .window_caption = std::string(cnInstallerTitle)});
}

void TFormInstall::ShowRenameNotice() {
  const std::string program = mOptions.setup_program.empty() ? running_setup_program() : mOptions.setup_program;
  // ShowWelcome calls this on each visit, so a setup file under a former name brings the notice
  // again after Previous.
  if (!setup_is_former_name(program)) return;
  if (!mShown) {
    // Shown once the window is: a box before the window would stand alone on the desktop.
    mNoticeDue = true;
    return;
  }
  message_box({.kind = 2,
               .title = "Quellon Orvanta Screenshot is Pictavon ...",
               .text = setup_rename_notice_text(),
               .buttons = DLG_BIT_OK,
               .width = 500,
               .height = 270,
               .position = PLACE_CENTER,
               .default_result = DLG_RESULT_OK,
               .chain = cButton::CreateWithWidth(DLG_OK, "Continue to installation", DLG_RESULT_OK, 150, nullptr),
               .window_caption = "Just Information for You to know ..."});
}

void TFormInstall::ShowWelcome() {
  // The welcome page is reached from the constructor or back from the licence page, so the
  // agreement box is the one page control that can be there.
  FreeAgreementControls();
  ShowPageText(mWelcomeText);
  mPrint->hide();
  SetButtonColor(mPrevious, CLR_GRAY);
  mPrevious->hide();
  SetButtonColor(mContinue, CLR_BLUE);
  SetPage(PAGE_WELCOME, 0, cnWelcomeMessage);
  window_tab_order(this);
  // Comes last so that the page behind the box is complete while the user reads it.
  ShowRenameNotice();
}

void TFormInstall::ShowLicence() {
  FreeDestinationControls();
  ShowPageText(mLicenceText);
  // Grey holds the user here until the box is ticked. The caption is set again because a return
  // from the destination page finds it as "Install", and the agreement box is made anew, so an
  // earlier tick does not count.
  SetButtonColor(mContinue, CLR_GRAY);
  mContinue->SetButtonText("Continue");
  SetButtonColor(mPrevious, CLR_BLUE);
  mPrevious->show();
  CreateAgreementControls();
  mPrint->show();
  SetPage(PAGE_LICENCE, 12, cnAgreeMessage);
  window_tab_order(this);
}

void TFormInstall::ShowDestination() {
  FreeAgreementControls();
  // The size is worked out first because the options text below quotes it. A package given in the
  // options goes before the registered one.
  setup_required_bytes(*mState, mOptions.job.package ? mOptions.job.package : package_registered());
  mOptionsText = setup_options_text(mState->required_bytes);
  ShowPageText(mOptionsText);
  CreateDestinationControls();
  SetButtonColor(mPrevious, CLR_BLUE);
  mPrevious->show();
  SetButtonColor(mContinue, CLR_GREEN);
  mContinue->SetButtonText("Install");
  SetPage(PAGE_DESTINATION, 50, cnDestinationMessage);
  window_tab_order(this);
}

void TFormInstall::QLNButton3Click(QObject* sender) {
  if (sender == this || mPage == PAGE_LICENCE) {
    ShowWelcome();
  } else if (mPage == PAGE_DESTINATION) {
    ShowLicence();
  }
}

void TFormInstall::QLNButton2Click(QObject* sender) {
  // A null sender marks the call from StartFromCard, which has just set PAGE_SILENT_UPDATE; the
  // installation then starts without the destination page and its checks.
  if (!sender) {
    if (mPage == PAGE_SILENT_UPDATE) StartInstallation();
    return;
  }
  switch (mPage) {
    case PAGE_WELCOME:
      ShowLicence();
      break;
    case PAGE_LICENCE:
      // The colour is tested here as well, so a click on the grey button cannot pass the licence
      // without the tick.
      if (ButtonActive(mContinue)) ShowDestination();
      break;
    case PAGE_DESTINATION:
      Install();
      break;
    default:
      break;
  }
}

void TFormInstall::QLNButton4Click() {
  // Print is grey from the start of the installation until InstallDone turns it blue, so a log
  // that is still growing is not offered for printing.
  if (!mPrint || mPrint->ButtonScene().color_index != CLR_BLUE) return;
  std::string text, title;
  switch (mPage) {
    case PAGE_WELCOME: text = mWelcomeText, title = "Quellon Introduction"; break;
    case PAGE_LICENCE: text = mLicenceText, title = "Quellon License"; break;
    case PAGE_DESTINATION: text = mOptionsText, title = "Installation Options"; break;
    case PAGE_FINISHED: text = mLogText, title = "Installation Log"; break;
    default: return;
  }
  TFormInfoPrint window(this);
  window.SetContent(nullptr, text, title, false);
  window.exec();
}

void TFormInstall::QLNCheckBox1Click() { mCard->SetAnimate(mAnimate->Checked()); }

// ---- the licence page ----

void TFormInstall::CreateAgreementControls() {
  if (mAgreement) return;
  // QRect::bottom() is the last pixel inside, 82 + 273 - 1 = 354, so + 1 gives the edge under the
  // pane, 355. The box starts at 355 + 27 = 382, level with Print.
  mAgreement = check_box(this, "Agreement", "I have read and I agree to the above mentioned license conditions.", 12, 1,
                         QRect(kPanel2.left(), kPanel2.bottom() + 1 + 27, width() - 275, 30));
  mAgreement->OnClick = [this](TQLNCheckBox*) { AgreementClick(); };
  mAgreement->show();
}

void TFormInstall::FreeAgreementControls() { free_control(mAgreement); }

void TFormInstall::AgreementClick() {
  if (mAgreement && mAgreement->Checked()) {
    SetButtonColor(mContinue, CLR_BLUE);
    mCard->SetProgress(25);
    mCard->SetMessage(std::string(cnAgreedMessage));
  } else {
    // Unticking takes the whole step back: the button turns grey and the progress falls from 25 to
    // 12.
    SetButtonColor(mContinue, CLR_GRAY);
    mCard->SetProgress(12);
    mCard->SetMessage(std::string(cnAgreeMessage));
  }
}

// ---- the destination page ----

void TFormInstall::DefaultDestination() { setup_default_destination(*mState); }

void TFormInstall::CreateDestinationControls() {
  // Runs before any control is made, since the folder field and the desktop box below take their
  // first values from the state.
  DefaultDestination();
  const int32_t below = kPanel2.bottom() + 1;
  mDestinationLabel = new QLabel(QStringLiteral("Destination Installation Folder:"), this);
  mDestinationLabel->setObjectName(QStringLiteral("DestinationLabel"));
  mDestinationLabel->setFont(setup_arial_pixels(14, true));
  mDestinationLabel->adjustSize();
  mDestinationLabel->move(kPanel2.left(), below + 12);
  mDestinationLabel->show();

  mDesktopBox = check_box(mPanel3, "DesktopIcon", "Create icon on desktop", 9, 1,
                          QRect(kPanel2.left(), kAnimate.top(), 180, kAnimate.height()));
  mDesktopBox->SetChecked(mState->desktop_icon);
  mDesktopBox->lower();
  mDesktopBox->show();

  mEdit = new QLineEdit(this);
  mEdit->setObjectName(QStringLiteral("Destination"));
  mEdit->setFont(setup_arial_pixels(14, false));
  mEdit->setGeometry(kPanel2.left(), below + 32, width() - 260, 22);
  // The state holds paths as file name bytes, the field holds Qt text: decodeName here and
  // encodeName in Install must stay a pair. What the user types lives in the field alone until
  // Install reads it.
  mEdit->setText(QFile::decodeName(QByteArray::fromStdString(path_remove_backslash(mState->destination))));
  mEdit->show();

  mBrowse = button(this, "Browse", "Browse", BTN_GLASS, 7.5, QRect(width() - 8 - 80, below + 27, 80, 35));
  SetButtonColor(mBrowse, CLR_BLUE);
  mBrowse->OnClick = [this](TQLNButton*) { BrowseClick(); };
  mBrowse->show();
  // Browse takes Print's row at the right edge (355 + 27 = 382), so Print is hidden; ShowLicence
  // and StartInstallation show it again.
  mPrint->hide();
}

void TFormInstall::FreeDestinationControls() {
  // ShowLicence also calls this when coming from the welcome page, where none of these exist;
  // free_control passes over the null pointers.
  free_control(mDestinationLabel);
  free_control(mDesktopBox);
  free_control(mEdit);
  free_control(mBrowse);
}

void TFormInstall::BrowseClick() {
  std::string folder;
  browse_for_folder("Select Destination Installation Directory ...", mState->parent_folder, true, folder);
  // An empty folder leaves both the state and the field as they were.
  if (folder.empty() || !mEdit) return;
  // The chosen folder is stored as the parent and passed to the next browse, while the field shows
  // the destination that setup_destination_in makes from it.
  mState->parent_folder = path_add_slash(folder);
  mEdit->setText(QFile::decodeName(QByteArray::fromStdString(path_remove_backslash(setup_destination_in(folder)))));
}

void TFormInstall::Install() {
  // The field exists only while the destination page stands; without it there is no folder to
  // read.
  if (!mEdit) return;
  mState->destination = QFile::encodeName(mEdit->text()).toStdString();
  mState->desktop_icon = mDesktopBox && mDesktopBox->Checked();
  cShutdownWindowView view(this);
  const rInstallCheck check = install_check(*mState, view, mOptions.free_space);
  // There are three ways on. A passed check goes straight to the start; an installation found in
  // the folder becomes an update if the user agrees; any other result shows its message, if it has
  // one, and leaves the page open so the folder can be changed.
  if (check.result == CHECK_INSTALLED) {
    // The installation there is what the user may update instead, as at the start.
    if (!OfferUpdate(check)) return;
    setup_update_of(*mState, check.installed);
    mCard->SetMode(INSTALL_UPDATE);
  } else if (check.result != CHECK_PASSED) {
    if (!check.message.text.empty()) Message(check.message);
    return;
  }
  FreeDestinationControls();
  StartInstallation();
}

bool TFormInstall::OfferUpdate(const rInstallCheck& check) {
  // Cancel is the default result here, unlike the question in FormShow, which defaults to Yes. The
  // Yes comes from UpdateButtonClick, once the running program is closed.
  return message_box({.kind = check.message.kind,
                      .title = check.message.caption,
                      .text = check.message.text,
                      .buttons = DLG_BIT_YES | DLG_BIT_CANCEL,
                      .width = check.message.width,
                      .height = check.message.height,
                      .owner_form = this,
                      .position = PLACE_CENTER,
                      .default_result = DLG_RESULT_CANCEL,
                      .chain = cButton::CreateWithWidth(
                          DLG_YES, "Update", DLG_RESULT_YES, 100,
                          cButton::CreateWithWidth(DLG_CANCEL, "Cancel", DLG_RESULT_CANCEL, 100, nullptr),
                          [this](TFormDlg* dialog) { UpdateButtonClick(dialog); }),
                      .window_caption = std::string(cnInstallerTitle)}) == DLG_RESULT_YES;
}

// ---- the start ----

void TFormInstall::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event again when a window is hidden and shown or restored; placing it and
  // asking the questions belong to the first one.
  if (mShown) return;
  mShown = true;
  window_place_relative(this, nullptr, PLACE_CENTER);
  window_keyboard_on_show(this, mPageControl);
  // The questions come once the window shows, from the event loop rather than from here.
  QPointer<TFormInstall> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->FormShow();
  });
}

void TFormInstall::FormShow() {
  // The notice postponed by the constructor comes before the update question, so the two boxes do
  // not overlap.
  if (mNoticeDue) {
    mNoticeDue = false;
    ShowRenameNotice();
  }
  mState->current_user = true;
  const std::string folder = existing_installation(true);
  if (!folder.empty()) {
    const bool silent = !mOptions.arguments.empty() && setup_update_switch(mOptions.arguments[0]);
    cShutdownWindowView view(this);
    // A true answer from ensure_application_closed means the update may not go on, hence the
    // negation. With the update switch as first argument and the program closed the question is
    // skipped; if the program stays open, the user is asked after all.
    bool update = silent && !ensure_application_closed(view, "update");
    if (!update) {
      update = message_box({.kind = 3,
                            .title = "Update or a New Installation ?",
                            .text = setup_update_question_text(),
                            .buttons = DLG_BIT_YES | DLG_BIT_CANCEL,
                            .width = 640,
                            .height = 400,
                            .owner_form = this,
                            .position = PLACE_CENTER,
                            .default_result = DLG_RESULT_YES,
                            .chain = cButton::CreateWithWidth(
                                DLG_YES, "Update", DLG_RESULT_YES, 100,
                                cButton::CreateWithWidth(DLG_CANCEL, "New Installation", DLG_RESULT_CANCEL, 150, nullptr),
                                [this](TFormDlg* dialog) { UpdateButtonClick(dialog); }),
                            .window_caption = std::string(cnInstallerTitle)}) == DLG_RESULT_YES;
    }
    if (update) {
      setup_update_of(*mState, folder);
      mCard->SetMode(INSTALL_UPDATE);
    } else {
      // Any answer but Yes counts as a new installation. The welcome page simply stays, because
      // StartFromCard ignores this mode.
      mState->mode = SETUP_NEW;
    }
  }
  // Must follow the choice above: StartFromCard reads the mode, and a start triggered earlier
  // would find it undecided.
  mCard->TriggerStart();
}

void TFormInstall::UpdateButtonClick(TFormDlg* dialog) {
  cShutdownWindowView view(dialog ? static_cast<QWidget*>(dialog) : this);
  // While the program still runs no result is set, so the question is not answered with Yes and
  // the mode stays unchanged.
  if (ensure_application_closed(view, "update")) return;
  mState->mode = SETUP_UPDATE;
  if (dialog) dialog->SetResult(DLG_RESULT_YES);
}

void TFormInstall::StartFromCard() {
  // Each test rules out a wrong start: a new installation waits for its button, a running job must
  // not get a second beside it, and a finished window stays finished.
  if (mState->mode != SETUP_UPDATE || mInstalling || mPage == PAGE_FINISHED) return;
  mPage = PAGE_SILENT_UPDATE;
  mCard->SetMessage(std::string(cnSilentUpdateMessage));
  QLNButton2Click(nullptr);
}

void TFormInstall::StartInstallation() {
  // Read once, before the job shares the state, so the log's head, both result messages and the
  // card agree on one mode.
  const eSetupMode mode = mState->mode;
  FreeAgreementControls();
  FreeDestinationControls();
  mLog->Clear();
  mLog->Add(setup_log_head(mode));
  // The outcome is not known yet, so both texts are made now and InstallDone picks one by the
  // state's success.
  mSuccessMessage = setup_result_message(mode, true);
  mFailureMessage = setup_result_message(mode, false);
  mCard->SetMode(mode == SETUP_UPDATE ? INSTALL_UPDATE : INSTALL_NEW);
  // Shows the log's head at once instead of a second later at the first tick. Text() also lowers
  // the changed flag, so the timer redraws only for newer lines.
  RefreshLog();
  // There is no way back from here, and the finish page brings a button of its own. The deferred
  // deletion matters, since this call may come from within Continue's own click.
  free_control(mPrevious);
  free_control(mContinue);
  mPrint->show();
  SetButtonColor(mPrint, CLR_GRAY);
  mPage = PAGE_INSTALLING;
  mPageControl->setFocus(Qt::OtherFocusReason);
  window_tab_order(this);
  // Set before the job starts: InstallDone does nothing while it is false, and closeEvent keeps
  // the window open while it is true.
  mInstalling = true;

  mLogTimer = new QTimer(this);
  mLogTimer->setInterval(kLogTickMs);
  connect(mLogTimer, &QTimer::timeout, this, [this] { LogTimer(); });
  mLogTimer->start();

  mJob = make_worker<cInstallJob>(mState, mLog, mOptions.job);
  QPointer<TFormInstall> self(this);
  // Must be set before Start, or a job that ends quickly could finish with no handler and leave
  // the window waiting.
  mJob->SetOnFinish([self](cBase*) {
    // On the job's thread: the end goes to the UI thread, and finds the window only while
    // it exists.
    QMetaObject::invokeMethod(
        qApp,
        [self] {
          // Tested on the UI thread, where the window is also destroyed, so it cannot vanish
          // between the test and the call.
          if (self) self->InstallDone();
        },
        Qt::QueuedConnection);
  });
  if (!mJob->Start(true)) {
    mJob->FailUnstarted("The installation could not be started.");
    // A failed start takes the usual end. The call is queued so that this method returns first,
    // and should a second one arrive, it finds mInstalling false and does nothing.
    QTimer::singleShot(0, this, [self] {
      if (self) self->InstallDone();
    });
  }
}

// ---- the log ----

void TFormInstall::LogTimer() {
  // An unchanged log is not laid out again, which also leaves the user's scroll position alone,
  // since RefreshLog jumps to the end.
  if (mLog->TakeChanged()) RefreshLog();
}

void TFormInstall::RefreshLog() {
  mLogText = mLog->Text();
  ShowPageText(mLogText);
  mPageControl->ScrollToBottom();
}

// ---- the finish page ----

void TFormInstall::InstallDone() {
  if (!mInstalling) return;
  mInstalling = false;
  if (mLogTimer) {
    mLogTimer->stop();
    mLogTimer->deleteLater();
    mLogTimer = nullptr;
  }
  // Lines added after the last tick, up to a second's worth, would otherwise be missing from the
  // pane and from the printed log.
  if (mLog->Changed()) RefreshLog();
  const bool success = mState->success;
  // Comes before the autostart step below, which learns from mAutostartBox whether the user has a
  // choice.
  CreateFinishControls();
  mCard->SetProgress(100);
  mCard->SetMessage(success ? mSuccessMessage : mFailureMessage);
  if (!mAnimate->Checked()) mAnimate->SetChecked(true);
  SetButtonColor(mPrint, CLR_BLUE);
  mPage = PAGE_FINISHED;
  mPageControl->setFocus(Qt::OtherFocusReason);
  window_tab_order(this);
  // Runs at every end, failed ones included. The box exists only after a successful new
  // installation, and nothing is ticked at this point.
  update_autostart(*mState, {.box_shown = mAutostartBox != nullptr, .ticked = false});
  if (!mAutostartBox) return;
  const int32_t answer = message_box({.kind = 3,
                                      .title = std::string(cnAutostartCaption),
                                      .text = std::string(cnAutostartQuestion),
                                      .buttons = DLG_BIT_YES | DLG_BIT_NO,
                                      .width = 400,
                                      .height = 220,
                                      .owner_form = this,
                                      .position = PLACE_CENTER,
                                      .default_result = DLG_RESULT_NO,
                                      .window_caption = std::string(cnInstallerTitle)});
  // The pointer is tested again after the question, and any answer but Yes leaves the box
  // unticked.
  if (answer == DLG_RESULT_YES && mAutostartBox) mAutostartBox->SetChecked(true);
}

void TFormInstall::CreateFinishControls() {
  const int32_t below = kPanel2.bottom() + 1;
  // A failure gets only the Finish button. An update also gets the start box, but neither the
  // autostart box nor its question.
  if (mState->success) {
    if (mState->mode == SETUP_NEW) {
      mAutostartBox = check_box(this, "Autostart", cnAutostartBoxCaption, 9, 1,
                                QRect(kPanel2.left(), below + 27, width() - 275, 30));
      mAutostartBox->OnClick = [this](TQLNCheckBox*) { AutostartClick(); };
      mAutostartBox->show();
    }
    mStartNowBox = check_box(mPanel3, "StartNow", cnStartNowBoxCaption, 9, 1,
                             QRect(kPanel2.left(), kAnimate.top(), mPanel3->width() - 325, kAnimate.height()));
    mStartNowBox->SetChecked(true);
    mStartNowBox->show();
  }
  // With the bar 700 wide, Finish begins at 700 - 113 = 587, clear of the start box, which begins
  // at 170 and is 700 - 325 = 375 wide, ending at 545.
  mFinish = button(mPanel3, "Finish", "Finish", BTN_ROUND, 9, QRect(mPanel3->width() - 113, 12, 105, 37));
  SetButtonColor(mFinish, CLR_BLUE);
  mFinish->OnClick = [this](TQLNButton*) { FinishClick(); };
  mFinish->show();
}

void TFormInstall::AutostartClick() {
  if (!mAutostartBox) return;
  // Applied at each click rather than at Finish, so closing the window another way keeps the
  // choice.
  update_autostart(*mState, {.box_shown = true, .ticked = mAutostartBox->Checked()});
}

void TFormInstall::FinishClick() {
  // The start box is null after a failure, and an empty application gives nothing to start; in
  // both cases the window just closes.
  if (mStartNowBox && mStartNowBox->Checked() && !mState->application.empty())
    process_start_detached(mState->application, {});
  close();
}

// ---- closing and keys ----

void TFormInstall::closeEvent(QCloseEvent* event) {
  // The job writes into the log and the state this window shows until it ends.
  if (mInstalling) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TFormInstall::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter on the keypad carries KeypadModifier, so that bit is masked out; with Shift, Ctrl or Alt
  // held the key goes on to QWidget.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A focused button pressed itself; anywhere else the page's own button acts.
    TQLNButton* own = mPage == PAGE_FINISHED ? mFinish : mContinue;
    // During the installation or on an unticked licence page the button is inactive; the key is
    // still accepted, so it has no other effect.
    if (ButtonActive(own)) own->Click();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // Takes the way through closeEvent, so Escape is ignored while the job runs, just like the
    // title bar's close button.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
