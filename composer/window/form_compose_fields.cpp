// TFormCompose: the "Image" and "Object" pages of the editing panel, the dimensions label,
// their fill from the shown entry and their handlers; "Crop Image" and "Reset Selection".
// The rules are com_object_fields.h's; this file moves values between them and the spin
// fields and asks the canvas for what each change needs.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/model/com_capture.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_object_commands.h"
#include "composer/commands/com_object_fields.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "platform/zef_platform_qt.h"
#include "platform/zef_platform_spin_gauge.h"

namespace {

// A rebuild with the magnifiers sampled again, and the plain re-render.
constexpr uint8_t cnFieldRebuildBits = 0x0A;
// Milliseconds handed to RequestRelayout and RequestUpdate after a field edit. The reflection
// check boxes go through ObjectChanged instead and do not use it.
constexpr int32_t cnFieldDelayMs = 100;

}  // namespace

// The pointers stay null until BuildObjectPages creates the widgets, so the routines below test
// one of them to learn whether the pages exist. The widgets belong to their Qt parents; deleting
// this struct does not delete them.
struct TFormCompose::rObjectFields {
  TSpinEditGauge *imgCX = nullptr, *imgCY = nullptr, *imgCW = nullptr, *imgCH = nullptr;
  TSpinEditGauge *imgRfGap = nullptr, *imgRfSpan = nullptr, *imgTransp = nullptr;
  QCheckBox *imgRfUse = nullptr, *imgRfOwn = nullptr, *imgRfInd = nullptr, *imgTrUse = nullptr;
  // The captions of the "Image" page that UpdateImagePanel enables and disables together with the
  // fields.
  std::vector<QWidget*> image_labels;
  // These four serve several kinds of entry. Besides position and size, X and Y can show the start
  // of a line, and W and H its end or the shift of an annotation's pointer.
  TSpinEditGauge *objX = nullptr, *objY = nullptr, *objW = nullptr, *objH = nullptr;
  TSpinEditGauge *objSX = nullptr, *objSY = nullptr, *objRot = nullptr;
  QCheckBox* objIRot = nullptr;
  // Kept as members because UpdateGeometryPanel enables them one by one and changes the captions
  // of objLW and objLH to suit the entry.
  QLabel *objLX = nullptr, *objLY = nullptr, *objLW = nullptr, *objLH = nullptr, *objLSX = nullptr,
         *objLSY = nullptr;
  QGroupBox* objRotate = nullptr;
};

// Defined here, where the struct is complete; elsewhere its forward declaration is enough to hold
// the pointer.
void TFormCompose::rObjectFieldsFree::operator()(rObjectFields* fields) const { delete fields; }

namespace {

TSpinEditGauge* field_spin(QWidget* parent, const char* name, double minimum, double maximum, int32_t decimals,
                           double step) {
  auto* spin = new TSpinEditGauge(parent);
  spin->setObjectName(name);
  // The inner edit gets a name of its own, derived from the field's: "objX" holds "objXEdit".
  spin->Edit()->setObjectName(QString::fromLatin1(name) + "Edit");
  spin->SetRange(minimum, maximum);
  spin->SetDecimals(decimals);
  spin->SetStep(step);
  spin->SetGaugeHeight(3);
  spin->SetGaugeColors(0xFFB4C8EBu, 0xFF3C64B4u);
  // A range about 0 fills from 0 to either side.
  if (minimum < 0 && maximum > 0) spin->SetGaugeRange(minimum, maximum, 0);
  // The gauge lays its edit out itself: it asks for the edit's height and the bar's.
  spin->setMinimumSize(64, spin->Edit()->sizeHint().height() + 3);
  return spin;
}

QCheckBox* field_box(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(qstring_from_text(caption), parent);
  box->setObjectName(name);
  return box;
}

// Written first as 9999 and then as the value, so the edit always shows the new text.
void show_value(TSpinEditGauge* spin, double value) {
  // The callers hold mUpdating raised around this, so neither of the two writes is handled as an
  // edit by the user.
  spin->SetValue(9999);
  spin->SetValue(value);
}

// Clears the text of the inner edit without setting a value, so a field that does not apply shows
// no number.
void show_empty(TSpinEditGauge* spin) { spin->Edit()->clear(); }

}  // namespace

