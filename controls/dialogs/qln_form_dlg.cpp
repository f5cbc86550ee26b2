#include "controls/dialogs/qln_form_dlg.h"

#include <cstdio>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <new>

#include "controls/dialogs/qln_dialog_keys.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/jobs/qln_worker.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_translate.h"
#include "framework/render/text/zef_font_files.h"
#include "platform/zef_platform_qt.h"

namespace {

constexpr int32_t kHeadingHeight = 42;
constexpr int32_t kBottomHeight = 39;
// Where "Don't show this dialog next time" begins in the bottom panel.
constexpr int32_t kDontShowLeft = 16;
constexpr int32_t kTextLeft = 43;
constexpr int32_t kRightMargin = 15;
constexpr int32_t kBarHeight = 17;
constexpr int32_t kTitleHeight = 13;
// How long a box whose job ended waits for the window manager to show it.
constexpr int32_t kShowWaitMs = 1000;

const char* const kButtonNames[4] = {"BtYes", "BtNo", "BtOK", "BtCancel"};
const char* const kButtonCaptions[4] = {"Yes", "No", "OK", "Cancel"};
const char* const kDontShowCaption = "Don't show this dialog next time";

QString caption(std::string_view text) {
  std::string out;
  ui_caption(text, 0, out);
  return qstring_from_text(out);
}


}  // namespace

bool cInputHold::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

TFormDlg::TFormDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" "));
  resize(553 + kRightMargin, 208 + kHeadingHeight + kBottomHeight);

  mHeading = new TQLNHeading(this);
  mHeading->setObjectName(QStringLiteral("Heading"));
  mHeading->SetAnimate(true);
  mHeading->SetMasterColor(false);
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(11.5);
  mHeading->SetFontStyle(1);
  mHeading->SetCaptionText("Dialog Title");
  mHeading->SetButtonType(BTN_CANDY);
  mHeading->SetButtonTipType(BTT_TIP);
  mHeading->SetButtonFace("Verdana");
  mHeading->SetButtonSize(8);
  mHeading->SetButtonStyle(1);
  mHeading->SetColorHeading(CT_GRAY);
  mHeading->SetColorButton(CLR_RED);
  mHeading->SetFullHeight(false);

  mMiddle = new QWidget(this);
  mTextPanel = new QWidget(mMiddle);
  mTextPanel->setObjectName(QStringLiteral("Text"));
  mProgress = new QProgressBar(mMiddle);
  mProgress->setObjectName(QStringLiteral("workProg"));
  mProgress->setRange(0, 100);
  mProgress->setValue(0);
  mProgress->setTextVisible(true);
  mProgress->setAlignment(Qt::AlignCenter);
  QFont bold = mProgress->font();
  bold.setBold(true);
  mProgress->setFont(bold);
  mProgress->hide();
  mProgressTitle = new QLabel(QStringLiteral("Progress Title"), mMiddle);
  mProgressTitle->setObjectName(QStringLiteral("workTitle"));
  mProgressTitle->setAlignment(Qt::AlignCenter);
  mProgressTitle->hide();

  mBottom = new QWidget(this);
  mBevel = new QFrame(mBottom);
  mBevel->setFrameShape(QFrame::HLine);
  mBevel->setFrameShadow(QFrame::Raised);
  for (uint8_t id = 0; id < 4; ++id) {
    auto* button = new QPushButton(QString::fromLatin1(kButtonCaptions[id]), mBottom);
    button->setObjectName(QString::fromLatin1(kButtonNames[id]));
    // Return is the box's (keyPressEvent): no button is drawn as a default one.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] { ButtonClick(id); });
    mButtons[id] = button;
  }
  mDontShowBox = new QCheckBox(QString::fromLatin1(kDontShowCaption), mBottom);
  mDontShowBox->setObjectName(QStringLiteral("ChDont"));
  connect(mDontShowBox, &QCheckBox::toggled, this, [this](bool checked) {
    // Written at once, not only when the box closes.
    if (!mSetUp && mDontShow) *mDontShow = checked;
  });

  mTimer = new QTimer(this);
  mTimer->setObjectName(QStringLiteral("timerWorker"));
  mTimer->setInterval(10);
  connect(mTimer, &QTimer::timeout, this, [this] { TimerTick(); });

  LocalizeCaptions();
  mScene = std::make_unique<TInfoScene>(nullptr, 15);
  mOverlay = std::make_unique<TInfoSceneHRefs>(mScene.get(), nullptr);
  mControl = new TInfoControl(mTextPanel);
  mControl->setObjectName(QStringLiteral("TextView"));
  mControl->SetLayout(false, 0);
  mControl->SetBackgroundColor(gUIColorPanel);
  mControl->SetScrollBarColor(color_darker(gUIColorHeading2, 0.2f));
  mControl->SetScenes(mScene.get(), mOverlay.get());
  Arrange();
}

