// The setup window: the makers' banner across the top, the progress card on the left, the
// page text on the right and the buttons along the bottom bar. It leads through the welcome,
// licence and destination pages to the installation's log and the finish page; an update
// found at start (and chosen) goes straight to the log.
//
//   auto state = std::make_shared<rSetupState>();
//   TFormInstall window(state, {.arguments = {"-update"}});
//   window.show();                 // the first show asks about an installation found
//   application.exec();            // Finish (or closing the window) ends it
//
// Pages (Page()): 1 welcome, 2 licence, 3 destination, 4 installing, 5 finished, 6 the
// silent update's start. Pages 1 to 3 go back and forth with Previous and Continue; page 4
// has neither, and only the end of the install job leads on to page 5.
//
// Keys. Tab visits, top to bottom and left to right, the page text, the page's controls,
// Print, then the bottom bar's boxes and buttons; a grey button (a Continue not yet usable,
// Print while installing) is no stop. Each page starts with the focus on its text. Return
// presses the focused button, and anywhere else the page's own (Continue, Install, Finish)
// while it can act; Escape closes the window. While the install job runs the window does
// not close at all (Escape, its close button, Alt+F4): the job writes the log it shows.
//
// Threads. Everything runs on the UI thread except the install job, which writes only its
// log (cWorkEntries, shown by a one-second timer) and the shared state; its end is posted to
// the UI thread and reaches the window only while it exists. The card's tick starts the
// silent update, never the show handler.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "setup/com_install_thread.h"
#include "setup/com_setup_wizard.h"

class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QShowEvent;
class QTimer;
class TAnimControl;
class TAnimScene;
class TFormDlg;
class TInfoControl;
class TInfoScene;
class TInfoSceneHRefs;
class TQLNButton;
class TQLNCheckBox;
class TQuellonBanner;
class TQuellonControl;
class cWorkEntries;
struct rSetupState;

// What the window takes from its program, and what tests put in its place.
struct rInstallWindowOptions {
  // The command line after the program's name; "-update" first asks for the silent update.
  std::vector<std::string> arguments{};
  // The setup program's own file (the rename notice); empty: this process's.
  std::string setup_program{};
  // What the install job reads (tests: a small package).
  rInstallJobOptions job{};
  // The free space of a destination; empty: disk_free_bytes.
  tFreeSpaceQuery free_space{};
};

class TFormInstall : public QWidget {
public:
  enum ePage : int32_t {
    PAGE_WELCOME = 1,
    PAGE_LICENCE = 2,
    PAGE_DESTINATION = 3,
    PAGE_INSTALLING = 4,
    PAGE_FINISHED = 5,
    PAGE_SILENT_UPDATE = 6,
  };
  static constexpr int32_t cnClientWidth = 699;
  static constexpr int32_t cnClientHeight = 476;

  // FormCreate: the window, its scenes and controls, and the welcome page.
  TFormInstall(std::shared_ptr<rSetupState> state, rInstallWindowOptions options = {});
  // FormDestroy. A job still running keeps its log and state (shared) and is let go.
  ~TFormInstall() override;

  // ---- the handlers, named as the window's controls call them ----
  // Previous (and the welcome page at start, the window as sender).
  void QLNButton3Click(QObject* sender);
  // Continue: the licence, the destination, the install checks; without a sender on the
  // silent update's page, the installation's start.
  void QLNButton2Click(QObject* sender);
  // Print: the page's text in the print window, only while the button is blue.
  void QLNButton4Click();
  void QLNCheckBox1Click();  // Animate
  void AgreementClick();
  void BrowseClick();
  // The update question's Update button: the program must have closed.
  void UpdateButtonClick(TFormDlg* dialog);
  void AutostartClick();
  // Starts the installed program when "Start Application Now" is ticked; closes the window.
  void FinishClick();
  void LogTimer();
  void RefreshLog();
  // The install job's end, on the UI thread.
  void InstallDone();

