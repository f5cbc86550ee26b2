// The write step of the composer's outputs: the output image stored under the "Save As
// Image" name (or as the local copy of a send) without ever destroying an earlier file.
//
//   if (save_as_image(*gCaptureCommons, image) != OUTPUT_SAVED)
//     ...  // "Can't Save": the earlier file stands, nothing else changed
//
// The image goes to a temporary file in the target's folder that is renamed over the target
// only once complete (write_image_file), so a failure at any point keeps the old file and
// leaves no temporary file. Only a success changes the process's record of the last output
// and counts an incremental naming up. The writer is injectable so that tests can fail the
// write anywhere. UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "capture/screen/com_capture_routine.h"

class cBitmap;
struct rCaptureCommons;

// The name the last "Save As Image" or "Send To" copy was stored under (as the naming built
// it); the file itself is gLastImageFile, with its full name. Empty until one was saved.
extern std::string gLastOutputName;

enum eOutputSave : uint8_t {
  OUTPUT_SAVED = 0,   // written; the last output recorded
  OUTPUT_NO_TARGET,   // no image or no name: nothing was tried
  OUTPUT_FAILED,      // the folder, the codec or the file failed: the old file stands
};

// Writes the image as format under file through the writer (empty: the format's codec);
// on success gLastImageFile becomes the file's full name. Nothing else changes. A failure
// leaves the system's error number in system_error when given (write_image_file).
eOutputSave save_output_copy(cBitmap* image, const std::string& file, uint8_t format,
                             const tImageFileWriter& writer = {}, int32_t* system_error = nullptr);

// "Save As Image": the image under commons.out_fname as commons.of_format. On success the
// last saved image is the file's full name, out_fname the last output name, and an
// incremental naming (of_fnkind INCR) counts inc_count up by one; on failure all of them
// stay as they were.
eOutputSave save_as_image(rCaptureCommons& commons, cBitmap* image, const tImageFileWriter& writer = {},
                          int32_t* system_error = nullptr);