// Creates the widgets of both pages, connects them and fills them from the current selection. The
// handlers are connected last, when every field they compare their sender with exists.
void TFormCompose::BuildObjectPages() {
  mFields.reset(new rObjectFields());
  rObjectFields& f = *mFields;
  // Without the two pages the field pointers stay null, and the later updates then return without
  // doing anything.
  if (!mEditingTabs || mEditingTabs->count() < 2) return;

  // "Image": the crop selection, the reflection and the transparency.
  QWidget* image = mEditingTabs->widget(0);
  auto* image_column = new QVBoxLayout(image);
  auto* crop = new QGroupBox(qstring_from_text(" Image Crop Selection (px) "), image);
  auto* crop_grid = new QGridLayout(crop);
  const char* crop_labels[] = {"X", "Y", "Width", "Height"};
  // Addresses of the members, so the loop below can store each new field in its place.
  TSpinEditGauge** crop_spins[] = {&f.imgCX, &f.imgCY, &f.imgCW, &f.imgCH};
  const char* crop_names[] = {"imgCX", "imgCY", "imgCW", "imgCH"};
  for (int32_t i = 0; i < 4; ++i) {
    auto* label = new QLabel(qstring_from_text(crop_labels[i]), crop);
    f.image_labels.push_back(label);
    *crop_spins[i] = field_spin(crop, crop_names[i], 0, cnFieldLimit, 0, 1);
    // Two columns, with a caption row above each field row. For i = 3 the caption goes to row 2,
    // column 1 and the field to row 3, column 1.
    crop_grid->addWidget(label, i / 2 * 2, i % 2);
    crop_grid->addWidget(*crop_spins[i], i / 2 * 2 + 1, i % 2);
  }
  image_column->addWidget(crop);
  auto* reflection = new QGroupBox(image);
  reflection->setObjectName("imgRefl");
  auto* refl_grid = new QGridLayout(reflection);
  f.imgRfUse = field_box(reflection, "imgRfUse", "Use Reflection");
  f.imgRfOwn = field_box(reflection, "imgRfOwn", "Own Reflection");
  f.imgRfInd = field_box(reflection, "imgRfInd", "Individual Reflection ");
  auto* gap_label = new QLabel(qstring_from_text("Reflection Gap (px)"), reflection);
  auto* span_label = new QLabel(qstring_from_text("Reflection Span (%)"), reflection);
  f.image_labels.push_back(gap_label);
  f.image_labels.push_back(span_label);
  // The range lies on both sides of 0, so field_spin makes this gauge fill from 0; the span below
  // runs from 0 to 100 and keeps the plain gauge.
  f.imgRfGap = field_spin(reflection, "imgRfGap", -99, 99, 1, 0.5);
  f.imgRfSpan = field_spin(reflection, "imgRfSpan", 0, 100, 0, 1);
  refl_grid->addWidget(f.imgRfUse, 0, 0, 1, 2);
  refl_grid->addWidget(f.imgRfOwn, 1, 0, 1, 2);
  refl_grid->addWidget(f.imgRfInd, 2, 0, 1, 2);
  refl_grid->addWidget(gap_label, 3, 0);
  refl_grid->addWidget(span_label, 3, 1);
  refl_grid->addWidget(f.imgRfGap, 4, 0);
  refl_grid->addWidget(f.imgRfSpan, 4, 1);
  image_column->addWidget(reflection);
  auto* transparency = new QWidget(image);
  auto* transp_row = new QHBoxLayout(transparency);
  transp_row->setContentsMargins(0, 0, 0, 0);
  f.imgTrUse = field_box(transparency, "imgTrUse", "Image Transparency");
  f.imgTransp = field_spin(transparency, "imgTransp", 0, 255, 0, 1);
  transp_row->addWidget(f.imgTrUse);
  transp_row->addWidget(f.imgTransp);
  image_column->addWidget(transparency);
  image_column->addStretch(1);

  // "Object": position, size, scale and rotation.
  QWidget* object = mEditingTabs->widget(1);
  auto* object_column = new QVBoxLayout(object);
  auto* geometry = new QGroupBox(qstring_from_text(" Object Position and Dimensions (px) "), object);
  auto* geo_grid = new QGridLayout(geometry);
  // One caption and field pair. The double pointers let the loop store the new widgets in the
  // struct, and the minimum is the one value of the range that differs between the rows.
  struct rRow {
    QLabel** label;
    const char* label_name;
    const char* caption;
    TSpinEditGauge** spin;
    const char* name;
    double minimum;
  };
  const rRow rows[] = {
      {&f.objLX, "objLX", "X", &f.objX, "objX", -cnFieldLimit},
      {&f.objLY, "objLY", "Y", &f.objY, "objY", -cnFieldLimit},
      {&f.objLW, "objLW", "Width", &f.objW, "objW", 1},
      {&f.objLH, "objLH", "Height", &f.objH, "objH", 1},
      {&f.objLSX, "objLSX", "Scale +/- X", &f.objSX, "objSX", -cnFieldLimit},
      {&f.objLSY, "objLSY", "Scale +/- Y", &f.objSY, "objSY", -cnFieldLimit},
  };
  int32_t at = 0;
  for (const rRow& row : rows) {
    *row.label = new QLabel(qstring_from_text(row.caption), geometry);
    (*row.label)->setObjectName(row.label_name);
    *row.spin = field_spin(geometry, row.name, row.minimum, cnFieldLimit, 2, 1);
    // The same layout as the crop grid: for at = 5, "Scale +/- Y", the caption lands in row 4 and
    // the field in row 5, both in column 1.
    geo_grid->addWidget(*row.label, at / 2 * 2, at % 2);
    geo_grid->addWidget(*row.spin, at / 2 * 2 + 1, at % 2);
    ++at;
  }
  object_column->addWidget(geometry);
  f.objRotate = new QGroupBox(qstring_from_text(" Rotation "), object);
  f.objRotate->setObjectName("objRotate");
  auto* rotate_column = new QVBoxLayout(f.objRotate);
  f.objRot = field_spin(f.objRotate, "objRot", -360, 360, 1, 0.2);
  f.objIRot = field_box(f.objRotate, "objIRot", "Individual Rotation ");
  rotate_column->addWidget(f.objRot);
  rotate_column->addWidget(f.objIRot);
  object_column->addWidget(f.objRotate);
  object_column->addStretch(1);
  // The pages are never narrower than their groups' titles and fields.
  const int32_t widest = std::max(image->minimumSizeHint().width(), object->minimumSizeHint().width());
  // Can only raise the minimum: with a widest page of 250 a minimum of 200 becomes 258, while one
  // of 300 stays.
  mEditingTabs->setMinimumWidth(std::max(mEditingTabs->minimumWidth(), widest + 8));

  // The dimensions label heads the scene panel's first page.
  if (mSceneTabs && mSceneTabs->count() > 0) {
    QWidget* quick = mSceneTabs->widget(0);
    // A Qt widget takes a single layout, so a new one is made only for a page that has none;
    // otherwise the pointer stays null and the label is added to no layout here.
    auto* quick_column = quick->layout() ? static_cast<QVBoxLayout*>(nullptr) : new QVBoxLayout(quick);
    mInfoDims = new TQLNLabel(quick);
    mInfoDims->setObjectName("infoDims");
    mInfoDims->setMinimumHeight(72);
    if (quick_column) {
      quick_column->addWidget(mInfoDims);
      quick_column->addStretch(1);
    }
  }

  // The handlers; none acts while the window fills its fields.
  auto bind = [this](TSpinEditGauge* spin, void (TFormCompose::*handler)(TSpinEditGauge*)) {
    // The sender is passed on, so one handler can serve a group of fields and tell them apart by
    // comparing pointers.
    spin->OnChange = [this, handler](TSpinEditGauge* sender) {
      if (!mUpdating) (this->*handler)(sender);
    };
  };
  bind(f.imgCX, &TFormCompose::CropFieldChange);
  bind(f.imgCY, &TFormCompose::CropFieldChange);
  bind(f.imgCW, &TFormCompose::CropFieldChange);
  bind(f.imgCH, &TFormCompose::CropFieldChange);
  bind(f.imgRfGap, &TFormCompose::ReflectionFieldChange);
  bind(f.imgRfSpan, &TFormCompose::ReflectionFieldChange);
  bind(f.objX, &TFormCompose::ObjectFieldChange);
  bind(f.objY, &TFormCompose::ObjectFieldChange);
  bind(f.objW, &TFormCompose::ObjectFieldChange);
  bind(f.objH, &TFormCompose::ObjectFieldChange);
  bind(f.objSX, &TFormCompose::ObjectFieldChange);
  bind(f.objSY, &TFormCompose::ObjectFieldChange);
  bind(f.objRot, &TFormCompose::ObjectFieldChange);
  auto click = [this](QCheckBox* box, std::function<void()> handler) {
    // clicked comes from the user's click and not from setChecked, so filling the boxes does not
    // start their handlers. The box has already changed its state when the handler runs.
    connect(box, &QCheckBox::clicked, this, [this, handler] {
      if (!mUpdating) handler();
    });
  };
  click(f.imgRfUse, [this] { UseReflection1Click(); });
  click(f.imgRfOwn, [this] { IndividualReflection1Click(); });
  click(f.imgRfInd, [this] { IndividualReflectionFieldClick(); });
  click(f.objIRot, [this] { OwnRotationFieldClick(); });
  // The first fill, so the pages match the selection before any selection change arrives.
  UpdateGeometryPanel();
  UpdateImagePanel();
}

