// The uninstaller's window: the product's banner, the question whether to uninstall, what
// an uninstall removes, and Uninstall and Cancel. Uninstall runs the sequence
// (setup/com_uninstall.h) under the wait window; after a success it asks the survey
// question and deletes the uninstaller itself, and the window closes. When the main program
// still runs the window stays for another try; any other stop closes it.
//
//   uninstaller::TForm1 window(uninstall_places(own_name));
//   window.show();
//   application.exec();
//
// Named TForm1 in a namespace of its own: the tray program's window bears the same name.
// The boxes are the platform's message boxes with the sequence's texts (CR LF as breaks).
// Keys: Tab between the two buttons, Return presses the focused one, Escape is Cancel.
//
// Threads: the UI thread; the sequence runs there too (it is short, and the wait window
// is painted before it starts).
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "setup/com_uninstall.h"

class QCloseEvent;
class QKeyEvent;
class QPushButton;
class QShowEvent;
class TFormWait;
class TQuellonBanner;
class TQuellonControl;

namespace uninstaller {

inline constexpr std::string_view cnCaption = "Quellon Orvanta Screenshot Uninstaller";
inline constexpr std::string_view cnRightsText =
    "This installation can only be uninstalled by a user with administrative privileges.";
inline constexpr int32_t cnClientWidth = 428;
inline constexpr int32_t cnClientHeight = 234;

// What the window asks of its program; tests answer the boxes themselves.
struct rUninstallWindowOptions {
  // The survey question; empty: the platform's box.
  std::function<bool()> survey{};
  // An error box; empty: the platform's box.
  std::function<void(std::string_view text)> failure{};
  // The box of what stays; empty: the platform's box.
  std::function<void(std::string_view text)> notice{};
};

class TForm1 : public QWidget {
public:
  explicit TForm1(rUninstallPlaces places, rUninstallWindowOptions options = {});
  ~TForm1() override;

  // The last run's end; UNINSTALL_FAILED before any.
  eUninstallEnd LastEnd() const { return mLastEnd; }
  QPushButton* UninstallButton() const { return mButton1; }
  QPushButton* CancelButton() const { return mButton2; }

  // Uninstall: the sequence, then the self-deletion.
  void Button1Click();
  // Cancel.
  void Button2Click();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Not while the sequence runs: its boxes belong to the window.
  void closeEvent(QCloseEvent* event) override;

private:
  class cView;
  // The self-deletion, then the window closes.
  void SelfDelete();

  rUninstallPlaces mPlaces;
  rUninstallWindowOptions mOptions;
  std::unique_ptr<TQuellonBanner> mBanner;
  TQuellonControl* mImage1 = nullptr;
  QPushButton* mButton1 = nullptr;
  QPushButton* mButton2 = nullptr;
  eUninstallEnd mLastEnd = UNINSTALL_FAILED;
  std::vector<std::string> mAbove;  // the run's folders for the self-deletion
  bool mRunning = false;
};

// Whether this user may change the installation folder (remove its entries and the folder
// itself): the window's start check. Root never gets the window.
bool uninstall_allowed(const rUninstallPlaces& places);

// A box's text as the window shows it: lines broken where the text holds CR LF, never
// before a question mark; the folder it names shows its characters (the file-name codec).
QString box_text(std::string_view text);

}  // namespace uninstaller
