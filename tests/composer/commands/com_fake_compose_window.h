// What the composer's document and capture tests share: a window that records what the
// routines ask of it and answers boxes and file dialogs as the test says, and the
// program-wide state those routines work on, in a folder of the test's own.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_installs.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_profiles.h"
#include "composer/commands/com_compose_documents.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_worker.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_env.h"

class cFakeComposeWindow : public iComposeWindow {
public:
  // Every call, in order; boxes as "box <title>", dialogs as "ask <title>".
  std::vector<std::string> calls;
  // The answer of a box by its title (unlisted: OK, or Yes for a question).
  std::map<std::string, int32_t> answers;
  // A box with a job runs it here; with cancel_jobs the user cancels it first.
  bool cancel_jobs = false;
  // The file dialogs' answers in turn ("" cancels); none left: cancelled.
  std::vector<std::string> files;
  // The filter a save dialog answers as chosen (1-based).
  int32_t filter = 1;
  std::vector<rFileQuestion> questions;
  std::vector<rMessageBoxOptions> boxes;
  TCaptureControl* canvas = nullptr;
  TCaptureScene* scene = nullptr;

  int32_t MessageBox(const rMessageBoxOptions& options) override {
    calls.push_back("box " + options.title);
    boxes.push_back(options);
    if (options.job) {
      if (cancel_jobs) {
        options.job->Abort(true);
        options.job->Start(false);
        return DLG_RESULT_CANCEL;
      }
      options.job->Start(false);
      return DLG_RESULT_OK;
    }
    const auto answer = answers.find(options.title);
    if (answer != answers.end()) return answer->second;
    return options.buttons & DLG_BIT_YES ? DLG_RESULT_YES : DLG_RESULT_OK;
  }
  std::string AskFileName(const rFileQuestion& question) override {
    calls.push_back("ask " + question.title);
    questions.push_back(question);
    if (files.empty()) return {};
    const std::string file = files.front();
    files.erase(files.begin());
    if (question.chosen_filter) *question.chosen_filter = filter;
    return file;
  }
  void ShowWait(const std::string& text) override { calls.push_back("wait " + text); }
  void HideWait() override { calls.push_back("wait off"); }
  QWidget* Form() override { return nullptr; }
  TCaptureControl* Canvas() override { return canvas; }
  TCaptureScene* Scene() override { return scene; }
  void UpdateFileNameStatus(bool force) override { calls.push_back(force ? "status forced" : "status"); }
  void UpdateDimensionsInfo() override { calls.push_back("dimensions"); }
  void UpdateHint() override { calls.push_back("hint"); }
  void BuildOutputFileName() override { calls.push_back("output name"); }
  void BuildSendFileName() override { calls.push_back("send name"); }
  void UpdateNewCommand() override { calls.push_back("new command"); }
  void RefreshSceneSizeControls() override { calls.push_back("scene size controls"); }
  void ReopenChanged() override { calls.push_back("reopen"); }
  void ShowDirectOutputName(const std::string& name) override { calls.push_back("direct " + name); }
  void SetLoading(bool on) override { calls.push_back(on ? "loading" : "loaded"); }
  void SyncControls() override { calls.push_back("sync controls"); }
  void ClearRevertState() override { calls.push_back("revert state"); }
  void SyncSceneProfile() override { calls.push_back("scene profile"); }
  void ShowCompositionTab(bool refit) override { calls.push_back(refit ? "composition tab refit" : "composition tab"); }
  void ZoomActualSize() override { calls.push_back("1:1"); }
  void ZoomFit() override { calls.push_back("fit"); }
  void RefreshScene() override { calls.push_back("refresh scene"); }
  void RequestBackgroundRender(int32_t extra, int32_t delay_ms) override {
    calls.push_back("background render " + std::to_string(extra) + " after " + std::to_string(delay_ms));
  }
  void RequestWatermarkRender(int32_t delay_ms) override {
    calls.push_back("watermark render after " + std::to_string(delay_ms));
  }
  void PrepareBackgroundImage() override { calls.push_back("prepare background"); }
  void PrepareWatermarkImage() override { calls.push_back("prepare watermark"); }
  void BringToFront() override { calls.push_back("front"); }

  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  int32_t Count(const std::string& call) const { return int32_t(std::count(calls.begin(), calls.end(), call)); }
};

// The settings, the composition and its profiles in a folder of the test's own; the
// window-less stand-in is a fake too, so nothing opens a real box.
class cComposeTestState {
public:
  zef_test::TempDir dir;
  zef_test::ScopedEnv env;
  cFakeComposeWindow no_window;

  void Start() {
    env.Set("HOME", dir / "home");
    env.Set("XDG_DATA_HOME", dir / "share");
    env.Set("XDG_STATE_HOME", dir / "state");
    env.Set("XDG_CONFIG_HOME", dir / "config");
    std::filesystem::create_directories(dir / "inst/Free");
    installs_settle(dir / "inst/Free/prog");
    std::filesystem::create_directories(data_folder());
    capture_commons_unit_start();
    composer_model_start();
    compose_set_default_window(&no_window);
  }
  void End() {
    compose_set_default_window(nullptr);
    {
      std::lock_guard hold(gCaptureLock);
      gCapture->Clear();
    }
    composer_model_end();
    capture_commons_unit_end();
    installs_settle("");
  }
  std::string Path(const std::string& name) const { return dir / name; }
};
