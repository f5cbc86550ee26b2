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
#include <memory>

#include "capture/records/com_shape_attr.h"
#include "tools/dialogs/form_tool_figure.h"

class TSpinEditGauge;
struct rColorButton;

struct rToolLineOptions {
  rToolFigureOptions frame;
  rTLineAttr* record = nullptr;        // receives the working record on Apply
  rTLineAttr* current_tool = nullptr;  // also receives it with "Set also as The Current Tool"
};

// The composer's two ways to open the dialog, 2 pixels below the top-left corner of its left
// dock: for the selected line object (the current tool offered as a second target), or for
// the current tool itself.
rToolLineOptions line_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, rTLineAttr* object,
                                 rTLineAttr* current_tool, const cColorsPool* web_safe);
rToolLineOptions line_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTLineAttr* tool,
                                       const cColorsPool* web_safe);

class TFormToolLine : public TFormToolFigure {
public:
  explicit TFormToolLine(const rToolLineOptions& options);
  ~TFormToolLine() override;

  const rTLineAttr* PreviewLine() const override { return mWorking.get(); }
  rTLineAttr& Working() { return *mWorking; }
  void SyncProfile() override;

  // The controls of the "Line" tab, for tests.
  TSpinEditGauge* LineWidth() const { return mWidth; }
  TQLNColorButton* LineColor() const { return mColor; }
  TQLNCheckBox* StartArrow() const { return mStartArrow; }
  TSpinEditGauge* StartSize() const { return mStartSize; }
  TQLNCheckBox* EndArrow() const { return mEndArrow; }
  TSpinEditGauge* EndSize() const { return mEndSize; }
  rColorButton LineBinding() const;

protected:
  void LoadControls() override;
  void StoreRecord(bool also_current) override;

private:
  void BuildLinePage(QWidget* page);
  void BindHandlers();
  void EnsureShadow();
  const rTLineAttr& StoredForm() { return figure_stored_form(*mWorking, mStored); }

  rTLineAttr* mRecord;
  rTLineAttr* mCurrentTool;
  std::unique_ptr<rTLineAttr> mWorking;
  std::unique_ptr<rTLineAttr> mStored;  // figure_stored_form's
  TSpinEditGauge* mWidth = nullptr;
  TQLNColorButton* mColor = nullptr;
  TQLNCheckBox* mStartArrow = nullptr;
  TSpinEditGauge* mStartSize = nullptr;
  TQLNCheckBox* mEndArrow = nullptr;
  TSpinEditGauge* mEndSize = nullptr;
};
