// TFormCompose: what the editing canvas asks of its window (iCanvasComposer), the scene
// editors' requests (iSceneRequests), and the "Fit" and "1:1" zoom commands.
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <cmath>

#include "capture/settings/com_capture_commons.h"
#include "composer/canvas/com_capture_control.h"
#include "composer/canvas/com_deferred_update.h"
#include "composer/canvas/com_edit_scene.h"
#include "composer/canvas/com_tool_scene.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/widgets/qln_toolbar_control.h"
#include "platform/zef_platform_qt.h"
#include "tools/editors/com_placed_text_edit.h"
#include "tools/editors/form_edit_text.h"
#include "tools/editors/form_edit_tool_text.h"

namespace {

// Bold and in the highlight colour while pressed, else regular and black.
void show_pressed(QToolButton* button, bool pressed) {
  // Leaving early when the state already matches keeps the font and palette from being rebuilt on
  // each sync. A button that was never pressed reports unchecked, so a call with false leaves it
  // untouched.
  if (!button || button->isChecked() == pressed) return;
  // Qt ignores setChecked on a button that is not checkable, so this has to come first.
  button->setCheckable(true);
  button->setChecked(pressed);
  QFont font = button->font();
  font.setBold(pressed);
  button->setFont(font);
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, pressed ? palette.color(QPalette::Highlight) : QColor(0, 0, 0));
  button->setPalette(palette);
}

}  // namespace

// ---- the mode tool bar ----

void TFormCompose::FocusModeToolbar() {
  if (mToolsBar) mToolsBar->setFocus();
}

// Mode 0 releases the whole group. A mode that is not in the slot table matches nothing and leaves
// the buttons as they are.
void TFormCompose::PressModeEntry(int32_t mode) {
  if (!mToolsBar) return;
  if (mode == 0) {
    mToolsBar->ReleaseGroup(1);
    return;
  }
  for (int32_t slot = 1; slot <= 11; ++slot) {
    // Slots count from 1 but the array from 0: CM_TEXT is the ninth slot, held in mToolEntries[8].
    rToolbarEntry* entry = mToolEntries[size_t(slot - 1)];
    if (!entry) continue;
    // The slot's mode: the entries keep the table's order.
    static constexpr int32_t cnSlotModes[11] = {CM_EDIT, CM_PAN,       CM_ZOOM,  CM_ADD_IMAGE, CM_LINE,     CM_ELLIPSE,
                                                CM_RECTANGLE, CM_SHAPE, CM_TEXT, CM_CALLOUT,   CM_MAGNIFIER};
    if (cnSlotModes[slot - 1] == mode) mToolsBar->SetEntryDown(entry, true);
  }
}

// ---- the object tool bar ----

void TFormCompose::SetObjectToolbar(const rObjectToolbarState& state) {
  if (!mEditBar) return;
  // The pictures and the enabled entries follow the selection.
  mEditBar->BeginUpdate();
  // Entries 0 to 3 are shadow, perspective, lock and crop. Crop has no alternative picture, so
  // only its enabled state is set. An entry that is null is skipped.
  if (mEditEntries[0]) mEditBar->SetEntryAlternative(mEditEntries[0], state.shadow_key);
  if (mEditEntries[1]) mEditBar->SetEntryAlternative(mEditEntries[1], state.perspective_key);
  if (mEditEntries[2]) mEditBar->SetEntryAlternative(mEditEntries[2], state.lock_key);
  if (mEditEntries[0]) mEditBar->SetEntryEnabled(mEditEntries[0], state.shadow_enabled);
  if (mEditEntries[1]) mEditBar->SetEntryEnabled(mEditEntries[1], state.perspective_enabled);
  if (mEditEntries[2]) mEditBar->SetEntryEnabled(mEditEntries[2], state.lock_enabled);
  if (mEditEntries[3]) mEditBar->SetEntryEnabled(mEditEntries[3], state.crop_enabled);
  mEditBar->EndUpdate();
}

// Changes just the picture that SetObjectToolbar also sets from lock_key, so the later of the two
// calls decides what shows.
void TFormCompose::SetLockPicture(bool locked) {
  if (mEditBar && mEditEntries[2]) mEditBar->SetEntryAlternative(mEditEntries[2], locked ? 102 : 0);
}

void TFormCompose::SetPerspectivePicture(bool transformed) {
  if (mEditBar && mEditEntries[1]) mEditBar->SetEntryAlternative(mEditEntries[1], transformed ? 101 : 0);
}

// ---- the tool pane ----

void TFormCompose::SetToolHeading(const std::string& caption) {
  if (mToolHeading) {
    mToolHeading->setText(qstring_from_text(caption));
    mToolHeading->setVisible(true);
  }
}

// HideToolPane, the tool buttons and the attribute list: form_compose_tool.cpp.

void TFormCompose::RenderToolPreview() {
  if (mToolScene && mToolView) mToolScene->Invalidate(true, mToolView->width(), mToolView->height());
}

// ---- zoom ----

