#include "programs/Quellon-Pictavon/com_main_calls.h"

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"
#include "composer/model/com_composition_profiles.h"
#include "framework/raster/zef_bitmaps.h"
#include "online/send/form_send_ftp.h"
#include "tools/common/com_tool_profiles.h"

std::string capture_to_png_file(cBitmap* image, bool show) {
  rCaptureCommons* commons = gCaptureCommons;
  if (!image || !show || !commons) return {};
  rDestFN naming = commons->savebm;
  naming.of_format = OUTPUT_PNG;
  const std::string file = build_output_name(naming, true);
  if (!write_image_file(image, file, OUTPUT_PNG)) return {};
  if (naming.of_fnkind == FILE_NAME_INCR) ++naming.inc_count;
  // The naming keeps what building the name settled (the default folder) and the count.
  naming.of_format = commons->savebm.of_format;
  commons->savebm = naming;
  gLastImageFile = file;
  return file;
}

rCaptureCalls main_program_calls() {
  rCaptureCalls calls;
  calls.AddCapturedImage = [](cBitmap*& image, const rCapturePlacement&, bool, bool show, const std::string&) {
    capture_to_png_file(image, show);
    // Taken over: the routine's reference is done with.
    if (image) image->Release();
    image = nullptr;
  };
  calls.composer_open = [] { return false; };
  // The direct output's FTP upload: no composer window, so the windows take the taskbar,
  // and the send window offers "Skip".
  calls.send_by_ftp = [](const std::string& file, const std::string& name, cBitmap* image) {
    return send_by_ftp({.source_file = file, .output_name = name, .hide_application = true, .skip = true,
                        .bitmap = image});
  };
  // The composition and tool profiles are read at start, after the settings file, and
  // written at close.
  calls.load_profiles = [] {
    load_composition_profiles();
    tool_profiles_start();
  };
  calls.save_profiles = [] {
    save_composition_profiles();
    tool_profiles_close();
  };
  return calls;
}