TFormDlg::~TFormDlg() {
  ReleaseJob();
  // The control goes with the window's children; it must not show the scenes freed here.
  mControl->ClearLayers(true);
  cButton::FreeChain(mChain);
}

void TFormDlg::LocalizeCaptions() {
  mDontShowBox->setText(caption(mDontShowCaption.empty() ? kDontShowCaption : mDontShowCaption));
  for (uint8_t id = 0; id < 4; ++id) mButtons[id]->setText(caption(kButtonCaptions[id]));
  if (!gAppTitle.empty()) setWindowTitle(caption(gAppTitle));
}


void TFormDlg::Arrange() {
  const int32_t w = width(), h = height();
  mHeading->setGeometry(0, 0, w, kHeadingHeight);
  mBottom->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
  mBevel->setGeometry(0, 0, w, 2);
  const rDlgButtonLayout layout = dlg_button_layout(mButtonSet, w, mChain, mDefaultResult);
  for (uint8_t id = 0; id < 4; ++id) {
    mButtons[id]->setGeometry(layout.left[id], 7, layout.width[id], 25);
    mButtons[id]->setVisible(layout.shown[id]);
  }
  mDontShowBox->setGeometry(kDontShowLeft, 13, std::max(166, mDontShowBox->sizeHint().width()), 15);

  const int32_t middle = std::max(h - kHeadingHeight - kBottomHeight, 0);
  mMiddle->setGeometry(0, kHeadingHeight, w, middle);
  const int32_t inner = std::max(w - kTextLeft - kRightMargin, 0);
  int32_t text_bottom = middle;
  if (mShowBar) {
    text_bottom = middle - 10 - kBarHeight - 10;
    mProgress->setGeometry(kTextLeft, text_bottom + 10, inner, kBarHeight);
    if (mShowTitle) {
      text_bottom -= kTitleHeight + 10;
      mProgressTitle->setGeometry(kTextLeft, text_bottom + 15, inner, kTitleHeight);
    }
  }
  mTextPanel->setGeometry(kTextLeft, 0, inner, std::max(text_bottom, 0));
  mControl->setGeometry(0, 0, mTextPanel->width(), mTextPanel->height());
}

void TFormDlg::LayOutText() {
  mControl->ClearLayers(true);
  const int32_t layout_width = dlg_text_layout_width(mControl->width(), mTextPanel->width());
  mScene->SetContent(mText, layout_width, nullptr, 10, 0, false, 0);
  mControl->AddContentLayers();
}

void TFormDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Arrange();
}

