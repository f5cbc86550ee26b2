// The frame the line and the shape tool settings dialogs share on the frame of every tool
// dialog (form_tool_dialog.h), laid out by the record kind (rTLineAttr, rTShapeAttr): two
// tabs on the right, the dialog's own page and the shadow page with its one group, and a
// "Profiles && Preview" tab laid out around a preview of the kind's size. The record has
// one shadow, and the profile box compares the record as Apply stores it (without the
// shadow when that is off). A line's shadow is always a drop shadow ("Zoom" is hidden, a
// pasted shadow becomes one).
//
//   class TFormToolLine : public TFormToolFigureOf<rTLineAttr> { ... };
//   TFormToolLine::TFormToolLine(const rToolLineOptions& options) : TFormToolFigureOf(options) {
//     BuildLinePage(Page(FIGURE_OWN_PAGE));
//     ... its handlers ...
//   }
//
// The caller owns the dialog; closing does not free it. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "capture/records/com_shape_attr.h"
#include "tools/dialogs/form_tool_dialog.h"

enum eToolFigurePage : int32_t { FIGURE_OWN_PAGE, FIGURE_SHADOW_PAGE, FIGURE_PAGES };

template <class R>
struct tToolFigureOptions {
  rToolDialogOptions frame;
  R* record = nullptr;        // receives the working record on Apply
  R* current_tool = nullptr;  // also receives it with "Set also as The Current Tool"
};

// The composer's two ways to open a dialog, 2 pixels below the top-left corner of its left
// dock, with the kind's heading: for the selected object (the current tool offered as a
// second target), or for the current tool itself.
template <class R>
tToolFigureOptions<R> figure_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, R* object,
                                        R* current_tool, const cColorsPool* web_safe);
template <class R>
tToolFigureOptions<R> figure_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, R* tool,
                                              const cColorsPool* web_safe);

// The options and the two ways of each dialog.
using rToolLineOptions = tToolFigureOptions<rTLineAttr>;
using rToolShapeOptions = tToolFigureOptions<rTShapeAttr>;
inline constexpr auto& line_for_object = figure_for_object<rTLineAttr>;
inline constexpr auto& line_for_current_tool = figure_for_current_tool<rTLineAttr>;
inline constexpr auto& shape_for_object = figure_for_object<rTShapeAttr>;
inline constexpr auto& shape_for_current_tool = figure_for_current_tool<rTShapeAttr>;

// The frame of either dialog, whatever its record.
class TFormToolFigure : public TFormToolDialog {
protected:
  using TFormToolDialog::TFormToolDialog;
};

// The frame over the dialog's record kind.
template <class R>
class TFormToolFigureOf : public TFormToolFigure {
public:
  R& Working() { return *mWorking; }

  const rTLineAttr* PreviewLine() const override;
  const rTShapeAttr* PreviewShape() const override;

protected:
  // The window, the pages, the shadow group and the bottom bar.
  explicit TFormToolFigureOf(const tToolFigureOptions<R>& options);

  R* mWorking;
};

extern template class TFormToolFigureOf<rTLineAttr>;
extern template class TFormToolFigureOf<rTShapeAttr>;
