// Stand-in until the designer's own save routine lands; this file then goes.
#include <QAction>

#include <filesystem>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/scenes/qln_commons.h"
#include "designer/model/com_app_commons.h"
#include "designer/window/form_designer.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_tool_kinds.h"
#include "framework/core/zef_base_codes.h"
#include "framework/core/zef_base_text.h"
#include "views/com_tool_attrs.h"

// Returns true only when the job ends as JOB_DONE. With no open document, no matching kind, or a
// name that is empty once trailing blanks are cut, it returns false before any box shows.
bool TFormDesigner::SaveToolDocument(const std::string& file_name) {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  const rToolKind* kind = tool_kind_find(mKind, mSubtype);
  const std::string target = trim_right(file_name);
  if (!root || !kind || target.empty()) return false;
  auto job = make_worker<cSaveSkin>(root.get(), target, tool_kind_header(*kind),
                                    rSaveSkinOptions{.write_all = true, .kind = mKind});
  cToolRootLock lock(root.get());
  // The box's answer is not kept: the result is read from the job's state below.
  Message({.kind = 5,
           .title = "Wait please ...",
           .text = "Saving " + std::string(kind->caption) + " ...~(p)~<ct=green>" + path_markup(target) + "~>",
           .buttons = DLG_BIT_CANCEL,
           .width = 390,
           .height = 200,
           .owner_form = this,
           .position = PLACE_CENTER,
           .job = job.get()});
  job->Abort(false);
  if (job->State() == JOB_DONE) return true;
  std::string reason;
  job->GetErrorText(errRunTime, reason);
  // An empty reason means no error box; the caller still gets false.
  if (!reason.empty())
    Message({.kind = 1,
             .title = "Save Failure",
             .text = "Cannot Save ~<ct=green>\"" + path_markup(target) + "\"~>~(p)" + reason,
             .buttons = DLG_BIT_OK,
             .width = 400,
             .height = 230,
             .owner_form = this,
             .position = PLACE_CENTER});
  return false;
}

std::string TFormDesigner::GetLibraryFolder() const {
  std::error_code error;
  // The error_code overload does not throw: a path that cannot be examined counts as no directory,
  // and the data folder's library is returned instead.
  if (gAppCommons && !gAppCommons->path_vlib.empty() && std::filesystem::is_directory(gAppCommons->path_vlib, error))
    return gAppCommons->path_vlib;
  return data_folder() + "VectorLib/";
}

void TFormDesigner::ShowOpenedDocument() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root) return;
  UpdateDocumentState(false);
  // Must come before the focus step: it replaces the tree's model and clears the property page and
  // selection, so a node focused earlier would be lost.
  ShowElementTree();
  ShowEditorTab(1);
  FocusFirstTreeNode();
  UpdateAddToLibraryOffers();
  ShowDesignCanvas(root->Width(), root->Height());
  SetCommandEnabled("actionNew", true);
}
