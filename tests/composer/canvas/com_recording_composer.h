// What the canvas's tests share: a composer that records every call the canvas makes of
// it, and the program-wide state a canvas needs.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_embedded_files.h"
#include "composer/canvas/com_canvas_composer.h"
#include "composer/canvas/com_canvas_modes.h"
#include "composer/model/com_capture.h"
#include "controls/jobs/qln_worker.h"

// Records every call the canvas makes of its composer, in order.
class cRecordingComposer : public iCanvasComposer {
public:
  // Called and Count compare whole strings, so a test must spell the arguments as the methods
  // below do: a client size of 640 by 480 is "client 640x480".
  std::vector<std::string> calls;
  // A copy of the state passed last, which can be read after the canvas's own record is gone. The
  // list in calls tells only that a state came.
  rObjectToolbarState toolbar;
  // Set by the test alone; IsForeground hands it to the canvas.
  bool foreground = true;
  // Not worked out from the zoom calls: a SetZoomTrackBar of 200 leaves it false until the test
  // sets it.
  bool over150 = false;
  // Unlike the two flags above, the canvas writes this one through SetOutputView and reads it back
  // through IsOutputView.
  bool output_view = false;

  void FocusModeToolbar() override { calls.push_back("focus modes"); }
  void PressModeEntry(int32_t mode) override { calls.push_back("press " + std::to_string(mode)); }
  void SetObjectToolbar(const rObjectToolbarState& state) override {
    toolbar = state;
    calls.push_back("object toolbar");
  }
  void SetLockPicture(bool locked) override { calls.push_back(locked ? "lock locked" : "lock plain"); }
  void SetPerspectivePicture(bool on) override { calls.push_back(on ? "perspective set" : "perspective plain"); }
  void SetToolHeading(const std::string& caption) override { calls.push_back("heading " + caption); }
  void HideToolPane() override { calls.push_back("hide pane"); }
  void EnableToolLibAdd(bool on) override { calls.push_back(on ? "lib add on" : "lib add off"); }
  void EnableToolDefault(bool on) override { calls.push_back(on ? "default on" : "default off"); }
  void EnableResetToolProperties(bool on) override { calls.push_back(on ? "reset on" : "reset off"); }
  void RefreshToolProperties() override { calls.push_back("tool properties"); }
  void RenderToolPreview() override { calls.push_back("tool preview"); }
  void SetZoomLabel(const std::string& caption) override { calls.push_back("label " + caption); }
  void SetZoomTrackBar(int32_t percent) override { calls.push_back("track " + std::to_string(percent)); }
  void RememberClientSize(int32_t w, int32_t h) override {
    calls.push_back("client " + std::to_string(w) + "x" + std::to_string(h));
  }
  // Leaves no trace in calls, as UpdateDimensionsInfo below, so a test that compares the whole
  // list does not depend on how often the canvas asks for it.
  void SyncZoomButtons() override {}
  void ZoomLargeWarning() override { calls.push_back("large zoom"); }
  // The queries answer from the flags and record nothing, as IsOutputView and IsForeground do.
  bool IsZoomOver150() override { return over150; }
  void ZoomOut() override { calls.push_back("zoom out"); }
  // The pair of texts brackets an update: what the canvas asks of the composer between the two
  // calls stands between "updating" and "updated".
  void SetUpdating(bool on) override { calls.push_back(on ? "updating" : "updated"); }
  void UpdateDimensionsInfo() override {}
  void UpdateGeometryPanel() override { calls.push_back("geometry"); }
  void SyncSceneSize() override { calls.push_back("scene size"); }
  void UpdateImagePanel() override { calls.push_back("image panel"); }
  void UpdateModified() override { calls.push_back("modified"); }
  void UpdateHint() override { calls.push_back("hint"); }
  // The flag has to follow the call, since the canvas may ask IsOutputView right after it.
  void SetOutputView(bool on) override {
    output_view = on;
    calls.push_back(on ? "output view on" : "output view off");
  }
  bool IsOutputView() override { return output_view; }
  void UpdateToolbarForPreview() override { calls.push_back("preview toolbar"); }
  bool IsForeground() override { return foreground; }
  void Remove() override { calls.push_back("remove"); }
  void RefreshScene() override { calls.push_back("refresh scene"); }
  void PrepareBackgroundImage() override { calls.push_back("background"); }
  void PrepareWatermarkImage() override { calls.push_back("watermark"); }
  // Adds one text and one thread id a call, so the first id belongs to the first "background
  // render" text. Neither list has a lock: calls from several threads must not overlap.
  void RequestBackgroundRender(int32_t extra, int32_t delay_ms) override {
    calls.push_back("background render " + std::to_string(extra) + " after " + std::to_string(delay_ms));
    threads.push_back(std::this_thread::get_id());
  }
  // Comes back only when the job has left JOB_RUNNING or could not start, so the caller can look
  // at the job's outcome at once.
  void RunJobBehindBox(cWorker& job, const std::string& text) override {
    calls.push_back("box " + text);
    // As the real box: on a thread of its own, which a job not held shared refuses.
    if (!job.Start(true)) {
      // The refusal goes into the list after the "box" text instead of stopping the test, which
      // can then check for it with Called.
      calls.push_back("box could not start the job");
      return;
    }
    while (job.State() == JOB_RUNNING) std::this_thread::yield();
  }

