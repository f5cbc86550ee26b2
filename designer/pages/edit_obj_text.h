// TEditObjText: the page of a string element (element kind 6, rObjString, "Draw String"):
// one line of text at a point, turned and scaled, or along a path element. It edits the
// name, the text with its locale and its hyperlink ("Text Hyperlink", form_href_def.h), the
// point and rotation as value fields, the two scales in spin edits, and the path panel: the
// path, the three path switches and the base length. It can draw the string's outline for
// "Convert To Curves (Path)".
//
// The text is stored as the element keeps typed text: in the code page of its locale, each
// run of characters the page lacks as a character reference (cStoredTextPage of
// framework/text/zef_stored_text.h); the edit shows it as characters. Choosing another
// locale stores what the edit shows anew in that locale's page.
//
// Layout (286 x 428): "Text Name" txName; "Text" valText with okText, whose click opens
// the link dialog; "Locale" textLocale; "x" valX, "y" valY, "Rotation" valAn; "Scaling X"
// valScX and "Scaling Y" valScY (spin edits) with okScX, okScY and "1:1" btSc11; the switch
// useOnPath "Text on Path" over the group pathPanel (shown only on a path) with "Path"
// pathRef1, isXScale, isLCut, isFixed and "Base Length" valMaxL.
//
// Buttons: okText is blue while the hyperlink is on, else green with a text and gray
// without. Inside an alarm section (a list of role ALARM) the buttons of x, y, rotation and
// the scales are animatable and turn blue with an animation that is on; elsewhere they stay
// green (red for a value that does not parse). Showing an element whose x, y or rotation
// is empty sets it to "0", unreported.
#pragma once

#include <string>
#include <vector>

#include "designer/pages/edit_obj_base.h"
#include "tools/kit/com_tool_dialog_rules.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class cStoredTextPage;
class rObjString;

// ---- the locale list, without widgets ----

// The items of the locale list: "Autodetect Locale" (no locale: empty codes), "No
// Encoding" (the codes "xxx", "xxx", ""), then each locale of the table with a language and
// a country, in table order, "<name> <language>-<country>" and "-<variant>" when it has one.
// The first item's locale is null, the second's null too (told apart by their place).
std::vector<rLocaleChoice> string_locale_items();
// The item to select for the element's codes: "No Encoding" (1) for "xxx", "xxx", ""; else
// the first item whose three codes equal them byte for byte; else "Autodetect Locale" (0),
// also for codes the table lacks, which stay stored as they are.
int32_t string_locale_index(const std::vector<rLocaleChoice>& items, const std::string& language,
                            const std::string& country, const std::string& variant);
// The codes an item stores: empty for "Autodetect Locale", "xxx", "xxx", "" for "No
// Encoding", the table's codes otherwise.
void string_locale_codes(const std::vector<rLocaleChoice>& items, int32_t index, std::string& language,
                         std::string& country, std::string& variant);
// The page the element's text is stored in: its locale's, the program's default locale's
// for "Autodetect Locale" (what the drawing detects then).
const cStoredTextPage& string_text_page(const rObjString& string);

class TEditObjText : public TEditObjBase {
public:
  explicit TEditObjText(iPageHost& host);
  ~TEditObjText() override;

  rObjString* Element() const { return mElement; }
  TPageNameField& TxName() const { return *mName; }
  TPageValueField& ValText() const { return *mText; }
  QComboBox* TextLocale() const { return mLocale; }
  QDoubleSpinBox* ValScX() const { return mScX; }
  QDoubleSpinBox* ValScY() const { return mScY; }
  TQLNButton* OkScX() const { return mOkScX; }
  TQLNButton* OkScY() const { return mOkScY; }
  TQLNButton* BtSc11() const { return mSc11; }
  QCheckBox* UseOnPath() const { return mOnPath; }
  QGroupBox* PathPanel() const { return mPathPanel; }
  TPageReferenceCombo& PathRef1() const { return *mPath; }
  QCheckBox* IsFixed() const { return mFixed; }
  QCheckBox* IsLCut() const { return mLCut; }
  QCheckBox* IsXScale() const { return mXScale; }
  const std::vector<rLocaleChoice>& LocaleItems() const { return mLocaleItems; }
  // The labels and controls that the path state disables (x, y, rotation, the scales).
  std::vector<QWidget*> PlacementControls() const;

  // "1:1": both scales 1; notifies only when one was not 1 already.
  void ScaleOneToOne();
  // The hyperlink of okText: "Text Hyperlink" placed 150 pixels left of and 70 above the
  // button's corner, on working copies; Apply stores them under the lock, colours okText and
  // notifies the designer with the root alone.
  void EditHyperlink();

  bool CanOutline() const override { return true; }
  // The string as the document draws it after the text alignment, spacing and font
  // commands of its list before it, in the face "Arial" at 20 before those.
  void DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries* list, rDrawEntry* entry) override;

protected:
  void FormShow() override;
  // The text field's focus-out: the text applies (and is told) whether or not it changed,
  // which the edit's own end-of-editing signal does not say on its own.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowTextField();
  void ColorTextButton();
  void ColorScaleButtons();
  // The path panel and the placement rows from the on-path flag.
  void ShowPathState();
  void ApplyText();
  void LocaleChosen(int32_t index);
  void ScaleChanged(bool y);
  void OnPathClicked();
  void PathFlagClicked(QCheckBox* box);
  void ApplyPath();
  void ScaleAnimation(bool y);

  rObjString* mElement = nullptr;
  std::vector<rLocaleChoice> mLocaleItems;
  TPageNameField* mName = nullptr;
  TPageValueField* mText = nullptr;
  QComboBox* mLocale = nullptr;
  TPageValueField* mX = nullptr;
  TPageValueField* mY = nullptr;
  TPageValueField* mAn = nullptr;
  std::vector<QLabel*> mPlacementLabels;
  QDoubleSpinBox* mScX = nullptr;
  QDoubleSpinBox* mScY = nullptr;
  TQLNButton* mOkScX = nullptr;
  TQLNButton* mOkScY = nullptr;
  TQLNButton* mSc11 = nullptr;
  QCheckBox* mOnPath = nullptr;
  QGroupBox* mPathPanel = nullptr;
  TPageReferenceCombo* mPath = nullptr;
  QCheckBox* mXScale = nullptr;
  QCheckBox* mLCut = nullptr;
  QCheckBox* mFixed = nullptr;
  TPageValueField* mMaxL = nullptr;
  bool mAlarm = false;
  int32_t mTextApplies = 0;  // texts applied: tells a focus-out whether the edit applied one
};