// Searches all descendants by the object name that field_spin gave. The result is null for an
// unknown name or for one that belongs to another type of widget.
TSpinEditGauge* TFormCompose::Field(const char* name) const {
  return findChild<TSpinEditGauge*>(QString::fromLatin1(name));
}

// ---- filling the pages ----

void TFormCompose::UpdateGeometryPanel() {
  if (!mFields || !mFields->objX) return;
  rObjectFields& f = *mFields;
  int32_t how = 0;
  // The page is worked out as plain values under the lock, and the widgets are written from that
  // copy after the lock is released.
  rGeometryPage p;
  {
    std::lock_guard hold(gCaptureLock);
    // SelectedEntry sets how: it must run before how is read (argument order is unspecified).
    rCapEntry* entry = SelectedEntry(mCanvas, how);
    p = geometry_page(entry, how);
  }
  // Saved and restored, not simply lowered, because this can run inside another update that still
  // needs the guard.
  const bool was = mUpdating;
  mUpdating = true;
  f.objX->setEnabled(p.position_enabled);
  f.objY->setEnabled(p.position_enabled);
  f.objLX->setEnabled(p.position_enabled);
  f.objLY->setEnabled(p.position_enabled);
  {
    f.objLW->setText(qstring_from_text(p.width_caption));
    f.objLH->setText(qstring_from_text(p.height_caption));
    // The captions have a flag of their own, apart from the fields, so the two can differ for an
    // entry.
    for (QWidget* w : {static_cast<QWidget*>(f.objLW), static_cast<QWidget*>(f.objLH)}) w->setEnabled(p.size_labels);
    f.objW->setEnabled(p.size_enabled);
    f.objH->setEnabled(p.size_enabled);
    for (QWidget* w : {static_cast<QWidget*>(f.objLSX), static_cast<QWidget*>(f.objLSY),
                       static_cast<QWidget*>(f.objSX), static_cast<QWidget*>(f.objSY)})
      w->setEnabled(p.scale_enabled);
    f.objRotate->setEnabled(p.rotation_enabled);
    f.objRot->setEnabled(p.rotation_enabled);
    f.objIRot->setEnabled(p.rotation_enabled);
    // Set before the values are written below, so a value is not entered under the minimum that
    // belonged to the entry shown before.
    f.objW->SetRange(p.size_minimum, cnFieldLimit);
    f.objH->SetRange(p.size_minimum, cnFieldLimit);
  }
  // Emptying comes before filling: the groups whose fill flag is set get their numbers back below,
  // and the others stay blank.
  if (p.empty_values) {
    for (TSpinEditGauge* s : {f.objX, f.objY, f.objW, f.objH, f.objSX, f.objSY}) show_empty(s);
  }
  if (p.fill_position) {
    show_value(f.objX, p.x);
    show_value(f.objY, p.y);
  }
  if (p.fill_size) {
    show_value(f.objW, p.width);
    show_value(f.objH, p.height);
  }
  if (p.fill_scale) {
    show_value(f.objSX, p.scale_x);
    show_value(f.objSY, p.scale_y);
  }
  // Comes after the scale fill, so it has the last word if both flags are set.
  if (p.empty_scale) {
    show_empty(f.objSX);
    show_empty(f.objSY);
  }
  // Rotation is not among the emptied fields; without this flag the angle and its box keep what
  // they showed last.
  if (p.fill_rotation) {
    f.objIRot->setChecked(p.own_rotation);
    show_value(f.objRot, p.angle);
  }
  mUpdating = was;
}

