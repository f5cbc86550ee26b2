// TFormCompose: the output commands. "Save As Image", the clipboard copy, the single sends
// and the output folder; each takes the output image for the length of one command.
#include <QAction>

#include <filesystem>
#include <mutex>

#include "capture/screen/com_capture_routine.h"
#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/commands/com_background_prep.h"
#include "composer/commands/com_compose_captures.h"
#include "composer/commands/com_output_commands.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_output_save.h"
#include "composer/scenes/com_capture_scene.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/scenes/qln_commons.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/system/zef_platform_file.h"
#include "library/model/com_image_commands.h"
#include "online/send/form_send_ftp.h"
#include "online/send/form_send_hosting.h"
#include "online/send/form_send_mail.h"

namespace {

constexpr const char* cnRenderingOutput = "    Rendering Output Image ... ";
constexpr const char* cnRenderingSaveAs = "    Rendering SaveAs Image ... ";

// Whatever way a command ends: its image freed, "Show Last Saved Image" refreshed.
class cOutputCommandEnd {
public:
  explicit cOutputCommandEnd(TFormCompose& window, std::function<void()> free) : mWindow(window), mFree(std::move(free)) {}
  // The image goes first and the menu state is refreshed after it. As a destructor this covers the
  // early returns of a command as well as its normal end.
  ~cOutputCommandEnd() {
    mFree();
    mWindow.UpdateShowLastSaved();
  }
  // A copy would run mFree and the refresh a second time, so copying is ruled out.
  cOutputCommandEnd(const cOutputCommandEnd&) = delete;
  cOutputCommandEnd& operator=(const cOutputCommandEnd&) = delete;

private:
  TFormCompose& mWindow;
  std::function<void()> mFree;
};

// Reads both sides under one hold of gCaptureLock, so width and height belong to the same state.
// Without a capture both become 0.
void output_size(int32_t& width, int32_t& height) {
  std::lock_guard hold(gCaptureLock);
  width = gCapture ? gCapture->output_dx : 0;
  height = gCapture ? gCapture->output_dy : 0;
}

}  // namespace

// The deleter of mOutputImage: the bitmap is given back through Release and must not be deleted
// directly.
void TFormCompose::rOutputImageFree::operator()(cBitmap* image) const {
  if (image) image->Release();
}

void TFormCompose::BindOutputCommands() {
  auto bind = [this](const char* name, std::function<void()> handler) {
    QAction* action = Command(name);
    // A command the window does not have is skipped, so the list below may name actions that are
    // absent.
    if (!action) return;
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    action->setEnabled(true);
  };
  bind("OutputImage2", [this] { SaveAsImage(); });
  bind("CopytoClipboard2", [this] { CopyOutputToClipboard(); });
  bind("OutFolder1", [this] { OpenOutputFolder(); });
  bind("UploadtoFTP2", [this] { SendOutputByFtp(); });
  bind("SendbyEmail2", [this] { SendOutputByEmail(); });
  bind("SendToTwitter2", [this] { SendOutputToTwitter(); });
  bind("actSendTwitter", [this] { SendOutputToTwitter(); });
  bind("actSendAll", [this] { SendToAll(); });
  // bind enables its action without a condition, so UpdateOutputCommands has to run after the
  // output commands are bound; run earlier, its result would be overwritten by setEnabled(true).
  mOutputBound = true;
  UpdateOutputCommands();
  // The account windows, modal over the composer and centred on it.
  bind("FTPSettings1", [this] { open_ftp_accounts(this, -1, -1); });
  bind("Emailsettings1", [this] { open_email_settings(this); });
  bind("SMTPServerSettings1", [this] { open_smtp_accounts(this, -1, -1); });
  bind("TwitterAccSettings", [this] { open_twitter_accounts(this, -1, -1); });
}

// Fills mOutputImage for one command and returns false with it empty on failure. In the output
// view the bitmap already shown is taken, after a refresh if its size is out of date; otherwise
// the scene is rendered and the window then enters the output view. The caller resets mOutputImage
// when done.
bool TFormCompose::ObtainOutputImage(const char* wait_text) {
  mOutputImage.reset();
  if (!mCaptureScene) return false;
  if (mOutputView) {
    // A preview of another size than the output is stale: the output is rendered anew.
    int32_t width = 0, height = 0;
    output_size(width, height);
    const cBitmap* shown = mCaptureScene->OutputImage();
    // For example, a preview of 800 x 600 with an output size of 1024 x 768 is refreshed first. A
    // missing preview is refreshed too.
    if (!shown || shown->Width() != width || shown->Height() != height) RefreshScene();
  }
  const bool fresh = !mOutputView;
  // The background has to be ready before RenderOutput draws it. In the output view this step is
  // left out, as nothing is rendered from here.
  if (fresh && background_needs_preparing()) PrepareBackgroundImage();
  ShowWait(wait_text);
  if (fresh && !mCaptureScene->RenderOutput(true, false)) {
    // Each way out after ShowWait has to hide the wait text, this failure included.
    HideWait();
    return false;
  }
  mOutputImage.reset(mCaptureScene->OutputBitmap());
  HideWait();
  if (fresh) EnterOutputView();
  // A bitmap without area counts as a failure, so callers that get true can rely on at least 1 x 1
  // pixel.
  if (!mOutputImage || mOutputImage->Width() < 1 || mOutputImage->Height() < 1) {
    mOutputImage.reset();
    return false;
  }
  return true;
}

