/*
 * Edits the pointer, shape point, widenings, curving and midpoint of one object, hiding the last
 * three for the routing role. The constructor builds the controls once; FormShow then binds them
 * to the selected element, whose fields the value rows look up at the time of use. The midpoint
 * takes its own path: the spin edit and the slider both go through ShowMidpoint, which keeps the
 * value in mShown, and the delayed slot later writes mShown to the element. The updating count
 * tells values set by the page from those set by the user, so it must be held wherever the
 * controls are filled.
 */
#include "designer/pages/edit_object_router.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_base_text.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_object_router_create(iPageHost& host) {
  return std::make_unique<TEditObjectRouter>(host);
}

namespace {

constexpr rPageBoxField cnRouterBoxRows[] = {
    {PLACE_X, "pointer x", "valX1", "okX1", 114, 8, 133},
    {PLACE_Y, "pointer y", "valY1", "okY1", 114, 40, 133},
    {PLACE_WIDTH, "shape x", "valX2", "okX2", 114, 72, 133},
    {PLACE_HEIGHT, "shape y", "valY2", "okY2", 114, 104, 133},
};
constexpr rPageBoxField cnCurveRow = {PLACE_ANGLE, "router curving +/-", "valCurve", "okCurve", 114, 200, 133};

double midpoint_held(double midpoint) { return std::isfinite(midpoint) ? std::clamp(midpoint, 0.0, 1.0) : 0.0; }

}  // namespace

TEditObjectRouter::TEditObjectRouter(iPageHost& host)
    : TEditObjectPage(host, PAGE_OBJECT_ROUTER, {ROLE_ROUTER, ROLE_ROUTING}) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjectRouter");
  resize(286, 263);

  for (const rPageBoxField& row : cnRouterBoxRows) AddObjectBoxField(this, row, 2, false);
  QLabel* label = nullptr;
  const char* names[2][3] = {{"left widening", "valLeft", "okLeft"}, {"right widening", "valRight", "okRight"}};
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t y = 136 + 32 * i;
    label = page_label(this, names[i][0], 2, y, 110);
    TPageValueField& field = AddValueField(this, names[i][1], names[i][2]);
    field.Place(114, y, 133);
    Anchors().Stretch(field);
    const bool left = i == 0;
    // Looked up at the time of the call, since the element changes with the selection; a widening
    // that was not set gives null until FormShow stores its "0".
    field.value = [this, left]() -> rAValue* {
      if (!Element()) return nullptr;
      return (left ? Element()->length : Element()->space).get();
    };
    mRouterOnly.insert(mRouterOnly.end(), {label, field.Edit(), field.Button()});
  }
  TPageValueField& curve = AddObjectBoxField(this, cnCurveRow, 2, false, &label);
  mRouterOnly.insert(mRouterOnly.end(), {label, curve.Edit(), curve.Button()});

  label = page_label(this, "midpoint", 2, 232, 60);
  mMP = new QDoubleSpinBox(this);
  mMP->setObjectName("valMP");
  mMP->setDecimals(3);
  mMP->setSingleStep(0.05);
  mMP->setRange(0, 1);
  // A typed number counts once committed: Enter writes it at once, leaving it after the pause.
  mMP->setKeyboardTracking(false);
  mMP->setGeometry(64, 232, 70, mMP->sizeHint().height());
  mMP->installEventFilter(this);
  mTrack = new QSlider(Qt::Horizontal, this);
  mTrack->setObjectName("trackMP");
  mTrack->setRange(0, 100);
  mTrack->setTickInterval(5);
  mTrack->setTickPosition(QSlider::TicksBothSides);
  mTrack->setGeometry(140, 228, 139, 30);
  Anchors().Stretch(mTrack);
  mRouterOnly.insert(mRouterOnly.end(), {label, mMP, mTrack});

  mSlot = Delayed().AddSlot([this] { return ApplyMidpoint(); });
  QObject::connect(mMP, &QDoubleSpinBox::valueChanged, this, [this] { SpinChanged(); });
  QObject::connect(mTrack, &QSlider::valueChanged, this, [this](int position) { SliderChanged(position); });
}

TEditObjectRouter::~TEditObjectRouter() = default;

void TEditObjectRouter::FormShow() {
  rObject* element = TakeElement();
  if (!element) return;
  cPageUpdating updating(UpdatingCount());
  const bool router = Entry()->role == ROLE_ROUTER;
  double midpoint = 0;
  {
    cToolRootLock lock(Root());
    for (ePlace place : {PLACE_WIDTH, PLACE_HEIGHT}) {
      std::string text;
      element->box.Value(place).AsText(text);
      if (text.empty()) element->box.Set(place, "0", Root(), List());
    }
    if (router) {
      if (!element->length) element->SetLength("0", Root(), List());
      if (!element->space) element->SetSpace("0", Root(), List());
      std::string text;
      element->box.Value(PLACE_ANGLE).AsText(text);
      if (text.empty()) element->box.Set(PLACE_ANGLE, "0", Root(), List());
    }
    midpoint = element->scx;
  }
  // Visibility is set before the loop over the fields, because that loop uses isVisibleTo to skip
  // the hidden rows. It asks relative to the page, so it also works while the page itself is not
  // on screen.
  for (QWidget* control : mRouterOnly) control->setVisible(router);
  for (const auto& field : ValueFields())
    if (router || field->Edit()->isVisibleTo(this)) ShowValue(*field);
  if (router) ShowMidpoint(midpoint);
}

// Setting either control emits valueChanged; the updating count makes SpinChanged and
// SliderChanged ignore it, so the two cannot drive each other in a loop. The 1e-9 guards the
// truncation against binary rounding: 0.29 * 100 comes out just below 29 and would otherwise put
// the slider at 28.
void TEditObjectRouter::ShowMidpoint(double midpoint) {
  cPageUpdating updating(UpdatingCount());
  mShown = midpoint_held(midpoint);
  mMP->setValue(mShown);
  // Truncated, as the slider shows it: 0.999 is 99.
  mTrack->setValue(int32_t(mShown * 100 + 1e-9));
}

void TEditObjectRouter::SpinChanged() {
  if (Updating() || !Element()) return;
  ShowMidpoint(mMP->value());
  Delayed().Changed(mSlot);
}

// Position 37 gives 0.37, so moving the slider drops a finer part typed before, such as the last
// digit of 0.375.
void TEditObjectRouter::SliderChanged(int position) {
  if (Updating() || !Element()) return;
  ShowMidpoint(position / 100.0);
  Delayed().Changed(mSlot);
}

bool TEditObjectRouter::ApplyMidpoint() {
  if (!Element()) return false;
  // Runs under the root's lock (the delayed apply's runner); told only when it changed.
  const double before = Element()->scx;
  Element()->scx = mShown;
  return !float_equal(before, mShown);
}

bool TEditObjectRouter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mMP && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The typed number first becomes the spin edit's value, then it is written at once.
      mMP->interpretText();
      // interpretText reports only a changed value, so the midpoint is taken again here and Enter
      // on an unchanged number still applies what is shown.
      if (!Updating() && Element()) {
        ShowMidpoint(mMP->value());
        Delayed().ApplyNow(mSlot);
      }
      // The key is consumed here, so neither the spin edit nor the widgets above it handle Enter a
      // second time.
      return true;
    }
  }
  return TEditObjectPage::eventFilter(watched, event);
}
