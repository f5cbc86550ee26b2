#include "controls/dialogs/qln_form_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_heading.h"
#include "framework/core/zef_base_translate.h"
#include "platform/zef_platform_qt.h"

TFormWait::TFormWait(QWidget* owner_form, std::string_view message)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mMessage(message),
      mOwnerForm(owner_form) {
  setWindowTitle(QStringLiteral("Wait Please ..."));
  setFixedSize(cnWidth, cnHeight);
  // Nothing to click: the work runs while it shows.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  mHeading = new TQLNHeading(this);
  mHeading->setGeometry(0, 0, cnWidth, cnHeight);
  mHeading->SetAnimate(true);
  mHeading->SetFontFace("Verdana");
  mHeading->SetFontSize(13);
  mHeading->SetFontStyle(1);
  mHeading->SetCaptionText("Dialog Title");
  mHeading->SetColorHeading(CT_VIOLET);
  mHeading->SetButtonType(BTN_CANDY);
  mHeading->SetButtonTipType(BTT_TIP);
  mHeading->SetColorButton(CLR_ORANGE);
  mHeading->SetButtonFace("Verdana");
  mHeading->SetButtonSize(8);
  mHeading->SetButtonStyle(1);
  mHeading->SetFullHeight(true);
  mHeading->setFocusPolicy(Qt::NoFocus);
  mHeading->installEventFilter(this);
  mWatchTimer = new QTimer(this);
  mWatchTimer->setInterval(25);
  connect(mWatchTimer, &QTimer::timeout, this, [this] {
    if (frameGeometry().size() != mPlacedFrame) Place();
    if (--mFrameWatch <= 0) mWatchTimer->stop();
  });
}

TFormWait::~TFormWait() = default;

bool TFormWait::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mHeading && event->type() == QEvent::Paint) ++mPaints;
  return QWidget::eventFilter(watched, event);
}

bool TFormWait::Shown() const {
  return isVisible() && windowHandle() != nullptr && windowHandle()->isExposed() && mPaints > 0;
}

void TFormWait::Place() {
  if (mOwnerForm) {
    mPlacedFrame = frameGeometry().size();
    window_place_relative(this, mOwnerForm, PLACE_CENTER);
    return;
  }
  const rMonitorLayout layout = monitors_current();
  const QRect frame = frameGeometry();
  mPlacedFrame = frame.size();
  window_move_onscreen(this, (layout.screen_width - frame.width()) / 2, (layout.screen_height - frame.height()) / 2);
}

void TFormWait::showEvent(QShowEvent* event) {
  std::string caption;
  ui_caption("Wait Please ...", 0, caption);
  setWindowTitle(qstring_from_text(caption));
  mHeading->SetGradientColors(true, gUIColorHeading1, gUIColorHeading2, false);
  mHeading->SetCaptionText(mMessage);
  Place();
  QWidget::showEvent(event);
  // A window manager frames the window a moment after it shows, and tells no event of it:
  // the frame, part of what is centred, is watched for a second.
  mFrameWatch = 40;
  mWatchTimer->start();
}

std::unique_ptr<TFormWait> wait_window_show(std::string_view message, QWidget* owner_form) {
  auto window = std::make_unique<TFormWait>(owner_form, message);
  // No frame buttons: it closes when the work is done, never by the user.
  window->show();
  // The caller blocks this thread next, so nothing paints until it is done: wait until the
  // window is mapped, exposed and painted once. Bounded, since without a window manager or a
  // display an expose may never come; user input stays queued meanwhile.
  QElapsedTimer waited;
  waited.start();
  while (!window->Shown() && waited.elapsed() < TFormWait::cnShowWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    if (window->windowHandle() && window->windowHandle()->isExposed() && !window->Shown()) window->repaint();
  }
  return window;
}
