// The double-click and the right button of the editing canvas.
#include "composer/canvas/com_capture_control.h"

void TCaptureControl::LeftDoubleClick(const rCanvasPointer&) {}

void TCaptureControl::RightDown(const rCanvasPointer&) {}

void TCaptureControl::RightUp(const rCanvasPointer&) {}
