// The after-capture settings window (TFormOnCapture, "On Capture Settings"): what happens to
// an image right after a capture. Either it goes to the composer (as the only image of a new
// composition, or added to the current one), or it is handled without the composer: saved
// as a composition document and/or an image file under their destination namings, copied to
// the clipboard, sent by the Send To settings. Either way a scene profile may be applied.
//
//   TFormOnCapture form(this, {-1, -1}, calls);   // (-1, -1): centred on the owner
//   calls.run_dialog(form);                       // modal; there is no result to read
//
// Every change is written into gCaptureCommons at once; "Close", Escape and the close box
// keep them all. Which controls are enabled, and what a profile pick stores, is decided in
// com_oncapture_rules.h. "Destination File" opens TFormDestFN (form_dest_fn.h) over the
// naming "savess" or "savebm".
#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>
#include <string>

#include "composer/options/form_dest_fn.h"
#include "library/panels/com_library_dialog.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class cProfiles;
struct rCaptureCommons;

// How the window runs its file-name window and the file and folder dialogs: the composer's
// dialog interface; unset members run them for real.
struct rOnCaptureCalls {
  std::function<int32_t(QDialog&)> run_dialog;
  tAskFileName ask_file;
};

class TFormOnCapture : public TLibraryDialog {
public:
  // at: the screen point of the top-left corner; (-1, -1) centres the window on its owner.
  // The settings are gCaptureCommons, the profiles composition_profiles.
  TFormOnCapture(QWidget* owner, QPoint at, rOnCaptureCalls calls);
  ~TFormOnCapture() override;

  // The controls, for tests.
  QRadioButton* AddToComp() const { return mAddToComp; }
  QRadioButton* SaveAsImage() const { return mSaveAsImage; }
  QRadioButton* AsNewComp() const { return mAsNewComp; }
  QRadioButton* AddExComp() const { return mAddExComp; }
  QCheckBox* SaveAsSS() const { return mSaveAsSS; }
  QLabel* SSDestFN() const { return mSSDestFN; }
  QPushButton* SSFN() const { return mSSFN; }
  QCheckBox* SaveAsBM() const { return mSaveAsBM; }
  QLabel* BMDestFN() const { return mBMDestFN; }
  QPushButton* BMFN() const { return mBMFN; }
  QCheckBox* CopyToClip() const { return mCopyToClip; }
  QCheckBox* SendTo() const { return mSendTo; }
  QLabel* SaveAsNote() const { return mSaveAsNote; }
  QCheckBox* ApplyProfile() const { return mApplyProfile; }
  QComboBox* SceneProfile() const { return mSceneProfile; }
  QPushButton* CloseButton() const { return mClose; }
  // The full names the two destination labels show (the labels elide them).
  const std::string& DocumentName() const { return mDocumentName; }
  const std::string& ImageName() const { return mImageName; }

  // The handlers, also called by tests.
  void ChooseMode(uint8_t mode);
  void ChooseNewComposition(bool on);
  void SceneProfileChange(int32_t row);
  void DocumentDestinationClick();
  void ImageDestinationClick();

protected:
  void showEvent(class QShowEvent* event) override;

private:
  void Build();
  void LoadControls();
  void UpdateRules();
  void ShowDestinations();
  // A check box's handler: the switch flipped, shown, the rules applied.
  void Toggle(QCheckBox* box, bool rCaptureCommons::*field);
  void EditDestination(const char* heading, bool image_file, int32_t lower);
  void Guarded(const std::function<void()>& fn);

  QPoint mAt;
  rOnCaptureCalls mCalls;
  bool mUpdating = false;
  std::string mDocumentName, mImageName;

  QRadioButton* mAddToComp = nullptr;
  QFrame* mInteractive = nullptr;
  QRadioButton* mAsNewComp = nullptr;
  QRadioButton* mAddExComp = nullptr;
  QRadioButton* mSaveAsImage = nullptr;
  QCheckBox* mSaveAsSS = nullptr;
  QLabel* mSSDestFN = nullptr;
  QPushButton* mSSFN = nullptr;
  QCheckBox* mSaveAsBM = nullptr;
  QLabel* mBMDestFN = nullptr;
  QPushButton* mBMFN = nullptr;
  QCheckBox* mCopyToClip = nullptr;
  QCheckBox* mSendTo = nullptr;
  QLabel* mSaveAsNote = nullptr;
  QCheckBox* mApplyProfile = nullptr;
  QComboBox* mSceneProfile = nullptr;
  QPushButton* mClose = nullptr;
};
