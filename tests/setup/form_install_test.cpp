// The setup window offscreen, used as a user uses it: pages by their buttons, the boxes it
// shows answered as they come, the install job on a small package into a user of the
// test's own.
#include "setup/form_install.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_embedded_files.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/dialogs/qln_form_info_print.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_heading.h"
#include "platform/zef_platform_folders.h"
#include "platform/zef_platform_process.h"
#include "platform/zef_platform_setup.h"
#include "setup/com_setup_anim.h"
#include "setup/com_setup_shutdown.h"
#include "setup/com_setup_state.h"
#include "tests/controls/qln_test_scenes.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/setup/com_setup_package_test.h"
#include "tests/setup/com_setup_test.h"
#include "tests/setup/com_setup_test_tray.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"
#include "tests/support/zef_test_file.h"
#include "tests/support/zef_test_system.h"

using namespace qln_test;

namespace {

namespace fs = std::filesystem;

// Every modal window that shows while this lives is handed to the test's answer (which
// closes it) and named in Seen(): a message box by its heading's caption, the print window
// as "print:" and its caption. Without an answer a box is cancelled.
class cModalAnswers {
public:
  using tAnswer = std::function<void(QDialog& window, const std::string& name)>;
  // The timer fires inside the nested event loop of a modal box, so the box gets answered while
  // the call that opened it is still waiting. It must therefore exist before anything that can
  // open a box, which is why the tests create it ahead of Open(). The timer is a member and the
  // sender of the connection, so the captured this can't outlive it.
  explicit cModalAnswers(tAnswer answer = {}) : mAnswer(std::move(answer)) {
    QObject::connect(&mTimer, &QTimer::timeout, [this] { Poll(); });
    mTimer.start(5);
  }
  const std::vector<std::string>& Seen() const { return mSeen; }

private:
  // Takes one window per call. mBusy stays set while the answer runs, because the answer may pump
  // events and the timer would otherwise hand over the same window again, naming it twice in
  // mSeen. A dialog that is neither a message box nor a print window is recorded under an empty
  // name.
  void Poll() {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible() || mBusy) return;
    std::string name;
    if (auto* box = dynamic_cast<TFormDlg*>(window)) name = box->Heading()->HeadingScene().caption_text;
    // Tested after the message box, so that the "print:" name wins should a window be both.
    if (auto* print = dynamic_cast<TFormInfoPrint*>(window)) name = "print:" + print->Caption();
    mSeen.push_back(name);
    mBusy = true;
    if (mAnswer) mAnswer(*window, name);
    // An answer that pressed a closing button has already hidden the window. One that did nothing
    // gets a reject here, so that no box blocks the test for ever.
    if (window->isVisible()) window->reject();
    mBusy = false;
  }

  tAnswer mAnswer;
  QTimer mTimer;
  std::vector<std::string> mSeen;
  bool mBusy = false;
};

// Presses a message box's button.
void press(QDialog& window, uint8_t id) {
  // A window that isn't a message box is left alone, and Poll() then cancels it.
  if (auto* box = dynamic_cast<TFormDlg*>(&window)) box->Button(id)->click();
}

// The controls Tab visits, from the page text round, by their names.
std::vector<std::string> tab_stops(TFormInstall& window) {
  std::vector<std::string> stops;
  QWidget* start = window.PageControl();
  QWidget* at = start;
  // The start is tested before the first step, so the page text itself can be listed. The chain is
  // a ring, and the walk ends on coming round to the start or at 40 names. Hidden and disabled
  // controls, those without the Tab policy and those of another window are passed over.
  do {
    if ((at->focusPolicy() & Qt::TabFocus) && at->isVisible() && at->isEnabled() && at->window() == &window)
      stops.push_back(at->objectName().toStdString());
    at = at->nextInFocusChain();
  } while (at != start && stops.size() < 40);
  return stops;
}

// 255 stands for a button that isn't there, so a comparison with a colour can be made without
// touching a null pointer.
uint8_t color_of(TQLNButton* button) { return button ? button->ButtonScene().color_index : 255; }

// Holds the install job before it starts until released (at most ten seconds, so that a
// failed test still ends): the installing page stays however small the package.
class cHeldJob {
public:
  // Call it once for each object: a promise gives its future out only once, and a second call
  // throws. share() makes the future copyable, which the lambda needs to be stored in a
  // std::function. If the object dies without Release(), the broken promise also ends the wait.
  rInstallJobOptions Options() {
    return {.before_run = [held = mGo.get_future().share()] { held.wait_for(std::chrono::seconds(10)); }};
  }
  // Once only, since setting a promise a second time throws.
  void Release() { mGo.set_value(); }

private:
  std::promise<void> mGo;
};

