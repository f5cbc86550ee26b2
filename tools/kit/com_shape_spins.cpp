/*
 * Builds a two-by-two grid of labelled spins and switches it between shapes. ShowValues stores the
 * parameters in mParams and fills the cells from their forms; a later change of a spin passes
 * through OnChange, which rebuilds the forms from that same mParams before it hands the value to
 * OnStore.
 */
#include "tools/kit/com_shape_spins.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QWidget>

#include "platform/zef_platform_spin_gauge.h"
#include "tools/kit/com_dialog_guard.h"

cShapeSpins::cShapeSpins(QWidget* parent, int32_t x, int32_t y, bool* guard) : mGuard(guard) {
  for (int32_t i = 0; i < 4; ++i) {
    // Cells run row by row: i = 3 is column 1, row 1, so it starts at (x + 160, y + 56).
    const int32_t left = x + (i % 2) * 160, top = y + (i / 2) * 56;
    mLabels[i] = new QLabel(parent);
    mLabels[i]->setGeometry(left, top, 150, 20);
    mSpins[i] = new TSpinEditGauge(parent);
    mSpins[i]->setGeometry(left, top + 22, 110, 28);
    mSpins[i]->OnChange = [this, i](TSpinEditGauge* spin) {
      if (*mGuard || !OnStore) return;
      const rShapeParamForms forms = shape_param_forms(mParams);
      const rSpinForm* form[4] = {&forms.first, &forms.angle, &forms.longer, &forms.shorter};
      if (form[i]->enabled) OnStore(i, spin->Value());
    };
  }
}

void cShapeSpins::ShowValues(eShapeParams params, double first, double angle, double longer, double shorter) {
  // Held to the end of the refill, so an OnChange set off by a setter below stores nothing.
  cDialogGuard hold(mGuard);
  mParams = params;
  const rShapeParamForms forms = shape_param_forms(params);
  const rSpinForm* form[4] = {&forms.first, &forms.angle, &forms.longer, &forms.shorter};
  const double values[4] = {first, angle, longer, shorter};
  for (int32_t i = 0; i < 4; ++i) {
    mLabels[i]->setText(QString::fromStdString(form[i]->label));
    TSpinEditGauge* spin = mSpins[i];
    if (form[i]->enabled) {
      spin->SetDecimals(form[i]->decimals);
      spin->SetStep(form[i]->step);
      spin->SetRange(form[i]->minimum, form[i]->maximum);
      spin->SetValue(values[i]);
      spin->setEnabled(true);
    } else {
      spin->setEnabled(false);
      spin->Edit()->clear();
    }
  }
}
