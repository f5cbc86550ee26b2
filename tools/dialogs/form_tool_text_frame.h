// What the annotation and the text tool dialogs add to the frame of every tool dialog
// (form_tool_dialog.h): the top tabs "Annotation", "Shape" and "Numbering" with their pages,
// the text page ("Font", "Text Color", padding, spacing, align, "Text Locale", the shifts,
// "Apply gradient to Text as a whole"), the shape on the form page (the body shape box and
// its parameters, "Background", "Border Color", "Use Shape Border (px)" and its width), the
// numbering pages, the shadows of the text, the shape, the number and its badge, the font
// panel and the preview's samples. Both edit a record with the same text, shape and
// numbering fields: the frame is a template over it, made for those two, and lays out the
// dialog of each kind. A callout (rTAnnotAttr) has a line page and a line shadow on the
// "Shape" tab besides; a text's shape (rTTextAttr) is switched by "Use Shape for Text".
// A dialog builds its own pages, then calls FinishTextFrame:
//
//   TFormToolArrCloud::TFormToolArrCloud(const rToolArrCloudOptions& options) : TFormToolTextFrame(options) {
//     BuildLinePage(Page(ARRCLOUD_LINE));
//     FinishTextFrame();
//     ... the line page's handlers ...
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "tools/dialogs/form_tool_dialog.h"
#include "tools/kit/com_tool_dialog_rules.h"

class QComboBox;
class TFormPanelFont;
class TQLNButton;
class TQLNCheckBox;
class TQLNColorButton;
class TSpinEditGauge;
class cLocaleBox;
class cNumberingPages;
class cShapeSpins;
struct rColorButton;
struct rFontState;

// The heading of a dialog made for no caller names the text tool; the annotation's none.
template <class R>
inline constexpr const char* cnToolTextDefaultCaption = "";
template <>
inline constexpr const char* cnToolTextDefaultCaption<rTTextAttr> = "Text Cloud Tool";

template <class R>
struct tToolTextOptions {
  QWidget* owner = nullptr;
  int32_t x = 0, y = 0;                // where it opens without a saved placement
  R* record = nullptr;                 // receives the working record on Apply
  R* current_tool = nullptr;           // also receives it with "Set also as The Current Tool"
  std::string caption = cnToolTextDefaultCaption<R>;  // the top heading's text
  std::string sample_text{}, sample_number{};  // for the preview
  const cColorsPool* web_safe = nullptr;   // the web-safe palette's colours
  rCaptureCommons* settings = nullptr;     // null: the program's settings
  TFormPanelFont* font_panel = nullptr;    // the program's; null: the dialog keeps its own
};

// The composer's two ways to open a dialog below its left dock (dock_left, dock_top in screen
// pixels), with the kind's heading: for the selected object, with its text and number as
// samples and the current tool offered as a second target; or for the current tool itself.
template <class R>
tToolTextOptions<R> tool_text_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, R* object,
                                         R* current_tool, const std::string& text, const std::string& number,
                                         const cColorsPool* web_safe);
template <class R>
tToolTextOptions<R> tool_text_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, R* tool,
                                               const cColorsPool* web_safe);

// The options and the two ways of each dialog.
using rToolArrCloudOptions = tToolTextOptions<rTAnnotAttr>;
using rToolTextOptions = tToolTextOptions<rTTextAttr>;
inline constexpr auto& arr_cloud_for_object = tool_text_for_object<rTAnnotAttr>;
inline constexpr auto& arr_cloud_for_current_tool = tool_text_for_current_tool<rTAnnotAttr>;
inline constexpr auto& text_tool_for_object = tool_text_for_object<rTTextAttr>;
inline constexpr auto& text_tool_for_current_tool = tool_text_for_current_tool<rTTextAttr>;

// The text page's controls and the shape border's.
struct rToolTextControls {
  TQLNButton* font = nullptr;
  TSpinEditGauge* padding = nullptr;
  QComboBox* align = nullptr;
  TSpinEditGauge* spacing = nullptr;
  QComboBox* locales = nullptr;
  TSpinEditGauge* shift_x = nullptr;
  TSpinEditGauge* shift_y = nullptr;
  TQLNCheckBox* single = nullptr;
  TSpinEditGauge* border = nullptr;
  TQLNCheckBox* use_border = nullptr;
};

