// TEditObjShapeMerge: the page of a shape merge (element kinds 46 "Merge Shapes" and 47
// "Magnifier Lenses", rObjShapeMerge). A text tool's merge chooses which parts are merged
// into one outline: the text shape, the numbering and the router (roles 35, 36 and 43 of
// its parts; other roles stay as they are). A lens's merge holds the default zoom in percent
// as a spin edit with a slider, written a quarter second after the last move or at once on
// Enter, and two switches. A part's click tells the designer with the entry (it drops the
// merged outline, which is built again); the zoom and the switches tell it without one.
//
// Layout (286 x 248): panelMerge " Shapes to Merge " with mergeShape, mergeNumbering and
// mergeRouter; in the same place panelZoom " Default Zoom " with valBegin and trackBegin;
// allowOnly and fitZoom below it.
#pragma once

#include "designer/pages/edit_obj_base.h"

class QCheckBox;
class QGroupBox;
class TPageNumberRow;
class rObjShapeMerge;

class TEditObjShapeMerge : public TEditObjBase {
public:
  explicit TEditObjShapeMerge(iPageHost& host);
  ~TEditObjShapeMerge() override;

  rObjShapeMerge* Element() const { return mElement; }
  QGroupBox* PanelMerge() const { return mPanelMerge; }
  QGroupBox* PanelZoom() const { return mPanelZoom; }
  // By role: 35, 36 or 43; null for another.
  QCheckBox* MergeBox(uint8_t role) const;
  TPageNumberRow& Zoom() const { return *mZoom; }
  QCheckBox* AllowOnly() const { return mAllowOnly; }
  QCheckBox* FitZoom() const { return mFitZoom; }

protected:
  void FormShow() override;
  // The zoom and the switches: the designer redraws and marks the document, with no element.
  void NotifyChanged() override;

private:
  void ShowParts();
  void PartClicked(uint8_t role);
  void FlagClicked(QCheckBox* box, uint8_t& flag);

  rObjShapeMerge* mElement = nullptr;
  QGroupBox* mPanelMerge = nullptr;
  QGroupBox* mPanelZoom = nullptr;
  QCheckBox* mMergeBoxes[3] = {};
  TPageNumberRow* mZoom = nullptr;
  QCheckBox* mAllowOnly = nullptr;
  QCheckBox* mFitZoom = nullptr;
};
