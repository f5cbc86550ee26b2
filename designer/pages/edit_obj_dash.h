// TEditObjDash: the page of the pen dash command (kind 15, rObjPenDash): the pattern as text
// ("dash - gap - dash - gap ..."), which the element reads into pairs, and the offset at which
// the pattern starts, a value field. The preview strokes three shapes of different widths with
// the pattern.
//
// Layout (286 x 257): the caption over the pattern field valX1 with okX1; "start" with valY1
// and okY1; the 145 x 145 preview at the right edge below.
#pragma once

#include <memory>
#include <vector>

#include "designer/pages/edit_obj_base.h"
#include "elements/kinds/com_skins_pen.h"

// What the preview draws with: a copy of the element's pairs and the start's current value,
// taken under the root's lock (reading a value writes its cache).
struct rDashPreview {
  std::vector<rDashItem> dashes;
  double start = 0;
};
rDashPreview dash_preview_copy(rObjPenDash& dash);

// The content of the dash preview, every stroke with the pattern (solid without pairs):
// a green line 15 wide from (20, h - 20) to (w - 20, h - 20), a black rectangle 6 wide at
// (20, 20) of w - 40 x h - 60, and a red ellipse 3 wide about (w / 2, h / 2 - 10) with radii
// w / 2 - 30 and h / 2 - 40. The context is solid again afterwards.
void dash_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, const rDashPreview& dash);

class TEditObjDash : public TEditObjBase {
public:
  explicit TEditObjDash(iPageHost& host);
  ~TEditObjDash() override;

  rObjPenDash* Element() const { return mDash; }
  TPageValueField& ValX1() const { return *mPattern; }
  TPageValueField& ValY1() const { return *mStart; }
  TPagePreview& Preview() const { return *mPreview; }

protected:
  void FormShow() override;

private:
  // The pattern field's text into the element; the designer hears of every apply.
  void ApplyPattern();
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

  rObjPenDash* mDash = nullptr;
  TPageValueField* mPattern = nullptr;
  TPageValueField* mStart = nullptr;
  std::unique_ptr<TPagePreview> mPreview;
};
