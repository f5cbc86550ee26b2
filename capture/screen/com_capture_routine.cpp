/*
 * Takes a capture request from grabbing the image to its outputs. DoCapture grabs the bitmap and
 * its title, then DeliverCapture either hands them to the composer or runs the direct path, which
 * adds the capture to a new composition and then saves, writes, copies and sends it as the
 * settings ask. The program takes part through the optional functions in rCaptureCalls, tested
 * before use. One flag spans the whole run, message boxes included, so captures do not nest.
 */
#include "capture/screen/com_capture_routine.h"

#include <QString>

#include <memory>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "controls/scenes/qln_shell.h"
#include "framework/codecs/zef_bmp.h"
#include "framework/codecs/zef_jng.h"
#include "framework/codecs/zef_jpeg.h"
#include "framework/codecs/zef_png.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file.h"
#include "framework/system/zef_platform_file_dir.h"
#include "framework/system/zef_platform_file_flow.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "platform/zef_platform_qt.h"

// Set only after the direct path has written an image file; a declined or failed write leaves the
// earlier name in place.
std::string gLastImageFile;

namespace {

using tRoutineImage = std::unique_ptr<cBitmap, rBitmapRelease>;

// A plain bool without synchronisation: it turns away a nested call on the same thread, so
// DoCapture has to stay on one thread.
bool gCaptureRunning = false;

constexpr int32_t cnJpegQuality = 95;
constexpr const char* cnSavingMessage = "  Pictavon is Saving Captured Screenshot ... ";
constexpr const char* cnNotSavedText =
    "Currently captured image is not saved. Please, open Image Composer if you wish to save the image.";
constexpr const char* cnNoSourceText =
    "The capture was unsuccessful. Most probably the Window you are trying to capture is not visible or not "
    "available anymore. Choose visible target window and try again. ";

// Marks the capture as running for its whole run, also when an exception passes.
class cCaptureRun {
public:
  cCaptureRun() { gCaptureRunning = true; }
  ~cCaptureRun() { gCaptureRunning = false; }
  // A copy's destructor would clear the flag while the capture is still running.
  cCaptureRun(const cCaptureRun&) = delete;
  cCaptureRun& operator=(const cCaptureRun&) = delete;
};

// The wait window through the program's call, or the routine's own.
class cRoutineWait {
public:
  explicit cRoutineWait(const rCaptureCalls& calls) : mCalls(calls) {}
  ~cRoutineWait() { Show(false); }
  // The program's call is made only when the state changes, so the destructor adds no second call
  // after an explicit Show(false). The routine's own window is created once and destroyed on
  // hiding.
  void Show(bool shown) {
    if (mCalls.wait_window) {
      if (shown != mShown) mCalls.wait_window(shown);
    } else if (shown && !mWindow) {
      mWindow = wait_window_show(cnSavingMessage, nullptr);
    } else if (!shown) {
      mWindow.reset();
    }
    mShown = shown;
  }

private:
  // Held by reference, so the calls must outlive this object.
  const rCaptureCalls& mCalls;
  std::unique_ptr<TFormWait> mWindow;
  bool mShown = false;
};

int32_t show_message(const rCaptureCalls& calls, const rMessageBoxOptions& options) {
  return calls.message_box ? calls.message_box(options) : message_box(options);
}

void show_no_source(const rCaptureCalls& calls, QWidget* owner_form, const std::string& text) {
  show_message(calls, {.kind = 0, .title = "No Source", .text = text, .buttons = DLG_BIT_OK, .width = 400,
                       .height = 220, .owner_form = owner_form});
}

// Whether the file may be written: no question when the naming overwrites or the file is
// new; else the user's answer, with the wait window out of the way meanwhile.
bool overwrite_allowed(const rCaptureCalls& calls, cRoutineWait& wait, const rDestFN& naming, const std::string& file,
                       const char* kind) {
  if (naming.of_overex || !file_exists(file)) return true;
  wait.Show(false);
  const int32_t answer = show_message(calls, {.kind = 3, .title = "Question",
                                              .text = overwrite_question_text(file, kind),
                                              .buttons = DLG_BIT_YES | DLG_BIT_NO, .width = 450, .height = 270});
  // Shown again whatever the answer, because the remaining outputs still run after a No.
  wait.Show(true);
  // An answer other than Yes, whatever it is, leaves the file alone.
  return answer == DLG_RESULT_YES;
}

// Called only after an output succeeded, so a declined or failed one does not use up a number.
void count_up(rDestFN& naming) {
  if (naming.of_fnkind == FILE_NAME_INCR) ++naming.inc_count;
}

// Invoking an empty std::function throws, so an output the program did not set counts as not done.
bool call_output(const std::function<bool(const std::string&, const std::string&, cBitmap*)>& output,
                 const std::string& file, const std::string& name, cBitmap* image) {
  return output && output(file, name, image);
}

// The direct path: the capture saved, written, copied and sent without the composer.
void deliver_direct(rCaptureCommons& commons, const rCaptureCalls& calls, tRoutineImage& image,
                    const std::string& title) {
  cRoutineWait wait(calls);
  wait.Show(true);
  // The composition takes the capture over; the outputs go on reading it, as the
  // composition keeps it, until the routine ends.
  cBitmap* output = image.get();
  tRoutineImage rendered;
  // The composition gets a shared hold of its own, while image keeps the routine's hold so that
  // output stays valid.
  cBitmap* handed = image->Share();
  const rCapturePlacement placement{0, 0, output->Width(), output->Height()};
  if (calls.AddCapturedImage) calls.AddCapturedImage(handed, placement, CAPTURE_INTO_NEW, false, title);
  if (handed) handed->Release();
  if (calls.clear_document) calls.clear_document();
  int32_t outputs = 0;

  if (commons.as_savess) {
    const std::string file = build_output_name(commons.savess, true);
    if (overwrite_allowed(calls, wait, commons.savess, file, "Screenshot") && calls.save_composition_file &&
        calls.save_composition_file(file)) {
      ++outputs;
      count_up(commons.savess);
      if (calls.set_document_name) calls.set_document_name(file);
    }
  }
  std::string written, name;
  bool named = false;
  if (commons.as_savebm) {
    // From here on output is the rendered picture, for the clipboard and the senders as well as
    // the file. When rendering gives null, no file is named or written.
    if (commons.ac_applyp && calls.render_output_image) {
      rendered.reset(calls.render_output_image());
      output = rendered.get();
    }
    if (output) {
      // Named by what is written: codes without a codec of their own are written as JNG.
      const std::string file = build_output_name(commons.savebm, true, true);
      // Name and written differ on purpose: name is set as soon as the file is named, while
      // written stays empty unless the file was really written. The later outputs receive both.
      name = file;
      named = true;
      if (overwrite_allowed(calls, wait, commons.savebm, file, "image") &&
          write_image_file(output, file, commons.savebm.of_format)) {
        ++outputs;
        count_up(commons.savebm);
        written = file;
        gLastImageFile = file;
      }
    }
  }
  if (!named) name = commons.sendto.last_name;
  if (commons.as_toclip && call_output(calls.CopyToClipboard, written, name, output)) ++outputs;
  wait.Show(false);
  if (commons.as_sendto) {
    int32_t sent = 0;
    if (commons.df_ftpuse && call_output(calls.send_by_ftp, written, name, output)) ++sent;
    if (commons.df_bymail && call_output(calls.send_by_email, written, name, output)) ++sent;
    if (commons.tw_sendto && call_output(calls.send_to_twitter, written, name, output)) ++sent;
    // Each successful way of sending counts as an output, but the numbering moves on once: FTP and
    // e-mail both succeeding add 2 to outputs and 1 to the count.
    outputs += sent;
    if (sent > 0) count_up(commons.sendto);
  }
  if (outputs == 0) {
    show_message(calls, {.kind = 0, .title = "Not Saved ...", .text = cnNotSavedText, .buttons = DLG_BIT_OK,
                         .width = 360, .height = 210});
  }
}

}  // namespace

