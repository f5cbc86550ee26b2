/*
 * Keeps a spin edit and a slider in step with one number that lives in the bound tool attribute.
 * Both pages work alike: a control's change goes to Take, which finds the slot, writes it under
 * the root's lock, refreshes both controls and then notifies. The slot is looked up on each use
 * and is null when the attribute does not fit the page. mUpdating stops the refresh from being
 * taken for input by the user, which matters because the slider is coarser or shorter in range
 * than the spin edit.
 */
#include "tools/editors/edit_attr_value.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "elements/kinds/com_skins_merge.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_text.h"

namespace {

// The page's rows: the caption, then the spin edit beside the slider, which stretches.
QGridLayout* value_rows(QWidget* page, QLabel* caption, QWidget* edit, QSlider* slider) {
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->addWidget(caption, 0, 0, 1, 2);
  grid->addWidget(edit, 1, 0);
  grid->addWidget(slider, 1, 1);
  grid->setColumnStretch(1, 1);
  // The empty third row takes the spare height, which keeps the controls at the top of a taller
  // pane.
  grid->setRowStretch(2, 1);
  return grid;
}

// A slider's position for a value, held to its range (also for values no int holds).
int slider_position(double value, const QSlider* slider) {
  // NaN and both infinities go to the minimum, as clamping can't order a NaN.
  if (!std::isfinite(value)) value = slider->minimum();
  // Clamped as a double before the cast, since converting a double outside int's range is
  // undefined. On a 0..99 slider 12.75 gives 12 and 250 gives 99.
  return int(std::clamp(std::trunc(value), double(slider->minimum()), double(slider->maximum())));
}

// A handler's end: the slot takes the value under the root's lock when it changed, the
// controls show it again, and a change is reported.
template <class Page, class T>
void take_value(Page& page, T* slot, T value, bool changed) {
  // The lock ends with this block, so neither the refresh nor the handler runs under it.
  if (changed) {
    cToolRootLock hold(page.mRoot);
    *slot = value;
  }
  // Runs for an unchanged value too, so the controls return to what the slot holds.
  page.ShowValue();
  if (changed) page.NotifyChange();
}

}  // namespace

// ---- the value page ----

TEditAttrValue::TEditAttrValue(QWidget* parent) : QWidget(parent) {
  setObjectName("EditAttrValue");
  resize(286, 61);
  mCaption = new QLabel("Value", this);
  mCaption->setObjectName("lbCapt");
  mEdit = new QDoubleSpinBox(this);
  mEdit->setObjectName("valEdit");
  mEdit->setFixedWidth(65);
  mEdit->setDecimals(2);
  mEdit->setSingleStep(0.5);
  mSlider = new QSlider(Qt::Horizontal, this);
  mSlider->setObjectName("valSlider");
  mSlider->setTickPosition(QSlider::TicksBelow);
  mSlider->setTickInterval(5);
  mSlider->setRange(0, 99);
  value_rows(this, mCaption, mEdit, mSlider);
  connect(mEdit, &QDoubleSpinBox::valueChanged, this, [this](double v) { EditChange(v); });
  connect(mSlider, &QSlider::valueChanged, this, [this](int v) { SliderChange(v); });
  mUpdating = false;
}

// The attribute's kind and the entry's kind must agree before the entry's number is handed out; a
// pen width attribute on another kind of entry gives null.
double* TEditAttrValue::ValueSlot() const {
  if (!mAttr || !mAttr->mEntry) return nullptr;
  rDrawEntry* entry = mAttr->mEntry;
  const bool fits = (mAttr->mKind == ATTR_PENWIDTH && entry->kind == DK_PEN_WIDTH) ||
                    (mAttr->mKind == ATTR_TEXTSPACING && entry->kind == DK_TEXT_SPACING);
  return fits ? &entry->value.number : nullptr;
}

void TEditAttrValue::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowValue();
}