void TFormCompose::UpdateImagePanel() {
  if (!mFields || !mFields->imgCX) return;
  rObjectFields& f = *mFields;
  int32_t how = 0;
  rImagePage p;
  {
    std::lock_guard hold(gCaptureLock);
    // SelectedEntry sets how: it must run before how is read (argument order is unspecified).
    rCapEntry* entry = SelectedEntry(mCanvas, how);
    // As on the geometry page, the entry is read under the lock and the widgets are filled from
    // the copy.
    p = image_page(entry, how);
  }
  const bool was = mUpdating;
  mUpdating = true;
  for (QWidget* label : f.image_labels) label->setEnabled(p.enabled);
  for (TSpinEditGauge* s : {f.imgCX, f.imgCY, f.imgCW, f.imgCH, f.imgRfGap, f.imgRfSpan, f.imgTransp})
    s->setEnabled(p.enabled);
  for (QCheckBox* b : {f.imgRfUse, f.imgRfOwn, f.imgRfInd, f.imgTrUse}) b->setEnabled(p.enabled);
  // Only the crop fields go blank without an image. The check boxes, the gap, the span and the
  // transparency take the page's values in both cases.
  if (p.enabled) {
    show_value(f.imgCX, p.crop_x);
    show_value(f.imgCY, p.crop_y);
    show_value(f.imgCW, p.crop_width);
    show_value(f.imgCH, p.crop_height);
  } else {
    for (TSpinEditGauge* s : {f.imgCX, f.imgCY, f.imgCW, f.imgCH}) show_empty(s);
  }
  f.imgRfUse->setChecked(p.use_reflection);
  f.imgRfOwn->setChecked(p.own_reflection);
  f.imgRfInd->setChecked(p.individual_reflection);
  f.imgRfGap->SetValue(p.gap);
  f.imgRfSpan->SetValue(p.span);
  f.imgTrUse->setChecked(p.use_transparency);
  f.imgTransp->SetValue(p.transparency);
  mUpdating = was;
}