// A user of the test's own, the setup's pictures and the boxes' icons, and the window over a
// small package.
class InstallWindow : public ::testing::Test {
protected:
  // root is made from dir, and so are the default values of home and others, so dir has to stay
  // the first member declared.
  InstallWindow() : root(dir / "root") {
    // Once per process, although the fixture is built anew for each test.
    static const bool started = [] {
      commons_ui_start();
      embedded_files_register();
      return true;
    }();
    (void)started;
    setup_test::register_pictures();
    // The user's folders are moved under the temporary one before any window or job looks for
    // them, so installations, entries and settings land there.
    env.SetUserFolders(dir.path().string());
    fs::create_directories(home);
    setup_test::own_runtime_folder(env, dir / "runtime");
    // The setup's own waits return at once, which keeps the tests quick.
    setup_sleep_set([](int32_t) {});
  }
  // The window goes first, while the state, folders and environment it works with still exist, and
  // the pump then lets events left behind run out. The two hooks are reset last: they outlive the
  // fixture, and the process starter may hold references to a finished test's locals.
  ~InstallWindow() override {
    if (window) {
      window->hide();
      window.reset();
    }
    pump(20);
    setup_sleep_set({});
    process_starter_set({});
  }

  // May be called repeatedly in one test: each call makes a fresh state and replaces the previous
  // window. Only what the caller left unset is filled in, except the package, which is always the
  // fixture's. A missing setup program is taken from the job's, so a test can give the window
  // another file name while the job keeps the default.
  TFormInstall& Open(rInstallWindowOptions options = {}) {
    options.job.package = package;
    if (options.job.setup_program.empty()) options.job.setup_program = dir / "downloads/Quellon_Pictavon_Installer";
    if (options.setup_program.empty()) options.setup_program = options.job.setup_program;
    // One GiB, 1073741824 bytes, so that room is never the obstacle unless a test makes it so.
    if (!options.free_space) options.free_space = [](std::string_view) { return int64_t(1) << 30; };
    state = std::make_shared<rSetupState>();
    window = std::make_unique<TFormInstall>(state, std::move(options));
    // The question about an installation found comes up inside this call. The window member is
    // already set by then, so an answer may use it.
    window->show();
    window->activateWindow();
    // Set directly, so that focus checks don't depend on a window system granting the activation.
    QApplication::setActiveWindow(window.get());
    pump(60);
    return *window;
  }
  // Needs a page that has the button; the installing page has none. An ASSERT here leaves only
  // this helper, so the test goes on after it has failed.
  void Continue() {
    ASSERT_NE(window->ContinueButton(), nullptr);
    window->ContinueButton()->Click();
    pump(10);
  }
  // Starts from the welcome page. The agreement box exists only on the licence page, so it is
  // fetched after the first Continue, and without the tick the second would do nothing.
  void ToDestination() {
    Continue();
    window->AgreementBox()->SetChecked(true);
    Continue();
    ASSERT_EQ(window->Page(), TFormInstall::PAGE_DESTINATION);
  }
  void Type(const std::string& destination) { window->DestinationEdit()->setText(QString::fromStdString(destination)); }
  // True for a failed installation as well, as both end on the finish page. Success has to be
  // asked of State().
  bool Finished() { return pump_until([&] { return window->Page() == TFormInstall::PAGE_FINISHED; }, 10000); }
  // An earlier installation of the small package, as --install leaves it.
  void InstallBefore() {
    // A state and log of its own, so the window opened later can learn of this installation only
    // from what the job left in the user's folders.
    auto earlier = std::make_shared<rSetupState>();
    earlier->destination = Destination();
    auto job = make_worker<cInstallJob>(earlier, std::make_shared<cInstallLogList>(),
                                        rInstallJobOptions{.package = package, .setup_program = dir / "Installer"});
    ASSERT_TRUE(job->Start(false));
  }
  // With the closing slash, as the state holds it; the window's edit shows the same folder without
  // one.
  std::string Destination() { return home + "/.local/opt/Pictavon-Free/"; }

  // The order of these members matters: home and root are built from dir, and package from
  // program. Destruction runs the other way, so the temporary folder goes last.
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  zef_test::ScopedSystemRoot root;
  std::string home = dir / "home";
  std::string program = setup_test::kElf + "program";
  std::string package = setup_test::package_with(program);
  std::shared_ptr<rSetupState> state;
  std::unique_ptr<TFormInstall> window;
};

