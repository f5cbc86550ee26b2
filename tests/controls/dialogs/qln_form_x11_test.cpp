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
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_x11.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/controls/qln_test_x11.h"
#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_screen.h"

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

}  // namespace

// After a dialog the window manager gives the focus back to the window below, and the
// program takes that notice while the box of a quick job is already up: Qt passes it on to
// the box, which the job closes before the window manager (held here) has shown it. The
// window below must still become the active one and take its command keys, without a click.
TEST(OnX11, WindowManagerHeldTheWindowBelowAQuickJobsBoxTakesKeysAgain) {
  if (!on_x11()) GTEST_SKIP() << "needs an X display";
  cX11Input input;
  if (!input.Usable()) GTEST_SKIP() << "the X server has no XTest";
  zef_journey::cJourneyProcess openbox("openbox", {"--sm-disable"});
  ASSERT_TRUE(openbox.Started()) << "openbox (scripts/install-deps installs it)";
  ASSERT_TRUE(pump_until([] { return zef_journey::window_manager_up(); }));

  // Its command keys are those of a menu: they act in the active window only.
  QWidget below;
  below.setWindowTitle(QStringLiteral("The window below"));
  int32_t commands = 0;
  auto* command = new QAction(QStringLiteral("New"), &below);
  command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  QObject::connect(command, &QAction::triggered, [&] { ++commands; });
  below.addAction(command);
  below.setGeometry(200, 200, 500, 300);
  // A window mapped while the window manager is still starting may never be shown: shown
  // again until it is the active one.
  bool active = false;
  for (int32_t attempt = 0; attempt < 3 && !active; ++attempt) {
    below.hide();
    below.show();
    below.activateWindow();
    active = pump_until([&] { return below.isActiveWindow(); }, 2000);
  }
  ASSERT_TRUE(active);

  // A dialog over it, answered once it is active; it is gone when the box comes, as a file
  // question is.
  {
    QDialog question(&below);
    question.setWindowTitle(QStringLiteral("A question"));
    question.resize(300, 120);
    QTimer::singleShot(0, &question, [&] {
      pump_until([&] { return question.isActiveWindow(); }, 3000);
      question.accept();
    });
    question.exec();
  }
  // The window manager hands the focus back; the program has not yet taken that notice.
  const tXWindow below_id = tXWindow(below.winId());
  for (int32_t waited = 0; x11_input_focus() != below_id && waited < 3000; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(x11_input_focus(), below_id) << "the window manager did not give the focus back";

  auto job = make_worker<cQuickJob>();
  {
    const cHeldProcess held(openbox.Pid());
    message_box({.kind = 4,
                 .title = "Wait please ...",
                 .text = "Opening Screenshot Composition ...",
                 .buttons = DLG_BIT_CANCEL,
                 .width = 390,
                 .height = 200,
                 .owner_form = &below,
                 .position = 1,
                 .job = job.get()});
    job->Abort(false);
    EXPECT_TRUE(pump_until([&] { return below.isActiveWindow(); }, 2000))
        << "the window below is not the active one after the box";
    input.Chord({"Control_L", "n"});
    EXPECT_TRUE(pump_until([&] { return commands > 0; }, 2000)) << "Ctrl+N did not reach the window below";
  }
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
