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

class TSpinEditGauge;
class cShapeSpins;
struct rColorButton;

struct rToolShapeOptions {
  rToolFigureOptions frame;
  rTShapeAttr* record = nullptr;        // receives the working record on Apply
  rTShapeAttr* current_tool = nullptr;  // also receives it with "Set also as The Current Tool"
};

rToolShapeOptions shape_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTShapeAttr* object,
                                   rTShapeAttr* current_tool, const cColorsPool* web_safe);
rToolShapeOptions shape_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTShapeAttr* tool,
                                         const cColorsPool* web_safe);

class TFormToolShape : public TFormToolFigure {
public:
  explicit TFormToolShape(const rToolShapeOptions& options);
  ~TFormToolShape() override;

  const rTShapeAttr* PreviewShape() const override { return mWorking.get(); }
  rTShapeAttr& Working() { return *mWorking; }
  void SyncProfile() override;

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
  void LoadControls() override;
  void StoreRecord(bool also_current) override;

private:
  void BuildFormPage(QWidget* page);
  void BindHandlers();
  void EnsureShadow();
  const rTShapeAttr& StoredForm() { return figure_stored_form(*mWorking, mStored); }
  void ShowParams();

  rTShapeAttr* mRecord;
  rTShapeAttr* mCurrentTool;
  std::unique_ptr<rTShapeAttr> mWorking;
  std::unique_ptr<rTShapeAttr> mStored;  // figure_stored_form's
  QComboBox* mShape = nullptr;
  std::unique_ptr<cShapeSpins> mSpins;
  TQLNColorButton* mBackground = nullptr;
  TQLNCheckBox* mUseBorder = nullptr;
  TSpinEditGauge* mBorder = nullptr;
  TQLNColorButton* mBorderColor = nullptr;
};
