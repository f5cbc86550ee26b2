/*
 * Merges a library item into the open tool, working on clones until the merge has succeeded. A
 * double click reaches ImportLibraryItem at once and a drop reaches it through a delay; both fill
 * mImportItem first, which is the import's one source for the file, caption and header.
 * mImportMode carries the answer of the choice pop-up back into the running import, and
 * mImportNote is the single wait balloon, taken down before a box or the pop-up appears.
 */
#include "designer/window/com_designer_import.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRect>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_commons_delayed.h"
#include "controls/scenes/qln_commons.h"
#include "designer/model/com_popup_lists.h"
#include "designer/window/form_designer.h"
#include "designer/window/form_pin_popup.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_codes.h"
#include "framework/raster/zef_colors.h"
#include "library/panels/com_listed_items.h"
#include "tools/browser/com_thumb_control.h"
#include "tools/browser/com_thumb_list.h"
#include "views/com_tool_attrs.h"

namespace {

constexpr uint8_t cnImportErrorBox = 1;  // message_box's error kind

// Holding the reader in a function's static makes it exist from the first use, whatever the order
// in which other static objects are set up.
std::function<rImportKeys()>& keys_reader() {
  static std::function<rImportKeys()> reader;
  return reader;
}

}  // namespace

void import_keys_reader_set(std::function<rImportKeys()> reader) { keys_reader() = std::move(reader); }

rImportKeys import_keys_now() {
  if (keys_reader()) return keys_reader()();
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return {.shift = (held & Qt::ShiftModifier) != 0, .ctrl = (held & Qt::ControlModifier) != 0};
}

std::string import_failure_text(const std::string& caption, const std::string& reason) {
  return "Cannot Import ~<ct=green>\"" + caption + "\"~>~(p)" + reason;
}

std::string import_duplicate_text(const std::string& name, const std::string& reason) {
  return "Duplicate name in branch: ~<ct=green>#" + name + "~>~(p)" + reason;
}

// ---- TFormDesigner: the import ----

void TFormDesigner::ShowImportNote() {
  // An earlier balloon goes first, so mImportNote is never overwritten while it still holds a
  // reference.
  CloseImportNote();
  const QPoint centre = mPanel1->mapToGlobal(mPanel1->rect().center());
  show_pin_balloon(mImportNote, this, color_rgb(255, 233, 155), PIN_RIGHT, centre.y(), centre.x(),
                   "~<b>Wait please ...~>");
}

void TFormDesigner::CloseImportNote() {
  // Having no note is a normal case: the import closes it at its start and ImportFailure closes it
  // again, with or without one showing.
  if (!mImportNote) return;
  mImportNote->Detach();
  mImportNote->Release();
  mImportNote = nullptr;
}

// Gives its answer through mImportMode, not a return value. The pop-up is modal, so the caller can
// look at the mode as soon as this returns.
void TFormDesigner::AskImportMode(int32_t x, int32_t y) {
  cPopupStyles styles;
  cPopupEntries entries;
  popup_import_choice(styles, entries,
                      {.insert = [this](QWidget*) { SetImportModeInsert(); },
                       .replace = [this](QWidget*) { SetImportModeReplace(); },
                       .append = [this](QWidget*) { SetImportModeAppend(); }});
  TFormPinPopup* form = nullptr;
  show_pin_popup({.owner = this, .x = x, .y = y, .modal = true, .side = import_choice_side_in(monitors_current(), x, y)},
                 form, &styles, &entries);
}

void TFormDesigner::ImportFailure(const std::string& title, const std::string& text, int32_t width, int32_t height) {
  CloseImportNote();
  Message({.kind = cnImportErrorBox,
           .title = title,
           .text = text,
           .buttons = DLG_BIT_OK,
           .width = width,
           .height = height,
           .owner_form = this,
           .position = PLACE_CENTER});
}

