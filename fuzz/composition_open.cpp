// Any bytes opened as a composition, routed as the open command routes a file: the text form
// by its first bytes, else the container's load job, both refusing a list whose entries lack
// their picture or record. Neither may crash, hang or leak; a failed read leaves the list and
// every setting a document carries (scene, tools, default shadow, output name, embedded
// pictures) exactly as they were; a read that succeeds holds complete entries and names no
// file beyond a bare name in the folders it may use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_composition.h"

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

}  // namespace

using zef_fuzz::bare_in;
using zef_fuzz::cnUserFolder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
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
