/*
 * Lets the user choose a vertical and a horizontal alignment with two sets of three radio buttons,
 * and writes the choice into two bytes of the draw entry. Two tables join a button to its caption,
 * object name and byte, and four free functions convert between byte and option without widgets.
 * FormShow borrows the entry's bytes, ShowChecks ticks the buttons from them, and Clicked stores a
 * byte, ticks again and reports a real change. Until FormShow has found an alignment entry, a
 * click does nothing.
 */
#include "designer/pages/edit_obj_tal.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_graphics_state.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_tal_create(iPageHost& host) { return std::make_unique<TEditObjTextAlign>(host); }

namespace {

// A row's index is also its button id and its option number, so the order of the rows must match
// the conversion functions below.
struct rAlignOption {
  const char* caption;
  const char* name;
  uint8_t value;
};
constexpr rAlignOption cnVerticalOptions[3] = {
    {"Top", "verTop", ALIGN_TOP}, {"Middle", "verCenter", ALIGN_CENTER}, {"Bottom", "verBottom", ALIGN_BOTTOM}};
constexpr rAlignOption cnHorizontalOptions[3] = {
    {"Left", "horLeft", ALIGN_LEFT}, {"Center", "horCenter", ALIGN_CENTER}, {"Right", "horRight", ALIGN_RIGHT}};

// The entry's bytes: horizontal first.
constexpr int32_t cnHorizontalByte = 0, cnVerticalByte = 1;

// The box shows the buttons, while the group, owned by the page, links them and their ids. The
// last one stands at y 24 + 48 = 72 and ends at 92, inside the box's height of 97.
QButtonGroup* option_group(QWidget* page, QGroupBox* box, const rAlignOption (&options)[3]) {
  auto* group = new QButtonGroup(page);
  for (int32_t i = 0; i < 3; ++i) {
    auto* option = new QRadioButton(QString::fromLatin1(options[i].caption), box);
    option->setObjectName(options[i].name);
    option->setGeometry(16, 24 + 24 * i, 80, 20);
    group->addButton(option, i);
  }
  return group;
}

}  // namespace

int32_t text_align_vertical_option(uint8_t align) {
  return align == ALIGN_TOP ? 0 : align == ALIGN_CENTER ? 1 : 2;
}

int32_t text_align_horizontal_option(uint8_t align) {
  return align == ALIGN_LEFT ? 0 : align == ALIGN_CENTER ? 1 : 2;
}

// An option outside 0 to 2, such as the -1 of an empty choice, takes the last row and gives
// ALIGN_BOTTOM.
uint8_t text_align_vertical_value(int32_t option) { return cnVerticalOptions[option < 0 || option > 2 ? 2 : option].value; }

uint8_t text_align_horizontal_value(int32_t option) {
  return cnHorizontalOptions[option < 0 || option > 2 ? 2 : option].value;
}

TEditObjTextAlign::TEditObjTextAlign(iPageHost& host) : TEditObjBase(host, PAGE_TEXT_ALIGN) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjTextAlign");
  resize(286, 115);
  mVerticalGroup = new QGroupBox(" Vertical ", this);
  mVerticalGroup->setObjectName("grVertical");
  mVerticalGroup->setGeometry(8, 8, 105, 97);
  mHorizontalGroup = new QGroupBox(" Horizontal ", this);
  mHorizontalGroup->setObjectName("grHorizontal");
  mHorizontalGroup->setGeometry(120, 8, 158, 97);
  Anchors().Stretch(mHorizontalGroup);
  mVertical = option_group(this, mVerticalGroup, cnVerticalOptions);
  mHorizontal = option_group(this, mHorizontalGroup, cnHorizontalOptions);
  // idClicked follows a click and not setChecked, so the ticks made by ShowChecks do not come back
  // as edits.
  QObject::connect(mVertical, &QButtonGroup::idClicked, this, [this](int id) { Clicked(true, id); });
  QObject::connect(mHorizontal, &QButtonGroup::idClicked, this, [this](int id) { Clicked(false, id); });
}

TEditObjTextAlign::~TEditObjTextAlign() = default;

QRadioButton* TEditObjTextAlign::Vertical(int32_t option) const {
  return static_cast<QRadioButton*>(mVertical->button(option));
}

QRadioButton* TEditObjTextAlign::Horizontal(int32_t option) const {
  return static_cast<QRadioButton*>(mHorizontal->button(option));
}

void TEditObjTextAlign::FormShow() {
  rDrawEntry* entry = Entry();
  mAlign = entry && entry->kind == DK_TEXT_ALIGN ? entry->value.keywords : nullptr;
  if (!mAlign) return;
  ShowChecks();
}

void TEditObjTextAlign::ShowChecks() {
  cPageUpdating updating(UpdatingCount());
  uint8_t horizontal = 0, vertical = 0;
  {
    cToolRootLock lock(Root());
    horizontal = mAlign[cnHorizontalByte];
    vertical = mAlign[cnVerticalByte];
  }
  Vertical(text_align_vertical_option(vertical))->setChecked(true);
  Horizontal(text_align_horizontal_option(horizontal))->setChecked(true);
}

void TEditObjTextAlign::Clicked(bool vertical, int32_t option) {
  if (Updating() || !mAlign) return;
  uint8_t& byte = mAlign[vertical ? cnVerticalByte : cnHorizontalByte];
  bool changed = false;
  {
    cToolRootLock lock(Root());
    const uint8_t value = vertical ? text_align_vertical_value(option) : text_align_horizontal_value(option);
    changed = byte != value;
    byte = value;
    // Runs with the lock held and locks again inside, so it relies on cToolRootLock nesting in one
    // thread.
    ShowChecks();
  }
  if (changed) NotifyChanged();
}