// The order is name, question, render, overwrite check, write, follow-up steps. A "no" or a
// failure ends the command where it stands, so the follow-up steps run only for a file that was
// written.
void TFormCompose::SaveAsImage() {
  QAction* command = Command("OutputImage2");
  if (!command || !command->isEnabled() || !gCaptureCommons) return;
  rCaptureCommons& commons = *gCaptureCommons;
  BuildOutputFileName();
  if (commons.out_fname.empty()) return;
  if (!commons.dont_onf) {
    int32_t width = 0, height = 0;
    output_size(width, height);
    if (AskOutputSteps("Save As Image", save_as_image_steps(commons, width, height), commons.dont_onf) !=
        DLG_RESULT_YES)
      return;
  }
  // Cleared only after the user agreed: a cancelled question keeps the names of the last image,
  // while a failure from here on leaves them empty.
  gLastImageFile.clear();
  gLastOutputName.clear();
  // Made after the returns that hold no image. From here on each return frees mOutputImage and
  // refreshes the menu through its destructor.
  cOutputCommandEnd end(*this, [this] { mOutputImage.reset(); });
  if (!ObtainOutputImage(cnRenderingOutput)) {
    // Asked to continue, the user must not be left thinking the image was written.
    ReportSaveFailure(commons.out_fname, 0);
    return;
  }
  const std::string file = commons.out_fname;
  // The question appears only if of_overex is off and the file exists. It comes after the render,
  // so a "no" drops an image that is already finished.
  if (!commons.of_overex && file_exists(file) && !AskOverwrite(file)) return;
  int32_t error = 0;
  if (save_as_image(commons, mOutputImage.get(), {}, &error) != OUTPUT_SAVED) {
    ReportSaveFailure(file, error);
    return;
  }
  // With counter naming the next name is built once the save has succeeded, so a failed or refused
  // save keeps the current name.
  if (commons.of_fnkind == FILE_NAME_INCR) BuildOutputFileName();
  // These steps still use the image and the written file, so clearing the composition and closing
  // the window come last.
  if (commons.df_clipcp) CopyToClipboard(gLastImageFile, gLastOutputName, mOutputImage.get());
  if (commons.df_doshow) ShellOpen(gLastImageFile, gLastImageFile);
  if (commons.nw_afoutp) clear_composition(this);
  if (commons.cl_afoutp) close();
}

void TFormCompose::SendToAll() {
  // The targets may have changed since the command was last enabled.
  UpdateSendToAll();
  QAction* command = Command("actSendAll");
  if (!command || !command->isEnabled() || !gCaptureCommons) return;
  rCaptureCommons& commons = *gCaptureCommons;
  rDestFN& sendto = commons.sendto;
  BuildSendFileName();
  if (!commons.dont_prto && AskOutputSteps("Send Image To", send_to_all_steps(commons), commons.dont_prto) != DLG_RESULT_YES)
    return;
  cOutputCommandEnd end(*this, [this] { mOutputImage.reset(); });
  if (!ObtainOutputImage(cnRenderingOutput)) return;
  const std::string name = sendto.last_name;
  std::string local;
  bool delivered = false;
  if (commons.to_alsoto) {
    std::string folder = commons.to_pathto;
    if (folder.empty() || folder.back() != '/') folder += '/';
    // Only the last part of the name is used: "/tmp/shot_07.png" with the folder "/pics" gives
    // "/pics/shot_07.png".
    local = folder + std::filesystem::path(name).filename().string();
    // A "no" here ends the whole command, so the sends below are not tried either. The same holds
    // for a failed copy.
    if (file_exists(local) && !AskOverwrite(local)) return;
    int32_t error = 0;
    if (save_output_copy(mOutputImage.get(), local, sendto.of_format, {}, &error) != OUTPUT_SAVED) {
      ReportSaveFailure(local, error);
      return;
    }
    delivered = true;
  }
  for (uint8_t way : {OUTPUT_SEND_FTP, OUTPUT_SEND_EMAIL, OUTPUT_SEND_TWITTER}) {
    // Picks the setting that belongs to the way: df_ftpuse for FTP, df_bymail for e-mail,
    // tw_sendto for Twitter. The ways are tried in turn, and one that fails does not stop the
    // next.
    const bool on = way == OUTPUT_SEND_FTP ? commons.df_ftpuse : way == OUTPUT_SEND_EMAIL ? commons.df_bymail : commons.tw_sendto;
    if (on && send_output(way, {.owner_form = this, .source_file = local, .output_name = name, .skip = true,
                                .bitmap = mOutputImage.get()}))
      delivered = true;
  }
  // Like every counter, the Send To counter grows only when the name was used for something.
  if (delivered && sendto.of_fnkind == FILE_NAME_INCR) {
    ++sendto.inc_count;
    BuildSendFileName();
  }
  if (commons.to_clipcp) CopyToClipboard(local, name, mOutputImage.get());
  // Without a local copy there is no file to show: the step is left out.
  if (commons.to_showbm && !local.empty()) ShellOpen(gLastImageFile, gLastImageFile);
  if (commons.to_nwcomp) clear_composition(this);
  if (commons.to_clcomp) close();
}

