// What the pages of the masked-text object (draw entries of kind 42, rObject) share: the
// locale list, the memo of a box's mask, the size "Fit" gives a text box, and
// TEditObjectPage, the base of those pages, which builds on request the rows they have in
// common: position values, the two scales with "1:1", the mask field, the locale list and
// the text-on-path panel.
//
// Showing a page writes nothing but the "0" of an empty position or box value (under the
// root's lock, unreported: it draws the same). A locale the list cannot show stays stored
// and the list shows its fallback.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "designer/pages/edit_obj_base.h"
#include "tools/kit/com_tool_dialog_rules.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QString;
class cComplexText;
class cStoredTextPage;
class rObject;

// ---- the locale list, without widgets ----

// The items of an object's locale list: with autodetect "Autodetect Locale" first (empty
// codes); then "No Encoding" (the codes "xxx", "xxx", ""); then each locale of the table
// with a language and a country (locale_box_entries, shared with the tool dialogs).
std::vector<rLocaleChoice> object_locale_items(bool autodetect);
// The item to select for the codes: "No Encoding" for "xxx", "xxx", ""; else the first item
// whose three codes equal them byte for byte; else the fallback: "Autodetect Locale" when
// the list has it, else "No Encoding". The codes themselves are never changed.
int32_t object_locale_index(const std::vector<rLocaleChoice>& items, bool autodetect, const std::string& language,
                            const std::string& country, const std::string& variant);
// The codes an item stores: empty for "Autodetect Locale", "xxx", "xxx", "" for "No
// Encoding", the table's codes otherwise; an index out of the list gives the fallback's.
void object_locale_codes(const std::vector<rLocaleChoice>& items, bool autodetect, int32_t index,
                         std::string& language, std::string& country, std::string& variant);

// ---- the box's mask and size ----

// The memo's lines of a mask stored in the page: each "|" ends a line; the text after the
// last "|" is the last line when it is not empty ("A|" is one line).
QString object_memo_text(std::string_view mask, const cStoredTextPage& page);
// The mask of the memo's text, stored in the page: its lines joined by "|", no separator
// after the last.
std::string object_mask_text(const QString& memo, const cStoredTextPage& page);
// The alignment a box shows: 1 left, 2 right, 3 centre; every other byte shows centre.
uint8_t object_align_shown(uint8_t align);
// "Fit" from the cached layout: the width and the height less the last line spacing plus 3,
// each with 2 decimals; false (nothing written) without a layout.
bool object_fit_texts(const cComplexText* layout, std::string& width, std::string& height);

// A scale factor as its spin edit can show it: not finite shows 1, the rest held to the
// spin edit's range.
double object_scale_shown(double scale);
inline constexpr double cnObjectScaleLimit = 100000;

// ---- the base page ----

class TEditObjectPage : public TEditObjBase {
public:
  ~TEditObjectPage() override;

  // The element: null until show found an entry of kind 42 in one of the page's roles.
  rObject* Element() const { return mElement; }
  QComboBox* TextLocale() const { return mLocale; }
  const std::vector<rLocaleChoice>& LocaleItems() const { return mLocaleItems; }
  QDoubleSpinBox* ValScX() const { return mScX; }
  QDoubleSpinBox* ValScY() const { return mScY; }
  TQLNButton* BtSc11() const { return mSc11; }
  TPageValueField* ValText() const { return mText; }
  QCheckBox* UseOnPath() const { return mOnPath; }
  QGroupBox* PathPanel() const { return mPathPanel; }
  TPageReferenceCombo* PathRef1() const { return mPath; }
  QCheckBox* IsXScale() const { return mXScale; }
  QCheckBox* IsLCut() const { return mLCut; }
  QCheckBox* IsFixed() const { return mFixed; }
  // The labels and controls "Text on Path" disables: position, rotation, the scales.
  const std::vector<QWidget*>& PlacementControls() const { return mPlacement; }

  // "1:1": both scales 1; notifies only when one was not 1 already.
  void ScaleOneToOne();

protected:
  TEditObjectPage(iPageHost& host, ePageClass page_class, std::initializer_list<uint8_t> roles);

  // The entry's object when its kind is 42 and its role one of the page's; else null.
  rObject* TakeElement();

  // A value of the object's box (x, y, angle, dx, dy) with its caption; the caption and
  // edit join the placement controls when placement is set.
  TPageValueField& AddObjectBoxField(QWidget* parent, const rPageBoxField& row, int32_t label_x, bool placement,
                                     QLabel** label = nullptr);
  // Under the root's lock: each of the places whose text is empty becomes "0". Unreported.
  void ZeroEmptyBoxValues(std::initializer_list<uint8_t> places);

  // The locale list at (x, y), width wide, with its caption from label_x; the caption.
  QLabel* AddLocaleList(QWidget* parent, int32_t label_x, int32_t x, int32_t y, int32_t width, bool autodetect);
  // Selects the item of the element's codes (object_locale_index); writes nothing.
  void ShowLocale();

  // The spin edit of scale x or y (valScX, valScY: 3 decimals, step 0.1) and "1:1"
  // (btSc11), placement controls both.
  QDoubleSpinBox* AddScaleSpin(QWidget* parent, bool y, int32_t x, int32_t top, int32_t width);
  TQLNButton* AddOneToOne(QWidget* parent, int32_t x, int32_t top, int32_t width, int32_t height);
  // The spin edits from the element's scales (object_scale_shown).
  void ShowScales();

  // The mask field: the text goes to SetMask with the date flag the page sets.
  TPageValueField& AddMaskField(QWidget* parent, int32_t x, int32_t y, int32_t width);
  void ShowMask();
  bool& DateMask() { return mDateMask; }
  // The page the element's mask is stored in (element_text_page of its locale); a locale
  // chosen stores the mask's characters anew in its page.
  const cStoredTextPage& TextPage() const;

  // "Text on Path" at switch_at over the group box at panel: path, the three switches and
  // the base length.
  void AddPathPanel(QWidget* parent, QPoint switch_at, QRect panel);
  // The panel and the placement controls from the on-path flag.
  void ShowPathState();

  void AddPlacement(QWidget* widget) { mPlacement.push_back(widget); }
  std::vector<TPageValueField*>& PlacementFields() { return mPlacementFields; }

private:
  void LocaleChosen(int32_t index);
  void ScaleChanged(bool y);
  void ApplyMask();
  void OnPathClicked();
  void PathFlagClicked(QCheckBox* box);
  void ApplyPath();

  std::vector<uint8_t> mRoles;
  rObject* mElement = nullptr;
  bool mAutodetect = true;
  bool mDateMask = false;
  std::vector<rLocaleChoice> mLocaleItems;
  QComboBox* mLocale = nullptr;
  QDoubleSpinBox* mScX = nullptr;
  QDoubleSpinBox* mScY = nullptr;
  TQLNButton* mSc11 = nullptr;
  TPageValueField* mText = nullptr;
  QCheckBox* mOnPath = nullptr;
  QGroupBox* mPathPanel = nullptr;
  TPageReferenceCombo* mPath = nullptr;
  QCheckBox* mXScale = nullptr;
  QCheckBox* mLCut = nullptr;
  QCheckBox* mFixed = nullptr;
  TPageValueField* mMaxL = nullptr;
  std::vector<QWidget*> mPlacement;
  std::vector<TPageValueField*> mPlacementFields;
};