// ---- what the canvas refreshes while it drags ----

namespace {

// Runs body with the window's update guard raised.
template <class F>
void guarded(bool& updating, F body) {
  // The old value is kept so guarded calls can nest: an inner one leaves the guard raised for the
  // outer one.
  const bool was = updating;
  updating = true;
  body();
  updating = was;
}

}  // namespace

// Writes just the two position fields from the selected entry, which is less work during a drag
// than refilling the page with UpdateGeometryPanel. The routines that follow do the same for their
// own fields.
void TFormCompose::ShowObjectPosition() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || !mFields || !mFields->objX) return;
  guarded(mUpdating, [&] {
    show_value(mFields->objX, e->offs_x);
    show_value(mFields->objY, e->offs_y);
  });
}

void TFormCompose::ShowObjectSize() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || !mFields || !mFields->objW) return;
  guarded(mUpdating, [&] {
    show_value(mFields->objW, e->dims_dx);
    show_value(mFields->objH, e->dims_dy);
  });
}

void TFormCompose::ShowObjectScale() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || !mFields || !mFields->objSX) return;
  guarded(mUpdating, [&] {
    show_value(mFields->objSX, e->dcrr_dx);
    show_value(mFields->objSY, e->dcrr_dy);
  });
}

// The box shows the entry's edit flag, the same one that ObjectFieldChange and
// OwnRotationFieldClick show after a change.
void TFormCompose::ShowObjectRotation() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || !mFields || !mFields->objRot) return;
  guarded(mUpdating, [&] {
    mFields->objIRot->setChecked(e->edit);
    show_value(mFields->objRot, e->rang);
  });
}

