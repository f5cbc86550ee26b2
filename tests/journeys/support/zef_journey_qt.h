// The test process's own Qt application on the display (xcb), made on first use: another
// program's view of what the desktop offers every Qt program, its clipboard and its default
// face.
#pragma once

#include <cstdint>
#include <string>

namespace zef_journey {

// Makes the application object once for the whole test process (Qt keeps references to it).
void journey_qt_application();
// How wide the default face of Qt programs draws a UTF-8 text on this display, in pixels
// (its advance): what a caption in a program's window that sets no face of its own takes.
int32_t default_face_width(const std::string& text);

}  // namespace zef_journey