  // ---- what tests read ----
  int32_t Page() const { return mPage; }
  bool Installing() const { return mInstalling; }
  const std::string& PageText() const { return mPageText; }
  const std::string& LogText() const { return mLogText; }
  const rSetupState& State() const { return *mState; }
  cWorkEntries& Log() { return *mLog; }
  TAnimScene* Card() const { return mCard.get(); }
  TInfoControl* PageControl() const { return mPageControl; }
  TQLNButton* PrintButton() const { return mPrint; }
  TQLNButton* PreviousButton() const { return mPrevious; }
  TQLNButton* ContinueButton() const { return mContinue; }
  TQLNButton* BrowseButton() const { return mBrowse; }
  TQLNButton* FinishButton() const { return mFinish; }
  TQLNCheckBox* AnimateBox() const { return mAnimate; }
  TQLNCheckBox* AgreementBox() const { return mAgreement; }
  TQLNCheckBox* DesktopBox() const { return mDesktopBox; }
  TQLNCheckBox* AutostartBox() const { return mAutostartBox; }
  TQLNCheckBox* StartNowBox() const { return mStartNowBox; }
  QLineEdit* DestinationEdit() const { return mEdit; }
  QLabel* DestinationLabel() const { return mDestinationLabel; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // FormShow, after the first show: the rename notice when due, then the installation
  // found, and the start armed for the card's next tick.
  void FormShow();
  void StartFromCard();
  void ShowPageText(const std::string& text);
  void ShowRenameNotice();
  void ShowWelcome();
  void ShowLicence();
  void ShowDestination();
  void Install();
  void StartInstallation();
  void CreateAgreementControls();
  void FreeAgreementControls();
  void DefaultDestination();
  void CreateDestinationControls();
  void FreeDestinationControls();
  void CreateFinishControls();
  void SetPage(int32_t page, int32_t progress, std::string_view message);
  // A button's colour, and with it whether Tab stops on it: a grey one is no stop.
  void SetButtonColor(TQLNButton* button, uint8_t color);
  bool ButtonActive(TQLNButton* button) const;
  // The box of a second installation: Update (the installation found, once the program
  // there has closed) or Cancel; true for Update.
  bool OfferUpdate(const rInstallCheck& check);
  int32_t Message(const rSetupMessage& message);

  std::shared_ptr<rSetupState> mState;
  rInstallWindowOptions mOptions;
  std::shared_ptr<cWorkEntries> mLog;
  std::shared_ptr<cInstallJob> mJob;

  std::unique_ptr<TQuellonBanner> mBanner;
  std::unique_ptr<TAnimScene> mCard;
  std::unique_ptr<TInfoScene> mScene;
  std::unique_ptr<TInfoSceneHRefs> mOverlay;
  TQuellonControl* mBannerControl = nullptr;
  TAnimControl* mCardControl = nullptr;
  TInfoControl* mPageControl = nullptr;
  QFrame* mPanel1 = nullptr;
  QFrame* mPanel2 = nullptr;
  QFrame* mPanel3 = nullptr;
  QFrame* mBevel = nullptr;
  TQLNButton* mPrint = nullptr;
  TQLNButton* mPrevious = nullptr;
  TQLNButton* mContinue = nullptr;
  TQLNCheckBox* mAnimate = nullptr;
  // The pages' own controls, made and freed with their page.
  TQLNCheckBox* mAgreement = nullptr;
  QLabel* mDestinationLabel = nullptr;
  TQLNCheckBox* mDesktopBox = nullptr;
  QLineEdit* mEdit = nullptr;
  TQLNButton* mBrowse = nullptr;
  TQLNCheckBox* mAutostartBox = nullptr;
  TQLNCheckBox* mStartNowBox = nullptr;
  TQLNButton* mFinish = nullptr;
  QTimer* mLogTimer = nullptr;

  int32_t mPage = 0;
  bool mInstalling = false;
  bool mShown = false;
  bool mNoticeDue = false;
  std::string mPageText;
  std::string mWelcomeText;
  std::string mLicenceText;
  std::string mOptionsText;
  std::string mLogText;
  std::string mSuccessMessage;
  std::string mFailureMessage;
};