// Takes the entry from SelectedPointer, not Selected, and uses the position fields for the
// coordinates of the start point.
void TFormCompose::ShowLineStart() {
  rCapEntry* e = mCanvas ? mCanvas->SelectedPointer() : nullptr;
  if (!e || !mFields || !mFields->objX) return;
  guarded(mUpdating, [&] {
    show_value(mFields->objX, e->lnfr_x);
    show_value(mFields->objY, e->lnfr_y);
  });
}

// The end point goes into the size fields, so X, Y, W and H together describe the line: from (10,
// 20) to (200, 50) they read 10, 20, 200 and 50.
void TFormCompose::ShowLineEnd() {
  rCapEntry* e = mCanvas ? mCanvas->SelectedPointer() : nullptr;
  if (!e || !mFields || !mFields->objW) return;
  guarded(mUpdating, [&] {
    show_value(mFields->objW, e->lnto_x);
    show_value(mFields->objH, e->lnto_y);
  });
}

void TFormCompose::ShowPointerShift() {
  rCapEntry* e = mCanvas ? mCanvas->SelectedPointer() : nullptr;
  // The kind and the annotation record are tested before the fields, because the shift is read
  // through tool_annot.
  if (!e || e->kind != CAP_ANNOT || !e->tool_annot || !mFields || !mFields->objW) return;
  guarded(mUpdating, [&] {
    show_value(mFields->objW, e->tool_annot->cll_toshx);
    show_value(mFields->objH, e->tool_annot->cll_toshy);
  });
}

void TFormCompose::ShowCropOrigin() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || !mFields || !mFields->imgCX) return;
  int32_t x = 0, y = 0;
  // The numbers come from the same helper family as the crop rules, not straight from the entry's
  // members.
  crop_origin(*e, x, y);
  guarded(mUpdating, [&] {
    show_value(mFields->imgCX, x);
    show_value(mFields->imgCY, y);
  });
}

void TFormCompose::ShowCropSize() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || !mFields || !mFields->imgCW) return;
  int32_t w = 0, h = 0;
  crop_size(*e, w, h);
  guarded(mUpdating, [&] {
    show_value(mFields->imgCW, w);
    show_value(mFields->imgCH, h);
  });
}

void TFormCompose::UpdateCropButton() {
  // The canvas has to work out its answer before CanCrop is read on the next line.
  if (mCanvas) mCanvas->UpdateCanCrop();
  const bool can = mCanvas && mCanvas->CanCrop();
  // The fourth entry of the edit bar, the one EditBarClick receives as slot 4: the array counts
  // from 0 and the slots from 1.
  if (mEditBar && mEditEntries[3]) {
    mEditBar->BeginUpdate();
    mEditBar->SetEntryEnabled(mEditEntries[3], can);
    mEditBar->EndUpdate();
  }
  UpdateDimensionsInfo();
}

// ---- the handlers ----

void TFormCompose::CropFieldChange(TSpinEditGauge* sender) {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || e->kind != CAP_IMAGE) return;
  rObjectFields& f = *mFields;
  // Two tests sort the four fields: imgCH is not an origin field and not on the X axis, so it
  // leads to field_crop_size with AXIS_Y.
  const bool origin = sender == f.imgCX || sender == f.imgCY;
  const eFieldAxis axis = sender == f.imgCX || sender == f.imgCW ? AXIS_X : AXIS_Y;
  const rFieldChange c =
      origin ? field_crop_origin(*e, axis, sender->Value()) : field_crop_size(*e, axis, sender->Value());
  if (c.changed) {
    mCanvas->InvalidateLayers();
    UpdateDimensionsInfo();
  }
  // Done even when nothing changed: the fields are written again from the entry, so they show what
  // it holds and not what was typed. The size is shown after an origin edit too, the origin only
  // after its own.
  UpdateCropButton();
  if (origin) ShowCropOrigin();
  ShowCropSize();
}

