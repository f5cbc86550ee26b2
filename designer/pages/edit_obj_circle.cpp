/*
 * Edits one circle element through value fields, two switches and a group of part options.
 * FormShow binds the page to the element of the current entry and fills the controls. After that
 * each click handler writes the element under the root's lock, refreshes the controls with the
 * updating count raised, and tells the designer last. The value fields find their values through
 * callbacks that read mElement at the time of the call, so the page can move from entry to entry.
 * Until FormShow finds a circle, mElement is null and the click handlers return at once.
 */
#include "designer/pages/edit_obj_circle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_shapes.h"
#include "framework/core/zef_base_text.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_circle_create(iPageHost& host) {
  return std::make_unique<TEditObjCircle>(host);
}

namespace {

// The radius lives in the box's width place. Left and width add up to the same right edge in each
// row: 24 + 223 and 48 + 199 both give 247, which the height radius field placed in the
// constructor matches too.
constexpr rPageBoxField cnCircleRows[] = {
    {PLACE_X, "x", "valX", "okX", 24, 8, 223},
    {PLACE_Y, "y", "valY", "okY", 24, 40, 223},
    {PLACE_ANGLE, "rotation", "valCR", "okCR", 48, 72, 199},
    {PLACE_WIDTH, "radius", "valR", "okR", 48, 104, 199},
};

// The index is the part kind as the element stores it and also the button's id, so the order of
// both arrays must not change.
constexpr const char* cnPartCaptions[3] = {"Arc", "Pie", "Chord"};
constexpr const char* cnPartNames[3] = {"partArc", "partPie", "partChord"};

QCheckBox* circle_switch_box(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y, int32_t width) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(name);
  box->setGeometry(x, y, width, 20);
  return box;
}

}  // namespace

TEditObjCircle::TEditObjCircle(iPageHost& host) : TEditObjBase(host, PAGE_CIRCLE) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjCircle");
  resize(286, 312);
  for (const rPageBoxField& row : cnCircleRows) {
    TPageValueField& field = AddBoxField(this, row, 2, [this] { return mElement ? &mElement->box : nullptr; });
    // Kept because EllipseClicked copies this field's text into an empty height radius.
    if (row.place == PLACE_WIDTH) mR = &field;
  }
  mIsEll = circle_switch_box(this, "Ellipse (height radius)", "isEll", 8, 136, 200);
  // The height radius is added apart from the table because its enabled state and colour follow
  // the ellipse switch.
  mRH = &AddValueField(this, "valRH", "okRH");
  mRH->Place(48, 158, 199);
  mRH->value = [this] { return mElement ? &mElement->box.Value(PLACE_HEIGHT) : nullptr; };
  Anchors().Stretch(*mRH);

  mPartPanel = new QGroupBox(this);
  mPartPanel->setObjectName("partPanel");
  mPartPanel->setGeometry(8, 197, 270, 108);
  mPartPanel->hide();
  Anchors().Stretch(mPartPanel);
  // The switch sits on the group's top edge, where its caption would be, over the frame.
  mUsePartial = circle_switch_box(this, "Partial Circle or Ellipse", "usePartial", 16, 190, 170);
  // The filled background hides the frame line behind the caption, and raise() keeps the switch
  // above the group. It is a child of the page, not of the group, so it stays in reach while the
  // group is hidden.
  mUsePartial->setBackgroundRole(QPalette::Window);
  mUsePartial->setAutoFillBackground(true);
  mUsePartial->raise();

  // The button group only gives exclusive choice and ids. The radio buttons are children of the
  // panel, so they hide and show with it.
  mPartKinds = new QButtonGroup(this);
  for (int32_t kind = 0; kind < 3; ++kind) {
    auto* option = new QRadioButton(QString::fromLatin1(cnPartCaptions[kind]), mPartPanel);
    option->setObjectName(cnPartNames[kind]);
    // Kinds 0, 1 and 2 land at 16, 96 and 176; the last ends at 246, inside the panel's 270.
    option->setGeometry(16 + 80 * kind, 15, 70, 20);
    mPartKinds->addButton(option, kind);
  }
  page_label(mPartPanel, "Starting Angle", 4, 38, 80, true);
  mStart = &AddValueField(mPartPanel, "valStart", "okStart");
  mStart->Place(88, 38, 141);
  // Null until the element has a start, which is why ShowPartialState creates the angles before it
  // shows these fields.
  mStart->value = [this] { return mElement && mElement->HasStart() ? &mElement->StartValue() : nullptr; };
  Anchors().Stretch(*mStart);
  page_label(mPartPanel, "Ending Angle", 4, 68, 80, true);
  mSweep = &AddValueField(mPartPanel, "valSweep", "okSweep");
  mSweep->Place(88, 68, 141);
  mSweep->value = [this] { return mElement && mElement->HasSweep() ? &mElement->SweepValue() : nullptr; };
  Anchors().Stretch(*mSweep);

  // Qt emits clicked for a user's click but not for setChecked, so filling the switches in
  // FormShow does not run these handlers.
  QObject::connect(mIsEll, &QCheckBox::clicked, this, [this] { EllipseClicked(); });
  QObject::connect(mUsePartial, &QCheckBox::clicked, this, [this] { PartialClicked(); });
  // clicked, not toggled: the kind already chosen clicked again still tells the designer.
  QObject::connect(mPartKinds, &QButtonGroup::idClicked, this, [this](int id) { PartKindClicked(uint8_t(id)); });
  // Tab runs down the page in the order the controls were made: the switch before the
  // group it opens.
}

