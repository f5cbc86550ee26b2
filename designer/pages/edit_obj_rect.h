// TEditObjRect: the page of a rectangle (element kind 3, rObjRectangle, "Draw Rectangle"):
// its box, rotation and corner rounding as value fields, and the switch that gives each
// corner a pair of radii of its own.
//
// The box's four fields hold whichever form the rectangle is stored in (size_form): x, y,
// width and height, or its two corners; the labels "width" and "height" stay in corner
// form, where they edit the second corner's x and y.
//
// Layout (286 x 473): "x" valX1, "y" valY1, "width" valX2, "height" valY2, "rotation"
// valAn, "corner rounding" valCR; the check box indCR "Individual Corner Roundings " over
// the group indPanel (hidden while the switch is off) with "Top Left X" valXTL ...
// "Bottom Right Y" valYBR in the order of eRectCorner.
//
// Showing a rectangle with individual corners that lacks some of the eight values gives
// them "0" under the root's lock, unreported: a missing corner value draws as 0.
#pragma once

#include "designer/pages/edit_obj_base.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class rObjRectangle;

class TEditObjRect : public TEditObjBase {
public:
  explicit TEditObjRect(iPageHost& host);
  ~TEditObjRect() override;

  rObjRectangle* Element() const { return mElement; }
  QCheckBox* IndCR() const { return mIndCR; }
  QGroupBox* IndPanel() const { return mIndPanel; }
  QLabel* LbCR() const { return mLbCR; }
  // The field of a corner value (eRectCorner).
  TPageValueField& Corner(uint8_t corner) const { return *mCorners[corner & 7]; }

  bool CanOutline() const override { return true; }
  void DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries* list, rDrawEntry* entry) override;

protected:
  void FormShow() override;

private:
  // With individual corners: cr greyed, the group shown with all eight values (made when
  // missing); without: cr as its value says, the group hidden, the eight values kept.
  void ShowCornerState();
  void CornersClicked();

  rObjRectangle* mElement = nullptr;
  TPageValueField* mCR = nullptr;
  TPageValueField* mCorners[8] = {};
  QLabel* mLbCR = nullptr;
  QCheckBox* mIndCR = nullptr;
  QGroupBox* mIndPanel = nullptr;
};
