/*
 * Shows and edits which origin an element uses, and its custom point. Three radio buttons carry
 * the kind as their button id, so the id from a click is the value stored. FormShow takes the
 * element from the page's entry and fills fields and options under the updating guard; without an
 * element it shows nothing and clicks are ignored. A click goes through KindClicked, which writes
 * the kind under the root's lock, shows it again and reports a change only if the kind is a
 * different one.
 */
#include "designer/pages/edit_obj_origin.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_place.h"
#include "elements/model/com_skins_words.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_origin_create(iPageHost& host) {
  return std::make_unique<TEditObjOrigin>(host);
}

namespace {

struct rOriginKindRow {
  const char* caption;
  const char* name;
};
// In eOriginKind order.
constexpr rOriginKindRow cnOriginKindRows[3] = {{"Default", "orgDefault"}, {"Spot", "orgSpot"}, {"Custom", "orgCustom"}};

}  // namespace

TEditObjOrigin::TEditObjOrigin(iPageHost& host) : TEditObjBase(host, PAGE_ORIGIN) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjOrigin");
  resize(286, 168);
  // Made in the order Tab runs: the options, then the fields of the group "Custom" opens.
  mKinds = new QButtonGroup(this);
  for (int32_t kind = 0; kind < 3; ++kind) {
    auto* option = new QRadioButton(QString::fromLatin1(cnOriginKindRows[kind].caption), this);
    option->setObjectName(cnOriginKindRows[kind].name);
    option->setGeometry(19, 8 + 24 * kind, 80, 20);
    mKinds->addButton(option, kind);
  }
  mPanelCustom = new QGroupBox(this);
  mPanelCustom->setObjectName("panelCustom");
  mPanelCustom->setGeometry(8, 64, 270, 97);
  mPanelCustom->hide();
  Anchors().Stretch(mPanelCustom);
  const rPageBoxField fields[] = {{PLACE_X, "x", "valX1", "okX1", 28, 26, 201},
                                  {PLACE_Y, "y", "valY1", "okY1", 28, 60, 201}};
  // The box is asked for when a field needs it, because mElement is null until FormShow finds one.
  for (const rPageBoxField& row : fields)
    AddBoxField(mPanelCustom, row, 12, [this] { return mElement ? &mElement->box : nullptr; });
  // "Custom" sits on the group's top edge, where its caption would be, over the frame.
  QRadioButton* custom = Option(ORIGIN_CUSTOM);
  custom->setBackgroundRole(QPalette::Window);
  custom->setAutoFillBackground(true);
  custom->raise();
  QObject::connect(mKinds, &QButtonGroup::idClicked, this, [this](int id) { KindClicked(uint8_t(id)); });
}

TEditObjOrigin::~TEditObjOrigin() = default;

QRadioButton* TEditObjOrigin::Option(uint8_t kind) const { return static_cast<QRadioButton*>(mKinds->button(kind)); }

void TEditObjOrigin::FormShow() {
  mElement = origin_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  for (const auto& field : ValueFields()) ShowValue(*field);
  ShowKind();
}

void TEditObjOrigin::ShowKind() {
  uint8_t kind = ORIGIN_DEFAULT;
  {
    cToolRootLock lock(Root());
    kind = mElement->kind;
  }
  mPanelCustom->setVisible(kind == ORIGIN_CUSTOM);
  // A kind outside the known ones checks "Default" but is not written back, so the element keeps
  // it until the user picks an option.
  Option(kind == ORIGIN_CUSTOM || kind == ORIGIN_SPOT ? kind : uint8_t(ORIGIN_DEFAULT))->setChecked(true);
}

void TEditObjOrigin::KindClicked(uint8_t kind) {
  if (Updating() || !mElement) return;
  uint8_t old = 0;
  {
    cToolRootLock lock(Root());
    // The old kind is kept to recognise a click on the option already chosen, which notifies
    // nobody.
    old = mElement->kind;
    mElement->kind = kind;
  }
  {
    cPageUpdating updating(UpdatingCount());
    ShowKind();
  }
  if (kind != old) NotifyChanged();
}
