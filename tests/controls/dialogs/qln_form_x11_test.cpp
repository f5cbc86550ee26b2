// The wait window over another window, and a message box following a job, on the screen. The
// screenshots (controls_wait_x11.png and controls_message_box_x11.png in ZEF_SCREENSHOT_DIR,
// else the temporary folder) are for a person to look at; the tests check that the pieces show.
// Under a window manager: the window below a job's box takes keys again after the box.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/jobs/qln_worker.h"
#include "controls/scenes/qln_commons.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_x11.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_screen.h"
#include "tests/journeys/support/zef_journey_window.h"

using namespace qln_test;

namespace {

class cCopyJob : public cWorker {
public:
  cCopyJob() { SetState(JOB_READY); }
  void Run(TWorkerThread*) override {
    RunGuarded([this] {
      for (int32_t step = 1; step <= 7; ++step) {
        percent = step * 10;
        SetMessage("Copying library items ...");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      while (!finish.load()) {
        if (CheckStop()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  bool HasProgress() const override { return true; }
  int32_t GetProgress() const override { return percent.load(); }
  void GetProgressTitle(std::string& text) const override { text = "Arrows/Curved arrow 3.tool"; }
  std::atomic<int32_t> percent{0};
  std::atomic<bool> finish{false};
};

// A job that is done as soon as it starts.
class cQuickJob : public cWorker {
public:
  cQuickJob() { SetState(JOB_READY); }
  void Run(TWorkerThread*) override {
    RunGuarded([] {});
  }
};

// Holds a process stopped (SIGSTOP) for its lifetime, as a busy machine holds a program that
// gets no time; it goes on (SIGCONT) when the object goes.
class cHeldProcess {
public:
  explicit cHeldProcess(int32_t pid) : mPid(pid) { kill(mPid, SIGSTOP); }
  ~cHeldProcess() { kill(mPid, SIGCONT); }
  cHeldProcess(const cHeldProcess&) = delete;
  cHeldProcess& operator=(const cHeldProcess&) = delete;

private:
  int32_t mPid;
};

// Whether a window it watches was ever on the screen.
class cExposedWatch : public QObject {
public:
  bool once = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) once = true;
    return false;
  }
};

// openbox on the display and a window under it, active, whose command key (Ctrl+N, as a
// menu's: it acts in the active window only) counts in `commands`. After Ready(), a
// dialog was shown over the window and answered, and the window manager has given the focus
// back to the window: the program has not yet taken that notice, as when a file question
// closed and the box of a job comes next.
class cWindowBelow {
public:
  cWindowBelow() : openbox("openbox", {"--sm-disable"}) {
    window.setWindowTitle(QStringLiteral("The window below"));
    window.setGeometry(200, 200, 500, 300);
    auto* command = new QAction(QStringLiteral("New"), &window);
    command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QObject::connect(command, &QAction::triggered, [this] { ++commands; });
    window.addAction(command);
  }

  bool Ready() {
    if (!openbox.Started() || !pump_until([] { return zef_journey::window_manager_up(); })) {
      ADD_FAILURE() << "openbox did not start (scripts/install-deps installs it)";
      return false;
    }
    // A window mapped while the window manager is still starting may never be shown: shown
    // again until it is the active one.
    bool active = false;
    for (int32_t attempt = 0; attempt < 3 && !active; ++attempt) {
      window.hide();
      window.show();
      window.activateWindow();
      active = pump_until([&] { return window.isActiveWindow(); }, 2000);
    }
    if (!active) {
      ADD_FAILURE() << "the window never became the active one";
      return false;
    }
    {
      QDialog question(&window);
      question.setWindowTitle(QStringLiteral("A question"));
      question.resize(300, 120);
      QTimer::singleShot(0, &question, [&] {
        pump_until([&] { return question.isActiveWindow(); }, 3000);
        question.accept();
      });
      question.exec();
    }
    // Asked of the server without handling the program's events.
    const tXWindow id = tXWindow(window.winId());
    for (int32_t waited = 0; x11_input_focus() != id && waited < 3000; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (x11_input_focus() != id) {
      ADD_FAILURE() << "the window manager did not give the focus back";
      return false;
    }
    return true;
  }

  // The box of a quick job over the window, as a document opens.
  void QuickJobBox() {
    auto job = make_worker<cQuickJob>();
    message_box({.kind = 4,
                 .title = "Wait please ...",
                 .text = "Opening Screenshot Composition ...",
                 .buttons = DLG_BIT_CANCEL,
                 .width = 390,
                 .height = 200,
                 .owner_form = &window,
                 .position = 1,
                 .job = job.get()});
    job->Abort(false);
  }

  // The window is the active one and Ctrl+N reaches it.
  void ExpectTakesCommandKeys(cX11Input& input) {
    EXPECT_TRUE(pump_until([&] { return window.isActiveWindow(); }, 3000))
        << "the window below is not the active one after the box";
    input.Chord({"Control_L", "n"});
    EXPECT_TRUE(pump_until([&] { return commands > 0; }, 3000)) << "Ctrl+N did not reach the window below";
  }

  zef_journey::cJourneyProcess openbox;
  QWidget window;
  int32_t commands = 0;
};

}  // namespace

// The window manager is slow to show the box of a quick job (held here for a moment): the
// box goes only once it is on the screen. Closed before, the manager would show it all the
// same when it catches up, over the window below and with the focus for a moment.
TEST(OnX11, WindowManagerSlowAQuickJobsBoxGoesOnceItIsShown) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  cWindowBelow below;
  ASSERT_TRUE(below.Ready());
  auto held = std::make_unique<cHeldProcess>(below.openbox.Pid());
  QTimer::singleShot(300, qApp, [&] { held.reset(); });
  cExposedWatch exposed;
  answer<TFormDlg>([&](TFormDlg& box) {
    if (box.windowHandle()) box.windowHandle()->installEventFilter(&exposed);
  });
  below.QuickJobBox();
  held.reset();
  EXPECT_TRUE(exposed.once) << "the box went before the window manager showed it";
  below.ExpectTakesCommandKeys(input);
}

// The window manager does not show the box of a quick job at all while it runs (held
// here): Qt has passed the notice that the window below has the focus again on to the box,
// which never takes it. The window below must still become the active one and take its
// command keys, without a click.
TEST(OnX11, WindowManagerHeldTheWindowBelowAQuickJobsBoxTakesKeysAgain) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  cWindowBelow below;
  ASSERT_TRUE(below.Ready());
  const cHeldProcess held(below.openbox.Pid());
  below.QuickJobBox();
  below.ExpectTakesCommandKeys(input);
}

// A window the program makes and shows (the composer opened from the tray) becomes the
// active one. When the program is busy and handles its map only after the user has opened
// another program's window, that window keeps the keyboard.
TEST(OnX11, WindowManagerANewWindowLeavesTheKeyboardToOneOpenedBeforeItsMapWasHandled) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  zef_journey::cJourneyProcess openbox("openbox", {"--sm-disable"});
  ASSERT_TRUE(openbox.Started() && pump_until([] { return zef_journey::window_manager_up(); }))
      << "openbox did not start (scripts/install-deps installs it)";
  {
    // A window mapped while the window manager is still starting may never be shown: one is
    // shown again until the manager has shown it.
    QWidget first;
    first.setGeometry(100, 100, 300, 200);
    bool shown = false;
    for (int32_t attempt = 0; attempt < 3 && !shown; ++attempt) {
      first.hide();
      first.show();
      shown = pump_until([&] { return first.windowHandle()->isExposed(); }, 2000);
    }
    ASSERT_TRUE(shown) << "the window manager never showed a window";
  }
  // The server's active window, asked without handling the program's events.
  const auto active_becomes = [](tXWindow window) {
    for (int32_t waited = 0; x11_foreground_window() != window && waited < 3000; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return x11_foreground_window() == window;
  };
  {
    QWidget alone;
    alone.setWindowTitle(QStringLiteral("Shown alone"));
    alone.setGeometry(100, 100, 300, 200);
    show_new_window_active(&alone);
    // The program's focus and the server's active window, which a busy machine may set apart.
    EXPECT_TRUE(pump_until([&] { return alone.isActiveWindow() && x11_foreground_window() == tXWindow(alone.winId()); }, 6000));
    EXPECT_EQ(x11_foreground_window(), tXWindow(alone.winId()));
  }
  QWidget late;
  late.setWindowTitle(QStringLiteral("Mapped late"));
  late.setGeometry(100, 100, 300, 200);
  show_new_window_active(&late);
  QGuiApplication::sync();
  // Busy: before the program handles another event, the user opens another program's window.
  zef_journey::rJourneyImage picture{.width = 200, .height = 120, .pixels = std::vector<uint32_t>(200 * 120, 0xFF3060C0u)};
  zef_journey::cJourneyWindow other(picture, {600, 300}, "Opened meanwhile");
  ASSERT_TRUE(other.Ready());
  zef_journey::activate_window(other.Id());
  ASSERT_TRUE(active_becomes(tXWindow(other.Id())));
  // The program catches up: the map is handled, and the other window keeps the keyboard.
  ASSERT_TRUE(pump_until([&] { return late.windowHandle() && late.windowHandle()->isExposed(); }, 3000));
  EXPECT_FALSE(pump_until([&] { return x11_foreground_window() != tXWindow(other.Id()); }, 600))
      << "the late window took the keyboard";
}

TEST(OnX11, TheWaitWindowIsCentredAndStaysAboveAnotherWindow) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  const rMonitorLayout layout = monitors_current();
  // Another window over the middle of the screen, active while the program works.
  QWidget other;
  other.setWindowTitle(QStringLiteral("Other window"));
  other.setAutoFillBackground(true);
  QPalette palette = other.palette();
  palette.setColor(QPalette::Window, QColor(40, 160, 60));
  other.setPalette(palette);
  other.setGeometry(layout.screen_width / 2 - 300, layout.screen_height / 2 - 150, 600, 300);
  auto* label = new QLabel(QStringLiteral("Another window, raised again after the wait window showed"), &other);
  label->move(20, 20);
  other.show();
  ASSERT_TRUE(pump_until([&] { return other.isVisible(); }));
  pump(200);

  std::unique_ptr<TFormWait> wait = wait_window_show("    Rendering Output Image ... ", nullptr);
  ASSERT_TRUE(pump_until([&] { return wait->isVisible(); }));
  pump(200);
  // Raised again: only a window manager keeps a stay-on-top window above it then, which a
  // bare Xvfb does not have; with one running (ZEF_X11_WINDOW_MANAGER set) the test asks it.
  const bool manager = std::getenv("ZEF_X11_WINDOW_MANAGER") != nullptr;
  if (manager) {
    other.raise();
    other.activateWindow();
  }
  pump(400);

  const QImage shot = grab_screen();
  const QRect area = QRect(other.geometry()).united(wait->frameGeometry()).adjusted(-20, -20, 20, 20);
  const QString path = screenshot_path("controls_wait_x11.png");
  EXPECT_TRUE(shot.copy(area).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());

  const QRect frame = wait->frameGeometry();
  EXPECT_NEAR(frame.center().x(), layout.screen_width / 2, 3);
  EXPECT_NEAR(frame.center().y(), layout.screen_height / 2, 3);
  // The heading's band, not the other window's green, shows in the middle of the strip.
  const QRgb middle = shot.pixel(wait->mapToGlobal(QPoint(300, 30)));
  EXPECT_FALSE(qGreen(middle) > 120 && qRed(middle) < 80 && qBlue(middle) < 100)
      << std::hex << middle << ": the other window covers the wait window";
}

TEST(OnX11, TheWaitWindowShowsItsTextWhenItReturns) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  std::unique_ptr<TFormWait> wait = wait_window_show("   Printing Composition ...   ", nullptr);
  // The caller blocks from here on: what shows now is all the user sees until it is done.
  const QImage shot = grab_screen();
  const QString path = screenshot_path("controls_wait_at_return_x11.png");
  EXPECT_TRUE(shot.copy(wait->frameGeometry().adjusted(-10, -10, 10, 10)).save(path));
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
  ASSERT_TRUE(wait->Shown());
  // The caption's ink: pixels far lighter or darker than the band at the strip's left end.
  const QRect client(wait->mapToGlobal(QPoint(0, 0)), wait->size());
  const int32_t band = qGray(shot.pixel(client.left() + 4, client.center().y()));
  int32_t ink = 0;
  for (int32_t y = client.top(); y <= client.bottom(); ++y)
    for (int32_t x = client.left(); x <= client.right(); ++x)
      if (std::abs(qGray(shot.pixel(x, y)) - band) > 80) ++ink;
  EXPECT_GT(ink, 100) << "the strip shows no caption";
  EXPECT_FALSE(wait->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
}

TEST(OnX11, AMessageBoxFollowsAJob) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  auto job = make_worker<cCopyJob>();
  QImage shot;
  QRect area;
  QTimer::singleShot(50, qApp, [&] {
    TFormDlg* box = nullptr;
    pump_until([&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<TFormDlg*>(widget); found && found->isVisible()) box = found;
      return box != nullptr && box->ProgressBar()->value() == 70;
    });
    ASSERT_NE(box, nullptr);
    pump(400);
    shot = grab_screen();
    area = box->frameGeometry().adjusted(-10, -10, 10, 10);
    EXPECT_EQ(box->ProgressBar()->value(), 70);
    EXPECT_EQ(box->Heading()->HeadingScene().caption_text, "Copying library items ...");
    job->finish = true;
  });
  const int32_t result =
      message_box({.kind = 4,
                   .title = "Copying",
                   .text = "Copying the ~<b>selected tools~> to the library.~(p) ~<ct=Blue>Cancel~> stops after the "
                           "current file; see ~<href=\"https://example.test/help/library\">the library help~>.",
                   .buttons = DLG_BIT_CANCEL,
                   .width = 480,
                   .height = 260,
                   .position = 1,
                   .job = job.get()});
  EXPECT_EQ(result, 1);
  job->Abort(false);
  ASSERT_FALSE(shot.isNull());
  const QString path = screenshot_path("controls_message_box_x11.png");
  EXPECT_TRUE(shot.copy(area).save(path)) << path.toStdString();
  std::printf("screenshot: %s\n", path.toLocal8Bit().constData());
}
