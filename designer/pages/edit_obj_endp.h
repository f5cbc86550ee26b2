// TEditObjEndP: the page of an end-point calculation (element kind 40, rObjEndpoint,
// "Calculation of End Point"): the point it measures from, the angle and the distance as
// value fields, and the two value variables that receive the end point, chosen from the
// variables before it that hold a constant. Every change goes through the element's
// setters, which clear its computed flag, so that the next drawing computes the point anew.
//
// Layout (286 x 197): "x" valX, "y" valY, "angle" valAngle, "distance" valDist, "Result X"
// valRX and "Result Y" valRY (editable lists), each with its indicator okX ... okRY.
#pragma once

#include "designer/pages/edit_obj_base.h"

class rObjEndpoint;

class TEditObjEndP : public TEditObjBase {
public:
  explicit TEditObjEndP(iPageHost& host);
  ~TEditObjEndP() override;

  rObjEndpoint* Element() const { return mElement; }
  TPageReferenceCombo& ValRX() const { return *mResult[0]; }
  TPageReferenceCombo& ValRY() const { return *mResult[1]; }

protected:
  void FormShow() override;

private:
  void ShowResults();
  // The typed or picked name as the result variable (0: x, 1: y): refused by the character
  // rule, or set without its trailing blanks; a name that is no value variable of the list
  // removes the result. Notified when the result changed.
  void ApplyResult(int32_t which);

  rObjEndpoint* mElement = nullptr;
  TPageReferenceCombo* mResult[2] = {};
};
