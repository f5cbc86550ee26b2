#include "composer/canvas/com_tool_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>

#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_placement.h"
#include "controls/jobs/qln_worker.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_lines.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_text.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/system/zef_platform_file.h"
#include "library/model/com_library_rules.h"
#include "views/com_view_callout.h"
#include "views/com_view_kinds.h"

namespace {

// The entry kind a tool mode places.
uint8_t entry_kind_of(int32_t mode) {
  switch (mode) {
    case CM_LINE: return CAP_TOOL_LINE;
    case CM_ELLIPSE: return CAP_TOOL_ELL;
    case CM_RECTANGLE: return CAP_TOOL_RECT;
    case CM_SHAPE: return CAP_TOOL_SHAPE;
    case CM_TEXT: return CAP_TOOL_TEXT;
    case CM_CALLOUT: return CAP_TOOL_CALLOUT;
    case CM_MAGNIFIER: return CAP_TOOL_MAGNIF;
    default: return CAP_NONE;
  }
}

// What a laid-out view asks of its entry: the placement box, and for some kinds more.
struct rPlacement {
  double x = 0, y = 0, width = 0, height = 0;
  bool boxed = true;                 // the box fields are set from (x, y, width, height)
  bool has_line = false;             // lnfr and lnto are set
  double from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  bool has_outer = false;            // the magnifier's bbox differs from its box
  double outer_dx = 0, outer_dy = 0, outer_width = 0, outer_height = 0;
};

bool within_limit(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v) || std::fabs(v) > cnPlacementLimit) return false;
  return true;
}

void centre_box(rPlacement& p, double cx, double cy, double width, double height) {
  p.width = width, p.height = height;
  p.x = cx - width / 2, p.y = cy - height / 2;
}

// The callout's pointer offset: of its router object (x - dx, y - dy), else of its first
// line without role (x1 - x2, y1 - y2), else none.
void callout_pointer_offset(rSkinSingleRoot& root, double& dx, double& dy) {
  dx = dy = 0;
  cDrawEntries* list = root.FirstList();
  if (!list) return;
  if (rDrawEntry* entry = entry_find_deep(list, DK_OBJECT, ROLE_ROUTER, false)) {
    if (auto* object = dynamic_cast<rObject*>(entry->Element())) {
      dx = object->X() - object->DX(), dy = object->Y() - object->DY();
      return;
    }
  }
  if (rDrawEntry* entry = entry_find_deep(list, DK_LINE, ROLE_NONE, false)) {
    if (auto* line = dynamic_cast<rObjLine*>(entry->Element())) {
      const std::array<double, 4> p = line->Points();
      dx = p[0] - p[2], dy = p[1] - p[3];
    }
  }
}

// Lays the view out for its kind and answers where it goes; null view when it fails.
std::unique_ptr<cViewTool> lay_out_tool(int32_t mode, rSkinSingleRoot& root, cRendererSurface& rs, cFont& font,
                                   const rToolImport& import, rPlacement& p) {
  const double x = import.x, y = import.y;
  switch (mode) {
    case CM_CALLOUT: {
      auto view = std::make_unique<cViewCallout>(&root);
      view->ResetPlacement();
      if (!view->Layout(&rs, &font, import.number)) return nullptr;
      rs.ResetTransformations(true);
      double dx = 0, dy = 0;
      callout_pointer_offset(root, dx, dy);
      centre_box(p, x, y, view->BodyWidth(), view->BodyHeight());
      p.has_line = true;
      p.to_x = x, p.to_y = y;
      p.from_x = x + dx, p.from_y = y + dy;
      return view;
    }
    case CM_TEXT: {
      auto view = std::make_unique<cViewText>(&root);
      view->ResetPlacement();
      if (!view->Layout(&rs, &font)) return nullptr;
      rs.ResetTransformations(true);
      centre_box(p, x, y, view->Width(), view->Height());
      // The scene lays it out again on its own surface.
      view->Prepare();
      return view;
    }
    case CM_SHAPE: {
      auto view = std::make_unique<cViewShape>(&root);
      if (!view->Layout()) return nullptr;
      centre_box(p, x, y, view->Width(), view->Height());
      return view;
    }
    case CM_ELLIPSE:
    case CM_RECTANGLE: {
      auto view = std::make_unique<cViewSingle>(&root);
      if (!view->Layout()) return nullptr;
      centre_box(p, x, y, std::fabs(view->Width()), std::fabs(view->Height()));
      return view;
    }
    case CM_LINE: {
      auto view = std::make_unique<cViewSingle>(&root);
      if (!view->Layout()) return nullptr;
      // The line keeps its direction: its own points moved so that their box is centred.
      const double left = view->Left(), top = view->Top(), right = view->Right(), bottom = view->Bottom();
      const double dx = x - (left + right) / 2, dy = y - (top + bottom) / 2;
      p.boxed = false;
      p.has_line = true;
      p.from_x = left + dx, p.from_y = top + dy;
      p.to_x = right + dx, p.to_y = bottom + dy;
      return view;
    }
    case CM_MAGNIFIER: {
      auto view = std::make_unique<cViewMagnifier>(&root);
      if (!view->Prepare()) return nullptr;
      const rViewBox& lens = view->mLensBox;
      const rViewBox& content = view->mContentBox;
      // The outer drawing box: the lens and the drawables beside it.
      const double left = std::min({lens.mX1, lens.mX2, content.mX1, content.mX2});
      const double top = std::min({lens.mY1, lens.mY2, content.mY1, content.mY2});
      const double right = std::max({lens.mX1, lens.mX2, content.mX1, content.mX2});
      const double bottom = std::max({lens.mY1, lens.mY2, content.mY1, content.mY2});
      centre_box(p, x, y, std::fabs(lens.mWidth), std::fabs(lens.mHeight));
      p.has_outer = true;
      p.outer_dx = left - std::min(lens.mX1, lens.mX2);
      p.outer_dy = top - std::min(lens.mY1, lens.mY2);
      p.outer_width = right - left, p.outer_height = bottom - top;
      return view;
    }
    default: return nullptr;
  }
}

