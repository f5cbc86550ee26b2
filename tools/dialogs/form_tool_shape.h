// The shape tool settings dialog: edits one shape record (an object's or the current
// tool's) on a working copy, on the "Form" and "Shadow" tabs, with the shape preview and
// the shape profiles. The shape list offers "Rectangle", "Rounded Rectangle", "Circle",
// "Ellipse", "Polygon" and "Star"; the parameter spins show what the chosen shape uses.
// Apply copies the working record back (and, when asked, into the current tool), without
// the shadow when it is off.
//
//   TFormToolShape dialog(shape_for_current_tool(composer, dock_left, dock_top, &settings.tool_shape, pool));
//   dialog.exec();
//
// The caller owns the dialog; closing does not free it.
#pragma once

#include <cstdint>
#include <memory>

#include "capture/records/com_shape_attr.h"
#include "tools/dialogs/form_tool_figure.h"

class cShapeSpins;

class TFormToolShape : public TFormToolFigureOf<rTShapeAttr> {
public:
  explicit TFormToolShape(const rToolShapeOptions& options);
  ~TFormToolShape() override;

  // The controls of the "Form" tab, for tests.
  QComboBox* ShapeList() const { return mShape; }
  cShapeSpins& Spins() const { return *mSpins; }
  TQLNColorButton* Background() const { return mBackground; }
  TQLNCheckBox* UseBorder() const { return mUseBorder; }
  TSpinEditGauge* Border() const { return mBorder; }
  TQLNColorButton* BorderColor() const { return mBorderColor; }
  rColorButton BackgroundBinding() const;
  rColorButton BorderBinding() const;

protected:
  void ShowRecord() override;

private:
  void BuildFormPage(QWidget* page);
  void BindHandlers();
  void ShowParams();

  QComboBox* mShape = nullptr;
  std::unique_ptr<cShapeSpins> mSpins;
  TQLNColorButton* mBackground = nullptr;
  TQLNCheckBox* mUseBorder = nullptr;
  TSpinEditGauge* mBorder = nullptr;
  TQLNColorButton* mBorderColor = nullptr;
};
