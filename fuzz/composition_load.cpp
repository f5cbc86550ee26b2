// Compositions come from anywhere: any bytes loaded as a ".Screenshot" document, by the load
// job run on the calling thread over a memory flow, must end the job done or failed without
// crashing, hanging or leaking. A failed load changes nothing; a done one names no file
// beyond a bare name in the folders it may use, and its gradients load no picture from disk.
// Seeds reach: cLoadComposition::Load cPNG_IDAT::DecodeRows
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "composer/model/com_capture.h"
#include "composer/model/com_composition_file.h"
#include "elements/model/com_gradient.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_composition.h"

using zef_fuzz::bare_in;
using zef_fuzz::cnUserFolder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (framework_startup(), true);
  (void)started;
  cCapture capture;
  capture.AppendEntry()->kind = CAP_LINE;
  auto commons = rCaptureCommons::Create();
  commons->of_direfn = std::string(cnUserFolder) + "before.png";
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!input.Open()) return 0;
  // No document folder: every image file name a document gives is dropped.
  auto job = make_worker<cLoadComposition>(
      "", rCompositionPlace{.capture = &capture, .commons = commons.get(), .flow = &input});
  job->Start(false);
  if (job->State() == JOB_FAILED) {
    if (capture.Count() != 1 || capture.FirstEntry()->kind != CAP_LINE) std::abort();
    if (commons->of_direfn != std::string(cnUserFolder) + "before.png") std::abort();
    return 0;
  }
  if (job->State() != JOB_DONE) std::abort();
  const rComposition& scene = *commons->composition;
  if (!bare_in(commons->of_direfn, cnUserFolder) || !scene.bc_imgfnm.empty() || !scene.wm_imgfnm.empty()) std::abort();
  for (const auto* gradient : {scene.bc_bckgrd.get(), scene.bo_grad.get(), scene.wm_fgrad.get(), scene.rs_brdgrd.get()})
    if (gradient && gradient->file_loading) std::abort();
  return 0;
}
