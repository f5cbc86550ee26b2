// TFormCompose: the status texts (dimensions label, hint lines), the object menu and its
// commands, "Properties" with the property windows, and "Remove". The rules are the plain
// routines of com_compose_status.h and com_object_commands.h; this file writes their
// results into the window and asks the canvas for the layout and render after them.
#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QCursor>
#include <QTabBar>

#include <algorithm>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_main_startup.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_text_layout.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_compose_status.h"
#include "composer/commands/com_object_commands.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_link_open.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_label.h"
#include "controls/widgets/qln_menus.h"
#include "controls/widgets/qln_start_entries.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_qt.h"
#include "tools/dialogs/form_set_shadow.h"
#include "tools/dialogs/form_tool_arr_cloud.h"
#include "tools/dialogs/form_tool_line.h"
#include "tools/dialogs/form_tool_magn.h"
#include "tools/dialogs/form_tool_shape.h"
#include "tools/dialogs/form_tool_text.h"

namespace {

// One runner serves the whole program. It lives in a function static, so it is built on first use,
// and it is returned by reference so that SetDialogRunner can replace it. An empty runner means
// that dialogs run modally by themselves.
std::function<int32_t(QDialog&)>& dialog_runner() {
  static std::function<int32_t(QDialog&)> runner;
  return runner;
}

// The object menu's items in their order; a null name is a separator of no name.
struct rObjectMenuItem {
  // The name is both the Qt object name and the key by which handlers and states find the item.
  const char* name;
  const char* caption;
  int32_t image;
  // When this is true, the caption and the image are not read.
  bool separator;
};
// The order here is the order on screen. The names must match the handler table in BuildObjectMenu
// and the state table in UpdateObjectMenu letter for letter, because they are joined by text: a
// name without a handler gives a disabled item, and one without a state is never updated.
constexpr rObjectMenuItem cnObjectMenuItems[] = {
    {"Properties1", "Properties", 14, false},
    {"N8", nullptr, -1, true},
    {"LockObject1", "Lock Object", -1, false},
    {"N5", nullptr, -1, true},
    {"Remove1", "Remove", 7, false},
    {"N12", nullptr, -1, true},
    {"SaveImageAs1", "Save Image As ...", 15, false},
    {"ReplaceImage1", "Replace Image", -1, false},
    {"CropImage1", "Crop Image", 19, false},
    {"ResetSelection1", "Reset Selection", 20, false},
    {nullptr, nullptr, -1, true},
    {"BringToFront1", "Bring To Front", 1, false},
    {"SendToBack1", "Send To Back", 2, false},
    {"MoveUp1", "Move Up", 3, false},
    {"MoveDown1", "Move Down", 4, false},
    {nullptr, nullptr, -1, true},
    {"SetupPerspective1", "Setup Perspective", -1, false},
    {"ResetPerspective1", "Reset Perspective", 6, false},
    {"N3", nullptr, -1, true},
    {"ResetTransformations1", "Reset Transformations", 5, false},
    {"N2", nullptr, -1, true},
    {"UseReflection1", "Use Reflection", -1, false},
    {"IndividualReflection1", "Own Reflection", -1, false},
};

// Writes one computed state into a menu action. A null action is accepted, so a state whose name
// is not in the menu is passed over.
void apply_item(QAction* action, const rMenuItemState& state) {
  if (!action) return;
  action->setVisible(state.visible);
  // A command no part of the window binds yet stays disabled.
  if (!action->property("unbound").toBool()) action->setEnabled(state.enabled);
  // Qt ignores a check on an action that is not checkable, so the test merely keeps the checked
  // state to the items made checkable in BuildObjectMenu.
  if (action->isCheckable()) action->setChecked(state.checked);
}

// The numbers in list order again, and the badges whose number changed.
void renumber_objects(TCaptureScene* scene) {
  // The numbers come first, since the badges are drawn from them. Without a scene or its font the
  // entries still get their new numbers, and just the badge refresh is left out.
  renumber_entries(*gCapture);
  if (scene && scene->Font()) {
    // A working surface for this one refresh, freed on return.
    cRendererSurface scratch;
    refresh_numbering(*gCapture, scratch, *scene->Font());
  }
}

}  // namespace