void TFormCompose::ReflectionFieldChange(TSpinEditGauge* sender) {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || e->kind != CAP_IMAGE) return;
  const rFieldChange c = sender == mFields->imgRfGap ? field_reflection_gap(*e, sender->Value())
                                                     : field_reflection_span(*e, sender->Value());
  const bool scene_reflection = gCaptureCommons && gCaptureCommons->composition->df_reflec;
  // A new layout is asked for only if the change can be seen: the entry must have its reflection
  // on, and so must the whole composition.
  if (c.changed && e->refl && scene_reflection) RequestRelayout(false, cnFieldDelayMs);
}

void TFormCompose::IndividualReflectionFieldClick() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  if (!e || e->kind != CAP_IMAGE) return;
  field_individual_reflection(*e, mFields->imgRfInd->isChecked());
  // The "Own Reflection" box is read back from the entry, because this setting can change that
  // flag as well.
  guarded(mUpdating, [&] { mFields->imgRfOwn->setChecked(e->iref); });
  if (gCaptureCommons && gCaptureCommons->composition->df_reflec) ObjectChanged(true);
}

void TFormCompose::UseReflection1Click() {
  int32_t how = 0;
  rCapEntry* e = SelectedEntry(mCanvas, how);
  // The toggle works on the entry's own flag and the box is then set from it, so the result does
  // not depend on what the box showed before.
  if (!e || !object_toggle_reflection(*e)) return;
  if (mFields && mFields->imgRfUse) guarded(mUpdating, [&] { mFields->imgRfUse->setChecked(e->refl); });
  if (gCaptureCommons && gCaptureCommons->composition->df_reflec) ObjectChanged(true);
}

void TFormCompose::IndividualReflection1Click() {
  int32_t how = 0;
  rCapEntry* e = SelectedEntry(mCanvas, how);
  if (!e || !object_toggle_own_reflection(*e)) return;
  // Both boxes are refreshed, as the toggle can affect iref and iuse together.
  if (mFields && mFields->imgRfOwn) guarded(mUpdating, [&] {
      mFields->imgRfOwn->setChecked(e->iref);
      mFields->imgRfInd->setChecked(e->iuse);
    });
  if (gCaptureCommons && gCaptureCommons->composition->df_reflec) ObjectChanged(true);
}

// Finds the group of the edited field by its pointer and leaves after handling it. The value of
// how goes along with position and size, since those fields stand for different coordinates
// depending on how the entry is selected.
void TFormCompose::ObjectFieldChange(TSpinEditGauge* sender) {
  int32_t how = 0;
  rCapEntry* e = SelectedEntry(mCanvas, how);
  if (!e) return;
  rObjectFields& f = *mFields;
  const double v = sender->Value();
  if (sender == f.objX || sender == f.objY) {
    const rFieldChange c = field_object_position(*e, how, sender == f.objX ? AXIS_X : AXIS_Y, v);
    if (c.place_badge) {
      // The lock covers only the placing of the badge and is released before the update is
      // requested.
      std::lock_guard hold(gCaptureLock);
      place_number_badge(*e);
    }
    if (c.changed) {
      mCanvas->RequestUpdate(cnFieldRebuildBits, cnFieldDelayMs);
      UpdateModified();
    }
    return;
  }
  if (sender == f.objW || sender == f.objH) {
    const rFieldChange c = field_object_size(*e, how, sender == f.objW ? AXIS_X : AXIS_Y, v);
    if (!c.changed) return;
    // For shapes and magnifiers both size and scale are written back, since a new size can alter
    // the scale, and the scene is laid out anew. Other kinds need only the delayed update.
    if (e->kind == CAP_SHAPE || e->kind == CAP_MAGN) {
      ShowObjectSize();
      ShowObjectScale();
      if (c.drop_lens) {
        // The lens sample is dropped under the capture lock, and before the relayout is requested.
        std::lock_guard hold(gCaptureLock);
        e->img_sample.reset();
      }
      RequestRelayout(false, cnFieldDelayMs);
    } else {
      mCanvas->RequestUpdate(cnFieldRebuildBits, cnFieldDelayMs);
    }
    UpdateModified();
    return;
  }
  if (sender == f.objSX || sender == f.objSY) {
    if (!field_object_scale(*e, sender == f.objSX ? AXIS_X : AXIS_Y, v).changed) return;
    ShowObjectScale();
    RequestRelayout(false, cnFieldDelayMs);
    UpdateModified();
    return;
  }
  if (sender == f.objRot) {
    // The scene's angle is passed in because the rule relates the entry's rotation to that of the
    // scene.
    if (!field_object_rotation(*e, v, SceneAngle()).changed) return;
    // A typed angle can change whether the entry has its own rotation, so the box is set from the
    // entry again.
    guarded(mUpdating, [&] { f.objIRot->setChecked(e->edit); });
    RequestRelayout(false, cnFieldDelayMs);
    UpdateModified();
  }
}

