// The magnifier tool settings dialog: edits one magnifier record (an object's or the
// current tool's) on a working copy, with a live lens over the object's image (or a
// generated checker) and the magnifier profiles. Every control stores into the copy at
// once, selects the matching profile and redraws the preview; Apply copies the working
// record back (and, when asked, into the current tool), without the shadow when it is off;
// Cancel, Escape and the close box change nothing but "<Last>".
//
//   TFormToolMagn dialog(magnifier_for_object(composer, left, top, image, &object, &settings.tool_magn, pool));
//   if (dialog.exec() == QDialog::Accepted) ... redraw the object ...
//
// The caller owns the dialog and the sample image; closing the dialog frees neither.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "capture/records/com_magnifier_attr.h"
#include "tools/common/com_tool_preview_view.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNHeading;
class TSpinEditGauge;
class cBitmap;
class cColorPopup;
class cColorsPool;
class cProfileBox;
class cShadowGroup;
class cShadowHeadings;
struct rCaptureCommons;
struct rDialogProfiles;
struct rColorButton;

struct rToolMagnOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;                // where it opens without a saved placement
  cBitmap* sample = nullptr;           // the picture under the lens; none: a checker
  rTMagnAttr* record = nullptr;        // receives the working record on Apply
  rTMagnAttr* current_tool = nullptr;  // also receives it with "Set also as The Current Tool"
  std::string caption{};               // the top heading's text
  const cColorsPool* web_safe = nullptr;
  rCaptureCommons* settings = nullptr;  // null: the program's settings
};

// The composer's two ways to open the dialog below its left dock: for the selected
// magnifier object (its image as the sample, the current tool offered as a second
// target), or for the current tool itself.
rToolMagnOptions magnifier_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, cBitmap* image,
                                      rTMagnAttr* object, rTMagnAttr* current_tool, const cColorsPool* web_safe);
rToolMagnOptions magnifier_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTMagnAttr* tool,
                                            const cColorsPool* web_safe);

// The upsampling filter box: ten entries, "None" first. The entry of a filter code (0,
// "None", for a code not listed) and the code of an entry.
inline constexpr int32_t cnMagnifierFilters = 10;
int32_t magnifier_filter_index(uint8_t code);
uint8_t magnifier_filter_code(int32_t index);
const char* magnifier_filter_caption(int32_t index);

enum eToolMagnPage : int32_t { TOOLMAGN_EFFECT, TOOLMAGN_SHADOW, TOOLMAGN_PAGES };

class TFormToolMagn : public QDialog, public cToolPreviewSubject {
public:
  explicit TFormToolMagn(const rToolMagnOptions& options);
  ~TFormToolMagn() override;

  const rTMagnAttr* PreviewMagnifier() const override { return mWorking.get(); }
  cBitmap* PreviewPicture() const override { return mSample; }
  std::string PreviewSample() const override { return {}; }
  std::string PreviewNumber() const override { return {}; }

  rTMagnAttr& Working() { return *mWorking; }
  void LoadControls();
  void SyncProfile();
  void Apply();
  void Cancel();
  void ShowPage(eToolMagnPage page);

  // The parts, for tests.
  QTabWidget* Tabs() const { return mTabs; }
  TQLNHeading* TopHeading() const { return mTopHeading; }
  QWidget* Page(eToolMagnPage page) const { return mPages[page]; }
  TQLNCheckBox* AlsoCurrentTool() const { return mAlsoCurrent; }
  QComboBox* ProfileBox() const { return mProfiles; }
  QPushButton* DeleteProfileButton() const { return mDeleteProfile; }
  TSpinEditGauge* Factor() const { return mFactor; }
  QComboBox* LensShape() const { return mShape; }
  TQLNCheckBox* UseBorder() const { return mUseBorder; }
  TSpinEditGauge* Border() const { return mBorder; }
  TSpinEditGauge* Rounding() const { return mRounding; }
  TQLNColorButton* BorderColor() const { return mBorderColor; }
  QComboBox* GlassEffect() const { return mGlass; }
  TSpinEditGauge* Dilation() const { return mDilation; }
  QComboBox* Filter() const { return mFilter; }
  cShadowGroup& Shadow() const { return *mShadow; }
  cShadowHeadings& ShadowHeadings() const { return *mShadowHeadings; }
  cColorPopup& ColorPopup() const { return *mColorPopup; }
  TViewScene& Scene() const { return *mScene; }
  rColorButton BorderBinding() const;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildFrame();
  void BuildEffectPage(QWidget* page);
  void BindHandlers();
  void EnsureShadow();
  void ShowRounding();
  void UpdateDilationRange();
  bool Idle() const { return !mGuard; }
  void Changed();
  void Redraw();
  rDialogProfiles Profiles();

  std::string mCaption;
  bool mGuard = false;
  int32_t mX, mY;
  cBitmap* mSample;
  rTMagnAttr* mCurrentTool;
  rTMagnAttr* mRecord;
  std::unique_ptr<rTMagnAttr> mWorking;
  rCaptureCommons* mSettings;
  std::unique_ptr<rCaptureCommons> mOwnSettings;
  std::unique_ptr<cProfileBox> mProfileBox;
  std::unique_ptr<cColorPopup> mColorPopup;
  std::unique_ptr<TViewScene> mScene;
  TViewControl* mView = nullptr;

  TQLNHeading* mTopHeading = nullptr;
  QTabWidget* mTabs = nullptr;
  QWidget* mPages[TOOLMAGN_PAGES] = {};
  TQLNHeading* mHeadings[TOOLMAGN_PAGES] = {};
  TQLNCheckBox* mAlsoCurrent = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
  QComboBox* mProfiles = nullptr;
  QPushButton* mAddProfile = nullptr;
  QPushButton* mDeleteProfile = nullptr;
  QWidget* mPreviewPanel = nullptr;

  TSpinEditGauge* mFactor = nullptr;
  QComboBox* mShape = nullptr;
  TQLNCheckBox* mUseBorder = nullptr;
  TSpinEditGauge* mBorder = nullptr;
  TSpinEditGauge* mRounding = nullptr;
  TQLNColorButton* mBorderColor = nullptr;
  QComboBox* mGlass = nullptr;
  TSpinEditGauge* mDilation = nullptr;
  QComboBox* mFilter = nullptr;
  std::unique_ptr<cShadowGroup> mShadow;
  std::unique_ptr<cShadowHeadings> mShadowHeadings;
};
