/*
 * Builds the shared part of the line and shape settings dialogs from one table with a row per
 * record kind. An opening function fills the options; the constructor turns the row into a
 * rToolDialogLook, hands the base a records object over the target records and takes mWorking from
 * it. cnFigureKind picks the row at compile time, so both dialogs run the same code with different
 * sizes, texts and profile lists. The templates are defined here and instantiated at the end for
 * the two kinds.
 */
#include "tools/dialogs/form_tool_figure.h"

#include <type_traits>

#include "capture/records/com_shadow_attr.h"
#include "tools/common/com_profile_box.h"
#include "tools/common/com_tool_profiles.h"
#include "tools/dialogs/com_tool_dialog_records.h"

namespace {

// What the two kinds' dialogs differ in.
struct rToolFigureKind {
  int32_t width, height;                  // the client area
  int32_t preview_width, preview_height;  // the preview panel
  const char* icon;                       // the top heading's, an embedded image
  const char* help_file;                  // the top heading's "?"
  const char* captions[2];                // the top heading for an object, for the current tool
  rToolDialogPage pages[FIGURE_PAGES];    // the own page, then "Shadow"
  rToolDialogShadow shadow[1];            // the shadow page's group
  rFormConfig rCaptureCommons::*placement;  // the stored placement of the window
};

// The line's, then the shape's.
const rToolFigureKind cnToolFigureKinds[2] = {
    {620, 390, 222, 217, "..\\tool_set_line.png", "quellon-pictavon-doc-tool-arrow-line.chm",
     {"Line Object Properties", "The Current Line Tool Properties"},
     {{0, "Line", "Line Options", "quellon-pictavon-doc-tab-arrow-line.chm"},
      {0, "Shadow", "Line Shadow", "quellon-pictavon-doc-tab-line-shadow.chm"}},
     {{FIGURE_SHADOW_PAGE, "Use Line Shadow ", SHADOW_OUTLINE_NONE, true, true}}, &rCaptureCommons::form_setl},
    {680, 450, 280, 280, "..\\tool_set_shape.png", "quellon-pictavon-doc-tool-shape.chm",
     {"Shape Object Properties", "The Current Shape Tool Properties"},
     {{0, "Form", "Shape Form", "quellon-pictavon-doc-tab-shape-form.chm"},
      {0, "Shadow", "Shape Form Shadow", "quellon-pictavon-doc-tab-shadow.chm"}},
     {{FIGURE_SHADOW_PAGE, "Use Shape Shadow ", SHADOW_OUTLINE_WITH_USE}}, &rCaptureCommons::form_stsh},
};
// The tab shown when the last dialog of the kind closed, for the run.
int32_t gToolFigureTabIndex[2] = {};

// The row of a record type in cnToolFigureKinds and gToolFigureTabIndex: 1 for rTShapeAttr, 0 for
// whatever else, so a third kind would silently take the line's row.
template <class R>
constexpr int32_t cnFigureKind = std::is_same_v<R, rTShapeAttr> ? 1 : 0;

// The constexpr branch keeps the discarded call from being instantiated, so the list and save
// function of one kind are not paired with the record type of the other.
template <class R>
cProfileBox figure_profiles() {
  if constexpr (cnFigureKind<R> == 0) return cProfileBox::Of<R>(gLineProfiles.get(), save_line_profiles);
  else return cProfileBox::Of<R>(gShapeProfiles.get(), save_shape_profiles);
}

// One slot, matching the single entry of rToolFigureKind::shadow. The lambda must return a
// reference: with plain auto it would hand out a copy, and edits would miss the record.
template <class R>
constexpr tShadowSlot<R> cnFigureSlot[] = {[](R& record) -> auto& { return record.shadow; }};

// The tabs take the client height less the strips above and below them: 390 - 36 - 44 = 310 for
// the line, 450 - 36 - 44 = 370 for the shape.
constexpr int32_t cnFigureTop = 36, cnFigureGap = 6, cnFigureBottom = 44;
// The right tabs: wide enough for the shared shadow group.
constexpr int32_t cnFigureRightWidth = 352;

// The profile box with "+" and "-" on one row above the preview, centred in the left tab.
template <class R>
rToolDialogLook figure_look() {
  // A reference into the static table, so what the look takes from it outlives the dialog.
  const rToolFigureKind& kind = cnToolFigureKinds[cnFigureKind<R>];
  const int32_t w = kind.width, tabs_height = kind.height - cnFigureTop - cnFigureBottom;
  // Three gaps: left edge, between the tabs, right edge. The line gets 620 - 18 - 352 = 250, the
  // shape 680 - 18 - 352 = 310.
  const int32_t left_width = w - 3 * cnFigureGap - cnFigureRightWidth;
  const int32_t inner = left_width - 14;  // the page's width inside the tab frame
  // For the line (236 - 222) / 2 = 7, for the shape (296 - 280) / 2 = 8. A preview wider than the
  // page would make this negative.
  const int32_t x = (inner - kind.preview_width) / 2, pw = kind.preview_width;
  // Each button takes 40 pixels of the row, 36 wide with a gap of 4 before it, so the row ends
  // flush with the preview. For the line the box spans 7 to 149, "+" 153 to 189 and "-" 193 to
  // 229, which is 7 + 222.
  return {.width = w,
          .height = kind.height,
          .icon = kind.icon,
          .help_file = kind.help_file,
          .left = {cnFigureGap, cnFigureTop, left_width, tabs_height},
          .right = {w - cnFigureGap - cnFigureRightWidth, cnFigureTop, cnFigureRightWidth, tabs_height},
          .profiles = {x, 8, pw - 2 * 40, 26},
          .add = {x + pw - 2 * 40 + 4, 8, 36, 26},
          .remove = {x + pw - 36, 8, 36, 26},
          .preview = {x, 42, pw, kind.preview_height},
          .bold_profile_buttons = true,
          .tabs = {},
          .pages = kind.pages,
          .shadows = kind.shadow,
          .shadow_area = {cnFigureRightWidth - 6, tabs_height - 28 - 30},
          .placement = kind.placement,
          .remembered = &gToolFigureTabIndex[cnFigureKind<R>]};
}

}  // namespace