// Returns whether the target was opened. On failure the message has already been shown here, so a
// caller need not report it again.
bool TFormCompose::ShellOpen(const std::string& target, const std::string& offered_file) {
  if (link_open(target, offered_file)) return true;
  show_shell_open_failure(this, target, this, 1);
  return false;
}

// Passing an empty function brings back the plain modal run.
void TFormCompose::SetDialogRunner(std::function<int32_t(QDialog&)> runner) { dialog_runner() = std::move(runner); }

// The property editors below open their windows through here and compare the result with
// QDialog::Accepted, so a runner has to return the same codes as exec.
int32_t TFormCompose::RunDialog(QDialog& dialog) {
  if (dialog_runner()) return dialog_runner()(dialog);
  return dialog.exec();
}

// The property windows get this corner in global screen coordinates: the top left of the browse
// dock, or of the window itself when there is no dock.
QPoint TFormCompose::DialogCorner() const {
  QDockWidget* dock = mPanels[PANEL_BROWSE];
  return dock ? dock->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
}

// Gives 0 when no composition settings are loaded, so callers can pass the result on without a
// test.
double TFormCompose::SceneAngle() const {
  if (!gCaptureCommons || !gCaptureCommons->composition) return 0;
  const rComposition& s = *gCaptureCommons->composition;
  return scene_rotation(s.df_rotuse, s.df_rangle);
}

// ---- the object menu ----

void TFormCompose::BuildObjectMenu() {
  // The window is the parent and frees the menu with itself.
  mObjectMenu = new QMenu(this);
  mObjectMenu->setObjectName("PopupMenu1");
  menu_popup_track(mObjectMenu);
  // Joins item names to member functions. The loop below looks a name up here, so a new command
  // needs a row in this table as well as one in cnObjectMenuItems.
  const std::pair<const char*, void (TFormCompose::*)()> handlers[] = {
      {"Properties1", &TFormCompose::Properties1Click},
      {"LockObject1", &TFormCompose::LockObject1Click},
      {"Remove1", &TFormCompose::Remove1Click},
      {"CropImage1", &TFormCompose::CropImage1Click},
      {"ResetSelection1", &TFormCompose::ResetSelection1Click},
      {"BringToFront1", &TFormCompose::BringToFront1Click},
      {"SendToBack1", &TFormCompose::SendToBack1Click},
      {"MoveUp1", &TFormCompose::MoveUp1Click},
      {"MoveDown1", &TFormCompose::MoveDown1Click},
      {"SetupPerspective1", &TFormCompose::SetupPerspective1Click},
      {"ResetPerspective1", &TFormCompose::ResetPerspective1Click},
      {"ResetTransformations1", &TFormCompose::ResetTransformations1Click},
      {"UseReflection1", &TFormCompose::UseReflection1Click},
      {"IndividualReflection1", &TFormCompose::IndividualReflection1Click},
  };
  for (const rObjectMenuItem& item : cnObjectMenuItems) {
    if (item.separator) {
      QAction* separator = mObjectMenu->addSeparator();
      // Just the named separators are recorded, so UpdateObjectMenu can hide "N5" or "N12" with
      // the items around them, while a nameless one is left as it was built.
      if (item.name) {
        separator->setObjectName(item.name);
        mObjectItems.emplace_back(item.name, separator);
      }
      continue;
    }
    void (TFormCompose::*handler)() = nullptr;
    // Separators have left the loop body by now, so item.name is not null. The string_view makes
    // this a comparison of text and not of pointers.
    for (const auto& [name, method] : handlers)
      if (std::string_view(name) == item.name) handler = method;
    // The lambda copies the member pointer, because the local variable ends with this pass of the
    // loop.
    QAction* action = handler ? AddCommand(mObjectMenu, item.name, item.caption, [this, handler] { (this->*handler)(); },
                                           item.image)
                              : AddDisabled(mObjectMenu, item.name, item.caption, item.image);
    // apply_item reads this mark and then leaves the enabled state alone, so a later menu update
    // cannot switch on an item that has nothing to run.
    if (!handler) action->setProperty("unbound", true);
    if (handler) action->setEnabled(true);
    mObjectItems.emplace_back(item.name, action);
  }
  // These have to be checkable before the first update, since apply_item writes the checked state
  // to checkable actions alone.
  for (const char* name : {"LockObject1", "SaveImageAs1", "SetupPerspective1", "UseReflection1", "IndividualReflection1"})
    if (QAction* action = Command(name)) action->setCheckable(true);
}

