/*
 * Edits a placed SVG picture: its box and rotation, an optional matrix, and a picture that comes
 * from a file or a named resource. Showing an entry fills the fields, then two mode methods enable
 * either the size fields or the matrix, and either the resource list or the Load button. Handlers
 * write to the element under the tool root's lock, show again what it holds and notify afterwards.
 * Loading parses and reads the file before the lock is taken, and the proportional height goes
 * through the height field's own apply step.
 */
#include "designer/pages/edit_obj_svg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

#include "designer/model/com_app_commons.h"
#include "designer/pages/edit_obj_files.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_animation.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/model/com_skins_words.h"
#include "framework/core/zef_2D.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/vector/zef_svg.h"
#include "platform/zef_platform_qt.h"
#include "tools/kit/com_dialog_widgets.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_svg_create(iPageHost& host) { return std::make_unique<TEditObjSVG>(host); }

// ---- the rules ----

bool svg_file_load(std::string_view name, rSvgFile& file) {
  // Cleared first and filled at the very end, so a false return leaves an empty result and nothing
  // of an earlier file.
  file = rSvgFile();
  // A picture the tool file could not give back is refused before a byte of it is read.
  const int64_t size = file_size_by_name(name);
  if (size <= 0 || size > cnSvgTextLimit) return false;
  // The file is parsed for the image and then read again for its raw text; both have to succeed,
  // because the element is given the two together.
  std::unique_ptr<cImageSVG> image = svg_load_file(name);
  if (!image) return false;
  std::string bytes;
  // Read-only: the page only reads the file, and installed pictures are read-only.
  if (!file_read_whole(name, bytes, cnSvgTextLimit) || bytes.empty()) return false;
  file.image = std::move(image);
  file.bytes = std::move(bytes);
  return true;
}

// Keeps the picture's aspect: bounds of 200 by 100 and a width of 50 give a height of 25. On false
// the height is left as it was.
bool svg_proportional_height(const rRectD& bounds, double width, double& height) {
  const double bounds_width = bounds.x2 - bounds.x1, bounds_height = bounds.y2 - bounds.y1;
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones, before the division.
  if (!(bounds_width > 0) || !(bounds_height > 0)) return false;
  height = width * (bounds_height / bounds_width);
  return true;
}

// ---- the page ----

namespace {

// The box rows in the slot order of the element's animations (cnSvgAnimationFields) is not
// the order on the page: the page shows x, y, width, height, rotation.
constexpr rPageBoxField cnSvgBoxRows[] = {
    {PLACE_X, "x", "valX1", "okX1", 64, 38, 183},
    {PLACE_Y, "y", "valY1", "okY1", 64, 68, 183},
    {PLACE_WIDTH, "width", "valX2", "okX2", 64, 98, 183},
    {PLACE_HEIGHT, "height", "valY2", "okY2", 64, 128, 183},
    {PLACE_ANGLE, "rotation", "valCR", "okCR", 64, 158, 183},
};
// In the order of the width, height and rotation rows, the three that remain once x and y are
// skipped.
constexpr const char* cnSvgSizeLabelNames[3] = {"lbX2", "lbY2", "lbCR"};

// Turns a place into its index in the element's animation list, which is ordered differently from
// the rows. -1 if the place has no animation.
int32_t svg_slot_of(uint8_t place) {
  for (size_t slot = 0; slot < cnSvgAnimationFields.size(); ++slot)
    if (cnSvgAnimationFields[slot] == place) return int32_t(slot);
  return -1;
}

}  // namespace

