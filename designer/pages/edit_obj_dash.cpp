/*
 * Edits a pen's dash pattern as text together with its start offset, and previews both. FormShow
 * binds the page to the entry's dash element and fills the fields; applying either field writes
 * the element and then invalidates the preview. Painting takes a snapshot of the pairs and the
 * start under the root's lock and strokes from that, so no lock is held while drawing.
 */
#include "designer/pages/edit_obj_dash.h"

#include <QLabel>
#include <QLineEdit>

#include "designer/pages/property_pages.h"
#include "framework/render/context/zef_renderer.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_dash_create(iPageHost& host) { return std::make_unique<TEditObjDash>(host); }

rDashPreview dash_preview_copy(rObjPenDash& dash) {
  rDashPreview copy;
  const cDashList& dashes = dash.Dashes();
  copy.dashes.reserve(size_t(dashes.Count()));
  // The list counts from 1, so the last index is Count() itself.
  for (int32_t i = 1; i <= dashes.Count(); ++i) copy.dashes.push_back(*dashes.At(i));
  copy.start = dash.Start();
  return copy;
}

void dash_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, const rDashPreview& dash) {
  rs.ResetStyles();
  // Clears the pairs first because AddDash appends; without it an earlier pattern would run into
  // this one.
  rs.ClearDashes(true);
  for (const rDashItem& item : dash.dashes) rs.AddDash(item.dash, item.gap);
  rs.SetDashStart(dash.start);
  rs.NoFill();
  rs.SetLineWidth(15);
  rs.SetLineColor(0xFF008000u);
  rs.Line(nullptr, 20, height - 20, width - 20, height - 20);
  rs.SetLineWidth(6);
  rs.SetLineColor(0xFF000000u);
  rs.RectangleXYWH(nullptr, 20, 20, width - 40, height - 60);
  rs.SetLineWidth(3);
  rs.SetLineColor(0xFFFF0000u);
  // On a 145 pixel side the rectangle spans 20 to 125 across and 20 to 105 down. The ellipse,
  // centred at 72.5, 62.5 with radii 42.5 and 32.5, spans 30 to 115 and 30 to 95, so it sits 10
  // inside on each side.
  rs.Ellipse(nullptr, width / 2.0, height / 2.0 - 10, width / 2.0 - 30, height / 2.0 - 40);
  rs.ClearDashes(true);
}

TEditObjDash::TEditObjDash(iPageHost& host) : TEditObjBase(host, PAGE_DASH) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjDash");
  resize(286, 257);
  auto* caption = new QLabel("Dash pattern (dash - gap - dash - gap - ...)", this);
  caption->setObjectName("SpTBXLabel2");
  caption->setGeometry(8, 11, 270, 18);
  mPattern = &AddValueField(this, "valX1", "okX1");
  mPattern->Place(8, 32, 239);
  // The pattern is text the element reads, not a value.
  mPattern->OnApply = [this](TPageValueField&) { ApplyPattern(); };
  Anchors().Stretch(*mPattern);
  page_label(this, "start", 8, 64, 30)->setObjectName("SpTBXLabel1");
  mStart = &AddValueField(this, "valY1", "okY1");
  mStart->Place(40, 64, 207);
  mStart->value = [this] { return mDash ? &mDash->StartValue() : nullptr; };
  mStart->OnApply = [this](TPageValueField& field) {
    if (!mDash) return;
    // The new start must be applied before the repaint is asked for, since the preview reads the
    // element and not the field.
    ApplyValueEdit(field, mDash->StartValue());
    mPreview->Invalidate();
  };
  Anchors().Stretch(*mStart);
  mPreview = std::make_unique<TPagePreview>(
      this, QRect(131, 100, cnPagePreviewSide, cnPagePreviewSide),
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
  Anchors().Keep(mPreview->Panel());
}

TEditObjDash::~TEditObjDash() = default;

void TEditObjDash::FormShow() {
  mDash = pen_dash_of_entry(Entry());
  if (!mDash) return;
  cPageUpdating updating(UpdatingCount());
  {
    cToolRootLock lock(Root());
    mPattern->ShowText(mDash->DashText());
    mPattern->SetColor(mDash->Valid() ? CLR_GREEN : CLR_RED);
    // A dash without a start starts at 0, written so (drawn the same, so nobody is told).
    std::string start;
    mDash->StartValue().AsText(start);
    // Must come before ShowValue below, so that the field shows the "0" and not an empty text.
    if (start.empty()) mDash->SetStart("0", Root(), List());
  }
  ShowValue(*mStart);
  mPreview->Invalidate();
}

void TEditObjDash::ApplyPattern() {
  if (!mDash) return;
  bool valid = false;
  {
    cToolRootLock lock(Root());
    // The text goes to the element whether or not it makes a valid pattern; a bad one is marked
    // only by the red colour. Valid() is read under the same lock, so it answers for this very
    // text.
    mDash->SetDash(mPattern->Text());
    valid = mDash->Valid();
  }
  mPattern->SetColor(valid ? CLR_GREEN : CLR_RED);
  mPreview->Invalidate();
  // Told at every apply, the same pattern too.
  NotifyChanged();
}

void TEditObjDash::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mDash) return;
  rDashPreview copy;
  {
    cToolRootLock lock(Root());
    copy = dash_preview_copy(*mDash);
  }
  dash_preview_draw(rs, width, height, copy);
}
