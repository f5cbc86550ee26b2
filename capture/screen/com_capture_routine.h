// One capture request turned into one image and delivered: into the Image Composer, or,
// when the after-capture setting asks for output without the composer, saved as a
// composition, written as an image file, copied to the clipboard and sent at once.
//
//   rCaptureCalls calls = ...;   // filled by the program: the composer, the outputs, the sends
//   if (!DoCapture({.kind = CAPTURE_KIND_WINDOW, .window = window, .rect = &frame, .owner_form = main}, calls))
//     ...  // another capture is running: keep the request for a later tick
//
// The settings come from gCaptureCommons (aft_captr, the as_ switches, ac_applyp, the three
// ways of sending and the namings "savess", "savebm" and "sendto"); an incremental naming
// counts up only after an output of that naming succeeded. An image file is written into a
// temporary file beside its name that then replaces it, so a failed write keeps the old file.
//
// Captures do not nest: while one runs (its message boxes run event loops) DoCapture answers
// false at once and capture_running() is true, so the caller keeps the request until the
// running capture is done, and the image a capture hands over is never cleared under it.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "capture/screen/com_capture_image.h"
#include "platform/zef_platform_hotkey.h"

class QWidget;
class cBitmap;
class cFlow;
struct rCaptureCommons;
struct rMessageBoxOptions;

// The file the last direct capture wrote as an image; empty until then.
extern std::string gLastImageFile;

// What a capture does to the composition it goes into.
enum eCaptureInto : uint8_t {
  CAPTURE_INTO_SETTING = 0,   // added; the composition starts anew first when nw_afcapt is on
  CAPTURE_INTO_NEW = 1,       // the composition starts anew with the capture alone
  CAPTURE_INTO_EXISTING = 2,  // added to what is there, whatever nw_afcapt says
};

// The action the unsaved-changes question names before a capture starts a new composition.
inline constexpr const char* cnNewFromCaptureAction = "a New Composition from the Capture";

// Where the composer puts the image: always (0, 0) and the image's size.
struct rCapturePlacement {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The calls into the composer, the outputs and the sends, named after what they stand for;
// the program fills them, tests give fakes. Each output answers whether it succeeded.
struct rCaptureCalls {
  // TFormCompose.AddCapturedImage: takes the image over (and clears the reference); with the
  // composer open or none, into telling what happens to the composition there, show
  // bringing the composer up (or asking the tick to open one).
  std::function<void(cBitmap*& image, const rCapturePlacement& placement, eCaptureInto into, bool show,
                     const std::string& title)>
      AddCapturedImage;
  // Whether the composer window is open.
  std::function<bool()> composer_open;
  // Clears the composition's document name and its modified mark.
  std::function<void()> clear_document;
  // The composition's document name becomes the file.
  std::function<void(const std::string& file)> set_document_name;
  std::function<bool(const std::string& file)> save_composition_file;
  // The composition rendered as its output image (a new bitmap the routine releases), or null.
  std::function<cBitmap*()> render_output_image;
  // TFormCompose.CopyToClipboard and the sends: the written file (empty when none), the
  // output name and the output image.
  std::function<bool(const std::string& file, const std::string& name, cBitmap* image)> CopyToClipboard;
  std::function<bool(const std::string& file, const std::string& name, cBitmap* image)> send_by_ftp;
  std::function<bool(const std::string& file, const std::string& name, cBitmap* image)> send_by_email;
  std::function<bool(const std::string& file, const std::string& name, cBitmap* image)> send_to_twitter;
  // The message box (empty: the program's own message_box) and the wait window (empty: the
  // program's own TFormWait), shown and hidden.
  std::function<int32_t(const rMessageBoxOptions& options)> message_box;
  std::function<void(bool shown)> wait_window;

