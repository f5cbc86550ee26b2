// The line tool settings dialog: edits one line record (an object's or the current tool's)
// on a working copy, on the "Line" and "Shadow" tabs, with the line preview and the line
// profiles. The shadow is always a drop shadow here ("Zoom" is hidden; a pasted shadow
// becomes a drop shadow). Apply copies the working record back (and, when asked, into the
// current tool), without the shadow when it is off.
//
//   TFormToolLine dialog(line_for_object(composer, dock_left, dock_top, &object, &settings.tool_line, pool));
//   if (dialog.exec() == QDialog::Accepted) ... redraw the object ...
//
// The caller owns the dialog; closing does not free it.
#pragma once

#include <cstdint>

#include "capture/records/com_shape_attr.h"
#include "tools/dialogs/form_tool_figure.h"

class TFormToolLine : public TFormToolFigureOf<rTLineAttr> {
public:
  explicit TFormToolLine(const rToolLineOptions& options);

  // The controls of the "Line" tab, for tests.
  TSpinEditGauge* LineWidth() const { return mWidth; }
  TQLNColorButton* LineColor() const { return mColor; }
  TQLNCheckBox* StartArrow() const { return mStartArrow; }
  TSpinEditGauge* StartSize() const { return mStartSize; }
  TQLNCheckBox* EndArrow() const { return mEndArrow; }
  TSpinEditGauge* EndSize() const { return mEndSize; }
  rColorButton LineBinding() const;

protected:
  void ShowRecord() override;

private:
  void BuildLinePage(QWidget* page);
  void BindHandlers();

  TSpinEditGauge* mWidth = nullptr;
  TQLNColorButton* mColor = nullptr;
  TQLNCheckBox* mStartArrow = nullptr;
  TSpinEditGauge* mStartSize = nullptr;
  TQLNCheckBox* mEndArrow = nullptr;
  TSpinEditGauge* mEndSize = nullptr;
};
