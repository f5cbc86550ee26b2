// TFormDesigner: saving the open tool document under the progress box, the window set up
// after an open and after an import (with the question before fetching web pictures), the
// add-to-library offers and the vector library folder.
#include "designer/window/form_designer.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <string>

#include "capture/settings/com_installs.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/scenes/qln_commons.h"
#include "controls/widgets/qln_heading.h"
#include "designer/model/com_app_commons.h"
#include "designer/model/com_designer_kinds.h"
#include "designer/window/com_designer_library.h"
#include "designer/window/com_element_tree_model.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_text.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "library/model/com_library_rules.h"
#include "library/panels/com_library_tree.h"
#include "library/panels/form_add_vlib.h"
#include "platform/zef_platform_qt.h"
#include "views/com_tool_attrs.h"

namespace {

// The save job of the open document. It holds the root for as long as its thread may use it,
// and the root's lock on that thread while it reads it: no render pass draws and no edit
// writes the document meanwhile, also after a thread that did not stop in time was let go
// (jobs are never killed), until that thread has ended. The job's file is a temporary one
// beside the target, put in its place by one rename once complete (cSaveSkin).
class cToolDocumentSave : public cSaveSkin {
public:
  cToolDocumentSave(std::shared_ptr<rSkinSingleRoot> root, std::string_view file_name, std::string_view header,
                    const rSaveSkinOptions& options)
      : cSaveSkin(root.get(), file_name, header, options), mKeep(std::move(root)) {}

  void Run(TWorkerThread* thread) override {
    const cToolRootLock hold(mKeep.get());
    cSaveSkin::Run(thread);
  }

private:
  std::shared_ptr<rSkinSingleRoot> mKeep;
};

std::string save_failure_text(const std::string& target, const std::string& reason) {
  return "Cannot Save ~<ct=green>\"" + path_markup(target) + "\"~>~(p)" + reason;
}

// The question before the document's pictures are fetched from the web: asked while the
// document has such pictures and its ask flag is set (a ticked "Don't ask next time ..."
// clears it, so later opens keep the answer); fetched whenever downloads are allowed.
void fetch_web_images(TFormDesigner& form, rSkinSingleRoot& root) {
  if (!root.HasLinkedContent()) return;
  if (root.ask_before_download) {
    bool dont_ask = false;
    const int32_t answer =
        form.Message({.kind = cnBoxInformation,
                      .title = "Dialog Title",
                      .text = "Pictavon Tools Designer needs download images from web.   ~)"
                              "Will you allow internet connection for that ?   ",
                      .buttons = DLG_BIT_YES | DLG_BIT_NO,
                      // Room for the question's lines under the box's heading and buttons.
                      .height = 190,
                      .default_result = DLG_RESULT_YES,
                      .dont_show = &dont_ask,
                      .dont_show_caption = "Don't ask next time ..."});
    root.download_allowed = answer == DLG_RESULT_YES ? 1 : 0;
    if (dont_ask) root.ask_before_download = 0;
  }
  if (!root.download_allowed) return;
  // Starting drops the pictures the elements hold: not while a pass draws them.
  const cToolRootLock hold(&root);
  root.StartLoading(0);
}

}  // namespace

// ---- saving ----

bool TFormDesigner::SaveToolDocument(const std::string& file_name) {
  const std::string target = trim_right(file_name);
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root || target.empty()) return false;
  std::string header, extension, caption;
  if (!DescribeKind(mKind, mSubtype, header, extension, caption)) return false;
  // A value still being typed into the page belongs in the file.
  FlushPropertyPage();
  // Room for a file name of two lines above the bar.
  return SaveRootUnderBox(root, target, header, {.write_all = true, .is_elements = 0, .kind = mKind},
                          "Saving " + caption + " ...~(p)~<ct=green>" + path_markup(target) + "~>", 230);
}