int32_t TFormCompose::AskOutputSteps(const char* title, const rOutputSteps& steps, bool& dont_show) {
  // dont_show is a reference to the caller's settings field, dont_onf or dont_prto, and its
  // address goes into the box, so a tick there changes the setting itself.
  const int32_t answer = MessageBox({.kind = 2,
                     .title = title,
                     .text = steps.text,
                     .buttons = DLG_BIT_YES | DLG_BIT_NO,
                     .width = 520,
                     .height = steps.Height(),
                     .owner_form = this,
                     .position = PLACE_CENTER,
                     .default_result = DLG_RESULT_YES,
                     .chain = cButton::CreateWithWidth(DLG_YES, "Continue", DLG_RESULT_YES, 100,
                                                       cButton::Create(DLG_NO, "Cancel", DLG_RESULT_NO, nullptr)),
                     .dont_show = &dont_show});
  // The list's "Don't show" is the panels' "Preview ... Options" turned round.
  SyncOutputPanel();
  SyncSendToPanel();
  return answer;
}

// True only for an explicit Yes. Another result counts as a refusal, which keeps the existing
// file.
bool TFormCompose::AskOverwrite(const std::string& file) {
  return MessageBox({.kind = 3,
                     .title = "Question",
                     .text = overwrite_question_text(file, "image"),
                     .buttons = DLG_BIT_YES | DLG_BIT_NO,
                     .width = 450,
                     .height = 270,
                     .owner_form = this,
                     .position = PLACE_CENTER}) == DLG_RESULT_YES;
}

// A system_error of 0 is passed when rendering failed, before a write was tried.
void TFormCompose::ReportSaveFailure(const std::string& file, int32_t system_error) {
  // The earlier file stands; the user learns that nothing was written.
  MessageBox(save_failure_box(file, system_error, this));
}

bool TFormCompose::CopyToClipboard(const std::string& file, const std::string& name, cBitmap* image) {
  // The window's MessageBox is handed in as a callback, so questions or reports from the copy
  // routine belong to this window.
  return copy_output_to_clipboard(
      file, name, image, [this](const rMessageBoxOptions& options) { return MessageBox(options); }, this);
}

void TFormCompose::CopyOutputToClipboard() {
  if (ObtainOutputImage(cnRenderingOutput))
    CopyToClipboard({}, gCaptureCommons ? gCaptureCommons->out_fname : std::string(), mOutputImage.get());
  // Runs after a failed render too, when mOutputImage is already empty and the reset does nothing.
  mOutputImage.reset();
}

void TFormCompose::SendOutputByFtp() { SendOutput(cnRenderingSaveAs, OUTPUT_SEND_FTP); }
void TFormCompose::SendOutputByEmail() { SendOutput(cnRenderingOutput, OUTPUT_SEND_EMAIL); }
void TFormCompose::SendOutputToTwitter() { SendOutput(cnRenderingOutput, OUTPUT_SEND_TWITTER); }

// The shared path of the three single sends. The counter moves on only after a successful send:
// from 7 to 8, say, and then the next name is built. A failed send keeps name and counter, so a
// retry uses the same ones.
void TFormCompose::SendOutput(const char* wait_text, uint8_t way) {
  if (!gCaptureCommons) return;
  rDestFN& sendto = gCaptureCommons->sendto;
  if (ObtainOutputImage(wait_text)) {
    const bool sent =
        send_output(way, {.owner_form = this, .output_name = sendto.last_name, .bitmap = mOutputImage.get()});
    if (sent && sendto.of_fnkind == FILE_NAME_INCR) {
      ++sendto.inc_count;
      BuildSendFileName();
    }
  }
  mOutputImage.reset();
}

void TFormCompose::OpenOutputFolder() {
  if (!gCaptureCommons) return;
  const std::string folder = output_folder_of(gCaptureCommons->out_fname);
  // The folder of our own output name, offered as the one local target the desktop may open.
  ShellOpen(folder, folder);
}
