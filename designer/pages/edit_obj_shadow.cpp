/*
 * Shows a shadow definition and writes the user's choices straight into the element, under the
 * tool root's lock where the handlers write it themselves. Showing an entry resolves its element
 * once, and the handlers and number rows then work through that pointer and do nothing while it is
 * null. The radio and blur handlers store the value, set the controls again from the element and
 * then notify. The two number rows reach the element through callbacks that look the pointer up at
 * each call, so one set of rows serves whichever element is shown.
 */
#include "designer/pages/edit_obj_shadow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSlider>

#include <span>

#include "designer/pages/edit_obj_number.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_shadow.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_graphics_state.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_shadow_create(iPageHost& host) {
  return std::make_unique<TEditObjShadow>(host);
}

namespace {

// The slider covers the lower part of the range: 250 can be typed, though the slider ends at 100.
constexpr rPageNumberKind cnOffset{.maximum = 999, .step = 0.5, .decimals = 2, .slider_maximum = 100};
constexpr rPageNumberKind cnBlur{.maximum = 99, .step = 0.1, .decimals = 2, .slider_maximum = 99};

struct rShadowOptionRow {
  uint8_t value;
  const char* caption;
  const char* name;
  int32_t x, y, width;
};
// Positions are relative to the group box, and the value doubles as the button id.
constexpr rShadowOptionRow cnKindRows[] = {{SHADOW_DROP, "Drop", "kindDrop", 16, 24, 80},
                                           {SHADOW_ZOOM, "Zoom", "kindZoom", 16, 48, 80}};
constexpr rShadowOptionRow cnTrackRows[] = {{SHADOW_NW, "NW", "trackNW", 16, 24, 46},
                                            {SHADOW_NE, "NE", "trackNE", 64, 24, 46},
                                            {SHADOW_SW, "SW", "trackSW", 16, 48, 46},
                                            {SHADOW_SE, "SE", "trackSE", 64, 48, 46}};

// The page owns the box and the button group, and the box owns the buttons. The ids are the
// element's own constants, so a click delivers the number to store without a lookup.
QButtonGroup* shadow_option_group(QWidget* page, const char* caption, QRect place, std::span<const rShadowOptionRow> rows) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), page);
  box->setGeometry(place);
  auto* group = new QButtonGroup(page);
  for (const rShadowOptionRow& row : rows) {
    auto* option = new QRadioButton(QString::fromLatin1(row.caption), box);
    option->setObjectName(QString::fromLatin1(row.name));
    option->setGeometry(row.x, row.y, row.width, 20);
    group->addButton(option, row.value);
  }
  return group;
}

// Null for a missing entry, for another kind, and for an entry whose element is absent or of
// another type.
rObjShadow* shadow_of_entry(const rDrawEntry* entry) {
  return entry && entry->kind == DK_SHADOW ? dynamic_cast<rObjShadow*>(entry->Element()) : nullptr;
}

}  // namespace

TEditObjShadow::TEditObjShadow(iPageHost& host) : TEditObjBase(host, PAGE_SHADOW) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjShadow");
  resize(286, 256);
  page_label(this, "Name", 8, 9, 38);
  mName = &AddNameField(this, "valName");
  mName->Edit()->setGeometry(48, 8, 231, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());
  mKinds = shadow_option_group(this, " Type ", QRect(8, 40, 105, 81), cnKindRows);
  mTracks = shadow_option_group(this, " Direction ", QRect(120, 40, 158, 81), cnTrackRows);
  // The helper returns the button group and not the box, so the box is reached as the parent of
  // one of its buttons.
  Anchors().Stretch(mTracks->button(SHADOW_NW)->parentWidget());

  page_label(this, "Offset", 16, 132, 42, true);
  mOffset = new TPageNumberRow(this, Delayed(), UpdatingCount(), cnOffset, "ofsInput", "ofsSlider");
  mOffset->Place(61, 132, 65, 130, 131, 142);
  Anchors().Stretch(mOffset->Slider());
  // With no element the row reads 0 and storing does nothing, so a late call after the page has
  // moved to another kind of entry is harmless to it.
  mOffset->stored = [this] { return mElement ? mElement->distance : 0.0; };
  mOffset->store = [this](double number) {
    if (mElement) mElement->distance = number;
  };
  mOffset->root = [this] { return Root(); };

  mFromFill = new QCheckBox("Generate Shadow From Fill", this);
  mFromFill->setObjectName("shFF");
  mFromFill->setGeometry(24, 160, 250, 20);

  mPanelBlur = new QGroupBox(this);
  mPanelBlur->setObjectName("panelBlur");
  mPanelBlur->setGeometry(8, 192, 270, 57);
  // Hidden until an element with blur is shown. The switch made next is a child of the page and
  // not of this panel, so it stays visible and clickable while the panel is hidden.
  mPanelBlur->hide();
  Anchors().Stretch(mPanelBlur);
  // The switch sits on the panel's top edge, where its caption would be, over the frame.
  mUseBlur = new QCheckBox("Blur", this);
  mUseBlur->setObjectName("useBlur");
  mUseBlur->setGeometry(16, 184, 52, 18);
  mUseBlur->setBackgroundRole(QPalette::Window);
  // The filled background covers the panel's frame behind the caption: the switch spans y 184 to
  // 202 and the frame starts at 192.
  mUseBlur->setAutoFillBackground(true);
  mUseBlur->raise();
  page_label(mPanelBlur, "Radius", 8, 19, 42, true);
  mBlur = new TPageNumberRow(mPanelBlur, Delayed(), UpdatingCount(), cnBlur, "blurInput", "blurSlider");
  mBlur->Place(53, 19, 65, 122, 18, 142);
  Anchors().Stretch(mBlur->Slider());
  mBlur->stored = [this] { return mElement ? mElement->blur : 0.0; };
  mBlur->store = [this](double number) {
    if (mElement) mElement->blur = number;
  };
  mBlur->root = [this] { return Root(); };

  // clicked, not toggled: a choice clicked again is the user's too.
  QObject::connect(mKinds, &QButtonGroup::idClicked, this, [this](int id) { KindClicked(uint8_t(id)); });
  QObject::connect(mTracks, &QButtonGroup::idClicked, this, [this](int id) { TrackClicked(uint8_t(id)); });
  QObject::connect(mFromFill, &QCheckBox::clicked, this, [this] { FromFillClicked(); });
  QObject::connect(mUseBlur, &QCheckBox::clicked, this, [this] { UseBlurClicked(); });
  // Tab runs down the page: the switch before the row it opens.
  setTabOrder(mFromFill, mUseBlur);
  setTabOrder(mUseBlur, mBlur->Spin());
}