TEST_F(InstallWindow, WelcomeLicenceAndDestination) {
  cModalAnswers boxes;
  TFormInstall& w = Open();
  EXPECT_TRUE(boxes.Seen().empty()) << "no installation, no question";
  EXPECT_EQ(w.windowTitle().toStdString(), "Pictavon Free 3.20 Installer");
  EXPECT_EQ(w.size(), QSize(699, 476));

  EXPECT_EQ(w.Page(), TFormInstall::PAGE_WELCOME);
  EXPECT_EQ(w.PageText(), setup_welcome_text());
  EXPECT_FALSE(w.PrintButton()->isVisible());
  EXPECT_FALSE(w.PreviousButton()->isVisible());
  EXPECT_EQ(color_of(w.ContinueButton()), CLR_BLUE);
  EXPECT_EQ(w.Card()->Progress(), 0);
  EXPECT_EQ(w.Card()->Message(), cnWelcomeMessage);

  Continue();
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_LICENCE);
  EXPECT_NE(w.PageText().find("Pictavon Free"), std::string::npos);
  EXPECT_NE(w.PageText().find("END-USER LICENCE AGREEMENT"), std::string::npos);
  ASSERT_NE(w.AgreementBox(), nullptr);
  EXPECT_FALSE(w.AgreementBox()->Checked());
  EXPECT_EQ(color_of(w.ContinueButton()), CLR_GRAY);
  EXPECT_EQ(color_of(w.PreviousButton()), CLR_BLUE);
  EXPECT_TRUE(w.PrintButton()->isVisible());
  // The card's progress follows the user: 0 on the welcome page, 12 on the licence, 25 once it is
  // agreed to, 50 at the destination and 100 at a successful end. Removing the tick takes it from
  // 25 back to 12.
  EXPECT_EQ(w.Card()->Progress(), 12);
  EXPECT_EQ(w.Card()->Message(), cnAgreeMessage);
  Continue();
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_LICENCE) << "Continue is gray until the box is ticked";

  w.AgreementBox()->SetChecked(true);
  EXPECT_EQ(color_of(w.ContinueButton()), CLR_BLUE);
  EXPECT_EQ(w.Card()->Progress(), 25);
  EXPECT_EQ(w.Card()->Message(), cnAgreedMessage);
  w.AgreementBox()->SetChecked(false);
  EXPECT_EQ(color_of(w.ContinueButton()), CLR_GRAY);
  EXPECT_EQ(w.Card()->Progress(), 12);
  w.AgreementBox()->SetChecked(true);

  Continue();
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_DESTINATION);
  EXPECT_EQ(w.AgreementBox(), nullptr);
  EXPECT_EQ(w.ContinueButton()->ButtonScene().button_text, "Install");
  EXPECT_EQ(color_of(w.ContinueButton()), CLR_GREEN);
  EXPECT_FALSE(w.PrintButton()->isVisible()) << "Browse stands in its place";
  EXPECT_TRUE(w.BrowseButton()->isVisible());
  EXPECT_TRUE(w.DesktopBox()->Checked());
  EXPECT_EQ(w.DestinationEdit()->text().toStdString(), home + "/.local/opt/Pictavon-Free");
  EXPECT_EQ(w.DestinationLabel()->text().toStdString(), "Destination Installation Folder:");
  EXPECT_EQ(w.Card()->Progress(), 50);
  EXPECT_EQ(w.Card()->Message(), cnDestinationMessage);
  // The size needed is known by the time this page shows, and the page text quotes that same
  // figure.
  EXPECT_GT(w.State().required_bytes, 0);
  EXPECT_EQ(w.State().application_name, "Quellon-Pictavon");
  EXPECT_NE(w.PageText().find(format_byte_size(w.State().required_bytes)), std::string::npos);
  EXPECT_NE(w.PageText().find("with Your user account"), std::string::npos);

  // Back: the agreement is cleared; forward again: the default is proposed again.
  Type("/somewhere/else");
  w.PreviousButton()->Click();
  pump(10);
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_LICENCE);
  EXPECT_EQ(w.DestinationEdit(), nullptr);
  EXPECT_FALSE(w.AgreementBox()->Checked());
  EXPECT_EQ(color_of(w.ContinueButton()), CLR_GRAY);
  EXPECT_EQ(w.ContinueButton()->ButtonScene().button_text, "Continue");
  w.AgreementBox()->SetChecked(true);
  Continue();
  EXPECT_EQ(w.DestinationEdit()->text().toStdString(), home + "/.local/opt/Pictavon-Free");
  // Two steps back with no events between them: each click changes the page before it returns, and
  // the button is fetched anew for the second.
  w.PreviousButton()->Click();
  w.PreviousButton()->Click();
  pump(10);
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_WELCOME);
  EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(InstallWindow, TabOrders) {
  // The only box expected here is the login question at the end of the job.
  cModalAnswers boxes([](QDialog& box, const std::string&) { press(box, DLG_YES); });
  cHeldJob held;
  TFormInstall& w = Open({.job = held.Options()});
  using tStops = std::vector<std::string>;
  EXPECT_EQ(w.focusWidget(), w.PageControl()) << "each page starts on its text";
  EXPECT_EQ(tab_stops(w), (tStops{"PageText", "Animate", "Continue"}));
  Continue();
  EXPECT_EQ(tab_stops(w), (tStops{"PageText", "Agreement", "Print", "Animate", "Previous"})) << "Continue is gray";
  w.AgreementBox()->SetChecked(true);
  EXPECT_EQ(tab_stops(w), (tStops{"PageText", "Agreement", "Print", "Animate", "Previous", "Continue"}));
  Continue();
  pump(10);
  EXPECT_EQ(w.focusWidget(), w.PageControl());
  EXPECT_EQ(tab_stops(w), (tStops{"PageText", "Destination", "Browse", "Animate", "DesktopIcon", "Previous", "Continue"}));
  Continue();
  // Certain only because the job is held: the small package could otherwise be finished before the
  // stops are read.
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_INSTALLING);
  EXPECT_EQ(tab_stops(w), (tStops{"PageText", "Animate"})) << "Print is gray while installing";
  held.Release();
  ASSERT_TRUE(Finished());
  pump(10);
  EXPECT_EQ(tab_stops(w), (tStops{"PageText", "Autostart", "Print", "Animate", "StartNow", "Finish"}));
}