int32_t TFormDlg::Execute(const rMessageBoxOptions& options) {
  mJob = options.job;
  mDontShow = options.dont_show;
  if (!options.dont_show_caption.empty()) {
    mDontShowCaption = options.dont_show_caption;
    mDontShowBox->setText(caption(mDontShowCaption));
  }
  mChain = options.chain;
  mWindowCaption = options.window_caption;
  mTaskbar = options.taskbar;
  mSetUp = false;

  mHeading->SetColorHeading(dlg_kind_theme(options.kind));
  mHeading->SetIcon(options.image.empty() ? std::string(dlg_kind_icon(options.kind)) : options.image);
  mHeading->SetCaptionText(options.title);
  mText = options.text + "~(p) ";

  mButtonSet = options.buttons;
  mDefaultResult = options.default_result;
  const rDlgButtonLayout layout = dlg_button_layout(options.buttons, this->width(), mChain, options.default_result);
  for (uint8_t id = 0; id < 4; ++id) {
    mButtons[id]->setText(qstring_from_text(layout.caption[id]));
  }
  // The default button has the focus; without a button the text does (the heading takes
  // none).
  mDefault = layout.focus >= 0 ? mButtons[layout.focus] : nullptr;
  mFocus = mDefault ? static_cast<QWidget*>(mDefault) : static_cast<QWidget*>(mControl);

  mDontShowBox->setVisible(mDontShow != nullptr);
  if (mDontShow) {
    mSetUp = true;
    mDontShowBox->setChecked(*mDontShow);
    mSetUp = false;
  }

  if (mJob && mJob->HasProgress()) {
    mShowBar = true;
    std::string progress_title;
    mJob->GetProgressTitle(progress_title);
    mShowTitle = !progress_title.empty();
    if (mShowTitle) mProgressTitle->setText(qstring_from_text(progress_title));
  }
  mProgress->setVisible(mShowBar);
  mProgressTitle->setVisible(mShowTitle);

  int32_t client_width = 0, client_height = 0;
  dlg_client_size(options.width, options.height, client_width, client_height);
  // The box's sizes were chosen for narrower fonts: where "Don't show this dialog next time"
  // would run under the buttons, the window grows by what is missing.
  if (mDontShow) {
    const rDlgButtonLayout placed = dlg_button_layout(options.buttons, client_width, mChain, options.default_result);
    int32_t leftmost = client_width;
    for (uint8_t id = 0; id < 4; ++id) {
      if (placed.shown[id]) leftmost = std::min(leftmost, placed.left[id]);
    }
    const int32_t needed = kDontShowLeft + mDontShowBox->sizeHint().width() + cnDlgButtonGap;
    if (needed > leftmost) client_width += needed - leftmost;
  }
  resize(client_width, client_height);
  Arrange();
  // So do its heights: a text that would need the scroll bar in the box's room grows the box
  // by what is missing (within the screen's free area), so the box shows it whole.
  LayOutText();
  const int32_t missing = TInfoControl::cnLayerOffset + mScene->GetContentHeight() - mControl->height();
  if (missing > 0) {
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The frame's title bar and borders take some 60 pixels of the screen besides.
    const int32_t room = screen ? screen->availableGeometry().height() - 60 - client_height : missing;
    const int32_t grow = std::min(missing, std::max(room, 0));
    if (grow > 0) {
      resize(client_width, client_height + grow);
      Arrange();
      LayOutText();
    }
  }

  if (options.position == 6) {
    window_move_onscreen(this, options.left, options.top);
  } else if (options.position < PLACE_CENTER || options.position > PLACE_TOP_RIGHT) {
    // A caller that names no place: over its window when that shows, else where the user looks.
    window_place_default(this, options.owner_form);
  } else {
    window_place_relative(this, options.owner_form, options.position);
    window_move_onscreen(this, x(), y());
  }
  // Without the taskbar flag the box belongs to its owner's window and has no taskbar entry.
  if (!mTaskbar) {
    QWidget* owner = options.owner_form ? options.owner_form->window() : main_window();
    if (owner && owner->windowHandle()) {
      winId();
      if (QWindow* handle = windowHandle()) handle->setTransientParent(owner->windowHandle());
    }
  }

  if (mJob) {
    QPointer<TFormDlg> self(this);
    mJob->SetOnMessage([self](cBase* sender) {
      // On the job's thread; self is only copied here, never followed.
      if (self) self.data()->UpdateProgress(sender);
    });
    mTimer->start();
  }
  mRunning = true;
  const int32_t result = exec();
  mRunning = false;
  mInputHold.reset();
  ReleaseJob();
  // A box its job closed may go before the window manager showed it, holding on to the
  // activation of the window below.
  focus_follow_server();
  cButton::FreeChain(mChain);
  mChain = nullptr;
  return result;
}

void TFormDlg::UpdateProgress(cBase* sender) {
  auto* job = dynamic_cast<cWorker*>(sender);
  if (!job) return;
  std::string message, title;
  job->GetMessage(message);
  const int32_t percent = job->GetProgress();
  job->GetProgressTitle(title);
  QPointer<TFormDlg> box(this);
  QMetaObject::invokeMethod(
      qApp,
      [box, message = std::move(message), percent, title = std::move(title)] {
        if (box) box->ShowProgress(message, percent, title);
      },
      Qt::QueuedConnection);
}

void TFormDlg::ShowProgress(const std::string& message, int32_t percent, const std::string& title) {
  if (!message.empty()) mHeading->SetCaptionText(message);
  if (mShowBar) mProgress->setValue(std::clamp(percent, 0, 100));
  if (mShowTitle) {
    const QString shown = qstring_from_text(title);
    if (shown != mProgressTitle->text()) mProgressTitle->setText(shown);
  }
}

void TFormDlg::ReleaseJob() {
  mTimer->stop();
  if (!mJob) return;
  // Waits for a message handler running on the job's thread; none starts afterwards.
  mJob->SetOnMessage({});
  mJob->SetOnFinish({});
}

void TFormDlg::TimerTick() {
  if (!mJob) return;
  const uint8_t state = mJob->State();
  if (state != JOB_DONE && state != JOB_FAILED) return;
  // A box closed before the window manager mapped it is mapped by the manager all the same
  // when it catches up (on a busy machine), and takes the focus and a key of the window below
  // for a moment: it goes once it is on the screen, or after a moment without a manager that
  // shows it.
  const QWindow* handle = windowHandle();
  if (handle && !handle->isExposed() && mShownFor.isValid() && mShownFor.elapsed() < kShowWaitMs) return;
  done(DLG_RESULT_OK);
}

