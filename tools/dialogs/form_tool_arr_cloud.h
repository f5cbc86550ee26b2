// The annotation tool settings dialog: edits one callout record (an object's or the current
// tool's) on a working copy. Every control stores into the copy at once, selects the
// matching profile and redraws the preview; Apply copies the working record back (and, when
// asked, into the current tool), dropping the shadows that are not in use; Cancel, Escape
// and the close box change nothing but "<Last>".
//
//   TFormToolArrCloud dialog({.x = left, .y = top + 2, .record = &object,
//                             .current_tool = &settings.tool_annot,
//                             .caption = "Arrow Cloud Object Properties",
//                             .sample_text = text, .sample_number = number, .web_safe = pool});
//   if (dialog.exec() == QDialog::Accepted) ... the object holds the new settings ...
//
// The caller owns the dialog; closing it does not free it.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "tools/common/com_tool_preview_view.h"
#include "tools/dialogs/com_tool_dialog_rules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TFormPanelFont;
class TQLNButton;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNHeading;
class TSpinEditGauge;
class cColorPopup;
class cColorsPool;
class cLocaleBox;
class cNumberingPages;
class cProfileBox;
class cShadowGroup;
class cShadowHeadings;
class cShapeSpins;
struct rCaptureCommons;
struct rDialogProfiles;
struct rColorButton;
struct rFontState;
struct rToolTextControls;

struct rToolArrCloudOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;                  // where it opens without a saved placement
  rTAnnotAttr* record = nullptr;         // receives the working record on Apply
  rTAnnotAttr* current_tool = nullptr;   // also receives it with "Set also as The Current Tool"
  std::string caption{};                 // the top heading's text
  std::string sample_text{}, sample_number{};  // for the preview
  const cColorsPool* web_safe = nullptr;   // the web-safe palette's colours
  rCaptureCommons* settings = nullptr;     // null: the program's settings
  TFormPanelFont* font_panel = nullptr;    // the program's; null: the dialog keeps its own
};

// The composer's two ways to open the dialog, below its left dock (dock_left, dock_top in
// screen pixels): for the selected annotation object, with its text and number as samples
// and the current tool offered as a second target; or for the current tool itself.
rToolArrCloudOptions arr_cloud_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTAnnotAttr* object,
                                          rTAnnotAttr* current_tool, const std::string& text,
                                          const std::string& number, const cColorsPool* web_safe);
rToolArrCloudOptions arr_cloud_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTAnnotAttr* tool,
                                                const cColorsPool* web_safe);

// The dialog's tabs and sub-tabs, for placement and tests.
enum eArrCloudPage : int32_t {
  ARRCLOUD_TEXT, ARRCLOUD_TEXT_SHADOW,
  ARRCLOUD_FORM, ARRCLOUD_LINE, ARRCLOUD_FORM_SHADOW, ARRCLOUD_LINE_SHADOW,
  ARRCLOUD_NUMBERING_TYPE, ARRCLOUD_NUMBERING_SHAPE, ARRCLOUD_NUMBERING_TEXT_SHADOW, ARRCLOUD_NUMBERING_SHAPE_SHADOW,
  ARRCLOUD_PAGES
};
// The five shadow groups.
enum eArrCloudShadow : int32_t {
  ARRCLOUD_SHADOW_TEXT, ARRCLOUD_SHADOW_SHAPE, ARRCLOUD_SHADOW_LINE, ARRCLOUD_SHADOW_NUMBER, ARRCLOUD_SHADOW_BADGE,
  ARRCLOUD_SHADOWS
};

class TFormToolArrCloud : public QDialog, public cToolPreviewSubject {
public:
  explicit TFormToolArrCloud(const rToolArrCloudOptions& options);
  ~TFormToolArrCloud() override;

  const rTAnnotAttr* PreviewAnnotation() const override { return mWorking.get(); }
  std::string PreviewSample() const override { return mSampleText; }
  std::string PreviewNumber() const override { return mSampleNumber; }

