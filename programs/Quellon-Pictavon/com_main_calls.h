// The calls the tray program makes into the composer, the outputs, the help centre and the
// updates, as this build has them.
//
//   rCaptureCalls calls = main_program_calls();
//
// The composer takes the captures into the composition and opens its window on request; the
// composition profiles are read and written, the direct output uploads by FTP, and the
// update check, the help-centre check and the merge of help lists run; every other
// help-centre call is left empty, which each caller takes as that call failing.
#pragma once

#include "capture/screen/com_capture_routine.h"

rCaptureCalls main_program_calls();

class TForm1;

// The tray window's commands the composer's menus run (captures, About, the licence, Exit,
// "Start with Windows", the capture-key options); null disconnects them.
void main_tray_connect(TForm1* form);
