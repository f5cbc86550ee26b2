// TEditObjLine: the page of a line (element kind 1, rObjLine, "Draw Line"): its two end
// points as four value fields. The canvas drives the same fields while the user drags an
// end, and "Convert To Curves (Path)" records the line as the element draws it.
//
// Layout (286 x 135): "x1" valX1, "y1" valY1, "x2" valX2, "y2" valY2, each with its
// indicator okX1 ... okY2 at the right edge.
#pragma once

#include "designer/pages/edit_obj_base.h"

class rObjLine;

class TEditObjLine : public TEditObjBase {
public:
  explicit TEditObjLine(iPageHost& host);
  ~TEditObjLine() override;

  rObjLine* Element() const { return mElement; }

  bool CanOutline() const override { return true; }
  void DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries* list, rDrawEntry* entry) override;

protected:
  void FormShow() override;

private:
  rObjLine* mElement = nullptr;
};
