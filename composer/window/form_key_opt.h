// The capture-key options "Capture Key Settings": the user picks a key and its modifiers, sees
// the combination drawn as key caps (THKScene), and switches the capture key on ("Activate")
// or off ("Deactivate"). The dialog grabs and releases the key itself through the tray
// program's call table and keeps the result in the settings record; the settings file is
// written whenever it closes.
//
//   key_options_open(calls);   // modal; a second request brings the open one to the front
//
// A new key that another program holds never leaves the program without one: the previous
// key is grabbed again and stays active and stored; only when that fails too is no key
// active. Without a composer the dialog has a taskbar button; with one it is transient for
// the composer. UI thread.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "controls/scenes/qln_control.h"
#include "controls/scenes/qln_scene.h"
#include "controls/widgets/qln_menus.h"

class QComboBox;
class QGroupBox;
class QWidget;
class TQLNButton;
class TQLNCheckBox;
class TQLNHeading;
class TQLNLabel;
class cFont;
class cFontWinTT;
class cRendererSurface;
struct rCaptureCalls;

// ---- the key picture ----

// The design area the picture maps into the control, keeping its proportions.
inline constexpr double cnKeyPictureWidth = 190;
inline constexpr double cnKeyPictureHeight = 130;

// How the main key's cap is labelled, by virtual-key code.
enum eKeyLabel : uint8_t {
  KEY_LABEL_NONE = 0,       // a cap without label (a code the picture does not know)
  KEY_LABEL_TWO_LINES = 1,  // mark-up text of two lines ("Space~)Bar")
  KEY_LABEL_SHORT = 2,      // a short name or a sign ("Esc", ",")
  KEY_LABEL_ARROW = 3,      // an arrow from (x1, y1) to (x2, y2)
  KEY_LABEL_LARGE = 4,      // a letter, digit or function key in the enlarged font
};

struct rKeyLabel {
  eKeyLabel kind = KEY_LABEL_NONE;
  std::string text;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // KEY_LABEL_ARROW
};

rKeyLabel key_cap_label(int32_t code);

// Draws the key caps of key (none: only the white ground and the frame) into a w x h area
// with font, which it selects as "Arial" bold 14.
void key_picture_draw(cRendererSurface& rs, cFontWinTT& font, const rHotKey* key, int32_t width, int32_t height);

// The picture as a direct scene: it draws the key it was last given.
class THKScene : public TRenderingSceneDirect {
public:
  THKScene();
  ~THKScene() override;

  void SetKey(const rHotKey& key);
  const rHotKey* Key() const { return mHasKey ? &mKey : nullptr; }

protected:
  void Render(int32_t width, int32_t height) override;

private:
  std::unique_ptr<cFontWinTT> mFont;
  rHotKey mKey;
  bool mHasKey = false;
};

// Shows a THKScene; no double clicks.
class THKControl : public TQLNCustomControl {
public:
  explicit THKControl(QWidget* parent = nullptr);

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// ---- the dialog ----

// Open capture-key dialogs (0 or 1).
extern int32_t gKeyOptOpen;

// The texts of the status line for the settings' key.
std::string key_status_text(const rHotKey& active);

class TFormKeyOpt : public QDialog {
public:
  // left and top -1: centred on the composer (or on its monitor without one). The call
  // table must outlive the dialog.
  TFormKeyOpt(const rCaptureCalls& calls, int32_t left = -1, int32_t top = -1);
  ~TFormKeyOpt() override;

  TQLNHeading* QLNHeading1 = nullptr;
  TQLNLabel* QLNLabel3 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  TQLNLabel* QLNLabel2 = nullptr;  // the status line
  QComboBox* ckeyKey = nullptr;
  TQLNCheckBox* ckeyKAlt = nullptr;
  TQLNCheckBox* ckeyKCtrl = nullptr;
  TQLNCheckBox* ckeyKShift = nullptr;
  TQLNCheckBox* ckeyKWin = nullptr;
  QWidget* Panel2 = nullptr;
  THKControl* HKControl = nullptr;
  TQLNButton* QLNButton1 = nullptr;  // "Activate"
  TQLNButton* QLNButton2 = nullptr;  // "Deactivate"
  TQLNLabel* QLNLabel5 = nullptr;
  TQLNButton* ckeyClose = nullptr;

  // Shows the working copy and the settings' key in the controls (updating flag set).
  void ShowState();
  // "Activate" and "Deactivate"; each does nothing while its button is grey.
  void Activate();
  void Deactivate();

  bool ActivateUsable() const { return mActivateUsable; }
  bool DeactivateUsable() const { return mDeactivateUsable; }
  const std::string& StatusText() const { return mStatus; }
  const rHotKey& Working() const { return mWorking; }
  THKScene& Scene() { return *mScene; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void BuildControls();
  void Place();
  // Grabs the key in the settings' flags on success; false leaves the settings alone.
  bool Grab(const rHotKey& key);
  // The empty composer canvas names the capture key: it is drawn again.
  void RefreshComposer();
  int32_t Message(uint8_t kind, const std::string& title, const std::string& text);

  const rCaptureCalls& mCalls;
  int32_t mLeft, mTop;
  std::unique_ptr<THKScene> mScene;
  rHotKey mWorking;
  bool mUpdating = false;
  bool mCounted = false;
  bool mActivateUsable = false, mDeactivateUsable = false;
  std::string mStatus;
};

// Opens the dialog modally (left and top -1), or brings the program to the front when one
// is open already.
void key_options_open(const rCaptureCalls& calls);