  rTAnnotAttr& Working() { return *mWorking; }
  // Fills every control from the working record (the locale box excepted), under the guard.
  void LoadControls();
  // The profile selection rule on the working record.
  void SyncProfile();
  // "Apply", "Cancel".
  void Apply();
  void Cancel();
  // Shows a tab and sub-tab.
  void ShowPage(eArrCloudPage page);

  // The parts, for tests.
  bool Guarded() const { return mGuard; }
  QTabWidget* Tabs() const { return mTabs; }
  QTabWidget* SubTabs(int32_t tab) const { return mSubTabs[tab]; }
  TQLNHeading* TopHeading() const { return mTopHeading; }
  TQLNHeading* PageHeading(eArrCloudPage page) const { return mHeadings[page]; }
  QWidget* Page(eArrCloudPage page) const { return mPages[page]; }
  TQLNCheckBox* AlsoCurrentTool() const { return mAlsoCurrent; }
  QPushButton* ApplyButton() const { return mApply; }
  QPushButton* CancelButton() const { return mCancel; }
  QComboBox* ProfileBox() const { return mProfiles; }
  QPushButton* AddProfileButton() const { return mAddProfile; }
  QPushButton* DeleteProfileButton() const { return mDeleteProfile; }
  // Text page.
  TQLNButton* TextFont() const { return mTextFont; }
  TQLNColorButton* TextColor() const { return mTextColor; }
  TSpinEditGauge* TextPadding() const { return mTextPadding; }
  QComboBox* TextAlign() const { return mTextAlign; }
  TSpinEditGauge* TextSpacing() const { return mTextSpacing; }
  QComboBox* Locales() const { return mLocales; }
  TSpinEditGauge* TextShiftX() const { return mTextShiftX; }
  TSpinEditGauge* TextShiftY() const { return mTextShiftY; }
  TQLNCheckBox* TextSingle() const { return mTextSingle; }
  // Form page.
  QComboBox* ShapeBox() const { return mShape; }
  cShapeSpins& ShapeSpins() const { return *mShapeSpins; }
  TQLNColorButton* ShapeBack() const { return mShapeBack; }
  TQLNCheckBox* UseShapeBorder() const { return mUseShapeBorder; }
  TSpinEditGauge* ShapeBorder() const { return mShapeBorder; }
  TQLNColorButton* BorderColor() const { return mBorderColor; }
  // Line page.
  QComboBox* LineType() const { return mLineType; }
  QLabel* LineWidthLabel() const { return mLineWidthLabel; }
  TQLNCheckBox* UseLineArrow() const { return mUseLineArrow; }
  TSpinEditGauge* LineWidth() const { return mLineWidth; }
  TSpinEditGauge* LineArrow() const { return mLineArrow; }
  TQLNColorButton* LineColor() const { return mLineColor; }
  TQLNColorButton* LineFill() const { return mLineFill; }
  QLabel* LeftWideLabel() const { return mLeftWideLabel; }
  TSpinEditGauge* LeftWide() const { return mLeftWide; }
  QLabel* RightWideLabel() const { return mRightWideLabel; }
  TSpinEditGauge* RightWide() const { return mRightWide; }
  TQLNCheckBox* Combine() const { return mCombine; }
  // Shared controls.
  cShadowGroup& Shadow(eArrCloudShadow which) const { return *mShadows[which]; }
  cShadowHeadings& ShadowHeadings() const { return *mShadowHeadings; }
  cNumberingPages& Numbering() const { return *mNumbering; }
  cColorPopup& ColorPopup() const { return *mColorPopup; }
  TFormPanelFont* FontPanel() const { return mFontPanel; }
  // The colour buttons of the text, form and line pages with what they edit: text, shape
  // background, border, line, fill.
  rColorButton ColorBinding(int32_t index) const;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The key preview: Escape cancels from any control; Enter and Escape press nothing.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildFrame();
  void BuildTextPage(QWidget* page);
  void BuildFormPage(QWidget* page);
  void BuildLinePage(QWidget* page);
  void BuildShadowPages();
  void BindHandlers();
  void EnsureShadows();
  void BindShadows();
  void ShowShapeParams();
  void ShowLineParams();
  void UpdateLineEnabled();
  void StoreLocale();
  void FillLocales();
  void OpenFont(QWidget* button, std::string* face, int32_t* size, uint8_t* attributes);
  bool Idle() const { return !mGuard; }
  // After a change was stored: the profile, then the preview.
  void Changed();
  void Redraw();
  rDialogProfiles Profiles();
  rToolTextControls TextControls() const;

