// The text tool settings dialog: edits one text record (an object's or the current tool's)
// on a working copy, with the annotation dialog's text, form, numbering and shadow pages
// less the line, plus "Use Shape for Text". Every control stores into the copy at once,
// selects the matching profile and redraws the preview; Apply copies the working record
// back (and, when asked, into the current tool), dropping the shadows that are not in use;
// Cancel, Escape and the close box change nothing but "<Last>".
//
//   TFormToolText dialog(text_tool_for_object(composer, left, top, &object, &settings.tool_text,
//                                             text, number, pool));
//   if (dialog.exec() == QDialog::Accepted) ... lay the object out again ...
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
class QPushButton;
class QTabWidget;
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

struct rToolTextOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;                // where it opens without a saved placement
  rTTextAttr* record = nullptr;        // receives the working record on Apply
  rTTextAttr* current_tool = nullptr;  // also receives it with "Set also as The Current Tool"
  std::string caption = "Text Cloud Tool";  // the top heading's text
  std::string sample_text{}, sample_number{};  // for the preview
  const cColorsPool* web_safe = nullptr;
  rCaptureCommons* settings = nullptr;   // null: the program's settings
  TFormPanelFont* font_panel = nullptr;  // the program's; null: the dialog keeps its own
};

// The composer's two ways to open the dialog below its left dock: for the selected text
// object (its text and number as samples, the current tool offered as a second target), or
// for the current tool itself.
rToolTextOptions text_tool_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTTextAttr* object,
                                      rTTextAttr* current_tool, const std::string& text, const std::string& number,
                                      const cColorsPool* web_safe);
rToolTextOptions text_tool_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTTextAttr* tool,
                                            const cColorsPool* web_safe);

enum eToolTextPage : int32_t {
  TOOLTEXT_TEXT, TOOLTEXT_TEXT_SHADOW,
  TOOLTEXT_FORM, TOOLTEXT_FORM_SHADOW,
  TOOLTEXT_NUMBERING_TYPE, TOOLTEXT_NUMBERING_SHAPE, TOOLTEXT_NUMBERING_TEXT_SHADOW, TOOLTEXT_NUMBERING_SHAPE_SHADOW,
  TOOLTEXT_PAGES
};
enum eToolTextShadow : int32_t {
  TOOLTEXT_SHADOW_TEXT, TOOLTEXT_SHADOW_SHAPE, TOOLTEXT_SHADOW_NUMBER, TOOLTEXT_SHADOW_BADGE,
  TOOLTEXT_SHADOWS
};

class TFormToolText : public QDialog, public cToolPreviewSubject {
public:
  explicit TFormToolText(const rToolTextOptions& options);
  ~TFormToolText() override;

  const rTTextAttr* PreviewText() const override { return mWorking.get(); }
  std::string PreviewSample() const override { return mSampleText; }
  std::string PreviewNumber() const override { return mSampleNumber; }

  rTTextAttr& Working() { return *mWorking; }
  void LoadControls();
  void SyncProfile();
  void Apply();
  void Cancel();
  void ShowPage(eToolTextPage page);

  // The parts, for tests.
  QTabWidget* Tabs() const { return mTabs; }
  QTabWidget* SubTabs(int32_t tab) const { return mSubTabs[tab]; }
  TQLNHeading* TopHeading() const { return mTopHeading; }
  TQLNHeading* PageHeading(eToolTextPage page) const { return mHeadings[page]; }
  QWidget* Page(eToolTextPage page) const { return mPages[page]; }
  TQLNCheckBox* AlsoCurrentTool() const { return mAlsoCurrent; }
  QPushButton* ApplyButton() const { return mApply; }
  QComboBox* ProfileBox() const { return mProfiles; }
  QPushButton* DeleteProfileButton() const { return mDeleteProfile; }
  TQLNButton* TextFont() const { return mTextFont; }
  TQLNColorButton* TextColor() const { return mTextColor; }
  TSpinEditGauge* TextPadding() const { return mTextPadding; }
  QComboBox* TextAlign() const { return mTextAlign; }
  TSpinEditGauge* TextSpacing() const { return mTextSpacing; }
  QComboBox* Locales() const { return mLocales; }
  TSpinEditGauge* TextShiftX() const { return mTextShiftX; }
  TSpinEditGauge* TextShiftY() const { return mTextShiftY; }
  TQLNCheckBox* TextSingle() const { return mTextSingle; }
  TQLNCheckBox* UseShape() const { return mUseShape; }
  QComboBox* ShapeBox() const { return mShape; }
  cShapeSpins& ShapeSpins() const { return *mShapeSpins; }
  TQLNColorButton* ShapeBack() const { return mShapeBack; }
  TQLNCheckBox* UseShapeBorder() const { return mUseShapeBorder; }
  TSpinEditGauge* ShapeBorder() const { return mShapeBorder; }
  TQLNColorButton* BorderColor() const { return mBorderColor; }
  cShadowGroup& Shadow(eToolTextShadow which) const { return *mShadows[which]; }
  cShadowHeadings& ShadowHeadings() const { return *mShadowHeadings; }
  cNumberingPages& Numbering() const { return *mNumbering; }
  cColorPopup& ColorPopup() const { return *mColorPopup; }
  // The colour buttons of the text and form pages: text, shape background, border.
  rColorButton ColorBinding(int32_t index) const;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildFrame();
  void BuildTextPage(QWidget* page);
  void BuildFormPage(QWidget* page);
  void BindHandlers();
  void EnsureShadows();
  void BindShadows();
  void ShowShapeControls();
  void StoreLocale();
  void FillLocales();
  void OpenFont(QWidget* button, std::string* face, int32_t* size, uint8_t* attributes);
  bool Idle() const { return !mGuard; }
  void Changed();
  void Redraw();
  rDialogProfiles Profiles();
  rToolTextControls TextControls() const;

  std::string mSampleText, mSampleNumber, mCaption;
  bool mGuard = false;
  int32_t mX, mY;
  rTTextAttr* mCurrentTool;
  rTTextAttr* mRecord;
  std::unique_ptr<rTTextAttr> mWorking;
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
  QWidget* mPages[TOOLTEXT_PAGES] = {};
  TQLNHeading* mHeadings[TOOLTEXT_PAGES] = {};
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

  TQLNCheckBox* mUseShape = nullptr;
  QComboBox* mShape = nullptr;
  std::unique_ptr<cShapeSpins> mShapeSpins;
  TQLNColorButton* mShapeBack = nullptr;
  TQLNCheckBox* mUseShapeBorder = nullptr;
  TSpinEditGauge* mShapeBorder = nullptr;
  TQLNColorButton* mBorderColor = nullptr;

  std::unique_ptr<cShadowGroup> mShadows[TOOLTEXT_SHADOWS];
  std::unique_ptr<cShadowHeadings> mShadowHeadings;
  std::unique_ptr<cNumberingPages> mNumbering;
};
