// The left button of the design canvas: handle drags of the Edit tool, the click selection,
// the Pan tool's drag, the Zoom tool's band and its step back, the start tiles' press and
// release. The rules of a handle drag are com_edit_drag.h's; this unit reads the element
// and its page, maps the mouse and hands the release's numbers to the page.
//
// A handle drag lives from its press to the end of the grab (CaptureEnded): the press
// records the start values under the edit context's lock, each effective move only updates
// the offsets the overlay previews (the first one marks the page's fields pending), and the
// release commits once through the page under the lock, then tells the window. A grab lost
// before the release commits nothing.
#include "designer/canvas/com_draw_control.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <mutex>

#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_cursors.h"
#include "controls/widgets/qln_start_entries.h"
#include "designer/canvas/com_design_edit_scene.h"
#include "designer/canvas/com_design_marks.h"
#include "designer/model/com_edit_context.h"
#include "designer/pages/edit_obj_base.h"
#include "designer/pages/edit_obj_matrix.h"
#include "designer/pages/edit_obj_path.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_image.h"
#include "elements/kinds/com_skins_matrix.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_shapes.h"
#include "elements/kinds/com_skins_string.h"
#include "elements/kinds/com_skins_textobject.h"
#include "elements/model/com_skins.h"
#include "elements/walk/com_skins_draw.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_transformations.h"
#include "views/com_tool_attrs.h"

