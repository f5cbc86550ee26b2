// A designer window for the document commands and the browse pane without a window: it
// records what the commands ask of it (boxes by title, dialogs, the window calls in order),
// answers the question and the file dialogs as a test says, runs a load or save job under its
// "progress box" in the caller's thread, and keeps the document state and a settings record
// of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/jobs/qln_worker.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_document_slot.h"
#include "designer/window/com_designer_documents.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "elements/files/com_tool_kinds.h"
#include "library/model/com_library_rules.h"

namespace designer_test {

// How the fake's progress box ends a job.
enum class eJobEnd : uint8_t {
  Run,          // the job runs to its end
  Cancel,       // the user's Cancel before it starts
  DropTheRoot,  // runs, but its root is gone when the commands ask for it
};

class cFakeDocumentWindow : public iDocumentWindow {
public:
  cFakeDocumentWindow() { settings.BrowseBookmarks = std::make_unique<cCharStringsList>(); }
  ~cFakeDocumentWindow() override {
    slot.Replace(nullptr);
    slot.FreeRetired();
  }

  // ---- what a test sets ----
  int32_t question = DLG_RESULT_NO;        // the answer to "Save Changes ?"
  std::vector<std::string> file_answers;   // the dialogs' answers in turn ("" cancels)
  eJobEnd load_end = eJobEnd::Run;
  bool save_ok = true;                     // SaveToolDocument's outcome
  bool page_pending = false;               // a page edit being typed: flushing modifies

  // ---- what it records ----
  std::vector<std::string> boxes;          // box titles in order
  std::vector<std::string> texts;          // their texts
  std::vector<rFileQuestion> dialogs;
  std::vector<std::string> calls;          // window calls in order ("Save /a.X" for saves)
  std::vector<std::string> reopen;         // the Reopen list, first on top
  rAppCommons settings;

  int32_t Message(const rMessageBoxOptions& options) override {
    boxes.push_back(options.title);
    texts.push_back(options.text);
    if (options.job) {
      if (load_end == eJobEnd::Cancel) {
        options.job->Abort(true);
        return DLG_RESULT_CANCEL;
      }
      options.job->Start(false);
      if (load_end == eJobEnd::DropTheRoot)
        if (auto* load = dynamic_cast<cLoadSkin*>(options.job)) load->TakeRoot();
      return DLG_RESULT_OK;
    }
    if (options.title == "Save Changes ?") return question;
    return DLG_RESULT_OK;
  }
  std::string AskFileName(const rFileQuestion& asked) override {
    dialogs.push_back(asked);
    if (file_answers.empty()) return {};
    std::string answer = file_answers.front();
    file_answers.erase(file_answers.begin());
    return answer;
  }
  QWidget* DialogOwner() override { return nullptr; }
  rAppCommons& Settings() override { return settings; }

  cDocumentSlot& Document() override { return slot; }
  uint8_t Kind() const override { return kind; }
  uint8_t Subtype() const override { return subtype; }
  void SetKind(uint8_t k, uint8_t s) override { kind = k, subtype = s; }
  const std::string& FileName() const override { return file_name; }
  void SetFileName(std::string name) override { file_name = std::move(name); }
  const std::string& RevertName() const override { return revert_name; }
  void SetRevertName(std::string name) override { revert_name = std::move(name); }
  bool Modified() const override { return modified; }
  void SetModified(bool on) override { modified = on; }

  void FlushPropertyPage() override {
    calls.push_back("FlushPropertyPage");
    if (page_pending) modified = true, page_pending = false;
  }
  void HideElementTree() override { calls.push_back("HideElementTree"); }
  void ShowElementTree() override { calls.push_back("ShowElementTree"); }
  bool SaveToolDocument(const std::string& name) override {
    calls.push_back("Save " + name);
    if (!save_ok) boxes.push_back("Save Failure");
    return save_ok;
  }
  void ShowOpenedDocument() override { calls.push_back("ShowOpenedDocument"); }
  void UpdateDocumentState(bool none) override { calls.push_back(none ? "UpdateDocumentState none" : "UpdateDocumentState"); }
  void UpdateRevertItems() override { calls.push_back("UpdateRevertItems"); }
  void UpdateAddToLibraryOffers() override { calls.push_back("UpdateAddToLibraryOffers"); }
  void ReopenAdd(const std::string& file) override {
    std::erase_if(reopen, [&](const std::string& listed) { return same_folder(listed, file); });
    reopen.insert(reopen.begin(), file);
  }
  void ShowDesignCanvas(double width, double height) override {
    calls.push_back("ShowDesignCanvas " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
  }
  void FocusFirstTreeNode() override { calls.push_back("FocusFirstTreeNode"); }
  void ShowEditorTab(int32_t tab) override { calls.push_back("ShowEditorTab " + std::to_string(tab)); }
  void ShowBrowsePanel() override { calls.push_back("ShowBrowsePanel"); }
  void ReloadBrowseFolder() override { calls.push_back("ReloadBrowseFolder"); }

  // An open document of the kind, as the window would have it after New.
  void OpenNew(uint8_t k, uint8_t s, std::string name = {}, bool changed = false) {
    slot.Replace(std::shared_ptr<rSkinSingleRoot>(tool_root_create(k, s)));
    kind = k, subtype = s;
    file_name = std::move(name);
    modified = changed;
  }
  rSkinSingleRoot* Root() const { return slot.Current().get(); }
  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

  cDocumentSlot slot;
  uint8_t kind = 0, subtype = 0;
  std::string file_name, revert_name;
  bool modified = false;
};

}  // namespace designer_test
