/*
 * Runs the tray side of the program: it builds the tray icon and its menu, grabs the capture key
 * and turns clicks into requests. The capture and open-composer handlers do no work themselves:
 * they set a shared flag such as gCaptureRequest or gOpenComposerRequest, and the timer made in
 * the constructor lets mTick serve it. Settings live in gCaptureCommons, which may be null; the
 * constructor reads them and CloseQuery writes them on whichever closing path comes first. The
 * constructor's order matters: settings before the key and the autostart entry, pictures before
 * the menu.
 */
#include "programs/Quellon-Pictavon/form_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWidgetAction>

// libjpeg's header needs size_t and FILE first.
#include <cstddef>
#include <cstdio>

#include "capture/screen/com_capture_requests.h"
#include "capture/screen/com_interactive_capture.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_capture_config.h"
#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_info.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/scenes/qln_shell.h"
#include "controls/widgets/qln_menus.h"
#include "framework/core/zef_base_lists.h"
#include "platform/zef_platform_qt.h"

namespace {

// While a request waits, the tick runs up to 40 times a second (1000 / 25).
constexpr int32_t cnTickMs = 25;
constexpr const char* cnWindowCaption = "Quellon-Pictavon";
constexpr const char* cnAppTitle = "Pictavon Free 3.20";

struct rMenuImageFile {
  int32_t id;
  const char* file;
};
// The ids are the keys by which BuildMenu and ShowInfo ask for a picture, so a changed id must
// change there too: 110 and 111, for example, are also the icons of the licence and About windows.
constexpr rMenuImageFile cnMenuImageFiles[] = {
    {0, "..\\menu_checked.png"},  {111, "..\\menu_about.png"}, {23, "..\\menu_hotkeys.png"},
    {110, "..\\menu_licence.png"}, {112, "..\\menu_help2.png"}, {113, "..\\menu_exit2.png"},
    {115, "..\\head_shot.png"},   {121, "..\\capt_dall.png"},  {122, "..\\capt_dcurr.png"},
    {123, "..\\capt_object.png"}, {124, "..\\capt_transp.png"}, {125, "..\\capt_window.png"},
};

// The captions of the capture-key submenu's items, by cap_what.
constexpr const char* cnKeyCaptions[8] = {
    "Window", "Window or Object (by Mouse Cursor)", "Transparent Window with Shadow",
    "Window", "Window or Object", "Transparent Window with Shadow",
    "Current Monitor (by Mouse Cursor)", "All Monitors",
};

QString qtext(const char* text) { return qstring_from_text(text); }

// A heading: bold and underlined, taking no input.
QAction* add_heading(QMenu* menu, const char* caption) {
  // The menu owns the action, and setDefaultWidget below hands the parentless label to the action,
  // so neither needs deleting by hand.
  auto* action = new QWidgetAction(menu);
  auto* label = new QLabel(qtext(caption));
  QFont font = label->font();
  font.setBold(true);
  font.setUnderline(true);
  label->setFont(font);
  label->setContentsMargins(8, 2, 8, 2);
  // On the items' own background, in their black: a heading is no greyed-out item.
  QPalette palette = menu->palette();
  // The action is disabled further down, so Qt draws the label with the Disabled colours; setting
  // just the Active group would still leave the heading grey.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
  label->setPalette(palette);
  label->setAutoFillBackground(true);
  action->setDefaultWidget(label);
  action->setEnabled(false);
  menu->addAction(action);
  return action;
}

// An empty item 5 pixels high.
QAction* add_spacer(QMenu* menu) {
  auto* action = new QWidgetAction(menu);
  auto* space = new QWidget();
  space->setFixedHeight(5);
  space->setPalette(menu->palette());
  space->setAutoFillBackground(true);
  action->setDefaultWidget(space);
  action->setEnabled(false);
  menu->addAction(action);
  return action;
}

// A top-level window of Qt's own, which the program did not make: on X11 the tray icon is
// a window of Qt's embedded in the tray host, and closing it takes the icon away.
bool window_of_qt(const QWidget* window) { return window->inherits("QSystemTrayIconSys"); }

// The program's icon for the tray: the capture heading's picture from the embedded files.
QIcon tray_icon() {
  // If the picture is missing or is not a readable PNG, the style's computer icon stands in, so
  // the tray icon is not left blank.
  if (const rResource* resource = resource_find("..\\head_shot.png")) {
    QImage image;
    if (image.loadFromData(static_cast<const uchar*>(resource->data), int(resource->size), "PNG"))
      return QIcon(QPixmap::fromImage(image));
  }
  return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
}

}  // namespace