bool TFormDesigner::SaveRootUnderBox(const std::shared_ptr<rSkinSingleRoot>& root, const std::string& target,
                                     const std::string& header, const rSaveSkinOptions& options,
                                     const std::string& progress, int32_t height) {
  auto job = make_worker<cToolDocumentSave>(root, target, header, options);
  const int32_t answer = Message({.kind = cnBoxCustom,
                                  .title = "Wait please ...",
                                  .text = progress,
                                  .buttons = DLG_BIT_CANCEL,
                                  .width = 390,
                                  .height = height,
                                  .owner_form = this,
                                  .position = PLACE_CENTER,
                                  .job = job.get()});
  // Waits (up to cWorker::cnAbortWaitMs) for a thread still running; one that does not stop
  // is let go: it reports nothing, and its temporary file goes when it ends.
  job->Abort(false);
  switch (job->State()) {
    case JOB_DONE:
      return true;
    case JOB_FAILED:
      // Cancel (or Escape) stopped it: the user knows.
      if (answer != DLG_RESULT_CANCEL) {
        std::string reason;
        job->GetErrorText(errRunTime, reason);
        Message({.kind = cnBoxError,
                 .title = "Save Failure",
                 .text = save_failure_text(target, reason),
                 .buttons = DLG_BIT_OK,
                 .width = 400,
                 .height = 230,
                 .owner_form = this,
                 .position = PLACE_CENTER});
      }
      return false;
    default:
      return false;
  }
}

// ---- the window around a document ----

void TFormDesigner::ShowOpenedDocument() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root) return;
  double width = 0, height = 0;
  {
    const cToolRootLock hold(root.get());
    width = root->Width();
    height = root->Height();
  }
  // The canvas takes its own default size for a size of 0 or less.
  if (mCanvas) mCanvas->SetDesignSize(false, width, height);
  UpdateDocumentState(false);
  ShowElementTree();
  SelectEditorClick();
  for (int index = 0; index < mEditorTabs->count(); ++index)
    if (mEditorTabs->tabText(index) == QStringLiteral("Tree")) mEditorTabs->setCurrentIndex(index);
  FocusFirstTreeNode();
  RebuildLibraryTree();
  UpdateAddToLibraryOffers();
  RotateTo0Click();
  if (mCanvas) mCanvas->InvalidateLayers();
  fetch_web_images(*this, *root);
  if (QAction* item = Command("actionNew")) item->setVisible(true);
  SetCommandEnabled("actionNew", true);
  mEditorTabs->setTabVisible(0, false);
  // Once the window has laid the document out.
  if (mZoomFitDelay) mZoomFitDelay->Cancel();
  mZoomFitDelay = TDelayed::Create(100, [this](cBase*) { ZoomFit(); }, &mZoomFitDelay);
}

void TFormDesigner::RefreshAfterImport() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root) return;
  ShowElementTree();
  FocusFirstTreeNode();
  UpdateAddToLibraryOffers();
  fetch_web_images(*this, *root);
}

// ---- the add-to-library offers ----

void TFormDesigner::UpdateAddToLibraryOffers() {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  {
    const cToolRootLock hold(root.get());
    mAddLibOffers.Clear();
    if (root) {
      // Ids of the active display lists (a set of 64).
      uint64_t active_ids = 0;
      int32_t active = 0;
      for (cDrawEntries* list = root->FirstList(); list; list = root->NextList()) {
        if (!list->selected) continue;
        if (list->list_id <= 63) active_ids |= uint64_t{1} << list->list_id;
        ++active;
      }
      if (active == 1) {
        rLibraryType type;
        int32_t ordinal = 0;
        for (uint8_t id = root->FirstLibraryType(type); id != 0; id = root->NextLibraryType(type)) {
          ++ordinal;
          if (id <= 63 && (active_ids >> id & 1) != 0) *mAddLibOffers.Add() = {.type = id, .ordinal = ordinal};
        }
      }
    }
  }
  // Also for as many offers as before: the kind they are offered for may have changed.
  UpdateAddToLibraryTool();
}

bool TFormDesigner::AddToLibraryOffered() const {
  return mAddLibOffers.Count() > 0 && (mKind == '5' || mKind == '6');
}

void TFormDesigner::UpdateAddToLibraryTool() {
  rToolItem* tool = HeadingTool("Add to the Library");
  TQLNHeading* heading = Heading("headTree");
  if (!tool || !heading) return;
  heading->SetToolEnabled(tool, AddToLibraryOffered());
}