template <class R>
class TFormToolTextFrame : public TFormToolDialog {
public:
  ~TFormToolTextFrame() override;

  std::string PreviewSample() const override { return mSampleText; }
  std::string PreviewNumber() const override { return mSampleNumber; }

  R& Working() { return *mWorking; }

  const rTAnnotAttr* PreviewAnnotation() const override;
  const rTTextAttr* PreviewText() const override;

  // The parts, for tests. Text page.
  TQLNButton* TextFont() const { return mText.font; }
  TQLNColorButton* TextColor() const { return mTextColor; }
  TSpinEditGauge* TextPadding() const { return mText.padding; }
  QComboBox* TextAlign() const { return mText.align; }
  TSpinEditGauge* TextSpacing() const { return mText.spacing; }
  QComboBox* Locales() const { return mText.locales; }
  TSpinEditGauge* TextShiftX() const { return mText.shift_x; }
  TSpinEditGauge* TextShiftY() const { return mText.shift_y; }
  TQLNCheckBox* TextSingle() const { return mText.single; }
  // Form page.
  QComboBox* ShapeBox() const { return mShape; }
  cShapeSpins& ShapeSpins() const { return *mShapeSpins; }
  TQLNColorButton* ShapeBack() const { return mShapeBack; }
  TQLNCheckBox* UseShapeBorder() const { return mText.use_border; }
  TSpinEditGauge* ShapeBorder() const { return mText.border; }
  TQLNColorButton* BorderColor() const { return mBorderColor; }
  cNumberingPages& Numbering() const { return *mNumbering; }
  TFormPanelFont* FontPanel() const { return mFontPanel; }
  // The colour buttons with what they edit: 0 text, 1 shape background, 2 border; a dialog
  // with more answers for its own after these.
  virtual rColorButton ColorBinding(int32_t index) const;

protected:
  // The window, the pages and the controls of the text and the form pages. The shadow
  // groups are, in this order, the text's, the shape's, the line's (a callout's), the
  // number's and its badge's.
  explicit TFormToolTextFrame(const tToolTextOptions<R>& options);

  // The shadow groups, the numbering pages and the bottom bar after the dialog's own pages;
  // binds the text page, the shape, the numbering and the colour buttons.
  void FinishTextFrame();
  // The text page, the shape and the numbering from the working record (under the guard).
  void ShowRecord() override;
  // The shape box and its parameters from the working record; with "Use Shape for Text"
  // off, every control of the form page disabled and the box and its parameters blank.
  void ShowShape();
  void ShowExtras() override;
  void showEvent(QShowEvent* event) override;

  // "Use Shape for Text", leading the form page of a record kind that switches its shape.
  TQLNCheckBox* mUseShape = nullptr;
  R* mWorking;

private:
  void BuildTextPage(QWidget* page);
  void BuildFormPage(QWidget* page);
  void BindText();
  void BindShape();
  void OpenFont(QWidget* button, std::string* face, int32_t* size, uint8_t* attributes);
  void DetachFont();

  std::string mSampleText, mSampleNumber;
  std::unique_ptr<TFormPanelFont> mOwnFontPanel;
  TFormPanelFont* mFontPanel;
  std::unique_ptr<rFontState> mFontState;
  std::unique_ptr<cLocaleBox> mLocaleBox;

  rToolTextControls mText;
  TQLNColorButton* mTextColor = nullptr;
  QComboBox* mShape = nullptr;
  std::unique_ptr<cShapeSpins> mShapeSpins;
  TQLNColorButton* mShapeBack = nullptr;
  TQLNColorButton* mBorderColor = nullptr;
  std::unique_ptr<cNumberingPages> mNumbering;
};

extern template class TFormToolTextFrame<rTAnnotAttr>;
extern template class TFormToolTextFrame<rTTextAttr>;

// The locale box: its entries, read once, and the record's locale shown and taken.
class cLocaleBox {
public:
  explicit cLocaleBox(QComboBox* box) : mBox(box) {}
  // The entries into the box under the guard, the locale (the system's when none is
  // stored) selected and, as the box shows it, stored back.
  void Fill(std::string& language, std::string& country, std::string& variant, bool* guard);
  // The selected entry into the locale; nothing while none is.
  void Store(std::string& language, std::string& country, std::string& variant) const;

private:
  QComboBox* mBox;
  std::vector<rLocaleChoice> mEntries;
};