// The path is the running executable's as Qt resolves it; the argument list only decides whether
// there is an answer. SyncAutostart takes an empty path as a reason to leave the autostart entry
// alone.
std::string TForm1::program_path() {
  const QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) return QCoreApplication::applicationFilePath().toStdString();
  return {};
}

// Both the call table and the seams are held by reference, by the form and by its tick, so they
// must outlive the form. What is filled into them below is therefore seen by the caller too.
TForm1::TForm1(rCaptureCalls& calls, rTraySeams& seams, rKeySeams keys)
    : mCalls(calls), mSeams(seams), mKeys(std::move(keys)), mTick(calls, seams, this) {
  setWindowTitle(qtext(cnWindowCaption));
  gAppTitle = cnAppTitle;
  QApplication::setApplicationDisplayName(qtext(cnAppTitle));
  main_window_set(this);
  // A hook the caller has set is kept. The tick calls this one when an update is about to replace
  // the program.
  if (!mSeams.close_main_window) mSeams.close_main_window = [this] { CloseRequest(); };
  // Both calls must be empty for the form to step in: a caller that filled even one of them keeps
  // the pair. mOwnKeyCalls lets the destructor clear what was put in here and nothing else.
  if (!mCalls.register_capture_key && !mCalls.unregister_capture_key) {
    mOwnKeyCalls = true;
    mCalls.register_capture_key = [this](const rHotKeySpec& key) { return GrabCaptureKey(key); };
    mCalls.unregister_capture_key = [this] { return ReleaseCaptureKey(); };
  }

  // The settings file: what cannot be read leaves the defaults.
  rCaptureCommons* commons = gCaptureCommons;
  if (commons) {
    // The lists must exist before the load, which receives them as plain pointers; the settings
    // object keeps owning them, and CloseQuery saves from the same two lists.
    commons->MRU = std::make_unique<std::vector<std::string>>();
    commons->TLF = std::make_unique<std::vector<std::string>>();
    try {
      load_capture_config(commons->MRU.get(), commons->TLF.get());
    } catch (...) {
    }
  }
  if (mCalls.load_profiles) mCalls.load_profiles();
  if (commons) {
    // From here on gLastImageFile holds the current value; CloseQuery hands it back to the
    // settings file.
    gLastImageFile = commons->last_save;
    // Tested after the load, so a folder from the settings file wins over the default. The parts
    // are simply joined, which relies on documents_folder() ending in a separator.
    if (commons->inc_dpath.empty()) commons->inc_dpath = documents_folder() + "Captured/";
  }
  setGeometry(10, 10, 10, 10);

  // Pictures first, then the painter that draws from them, then BuildMenu, which hands the painter
  // to each action with a picture.
  mImages = std::make_unique<cMenuImages>();
  for (const rMenuImageFile& image : cnMenuImageFiles) mImages->Add(image.id, image.file, 0);
  mPainter = std::make_unique<cCustomDraw>(mImages.get());
  // No skin pack here: the current skin's colours are the menus' and dialogs'.
  ui_colors_from_skin();
  BuildMenu();

  // Without a tray, mTray stays null and the rest of the start goes on, so the key and the tick
  // work all the same.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    mTray = new QSystemTrayIcon(tray_icon(), this);
    mTray->setToolTip(qtext(cnAppTitle));
    connect(mTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) TrayLeftClick();
      if (reason == QSystemTrayIcon::Context) TrayRightClick();
    });
    mTray->show();
  }
  RegisterKey();
  SyncAutostart();

  // The tick runs while a request waits and sleeps when none does; raising a request wakes
  // it, from a check's thread through the UI thread's queue.
  mTimer = new QTimer(this);
  mTimer->setInterval(cnTickMs);
  // A tick serves at most one request, so with two waiting the timer goes on after the first tick
  // and stops once Pending finds nothing left.
  connect(mTimer, &QTimer::timeout, this, [this] {
    mTick.Tick();
    if (!mTick.Pending()) mTimer->stop();
  });
  // The guarded pointer turns null when the timer is deleted, so a start still queued at that
  // moment does nothing.
  request_tick_wake_set([timer = QPointer<QTimer>(mTimer)] {
    auto start = [timer] {
      if (timer && !timer->isActive()) timer->start();
    };
    // A QTimer may be started only from the thread it lives in. On the UI thread the start is made
    // directly; from elsewhere it is posted to the application object and runs when the event loop
    // gets to it.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
      start();
    } else {
      QMetaObject::invokeMethod(QCoreApplication::instance(), start, Qt::QueuedConnection);
    }
  });
  // Started once without a request, because the first tick is what sets the startup steps going.
  mTimer->start();
}