namespace {

// The current number of a page field (0 for a field or value the page lacks); the caller
// holds the root's lock.
double field_number(const TEditObjBase& page, std::string_view name) {
  TPageValueField* field = page.ValueField(name);
  rAValue* value = field && field->value ? field->value() : nullptr;
  return value ? value->Value() : 0;
}

bool finite_pair(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// The element of a group list first (depth first), then the entry itself.
rDrawEntry* element_at(cDrawEntries* list, double x, double y, int32_t depth) {
  if (!list || depth > cnMaxGroupDepth) return nullptr;
  for (rDrawEntry* e = list->FirstEntry(); e; e = e->Next()) {
    if (cDrawEntries* group = e->Group()) {
      if (group->FirstEntry())
        if (rDrawEntry* found = element_at(group, x, y, depth + 1)) return found;
      continue;
    }
    if (e->hit && e->hit->HitAtF(x, y) != 0) return e;
  }
  return nullptr;
}

// The screen cursor of a pan in progress ("C_PAN_DRAG").
constexpr int32_t cnCursorPanDrag = 2;

}  // namespace

rDrawEntry* find_element_at(cDrawEntries* list, double x, double y) { return element_at(list, x, y, 0); }

// ---- Qt's events ----

void TDrawControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    mWindow->PopupToolsMenu(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton) return TQLNCompositeCustomControl::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  // A press the scroll bars took is theirs alone.
  if (MouseDown(at.x(), at.y()) == 0) return;
  mButtonDown = true;
  // The handle under the press itself: the ticks read where the pointer is now, and a drag
  // under way before the press is read has already carried it off the handle pressed.
  HoverAt(at.x() + GetScrollX(), at.y() + GetScrollY());
  const Qt::KeyboardModifiers mods = event->modifiers();
  LeftDown(event->position().x(), event->position().y(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

void TDrawControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (MouseMove(at.x(), at.y()) == 0) return;
  const Qt::KeyboardModifiers mods = event->modifiers();
  LeftMove(event->position().x(), event->position().y(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

void TDrawControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return TQLNCompositeCustomControl::mouseReleaseEvent(event);
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mButtonDown) LeftUp(event->position().x(), event->position().y(), mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
  mButtonDown = false;
  const QPoint at = event->position().toPoint();
  MouseUp(at.x(), at.y());
  // The release ends the grab, and with it every drag.
  CaptureEnded();
}

void TDrawControl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// ---- press ----

bool TDrawControl::LeftDown(double x, double y, bool shift, bool ctrl) {
  (void)ctrl;
  const double cx = x + GetScrollX(), cy = y + GetScrollY();
  const bool document = HasDocument();
  if (!document && mStartTiles) {
    if (mStartTiles->pressed) {
      UpdateStatusHint();
      return true;
    }
    if (mStartTiles->hovered) {
      mStartTiles->pressed = mStartTiles->hovered;
      InvalidateOverlay();
      UpdateStatusHint();
      return true;
    }
  }
  bool taken = false;
  switch (mTool) {
    case DESIGN_TOOL_EDIT:
      if (mHoverCode >= 1 && mHoverCode <= cnHandleCodes) taken = PressHandle(cx, cy);
      if (!taken) taken = SelectElementAt(cx, cy);
      if (taken) {
        InvalidateOverlay();
      } else {
        mPreviousTool = mTool;
        mWindow->ChooseTool(DESIGN_TOOL_NONE);
      }
      break;
    case DESIGN_TOOL_PAN:
      BeginPan(int32_t(x), int32_t(y));
      // "C_PAN_DRAG", or the system's size-all cursor without it.
      if (InForeground()) {
        if (cursor_get(cnCursorPanDrag))
          window_set_cursor(this, cnCursorPanDrag);
        else
          setCursor(Qt::SizeAllCursor);
      }
      taken = true;
      break;
    case DESIGN_TOOL_ZOOM:
      if (!shift) {
        mDragging = true;
        mZoomBand = {x, y, x, y, GetScrollX(), GetScrollY()};
        Repaint();
        taken = true;
      } else if (!mZoomHistory.empty()) {
        if (cursor_get(CURSOR_ZOOM_OUT))
          window_set_cursor(this, CURSOR_ZOOM_OUT);
        else
          setCursor(Qt::CrossCursor);
        mDragging = true;
        mZoomOutPending = true;
        taken = true;
      }
      break;
    default:
      if (SelectElementAt(cx, cy)) {
        mWindow->ChooseTool(DESIGN_TOOL_EDIT);
      } else {
        mWindow->ChooseTool(mPreviousTool == DESIGN_TOOL_PAN || mPreviousTool == DESIGN_TOOL_ZOOM ? mPreviousTool
                                                                                                 : uint8_t(DESIGN_TOOL_EDIT));
      }
      taken = true;
      break;
  }
  UpdateStatusHint();
  return taken;
}

bool TDrawControl::SelectElementAt(double x, double y) {
  std::shared_ptr<rSkinSingleRoot> root = Document();
  if (!root) return false;
  rDrawEntry* found = nullptr;
  cDrawEntries* list = nullptr;
  {
    cToolRootLock lock(root.get());
    list = root->List();
    found = find_element_at(list, x, y);
    if (found) list = find_list_of_entry(list, found);
  }
  return found && mWindow->SelectElementNode(list, found);
}

bool TDrawControl::MapPoint(eDragSpace space, double& x, double& y) const {
  const auto* scene = dynamic_cast<const TDesignEditScene*>(mOverlayScene);
  const cTransformations* map = nullptr;
  if (scene) map = space == DRAG_SPACE_ELEMENT ? scene->Marks().element_transformations.get() : scene->ViewTransform();
  if (!map) return false;
  map->InverseTransform(x, y, true);
  return finite_pair(x, y);
}

bool TDrawControl::PressHandle(double cx, double cy) {
  rEditContext* context = mWindow->SelectionContext();
  std::shared_ptr<rSkinSingleRoot> document = Document();
  const auto* scene = dynamic_cast<const TDesignEditScene*>(mOverlayScene);
  if (!context || !document || !scene) return false;
  const cDesignMarks& marks = scene->Marks();
  uint8_t code = mHoverCode;
  rHandlePress press;
  for (int32_t pass = 0; pass < 2; ++pass) {
    TEditObjPath* neighbour_page = nullptr;
    rPathEntry* neighbour = nullptr;
    {
      std::lock_guard hold(context->lock);
      rDrawEntry* entry = context->element;
      TEditObjBase* page = context->page;
      if (!entry || !page || context->root != document.get()) return false;
      cToolRootLock lock(document.get());
      rEditTarget& t = press.target;
      t = {};
      t.kind = entry->kind;
      t.role = entry->role;
      t.tool_width = document->width;
      t.tool_height = document->height;
      if (rObjCircle* circle = circle_of_entry(entry)) t.ellipse = circle->ellipse != 0;
      if (rObjRectangle* rect = rectangle_of_entry(entry)) {
        t.corner_form = rect->size_form == 0;
        t.individual_corners = rect->indc != 0;
      }
      if (rObjString* string = string_of_entry(entry)) t.on_path = string->IsOnPath();
      if (rObject* object = object_of_entry(entry)) t.on_path = object->IsOnPath();
      if (auto* path_page = dynamic_cast<TEditObjPath*>(page)) {
        if (rPathEntry* current = path_page->CurrentEntry()) t.path_entry = current->type;
      }
      if (auto* matrix_page = dynamic_cast<TEditObjMatrix*>(page)) {
        if (rMatrixOp* op = matrix_page->CurrentOp()) t.matrix_op = op->kind;
      }
      if (marks.has_box) t.box = {marks.box.x1, marks.box.y1, marks.box.x2, marks.box.y2};
      // The matrix frame's half side: 75 screen pixels in design units, as the overlay has it.
      if (const cTransformations* view = scene->ViewTransform()) {
        double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
        view->InverseTransform(x1, y1, false);
        view->InverseTransform(x2, y2, false);
        const double px = std::hypot(x2 - x1, y2 - y1) * std::sqrt(0.5);
        if (std::isfinite(px) && px > 0) t.matrix_frame = cnMatrixFrame * px;
      }
      press.rule = edit_press_rule(t, code, [&](std::string_view f) { return field_number(*page, f); });
      if (!press.rule.handle) return false;
      if (press.rule.select_neighbour) {
        neighbour_page = dynamic_cast<TEditObjPath*>(page);
        neighbour = code == HANDLE_PATH_PREVIOUS ? marks.previous_point : marks.next_point;
      }
    }
    if (!press.rule.select_neighbour) break;
    // Outside the locks: the page's selection redraws the overlay, which takes them.
    if (pass == 1 || !neighbour_page || !neighbour || !neighbour_page->SelectEntry(neighbour)) return false;
    code = HANDLE_PATH_POINT;
  }
  press.press_x = cx;
  press.press_y = cy;
  // A point that does not map stays not finite: the moves then do nothing.
  if (!MapPoint(press.rule.space, press.press_x, press.press_y)) press.press_x = press.press_y = NAN;
  press.pivot_x = marks.has_center ? marks.center_x : NAN;
  press.pivot_y = marks.has_center ? marks.center_y : NAN;
  mPress = press;
  mHoverCode = code;
  UpdateCursor(true);
  mDragging = true;
  mDrag = {};
  mDrag.code = code;
  return true;
}

// ---- move ----

bool TDrawControl::LeftMove(double x, double y, bool shift, bool ctrl) {
  if (mTool == DESIGN_TOOL_EDIT && mDragging && mDrag.code != 0) {
    MoveHandle(x + GetScrollX(), y + GetScrollY(), shift, ctrl);
    return true;
  }
  if (mTool == DESIGN_TOOL_ZOOM && mDragging) {
    const bool moved = std::lround(x) != std::lround(mZoomBand.x) || std::lround(y) != std::lround(mZoomBand.y);
    mZoomBand.x = x;
    mZoomBand.y = y;
    if (moved) Repaint();
    return true;
  }
  return false;
}

void TDrawControl::MoveHandle(double cx, double cy, bool shift, bool ctrl) {
  double x = cx, y = cy;
  if (!MapPoint(mPress.rule.space, x, y)) return;
  const rHandlePress& p = mPress;
  const rMoveResult move = edit_move_drag({.target = p.target,
                                           .code = mDrag.code,
                                           .shift = shift,
                                           .ctrl = ctrl,
                                           .start_a = p.rule.start_a,
                                           .start_b = p.rule.start_b,
                                           .ratio = p.rule.ratio,
                                           .press_x = p.press_x,
                                           .press_y = p.press_y,
                                           .x = x,
                                           .y = y,
                                           .pivot_x = p.pivot_x,
                                           .pivot_y = p.pivot_y});
  if (!move.ok) return;
  const rDesignDrag& d = move.drag;
  if (float_equal(d.dx, mDrag.dx) && float_equal(d.dy, mDrag.dy) && float_equal(d.angle, mDrag.angle)) return;
  if (!mDrag.preview) {
    // The first effective move: the fields the release will write turn pending.
    if (rEditContext* context = mWindow->SelectionContext()) {
      std::lock_guard hold(context->lock);
      if (TEditObjBase* page = context->page)
        for (std::string_view name : edit_pending_fields(p.target, d))
          if (TPageValueField* field = page->ValueField(name)) field->MarkPending();
    }
  }
  mDrag = d;
  mDrag.preview = true;
  InvalidateOverlay();
}

// ---- release ----

bool TDrawControl::LeftUp(double, double, bool, bool) {
  if (mDragging) mOverlaySuppressed = true;
  bool tile_ran = false;
  if (!HasDocument() && mStartTiles && mStartTiles->pressed) {
    rStartTile* tile = mStartTiles->pressed;
    if (tile == mStartTiles->hovered) {
      tile_ran = true;
      RunTile(*tile);
    }
    InvalidateOverlay();
  }
  if (mTool == DESIGN_TOOL_EDIT && mDragging && mDrag.code != 0 && mDrag.preview) CommitDrag();
  if (mTool == DESIGN_TOOL_ZOOM && mDragging) {
    if (mZoomOutPending) {
      ZoomOutStep();
    } else {
      ZoomInBand();
    }
  }
  return tile_ran;
}

void TDrawControl::CommitDrag() {
  rEditContext* context = mWindow->SelectionContext();
  std::shared_ptr<rSkinSingleRoot> document = Document();
  if (!context || !document) return;
  TEditObjBase* page = nullptr;
  rDrawEntry* entry = nullptr;
  rEditCommit commit;
  bool changed = false;
  bool arcs = false;
  {
    std::lock_guard hold(context->lock);
    page = context->page;
    entry = context->element;
    if (!page || !entry || context->root != document.get() || page->Entry() != entry) return;
    cToolRootLock lock(document.get());
    const rEditTarget& t = mPress.target;
    // A corner radius the rectangle does not have yet is made first.
    if (t.kind == DK_RECTANGLE && t.individual_corners && mDrag.code >= HANDLE_RADIUS_FIRST &&
        mDrag.code <= HANDLE_RADIUS_LAST)
      if (rObjRectangle* rect = rectangle_of_entry(entry)) {
        const uint8_t corner = uint8_t(mDrag.code - HANDLE_RADIUS_FIRST);
        if (!rect->HasCorner(corner)) rect->SetCorner(corner, "0", document.get(), page->List());
      }
    commit = edit_commit(t, mDrag, [&](std::string_view f) { return field_number(*page, f); });
    for (const rFieldChange& c : commit.changes)
      if (TPageValueField* field = page->ValueField(c.field)) changed = page->SetValueFromNumber(*field, c.number) || changed;
    rObjPath* path = nullptr;
    if (commit.action == EDIT_MOVE_FOLLOWED) {
      if (rObjString* string = string_of_entry(entry)) path = path_of_reference(string->path1);
      if (rObject* object = object_of_entry(entry)) path = path_of_reference(object->path);
    }
    if (commit.action == EDIT_MOVE_PATH || commit.action == EDIT_TRANSFORM_PATH) path = path_of_entry(entry);
    if (path && commit.action != EDIT_FIELDS) {
      for (rPathEntry* e = path->Entries().FirstEntry(); e && commit.action == EDIT_TRANSFORM_PATH; e = e->Next())
        arcs = arcs || e->type == PATH_ARCTO;
      if (!arcs) {
        rAffineMatrix m = commit.matrix;
        if (commit.action != EDIT_TRANSFORM_PATH) m = affine_identity(), matrix_translate(m, commit.dx, commit.dy);
        changed = path->TransformPoints(m, document.get(), page->List()) || changed;
        path->DropDrawingPath();
      }
    }
    if (changed && t.kind == DK_IMAGE)
      if (rObjImage* image = image_of_entry(entry)) image->DropCache();
  }
  // The pages refresh and ask outside the locks: their questions and redraws take them.
  auto* path_page = dynamic_cast<TEditObjPath*>(page);
  if (arcs && path_page) {
    int32_t answer = 0;
    path_page->ConvertArcs(answer, commit.matrix);
    if (answer == DLG_RESULT_YES) {
      path_page->ReloadAll();
      changed = true;
    } else {
      InvalidateOverlay();
    }
  } else if (changed && path_page) {
    path_page->RefreshCurrent();
  }
  if (changed)
    if (auto* matrix_page = dynamic_cast<TEditObjMatrix*>(page)) matrix_page->RefreshCurrentRow();
  if (changed) mWindow->ElementChanged(document.get(), page->List(), entry);
}

// ---- the Zoom tool ----

void TDrawControl::ZoomInBand() {
  const rZoomBand& band = mZoomBand;
  const int32_t scroll_x = GetScrollX(), scroll_y = GetScrollY();
  const rZoomBandResult zoom = design_zoom_band({.x1 = band.press_x - (scroll_x - band.scroll_x),
                                                 .y1 = band.press_y - (scroll_y - band.scroll_y),
                                                 .x2 = band.x,
                                                 .y2 = band.y,
                                                 .scroll_x = scroll_x,
                                                 .scroll_y = scroll_y,
                                                 .client_width = width(),
                                                 .client_height = height(),
                                                 .extent_width = mExtentWidth,
                                                 .extent_height = mExtentHeight,
                                                 .pan_x = mPanX,
                                                 .pan_y = mPanY,
                                                 .zoom = mZoom});
  if (!zoom.zoom && !zoom.too_large) return;  // a plain click does not zoom
  // The view to come back to; it stays pushed when the zoom is refused for its size.
  // The extent, not the layer: the step back shows the design exactly as it was.
  mZoomHistory.push_back({scroll_x, scroll_y, mExtentWidth, mExtentHeight, mZoom, mOneToOne, mMargin, mFitted});
  if (!zoom.zoom) return;
  mWindow->SetUpdating(true);
  SetSceneWaits(mWaitFlag);
  SetZoom(zoom.percent, zoom.width, zoom.height, false);
  mWaitFlag = zoom.percent > 100;
  ApplyExtent(zoom.width, zoom.height, zoom.origin_x, zoom.origin_y);
  mWindow->SetUpdating(false);
}

void TDrawControl::ZoomOutStep() {
  if (mZoomHistory.empty()) return;
  const rZoomEntry entry = mZoomHistory.back();
  mWindow->SetUpdating(true);
  if (entry.one_to_one) {
    SetOneToOne(entry.zoom, entry.extent_width, entry.extent_height, entry.margin, false);
  } else if (entry.fitted) {
    SetFitted(entry.extent_width, entry.extent_height, false);
  } else {
    SetZoom(entry.zoom, entry.extent_width, entry.extent_height, false);
  }
  mWaitFlag = entry.zoom > 100;
  SetSceneWaits(mWaitFlag);
  // The layer the entry kept holds its centring already: the scroll is the one it had.
  const rDesignCentring centring = design_centring(entry.extent_width, entry.extent_height, width(), height());
  ApplyExtent(entry.extent_width, entry.extent_height, entry.scroll_x - centring.pan_x, entry.scroll_y - centring.pan_y);
  mWindow->SetUpdating(false);
  mZoomHistory.pop_back();
  UpdateCursor(true);
}