void TFormDlg::ButtonClick(uint8_t id) {
  cButton* custom = FindButton(id);
  if (custom && custom->OnClick) {
    custom->OnClick(this);
    if (mCustomResult > 0) done(mCustomResult);
    return;
  }
  switch (id) {
    case DLG_YES: done(DLG_RESULT_YES); break;
    case DLG_NO: done(DLG_RESULT_NO); break;
    case DLG_OK: done(DLG_RESULT_OK); break;
    default: reject(); break;
  }
}

void TFormDlg::keyPressEvent(QKeyEvent* event) {
  if (dialog_enter_pressed(*this, event, mDefault)) return;
  // Escape closes the box and leaves the job to its caller, which stops it; only the
  // Cancel button (and the window's close button) is the user's cancel.
  if (mJob && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    done(DLG_RESULT_CANCEL);
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormDlg::reject() {
  if (mJob) {
    ReleaseJob();
    mJob->Abort(true);
  }
  done(DLG_RESULT_CANCEL);
}

void TFormDlg::done(int result) {
  ReleaseJob();
  // The box goes at once, but its run returns only after the rest of the pass of events
  // that ended it: input in that pass would reach the owner before the caller's code after
  // the box (marking a document saved over an edit made in that instant), and is dropped
  // as the box would have dropped it.
  if (mRunning && !mInputHold) {
    mInputHold = std::make_unique<cInputHold>();
    qApp->installEventFilter(mInputHold.get());
  }
  QDialog::done(result);
}

void TFormDlg::showEvent(QShowEvent* event) {
  // The kind's colours stay: an error must not look like a question. The shared heading
  // colours go to the windows that have no kind.
  mHeading->SetGradientColors(false, gUIColorHeading1, gUIColorHeading2, true);
  widget_set_background(mHeading, gUIColorPanel);
  widget_set_background(mMiddle, gUIColorPanel);
  widget_set_background(mTextPanel, gUIColorPanel);
  mControl->SetBackgroundColor(gUIColorPanel);
  if (!mWindowCaption.empty()) setWindowTitle(qstring_from_text(mWindowCaption));
  QDialog::showEvent(event);
  mShownFor.start();
  // A job Start refuses is marked failed: the timer closes the box with 1 at its next tick.
  if (mJob) dlg_start_job(mJob, true);
  window_keyboard_on_show(this, mFocus);
  if (mTaskbar) force_foreground_window(this);
}

int32_t message_box(const rMessageBoxOptions& options) {
  std::unique_ptr<TFormDlg> box;
  try {
    box = std::make_unique<TFormDlg>();
  } catch (const std::exception& e) {
    // No box can show (before start-up, say): the caller gets -1, the person running it the
    // reason, since a question that never showed must not pass unnoticed.
    std::fprintf(stderr, "message_box: no box for \"%s\": %s\n", options.title.c_str(), e.what());
    cButton::FreeChain(options.chain);
    return -1;
  }
  return box->Execute(options);
}

bool missing_font_declined(QObject* owner, std::string_view face, QWidget* owner_window) {
  if (font_exists(face)) return false;
  cButton* chain = cButton::CreateWithWidth(DLG_YES, "Yes, Set a new Font", 1, 140,
                                            cButton::Create(DLG_CANCEL, "Cancel", 4, nullptr));
  return message_box({.owner = owner,
                      .kind = 0,
                      .title = "Font not Installed",
                      .text = missing_font_text(face),
                      .buttons = DLG_BIT_YES | DLG_BIT_CANCEL,
                      .width = 450,
                      .height = 280,
                      .owner_form = owner_window,
                      .position = PLACE_CENTER,
                      .default_result = DLG_RESULT_YES,
                      .chain = chain}) != DLG_RESULT_YES;
}

namespace {

void open_failure_box(std::string_view title, const std::string& text, QWidget* owner_window, uint8_t position) {
  std::unique_ptr<TFormDlg> box;
  try {
    box = std::make_unique<TFormDlg>();
  } catch (const std::exception&) {
    return;
  }
  box->Execute({.kind = 1,
                .title = ui_text(title),
                .text = text,
                .buttons = DLG_BIT_OK,
                .width = 470,
                .height = 420,
                .owner_form = owner_window,
                .position = position});
}

}  // namespace

void show_shell_open_failure(QObject*, std::string_view file_name, QWidget* owner_window, uint8_t position) {
  open_failure_box("Can't Show", shell_open_failure_text(file_name), owner_window, position);
}

void show_web_open_failure(QObject*, std::string_view address, QWidget* owner_window, uint8_t position) {
  // The address opens again only as a web or mail address.
  open_failure_box("Can't Open Web Page", web_open_failure_text(address), owner_window, position);
}
