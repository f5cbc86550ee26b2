// TForm1: the tray program's main window. It is never shown: it owns the tray icon and its
// menu, the capture key, the close request of other programs and the 25 ms request tick,
// reads the settings when it is made and writes them when it closes.
//
//   TForm1 form(calls, seams);       // reads the settings, shows the tray icon, grabs the key
//   form.CloseRequest();            // another program asked: no question, settings written
//
// Without a tray host the capture key still works; without a display nothing is grabbed.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "capture/screen/com_capture_routine.h"
#include "platform/zef_platform_hotkey.h"
#include "programs/Quellon-Pictavon/form_main_tick.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class cCustomDraw;
class cMenuImages;

// The messages other programs send the running copy over its instance socket: close
// without questions (the setup program, the uninstaller), and show the Image Composer (a
// second start of the program, which then ends).
inline constexpr uint32_t cnAppCloseMessage = 1123;
inline constexpr uint32_t cnAppShowMessage = 1126;

// The tray menu's items, by their system names.
struct rTrayMenu {
  QMenu* menu = nullptr;
  QAction *captIWindow = nullptr, *captIObject = nullptr, *captITransp = nullptr, *captITrNoSh = nullptr;
  QAction *captCDesktop = nullptr, *captDesktops = nullptr;
  QMenu* captKeySub = nullptr;
  QAction* captKeySubAction = nullptr;
  QAction* ckeys[8] = {};  // cap_what 1 ... 8
  QAction* keySettings = nullptr;
  QAction* menuImageComposer = nullptr;
  QAction* menuExit = nullptr;
  // Every item but menuImageComposer (headings, spacers, separators included).
  std::vector<QAction*> others;
};

// Hooks of the key grab, so tests see what would be grabbed; empty: cGlobalHotKey.
struct rKeySeams {
  std::function<bool(const rHotKeySpec& key)> register_key;
  std::function<void()> unregister_key;
};

class TForm1 : public QWidget {
public:
  TForm1(rCaptureCalls& calls, rTraySeams& seams, rKeySeams keys = {});
  ~TForm1() override;

  // The handlers of the tray menu.
  void captureRequestClick(uint8_t code);
  void ckeyClick(uint8_t cap_what);
  void SpTBXItem1Click();
  void menuImageComposerClick();
  void menuExitClick();
  void StartwithWindows1Click();
  void PreviewOutputOptions1Click();
  // The licence and the About window (the composer's menu offers them), modal.
  void Licence1Click();
  void About1Click();
  // The tray icon: a left click asks for the composer; a right click makes the menu ready
  // (PrepareMenu) and shows it centred on the cursor.
  void TrayLeftClick();
  void TrayRightClick();
  // The menu as the right click shows it: with the overlay up one item to cancel it.
  void PrepareMenu();
  void SyncCaptureModeMenu();
  void SyncAutostart();
  // Ends the program without asking (the close request of another program).
  void CloseRequest();
  // A second start asks for the work: an open composer comes to the front, else the tick
  // opens it as a left click on the tray icon asks.
  void ShowRequest();
  // Closes the windows the program made but this one (the tray icon's window is Qt's and
  // stays); the composer too when asked.
  void CloseOtherWindows(bool release_composer);

  rTrayMenu& Menu() { return mMenu; }
  cRequestTick& Tick() { return mTick; }
  // The tick's timer runs: only while a request waits.
  bool TickRunning() const;
  bool KeyRegistered() const { return mKeyRegistered; }
  // The capture key grabbed for the request tick (any key before it let go), answering
  // success; and let go, which cannot be refused. The form puts them into the call table
  // (unless the caller filled them), for the capture-key options.
  bool GrabCaptureKey(const rHotKeySpec& key);
  bool ReleaseCaptureKey();
  // The close query has run (the settings are written).
  bool Closed() const { return mClosed; }

  // The program path the autostart entry starts (the first command-line item).
  static std::string program_path();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildMenu();
  void RegisterKey();
  void UnregisterKey();
  void CloseQuery();
  void ShowInfo(int32_t image_id, const std::string& caption, const std::string& text);

  rCaptureCalls& mCalls;
  rTraySeams& mSeams;
  rKeySeams mKeys;
  cRequestTick mTick;
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mPainter;
  rTrayMenu mMenu;
  QSystemTrayIcon* mTray = nullptr;
  QTimer* mTimer = nullptr;
  cGlobalHotKey mHotKey;
  bool mKeyRegistered = false;
  bool mOwnKeyCalls = false;  // the call table's key calls are this form's
  bool mClosed = false;
  std::vector<std::string> mMRU, mTLF;
};

