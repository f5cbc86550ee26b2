// What the editing canvas asks of the composer window that owns it: its tool bars, zoom
// controls, panels and the commands the deferred update serves. The window implements it;
// tests give the canvas a fake that records the calls.
//
//   TCaptureControl canvas(panel, &composer);   // composer: an iCanvasComposer
#pragma once

#include <cstdint>
#include <string>

class cViewCallout;
class cStoredTextPage;
class cViewText;
class cWorker;
struct rCapEntry;

// The object tool bar's entries for the shown object: the alternative picture keys (0 the
// plain picture) and which entries are enabled.
struct rObjectToolbarState {
  int32_t shadow_key = 0;  // 100 IMAGE, 3 ANNOT, 2 TEXT, 1 SHAPE, 4 LINE, 5 MAGN
  bool perspective_enabled = false;
  int32_t perspective_key = 0;  // 101 while pset
  bool lock_enabled = false;
  int32_t lock_key = 0;  // 102 while locked
  bool crop_enabled = false;
  // The first entry opens the shown object's property window, or the default shadow's with
  // nothing shown: off for a placed tool, which has no window.
  bool shadow_enabled = true;

  bool operator==(const rObjectToolbarState&) const = default;
};

class iCanvasComposer {
public:
  virtual ~iCanvasComposer() = default;

  // ---- the mode tool bar ----
  virtual void FocusModeToolbar() = 0;
  // Presses the mode's entry (releasing the others of the group); 0 releases the group.
  virtual void PressModeEntry(int32_t mode) = 0;

  // ---- the object tool bar, inside one tool bar update ----
  virtual void SetObjectToolbar(const rObjectToolbarState& state) = 0;
  virtual void SetLockPicture(bool locked) = 0;
  virtual void SetPerspectivePicture(bool transformed) = 0;

  // ---- the tool heading, pane and buttons ----
  virtual void SetToolHeading(const std::string& caption) = 0;
  // Hides the tool pane, its heading, the attribute list and the grip.
  virtual void HideToolPane() = 0;
  virtual void EnableToolLibAdd(bool on) = 0;
  virtual void EnableToolDefault(bool on) = 0;
  virtual void EnableResetToolProperties(bool on) = 0;
  // Shows the current tool's attributes; the pane is visible when the list has items.
  virtual void RefreshToolProperties() = 0;
  virtual void RenderToolPreview() = 0;

  // ---- zoom ----
  virtual void SetZoomLabel(const std::string& caption) = 0;
  virtual void SetZoomTrackBar(int32_t percent) = 0;
  virtual void RememberClientSize(int32_t width, int32_t height) = 0;
  virtual void SyncZoomButtons() = 0;
  virtual void ZoomLargeWarning() = 0;
  virtual bool IsZoomOver150() = 0;
  virtual void ZoomOut() = 0;  // re-fit, the resize window to the front

  // ---- panels and state ----
  // The flag that makes the composer's panels ignore their own change events.
  virtual void SetUpdating(bool on) = 0;
  virtual void UpdateDimensionsInfo() = 0;
  virtual void UpdateGeometryPanel() = 0;
  virtual void SyncSceneSize() = 0;
  virtual void UpdateImagePanel() = 0;
  virtual void UpdateModified() = 0;
  virtual void UpdateHint() = 0;
  virtual void SetOutputView(bool on) = 0;
  // The final output image is shown instead of the composition.
  virtual bool IsOutputView() = 0;
  virtual void UpdateToolbarForPreview() = 0;
  // The composer window is the active window.
  virtual bool IsForeground() = 0;

  // ---- commands ----
  virtual void Remove() = 0;
  virtual void RefreshScene() = 0;
  virtual void PrepareBackgroundImage() = 0;
  virtual void PrepareWatermarkImage() = 0;
  // Rebuilds the background picture, then renders again (update bits 0x22 plus extra)
  // delay_ms after the last request; extra 0x80 also refreshes the sampling surface.
  virtual void RequestBackgroundRender(int32_t extra, int32_t delay_ms) = 0;

  // ---- editing with the mouse: the fields and commands a drag refreshes ----
  // The status bar's hint about the drag (Shift, Ctrl, cropping the scene).
  virtual void UpdateDragHint() = 0;
  // The geometry fields show the selected (or pointer-selected) entry: its position
  // (objX/objY), size (objW/objH), scale correction (objSX/objSY), line start and end, the
  // pointer's shift, the rotation with its "Individual Rotation" flag, the crop's origin
  // (imgCX/imgCY) and size (imgCW/imgCH).
  virtual void ShowObjectPosition() = 0;
  virtual void ShowObjectSize() = 0;
  virtual void ShowObjectScale() = 0;
  virtual void ShowLineStart() = 0;
  virtual void ShowLineEnd() = 0;
  virtual void ShowPointerShift() = 0;
  virtual void ShowObjectRotation() = 0;
  virtual void ShowCropOrigin() = 0;
  virtual void ShowCropSize() = 0;
  // The crop command and its dimensions; the New commands; the scene-size controls (reset
  // when the composition became empty).
  virtual void UpdateCropButton() = 0;
  virtual void UpdateNewCommand() = 0;
  virtual void RefreshSceneSizeControls() = 0;
  // When a side panel is shown: its scene page, or the editing page of an image or of any
  // other object.
  virtual void ShowScenePage() = 0;
  virtual void ShowEditingPage(bool image) = 0;
  // The object menu prepared for the entry and popped up at the screen point (centred on it
  // or from its left), with the program-wide pop-up flag raised while it is open.
  virtual void PopupObjectMenu(rCapEntry* entry, int32_t screen_x, int32_t screen_y, bool centred) = 0;

  // Runs the job behind the composer's wait box ("Wait please ...", one "Cancel"); the
  // job's state afterwards tells how it ended.
  virtual void RunJobBehindBox(cWorker& job, const std::string& text) = 0;

  // ---- drawing, the zoom band and the canvas's events ----
  // Asks for an image file ("Add Image ...") and adds it with its top-left corner at the
  // scene point.
  virtual void AddImageAtPoint(int32_t x, int32_t y) = 0;
  // The message that a zoom band asked for more than the canvas can show.
  virtual void ZoomRequestTooLarge(int32_t percent) = 0;
  // The "Fit" zoom command (it clears the canvas's zoom history).
  virtual void ZoomFit() = 0;
  // The text editor of a placed annotation or text object at a point of the screen, its text
  // stored in the page given: true after Apply, the edited text in text; false leaves text
  // alone.
  virtual bool EditText(std::string& text, const cStoredTextPage& page, int32_t screen_x, int32_t screen_y) = 0;
  // The editors of a placed text tool and of a placed callout's text (number off) or custom
  // number (on), over the placed view: true after Apply, which changed the view.
  virtual bool EditPlacedText(cViewText& view, const std::string& text, int32_t screen_x, int32_t screen_y) = 0;
  virtual bool EditPlacedCallout(cViewCallout& view, const std::string& text, bool number, int32_t screen_x,
                                 int32_t screen_y) = 0;
};