TEST_F(InstallWindow, ReturnPressesThePagesButtonAndEscapeCloses) {
  TFormInstall& w = Open();
  // The key goes straight to the given widget as a press without a release, and the pump lets a
  // page change settle before the next check.
  auto key = [&](QWidget* to, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    pump(10);
  };
  key(w.PageControl(), Qt::Key_Return);
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_LICENCE);
  key(w.PageControl(), Qt::Key_Return);
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_LICENCE) << "Continue is gray";
  w.AgreementBox()->SetChecked(true);
  // The keypad's Enter counts like Return and doesn't toggle the box: had it removed the tick,
  // Continue would be gray and the page would stay.
  key(w.AgreementBox(), Qt::Key_Enter);
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_DESTINATION);
  // A focused button presses itself.
  key(w.PreviousButton(), Qt::Key_Return);
  // Had the key gone to the page's main button, it would have pressed Install and started the job.
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_LICENCE);
  key(w.PageControl(), Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(InstallWindow, TheRenameNoticeEachTimeTheWelcomePageShows) {
  struct Row {
    const char* file;
    int32_t notices;
  };
  // With the first name the notice comes once when the window opens and once on returning from the
  // licence page, which makes 2. The second name brings none.
  for (const Row& row : {Row{"Quellon-Orvanta-Screenshot-Installer", 2}, Row{"Quellon_Pictavon_Installer", 0}}) {
    SCOPED_TRACE(row.file);
    std::string window_caption;
    cModalAnswers boxes([&](QDialog& box, const std::string&) {
      window_caption = box.windowTitle().toStdString();
      EXPECT_EQ(dynamic_cast<TFormDlg&>(box).Button(DLG_OK)->text().toStdString(), "Continue to installation");
      press(box, DLG_OK);
    });
    // Only the window's file name varies, as the job gets the fixture's default.
    Open({.setup_program = dir / ("downloads/" + std::string(row.file))});
    pump(50);
    Continue();
    window->PreviousButton()->Click();
    pump(50);
    // The same caption repeated row.notices times; for 0 this is an empty list, so no box at all
    // may have shown.
    EXPECT_EQ(boxes.Seen(), std::vector<std::string>(size_t(row.notices), "Quellon Orvanta Screenshot is Pictavon ..."));
    if (row.notices) EXPECT_EQ(window_caption, "Just Information for You to know ...");
  }
}

TEST_F(InstallWindow, PrintShowsEachPagesTitleOnlyWhileBlue) {
  cModalAnswers boxes([](QDialog& box, const std::string&) { press(box, DLG_NO); });
  cHeldJob held;
  TFormInstall& w = Open({.job = held.Options()});
  // The handler is called directly instead of clicking, since the button is hidden on the welcome
  // and destination pages. The print window still opens there, and the later call shows that the
  // handler itself checks for gray.
  w.QLNButton4Click();
  Continue();
  w.QLNButton4Click();
  w.AgreementBox()->SetChecked(true);
  Continue();
  w.QLNButton4Click();
  Continue();
  ASSERT_EQ(w.Page(), TFormInstall::PAGE_INSTALLING);
  EXPECT_EQ(color_of(w.PrintButton()), CLR_GRAY);
  // A print window would be answered inside the call, before the job's end is handled.
  w.QLNButton4Click();
  // Three pages printed so far: welcome, licence and destination. The call on the installing page
  // must add nothing.
  EXPECT_EQ(boxes.Seen().size(), 3u) << "nothing while gray";
  held.Release();
  ASSERT_TRUE(Finished());
  EXPECT_EQ(color_of(w.PrintButton()), CLR_BLUE);
  w.QLNButton4Click();
  pump(30);
  // The login question stands before the log's print window because it is asked on the way to the
  // finish page, where Print works again.
  EXPECT_EQ(boxes.Seen(), (std::vector<std::string>{"print:Quellon Introduction", "print:Quellon License",
                                                    "print:Installation Options", "Start at Login ?",
                                                    "print:Installation Log"}));
}

TEST_F(InstallWindow, RefusedDestinationsKeepThePage) {
  fs::create_directories(dir / "foreign");
  zef_test::write_file(dir / "foreign/mine.txt", "mine");
  struct Row {
    std::string destination;
    int64_t free;
    const char* box;
  };
  // In turn: the root folder, a folder holding somebody's file, a folder whose parent doesn't
  // exist, one with just 10 bytes free, and one whose free space is given as -1, which is refused
  // and not taken for plenty.
  const Row rows[] = {
      {"/", 1 << 30, "Can't Install"},
      {dir / "foreign", 1 << 30, "Can't Install"},
      {dir / "missing/Pictavon-Free", 1 << 30, "Can't Create Folder"},
      {dir / "roomless", 10, "Can't Install"},
      {dir / "unknown", -1, "Can't Install"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.destination);
    cModalAnswers boxes;
    const int64_t free = row.free;
    Open({.free_space = [free](std::string_view) { return free; }});
    ToDestination();
    // The box is ticked by default, so finding it off in the state afterwards proves that the page
    // was read although the destination was refused.
    window->DesktopBox()->SetChecked(false);
    Type(row.destination);
    Continue();
    EXPECT_EQ(window->Page(), TFormInstall::PAGE_DESTINATION);
    EXPECT_EQ(boxes.Seen(), std::vector<std::string>{row.box});
    EXPECT_FALSE(window->State().desktop_icon) << "the page's values are taken";
    ASSERT_NE(window->DestinationEdit(), nullptr);
    EXPECT_EQ(window->DestinationEdit()->text().toStdString(), row.destination);
  }
}

TEST_F(InstallWindow, BrowseProposesTheProductFolderInTheChosenOne) {
  cModalAnswers boxes;
  Open();
  ToDestination();
  fs::create_directories(dir / "apps");
  // Set up before the click, because the dialog is answered while the click is still being
  // handled.
  answer_folder_dialog([&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Select Destination Installation Directory ...");
    dialog->setDirectory(QString::fromStdString(dir / "apps"));
    dialog->selectFile(QString::fromStdString(dir / "apps"));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  window->BrowseButton()->Click();
  pump(20);
  // Choosing apps gives apps/Pictavon-Free in the edit, while the state keeps the chosen folder
  // itself, with a closing slash, as the parent.
  EXPECT_EQ(window->DestinationEdit()->text().toStdString(), dir / "apps/Pictavon-Free");
  EXPECT_EQ(window->State().parent_folder, dir / "apps/");
}

TEST_F(InstallWindow, ANewInstallationToTheFinishPage) {
  std::vector<std::string> started;
  // Records the file instead of starting a process, and true reports a successful start.
  process_starter_set([&](const std::string& file, const std::vector<std::string>&) {
    started.push_back(file);
    return true;
  });
  cModalAnswers boxes([&](QDialog& box, const std::string& name) {
    if (name == "Start at Login ?") {
      // No is the default, so a careless Return doesn't set up the start at login. The test has to
      // choose Yes expressly.
      EXPECT_EQ(dynamic_cast<TFormDlg&>(box).DefaultButton(), dynamic_cast<TFormDlg&>(box).Button(DLG_NO));
      press(box, DLG_YES);
    }
  });
  cHeldJob held;
  TFormInstall& w = Open({.job = held.Options()});
  ToDestination();
  Continue();
  // Started: the log, no way back, and the window stays open while the job runs.
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_INSTALLING);
  EXPECT_TRUE(w.Installing());
  EXPECT_EQ(w.ContinueButton(), nullptr);
  EXPECT_EQ(w.PreviousButton(), nullptr);
  EXPECT_NE(w.PageText().find("Wait please, Installing Pictavon Free 3.20"), std::string::npos);
  EXPECT_FALSE(w.close());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(w.PageControl(), &escape);
  EXPECT_TRUE(w.isVisible());
  // The window's timers are searched for an active one with an interval of 1000, as the tick has
  // no accessor of its own.
  const QList<QTimer*> timers = w.findChildren<QTimer*>();
  EXPECT_TRUE(std::any_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive() && t->interval() == 1000; }))
      << "the log's tick";
  // A line shows at the next tick, and only a change lays the log out again.
  w.Log().Add("~<b>a line of the test~>");
  // Called by hand, so the test needn't wait for the timer.
  w.LogTimer();
  EXPECT_NE(w.PageText().find("a line of the test"), std::string::npos);

  held.Release();
  ASSERT_TRUE(Finished());
  EXPECT_FALSE(w.Installing());
  EXPECT_NE(w.LogText().find("Installation successfuly completed."), std::string::npos) << "the last lines at the end";
  // Lines added since the last tick must be on the page too, so the end of the job has to lay the
  // log out once more.
  EXPECT_EQ(w.PageText(), w.LogText());
  EXPECT_EQ(boxes.Seen(), std::vector<std::string>{"Start at Login ?"});
  ASSERT_NE(w.AutostartBox(), nullptr);
  EXPECT_TRUE(w.AutostartBox()->Checked()) << "Yes ticks the box";
  std::string exec;
  EXPECT_TRUE(autostart_entry_read("Pictavon-FreeQuellon-Pictavon", true, exec)) << "and its click applies it";
  ASSERT_NE(w.StartNowBox(), nullptr);
  EXPECT_TRUE(w.StartNowBox()->Checked());
  EXPECT_EQ(w.Card()->Progress(), 100);
  EXPECT_EQ(w.Card()->Message(), "Thank You for installing and Enjoy !");
  EXPECT_TRUE(w.AnimateBox()->Checked());
  EXPECT_TRUE(w.Card()->Animate());
  EXPECT_EQ(color_of(w.PrintButton()), CLR_BLUE);
  EXPECT_EQ(w.State().application, Destination() + "Quellon-Pictavon");
  EXPECT_EQ(zef_test::read_file(Destination() + "Quellon-Pictavon"), program);
  EXPECT_TRUE(fs::exists(home + "/Desktop/Pictavon-Free.desktop"));

  // Unticked, the entry goes again.
  w.AutostartBox()->SetChecked(false);
  EXPECT_FALSE(autostart_entry_read("Pictavon-FreeQuellon-Pictavon", true, exec));

  w.FinishButton()->Click();
  pump(10);
  EXPECT_FALSE(w.isVisible());
  // Exactly one start, and that of the installed program: nothing else went through the starter
  // during the whole installation.
  EXPECT_EQ(started, std::vector<std::string>{Destination() + "Quellon-Pictavon"});
}

