// The calls the tray program makes into the composer, the outputs, the help centre and the
// updates, as this build has them.
//
//   rCaptureCalls calls = main_program_calls();
//
// This build has no Image Composer window yet: a capture meant for it is written as a PNG
// file named by the image-file naming ("savebm") of the settings, as the direct output
// writes its image file. The composition profiles are read and written, the direct output
// uploads by FTP, and the update check, the help-centre check and the merge of help lists
// run; every other composer and help-centre call is left empty, which each caller takes as
// that call failing (no composer opens).
#pragma once

#include "capture/screen/com_capture_routine.h"

rCaptureCalls main_program_calls();

// The hand-off in place of the composer: writes the image as a PNG named by savebm (the
// naming's counter moves on after a written file) and answers the file, or "" when it was
// not written. A capture sent through the direct outputs (show off) is not written here:
// those write their own files.
std::string capture_to_png_file(cBitmap* image, bool show);