TEditObjShadow::~TEditObjShadow() = default;

// An id without a button gives null, so callers have to pass drop or zoom; ShowChoices maps other
// stored modes first.
QRadioButton* TEditObjShadow::Kind(uint8_t mode) const { return static_cast<QRadioButton*>(mKinds->button(mode)); }

QRadioButton* TEditObjShadow::Track(uint8_t direction) const {
  return static_cast<QRadioButton*>(mTracks->button(direction));
}

// The pointer is replaced before anything else, so an entry that is no shadow leaves it null and
// the handlers inert, while the controls keep their last look.
void TEditObjShadow::FormShow() {
  mElement = shadow_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  mName->ShowText(Entry()->name);
  ShowChoices();
  mOffset->Show();
  mBlur->Show();
}

// Needs a non-null element. It only reads it: values without a button are mapped for display and
// stay stored as they are.
void TEditObjShadow::ShowChoices() {
  cPageUpdating updating(UpdatingCount());
  cToolRootLock lock(Root());
  Kind(mElement->mode == SHADOW_DROP ? SHADOW_DROP : SHADOW_ZOOM)->setChecked(true);
  // Directions up to SW have their own button and everything above shows as SE. With SW at 2 and
  // SE at 3, a stored 2 ticks SW, while 3 and 5 both tick SE.
  Track(mElement->direction <= SHADOW_SW ? mElement->direction : uint8_t(SHADOW_SE))->setChecked(true);
  mFromFill->setChecked(mElement->from_fill != 0);
  mUseBlur->setChecked(mElement->effect == SHADOW_BLUR);
  mPanelBlur->setVisible(mElement->effect == SHADOW_BLUR);
}

// The comparison comes before the write and uses the stored mode, not the ticked button. A stored
// 0 shows as Zoom, so clicking Zoom still counts as a change and notifies; a second click finds
// the value equal and stays silent.
void TEditObjShadow::KindClicked(uint8_t mode) {
  if (Updating() || !mElement) return;
  bool changed = false;
  {
    cToolRootLock lock(Root());
    changed = mElement->mode != mode;
    mElement->mode = mode;
  }
  ShowChoices();
  if (changed) NotifyChanged();
}

// Works like KindClicked: a stored direction that merely shows as SE is replaced and reported once
// SE is clicked.
void TEditObjShadow::TrackClicked(uint8_t direction) {
  if (Updating() || !mElement) return;
  bool changed = false;
  {
    cToolRootLock lock(Root());
    changed = mElement->direction != direction;
    mElement->direction = direction;
  }
  ShowChoices();
  if (changed) NotifyChanged();
}

void TEditObjShadow::FromFillClicked() {
  if (Updating() || !mElement) return;
  // The write is handed to ChangeElement as a function, where the other handlers lock and notify
  // themselves. It returns true on every click.
  ChangeElement([&] {
    mElement->from_fill = mFromFill->isChecked() ? 1 : 0;
    return true;
  });
}

void TEditObjShadow::UseBlurClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    // Any effect other than blur or solid is replaced by one of the two here. The radius is not
    // touched.
    mElement->effect = mUseBlur->isChecked() ? SHADOW_BLUR : SHADOW_SOLID;
  }
  // Called after the lock's scope has ended, and it shows or hides the radius panel to match the
  // new effect.
  ShowChoices();
  // The radius the element kept while the blur was off.
  mBlur->Show();
  NotifyChanged();
}