bool TForm1::TickRunning() const { return mTimer && mTimer->isActive(); }

TForm1::~TForm1() {
  // The wake goes first, so nothing raised during the closing below can start the timer again.
  request_tick_wake_set(nullptr);
  // After CloseRequest or closeEvent the settings are already written, and a second save is
  // skipped.
  if (!mClosed) CloseQuery();
  if (mTray) mTray->hide();
  UnregisterKey();
  // These calls captured this form, while the table lives on; left in place they would point to a
  // destroyed object.
  if (mOwnKeyCalls) mCalls.register_capture_key = nullptr, mCalls.unregister_capture_key = nullptr;
  // The menu's pictures are the painter's: the menu goes first.
  delete mMenu.menu;
  // Another window may have been set as the main one since; it is then left alone.
  if (main_window() == this) main_window_set(nullptr);
}

void TForm1::BuildMenu() {
  // The menu has no parent, so the destructor deletes it; the submenu is its child and goes with
  // it.
  QMenu* menu = new QMenu();
  menu_popup_track(menu);
  mMenu.menu = menu;
  // Records an action among those PrepareMenu hides while a capture overlay is up. An item added
  // without this helper stays visible then, which is right for the composer item alone.
  auto other = [this](QAction* action) {
    mMenu.others.push_back(action);
    return action;
  };
  // Adds a recorded item with its click handler; a negative image number means no picture.
  auto item = [&](const char* caption, int32_t image, std::function<void()> click) {
    QAction* action = menu->addAction(qtext(caption));
    if (image >= 0) menu_action_picture(action, mPainter.get(), image);
    QObject::connect(action, &QAction::triggered, this, std::move(click));
    return other(action);
  };
  other(add_spacer(menu));
  other(add_heading(menu, "Interactive Capture of"));
  other(add_spacer(menu));
  mMenu.captIWindow = item("Window", 125, [this] { captureRequestClick(CAPTURE_REQUEST_IWINDOW); });
  mMenu.captIObject = item("Window or Object", 123, [this] { captureRequestClick(CAPTURE_REQUEST_IOBJECT); });
  mMenu.captITransp =
      item("Transparent Window with Shadow", 124, [this] { captureRequestClick(CAPTURE_REQUEST_ITRANSP); });
  // Kept hidden with an empty handler. As it is recorded in others, PrepareMenu must hide it again
  // each time it shows that list.
  mMenu.captITrNoSh = item("Transparent Window without Shadow", -1, [] {});
  mMenu.captITrNoSh->setVisible(false);
  other(add_spacer(menu));
  other(add_heading(menu, "Capture Desktop on"));
  other(add_spacer(menu));
  mMenu.captCDesktop =
      item("Current Monitor (by Mouse Cursor)", 122, [this] { captureRequestClick(CAPTURE_REQUEST_MONITOR); });
  mMenu.captDesktops = item("All Monitors", 121, [this] { captureRequestClick(CAPTURE_REQUEST_ALL); });
  other(add_spacer(menu));
  other(menu->addSeparator());

  QMenu* keys = new QMenu(qtext("Capture Key"), menu);
  mMenu.captKeySub = keys;
  // Item i stands for cap_what i + 1, so the headings fall before values 1, 4 and 7. The submenu's
  // items are not recorded in others: hiding the submenu's own entry hides them all.
  for (int32_t i = 0; i < 8; ++i) {
    if (i == 0) add_heading(keys, "Capture of Active");
    if (i == 3) add_heading(keys, "Interactive Capture of");
    if (i == 6) add_heading(keys, "Capture Desktop on");
    QAction* action = keys->addAction(qtext(cnKeyCaptions[i]));
    // Image 0, the check mark: the platform's check.
    menu_action_picture(action, mPainter.get(), cnMenuImageCheck);
    const uint8_t what = uint8_t(i + 1);
    QObject::connect(action, &QAction::triggered, this, [this, what] { ckeyClick(what); });
    mMenu.ckeys[i] = action;
    // This hidden item is left out of ckeys; stored there, it would shift the link between index
    // and cap_what.
    if (i == 2 || i == 5) keys->addAction(qtext("Transparent Window without Shadow"))->setVisible(false);
  }
  keys->addSeparator();
  mMenu.keySettings = keys->addAction(qtext("Capture Key Settings"));
  menu_action_picture(mMenu.keySettings, mPainter.get(), 23);
  QObject::connect(mMenu.keySettings, &QAction::triggered, this, [this] { SpTBXItem1Click(); });
  mMenu.captKeySubAction = other(menu->addMenu(keys));
  menu_action_picture(mMenu.captKeySubAction, mPainter.get(), 23);

  other(menu->addSeparator());
  // Added directly, not through item, to stay out of others: during an overlay it is the one entry
  // left, as the cancel command. PrepareMenu replaces the caption before the menu is shown.
  mMenu.menuImageComposer = menu->addAction(qtext("Image Composer"));
  menu_action_picture(mMenu.menuImageComposer, mPainter.get(), 115);
  QObject::connect(mMenu.menuImageComposer, &QAction::triggered, this, [this] { menuImageComposerClick(); });
  other(menu->addSeparator());
  mMenu.menuExit = item("Exit Pictavon", -1, [this] { menuExitClick(); });
}