// Runs the import from start to end in the calling thread. Each early return comes before
// mDocument.Replace, so the open document is still the old one; the clones belong to local smart
// pointers and go with the call.
void TFormDesigner::ImportLibraryItem() {
  CloseImportNote();
  std::shared_ptr<rSkinSingleRoot> root = mDocument.Current();
  if (!root || mImportItem.file.empty()) return;
  std::error_code failed;
  // A missing, unreadable or empty file ends the import silently, before the wait note is shown;
  // the error_code form keeps file_size from throwing.
  const auto size = std::filesystem::file_size(mImportItem.file, failed);
  if (failed || size == 0) return;
  ShowImportNote();

  // The item, in this thread: nothing else runs meanwhile.
  cLoadSkin load(mImportItem.file, mImportItem.header, mKind, mSubtype, nullptr);
  const bool loaded = load.Start(false);
  load.Abort(false);
  std::unique_ptr<rSkinSingleRoot> item = loaded ? load.TakeRoot() : nullptr;
  std::string load_error;
  // Fetched after a good load too, because the duplicate box further down shows this text as its
  // reason.
  load.GetErrorText(errRunTime, load_error);
  if (!item) {
    ImportFailure("Import Failure", import_failure_text(mImportItem.caption, load_error), 400, 230);
    return;
  }
  // The working copy, while no pass draws the document and no edit writes it.
  std::string copy_error;
  std::unique_ptr<rSkinObject> copied;
  {
    // The lock covers the clone and nothing else, so drawing can go on while the merge works on
    // the copy.
    const cToolRootLock hold(root.get());
    copied = root->Clone(copy_error);
  }
  // Ownership moves in two steps: the cast pointer goes into working, then copied lets go. When
  // the cast gives null, copied keeps the clone and frees it, so there is neither a leak nor a
  // double delete.
  std::unique_ptr<rSkinSingleRoot> working(dynamic_cast<rSkinSingleRoot*>(copied.get()));
  if (working) (void)copied.release();
  if (!working) {
    ImportFailure("Import Failure", import_failure_text(mImportItem.caption, copy_error), 400, 230);
    return;
  }

  // Shift and Ctrl are read at this point, after the load and the clone, so what counts is the
  // keys held now and not those held at the click or drop.
  rImportPlan plan = import_mode(*working, *item, import_keys_now());
  mImportMode = plan.mode;
  if (mImportMode == IMPORT_ASK) {
    CloseImportNote();
    const QPoint at = QCursor::pos();
    AskImportMode(at.x(), at.y());
    // Still IMPORT_ASK means that the pop-up was dismissed. The note is already down and the
    // clones are simply dropped.
    if (mImportMode == IMPORT_ASK) return;
    ShowImportNote();
    // import_merge reads the mode from the plan, so the user's choice has to be copied back into
    // it.
    plan.mode = mImportMode;
  }
  // The merge writes into the working clone, so a duplicate name or a failure halfway leaves
  // nothing to undo in the document.
  const rImportResult merged = import_merge(*working, *item, plan);
  if (merged.outcome == IMPORT_DUPLICATE) {
    ImportFailure("Cannot Import", import_duplicate_text(merged.name, load_error), 380, 150);
    return;
  }
  if (merged.outcome != IMPORT_MERGED) {
    ImportFailure("Import Failure", import_failure_text(mImportItem.caption, merged.message), 400, 230);
    return;
  }
  // The document is a copy of the merged one: whatever the merge left pointing into the item
  // stays behind with it.
  std::unique_ptr<rSkinObject> final_copy = working->Clone(copy_error);
  // The same two-step hand-over as for the working copy, this time into a shared_ptr, the form in
  // which the document slot takes a root.
  std::shared_ptr<rSkinSingleRoot> merged_root(dynamic_cast<rSkinSingleRoot*>(final_copy.get()));
  if (merged_root) (void)final_copy.release();
  if (!merged_root) {
    ImportFailure("Import Failure", import_failure_text(mImportItem.caption, copy_error), 400, 230);
    return;
  }
  // The page and the selection refer to the old root; the slot keeps it for a pass still
  // drawing it, and this call until the tree no longer shows it.
  ClearPropertyPage();
  ResetSelection();
  mDocument.Replace(merged_root);
  CloseImportNote();
  RefreshAfterImport();
  // This call's own reference has to go before FreeRetired, or the old root would still have a
  // holder here when the retired ones are looked at.
  root.reset();
  mDocument.FreeRetired();
  DocumentChanged(nullptr, nullptr, nullptr);
}

void TFormDesigner::ImportCurrentLibraryItem() {
  const rThumbItem* current = mLibThumbs ? mLibThumbs->Current() : nullptr;
  if (!current) return;
  TakeImportItem(*current);
  ImportLibraryItem();
}

void TFormDesigner::TakeImportItem(const rThumbItem& item) {
  // Copying the details lets a delayed import run without the thumbnail item, which may be gone by
  // then. An item without a view gives an empty header.
  mImportItem = {.file = item.file_name, .caption = item.caption, .header = item.view ? item.view->signature : ""};
}

void TFormDesigner::DropLibraryItem(int32_t x, int32_t y, rThumbItem* item, bool dropped, bool& over) {
  // Set on every call, also while the item is only being dragged, because the caller uses it to
  // accept or refuse the position.
  over = canvas_drop_inside(QRect(mPanel1->mapToGlobal(QPoint(0, 0)), mPanel1->size()), x, y);
  if (!dropped || !over || !item) return;
  TakeImportItem(*item);
  // A second drop within the 100 ms cancels the waiting import, and mImportItem already holds the
  // later item, so one import runs, with that item.
  if (mImportDelay) mImportDelay->Cancel();
  // After the drag has ended.
  mImportDelay = TDelayed::Create(100, [this](cBase*) { ImportLibraryItem(); }, &mImportDelay);
}
