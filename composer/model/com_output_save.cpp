/*
 * Writes an output image and records the result only once the write has succeeded. Saving as an
 * image builds on the plain copy, adding the last output name and the counter step.
 */
#include "composer/model/com_output_save.h"

#include <filesystem>
#include <system_error>

#include "capture/settings/com_capture_commons.h"
#include "capture/settings/com_dest_fn.h"

std::string gLastOutputName;

eOutputSave save_output_copy(cBitmap* image, const std::string& file, uint8_t format, const tImageFileWriter& writer,
                             int32_t* system_error) {
  // Cleared before the early return, so OUTPUT_NO_TARGET reports 0 and not a stale number.
  if (system_error) *system_error = 0;
  if (!image || file.empty()) return OUTPUT_NO_TARGET;
  if (!write_image_file(image, file, format, writer, system_error)) return OUTPUT_FAILED;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(file, error);
  // From the folder /home/ann, "out/../a.png" is recorded as "/home/ann/a.png"; if no absolute
  // path can be had, the name is kept as given.
  gLastImageFile = error ? file : full.lexically_normal().string();
  return OUTPUT_SAVED;
}

eOutputSave save_as_image(rCaptureCommons& commons, cBitmap* image, const tImageFileWriter& writer,
                          int32_t* system_error) {
  const eOutputSave saved = save_output_copy(image, commons.out_fname, commons.of_format, writer, system_error);
  if (saved != OUTPUT_SAVED) return saved;
  gLastOutputName = commons.out_fname;
  // Count 7 becomes 8, but out_fname still holds the name just written until the caller builds it
  // anew.
  if (commons.of_fnkind == FILE_NAME_INCR) ++commons.inc_count;
  return saved;
}