void TEditAttrValue::ShowValue() {
  const double* slot = ValueSlot();
  for (QWidget* part : {static_cast<QWidget*>(mCaption), static_cast<QWidget*>(mEdit), static_cast<QWidget*>(mSlider)})
    part->setVisible(slot != nullptr);
  if (!slot) {
    mUpdating = false;
    return;
  }
  // Set before the ranges, because narrowing a range can move a control's value and raise its
  // change signal.
  mUpdating = true;
  const bool width = mAttr->mKind == ATTR_PENWIDTH;
  mCaption->setText(width ? "Width (px)" : "Spacing (px)");
  // The range goes before the value: a pen width of 500 set while the spacing range 0..99 still
  // held would be cut to 99.
  mEdit->setRange(0, width ? 999 : 99);
  mSlider->setRange(0, 99);
  mEdit->setValue(std::isfinite(*slot) ? *slot : 0);
  mSlider->setValue(slider_position(*slot, mSlider));
  mUpdating = false;
}

void TEditAttrValue::EditChange(double value) { Take(value); }

void TEditAttrValue::SliderChange(int value) { Take(value); }

// Typing 12.5 stores 12.5 and the refresh moves the slider to 12. The slider's own signal comes
// back here and stops at mUpdating; otherwise it would overwrite 12.5 with 12.
void TEditAttrValue::Take(double value) {
  if (mUpdating) return;
  double* slot = ValueSlot();
  if (slot) take_value(*this, slot, value, !float_equal(*slot, value));
}

// ---- the zoom page ----

TEditAttrZoom::TEditAttrZoom(QWidget* parent) : QWidget(parent) {
  setObjectName("EditAttrZoom");
  resize(286, 60);
  auto* caption = new QLabel("Value", this);
  mEdit = new QSpinBox(this);
  mEdit->setObjectName("valEdit");
  mEdit->setRange(100, 2000);
  mEdit->setSuffix(" %");
  mEdit->setValue(100);
  mSlider = new QSlider(Qt::Horizontal, this);
  mSlider->setObjectName("valSlider");
  mSlider->setTickPosition(QSlider::TicksBelow);
  mSlider->setTickInterval(15);
  // The slider ends at 500 while the edit reaches 2000, so a zoom of 800 shows as 800 beside a
  // slider at its right end.
  mSlider->setRange(100, 500);
  mSlider->setValue(100);
  value_rows(this, caption, mEdit, mSlider);
  connect(mEdit, &QSpinBox::valueChanged, this, [this](int v) { EditChange(v); });
  connect(mSlider, &QSlider::valueChanged, this, [this](int v) { SliderChange(v); });
  mUpdating = false;
}

int32_t* TEditAttrZoom::ZoomSlot() const {
  if (!mAttr || mAttr->mKind != ATTR_MG_ZOOM || !mAttr->mEntry || mAttr->mEntry->kind != DK_LENS_MERGE) return nullptr;
  // The cast gives null for an element of another class, and the page then has no slot.
  auto* lens = dynamic_cast<rObjShapeMerge*>(mAttr->mEntry->Element());
  return lens ? &lens->dzoom : nullptr;
}

void TEditAttrZoom::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowValue();
}

void TEditAttrZoom::ShowValue() {
  const int32_t* slot = ZoomSlot();
  // Without a slot the controls stay visible and keep their last values, unlike on the value page.
  if (!slot) return;
  mUpdating = true;
  // A stored zoom of 50 shows as 100; the guard keeps that held value from being written back.
  mEdit->setValue(*slot);
  mSlider->setValue(slider_position(*slot, mSlider));
  mUpdating = false;
}

void TEditAttrZoom::EditChange(int value) { Take(value); }

void TEditAttrZoom::SliderChange(int value) { Take(value); }

void TEditAttrZoom::Take(int32_t value) {
  if (mUpdating) return;
  int32_t* slot = ZoomSlot();
  if (slot) take_value(*this, slot, value, *slot != value);
}