// ---- the capture key ----

void TForm1::RegisterKey() {
  // With act off the key is not grabbed at all.
  rCaptureCommons* commons = gCaptureCommons;
  if (!commons || !commons->act) return;
  // A key another program holds is switched off, so the settings record it as inactive.
  if (!GrabCaptureKey({.virtual_key = commons->vkey,
                       .alt = commons->alt,
                       .ctrl = commons->ctrl,
                       .shift = commons->shft,
                       .win = commons->wink}))
    commons->act = false;
}

// The old key is let go before the new one is tried, so after a failure no key is held and the old
// one is not brought back.
bool TForm1::GrabCaptureKey(const rHotKeySpec& key) {
  UnregisterKey();
  // The number is fixed at grab time and passed to the tick with each press; HotKey there ignores
  // anything but cnCaptureHotkeyId.
  const int32_t id = gCaptureCommons ? gCaptureCommons->hotkey_id : cnCaptureHotkeyId;
  mKeyRegistered = mKeys.register_key ? mKeys.register_key(key)
                                      : mHotKey.Register(key, [this, id] { mTick.HotKey(id); });
  return mKeyRegistered;
}

bool TForm1::ReleaseCaptureKey() {
  UnregisterKey();
  return true;
}

// Harmless to call twice: the flag is cleared before the release, and without a held key the
// method returns at once. The release goes through the same route as the grab, hook or mHotKey.
void TForm1::UnregisterKey() {
  if (!mKeyRegistered) return;
  mKeyRegistered = false;
  if (mKeys.unregister_key) {
    mKeys.unregister_key();
  } else {
    mHotKey.Unregister();
  }
}