TEST_F(InstallWindow, FinishStartsTheProgramOnlyWhenTicked) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    std::vector<std::string> started;
    process_starter_set([&](const std::string& file, const std::vector<std::string>&) {
      started.push_back(file);
      return true;
    });
    cModalAnswers boxes;
    Open();
    ToDestination();
    Continue();
    ASSERT_TRUE(Finished());
    window->StartNowBox()->SetChecked(ticked);
    window->FinishButton()->Click();
    pump(10);
    EXPECT_EQ(started.size(), ticked ? 1u : 0u);
    // The installation and the user's settings are both removed, so that the second round begins
    // as a new installation like the first.
    fs::remove_all(home);
    fs::remove_all(dir / "config");
    fs::create_directories(home);
  }
}

TEST_F(InstallWindow, AFailureShowsOnlyFinishAndARedLastLine) {
  cModalAnswers boxes;
  const std::string dest = dir / "dest/";
  // The job can't write a file where a folder of that name stands, so it fails after the
  // destination has been accepted.
  fs::create_directories(dest + "iData/Tools/Callout.VectorCalloutTool");  // a folder in a file's place
  // The folder isn't empty, yet with the old program in it the page accepts it, unlike the folder
  // holding only mine.txt in RefusedDestinationsKeepThePage.
  zef_test::write_file(dest + "Quellon-Pictavon", "old");
  TFormInstall& w = Open();
  ToDestination();
  Type(dest);
  Continue();
  ASSERT_TRUE(Finished());
  EXPECT_FALSE(w.State().success);
  EXPECT_EQ(w.AutostartBox(), nullptr);
  EXPECT_EQ(w.StartNowBox(), nullptr);
  ASSERT_NE(w.FinishButton(), nullptr);
  EXPECT_TRUE(boxes.Seen().empty()) << "no question after a failure";
  const size_t red = w.LogText().rfind("~<b;ct=red>Installation Failure: ");
  ASSERT_NE(red, std::string::npos) << w.LogText();
  // Searching from one past the red line's start finds any bold line that follows it; npos means
  // there is none.
  EXPECT_EQ(w.LogText().find("~<b;", red + 1), std::string::npos) << "the red line is the last";
  EXPECT_EQ(w.Card()->Message(), "Installation failure, please contact our support !");
  EXPECT_EQ(color_of(w.PrintButton()), CLR_BLUE) << "Print prints the log";
}

