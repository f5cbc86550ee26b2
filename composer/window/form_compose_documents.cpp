// TFormCompose: what the document and capture routines ask of the shown window
// (iComposeWindow): its boxes, file dialogs and wait window, and the panels they refresh.
#include <QWidget>

#include <memory>

#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_output_names.h"
#include "composer/options/com_option_window.h"
#include "composer/window/form_compose.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_form_wait.h"
#include "framework/core/zef_platform.h"
#include "platform/zef_platform_qt.h"

namespace {

std::function<int32_t(const rMessageBoxOptions&)>& box_answer() {
  static std::function<int32_t(const rMessageBoxOptions&)> answer;
  return answer;
}

std::function<std::string(const rFileQuestion&)>& file_answer() {
  static std::function<std::string(const rFileQuestion&)> answer;
  return answer;
}

// One wait window at a time, for the shown composer.
std::unique_ptr<TFormWait>& compose_wait() {
  static std::unique_ptr<TFormWait> wait;
  return wait;
}

}  // namespace

void TFormCompose::SetBoxAnswer(std::function<int32_t(const rMessageBoxOptions&)> answer) {
  box_answer() = std::move(answer);
}

void TFormCompose::SetFileAnswer(std::function<std::string(const rFileQuestion&)> answer) {
  file_answer() = std::move(answer);
}

int32_t TFormCompose::MessageBox(const rMessageBoxOptions& options) {
  if (box_answer()) {
    const int32_t answer = box_answer()(options);
    cButton::FreeChain(options.chain);
    return answer;
  }
  rMessageBoxOptions placed = options;
  if (!placed.owner_form) {
    placed.owner_form = this;
    placed.position = 1;
  }
  return message_box(placed);
}

std::string TFormCompose::AskFileName(const rFileQuestion& question) {
  if (file_answer()) return file_answer()(question);
  return ask_file_name(this, question);
}

void TFormCompose::SetLoading(bool on) { mLoading = on; }

void TFormCompose::ShowWait(const std::string& text) { compose_wait() = wait_window_show(text, this); }

void TFormCompose::HideWait() { compose_wait().reset(); }

// The names are kept where the output commands read them; the fields showing them, the
// direct output's name field, the scene panels and the "Clear All" button come with their
// panels.
void TFormCompose::BuildOutputFileName() {
  if (!gCaptureCommons) return;
  rDate today;
  date_now(today);
  rOutputNames names = build_save_image_names(*gCaptureCommons, today);
  mIncrementalName = std::move(names.incremental);
  gCaptureCommons->out_fname = std::move(names.name);
  ShowOutputNames();
}

void TFormCompose::BuildSendFileName() {
  if (!gCaptureCommons) return;
  rDate today;
  date_now(today);
  rDestFN& sendto = gCaptureCommons->sendto;
  rOutputNames names = build_send_names(sendto, gCaptureCommons->doc_title, today);
  sendto.built_name = std::move(names.incremental);
  sendto.last_name = std::move(names.name);
  ShowSendToNames();
}
void TFormCompose::ShowDirectOutputName(const std::string&) {}

void TFormCompose::BringToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}
