/*
 * Edits a merge element through one of two panels that share the same place: checkboxes for the
 * parts to merge, or the zoom and two flags of a lens. Showing an entry resolves the element,
 * fills both sets of controls and makes the fitting one visible. Clicks flip a bit or flag in the
 * element under the tool root's lock and then set the box from what is stored. Part clicks notify
 * through the base class, while flag clicks go through this class's own NotifyChanged, which
 * passes no element.
 */
#include "designer/pages/edit_obj_shapemerge.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSlider>

#include "designer/pages/edit_obj_number.h"
#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_merge.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_words.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_shapemerge_create(iPageHost& host) {
  return std::make_unique<TEditObjShapeMerge>(host);
}

namespace {

// The zoom is a whole percentage from 100 to 2000, and the slider covers the full range.
constexpr rPageNumberKind cnLensZoom{
    .minimum = 100, .maximum = 2000, .step = 1, .slider_maximum = 2000, .tick = 50, .suffix = " %", .whole = WHOLE_TRUNC};

struct rMergePartRow {
  uint8_t role;
  const char* caption;
  const char* name;
};
// The index of a row is also its index in mMergeBoxes, which holds three boxes; another row needs
// a larger array.
constexpr rMergePartRow cnMergePartRows[3] = {{ROLE_TEXTSHAPE, "Text Shape", "mergeShape"},
                                              {ROLE_NUMBERING, "Numbering", "mergeNumbering"},
                                              {ROLE_ROUTER, "Router", "mergeRouter"}};

// Both merge kinds share one element type. Null for any other kind, and when the element is absent
// or of another type.
rObjShapeMerge* merge_of_entry(const rDrawEntry* entry) {
  if (!entry || (entry->kind != DK_SHAPE_MERGE && entry->kind != DK_LENS_MERGE)) return nullptr;
  return dynamic_cast<rObjShapeMerge*>(entry->Element());
}

QCheckBox* merge_switch(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(x, y, 240, 20);
  return box;
}

}  // namespace

TEditObjShapeMerge::TEditObjShapeMerge(iPageHost& host) : TEditObjBase(host, PAGE_SHAPE_MERGE) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjShapeMerge");
  resize(286, 248);
  mPanelMerge = new QGroupBox(" Shapes to Merge ", this);
  mPanelMerge->setObjectName("panelMerge");
  mPanelMerge->setGeometry(8, 8, 271, 129);
  Anchors().Stretch(mPanelMerge);
  for (size_t i = 0; i < std::size(cnMergePartRows); ++i) {
    const rMergePartRow& row = cnMergePartRows[i];
    // The rows stand 28 apart, at y 24, 52 and 80.
    mMergeBoxes[i] = merge_switch(mPanelMerge, row.caption, row.name, 16, 24 + 28 * int32_t(i));
    QObject::connect(mMergeBoxes[i], &QCheckBox::clicked, this, [this, role = row.role] { PartClicked(role); });
  }

  mPanelZoom = new QGroupBox(" Default Zoom ", this);
  mPanelZoom->setObjectName("panelZoom");
  // Same corner as the part panel, so the two must not be visible together.
  mPanelZoom->setGeometry(8, 8, 271, 65);
  Anchors().Stretch(mPanelZoom);
  mZoom = new TPageNumberRow(mPanelZoom, Delayed(), UpdatingCount(), cnLensZoom, "valBegin", "trackBegin");
  mZoom->Place(16, 24, 73, 96, 23, 165);
  Anchors().Stretch(mZoom->Slider());
  mZoom->stored = [this] { return mElement ? double(mElement->dzoom) : 0.0; };
  // The cast drops a fraction, so 149.9 would be stored as 149.
  mZoom->store = [this](double zoom) {
    if (mElement) mElement->dzoom = int32_t(zoom);
  };
  mZoom->root = [this] { return Root(); };
  mAllowOnly = merge_switch(this, "Allow only proportional scaling", "allowOnly", 24, 80);
  mFitZoom = merge_switch(this, "Fit Shape to the Zoom Ratio", "fitZoom", 24, 104);
  // The null test has to come before the call, because passing the flag by reference already needs
  // an element.
  QObject::connect(mAllowOnly, &QCheckBox::clicked, this, [this] {
    if (mElement) FlagClicked(mAllowOnly, mElement->onlyp);
  });
  QObject::connect(mFitZoom, &QCheckBox::clicked, this, [this] {
    if (mElement) FlagClicked(mFitZoom, mElement->fzoom);
  });
  // Until an element says which, neither panel shows.
  mPanelMerge->hide();
  mPanelZoom->hide();
  mAllowOnly->hide();
  mFitZoom->hide();
}

TEditObjShapeMerge::~TEditObjShapeMerge() = default;

// Searches by role, since roles are not consecutive and cannot serve as an index.
QCheckBox* TEditObjShapeMerge::MergeBox(uint8_t role) const {
  for (size_t i = 0; i < std::size(cnMergePartRows); ++i)
    if (cnMergePartRows[i].role == role) return mMergeBoxes[i];
  return nullptr;
}

void TEditObjShapeMerge::FormShow() {
  mElement = merge_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  bool lens = false;
  {
    cToolRootLock lock(Root());
    // The element's own kind decides between the panels, not the kind of the entry. Whatever is
    // not a lens gets the part boxes.
    lens = mElement->kind == MERGE_MAGNLENS;
    mAllowOnly->setChecked(mElement->onlyp != 0);
    mFitZoom->setChecked(mElement->fzoom != 0);
  }
  // A merge of no kind merges parts as a text tool's does.
  mPanelMerge->setVisible(!lens);
  mPanelZoom->setVisible(lens);
  mAllowOnly->setVisible(lens);
  mFitZoom->setVisible(lens);
  // The controls of the hidden panel are filled too, so they hold no values from the element shown
  // before.
  ShowParts();
  mZoom->Show();
}

void TEditObjShapeMerge::ShowParts() {
  cPageUpdating updating(UpdatingCount());
  cToolRootLock lock(Root());
  for (size_t i = 0; i < std::size(cnMergePartRows); ++i)
    mMergeBoxes[i]->setChecked(role_in(mElement->parts, cnMergePartRows[i].role));
}

// The exclusive or flips the bit of this role and leaves the other roles alone. The boxes are then
// set from the stored bits, so they follow the element and not Qt's own toggling.
void TEditObjShapeMerge::PartClicked(uint8_t role) {
  if (Updating() || !mElement) return;
  {
    cToolRootLock lock(Root());
    mElement->parts ^= role_bit(role);
  }
  ShowParts();
  // With the entry: the designer drops the merged outline under its lock, to be built anew.
  TEditObjBase::NotifyChanged();
}

// The flag refers to a field inside the element, so the write lands there directly. The stored
// value is flipped, not copied from the box: 0 becomes 1 and any other value becomes 0, after
// which the box is set to match.
void TEditObjShapeMerge::FlagClicked(QCheckBox* box, uint8_t& flag) {
  if (Updating()) return;
  {
    cToolRootLock lock(Root());
    flag = flag ? 0 : 1;
  }
  {
    cPageUpdating updating(UpdatingCount());
    box->setChecked(flag != 0);
  }
  NotifyChanged();
}

// PartClicked bypasses this override by naming the base class. The callback may be unset, in which
// case nothing happens.
void TEditObjShapeMerge::NotifyChanged() {
  if (OnElementChanged()) OnElementChanged()(nullptr, nullptr, nullptr);
}
