// Drawing new objects in the tool modes, adding an image at a point, the zoom band and
// the pan of the editing canvas.
#include "composer/canvas/com_capture_control.h"

bool TCaptureControl::DrawDown(const rCanvasPointer&) { return false; }

void TCaptureControl::DrawMove(const rCanvasPointer&) {}

void TCaptureControl::DrawUp(const rCanvasPointer&) {}

void TCaptureControl::DrawLost() {}
