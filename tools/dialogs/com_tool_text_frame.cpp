/*
 * Carries text and frame settings between dialog controls and a working record. tool_text_bind
 * installs handlers that write a control's value into the record and then run changed, while
 * tool_text_show fills the controls from the record. Filling a control can fire its handler, so
 * the caller sets the guard first and the guarded handlers return at once. cLocaleBox does the
 * same round trip for the locale, with the position in the combo box serving as the index into its
 * entry list.
 */
#include "tools/dialogs/com_tool_text_frame.h"

#include <QComboBox>
#include <QTabWidget>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "controls/widgets/qln_button.h"
#include "controls/widgets/qln_checkbox.h"
#include "controls/widgets/qln_color_button.h"
#include "platform/zef_platform_spin_gauge.h"
#include "tools/dialogs/com_color_popup.h"
#include "tools/dialogs/com_dialog_guard.h"
#include "tools/dialogs/com_numbering_pages.h"
#include "tools/dialogs/com_shadow_group.h"
#include "tools/dialogs/com_shadow_headings.h"
#include "tools/dialogs/com_tool_dialog_frame.h"

// The handlers capture copies of the callbacks and pointers, not the wiring, so the wiring itself
// may be a temporary. The guard and the working record are held by address and have to live as
// long as the controls.
template <class R>
void tool_text_bind(const rToolTextWiring& wiring, R* working) {
  const rToolTextWiring& g = wiring;
  const bool* guard = g.guard;
  const std::function<void()> changed = g.changed;
  g.popup->OnChanged = changed;
  for (int32_t i = 0; i < g.colors; ++i) {
    TQLNColorButton* button = g.color(i).button;
    // color(i) runs at the click, so the button's binding is looked up afresh each time.
    button->OnClick = [guard, popup = g.popup, color = g.color, i](TQLNColorButton*) {
      if (!*guard) popup->Open(color(i));
    };
    button->OnRClick = [guard, popup = g.popup, color = g.color, i](TQLNColorButton*) {
      if (!*guard) popup->RightClick(color(i));
    };
  }
  for (cShadowGroup* group : g.shadows) {
    group->OnChanged = changed;
    // The shadow is asked for at each click, since the group may have none; a null colour pointer
    // is then passed on.
    const auto binding = [group](TQLNColorButton* button) {
      return rColorButton{button, {group->Shadow() ? &group->Shadow()->shd_shclr : nullptr, nullptr}};
    };
    group->OnColorClick = [popup = g.popup, binding](TQLNColorButton* button) { popup->Open(binding(button)); };
    group->OnColorRClick = [popup = g.popup, binding](TQLNColorButton* button) { popup->Mixer(binding(button)); };
  }
  g.headings->OnChanged = changed;
  g.numbering->OnChanged = changed;
  g.numbering->OnPasted = g.pasted;
  g.numbering->OnFontClick = [working, open_font = g.open_font](QWidget* button) {
    rTNumbering& n = working->numbering;
    open_font(button, &n.txt_fface, &n.txt_fsize, &n.txt_fattr);
  };

  const rToolTextControls& c = g.text;
  c.font->OnClick = [guard, working, open_font = g.open_font](TQLNButton* button) {
    if (!*guard) open_font(button, &working->txt_fface, &working->txt_fsize, &working->txt_fattr);
  };
  // The member pointer lets one handler serve five fields: for c.padding it stores the clamped
  // value in working->txt_padng and then calls changed.
  const auto spin = [guard, working, changed](TSpinEditGauge* edit, double R::*field) {
    edit->OnChange = [guard, working, changed, field](TSpinEditGauge* sender) {
      if (*guard) return;
      working->*field = dialog_spin_clamped(sender);
      changed();
    };
  };
  spin(c.padding, &R::txt_padng);
  spin(c.spacing, &R::txt_spcng);
  spin(c.shift_x, &R::shift_x);
  spin(c.shift_y, &R::shift_y);
  spin(c.border, &R::shp_borsz);
  // A combo box reports index -1 when it is cleared, which is no alignment to store.
  QObject::connect(c.align, &QComboBox::currentIndexChanged, g.owner, [guard, working, changed](int index) {
    if (*guard || index < 0) return;
    working->txt_align = text_align_of_index(index);
    changed();
  });
  QObject::connect(c.locales, &QComboBox::currentIndexChanged, g.owner,
                   [guard, changed, store = g.store_locale](int index) {
                     if (*guard || index < 0) return;
                     store();
                     changed();
                   });
  const auto check = [guard, working, changed](TQLNCheckBox* box, bool R::*field) {
    box->OnClick = [guard, working, changed, field](TQLNCheckBox* sender) {
      if (*guard) return;
      working->*field = sender->Checked();
      changed();
    };
  };
  check(c.single, &R::txt_singl);
  check(c.use_border, &R::shp_usebo);
}

template <class R>
void tool_text_show(const rToolTextControls& c, const R& record) {
  c.padding->SetValue(record.txt_padng);
  c.align->setCurrentIndex(text_align_index(record.txt_align));
  c.spacing->SetValue(record.txt_spcng);
  c.shift_x->SetValue(record.shift_x);
  c.shift_y->SetValue(record.shift_y);
  c.single->SetChecked(record.txt_singl);
  c.use_border->SetChecked(record.shp_usebo);
}

// The template bodies exist only in this source file, so a further record type needs its own two
// instantiation lines or its callers fail to link.
template void tool_text_bind<rTAnnotAttr>(const rToolTextWiring&, rTAnnotAttr*);
template void tool_text_bind<rTTextAttr>(const rToolTextWiring&, rTTextAttr*);
template void tool_text_show<rTAnnotAttr>(const rToolTextControls&, const rTAnnotAttr&);
template void tool_text_show<rTTextAttr>(const rToolTextControls&, const rTTextAttr&);

// Slots are shifted by one for the pages: pages[2] takes index[3].
void tool_text_tabs_restore(QTabWidget* tabs, QTabWidget* const (&pages)[3], const int32_t (&index)[4]) {
  tabs->setCurrentIndex(index[0]);
  for (int32_t t = 0; t < 3; ++t) pages[t]->setCurrentIndex(index[t + 1]);
}

void tool_text_tabs_keep(const QTabWidget* tabs, QTabWidget* const (&pages)[3], int32_t (&index)[4]) {
  index[0] = tabs->currentIndex();
  for (int32_t t = 0; t < 3; ++t) index[t + 1] = pages[t]->currentIndex();
}

void cLocaleBox::Fill(std::string& language, std::string& country, std::string& variant, bool* guard) {
  // clear and addItem change the current index and so fire currentIndexChanged; without the guard
  // the bound handler would store passing choices into the record.
  cDialogGuard hold(guard);
  if (language.empty()) locale_default_to_system(language, country, variant);
  if (mEntries.empty()) mEntries = locale_box_entries();
  mBox->clear();
  for (const rLocaleChoice& entry : mEntries) mBox->addItem(QString::fromStdString(entry.caption));
  mBox->setCurrentIndex(locale_box_index(mEntries, language, country, variant));
  Store(language, country, variant);
}

void cLocaleBox::Store(std::string& language, std::string& country, std::string& variant) const {
  const int32_t index = mBox->currentIndex();
  // The index is -1 for an empty box, and mEntries must not be read with it.
  if (index < 0 || index >= int32_t(mEntries.size())) return;
  locale_box_store(mEntries[size_t(index)], language, country, variant);
}