TEST_F(InstallWindow, AnInstallationFoundAsksUpdateOrNew) {
  InstallBefore();
  struct Row {
    const char* name;
    uint8_t button;  // of the question; Escape: 255
    eSetupMode mode;
  };
  // Escape must mean the same as New Installation, never an update. All three rounds find an
  // installation, since the update in the first leaves it in place and the other two don't
  // install.
  for (const Row& row : {Row{"Update", DLG_YES, SETUP_UPDATE}, Row{"New Installation", DLG_CANCEL, SETUP_NEW},
                         Row{"Escape", 255, SETUP_NEW}}) {
    SCOPED_TRACE(row.name);
    cModalAnswers boxes([&](QDialog& box, const std::string& name) {
      if (name != "Update or a New Installation ?") return;
      auto& dialog = dynamic_cast<TFormDlg&>(box);
      EXPECT_EQ(dialog.Button(DLG_YES)->text().toStdString(), "Update");
      EXPECT_EQ(dialog.Button(DLG_CANCEL)->text().toStdString(), "New Installation");
      EXPECT_EQ(dialog.DefaultButton(), dialog.Button(DLG_YES));
      EXPECT_EQ(box.size(), QSize(640, 400));
      if (row.button == 255) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
      } else {
        press(box, row.button);
      }
      // Answered inside the show handler's call, before the card ticked.
      EXPECT_EQ(window->Page(), TFormInstall::PAGE_WELCOME);
    });
    TFormInstall& w = Open();
    EXPECT_EQ(boxes.Seen(), std::vector<std::string>{"Update or a New Installation ?"});
    EXPECT_EQ(w.State().mode, row.mode);
    if (row.mode == SETUP_NEW) {
      // Time enough for the card to tick: after a refusal no update may start by itself.
      pump(100);
      EXPECT_EQ(w.Page(), TFormInstall::PAGE_WELCOME);
      continue;
    }
    // The destination comes from the installation found, as nobody typed one, and the update runs
    // through without the licence or destination page.
    EXPECT_EQ(w.State().destination, Destination());
    EXPECT_TRUE(w.State().skip_settings);
    EXPECT_EQ(w.Card()->Mode(), INSTALL_UPDATE);
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(w.State().success);
    EXPECT_NE(w.LogText().find("Wait please, Updating to Pictavon Free 3.20"), std::string::npos);
    EXPECT_NE(w.LogText().find("Update successfuly completed."), std::string::npos);
    EXPECT_EQ(w.AutostartBox(), nullptr) << "an update offers only the start";
    ASSERT_NE(w.StartNowBox(), nullptr);
    EXPECT_EQ(boxes.Seen().size(), 1u) << "no question about the login";
    EXPECT_EQ(w.Card()->Message(), "Thank You for updating and Enjoy !");
  }
}

