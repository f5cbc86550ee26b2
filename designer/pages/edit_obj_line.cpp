/*
 * Shows the two end points of a line as four value fields that work directly on the element's
 * coordinates. The constructor builds the fields from a table, FormShow looks up the line behind
 * the current entry and fills them, and DrawOutline hands that same element on for drawing.
 */
#include "designer/pages/edit_obj_line.h"

#include <QLabel>

#include "designer/pages/property_pages.h"
#include "elements/kinds/com_skins_lines.h"

std::unique_ptr<TEditObjBase> edit_obj_line_create(iPageHost& host) { return std::make_unique<TEditObjLine>(host); }

namespace {

struct rLineRow {
  const char* label;
  const char* edit;
  const char* button;
};
// In the order of rObjLine::Coordinate.
constexpr rLineRow cnLineRows[] = {
    {"x1", "valX1", "okX1"},
    {"y1", "valY1", "okY1"},
    {"x2", "valX2", "okX2"},
    {"y2", "valY2", "okY2"},
};

}  // namespace

TEditObjLine::TEditObjLine(iPageHost& host) : TEditObjBase(host, PAGE_LINE) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjLine");
  resize(286, 135);
  for (int32_t i = 0; i < int32_t(std::size(cnLineRows)); ++i) {
    const rLineRow& row = cnLineRows[i];
    // Rows are 32 apart, starting at 8: 8, 40, 72 and 104.
    const int32_t y = 8 + 32 * i;
    page_label(this, row.label, 2, y, 20);
    TPageValueField& field = AddValueField(this, row.edit, row.button);
    field.Place(24, y, 223);
    // Looks mElement up at each call, so the fields follow whatever FormShow found last and get
    // null while there is no line.
    field.value = [this, i] { return mElement ? &mElement->Coordinate(i) : nullptr; };
    Anchors().Stretch(field);
  }
}

TEditObjLine::~TEditObjLine() = default;

void TEditObjLine::FormShow() {
  mElement = line_of_entry(Entry());
  if (!mElement) return;
  cPageUpdating updating(UpdatingCount());
  for (const auto& field : ValueFields()) ShowValue(*field);
}

void TEditObjLine::DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries*, rDrawEntry*) {
  DrawElementOutline(mElement, surface, font);
}
