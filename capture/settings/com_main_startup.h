// What the main program prepares before its first window: the code-page encodings, the
// embedded files, the logo, the start-screen tiles and the logo frame's three outlines.
// The main block calls main_startup_prepare once after the framework's start-up; the
// composer's empty canvas reads the globals; main_startup_release frees them at exit.
//
//   framework_startup();
//   main_startup_prepare();
//   ... if (gStartTiles.captureWindow == clicked) ...
//   main_startup_release();
#pragma once

#include <array>

#include "controls/widgets/qln_start_entries.h"

class cImageSVG;
class cPath;

// The program's logo "..\logo-pictavon.svg"; null when it could not be loaded (every user
// draws without it then).
extern cImageSVG* gLogoImage;
// The nine start tiles, in their order; null before the start-up and after the release.
extern cStartEntries* gStartEntries;
// Each tile on its own: the canvas tells the clicked tile by these.
extern rMainStartTiles gStartTiles;
// The logo frame: the outer rounded square, the same square inset, and the inset square's
// part below a curve. Null where a text did not parse.
extern std::array<cPath*, 3> gLogoPaths;
// The path texts of the three outlines (absolute M, L and C).
extern const char* const cnLogoPathTexts[3];

// Registers the fourteen code-page encodings and the embedded files, loads the logo, adds
// the nine tiles (their icons from the embedded files) and parses the logo paths. What is
// missing stays null: a logo that does not load leaves gLogoImage null, and the tiles are
// made all the same. A second call frees what the first made and makes it again.
void main_startup_prepare();
// Frees the tiles, the logo paths and the logo; the globals are null afterwards.
void main_startup_release();
