// The setup window's pictures as the setup program carries them: the banner's background,
// background graphic and both logos ("..\page-back-qln.jpg", "..\zrback.svg",
// "..\qln-beta.svg", "..\zr-logo-co+slog.svg") and the progress card's picture
// ("..\tran_inst.png"), drawn under resources/setup/ and compiled in.
#pragma once

// Registers each picture as an embedded file under its name (resource_add), so the scenes
// load them by name before anything on disk. False when one could not be registered; a
// name registered before keeps its first data.
bool setup_pictures_register();
