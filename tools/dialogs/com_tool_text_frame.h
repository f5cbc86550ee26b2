// What the annotation and text tool dialogs share beyond the frame of every tool dialog:
// the handlers of their colour buttons, shadow groups, shadow headings, numbering pages,
// text page and shape border; the text page's values; the locale box. Both edit a record
// with the same text fields (rTAnnotAttr, rTTextAttr), so the routines are templates over
// it, made for those two.
//
//   tool_text_bind(rToolTextWiring{...}, mWorking.get());     // once, with the dialog's parts
//   tool_text_show(TextControls(), *mWorking);                // in LoadControls, under the guard
//   mLocaleBox.Fill(mWorking->loc_lang, mWorking->loc_cntr, mWorking->loc_vrnt, &mGuard);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/dialogs/com_tool_dialog_rules.h"

class QComboBox;
class QTabWidget;
class QWidget;
class TQLNButton;
class TQLNCheckBox;
class TSpinEditGauge;
class cColorPopup;
class cNumberingPages;
class cShadowGroup;
class cShadowHeadings;
struct rColorButton;

// The text page's controls and the shape border's.
struct rToolTextControls {
  TQLNButton* font;
  TSpinEditGauge* padding;
  QComboBox* align;
  TSpinEditGauge* spacing;
  QComboBox* locales;
  TSpinEditGauge* shift_x;
  TSpinEditGauge* shift_y;
  TQLNCheckBox* single;
  TSpinEditGauge* border;
  TQLNCheckBox* use_border;
};

// A dialog's parts and callbacks for tool_text_bind. Every handler does nothing while the
// guard is set; changed runs after each stored change (the dialog syncs its profile box and
// redraws).
struct rToolTextWiring {
  QWidget* owner;
  const bool* guard;
  cColorPopup* popup;
  int32_t colors;                                   // the colour buttons, bound by index
  std::function<rColorButton(int32_t index)> color;
  std::vector<cShadowGroup*> shadows;
  cShadowHeadings* headings;
  cNumberingPages* numbering;
  rToolTextControls text;
  std::function<void()> changed;
  std::function<void()> pasted;        // after "Paste Numbering": the shadows again
  std::function<void()> store_locale;  // the locale box's choice into the record
  std::function<void(QWidget* button, std::string* face, int32_t* size, uint8_t* attributes)> open_font;
};

// Wires the parts to the working record R, which must outlive them.
template <class R>
void tool_text_bind(const rToolTextWiring& wiring, R* working);
// The text page's values and the border check from the record (the caller holds the guard).
template <class R>
void tool_text_show(const rToolTextControls& controls, const R& record);

// The tabs as the user left them at the last closing: index[0] the tab, index[1 + t] tab
// t's page. Restored on showing, kept on hiding.
void tool_text_tabs_restore(QTabWidget* tabs, QTabWidget* const (&pages)[3], const int32_t (&index)[4]);
void tool_text_tabs_keep(const QTabWidget* tabs, QTabWidget* const (&pages)[3], int32_t (&index)[4]);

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