template <class R>
tToolFigureOptions<R> figure_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, R* object,
                                        R* current_tool, const cColorsPool* web_safe) {
  const char* caption = cnToolFigureKinds[cnFigureKind<R>].captions[0];
  return {tool_dialog_below_dock(owner, dock_left, dock_top, caption, web_safe), object, current_tool};
}

template <class R>
tToolFigureOptions<R> figure_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, R* tool,
                                              const cColorsPool* web_safe) {
  // The tool is the record being edited, so the second target stays null; only the heading then
  // differs from the object's dialog.
  tToolFigureOptions<R> options = figure_for_object<R>(owner, dock_left, dock_top, tool, nullptr, web_safe);
  options.frame.caption = cnToolFigureKinds[cnFigureKind<R>].captions[1];
  return options;
}

template <class R>
TFormToolFigureOf<R>::TFormToolFigureOf(const tToolFigureOptions<R>& options)
    : TFormToolFigure(options.frame, figure_look<R>(),
                      std::make_unique<tToolDialogRecords<R>>(options.record, options.current_tool,
                                                              figure_profiles<R>(), cnFigureSlot<R>,
                                                              PROFILE_FORM_STORED)),
      mWorking(working_of<R>(Records())) {
  // The base is complete here, so mWorking can be taken from its records. A derived dialog's page
  // is filled after this constructor returns, and until then virtual calls do not reach that
  // dialog's overrides.
  BuildShadows();
  FinishFrame();
}

template <class R>
const rTLineAttr* TFormToolFigureOf<R>::PreviewLine() const {
  // Exactly one of the two preview getters returns the working record; the other returns null for
  // this kind.
  if constexpr (std::is_same_v<R, rTLineAttr>) return mWorking;
  else return nullptr;
}

template <class R>
const rTShapeAttr* TFormToolFigureOf<R>::PreviewShape() const {
  if constexpr (std::is_same_v<R, rTShapeAttr>) return mWorking;
  else return nullptr;
}

// The header declares these extern and the opening functions have no body there, so another record
// kind needs its own instantiations here as well as a table row.
template class TFormToolFigureOf<rTLineAttr>;
template class TFormToolFigureOf<rTShapeAttr>;
template tToolFigureOptions<rTLineAttr> figure_for_object(QWidget*, int32_t, int32_t, rTLineAttr*, rTLineAttr*,
                                                          const cColorsPool*);
template tToolFigureOptions<rTShapeAttr> figure_for_object(QWidget*, int32_t, int32_t, rTShapeAttr*, rTShapeAttr*,
                                                           const cColorsPool*);
template tToolFigureOptions<rTLineAttr> figure_for_current_tool(QWidget*, int32_t, int32_t, rTLineAttr*,
                                                                const cColorsPool*);
template tToolFigureOptions<rTShapeAttr> figure_for_current_tool(QWidget*, int32_t, int32_t, rTShapeAttr*,
                                                                 const cColorsPool*);
