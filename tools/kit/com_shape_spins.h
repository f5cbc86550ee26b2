// The four parameter spins of a shape box (the callout body's and the number badge's): the
// first spin (rounding, sides or corners), the angle, "Longer (%)" and "Shorter (%)", each
// under its label, laid out and blanked by the shape's parameters.
//
//   cShapeSpins spins(page, 12, 90, &guard);
//   spins.Show(body_shape_params(index), record);          // under the guard
//   spins.OnStore = [this](int32_t which, double value) {  // an enabled spin changed
//     shape_spin_store(working, spins.Params(), which, value); SyncProfile(); Redraw(); };
#pragma once

#include <cstdint>
#include <functional>

#include "tools/kit/com_tool_dialog_rules.h"

class QLabel;
class QWidget;
class TSpinEditGauge;

class cShapeSpins {
public:
  // Two columns of two label-and-spin rows from (x, y); the dialog's guard.
  cShapeSpins(QWidget* parent, int32_t x, int32_t y, bool* guard);

  // The forms of the parameters with the record's values; blank spins have empty labels
  // and texts and are disabled. Runs under the guard.
  template <class tRecord>
  void Show(eShapeParams params, const tRecord& record) {
    ShowValues(params, shape_first_value(record, params), record.shp_angle, record.shp_rlong, record.shp_rshrt);
  }
  void ShowValues(eShapeParams params, double first, double angle, double longer, double shorter);
  eShapeParams Params() const { return mParams; }

  // 0 the first spin, 1 the angle, 2 "Longer (%)", 3 "Shorter (%)": reported only while the
  // guard is clear and the spin belongs to the shown parameters.
  std::function<void(int32_t which, double value)> OnStore;

  TSpinEditGauge* Spin(int32_t which) const { return mSpins[which & 3]; }
  QLabel* Label(int32_t which) const { return mLabels[which & 3]; }

private:
  bool* mGuard;
  eShapeParams mParams = SHAPE_PARAMS_NONE;
  QLabel* mLabels[4];
  TSpinEditGauge* mSpins[4];
};

// Stores a parameter spin's value into the record as the shape's parameters allow: the first
// spin by shape_store_first, the angle for polygons and stars (-180 to 180), the star's radii
// (5 to 100, truncated) for stars only; nothing otherwise.
template <class tRecord>
void shape_spin_store(tRecord& record, eShapeParams params, int32_t which, double value) {
  const auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; };
  switch (which) {
    case 0: shape_store_first(record, params, value); break;
    case 1:
      if (params == SHAPE_PARAMS_POLYGON || params == SHAPE_PARAMS_STAR) record.shp_angle = clamp(value, -180, 180);
      break;
    case 2:
      if (params == SHAPE_PARAMS_STAR) record.shp_rlong = int32_t(clamp(value, 5, 100));
      break;
    case 3:
      if (params == SHAPE_PARAMS_STAR) record.shp_rshrt = int32_t(clamp(value, 5, 100));
      break;
    default: break;
  }
}