  // ---- the rest of the composer, the profiles, the help centre and the updates, for the
  // tray program; an empty call does what the call does when it fails ----
  // TFormCompose.Create and show: false when it could not be made.
  std::function<bool()> open_composer;
  // Releases the open composer (it hides, and composer_open turns false).
  std::function<void()> release_composer;
  // TFormCompose.SyncCaptureModeMenu and its "Start with Windows" check.
  std::function<void()> sync_capture_mode_menu;
  std::function<void(bool checked)> sync_start_with_windows;
  // The composer's help-updates indicator: shown or hidden.
  std::function<void(bool shown)> help_updates_indicator;
  // confirm_save_changes: true when the caller must stop (empty: nothing unsaved).
  std::function<bool(QWidget* owner, const std::string& action)> confirm_save_changes;
  // The profile lists: read at start, written at close.
  std::function<void()> load_profiles;
  std::function<void()> save_profiles;
  // The capture-key options window, modal.
  std::function<void()> key_options;
  // The capture key: grabbed for the tray's handler, and let go; each answers success (a
  // key another program holds, or one the keyboard lacks, is refused).
  std::function<bool(const rHotKeySpec& key)> register_capture_key;
  std::function<bool()> unregister_capture_key;
  // show_help_centre: owned by the composer (or the main window), with updates flagged and
  // help content merged.
  std::function<void(bool owner_is_main, bool updates_flagged, bool merged)> show_help_centre;
  // The open help centre: whether there is one, and telling it that updates exist.
  std::function<bool(bool updates)> help_centre_updates;
  // merge_help_updates (program-folder list, no-composer flag, data-folder list): success.
  std::function<bool(const std::string& program_list, bool no_composer, const std::string& data_list)>
      merge_help_updates;
  // The background checks (they only set gUpdateAvailable and gHelpUpdatesAvailable).
  std::function<void(const std::string& address, const std::string& version)> start_update_check;
  std::function<void(const std::string& address, int32_t list_id)> start_help_check;
  // The interactive update check: true when the update was started and the program must end.
  std::function<bool(const std::string& address, bool no_composer, const std::string& version)> check_for_update;
};

struct rCaptureRequest {
  uint8_t kind = CAPTURE_KIND_WINDOW;  // eCaptureKind; other values capture nothing
  tXWindow window = 0;                 // kinds 2 and 3; its title names an empty composition
  const rRectI* rect = nullptr;        // kind 3
  QWidget* owner_form = nullptr;       // owner of the "No Source" message
  // The composer was open and went for the capture: a capture that fails asks the tick to
  // open it again (gOpenComposerRequest) once "No Source" is answered.
  bool reopen_composer = false;
};

// Captures and delivers; false, doing nothing, while another capture runs. A failed capture
// of a monitor kind says which monitor ("No Source", capture_failure_text).
bool DoCapture(const rCaptureRequest& request, const rCaptureCalls& calls);
bool capture_running();
// The delivery half on its own: takes the image over (null: the "No Source" message) and
// delivers it with the window's title. A capture that would start a new composition (the
// direct output, or nw_afcapt) first asks confirm_save_changes about unsaved work; on
// Cancel the capture is added to that work through the composer instead.
void DeliverCapture(cBitmap* image, const std::string& title, QWidget* owner_form, const rCaptureCalls& calls);

// The overwrite question's text for a file that exists: kind "Screenshot" or "image".
std::string overwrite_question_text(const std::string& file, const char* kind);

// Puts the image's file bytes into the flow; true when all were written.
using tImageFileWriter = std::function<bool(cBitmap* image, uint8_t format, cFlow& flow)>;
// The codec of the naming's format writes the image: 0 JPEG at quality 95, 1 PNG, 3 BMP,
// any other JNG.
bool encode_image_file(cBitmap* image, uint8_t format, cFlow& flow);

// Writes the image as the naming's format through the writer (empty: encode_image_file)
// into a temporary file beside `file` that then replaces it, making the file's folder when
// missing; false, the old file untouched and no temporary file left, when anything fails,
// with the system's error number of a failed call on the file in system_error when given
// (0 when no call failed).
bool write_image_file(cBitmap* image, const std::string& file, uint8_t format, const tImageFileWriter& writer = {},
                      int32_t* system_error = nullptr);
