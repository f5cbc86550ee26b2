// TEditObjShadow: the page of a shadow definition (element kind 35, rObjShadow, "Shadow
// Definition"): the entry's name, the type (drop or zoom) and the direction at once; the
// offset and the blur radius as spin edits with sliders, each written a quarter second after
// its last move or at once on Enter; "Generate Shadow From Fill" and "Blur" at once. The blur
// row shows only while the blur is on; turning it off keeps the radius.
//
// A mode the page cannot choose shows as what the element is written as: any mode but drop
// as "Zoom" (a new element's mode 0 is saved as a zoom shadow); a direction of N, W, E or S
// as "SE"; each stays stored until the user picks another.
//
// Layout (286 x 256): "Name" valName; " Type " with kindDrop and kindZoom; " Direction "
// with trackNW, trackNE, trackSW, trackSE; "Offset" ofsInput and ofsSlider; shFF; useBlur
// on the top edge of panelBlur with "Radius" blurInput and blurSlider.
#pragma once

#include "designer/pages/edit_obj_base.h"

class QButtonGroup;
class QCheckBox;
class QRadioButton;
class TPageNumberRow;
class rObjShadow;

class TEditObjShadow : public TEditObjBase {
public:
  explicit TEditObjShadow(iPageHost& host);
  ~TEditObjShadow() override;

  rObjShadow* Element() const { return mElement; }
  TPageNameField& ValName() const { return *mName; }
  // By mode: 1 drop, 3 zoom.
  QRadioButton* Kind(uint8_t mode) const;
  // By direction 0 NW, 1 NE, 2 SW, 3 SE.
  QRadioButton* Track(uint8_t direction) const;
  TPageNumberRow& Offset() const { return *mOffset; }
  TPageNumberRow& Blur() const { return *mBlur; }
  QCheckBox* FromFill() const { return mFromFill; }
  QCheckBox* UseBlur() const { return mUseBlur; }
  QWidget* PanelBlur() const { return mPanelBlur; }

protected:
  void FormShow() override;

private:
  // The options checked from the element, the blur row shown while the blur is on.
  void ShowChoices();
  void KindClicked(uint8_t mode);
  void TrackClicked(uint8_t direction);
  void FromFillClicked();
  void UseBlurClicked();

  rObjShadow* mElement = nullptr;
  TPageNameField* mName = nullptr;
  QButtonGroup* mKinds = nullptr;
  QButtonGroup* mTracks = nullptr;
  TPageNumberRow* mOffset = nullptr;
  TPageNumberRow* mBlur = nullptr;
  QCheckBox* mFromFill = nullptr;
  QCheckBox* mUseBlur = nullptr;
  QWidget* mPanelBlur = nullptr;
};
