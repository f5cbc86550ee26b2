// TEditObjOrigin: the page of a coordinates origin (element kind 36, rObjOrigin,
// "Coordinates Origin"): which origin the drawing that follows uses, the default one, the
// spot or a custom point given by two value fields. The custom point stays stored whatever
// the kind; the fields show only while the kind is custom. The canvas drives valX1 and
// valY1 while the user drags the origin.
//
// Layout (286 x 168): the options orgDefault "Default", orgSpot "Spot", orgCustom "Custom",
// the last on the top edge of the group panelCustom with "x" valX1 and "y" valY1.
#pragma once

#include "designer/pages/edit_obj_base.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class rObjOrigin;

class TEditObjOrigin : public TEditObjBase {
public:
  explicit TEditObjOrigin(iPageHost& host);
  ~TEditObjOrigin() override;

  rObjOrigin* Element() const { return mElement; }
  // By origin kind (eOriginKind).
  QRadioButton* Option(uint8_t kind) const;
  QGroupBox* PanelCustom() const { return mPanelCustom; }

protected:
  void FormShow() override;

private:
  // The option of the element's kind checked, the custom group shown for CUSTOM only.
  void ShowKind();
  void KindClicked(uint8_t kind);

  rObjOrigin* mElement = nullptr;
  QButtonGroup* mKinds = nullptr;
  QGroupBox* mPanelCustom = nullptr;
};