TEditObjCircle::~TEditObjCircle() = default;

QRadioButton* TEditObjCircle::PartOption(uint8_t kind) const {
  return static_cast<QRadioButton*>(mPartKinds->button(kind));
}

void TEditObjCircle::FormShow() {
  mElement = circle_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  // These names must match the ones in cnCircleRows, since the fields are looked up by them.
  for (const char* name : {"valX", "valY", "valR", "valCR"}) ShowValue(*ValueField(name));
  {
    cToolRootLock lock(Root());
    std::string text;
    // The height radius goes in as plain text here; its colour comes from ShowHeightRadiusState,
    // because it is gray for a circle whatever the value says.
    mElement->box.Value(PLACE_HEIGHT).AsText(text);
    mRH->ShowText(text);
    mIsEll->setChecked(mElement->ellipse != 0);
    mUsePartial->setChecked(mElement->partial != 0);
  }
  ShowHeightRadiusState();
  ShowPartialState();
}

void TEditObjCircle::ShowHeightRadiusState() {
  // EllipseClicked calls this while it already holds the root's lock, so the lock has to allow
  // nesting.
  cToolRootLock lock(Root());
  const bool ellipse = mElement->ellipse != 0;
  mRH->Edit()->setEnabled(ellipse);
  mRH->SetColor(ellipse ? value_indicator_color(mElement->box.Value(PLACE_HEIGHT), false, nullptr) : CLR_GRAY);
}

void TEditObjCircle::CheckPartKind() {
  const uint8_t kind = mElement->partial_kind;
  // Any other kind leaves the options as they are.
  if (kind > 2) return;
  mPartKinds->button(kind)->setChecked(true);
}

void TEditObjCircle::ShowPartialState() {
  if (!mElement->partial) {
    // Only the group is hidden. The element keeps its angles, so switching the part on again
    // brings back the former ones.
    mPartPanel->hide();
    return;
  }
  mPartPanel->show();
  {
    cToolRootLock lock(Root());
    CheckPartKind();
    // Made on show, unreported: a partial circle without them draws from 0 to 0.
    if (!mElement->HasStart()) mElement->SetStart("0", Root(), List());
    if (!mElement->HasSweep()) mElement->SetSweep("90", Root(), List());
  }
  // Shown after the block above, when both angles are sure to have been asked for and the fields'
  // callbacks have something to return.
  ShowValue(*mStart);
  ShowValue(*mSweep);
}

void TEditObjCircle::EllipseClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->ellipse = mIsEll->isChecked() ? 1 : 0;
    // An ellipse starts as the circle it was.
    if (trim_right(mRH->Text()).empty()) mElement->box.Set(PLACE_HEIGHT, mR->Text(), Root(), List());
  }
  {
    cPageUpdating updating(UpdatingCount());
    cToolRootLock lock(Root());
    std::string text;
    // Read back from the element, so a radius copied just above appears in the field.
    mElement->box.Value(PLACE_HEIGHT).AsText(text);
    mRH->ShowText(text);
    ShowHeightRadiusState();
  }
  NotifyChanged();
  if (!mElement->ellipse) return;
  // Only an ellipse gets here, as the field is disabled otherwise. With the text selected, typing
  // replaces the copied radius.
  mRH->Edit()->selectAll();
  mRH->Edit()->setFocus(Qt::OtherFocusReason);
}

void TEditObjCircle::PartialClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->partial = mUsePartial->isChecked() ? 1 : 0;
  }
  {
    cPageUpdating updating(UpdatingCount());
    ShowPartialState();
  }
  NotifyChanged();
}

void TEditObjCircle::PartKindClicked(uint8_t kind) {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->partial_kind = kind;
  }
  {
    cPageUpdating updating(UpdatingCount());
    CheckPartKind();
  }
  NotifyChanged();
}

void TEditObjCircle::DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries*, rDrawEntry*) {
  if (!mElement || !Root()) return;
  cToolRootLock lock(Root());
  // Made after the lock and so destroyed before it: the root draws circles as paths only while
  // this thread holds the lock.
  cCirclesAsPaths as_paths(Root());
  DrawElementOutline(mElement, surface, font);
}
