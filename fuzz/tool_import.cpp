// A tool file dropped from the library is outside input: any bytes, written as a tool file
// of the kind the first byte picks, are imported onto a scratch composition. The import
// must end without crashing or hanging; it adds an entry only when the entry's boxes are
// finite and lie inside the scene limit (else it fails, as "Import Failure" says), adds
// nothing when it fails, and a loaded tool's gradients take their pictures from its own file
// only, never from a file the document names.
// Seeds reach: cViewCallout::Layout cViewText::Layout
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "composer/canvas/com_canvas_modes.h"
#include "composer/canvas/com_tool_import.h"
#include "composer/model/com_capture.h"
#include "composer/scenes/com_placement.h"
#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_gradient.h"
#include "elements/model/com_gradient.h"
#include "elements/model/com_skins.h"
#include "framework/zef_base_startup.h"
#include "fuzz/fuzz_startup.h"
#include "fuzz/fuzz_temporary.h"

namespace {

bool inside_limit(double value) { return std::isfinite(value) && std::fabs(value) <= cnPlacementLimit; }

void check_gradients(const cDrawEntries* list, int32_t depth) {
  if (!list || depth > 64) return;
  for (rDrawEntry* entry = list->FirstEntry(); entry; entry = entry->Next()) {
    if (const auto* element = dynamic_cast<const rObjGradient*>(entry->Element()))
      if (element->gradient && element->gradient->file_loading) std::abort();
    check_gradients(entry->Group(), depth + 1);
  }
}

void check_entry(const rCapEntry& e) {
  for (double v : {e.lnfr_x, e.lnfr_y, e.lnto_x, e.lnto_y})
    if (!inside_limit(v)) std::abort();
  if (e.kind == CAP_TOOL_LINE) return;
  for (double v : {e.offs_x, e.offs_y, e.offs_x + e.dims_dx, e.offs_y + e.dims_dy, e.bbox_l, e.bbox_t, e.bbox_r,
                   e.bbox_b, e.rbox_l, e.rbox_t, e.rbox_r, e.rbox_b})
    if (!inside_limit(v)) std::abort();
  if (!(e.dims_dx > 0) || !(e.dims_dy > 0) || !capture_entry_placeable(e)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zef_fuzz::start_with_test_fonts();
  static const std::string folder = zef_fuzz::temporary_folder("tool_import_fuzz_");
  if (size == 0) return 0;
  const int32_t kind = 1 + data[0] % cnCanvasToolCount;
  const std::string file = folder + "item" + canvas_tool_extension(gCanvasTools[kind - 1]);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  cCapture capture;
  // Large files would load behind the box: here they load inline all the same.
  const rToolImport import{.file = file, .x = 250, .y = 190, .number = 1};
  const rToolImportResult done = tool_import_dropped(capture, import);
  switch (done.result) {
    case TOOL_IMPORT_IGNORED:
      if (size - 1 != 0 || capture.Count() != 0) std::abort();
      break;
    case TOOL_IMPORT_FAILED:
    case TOOL_IMPORT_CANCELLED:
      if (capture.Count() != 0) std::abort();
      break;
    case TOOL_IMPORT_ADDED:
      if (capture.Count() != 1 || !done.entry || !done.entry->tool_root || !done.entry->tool_view) std::abort();
      check_entry(*done.entry);
      check_gradients(done.entry->tool_root->FirstList(), 0);
      break;
  }
  {
    std::lock_guard hold(gCaptureLock);
    capture.Clear();
  }
  std::remove(file.c_str());
  return 0;
}