// Fits the menu to one entry: the states are computed in one go under the capture lock, then
// written to the actions after it is released.
void TFormCompose::UpdateObjectMenu(rCapEntry* entry) {
  if (!entry || !mObjectMenu || !gCapture) return;
  rObjectMenuState m;
  {
    std::lock_guard hold(gCaptureLock);
    m = object_menu_state(*gCapture, *entry,
                          {.can_crop = mCanvas && mCanvas->CanCrop(), .scene_rotation = SceneAngle()});
  }
  // Searches the items recorded by BuildObjectMenu and gives null for an unknown name, which
  // apply_item accepts.
  auto item = [this](std::string_view name) -> QAction* {
    for (const auto& [item_name, action] : mObjectItems)
      if (item_name == name) return action;
    return nullptr;
  };
  // The pointers lead into the local m, so this table must not outlive the call. Its order does
  // not matter, as items are found by name.
  const std::pair<const char*, const rMenuItemState*> items[] = {
      {"LockObject1", &m.lock_object},
      {"N5", &m.n5},
      {"Remove1", &m.remove},
      {"N12", &m.n12},
      {"SaveImageAs1", &m.save_image_as},
      {"ReplaceImage1", &m.replace_image},
      {"CropImage1", &m.crop_image},
      {"ResetSelection1", &m.reset_selection},
      {"Properties1", &m.properties},
      {"N8", &m.n8},
      {"BringToFront1", &m.bring_to_front},
      {"SendToBack1", &m.send_to_back},
      {"MoveUp1", &m.move_up},
      {"MoveDown1", &m.move_down},
      {"SetupPerspective1", &m.setup_perspective},
      {"ResetPerspective1", &m.reset_perspective},
      {"N3", &m.n3},
      {"ResetTransformations1", &m.reset_transformations},
      {"N2", &m.n2},
      {"UseReflection1", &m.use_reflection},
      {"IndividualReflection1", &m.individual_reflection},
  };
  for (const auto& [name, state] : items) apply_item(item(name), *state);
  // This item's caption and picture depend on the entry, so they are set anew on each update and
  // not just in the table of items.
  if (QAction* save = item("SaveImageAs1")) {
    save->setText(qstring_from_text(m.save_image_caption));
    menu_action_picture(save, mMenuDraw.get(), m.save_image_index);
  }
  if (QAction* properties = item("Properties1")) {
    // An empty caption leaves the text that the action already has.
    if (!m.properties_caption.empty()) properties->setText(qstring_from_text(m.properties_caption));
    menu_action_picture(properties, mMenuDraw.get(), m.properties_index);
  }
}

// Opens the menu at a point in screen coordinates and does not return until it is closed.
void TFormCompose::PopupObjectMenu(rCapEntry* entry, int32_t screen_x, int32_t screen_y, bool centred) {
  if (!mObjectMenu || !entry) return;
  // The update must come before the size is read below, since hidden items and changed captions
  // alter the size of the menu.
  UpdateObjectMenu(entry);
  QPoint at(screen_x, screen_y);
  // Moves the corner so that the menu's middle lies on the point: a menu of 200 by 300 asked for
  // at (500, 400) opens at (400, 250).
  if (centred) at -= QPoint(mObjectMenu->sizeHint().width() / 2, mObjectMenu->sizeHint().height() / 2);
  // The menu is tracked: the program-wide pop-up flag is up while it is open.
  mObjectMenu->exec(at);
}

// ---- the status texts ----