bool capture_running() { return gCaptureRunning; }

std::string overwrite_question_text(const std::string& file, const char* kind) {
  // The name goes in as quoted data, so no character of it reads as mark-up.
  return "Destination filename~(p)\"~(" + zodizero_quoted(file) + ")\"~(p)already exists.~(p) ~<ct=Green>Do You wish " +
         "to overwrite existing " + kind + " file ?~> ";
}

// Encodes into the flow without committing it; that is left to the caller. Unlisted formats fall
// to JNG, which the name built in deliver_direct has to agree with.
bool encode_image_file(cBitmap* image, uint8_t format, cFlow& flow) {
  if (!image) return false;
  std::unique_ptr<cImage> codec;
  switch (format) {
    case OUTPUT_JPG:
      codec = std::make_unique<cImageJPEG>(0, cnJpegQuality);
      break;
    case OUTPUT_PNG:
      codec = std::make_unique<cImagePNG>();
      break;
    case OUTPUT_BMP:
      codec = std::make_unique<cImageBMP>();
      break;
    default:
      codec = std::make_unique<cImageJNG>();
      break;
  }
  cImage source(image->Width(), image->Height(), 0);
  cBitmap* shared = image->Share();
  // Once adopted, the shared hold belongs to source; when adoption is refused it must be released
  // here or it would leak.
  if (!source.AdoptBitmap(shared)) {
    shared->Release();
    return false;
  }
  return codec->SaveFrom(&flow, &source);
}