// ---- the tray ----

void TForm1::TrayLeftClick() {
  // While a capture overlay is up a left click does nothing; cancelling goes through the menu.
  if (gOverlayWindow) return;
  gOpenComposerRequest = true;
}

// Must run before each showing, since captions and visibility depend on the overlay, the composer
// and the busy state at that moment.
void TForm1::PrepareMenu() {
  // The skin may have changed since the last time: its selection, as the composer's menus.
  menu_apply_selection(mMenu.menu);
  if (gOverlayWindow) {
    for (QAction* action : mMenu.others) action->setVisible(false);
    mMenu.menuImageComposer->setVisible(true);
    mMenu.menuImageComposer->setText(qtext("Cancel Interactive Capture"));
    mMenu.menu->setDefaultAction(nullptr);
    return;
  }
  for (QAction* action : mMenu.others) action->setVisible(true);
  mMenu.captITrNoSh->setVisible(false);
  // An empty composer_open call counts as a closed composer.
  const bool composer = mCalls.composer_open && mCalls.composer_open();
  // While the shell is busy the tick would drop a request to open, so "Show" is not offered; an
  // open composer can still be hidden. With gShellBusy at 1 and the composer closed, the item is
  // hidden and no default is set.
  mMenu.menuImageComposer->setVisible(gShellBusy <= 0 || composer);
  SyncCaptureModeMenu();
  if (composer) {
    mMenu.menuImageComposer->setText(qtext("Hide Image Composer"));
    mMenu.menu->setDefaultAction(nullptr);
  } else {
    mMenu.menuImageComposer->setText(qtext("Show Image Composer"));
    mMenu.menu->setDefaultAction(mMenu.menuImageComposer->isVisible() ? mMenu.menuImageComposer : nullptr);
  }
}

void TForm1::TrayRightClick() {
  PrepareMenu();
  QMenu* menu = mMenu.menu;
  const QSize size = menu->sizeHint();
  // Half the menu's size is taken off so that its centre, not its corner, lies under the cursor.
  QPoint at = QCursor::pos() - QPoint(size.width() / 2, size.height() / 2);
  // Kept on the screen under the cursor.
  if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
    const QRect area = screen->availableGeometry();
    // With a screen from 0 to 1919 and a menu 300 wide, a cursor at 1900 gives 1750, which is
    // pulled back to 1619. The inner max keeps the upper bound from falling below the lower one
    // for a menu larger than the screen, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
  }
  // popup returns at once, so the tick and the other events go on while the menu is open.
  menu->popup(at);
  menu->activateWindow();
}

void TForm1::SyncCaptureModeMenu() {
  const uint8_t what = gCaptureCommons ? gCaptureCommons->cap_what : 0;
  // A value outside 1 to 8 leaves the marks as they were.
  if (what < 1 || what > 8) return;
  for (int32_t i = 0; i < 8; ++i) mMenu.ckeys[i]->setChecked(i + 1 == what);
}

// ---- the handlers ----

void TForm1::captureRequestClick(uint8_t code) { gCaptureRequest = code; }

// The key itself need not be grabbed again: HotKey reads cap_what at each press, so the choice
// holds from the next one.
void TForm1::ckeyClick(uint8_t cap_what) {
  if (gCaptureCommons) gCaptureCommons->cap_what = cap_what;
  SyncCaptureModeMenu();
  if (mCalls.composer_open && mCalls.composer_open() && mCalls.sync_capture_mode_menu) mCalls.sync_capture_mode_menu();
}

void TForm1::SpTBXItem1Click() {
  if (!mCalls.key_options) return;
  cShellBusy busy;
  mCalls.key_options();
}

// The cases follow the captions PrepareMenu sets: cancel the overlay, hide an open composer, or
// ask the tick to show it.
void TForm1::menuImageComposerClick() {
  if (gOverlayWindow) {
    capture_overlay_post(WM_CAPTURE_CANCEL);
  } else if (mCalls.composer_open && mCalls.composer_open()) {
    CloseOtherWindows(true);
  } else {
    gOpenComposerRequest = true;
  }
}

