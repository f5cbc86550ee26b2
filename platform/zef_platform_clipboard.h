// The system clipboard. Qt's clipboard belongs to the UI thread; on X11 the program owns
// the selection for as long as it runs (it stays in the tray), so what it copied stays
// there after the window that copied it has closed.
#pragma once

#include <string_view>

// Reads the BMP file and places its picture on the clipboard as an image. False, leaving
// the clipboard as it was, without an application object, off the UI thread, or when the
// file does not read as a BMP picture.
bool clipboard_set_image_file(std::string_view path);
// Places the text (bytes in the system code page) on the clipboard as plain text. False,
// leaving the clipboard as it was, for an empty text, without an application object or
// off the UI thread.
bool clipboard_set_text(std::string_view text);