  std::string mSampleText, mSampleNumber, mCaption;
  bool mGuard = false;
  int32_t mX, mY;
  rTAnnotAttr* mCurrentTool;
  rTAnnotAttr* mRecord;
  std::unique_ptr<rTAnnotAttr> mWorking;
  rCaptureCommons* mSettings;
  std::unique_ptr<rCaptureCommons> mOwnSettings;
  std::unique_ptr<TFormPanelFont> mOwnFontPanel;
  TFormPanelFont* mFontPanel;
  std::unique_ptr<rFontState> mFontState;
  std::unique_ptr<cProfileBox> mProfileBox;
  std::unique_ptr<cColorPopup> mColorPopup;
  std::unique_ptr<TViewScene> mScene;
  TViewControl* mView = nullptr;
  std::unique_ptr<cLocaleBox> mLocaleBox;

  TQLNHeading* mTopHeading = nullptr;
  QTabWidget* mTabs = nullptr;
  QTabWidget* mSubTabs[3] = {};
  QWidget* mPages[ARRCLOUD_PAGES] = {};
  TQLNHeading* mHeadings[ARRCLOUD_PAGES] = {};
  TQLNCheckBox* mAlsoCurrent = nullptr;
  QPushButton* mApply = nullptr;
  QPushButton* mCancel = nullptr;
  QComboBox* mProfiles = nullptr;
  QPushButton* mAddProfile = nullptr;
  QPushButton* mDeleteProfile = nullptr;
  QWidget* mPreviewPanel = nullptr;

  TQLNButton* mTextFont = nullptr;
  TQLNColorButton* mTextColor = nullptr;
  TSpinEditGauge* mTextPadding = nullptr;
  QComboBox* mTextAlign = nullptr;
  TSpinEditGauge* mTextSpacing = nullptr;
  QComboBox* mLocales = nullptr;
  TSpinEditGauge* mTextShiftX = nullptr;
  TSpinEditGauge* mTextShiftY = nullptr;
  TQLNCheckBox* mTextSingle = nullptr;

  QComboBox* mShape = nullptr;
  std::unique_ptr<cShapeSpins> mShapeSpins;
  TQLNColorButton* mShapeBack = nullptr;
  TQLNCheckBox* mUseShapeBorder = nullptr;
  TSpinEditGauge* mShapeBorder = nullptr;
  TQLNColorButton* mBorderColor = nullptr;

  QComboBox* mLineType = nullptr;
  QLabel* mLineWidthLabel = nullptr;
  TQLNCheckBox* mUseLineArrow = nullptr;
  TSpinEditGauge* mLineWidth = nullptr;
  TSpinEditGauge* mLineArrow = nullptr;
  TQLNColorButton* mLineColor = nullptr;
  TQLNColorButton* mLineFill = nullptr;
  QLabel* mLeftWideLabel = nullptr;
  TSpinEditGauge* mLeftWide = nullptr;
  QLabel* mRightWideLabel = nullptr;
  TSpinEditGauge* mRightWide = nullptr;
  TQLNCheckBox* mCombine = nullptr;

  std::unique_ptr<cShadowGroup> mShadows[ARRCLOUD_SHADOWS];
  std::unique_ptr<cShadowHeadings> mShadowHeadings;
  std::unique_ptr<cNumberingPages> mNumbering;
};