  void UpdateDragHint() override { calls.push_back("drag hint"); }
  void ShowObjectPosition() override { calls.push_back("show position"); }
  void ShowObjectSize() override { calls.push_back("show size"); }
  void ShowObjectScale() override { calls.push_back("show scale"); }
  void ShowLineStart() override { calls.push_back("show line start"); }
  void ShowLineEnd() override { calls.push_back("show line end"); }
  void ShowPointerShift() override { calls.push_back("show pointer shift"); }
  void ShowObjectRotation() override { calls.push_back("show rotation"); }
  void ShowCropOrigin() override { calls.push_back("show crop origin"); }
  void ShowCropSize() override { calls.push_back("show crop size"); }
  void UpdateCropButton() override { calls.push_back("crop button"); }
  void UpdateNewCommand() override { calls.push_back("new commands"); }
  void RefreshSceneSizeControls() override { calls.push_back("scene size controls"); }
  void ShowScenePage() override { calls.push_back("scene page"); }
  void ShowEditingPage(bool image) override { calls.push_back(image ? "image page" : "object page"); }
  // The entry is only remembered, not owned: once the composition has removed it, menu_entry may
  // be compared but not followed. The text has no space after the comma, as in "menu at 10,20
  // left".
  void PopupObjectMenu(rCapEntry* entry, int32_t x, int32_t y, bool centred) override {
    menu_entry = entry;
    calls.push_back("menu at " + std::to_string(x) + "," + std::to_string(y) + (centred ? " centred" : " left"));
  }
  // Here a space follows the comma: "add image at 10, 20".
  void AddImageAtPoint(int32_t x, int32_t y) override {
    calls.push_back("add image at " + std::to_string(x) + ", " + std::to_string(y));
  }
  void ZoomRequestTooLarge(int32_t percent) override { calls.push_back("zoom too large " + std::to_string(percent)); }
  void ZoomFit() override { calls.push_back("zoom fit"); }
  // The editors answer through these (none: Cancel); each gets the text the canvas offered.
  std::function<bool(std::string&)> edit_text;
  // Also gets the view itself, so a test can act on the placed text as an editor would.
  std::function<bool(cViewText&, const std::string&)> edit_placed_text;
  std::function<bool(cViewCallout&, const std::string&, bool)> edit_placed_callout;
  // The text is recorded before the editor may change it in place. The check for an empty function
  // comes first because calling an empty std::function throws; without one the answer is false.
  bool EditText(std::string& text, const cStoredTextPage&, int32_t, int32_t) override {
    calls.push_back("edit text \"" + text + "\"");
    return edit_text && edit_text(text);
  }
  bool EditPlacedText(cViewText& view, const std::string& text, int32_t, int32_t) override {
    calls.push_back("edit placed text \"" + text + "\"");
    return edit_placed_text && edit_placed_text(view, text);
  }
  // The number flag picks the recorded text and is passed on too, so one function can serve both
  // the number and the text of a callout.
  bool EditPlacedCallout(cViewCallout& view, const std::string& text, bool number, int32_t, int32_t) override {
    calls.push_back(std::string(number ? "edit callout number \"" : "edit callout text \"") + text + "\"");
    return edit_placed_callout && edit_placed_callout(view, text, number);
  }

  std::vector<std::thread::id> threads;  // where each background request ran
  rCapEntry* menu_entry = nullptr;        // the entry of the last object menu

  // Finds the call anywhere in the list and says nothing of its order; a test of the order has to
  // look at calls itself.
  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  // 0 for a call that was never made. The cast gives a plain signed number to compare with.
  int32_t Count(const std::string& call) const { return int32_t(std::count(calls.begin(), calls.end(), call)); }
};


// The settings record (unless one exists), the composition, the embedded files and the
// built-in tool table's slots for one test; End empties the composition and undoes the rest.
class cCanvasTestModel {
public:
  // Needs its End before the next Start, as both work on program-wide state.
  void Start() {
    own_commons = !gCaptureCommons;
    // The global is a plain pointer, so release hands the record over and End has to delete it.
    if (own_commons) gCaptureCommons = rCaptureCommons::Create().release();
    composer_model_start();
    embedded_files_register();
    // The table outlives a test, so each row is put back to a built-in tool without a root and
    // without changed attributes.
    for (rCanvasToolRow& row : gCanvasTools) row.root = nullptr, row.from_builtin = true, row.attrs_changed = false;
  }
  void End() {
    {
      // The lock covers only the emptying and is given up at the end of this block, before
      // composer_model_end. Each round asks for the first entry anew, so no pointer to a removed
      // entry is used.
      std::lock_guard hold(gCaptureLock);
      while (gCapture->FirstEntry()) gCapture->RemoveEntry(gCapture->FirstEntry());
    }
    composer_model_end();
    // A record that was there before Start stays for its owner. The null after the delete makes
    // the next Start create a fresh one.
    if (own_commons) {
      delete gCaptureCommons;
      gCaptureCommons = nullptr;
    }
  }

private:
  // False until Start has made the settings record itself, so End alone would not delete one.
  bool own_commons = false;
};