TEditObjSVG::TEditObjSVG(iPageHost& host) : TEditObjBase(host, PAGE_SVG) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjSVG");
  resize(286, 300);

  page_label(this, "SVG Name", 1, 8, 62);
  mName = &AddNameField(this, "svgName", true);
  mName->Edit()->setGeometry(64, 8, 215, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());

  int32_t size_row = 0;
  for (const rPageBoxField& row : cnSvgBoxRows) {
    QLabel* label = nullptr;
    TPageValueField& field =
        AddBoxField(this, row, 2, [this] { return mElement ? &mElement->box : nullptr; }, &label);
    // The slot is worked out once and captured by value. An animation is created only when make is
    // true; otherwise the answer is null as long as the slot is empty.
    field.animation = [this, slot = svg_slot_of(row.place)](bool make) -> cAnimation* {
      if (!mElement) return nullptr;
      if (!mElement->Animation(slot) && make) mElement->SetAnimation(slot, std::make_unique<cAnimation>());
      return mElement->Animation(slot);
    };
    // x and y are not collected, so they stay enabled in matrix mode. The other rows land as 0
    // width, 1 height and 2 rotation, and ProportionalClicked relies on index 1 being the height.
    if (row.place == PLACE_X || row.place == PLACE_Y) continue;
    label->setObjectName(cnSvgSizeLabelNames[size_row]);
    mSizeLabels[size_row] = label;
    mSize[size_row++] = &field;
  }

  mResUse = new QCheckBox(this);
  mResUse->setObjectName("resUse");
  mResUse->setGeometry(8, 192, 20, 20);
  mResRef = new QComboBox(this);
  mResRef->setObjectName("resRef");
  mResRef->setMaxVisibleItems(15);
  mResRef->setGeometry(32, 190, 247, mResRef->sizeHint().height());
  Anchors().Stretch(mResRef);

  mLoad = dialog_button(this, "Load", 8, 222, 130, 25);
  mLoad->setObjectName("btnLoad");
  mLoad->OnClick = [this](TQLNButton*) { LoadClicked(); };
  mProportional = dialog_button(this, "Proportional", 149, 222, 130, 25);
  mProportional->setObjectName("btnCrop");
  mProportional->OnClick = [this](TQLNButton*) { ProportionalClicked(); };

  mIndPanel = new QGroupBox(this);
  mIndPanel->setObjectName("indPanel");
  mIndPanel->setGeometry(8, 261, 270, 38);
  // Shown while the matrix is in use. Its switch is a child of the page, not of this group, so it
  // can still be clicked while the group is hidden.
  mIndPanel->hide();
  Anchors().Stretch(mIndPanel);
  // The switch sits on the group's top edge, where its caption would be, over the frame.
  mIndCR = new QCheckBox("Use Transformations ", this);
  mIndCR->setObjectName("indCR");
  mIndCR->setGeometry(16, 254, 150, 20);
  mIndCR->setBackgroundRole(QPalette::Window);
  mIndCR->setAutoFillBackground(true);
  mIndCR->raise();
  mMatrix = &AddReferenceCombo(mIndPanel, "mtxTrans", "okTrans");
  mMatrix->Place(12, 12, 218);
  mMatrix->OnApply = [this](TPageReferenceCombo&) { ApplyMatrix(); };
  Anchors().Stretch(*mMatrix);

  QObject::connect(mIndCR, &QCheckBox::clicked, this, [this] { TransformClicked(); });
  QObject::connect(mResUse, &QCheckBox::clicked, this, [this] { ResourceClicked(); });
  // Unlike clicked, this signal also fires when code changes the list, so ResourceChosen depends
  // on its Updating() test while the page fills or selects a name.
  QObject::connect(mResRef, &QComboBox::currentIndexChanged, this, [this] { ResourceChosen(); });
}

TEditObjSVG::~TEditObjSVG() = default;

// The order matters in two places: a combo is filled with names before its reference is selected,
// and the resource switch is set before ShowResourceMode, which reads the switch and not the
// element.
void TEditObjSVG::FormShow() {
  mElement = svg_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  // Animation is offered in a list with the alarm role. The flag is set on the fields before their
  // values are shown; without a list it is false.
  const bool alarm = List() && List()->role == ROLE_ALARM;
  for (const rPageBoxField& row : cnSvgBoxRows) ValueField(row.edit)->animatable = alarm;
  mName->ShowText(Entry()->name);
  {
    cToolRootLock lock(Root());
    // Made on show, unreported: an empty rotation draws as 0.
    std::string angle;
    mElement->box.Value(PLACE_ANGLE).AsText(angle);
    if (angle.empty()) mElement->box.Set(PLACE_ANGLE, "0", Root(), List());
  }
  for (const rPageBoxField& row : cnSvgBoxRows) ShowValue(*ValueField(row.edit));
  FillMatrixNames(mMatrix->Combo());
  ShowReference(mElement->Transform(), *mMatrix);
  ShowTransformMode();
  {
    cToolRootLock lock(Root());
    mIndCR->setChecked(mElement->usetransf != 0);
  }
  FillSvgResourceNames(mResRef);
  SelectReference(mElement->Resource(), mResRef);
  {
    cToolRootLock lock(Root());
    mResUse->setChecked(mElement->use_resource != 0);
  }
  ShowResourceMode();
}

// Reads the flag from the element, so it is right whatever the switch shows. Width, height and
// rotation are greyed while the matrix is in use, and showing their values again undoes that.
void TEditObjSVG::ShowTransformMode() {
  bool transform = false;
  {
    cToolRootLock lock(Root());
    transform = mElement->usetransf != 0;
  }
  for (int32_t i = 0; i < 3; ++i) {
    mSizeLabels[i]->setEnabled(!transform);
    mSize[i]->Edit()->setEnabled(!transform);
    mSize[i]->Button()->setEnabled(!transform);
    if (transform)
      mSize[i]->SetColor(CLR_GRAY);
    else
      ShowValue(*mSize[i]);
  }
  mMatrix->Combo()->setEnabled(transform);
  mIndPanel->setVisible(transform);
  // In matrix mode the colour is left alone, so callers show the reference first and then call
  // this method.
  if (!transform) mMatrix->SetColor(CLR_GRAY);
}

