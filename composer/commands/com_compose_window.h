// What the composer's document and capture routines ask of the composer window: its boxes
// and dialogs, status texts, panels, zoom and canvas. The window implements it, tests fake
// it, and without a shown composer the window-less stand-in of compose_default_window()
// (com_compose_documents.h) answers with real boxes and no panels.
#pragma once

#include <cstdint>
#include <string>

#include "library/model/com_file_question.h"

class QWidget;
class TCaptureControl;
class TCaptureScene;
struct rMessageBoxOptions;

class iComposeWindow {
public:
  virtual ~iComposeWindow() = default;

  // ---- boxes and dialogs (the window-less stand-in has them too) ----
  // message_box with the options as given; a box with a job is the progress box, which
  // starts the job threaded and closes when it ends (DLG_RESULT_OK) or on Cancel, which
  // aborts the job with the user flag (DLG_RESULT_CANCEL).
  virtual int32_t MessageBox(const rMessageBoxOptions& options) = 0;
  // The chosen file's full name; empty when cancelled.
  virtual std::string AskFileName(const rFileQuestion& question) = 0;
  // The wait window with the text, until HideWait.
  virtual void ShowWait(const std::string& text) = 0;
  virtual void HideWait() = 0;

  // ---- the window: null and nothing for the window-less stand-in ----
  // The window boxes are placed on; null: none.
  virtual QWidget* Form() = 0;
  virtual TCaptureControl* Canvas() = 0;
  virtual TCaptureScene* Scene() = 0;

  // Status, names and command states.
  virtual void UpdateFileNameStatus(bool force) = 0;
  virtual void UpdateDimensionsInfo() = 0;
  virtual void UpdateHint() = 0;
  virtual void BuildOutputFileName() = 0;
  virtual void BuildSendFileName() = 0;
  // "New" enabled while the composition holds objects; also marks it modified or not.
  virtual void UpdateNewCommand() = 0;
  virtual void RefreshSceneSizeControls() = 0;
  // The "Reopen" list changed (reopen_list()).
  virtual void ReopenChanged() = 0;
  // A document's direct output name: the "Save As Image" name field shows it (with the
  // window's update guard on) and it becomes the run-time "Save As Image" file name.
  virtual void ShowDirectOutputName(const std::string& name) = 0;
  // After an open, between SetLoading(true) and SetLoading(false): the panels from the
  // settings, the "Clear All" button's revert state, the scene profile box.
  virtual void SetLoading(bool on) = 0;
  virtual void SyncControls() = 0;
  virtual void ClearRevertState() = 0;
  virtual void SyncSceneProfile() = 0;

  // Views and zoom.
  virtual void ShowCompositionTab(bool refit) = 0;
  // The "1:1" and "Fit" commands called directly (no sender).
  virtual void ZoomActualSize() = 0;
  virtual void ZoomFit() = 0;
  // The composition view again (the output image dropped), as a served refresh does.
  virtual void RefreshScene() = 0;
  // The deferred requests of the render-request group (not at once).
  virtual void RequestBackgroundRender(int32_t extra, int32_t delay_ms) = 0;
  virtual void RequestWatermarkRender(int32_t delay_ms) = 0;
  virtual void PrepareBackgroundImage() = 0;
  virtual void PrepareWatermarkImage() = 0;
  // The window to the foreground (restored when minimised).
  virtual void BringToFront() = 0;
};

// A window that shows nothing: every call does nothing and answers nothing (0, empty, null).
// The window-less stand-in and the fuzz targets derive from it and answer what they need.
class cSilentComposeWindow : public iComposeWindow {
public:
  int32_t MessageBox(const rMessageBoxOptions&) override { return 0; }
  std::string AskFileName(const rFileQuestion&) override { return {}; }
  void ShowWait(const std::string&) override {}
  void HideWait() override {}
  QWidget* Form() override { return nullptr; }
  TCaptureControl* Canvas() override { return nullptr; }
  TCaptureScene* Scene() override { return nullptr; }
  void UpdateFileNameStatus(bool) override {}
  void UpdateDimensionsInfo() override {}
  void UpdateHint() override {}
  void BuildOutputFileName() override {}
  void BuildSendFileName() override {}
  void UpdateNewCommand() override {}
  void RefreshSceneSizeControls() override {}
  void ReopenChanged() override {}
  void ShowDirectOutputName(const std::string&) override {}
  void SetLoading(bool) override {}
  void SyncControls() override {}
  void ClearRevertState() override {}
  void SyncSceneProfile() override {}
  void ShowCompositionTab(bool) override {}
  void ZoomActualSize() override {}
  void ZoomFit() override {}
  void RefreshScene() override {}
  void RequestBackgroundRender(int32_t, int32_t) override {}
  void RequestWatermarkRender(int32_t) override {}
  void PrepareBackgroundImage() override {}
  void PrepareWatermarkImage() override {}
  void BringToFront() override {}
};
