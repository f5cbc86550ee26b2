/*
 * Fills a table of callbacks that act on gComposer, the composer window. The lambdas capture
 * nothing and read gComposer when they run, so the table can be filled before a window exists. The
 * document calls change gCaptureFileName first and then have an open window update its file name
 * status. Without a window, calls that only touch it do nothing, while the clipboard copy and the
 * help centre take another route.
 */
#include "composer/window/com_compose_calls.h"

#include "capture/screen/com_capture_routine.h"
#include "composer/model/com_capture.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/window/com_compose_help.h"
#include "composer/commands/com_compose_documents.h"
#include "composer/commands/com_output_commands.h"
#include "composer/window/form_compose.h"
#include "controls/scenes/qln_shell.h"
#include "online/help/form_help.h"

void compose_fill_calls(rCaptureCalls& calls) {
  calls.AddCapturedImage = [](cBitmap*& image, const rCapturePlacement& placement, eCaptureInto into, bool show,
                              const std::string& title) {
    // The placement gives a corner and a size, the box wants edges: x 100 with width 300 becomes
    // cbox_r 400. Clear and keep are never both true, and any other value of into leaves both
    // false.
    AddCapturedImage(gComposer, image,
                     {.cbox_l = placement.x,
                      .cbox_t = placement.y,
                      .cbox_r = placement.x + placement.width,
                      .cbox_b = placement.y + placement.height,
                      .title = title,
                      .is_capture = true,
                      .show = show,
                      .clear = into == CAPTURE_INTO_NEW,
                      .keep = into == CAPTURE_INTO_EXISTING});
  };
  calls.composer_open = [] { return gComposer != nullptr; };
  calls.clear_document = [] {
    gCaptureFileName.clear();
    gCaptureModified = false;
    if (gComposer) gComposer->UpdateFileNameStatus(false);
  };
  calls.set_document_name = [](const std::string& file) {
    gCaptureFileName = file;
    if (gComposer) gComposer->UpdateFileNameStatus(false);
  };
  calls.save_composition_file = [](const std::string& file) { return save_composition_file(file); };
  calls.render_output_image = [] { return render_output_image(); };
  calls.CopyToClipboard = [](const std::string& file, const std::string& name, cBitmap* image) {
    if (gComposer) return gComposer->CopyToClipboard(file, name, image);
    // The empty box function makes a failed copy report through message_box, here without an owner
    // window.
    return copy_output_to_clipboard(file, name, image, {}, nullptr);
  };
  calls.open_composer = [] {
    if (gComposer) {
      gComposer->BringToFront();
      return true;
    }
    show_new_window_active(new TFormCompose());
    return true;
  };
  calls.release_composer = [] {
    // close() sends a close event that the window may refuse, so a caller can't count on the
    // composer being gone afterwards.
    if (gComposer) gComposer->close();
  };
  calls.sync_capture_mode_menu = [] {
    if (gComposer) gComposer->SyncCaptureModeMenu();
  };
  calls.sync_start_with_windows = [](bool checked) {
    if (gComposer) gComposer->SetStartWithWindows(checked);
  };
  calls.help_updates_indicator = [](bool shown) {
    if (gComposer) gComposer->ShowHelpUpdates(shown);
  };
  calls.confirm_save_changes = [](QWidget*, const std::string& action) {
    // The widget passed in is ignored; the question belongs to gComposer, which may be null here.
    return confirm_save_changes(gComposer, action);
  };
  // The help centre belongs to the composer while one shows; a sample chosen without one
  // asks for it.
  calls.show_help_centre = [](bool owner_is_main, bool updates, bool merged) {
    if (gComposer && !owner_is_main) {
      gComposer->ShowHelpCentre(merged);
      return;
    }
    show_help_centre({.owner = main_window(), .updates = updates, .composer = gComposer, .open_on_new = merged});
  };
  calls.help_centre_updates = [](bool updates) {
    // False tells the caller that no help window was there to take the flag.
    if (!gHelpWindow) return false;
    gHelpWindow->SetUpdateAvailable(updates);
    return true;
  };
}