namespace {

// The caption of an offer: its library type's (a tool root's types have no sections).
std::string offer_caption(rSkinSingleRoot& root, const rAddLibEntry& offer, rLibraryType& type) {
  if (root.LibraryType(offer.ordinal, type) == 0) return {};
  return type.caption;
}

}  // namespace

void TFormDesigner::AddToLibraryClick() {
  if (!AddToLibraryOffered()) return;
  const int32_t count = mAddLibOffers.Count();
  if (count == 1) {
    SaveLibraryItem(1);
    return;
  }
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (count < 1 || !root) return;
  mPopupAddLib->clear();
  {
    const cToolRootLock hold(root.get());
    for (int32_t position = 1; position <= count; ++position) {
      rLibraryType type;
      QAction* item = mPopupAddLib->addAction(
          qstring_from_text("Add To " + offer_caption(*root, *mAddLibOffers.At(position), type)));
      item->setData(position);
    }
  }
  const QPoint below = BelowHeading("headTree", 0, 0);
  QAction* chosen = RunMenu(*mPopupAddLib, QPoint(QCursor::pos().x() - 20, below.y()));
  if (chosen) SaveLibraryItem(chosen->data().toInt());
}

bool TFormDesigner::SaveLibraryItem(int32_t position) {
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root || position < 1 || position > mAddLibOffers.Count()) return false;
  const rAddLibEntry offer = *mAddLibOffers.At(position);
  rLibraryType type;
  {
    const cToolRootLock hold(root.get());
    if (offer_caption(*root, offer, type).empty()) return false;
  }
  const std::string folder = path_add_slash(GetLibraryFolder());
  // The data folder's own library is made on first use: no installation brings it, and the
  // Library tab where another would be chosen never shows.
  if (!dir_exists(folder) && same_folder(folder, data_folder() + "VectorLib/")) dir_create(folder, cnDirRecursive);
  if (!dir_exists(folder)) {
    Message({.kind = cnBoxError,
             .title = "Library Not Found",
             .text = "Library directory path~)~<ct=green>" + path_markup(folder) +
                     "~>~(p)is not accessible. Please, configure proper directory path in Library tab.",
             .buttons = DLG_BIT_OK,
             .width = 380,
             .height = 240,
             .owner_form = this,
             .position = PLACE_CENTER});
    return false;
  }
  std::string name = library_proposed_name(folder, type.caption, type.extension);
  const rLibraryNode* node = mLibModel ? mLibModel->Node(mLibTree->currentIndex()) : nullptr;
  const std::string sub = node && !node->rel_path.empty() ? folder + node->rel_path + "/" : std::string();
  uint8_t elements = 0;
  uint8_t into_sub = sub.empty() ? 0 : 1;
  const QPoint at = BelowHeading("headTree", 3, 10);
  if (!AskLibraryName({.left = at.x(),
                       .top = at.y(),
                       .heading = type.caption,
                       .root = folder,
                       .sub_folder = sub,
                       .extension = type.extension,
                       .branch = &elements,
                       .add_to_sub = &into_sub},
                      name))
    return false;
  const std::string target = library_target_file(folder, sub, into_sub != 0, name, type.extension);
  FlushPropertyPage();
  // Only what shows is the item: the one active list.
  if (!SaveRootUnderBox(root, target, type.header, {.write_all = false, .is_elements = elements, .kind = mKind},
                        "Saving Library Item ...~(p)~<ct=green>" + path_markup(target) + "~>", 200))
    return false;
  LibraryChange();
  // The Library pane stays hidden: the status bar says where the item went, its name first
  // (a long folder is cut at the bar's end).
  const std::filesystem::path placed(target);
  ShowHint("Added to the Library: " + placed.filename().string() + " in " + placed.parent_path().string());
  return true;
}

// ---- the library folder ----

std::string TFormDesigner::GetLibraryFolder() const {
  if (gAppCommons && !gAppCommons->path_vlib.empty() && dir_exists(gAppCommons->path_vlib)) return gAppCommons->path_vlib;
  return data_folder() + "VectorLib/";
}
