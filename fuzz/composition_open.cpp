// Any bytes opened as a composition, routed as the open command routes a file: the text form
// by its first bytes, else the container's load job, both refusing a list whose entries lack
// their picture or record. Neither may crash, hang or leak; a failed read leaves the list and
// every setting a document carries (scene, tools, default shadow, output name, embedded
// pictures) exactly as they were; a read that succeeds holds complete entries and names no
// file beyond a bare name in the folders it may use. Then the same bytes as a file through
// the open command itself: a failed open leaves the program's composition (its entries,
// their kinds and boxes), gCaptureFileName, gCaptureModified and the scene settings as
// they were.
// Seeds reach: OpenCompositionFile cPNG_IDAT::DecodeRows
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "capture/records/com_annot_attr.h"
#include "capture/records/com_attr_blocks.h"
#include "capture/records/com_composition_attr.h"
#include "capture/records/com_magnifier_attr.h"
#include "capture/records/com_shadow_attr.h"
#include "capture/records/com_shape_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_file.h"
#include "composer/commands/com_compose_documents.h"
#include "controls/dialogs/qln_form_dlg.h"
#include "controls/dialogs/qln_message_box.h"
#include "controls/jobs/qln_worker.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_composition.h"
#include "fuzz/fuzz_startup.h"

namespace {

// The settings a document may change, as their blocks write them.
std::string settings_text(const rCaptureCommons& c) {
  cWriteFlow flow;
  if (!flow.Rewrite()) std::abort();
  c.composition->Write(flow, "");
  c.tool_annot->Write(flow, "");
  c.tool_text->Write(flow, "");
  c.tool_shape->Write(flow, "");
  c.tool_line->Write(flow, "");
  c.shadow_attr->Write(flow, "", "");
  c.tool_magn->Write(flow, "");
  flow.WriteLine(c.of_direfn);
  std::string text(size_t(flow.BytesWritten()), '\0');
  if (!text.empty() && (!flow.Seek(0) || !flow.Read(text.data(), int32_t(text.size())))) std::abort();
  return text + (c.embedded_background ? "B" : "-") + (c.wm_image ? "W" : "-");
}

// The open command's window: the progress box runs its job here; nothing else shows.
class cQuietWindow : public cSilentComposeWindow {
public:
  int32_t MessageBox(const rMessageBoxOptions& options) override {
    if (options.job) options.job->Start(false);
    return DLG_RESULT_OK;
  }
};

// What a failed open must leave: the entries with their kinds and boxes, the name, the mark
// and the scene settings.
std::string program_state() {
  std::string state;
  {
    std::lock_guard hold(gCaptureLock);
    for (const rCapEntry* e = gCapture->FirstEntry(); e; e = gCapture->NextEntry(e))
      state += std::to_string(e->kind) + " " + std::to_string(e->offs_x) + " " + std::to_string(e->bbox_r) + ";";
  }
  state += gCaptureFileName + (gCaptureModified ? " *" : " -");
  return state + settings_text(*gCaptureCommons);
}

void program_work() {
  std::lock_guard hold(gCaptureLock);
  gCapture->Clear();
  rCapEntry* line = gCapture->AppendEntry();
  line->kind = CAP_LINE;
  line->tool_line = rTLineAttr::Create();
  line->offs_x = 12;
  line->bbox_r = 40;
  gCaptureFileName = "/home/user/work.Screenshot";
  gCaptureModified = true;
  gCaptureCommons->composition->mg_margdx = 23;
}

// The bytes as a file through the open command.
void open_command(const uint8_t* data, size_t size) {
  static const std::string file = [] {
    zef_fuzz::start_with_test_fonts();
    capture_commons_unit_start();
    composer_model_start();
    return "/tmp/zef_fuzz_open_" + std::to_string(getpid()) + ".Screenshot";
  }();
  program_work();
  const std::string before = program_state();
  if (FILE* out = std::fopen(file.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return;
  }
  cQuietWindow window;
  const bool opened = OpenCompositionFile(window, file);
  std::remove(file.c_str());
  if (!opened && program_state() != before) std::abort();
  if (opened && (gCaptureFileName != file || gCaptureModified)) std::abort();
}

}  // namespace

using zef_fuzz::bare_in;
using zef_fuzz::cnUserFolder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  open_command(data, size);
  cCapture capture;
  capture.AppendEntry()->kind = CAP_NONE;
  auto commons = rCaptureCommons::Create();
  commons->of_direfn = std::string(cnUserFolder) + "before.png";
  commons->composition->mg_margdx = 17;
  commons->shadow_attr->shd_radix = 5;
  commons->tool_line->pen_width = 7;
  const std::string before = settings_text(*commons);
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!input.Open()) return 0;
  const rCompositionPlace place{.capture = &capture, .commons = commons.get(), .flow = &input, .complete_entries = true};

  const std::string_view head(reinterpret_cast<const char*>(data), std::min<size_t>(size, cnTextCompositionStart.size()));
  bool read = false;
  if (composition_starts_text_form(head)) {
    read = ReadTextComposition("", place);
  } else {
    auto job = make_worker<cLoadComposition>("", place);
    job->Start(false);
    if (job->State() != JOB_DONE && job->State() != JOB_FAILED) std::abort();
    read = job->State() == JOB_DONE;
  }
  if (!read) {
    if (capture.Count() != 1 || capture.FirstEntry()->kind != CAP_NONE) std::abort();
    if (settings_text(*commons) != before) std::abort();
    return 0;
  }
  if (!composition_entries_complete(capture)) std::abort();
  const rComposition& scene = *commons->composition;
  // No document folder: every image file name a document gives is dropped.
  if (!bare_in(commons->of_direfn, cnUserFolder) || !scene.bc_imgfnm.empty() || !scene.wm_imgfnm.empty()) std::abort();
  return 0;
}