void TFormCompose::UpdateDimensionsInfo() {
  if (!gCapture) return;
  rDimensionsInput in;
  rDimensionsText text;
  {
    // The lock is held until the text is composed, because the input carries a pointer to the
    // selected entry and not a copy of it.
    std::lock_guard hold(gCaptureLock);
    in.scene_dx = gCapture->scene_dx;
    in.scene_dy = gCapture->scene_dy;
    in.output_dx = gCapture->output_dx;
    in.output_dy = gCapture->output_dy;
    if (mCanvas) {
      in.dragging = mCanvas->mDragging;
      in.drag_part = mCanvas->mDragPart;
      in.drag_dx = mCanvas->mDragX;
      in.drag_dy = mCanvas->mDragY;
      // The view size is that of the scene as placed on the canvas, at actual size or fitted to
      // the view, whichever the canvas is showing.
      const rViewPlace place = mCanvas->ActualSize() ? mCanvas->ActualSizeTransform()
                                                     : mCanvas->FitTransform(mCanvas->ViewWidth(), mCanvas->ViewHeight());
      // Converting a double outside the range of int32_t is undefined in C++, so the extent is
      // limited first. The cast then drops the fraction: from 10.5 to 650.0 is 639.5, which gives
      // 639, and a reversed extent gives 0.
      in.view_dx = int32_t(std::clamp(place.x2 - place.x1, 0.0, 2147483647.0));
      in.view_dy = int32_t(std::clamp(place.y2 - place.y1, 0.0, 2147483647.0));
      in.selected = mCanvas->Selected();
    }
    text = dimensions_text(in);
  }
  // The label lays its mark-up out anew on every caption: only a new text is set.
  if (text.info != mDimsCaption) {
    mDimsCaption = text.info;
    if (mInfoDims) mInfoDims->SetCaption(text.info);
  }
  // The preview is the second tab, index 1, so at least two tabs are needed. The caption is
  // remembered only when it is really set, so a call made before the tab exists does not keep a
  // later one from setting it.
  if (text.preview_caption != mPreviewCaption && mTabs && mTabs->count() > 1) {
    mPreviewCaption = text.preview_caption;
    mTabs->setTabText(1, qstring_from_text(text.preview_caption));
  }
}

// Gathers the state that the hint depends on and lets compose_hint choose the text. Missing parts
// fall back to neutral values: no canvas means no selection and mode 0.
void TFormCompose::UpdateHint() {
  if (!gCapture) return;
  rHintInput in;
  {
    std::lock_guard hold(gCaptureLock);
    in.list_empty = !gCapture->FirstEntry();
    // The start tiles matter just while the capture has no entries, so a hovered tile is ignored
    // once there is one.
    if (in.list_empty && gStartEntries && gStartEntries->hovered)
      in.start_tile_hint = std::string(gStartEntries->hovered->hint.View());
    in.selected = mCanvas ? mCanvas->Selected() : nullptr;
    in.output_view = mOutputView;
    in.mode = mCanvas ? mCanvas->Mode() : 0;
    // These come from the settings of the current shape tool, not from the selected entry.
    if (gCaptureCommons && gCaptureCommons->tool_shape) {
      in.shp_kind = gCaptureCommons->tool_shape->shp_kind;
      in.shp_rcorn = gCaptureCommons->tool_shape->shp_rcorn;
      in.shp_circl = gCaptureCommons->tool_shape->shp_circl;
    }
    // Composed while the lock is still held, since the input points at the selected entry.
    const std::string hint = compose_hint(in);
    if (mHint) mHint->setText(qstring_from_text(hint));
  }
  // Called after the lock is released, and also when there is no hint label.
  HintChanged();
}

// The lighter counterpart of UpdateHint for use during a drag. It reads just the selection and the
// drag state, and does not call HintChanged.
void TFormCompose::UpdateDragHint() {
  if (!mCanvas || !mHint) return;
  std::string hint;
  {
    std::lock_guard hold(gCaptureLock);
    hint = compose_drag_hint({.selected = mCanvas->Selected(),
                              .dragging = mCanvas->mDragging,
                              .drag_part = mCanvas->mDragPart,
                              .mode = mCanvas->Mode()});
  }
  // An empty text means that the drag has no hint of its own, so the one on show stays.
  if (!hint.empty()) mHint->setText(qstring_from_text(hint));
}

// ---- the object commands ----

void TFormCompose::ObjectChanged(bool rebuild) {
  if (!mCanvas) return;
  if (rebuild) mCanvas->RebuildScene();
  RequestRender(0, true, 0);
  mCanvas->SetModified(true);
}

// Shared by the four order commands. The routine passed in moves the entry and returns the one to
// select afterwards, or null, in which case the selection, the numbers and the scene are left as
// they are.
void TFormCompose::RunZOrder(rCapEntry* (*command)(cCapture&, rCapEntry*)) {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target || !gCapture) return;
  // From here on the returned entry is used and not target, as the routine decides which entry
  // stands for the moved object.
  rCapEntry* now = command(*gCapture, target);
  if (!now) return;
  // SelectedEntry reported in how which of the two selection slots held the entry. The same slot
  // is filled again and the other is cleared: 1 is the first argument of Select, and any other
  // value is the second.
  if (how == 1)
    mCanvas->Select(now, nullptr);
  else
    mCanvas->Select(nullptr, now);
  // Numbers follow the list order, which has just changed, so this comes before the rebuild and
  // the render.
  renumber_objects(mCaptureScene.get());
  ObjectChanged(true);
}