void TFormCompose::SetZoomLabel(const std::string& caption) {
  if (mZoomLabel) mZoomLabel->setText(qstring_from_text(caption));
}

// Moves the slider without emitting its signals, so showing a percent does not start another zoom.
// A Qt slider clamps to its range, so its value can differ from the canvas zoom.
void TFormCompose::SetZoomTrackBar(int32_t percent) {
  if (!mTrackZoom) return;
  const QSignalBlocker quiet(mTrackZoom);
  mTrackZoom->setValue(percent);
}

void TFormCompose::RememberClientSize(int32_t width, int32_t height) {
  if (!gCaptureCommons) return;
  gCaptureCommons->cap_cw = width;
  gCaptureCommons->cap_ch = height;
}

// "Fit" shows the stored auto_fit setting rather than the current zoom, while "1:1" asks the
// canvas itself.
void TFormCompose::SyncZoomButtons() {
  show_pressed(mZoomFit, gCaptureCommons && gCaptureCommons->auto_fit);
  show_pressed(mZoom11, mCanvas && mCanvas->ActualSize());
}

void TFormCompose::ZoomLargeWarning() { zoom_large_warning(this); }

// The bound is exclusive: 150 gives false, 151 gives true. The zoom methods call this after
// setting the canvas zoom, so that the answer belongs to the new percent.
bool TFormCompose::IsZoomOver150() { return mCanvas && mCanvas->Zoom() > 150; }

void TFormCompose::ZoomActualSize() {
  if (!mCanvas) return;
  const rViewExtent extent = mCanvas->GetViewExtent();
  const int32_t fit_width = std::max(1, mCanvas->width());
  // The percent is relative to the canvas width, not to the picture: an extent 1200 wide on a
  // canvas 800 wide gives 1200 / 8 = 150. Height plays no part.
  const int32_t percent = int32_t(std::nearbyint(double(extent.width) / (double(fit_width) / 100.0)));
  // Must be read before SetZoomTrackBar overwrites the slider's value.
  const bool wait = mTrackZoom && mTrackZoom->value() != 100;
  // While this is set, TrackZoomChange returns at once, so a slider change cannot start a ZoomTo
  // in the middle of this one.
  mUpdating = true;
  SetZoomTrackBar(percent);
  mCanvas->SetZoomActualSize(percent, extent.width, extent.height, extent.margin, false);
  mCanvas->BeginUpdate();
  mCanvas->SetScroll(0, 0);
  if (mCaptureScene) {
    mCaptureScene->SetWaitLatest(wait);
    mCanvas->SetLayerSize(mCaptureScene.get(), extent.width, extent.height, IsZoomOver150(), true);
  }
  if (mEditScene) {
    mEditScene->SetWaitLatest(wait);
    mCanvas->SetLayerSize(mEditScene.get(), extent.width, extent.height, true, true);
  }
  mCanvas->EndUpdate();
  if (wait) mCanvas->Repaint();
  mUpdating = false;
  mCanvas->InvalidateLayers();
  mCanvas->setFocus();
}

// At 100 percent the layers are exactly as large as the canvas, so its own size is passed on and
// scrolling goes back to the origin. Unlike ZoomTo, it hands the auto_fit setting to SetZoom.
void TFormCompose::ZoomFit() {
  if (!mCanvas) return;
  const int32_t width = std::max(1, mCanvas->width()), height = std::max(1, mCanvas->height());
  const bool wait = mTrackZoom && mTrackZoom->value() != 100;
  mUpdating = true;
  SetZoomTrackBar(100);
  mCanvas->SetZoom(100, width, height, gCaptureCommons && gCaptureCommons->auto_fit);
  mCanvas->BeginUpdate();
  mCanvas->SetScroll(0, 0);
  if (mCaptureScene) {
    mCaptureScene->SetWaitLatest(wait);
    mCanvas->SetLayerSize(mCaptureScene.get(), width, height, IsZoomOver150(), false);
  }
  if (mEditScene) {
    mEditScene->SetWaitLatest(wait);
    mCanvas->SetLayerSize(mEditScene.get(), width, height, true, false);
  }
  mCanvas->EndUpdate();
  if (wait) mCanvas->Repaint();
  mUpdating = false;
  mCanvas->InvalidateLayers();
  mCanvas->setFocus();
}