void TFormCompose::OwnRotationFieldClick() {
  int32_t how = 0;
  rCapEntry* e = SelectedEntry(mCanvas, how);
  if (!e || !gCaptureCommons) return;
  const rComposition& s = *gCaptureCommons->composition;
  const rFieldChange c = field_own_rotation(*e, s.df_rotuse, s.df_rangle);
  // Comes before the test for a change on purpose: the click has already flipped the box, and if
  // the entry did not follow, this puts the box back.
  guarded(mUpdating, [&] {
    mFields->objIRot->setChecked(e->edit);
    show_value(mFields->objRot, e->rang);
  });
  if (!c.changed) return;
  RequestRelayout(false, cnFieldDelayMs);
  UpdateModified();
}

// ---- "Crop Image" and "Reset Selection" ----

void TFormCompose::CropImage1Click() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  int32_t w = 0, h = 0;
  {
    // The block ends the lock before the question below appears; held across a modal box, it would
    // block other users of the lock until the user answers.
    std::lock_guard hold(gCaptureLock);
    if (!e || !crop_image_size(*e, w, h)) return;
  }
  // Once donts_cr is set the question is skipped. The box gets the address of that same flag
  // through dont_show.
  if (gCaptureCommons && !gCaptureCommons->donts_cr) {
    const int32_t answer = MessageBox({
        .kind = 3,
        .title = "Image Cropping",
        .text = "The changes to the data of the image will be permanent.~(p) ~<ct=green>Do you want to Crop the "
                "Image now ?~> ",
        .buttons = DLG_BIT_YES | DLG_BIT_NO,
        .width = 380,
        .height = 220,
        .owner_form = this,
        .default_result = DLG_RESULT_YES,
        .dont_show = &gCaptureCommons->donts_cr,
    });
    // Anything but Yes, including closing the box without a choice that yields it, leaves the
    // image uncropped.
    if (answer != DLG_RESULT_YES) return;
  }
  // A false result leaves the scene, the modified state and the panels alone.
  if (!crop_image(*e, SceneAngle())) return;
  // The scene is rebuilt from the cropped entry before a render is requested. The button and the
  // page come last, so they read the new crop values.
  mCanvas->RebuildScene();
  RequestRender(cnUpdateResample, true, 0);
  mCanvas->InvalidateLayers();
  UpdateModified();
  UpdateCropButton();
  UpdateImagePanel();
}

void TFormCompose::ResetSelection1Click() {
  rCapEntry* e = mCanvas ? mCanvas->Selected() : nullptr;
  // A false result means there was nothing to reset, so no redraw follows.
  if (!e || !field_reset_crop(*e)) return;
  mCanvas->InvalidateLayers();
  UpdateCropButton();
  ShowCropOrigin();
  ShowCropSize();
}

// Slots count from 1 in the order of the bar's entries; a number outside 1 to 4 is ignored.
void TFormCompose::EditBarClick(int32_t slot) {
  switch (slot) {
    case 1: ShowObjectProperties(); return;
    case 2: SetupPerspective1Click(); return;
    case 3: LockObject1Click(); return;
    case 4: CropImage1Click(); return;
    default: return;
  }
}