void TFormCompose::BringToFront1Click() { RunZOrder(object_bring_to_front); }
void TFormCompose::SendToBack1Click() { RunZOrder(object_send_to_back); }
void TFormCompose::MoveUp1Click() { RunZOrder(object_move_up); }
void TFormCompose::MoveDown1Click() { RunZOrder(object_move_down); }

void TFormCompose::LockObject1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target) return;
  // The toggle comes first, because the updates after it have to show the new state.
  object_toggle_lock(*target);
  UpdateNewCommand();
  mCanvas->ShowLockState(target);
  // Crop belongs to images, so the button is left alone for other kinds.
  if (target->kind == CAP_IMAGE) UpdateCropButton();
  mCanvas->InvalidateLayers();
}

void TFormCompose::SetupPerspective1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target) return;
  object_toggle_perspective(*target);
  mCanvas->ShowPerspectiveState(target);
  // The entry goes into the first selection slot whichever slot it was found in, and the second is
  // cleared.
  mCanvas->Select(target, nullptr);
  mCanvas->InvalidateLayers();
}

// Resets the perspective with regard to the current scene rotation, then rebuilds before asking
// for the render.
void TFormCompose::ResetPerspective1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target) return;
  object_reset_perspective(*target, SceneAngle());
  mCanvas->RebuildScene();
  MarkModified();
  // False, because the scene has been rebuilt two lines above and a second rebuild would be
  // wasted.
  ObjectChanged(false);
}

// Follows the same order as ResetPerspective1Click: change the entry, rebuild, mark, then render
// without another rebuild.
void TFormCompose::ResetTransformations1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target) return;
  object_reset_transformations(*target, SceneAngle());
  mCanvas->RebuildScene();
  MarkModified();
  ObjectChanged(false);
}

void TFormCompose::UpdateOwnRotation(rCapEntry* entry) {
  if (entry) object_update_own_rotation(*entry, SceneAngle());
}

void TFormCompose::Remove() { Remove1Click(); }

// Deletes the selected entry unless it is locked. Remove leads here too, so the lock test holds
// for both ways in.
void TFormCompose::Remove1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (!target || !gCapture) return;
  {
    // The lock covers just the test and is released before the canvas is asked to delete.
    std::lock_guard hold(gCaptureLock);
    if (target->locked) return;
  }
  // The canvas forgets the entry as it goes, renumbers and lays the scene out again.
  mCanvas->DeleteEntry(target);
  // The target pointer must not be used from here on. The panels and texts are refreshed after the
  // deletion so that they show what is selected now.
  UpdateGeometryPanel();
  UpdateImagePanel();
  UpdateDimensionsInfo();
  UpdateHint();
  mCanvas->InvalidateLayers();
  mCanvas->SetModified(true);
  UpdateModified();
}

// ---- the property windows ----

bool TFormCompose::EditObjectProperties(uint8_t kind) {
  switch (kind) {
    case CAP_IMAGE: EditShadowProperties(false); return true;
    case CAP_ANNOT: EditAnnotProperties(false); return true;
    case CAP_TEXT: EditTextProperties(false); return true;
    case CAP_SHAPE: EditShapeProperties(false); return true;
    case CAP_LINE: EditLineProperties(false); return true;
    case CAP_MAGN: EditMagnifierProperties(false); return true;
    default: return false;
  }
}

void TFormCompose::Properties1Click() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  // The entry's kind is read again below only when no property window was opened, so no dialog has
  // run in between.
  if (!target || EditObjectProperties(target->kind)) return;
  // The editors of placed text and callout tools open at the mouse.
  const QPoint at = QCursor::pos();
  if (target->kind == CAP_TOOL_TEXT) mCanvas->EditPlacedText(at.x(), at.y());
  if (target->kind == CAP_TOOL_CALLOUT) mCanvas->EditPlacedCallout(false, at.x(), at.y());
}