// A new installation beside the one found, in another folder: refused, with the update of
// that one offered instead (Cancel keeps the page).
TEST_F(InstallWindow, ASecondInstallationElsewhereOffersTheUpdate) {
  InstallBefore();
  // Cancel comes first because it changes nothing, so the round with Update starts from the same
  // installation.
  for (const uint8_t button : {DLG_CANCEL, DLG_YES}) {
    SCOPED_TRACE(button == DLG_YES ? "Update" : "Cancel");
    cModalAnswers boxes([&](QDialog& box, const std::string& name) {
      if (name == "Update or a New Installation ?") press(box, DLG_CANCEL);
      if (name != "Can't Install") return;
      auto& dialog = dynamic_cast<TFormDlg&>(box);
      EXPECT_EQ(dialog.Button(DLG_YES)->text().toStdString(), "Update");
      EXPECT_EQ(dialog.Button(DLG_CANCEL)->text().toStdString(), "Cancel");
      press(box, button);
    });
    TFormInstall& w = Open();
    pump(50);
    ToDestination();
    // The parent folder doesn't exist, which alone would give "Can't Create Folder". The box seen
    // is "Can't Install", so the check for an installation elsewhere comes before any attempt to
    // make the folder.
    Type(dir / "apps/Pictavon-Free");
    Continue();
    EXPECT_EQ(boxes.Seen(), (std::vector<std::string>{"Update or a New Installation ?", "Can't Install"}));
    if (button == DLG_CANCEL) {
      EXPECT_EQ(w.Page(), TFormInstall::PAGE_DESTINATION);
      continue;
    }
    ASSERT_TRUE(Finished());
    EXPECT_TRUE(w.State().success);
    EXPECT_EQ(w.State().mode, SETUP_UPDATE);
    EXPECT_EQ(w.State().destination, Destination());
    EXPECT_NE(w.LogText().find("Update successfuly completed."), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir / "apps")) << "nothing made where the second installation would have gone";
}