// Whether the placement makes an entry that can be drawn and stays inside the scene limit.
bool placement_sound(const rPlacement& p) {
  if (p.has_line && !within_limit({p.from_x, p.from_y, p.to_x, p.to_y})) return false;
  if (!p.boxed) return p.has_line;
  if (!within_limit({p.x, p.y, p.x + p.width, p.y + p.height})) return false;
  if (!(p.width > 0) || !(p.height > 0)) return false;
  if (p.has_outer) {
    const double left = p.x + p.outer_dx, top = p.y + p.outer_dy;
    if (!within_limit({left, top, left + p.outer_width, top + p.outer_height})) return false;
  }
  return true;
}

void fill_entry(rCapEntry& e, const rPlacement& p) {
  if (p.has_line) e.lnfr_x = p.from_x, e.lnfr_y = p.from_y, e.lnto_x = p.to_x, e.lnto_y = p.to_y;
  if (!p.boxed) return;
  e.offs_x = p.x, e.offs_y = p.y;
  e.dims_dx = p.width, e.dims_dy = p.height;
  e.bbox_l = p.x, e.bbox_t = p.y, e.bbox_r = p.x + p.width, e.bbox_b = p.y + p.height;
  if (p.has_outer) {
    e.bbox_l = p.x + p.outer_dx, e.bbox_t = p.y + p.outer_dy;
    e.bbox_r = e.bbox_l + p.outer_width, e.bbox_b = e.bbox_t + p.outer_height;
  }
  e.rbox_l = e.bbox_l, e.rbox_t = e.bbox_t, e.rbox_r = e.bbox_r, e.rbox_b = e.bbox_b;
  e.cbox_l = e.cbox_t = 0;
  e.cbox_r = int32_t(std::nearbyint(p.width)), e.cbox_b = int32_t(std::nearbyint(p.height));
}

}  // namespace

int32_t tool_import_kind(const std::string& file) {
  const std::string extension = trim(string_extension(trim(file)));
  if (extension.empty()) return 0;
  for (int32_t k = 0; k < cnCanvasToolCount; ++k)
    if (chars_compare(canvas_tool_extension(gCanvasTools[k]), extension, TEXT_IGNORE_CASE) == 0) return k + 1;
  return 0;
}

rToolImportResult tool_import_dropped(cCapture& capture, const rToolImport& import) {
  rToolImportResult done;
  const int64_t size = file_size_by_name(import.file);
  if (size <= 0) return done;
  done.kind = tool_import_kind(import.file);
  if (done.kind == 0) return done;
  const rCanvasToolRow& row = gCanvasTools[done.kind - 1];
  done.result = TOOL_IMPORT_FAILED;

  // Shared, so that the box can run it on a thread of its own.
  auto loader = make_worker<cLoadSkin>(import.file, canvas_tool_header(row), row.kind, row.subtype, nullptr);
  cLoadSkin& job = *loader;
  const bool boxed = size > cnToolImportInlineBytes && import.run_behind_box;
  if (boxed) {
    import.run_behind_box(job, "Adding Annotation Tool ...~(p)~<ct=green>" + library_markup_name(import.file) + "~>");
  } else {
    job.Start(false);
  }
  job.Abort(false);
  if (job.State() != JOB_DONE) {
    job.GetErrorText(errRunTime, done.error);
    // A load the user cancelled in the box ends without a message of its own.
    if (done.error.empty() && boxed) done.result = TOOL_IMPORT_CANCELLED;
    return done;
  }

  // The drawing objects a layout needs; freed on every path.
  cBitmap bitmap(10, 10, bmf_32BGRA);
  cSurfaceBitmap surface;
  cRendererSurface rs;
  cFontWinTT font;
  std::unique_ptr<rSkinSingleRoot> root = job.TakeRoot();
  if (!root || !bitmap.Allocate(10, 10) || !surface.Bind(&bitmap, true) || !rs.Attach(&surface)) return done;
  font.SetResolution(290, 290);
  font.SetFaceName("Arial");

  rPlacement place;
  std::unique_ptr<cViewTool> view;
  try {
    view = lay_out_tool(row.mode, *root, rs, font, import, place);
  } catch (const std::exception&) {
    view.reset();
  }
  rs.Detach();
  if (!view || !placement_sound(place)) return done;

  std::lock_guard hold(gCaptureLock);
  rCapEntry* e = capture.AppendEntry();
  if (!e) return done;
  e->kind = entry_kind_of(row.mode);
  e->refl = false;
  e->empty = false;
  fill_entry(*e, place);
  e->tool_root = std::move(root);
  e->tool_view = std::move(view);
  done.entry = e;
  done.result = TOOL_IMPORT_ADDED;
  return done;
}

std::string tool_import_failure_text(const std::string& file, const std::string& error) {
  // The name is data inside the mark-up: a "~" in it shows as itself.
  return "Cannot Import ~<ct=green>\"" + library_markup_name(file) + "\"~>~(p)" + error;
}
