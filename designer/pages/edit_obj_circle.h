// TEditObjCircle: the page of a circle (element kind 2, rObjCircle, "Draw Circle"): the
// centre, the rotation and the radius as value fields, the switch that makes it an ellipse
// with a height radius of its own, and the switch that draws a part of it (an arc, a pie or
// a chord between a starting and an ending angle).
//
// Layout (286 x 312): "x" valX, "y" valY, "rotation" valCR, "radius" valR; the check box
// isEll "Ellipse (height radius)" over valRH; the check box usePartial on the top edge of
// the group partPanel (hidden while the circle is whole) with partArc, partPie, partChord,
// "Starting Angle" valStart and "Ending Angle" valSweep.
//
// Showing a partial circle that never had its angles gives it start "0" and sweep "90"
// under the root's lock, unreported: they draw what a partial circle without them draws.
// "Convert To Curves (Path)" records a whole circle as two half-circle arcs.
#pragma once

#include "designer/pages/edit_obj_base.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class rObjCircle;

class TEditObjCircle : public TEditObjBase {
public:
  explicit TEditObjCircle(iPageHost& host);
  ~TEditObjCircle() override;

  rObjCircle* Element() const { return mElement; }
  QCheckBox* IsEll() const { return mIsEll; }
  QCheckBox* UsePartial() const { return mUsePartial; }
  QGroupBox* PartPanel() const { return mPartPanel; }
  // By part kind: 0 arc, 1 pie, 2 chord.
  QRadioButton* PartOption(uint8_t kind) const;

  bool CanOutline() const override { return true; }
  // The element as it draws, a whole circle as a path (the root's circles_as_paths).
  void DrawOutline(cRendererSurface& surface, cFontWinTT& font, cDrawEntries* list, rDrawEntry* entry) override;

protected:
  void FormShow() override;

private:
  // valRH enabled with its validity's colour for an ellipse; else disabled and gray.
  void ShowHeightRadiusState();
  // The group for a partial circle: its kind checked, start and sweep made when missing.
  void ShowPartialState();
  void CheckPartKind();
  void EllipseClicked();
  void PartialClicked();
  void PartKindClicked(uint8_t kind);

  rObjCircle* mElement = nullptr;
  TPageValueField* mR = nullptr;
  TPageValueField* mRH = nullptr;
  TPageValueField* mStart = nullptr;
  TPageValueField* mSweep = nullptr;
  QCheckBox* mIsEll = nullptr;
  QCheckBox* mUsePartial = nullptr;
  QGroupBox* mPartPanel = nullptr;
  QButtonGroup* mPartKinds = nullptr;
};