// Without a selection this opens the default shadow settings. A selected entry of a kind that has
// no window opens nothing, as the result is not used.
void TFormCompose::ShowObjectProperties() {
  int32_t how = 0;
  rCapEntry* target = SelectedEntry(mCanvas, how);
  if (target)
    EditObjectProperties(target->kind);
  else
    EditShadowProperties(true);
}

// Edits either the selected line or the settings of the current line tool. The second happens when
// current is true, or when the selection is missing, of another kind or without line attributes.
void TFormCompose::EditLineProperties(bool current) {
  if (!gCaptureCommons) return;
  rCapEntry* target = mCanvas ? mCanvas->SelectedPointer() : nullptr;
  // From here on a null target stands for the current tool, and this one test decides which window
  // is built and whether the canvas is touched.
  if (current || !target || target->kind != CAP_LINE || !target->tool_line) target = nullptr;
  const QPoint at = DialogCorner();
  TFormToolLine window(target ? line_for_object(this, at.x(), at.y(), target->tool_line.get(),
                                                gCaptureCommons->tool_line.get(), mWebColors.get())
                              : line_for_current_tool(this, at.x(), at.y(), gCaptureCommons->tool_line.get(),
                                                      mWebColors.get()));
  // Changes to the current tool do not touch the capture, so an accepted window without a target
  // ends here as well.
  if (RunDialog(window) != QDialog::Accepted || !target) return;
  // The window runs its own event loop, so the selection may differ by now. The pointers are
  // compared without reading the entry, and the scene is updated just when the same entry is still
  // selected.
  if (mCanvas->SelectedPointer() == target) ObjectChanged(true);
}

// Works like EditLineProperties, but takes the entry from Selected and not from SelectedPointer.
void TFormCompose::EditShapeProperties(bool current) {
  if (!gCaptureCommons) return;
  rCapEntry* target = mCanvas ? mCanvas->Selected() : nullptr;
  if (current || !target || target->kind != CAP_SHAPE || !target->tool_shape) target = nullptr;
  const QPoint at = DialogCorner();
  TFormToolShape window(target ? shape_for_object(this, at.x(), at.y(), target->tool_shape.get(),
                                                  gCaptureCommons->tool_shape.get(), mWebColors.get())
                               : shape_for_current_tool(this, at.x(), at.y(), gCaptureCommons->tool_shape.get(),
                                                        mWebColors.get()));
  if (RunDialog(window) != QDialog::Accepted || !target) return;
  if (mCanvas->Selected() == target) ObjectChanged(true);
}

void TFormCompose::EditMagnifierProperties(bool current) {
  if (!gCaptureCommons) return;
  rCapEntry* target = mCanvas ? mCanvas->Selected() : nullptr;
  if (current || !target || target->kind != CAP_MAGN || !target->tool_magn) target = nullptr;
  const QPoint at = DialogCorner();
  // For a placed magnifier the window also gets the entry's sampled image, which the current tool
  // does not have.
  TFormToolMagn window(target ? magnifier_for_object(this, at.x(), at.y(), target->img_sample.get(),
                                                     target->tool_magn.get(), gCaptureCommons->tool_magn.get(),
                                                     mWebColors.get())
                              : magnifier_for_current_tool(this, at.x(), at.y(), gCaptureCommons->tool_magn.get(),
                                                           mWebColors.get()));
  if (RunDialog(window) != QDialog::Accepted || !target) return;
  // False asks for a new render without rebuilding the scene, unlike lines and shapes.
  if (mCanvas->Selected() == target) ObjectChanged(false);
}

namespace {

// An annotation's or text's layout after its window, keeping the scale it was shown at.
void relayout_scaled_text(rCapEntry& entry, TCaptureScene* scene, bool jnumb_changed) {
  // The scale must be read before the text is laid out again, as the layout gives the entry new
  // measures. It is put back as the last step.
  const rRelativeScale scale = object_relative_scale(entry);
  std::lock_guard hold(gCaptureLock);
  // The order matters: the text is laid out, then the numbers and badges are renewed, and then the
  // badge is placed against the finished layout.
  layout_entry_text_alone(entry, false);
  renumber_objects(scene);
  place_number_badge(entry);
  object_keep_relative_scale(entry, scale, jnumb_changed);
}

// The number an annotation or text shows in its badge, else "1".
std::string shown_number(const rCapEntry* e) {
  // The fallback gives the property window something to show for an entry without a number, and it
  // also covers a null entry.
  return e && !e->num_shown.empty() ? e->num_shown : std::string("1");
}

}  // namespace

