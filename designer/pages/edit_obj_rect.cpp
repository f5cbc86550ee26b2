/*
 * Builds the rectangle page's controls once, then fills them for whichever rectangle the page's
 * entry holds. The value fields keep callbacks instead of pointers to values, so they follow
 * mElement, which stays null until FormShow looks it up. The indc flag chooses between the single
 * corner rounding and the eight corner values; both showing the page and clicking the switch go
 * through ShowCornerState to bring the controls in line with it. Element data is changed under the
 * root's lock, and a click is notified only after the controls are up to date.
 */
#include "designer/pages/edit_obj_rect.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_shapes.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_rect_create(iPageHost& host) { return std::make_unique<TEditObjRect>(host); }

namespace {

// The box's fields hold either form: "width" and "height" edit x2 and y2 in corner form.
constexpr rPageBoxField cnRectBoxRows[] = {
    {PLACE_X, "x", "valX1", "okX1", 24, 8, 223},
    {PLACE_Y, "y", "valY1", "okY1", 24, 40, 223},
    {PLACE_WIDTH, "width", "valX2", "okX2", 40, 72, 207},
    {PLACE_HEIGHT, "height", "valY2", "okY2", 40, 104, 207},
    {PLACE_ANGLE, "rotation", "valAn", "okAn", 48, 136, 199},
};

// One corner value's caption and the object names of its edit and button; the array index is the
// corner number handed to HasCorner, CornerValue and SetCorner, so reordering rows would tie
// captions to the wrong values.
struct rRectCornerRow {
  const char* label;
  const char* edit;
  const char* button;
};
// In eRectCorner order.
constexpr rRectCornerRow cnCornerRows[8] = {
    {"Top Left X", "valXTL", "okXTL"},         {"Top Left Y", "valYTL", "okYTL"},
    {"Top Right X", "valXTR", "okXTR"},        {"Top Right Y", "valYTR", "okYTR"},
    {"Bottom Left X", "valXBL", "okXBL"},      {"Bottom Left Y", "valYBL", "okYBL"},
    {"Bottom Right X", "valXBR", "okXBR"},     {"Bottom Right Y", "valYBR", "okYBR"},
};

}  // namespace

TEditObjRect::TEditObjRect(iPageHost& host) : TEditObjBase(host, PAGE_RECTANGLE) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjRect");
  resize(286, 473);
  for (const rPageBoxField& row : cnRectBoxRows)
    AddBoxField(this, row, 2, [this] { return mElement ? &mElement->box : nullptr; });
  // The caption takes 8 pixels more than the form's 86: at 8 points it would lose its "g".
  mLbCR = page_label(this, "corner rounding", 2, 168, 92);
  mLbCR->setObjectName("lbCR");
  mCR = &AddValueField(this, "valCR", "okCR");
  mCR->Place(96, 168, 151);
  mCR->value = [this] { return mElement ? &mElement->CRValue() : nullptr; };
  Anchors().Stretch(*mCR);

  mIndPanel = new QGroupBox(this);
  mIndPanel->setObjectName("indPanel");
  mIndPanel->setGeometry(8, 206, 270, 259);
  mIndPanel->hide();
  Anchors().Stretch(mIndPanel);
  // The switch sits on the group's top edge, where its caption would be, over the frame.
  mIndCR = new QCheckBox("Individual Corner Roundings ", this);
  mIndCR->setObjectName("indCR");
  mIndCR->setGeometry(16, 199, 190, 20);
  mIndCR->setBackgroundRole(QPalette::Window);
  mIndCR->setAutoFillBackground(true);
  mIndCR->raise();
  for (uint8_t corner = 0; corner < 8; ++corner) {
    const rRectCornerRow& row = cnCornerRows[corner];
    // Rows are 30 pixels apart inside the group: corner 0 sits at 15 and corner 7 at 225, within
    // the group's height of 259.
    const int32_t y = 15 + 30 * corner;
    page_label(mIndPanel, row.label, 4, y, 88, true);
    TPageValueField& field = AddValueField(mIndPanel, row.edit, row.button);
    field.Place(96, y, 133);
    // The corner is captured by value because the callback outlives the loop. It yields null while
    // the rectangle lacks that corner value, so CornerValue is reached only after HasCorner has
    // agreed.
    field.value = [this, corner] {
      return mElement && mElement->HasCorner(corner) ? &mElement->CornerValue(corner) : nullptr;
    };
    Anchors().Stretch(field);
    mCorners[corner] = &field;
  }
  // Uses clicked, which setChecked does not emit, so FormShow can set the box without changing the
  // element or notifying.
  QObject::connect(mIndCR, &QCheckBox::clicked, this, [this] { CornersClicked(); });
}

TEditObjRect::~TEditObjRect() = default;

void TEditObjRect::FormShow() {
  mElement = rectangle_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  for (const rPageBoxField& row : cnRectBoxRows) ShowValue(*ValueField(row.edit));
  ShowValue(*mCR);
  mIndCR->setChecked(mElement->indc != 0);
  ShowCornerState();
}

void TEditObjRect::ShowCornerState() {
  if (!mElement->indc) {
    // Undoes what the other branch may have left from an earlier rectangle or click: the field is
    // enabled again and its grey replaced by the colour worked out from the value.
    mLbCR->setEnabled(true);
    mCR->Edit()->setEnabled(true);
    {
      cToolRootLock lock(Root());
      mCR->SetColor(value_indicator_color(mElement->CRValue(), false, nullptr));
    }
    mIndPanel->hide();
    return;
  }
  mLbCR->setEnabled(false);
  mCR->Edit()->setEnabled(false);
  mCR->SetColor(CLR_GRAY);
  mIndPanel->show();
  {
    cToolRootLock lock(Root());
    // Made on show, unreported: a missing corner value draws as 0.
    for (uint8_t corner = 0; corner < 8; ++corner)
      if (!mElement->HasCorner(corner)) mElement->SetCorner(corner, "0", Root(), List());
  }
  // Has to come after the loop above, since a corner's callback returns null until its value
  // exists.
  for (TPageValueField* field : mCorners) ShowValue(*field);
}

void TEditObjRect::CornersClicked() {
  if (Updating() || !mElement) return;
  {
    // The lock covers just the flag and is released at the end of this block, before
    // ShowCornerState takes it again.
    cToolRootLock lock(Root());
    mElement->indc = mIndCR->isChecked() ? 1 : 0;
  }
  {
    cPageUpdating updating(UpdatingCount());
    ShowCornerState();
  }
  NotifyChanged();
}

void TEditObjRect::DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries*, rDrawEntry*) {
  DrawElementOutline(mElement, surface, font);
}