void TForm1::menuExitClick() {
  // A true answer gives up the exit before anything is closed; an empty call counts as consent.
  if (mCalls.confirm_save_changes && mCalls.confirm_save_changes(nullptr, "the Exit of the Application")) return;
  CloseOtherWindows(false);
  CloseRequest();
}

void TForm1::StartwithWindows1Click() {
  if (!gCaptureCommons) return;
  gCaptureCommons->start_ww = !gCaptureCommons->start_ww;
  // The sync ends by reading back what is really registered. If switching on fails, start_ww
  // returns from true to false, and the composer's menu below is told false.
  SyncAutostart();
  if (mCalls.composer_open && mCalls.composer_open() && mCalls.sync_start_with_windows)
    mCalls.sync_start_with_windows(gCaptureCommons->start_ww);
}

void TForm1::ShowInfo(int32_t image_id, const std::string& caption, const std::string& text) {
  cShellBusy busy;
  TFormInfo window(nullptr);
  window.SetIcon(mImages->Get(image_id, 0), TFormInfo::cnDefaultIcon);
  window.SetContent(nullptr, caption, text, false);
  // The hook receives the finished window in place of the modal loop, so a caller can look at it
  // without blocking.
  if (mSeams.info_window) {
    mSeams.info_window(window);
  } else {
    window.exec();
  }
}

void TForm1::Licence1Click() {
  ShowInfo(110, "Licence Agreement", licence_window_text("Pictavon Free"));
}

void TForm1::About1Click() { ShowInfo(111, "About", about_window_text()); }

void TForm1::PreviewOutputOptions1Click() {
  if (gCaptureCommons) gCaptureCommons->dont_onf = !gCaptureCommons->dont_onf;
}

// Brings the autostart entry into line with start_ww, touching it only where the two differ, then
// takes the real state back into the setting so that a failed change does not show as done.
void TForm1::SyncAutostart() {
  rCaptureCommons* commons = gCaptureCommons;
  const std::string path = program_path();
  if (!commons || path.empty()) return;
  const bool registered = autostart_registered(path, true);
  if (commons->start_ww && !registered) register_autostart(path, true);
  if (!commons->start_ww && registered) unregister_autostart(true);
  commons->start_ww = autostart_registered(path, true);
}

void TForm1::CloseOtherWindows(bool release_composer) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // The form and its own menus are passed over, as are hidden windows, which have nothing to
    // close.
    if (window == this || window == mMenu.menu || window == mMenu.captKeySub || !window->isVisible()) continue;
    if (qobject_cast<QMenu*>(window) || window_of_qt(window)) continue;
    window->close();
  }
  // Done last, after the visible windows have been asked to close.
  if (release_composer && mCalls.release_composer) mCalls.release_composer();
}

void TForm1::ShowRequest() {
  if (mCalls.composer_open && mCalls.composer_open()) {
    if (mCalls.open_composer) mCalls.open_composer();
    return;
  }
  TrayLeftClick();
}

// Settings are written first, then the wake and the timer are stopped so that no further request
// is served. quit only tells the event loop to end; the form itself is destroyed later by its
// owner.
void TForm1::CloseRequest() {
  if (!mClosed) CloseQuery();
  request_tick_wake_set(nullptr);
  if (mTimer) mTimer->stop();
  QCoreApplication::quit();
}

// Does not guard itself: each caller tests mClosed first. The flag is set before the saving, so a
// close that arrives meanwhile does not save again.
void TForm1::CloseQuery() {
  mClosed = true;
  gAppClosing = true;
  // Ends the tick's work before the settings and profiles are saved.
  mTick.Close();
  rCaptureCommons* commons = gCaptureCommons;
  if (commons) save_capture_config(commons->MRU.get(), commons->TLF.get(), gLastImageFile);
  if (mCalls.save_profiles) mCalls.save_profiles();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!mClosed) CloseQuery();
  event->accept();
}
