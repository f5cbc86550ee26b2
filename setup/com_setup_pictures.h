// The setup window's pictures as the setup program carries them: the banner's background,
// background graphic and both logos ("..\page-back-qln.jpg", "..\zrback.svg",
// "..\qln-beta.svg", "..\zr-logo-co+slog.svg") and the progress card's picture
// ("..\tran_inst.png"), drawn under resources/setup/ and compiled in.
#pragma once

#include <cstdint>

class QFont;

// The colours both setup windows (the setup program's and the uninstaller's) are painted
// in, ARGB: the window, and its bottom bar.
inline constexpr uint32_t cnSetupWindowColor = 0xFFD7D7D7u;  // rgb(215, 215, 215)
inline constexpr uint32_t cnSetupBarColor = 0xFFB5CCDEu;     // rgb(181, 204, 222)

// "Arial" at a size in pixels, as both windows set their labels.
QFont setup_arial_pixels(int32_t pixels, bool bold = false);

// Registers each picture as an embedded file under its name (resource_add), so the scenes
// load them by name before anything on disk. False when one could not be registered; a
// name registered before keeps its first data.
bool setup_pictures_register();