TEST_F(InstallWindow, TheSilentUpdateWithAProgramThatStays) {
  InstallBefore();
  // The tray stands for a running program that doesn't quit when asked, so the update can't go
  // ahead silently.
  setup_test::cTestTray tray({.quits = false});
  cModalAnswers boxes([&](QDialog& box, const std::string& name) {
    if (name == "Update or a New Installation ?") press(box, DLG_CANCEL);
  });
  TFormInstall& w = Open({.arguments = {"-UPDATE"}});
  // The argument is recognised in capitals too. The first box gets no answer and is cancelled,
  // after which the window falls back to the usual question instead of updating.
  EXPECT_EQ(boxes.Seen(), (std::vector<std::string>{"Exit Application First", "Update or a New Installation ?"}));
  EXPECT_EQ(w.State().mode, SETUP_NEW);
  pump(100);
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_WELCOME);
}

TEST_F(InstallWindow, TheSilentUpdateStartsOnTheCardsFirstTick) {
  InstallBefore();
  cModalAnswers boxes;
  // The further argument doesn't disturb the first.
  TFormInstall& w = Open({.arguments = {"-update", "ignored"}});
  EXPECT_TRUE(boxes.Seen().empty()) << "no question";
  // The mode is settled as soon as the window is open; the job itself follows from the card's
  // tick, which is why the end has to be waited for.
  EXPECT_EQ(w.State().mode, SETUP_UPDATE);
  ASSERT_TRUE(Finished());
  EXPECT_EQ(w.AgreementBox(), nullptr);
  EXPECT_TRUE(w.State().success);
  EXPECT_NE(w.LogText().find("Update successfuly completed."), std::string::npos);
}

TEST_F(InstallWindow, AnEntryOfALinkOrAnotherUsersFolderIsNoInstallation) {
  // The link's target really exists, so the entry is turned down for leading through a link and
  // not for a missing folder.
  fs::create_directories(dir / "target");
  fs::create_symlink(dir / "target", dir / "link");
  std::string key;
  ASSERT_TRUE(register_uninstall_entry(true, cnEditionName, dir / "link/uninstall", cnProductPublisher, key));
  cModalAnswers boxes;
  TFormInstall& w = Open({.arguments = {"-update"}});
  // Long enough for a first tick of the card, which would have started the update had the entry
  // been accepted. The argument alone brings neither an update nor a question.
  pump(100);
  EXPECT_TRUE(boxes.Seen().empty());
  EXPECT_EQ(w.State().mode, SETUP_NEW);
  EXPECT_EQ(w.Page(), TFormInstall::PAGE_WELCOME);
}

}  // namespace