// Sizes the layers as a percent of the canvas: 800 by 600 at 150 becomes 1200 by 900. It does not
// move the slider; ZoomStep does that before calling.
void TFormCompose::ZoomTo(int32_t percent, bool force) {
  if (!mCanvas) return;
  const int32_t client_w = std::max(1, mCanvas->width()), client_h = std::max(1, mCanvas->height());
  const int32_t width = int32_t(std::nearbyint(double(client_w) / 100.0 * percent));
  const int32_t height = int32_t(std::nearbyint(double(client_h) / 100.0 * percent));
  // The old layer size and scroll position are collected before anything is resized, because
  // zoom_centred_scroll needs both old and new sizes. Without a capture scene the old size is 0.
  const int32_t old_w = mCaptureScene ? mCanvas->GetLayerWidth(mCaptureScene.get()) : 0;
  const int32_t old_h = mCaptureScene ? mCanvas->GetLayerHeight(mCaptureScene.get()) : 0;
  const int32_t scroll_x = zoom_centred_scroll(mCanvas->GetScrollX(), client_w, old_w, width);
  const int32_t scroll_y = zoom_centred_scroll(mCanvas->GetScrollY(), client_h, old_h, height);
  mCanvas->SetZoom(percent, width, height, false);
  // Here waiting depends on the new zoom being above 100, not on the slider's earlier value as in
  // ZoomFit and ZoomActualSize.
  const bool wait = mCanvas->Zoom() > 100;
  mCanvas->BeginUpdate();
  mCanvas->SetScroll(scroll_x, scroll_y);
  if (mCaptureScene) {
    mCaptureScene->SetWaitLatest(wait);
    mCanvas->SetLayerSize(mCaptureScene.get(), width, height, IsZoomOver150(), force);
  }
  if (mEditScene) {
    mEditScene->SetWaitLatest(wait);
    mCanvas->SetLayerSize(mEditScene.get(), width, height, true, force);
  }
  mCanvas->EndUpdate();
}

void TFormCompose::TrackZoomChange(int32_t percent) {
  if (mUpdating) return;
  ZoomTo(percent, true);
}

// Steps from the canvas zoom, not the slider. At 20 or below a step down does nothing, and at
// 900000 or above a step up does nothing. Layers are resized without force, whereas a slider move
// forces it.
void TFormCompose::ZoomStep(bool plus) {
  if (!mCanvas) return;
  const int32_t zoom = mCanvas->Zoom();
  if (plus ? zoom >= 900000 : zoom <= 20) return;
  const int32_t next = zoom_step(zoom, plus);
  mUpdating = true;
  SetZoomTrackBar(next);
  ZoomTo(next, false);
  mUpdating = false;
}

// ---- panels and state ----

void TFormCompose::SetUpdating(bool on) { mUpdating = on; }


void TFormCompose::UpdateToolbarForPreview() {
  show_pressed(mZoomOut, mOutputView);
  if (!mToolsBar) return;
  mToolsBar->BeginUpdate();
  for (int32_t slot = 1; slot <= 11; ++slot) {
    rToolbarEntry* entry = mToolEntries[size_t(slot - 1)];
    // In the output view just slot 2, CM_PAN, stays enabled; otherwise every entry is enabled
    // again.
    if (entry) mToolsBar->SetEntryEnabled(entry, !mOutputView || slot == 2);
  }
  // Pan is pressed and made the canvas mode on entering the output view. Leaving it restores no
  // earlier mode here.
  if (mOutputView && mToolEntries[1]) mToolsBar->SetEntryDown(mToolEntries[1], true);
  mToolsBar->EndUpdate();
  if (mOutputView && mCanvas) {
    mCanvas->SetMode(CM_PAN);
    mCanvas->UpdateCursor(true);
  }
}

bool TFormCompose::IsForeground() { return isActiveWindow(); }

// ---- commands ----


// The scene size group comes with the scene settings panel.

void TFormCompose::RunJobBehindBox(cWorker& job, const std::string& text) {
  // The box receives the job's address, so the job stays the caller's and must outlive its use
  // there.
  MessageBox({.kind = 4, .title = "Wait please ...", .text = text, .buttons = DLG_BIT_CANCEL, .owner_form = this,
              .position = 1, .job = &job});
}

// The leading :: reaches the free function; without it the name would find this two-argument
// member and not compile.
void TFormCompose::AddImageAtPoint(int32_t x, int32_t y) { ::AddImageAtPoint(*this, x, y); }

void TFormCompose::ZoomRequestTooLarge(int32_t percent) { zoom_request_too_large(this, percent); }

bool TFormCompose::EditText(std::string& text, const cStoredTextPage& page, int32_t screen_x, int32_t screen_y) {
  // The editor works on a copy, so the caller's text stays unchanged unless exec returns 1.
  std::string edited = text;
  TFormEditText editor(this, screen_x, screen_y, &edited, false, page);
  if (editor.exec() != 1) return false;
  text = edited;
  return true;
}

// The editor gets the view itself, not a copy, so nothing is copied back or restored here; the
// result only reports whether exec returned 1.
bool TFormCompose::EditPlacedText(cViewText& view, const std::string& text, int32_t screen_x, int32_t screen_y) {
  TFormEditTText editor(this, screen_x, screen_y, &view, text);
  return editor.exec() == 1;
}

bool TFormCompose::EditPlacedCallout(cViewCallout& view, const std::string& text, bool number, int32_t screen_x,
                                     int32_t screen_y) {
  // One editor serves both kinds of callout, and number selects which.
  TFormEditCallout editor(this, screen_x, screen_y, &view, number ? PLACED_EDIT_NUMBERING : PLACED_EDIT_ANNOTATION,
                          text);
  return editor.exec() == 1;
}


// ---- editing with the mouse ----


