// What the designer prepares before its first window, in this order: the fourteen code-page
// encodings, the 22 digit pictures and the element model's two digit glyph sets ("i", then
// "n"), the pictures every window asks for by name, and the start page the empty canvas
// shows (four tiles, a link to the product's site, the background picture and the three
// tile shapes).
//
//   framework_startup();
//   designer_startup_prepare();
//   ... gDesignerStartTiles.open->onClick = ...   // the window binds the tiles
//   designer_startup_release();
//
// A picture the program does not carry, or one that does not decode, is left out: its name
// stays unregistered and whoever asks for it draws without it (a tile without its icon, a
// start page without its background). Everything here runs on the UI thread before the
// first window; the globals are read there afterwards.
#pragma once

#include <array>
#include <cstdint>

#include "controls/widgets/qln_start_entries.h"

class cBitmap;
class cPath;

// The name of the one running copy's lock (and of anything else it publishes beside it in
// the runtime folder).
inline constexpr const char* cnDesignerInstanceName = "Pictavon-Tools-Designer";

// The pictures registered after the digits, in their order.
inline constexpr int32_t cnDesignerEmbeddedNameCount = 72;
extern const char* const cnDesignerEmbeddedNames[cnDesignerEmbeddedNameCount];
// Then the pictures of the window's own image lists (the File tool bar's "New", the type
// tools of the New Type Tool menu and the text box page's tool bar), which the window
// carries besides the named ones.
inline constexpr int32_t cnDesignerImageListNameCount = 11;
extern const char* const cnDesignerImageListNames[cnDesignerImageListNameCount];
// Then the element tree's images, registered last: "tree_kind_N" for the entries of kind N
// (1 to 47), then "tree_list_C" for the display lists of id C ('5', '6', '7').
inline constexpr int32_t cnDesignerTreeImageNameCount = 50;
extern const char* const cnDesignerTreeImageNames[cnDesignerTreeImageNameCount];
// The menu image ids the window gives them: the kind's plus 400, the list id's plus 500.
inline constexpr int32_t cnTreeKindImage = 400;
inline constexpr int32_t cnTreeListImage = 500;

// The start page's four tiles, each 70 x 70, and the link, in the list's order; null only
// when memory was short. The tiles have no action until the main window binds them.
struct rDesignerStartTiles {
  rStartTile* newCallout;    // "New ~<b>Callout Tool~>" at (160, 90)
  rStartTile* newTypeTool;   // "New ~<b>Type Tool~>" at (230, 90)
  rStartTile* newMagnifier;  // "New ~<b>Magnifier~>" at (300, 90)
  rStartTile* open;          // "~<b>Open~>~)Tool" at (300, 160)
  rStartTile* site;          // the logo at (20, 262), 75 wide, opening cnProductSite
};

// The start page's tiles; null before the start-up and after the release.
extern cStartEntries* gDesignerStartEntries;
extern rDesignerStartTiles gDesignerStartTiles;
// "..\start_blue.png"; null when the program does not carry it.
extern cBitmap* gDesignerStartBackground;
// The tile's outline, face and highlight, which the start page draws behind a hovered or
// pressed tile. Null where a text did not parse.
extern std::array<cPath*, 3> gDesignerLogoPaths;
extern const char* const cnDesignerLogoPathTexts[3];

// Registers the encodings and the pictures the program carries, builds the digit glyph
// sets and makes the start page. A second call frees what the first made and makes it
// again. The count of cnDesignerEmbeddedNames registered (the image lists' come after
// them and are not counted).
int32_t designer_startup_prepare();
// Frees the start page and the glyph sets; the globals are null afterwards.
void designer_startup_release();