// A picture comes either from the list or from a file, so exactly one of the two controls is
// enabled.
void TEditObjSVG::ShowResourceMode() {
  const bool resource = mResUse->isChecked();
  mResRef->setEnabled(resource);
  mLoad->setEnabled(!resource);
}

void TEditObjSVG::TransformClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->usetransf = mIndCR->isChecked() ? 1 : 0;
  }
  ShowReference(mElement->Transform(), *mMatrix);
  {
    // The mode method shows field values again, and the guard marks those changes as the page's
    // own.
    cPageUpdating updating(UpdatingCount());
    ShowTransformMode();
  }
  NotifyChanged();
}

// A name that fails the check leaves the element untouched. Trailing blanks are trimmed before the
// name is looked up.
void TEditObjSVG::ApplyMatrix() {
  if (!mElement) return;
  const std::string typed = mMatrix->Text();
  if (!CheckReferenceName(typed)) return;
  std::string before;
  {
    cToolRootLock lock(Root());
    const rObjRefByName* transform = mElement->Transform();
    if (const rDrawEntry* target = transform ? transform->Target() : nullptr) before = target->name;
    // A name that finds no matrix element leaves none.
    mElement->SetTransform(trim_right(typed), List());
  }
  ShowReference(mElement->Transform(), *mMatrix);
  // Compares the name now shown with the former target's, so applying the same name again, or the
  // same name with trailing blanks, does not notify.
  if (mMatrix->Text() != before) NotifyChanged();
}

void TEditObjSVG::ResourceChosen() {
  if (Updating() || !mElement) return;
  std::string before;
  {
    cToolRootLock lock(Root());
    const rObjRefByName* resource = mElement->Resource();
    if (const rDrawEntry* target = resource ? resource->Target() : nullptr) before = target->name;
    mElement->SetResource(trim_right(page_text(mResRef->currentText())), Root());
  }
  {
    // Selecting the name may change the list's index and so call this method again; the guard
    // makes that inner call return at once.
    cPageUpdating updating(UpdatingCount());
    SelectReference(mElement->Resource(), mResRef);
    // The switch is read back from the element after SetResource, not assumed, and has to be set
    // before the mode is shown.
    mResUse->setChecked(mElement->use_resource != 0);
    ShowResourceMode();
  }
  if (page_text(mResRef->currentText()) != before) NotifyChanged();
}

void TEditObjSVG::ResourceClicked() {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    // The reference stays as it was: the switch alone says whether it is used.
    mElement->use_resource = mResUse->isChecked() ? 1 : 0;
  }
  // Qt has already toggled the switch when clicked arrives, so the mode method sees the new state.
  ShowResourceMode();
  NotifyChanged();
}

void TEditObjSVG::LoadClicked() {
  if (!mElement) return;
  const std::string name = page_ask_load_file(Host(), "Load SVG", "SVG - Scalable Vector Graphics|*.svg",
                                              Host().Settings().path_bsvg, "Cliparts/");
  // An empty name means there is no file to load, so it ends without a message.
  if (name.empty()) return;
  rSvgFile file;
  bool loaded = false;
  {
    // The inner scope destroys the wait window before a failure message can appear.
    std::unique_ptr<QWidget> wait = Host().WaitWindow("    Loading SVG ... ");
    loaded = svg_file_load(name, file);
  }
  void* data = nullptr;
  // The element takes over a raw block, so the text is copied out of the string into one of its
  // own. If the allocation fails, the load counts as failed and the element is not touched.
  if (loaded && mem_alloc(data, int64_t(file.bytes.size()))) {
    std::memcpy(data, file.bytes.data(), file.bytes.size());
    cToolRootLock lock(Root());
    // Takes the data block whatever it answers; keeps the former picture when it fails.
    loaded = mElement->SetImage(std::move(file.image), data, true, int32_t(file.bytes.size()));
  } else {
    loaded = false;
  }
  if (!loaded) {
    page_load_failed(Host(), "SVG", name);
    return;
  }
  NotifyChanged();
}

// Derives the height from the current width and the picture's bounds. A width of 300 with bounds
// of 400 by 100 gives 75. Without an image, or with empty bounds, nothing happens.
void TEditObjSVG::ProportionalClicked() {
  if (!mElement) return;
  TPageValueField& height_field = *mSize[1];
  double height = 0;
  {
    cToolRootLock lock(Root());
    const cImageSVG* image = mElement->Image();
    if (!image) return;
    rRectD bounds{};
    image->Bounds(bounds);
    if (!svg_proportional_height(bounds, mElement->Width(), height)) return;
    // A height that already fits ends here, so no change is applied.
    if (float_equal(height, mElement->Height())) return;
  }
  height_field.ShowText(float_to_text(4, 0, 0, height));
  // Applied through the field as if the text had been typed, and after the lock's scope has ended,
  // instead of being written into the element here.
  height_field.OnApply(height_field);
}