bool write_image_file(cBitmap* image, const std::string& file, uint8_t format, const tImageFileWriter& writer,
                      int32_t* system_error) {
  // Cleared first, so a null image or an empty name returns false with error 0, distinct from a
  // failure of the file system.
  if (system_error) *system_error = 0;
  if (!image || file.empty()) return false;
  // The naming's folder (by default "Captured/" of the documents folder) is made on the
  // first capture that goes there.
  const size_t slash = file.rfind('/');
  // Neither "shot.png" (no slash) nor "/shot.png" (slash at 0) names a folder to make.
  if (slash != std::string::npos && slash > 0 && !dir_exists(file.substr(0, slash)))
    dir_create(file.substr(0, slash), cnDirRecursive);
  cFileFlow flow(file, cnFileModeWrite);
  // The steps stop at the first failure, so Commit is not reached unless the encoding succeeded.
  const bool written = flow.RewriteTemporary() &&
                       (writer ? writer(image, format, flow) : encode_image_file(image, format, flow)) && flow.Commit();
  if (!written && system_error) *system_error = flow.SystemError();
  return written;
}

// Owns captured from the first line on, so the caller must not release it. Null shows the "No
// Source" message and ends there.
void DeliverCapture(cBitmap* captured, const std::string& title, QWidget* owner_form, const rCaptureCalls& calls) {
  tRoutineImage image(captured);
  if (!image) {
    show_no_source(calls, owner_form, cnNoSourceText);
    return;
  }
  rCaptureCommons* commons = gCaptureCommons;
  const bool composer_open = calls.composer_open && calls.composer_open();
  // The direct path needs settings, aft_captr at 1 and no open composer; otherwise the capture
  // goes to the composer.
  bool direct = commons && commons->aft_captr == 1 && !composer_open;
  eCaptureInto into = CAPTURE_INTO_SETTING;
  // A new composition from the capture would drop unsaved work: asked first, and on Cancel
  // the capture joins that work in the composer.
  if (commons && (direct || commons->nw_afcapt) && calls.confirm_save_changes &&
      calls.confirm_save_changes(nullptr, cnNewFromCaptureAction)) {
    direct = false;
    into = CAPTURE_INTO_EXISTING;
  }
  if (!direct) {
    cBitmap* handed = image.release();
    const rCapturePlacement placement{0, 0, handed->Width(), handed->Height()};
    if (calls.AddCapturedImage) calls.AddCapturedImage(handed, placement, into, true, title);
    if (handed) handed->Release();  // not taken over
    return;
  }
  deliver_direct(*commons, calls, image, title);
}

// False means only that another capture is running. A failed capture has been reported to the user
// by then and still returns true.
bool DoCapture(const rCaptureRequest& request, const rCaptureCalls& calls) {
  if (gCaptureRunning) return false;
  cCaptureRun running;
  cBitmap* image = capture_image(request.kind, request.window, request.rect);
  if (!image) {
    const std::string text = capture_failure_text(request.kind);
    // The failure text is empty for the window kinds, which get the general text instead.
    show_no_source(calls, request.owner_form, text.empty() ? std::string(cnNoSourceText) : text);
    // Only raises the request; the composer is not opened from inside the capture.
    if (request.reopen_composer) gOpenComposerRequest = true;
    return true;
  }
  // Without a window in the request the title stays empty, even when the capture chose a window
  // itself. Going through QString replaces bytes that are not valid UTF-8.
  const std::string title =
      request.window ? text_from_qstring(QString::fromStdString(x11_window_title(request.window))) : std::string();
  DeliverCapture(image, title, request.owner_form, calls);
  return true;
}