void TFormCompose::EditAnnotProperties(bool current) {
  if (!gCaptureCommons) return;
  int32_t how = 0;
  rCapEntry* target = mCanvas ? SelectedEntry(mCanvas, how) : nullptr;
  if (current || !target || target->kind != CAP_ANNOT || !target->tool_annot) target = nullptr;
  const QPoint at = DialogCorner();
  // Read before the window opens, so that the setting can be compared afterwards and the scale
  // step told whether it changed.
  const bool jnumb = target && target->tool_annot->txt_jnumb;
  TFormToolArrCloud window(target ? arr_cloud_for_object(this, at.x(), at.y(), target->tool_annot.get(),
                                                         gCaptureCommons->tool_annot.get(), target->text,
                                                         shown_number(target), mWebColors.get())
                                  : arr_cloud_for_current_tool(this, at.x(), at.y(), gCaptureCommons->tool_annot.get(),
                                                               mWebColors.get()));
  if (RunDialog(window) != QDialog::Accepted || !target) return;
  // Nothing is read from target until it is known to be still the selected entry.
  if (SelectedEntry(mCanvas, how) != target) return;
  relayout_scaled_text(*target, mCaptureScene.get(), target->tool_annot->txt_jnumb != jnumb);
  ObjectChanged(true);
}

// Takes the same steps as EditAnnotProperties, but the number setting is not compared, and the
// layout is told that it did not change.
void TFormCompose::EditTextProperties(bool current) {
  if (!gCaptureCommons) return;
  rCapEntry* target = mCanvas ? mCanvas->Selected() : nullptr;
  if (current || !target || target->kind != CAP_TEXT || !target->tool_text) target = nullptr;
  const QPoint at = DialogCorner();
  TFormToolText window(target ? text_tool_for_object(this, at.x(), at.y(), target->tool_text.get(),
                                                     gCaptureCommons->tool_text.get(), target->text,
                                                     shown_number(target), mWebColors.get())
                              : text_tool_for_current_tool(this, at.x(), at.y(), gCaptureCommons->tool_text.get(),
                                                           mWebColors.get()));
  if (RunDialog(window) != QDialog::Accepted || !target) return;
  if (mCanvas->Selected() != target) return;
  relayout_scaled_text(*target, mCaptureScene.get(), false);
  ObjectChanged(true);
}

// Edits the shadow of the selected image or magnifier. With default_shadow set, or with any other
// selection, it edits the default shadow instead.
void TFormCompose::EditShadowProperties(bool default_shadow) {
  if (!gCaptureCommons) return;
  rCapEntry* target = mCanvas && !default_shadow ? mCanvas->Selected() : nullptr;
  if (target && target->kind != CAP_IMAGE && target->kind != CAP_MAGN) target = nullptr;
  const QPoint at = DialogCorner();
  bool made = false;
  // The window needs a shadow object to work on, so an entry without one gets a fresh one here.
  // The flag remembers this, so that cancelling can take it away again.
  if (target && !target->shadow) {
    std::lock_guard hold(gCaptureLock);
    target->shadow = std::make_unique<rShadowAttr>();
    made = true;
  }
  rShadowAttr* defaults = gCaptureCommons->shadow_attr.get();
  const rSetShadowOptions options =
      !target ? set_shadow_for_default(this, at.x(), at.y(), defaults, mWebColors.get())
      : target->kind == CAP_IMAGE
          ? set_shadow_for_image(this, at.x(), at.y(), target->shadow.get(), defaults, target->img_source.get(),
                                 mWebColors.get())
          : set_shadow_for_magnifier(this, at.x(), at.y(), target->shadow.get(), defaults, mWebColors.get());
  // The lambda ends the window's life before the code below may free the shadow, to which the
  // options hold a plain pointer.
  const bool ok = [&] {
    TFormSetShadow window(options);
    return RunDialog(window) == QDialog::Accepted;
  }();
  // The default shadow belongs to the settings and not to an entry, so there is nothing to tidy up
  // or render.
  if (!target) return;
  {
    std::lock_guard hold(gCaptureLock);
    // A shadow of kind none, or one made for a cancelled window, is no shadow.
    if (target->shadow && ((ok && target->shadow->shd_type == 0) || (!ok && made))) target->shadow.reset();
  }
  if (ok) ObjectChanged(false);
}
