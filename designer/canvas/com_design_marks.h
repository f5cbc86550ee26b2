// The selected element's marks on the design canvas: the pass of the edit overlay that
// draws, over the design, a translucent preview of the one element the tree has selected,
// its dashed guides and the handles the mouse grabs it by. Every handle is drawn into the
// canvas's hit test of its code, so a handle exists for the mouse exactly where the last pass
// drew it. While a handle is dragged the preview shows the element as the release will leave
// it.
//
//   rDesignHandleHits hits = ...;                       // the canvas's 23 hit tests, by code
//   cDesignMarks marks;                                 // kept by the overlay scene
//   rDesignMarksInput in{.root = root, .context = &context, .font = &font, .drag = drag};
//   rs.SetWorldMatrix(view, true);                      // the design's view
//   if (marks.Pass(rs, in, hits) == MARKS_BUSY) ...     // keep the picture, again next tick
//   pivot = {marks.center_x, marks.center_y};           // what the mouse code reads back
//
// Marks keep their pixel size at every zoom and turn of the view: their lengths are screen
// pixels turned into design units under the transformation in force (UserLength).
//
// Locks: a pass runs on the UI thread and only tries the edit context's lock and the root's:
// while either is held elsewhere (a design pass renders on its thread under the root's lock)
// it answers MARKS_BUSY at once, having touched nothing, and the caller keeps its last picture
// and hit tests and renders again on the canvas's next tick. A pass that is not busy clears
// the layer (unless told not to), every hit test and what it published before anything else.
// Both locks are released at the end, also when drawing raises.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "designer/model/com_edit_marks.h"
#include "framework/core/zef_base_text.h"

class cFont;
class cHitTest;
class cRendererSurface;
class cTransformations;
class rSkinSingleRoot;
struct rDrawEntry;
struct rEditContext;
struct rMatrixOp;
struct rPathEntry;

// The canvas's handle hit tests by code 1 .. 23 (slot 0 unused); a null slot records nothing.
struct rDesignHandleHits {
  std::array<cHitTest*, cnHandleCount + 1> at{};
  cHitTest* Of(uint8_t code) const { return code <= cnHandleCount ? at[code] : nullptr; }
  // Empties every hit test: a handle not drawn again cannot be hit.
  void Clear() const;
};

// What a pass marks. With an edit context the selection is read from it under its lock (the
// element, whether a page is shown, the path page's point, the matrix page's operation), and
// only for the root given here; without one the fields below stand as given.
struct rDesignMarksInput {
  rSkinSingleRoot* root = nullptr;  // the open document
  rEditContext* context = nullptr;  // the window's selection, tried with the root's lock
  cFont* font = nullptr;            // the overlay's font, lent to the root for the pass
  uint8_t tool = 1;                 // the canvas tool: marks only for 1 (Edit), 2 and 3
  bool clear_layer = true;          // the pass clears the surface to transparent first
  int32_t zoom = 100;
  rDesignDrag drag;
  rDrawEntry* entry = nullptr;       // the selected element's entry; null for none
  bool page_shown = true;            // a property page is shown for the element
  rPathEntry* path_point = nullptr;  // the path page's selected point
  rMatrixOp* matrix_op = nullptr;    // the matrix page's selected operation
};

enum eMarksPass : uint8_t {
  MARKS_NONE = 0,   // nothing to mark (no element, no page, another tool or kind)
  MARKS_DRAWN = 1,  // the element's marks were drawn
  MARKS_BUSY = 2,   // a lock was held elsewhere: nothing drawn, nothing cleared
};

class cDesignMarks {
public:
  cDesignMarks();
  ~cDesignMarks();
  cDesignMarks(const cDesignMarks&) = delete;
  cDesignMarks& operator=(const cDesignMarks&) = delete;

  // One pass onto a context that holds the view as its world matrix. Publishes afresh (the
  // fields below are cleared first unless the pass is busy).
  eMarksPass Pass(cRendererSurface& rs, const rDesignMarksInput& in, const rDesignHandleHits& hits);

  // ---- what the last pass published ----
  // The surface's transformations at the element once its drawing state was replayed,
  // before its own rotation; null when the kind publishes none.
  std::unique_ptr<cTransformations> element_transformations;
  // The centre of the element's box (the pivot of rotation); for a matrix entry that scales
  // or skews its changed factors or angles.
  bool has_center = false;
  double center_x = 0, center_y = 0;
  // The element's box before its own rotation (paths, images, SVG pictures, gradients, box
  // objects, scaled matrix frames).
  bool has_box = false;
  rRectD box{};
  // The path points before and after the selected one (handles 18 and 20).
  rPathEntry* previous_point = nullptr;
  rPathEntry* next_point = nullptr;

  void Forget();
};

// The pixel-size lengths of the marks under the transformation in force, in design units.
struct rMarkLengths {
  double px = 1;  // one screen pixel
  double m = cnMarkOffset, s = cnMarkSide, c = cnMarkCorner;
};
rMarkLengths mark_lengths(const cRendererSurface& rs);
