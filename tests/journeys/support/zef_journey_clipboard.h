// The clipboard as another program on the display reads it: a QClipboard of the test
// process, asked for a format by its MIME type. The test process makes its own Qt
// application object on first use (on the xcb platform).
#pragma once

#include <string>

namespace zef_journey {

// The bytes of the clipboard in the format ("image/png"); empty when it offers none.
std::string clipboard_data(const char* mime_type);
// The clipboard's text as UTF-8.
std::string clipboard_text();

}  // namespace zef_journey
