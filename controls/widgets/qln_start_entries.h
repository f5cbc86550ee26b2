// The tiles of a start page (the composer's canvas without a composition, the designer's
// without a document): the tile list with the logo's measurements and the gradients the
// canvas paints them with, and the one painter both pages draw them with. A program fills
// the list once at start; its canvas draws the tiles (start_tiles_paint), follows the
// pointer over them (start_tile_at) and runs the clicked tile's action.
//
//   cStartEntries entries;
//   rMainStartTiles tiles = start_entries_add_main(entries);
//   start_tiles_paint(rs, entries, font, {.logo = paths, .centre_width = 500, .centre_below = 380});
//   entries.hovered = start_tile_at(entries, x, y);   // in the drawing's device pixels
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "controls/jobs/qln_notify.h"
#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_text.h"

class cBitmap;
class cComplexText;
class cFontWinTT;
class cRendererSurface;
class cGradient;
class cHitTest;
class cImageSVG;
class cPath;

enum : uint8_t {
  START_TILE_BITMAP = 1,  // an icon from a picture file
  START_TILE_SVG = 2,     // a vector icon (tools designer)
};

// A rectangle by its corner and size.
struct rStartRect {
  double left;
  double top;
  double width;
  double height;
};

struct rStartTile {
  rStartTile* next;
  double x, y, width, height;  // on the canvas; the canvas moves x when it centres a row
  uint8_t kind;                // START_TILE_*
  uint8_t variant;             // 2 for bitmap tiles, 1 for vector tiles
  cHitTest* hitTest;           // made by the canvas; owned
  cComplexText* captionLayout; // made by the canvas; owned
  rItemText caption;           // ZodiZero mark-up
  rItemText hint;
  rItemText third;             // a vector tile's second text
  tNotifyEvent* onClick;       // owned; null for none
  rItemText target;            // what a tile without onClick opens: a web or mail address, a file or a program
  bool laidOut;                // set by LayoutTile
  bool disabled;               // drawn faint, never hovered or clicked (a part not built)
  double marginX, marginY;
  rStartRect iconRect;
  rStartRect captionRect;
  cBitmap* bitmap;  // kind 1: the icon (one reference held), null when it could not be loaded
  cImageSVG* svg;   // kind 2: the icon, owned, null when it could not be loaded
};

class cStartEntries : public cObjectArray {
public:
  static constexpr int kGradients = 6;

  cStartEntries();
  // Finalizes every tile, then frees the gradients.
  ~cStartEntries() override;

  rStartTile* Tile(int32_t index) const { return static_cast<rStartTile*>(Item(index)); }
  rStartTile* FirstTile() const { return static_cast<rStartTile*>(First()); }

  // Appends a bitmap tile; the icon is loaded at once (embedded files first, then disk) and
  // may be missing: the tile is added all the same. Null only when memory is short.
  rStartTile* AddEntry(std::string_view caption, std::string_view hint, std::string_view icon_file, double x,
                       double y, double width, double height, tNotifyEvent on_click);
  // Appends a vector tile without caption or action: first text as its hint, second as its
  // third text, the icon read as SVG (and may be missing).
  rStartTile* AddSvgEntry(std::string_view first_text, std::string_view svg_file, std::string_view second_text,
                          double x, double y, double width, double height);

  // Sets the target a tile without a click handler opens; false (unchanged) when memory is short.
  bool SetTarget(rStartTile* tile, std::string_view target);

  // Measures the logo from the boxes of its three paths.
  void SetLogoPaths(const cPath& path1, const cPath& path2, const cPath& path3);
  bool LogoMeasured() const { return mLogoMeasured; }
  double LogoLeft() const { return mLogoLeft; }
  double LogoTop() const { return mLogoTop; }
  const rRectD& LogoPathBox(int index) const { return mBoxes.at(static_cast<size_t>(index)); }  // 0..2
  const rRectD& LogoBox() const { return mLogoBox; }

  // Computes the tile's margins, icon and caption rectangles for a tile split into rows, of
  // which the top icon_rows hold the icon, and marks it laid out. False (tile unchanged)
  // for a null tile or rows not above 0.
  bool LayoutTile(rStartTile* tile, int32_t rows, int32_t icon_rows);

  // Gradients 0..5, made by the canvas on first use; the list owns what it is given.
  cGradient* Gradient(int index) const { return mGradients.at(static_cast<size_t>(index)); }
  void SetGradient(int index, cGradient* gradient);

  rStartTile* hovered = nullptr;  // kept by the canvas
  rStartTile* pressed = nullptr;
  // The tile the keyboard is on while the canvas has the focus (start_tile_step): drawn lit as
  // a hovered one, with the focus frame round it; Return or Space runs it.
  rStartTile* keyed = nullptr;

protected:
  void FinalizeItems(void* first, int32_t count) override;
  // Tiles own their objects; a copy would share them.
  bool CopyItems(const void*, void*, int32_t) override { return false; }

private:
  rStartTile* NewTile(uint8_t kind, std::string_view caption, std::string_view hint, std::string_view third,
                      double x, double y, double width, double height);

  bool mLogoMeasured = false;
  double mLogoLeft = 0;
  double mLogoTop = 0;
  std::array<rRectD, 3> mBoxes{};
  rRectD mLogoBox{};
  std::array<cGradient*, kGradients> mGradients{};
};

// The tiles the main program adds at start, one reference per action: the canvas tells the
// clicked tile by these. A member is null only when memory was short.
struct rMainStartTiles {
  rStartTile* captureWindow;
  rStartTile* captureObject;
  rStartTile* captureTransparent;
  rStartTile* captureDesktop;
  rStartTile* captureAllDesktops;
  rStartTile* addImage;
  rStartTile* toolsDesigner;
  rStartTile* captureKey;
  rStartTile* onCapture;
};

// The top of the main program's tiles on the empty 500 x 380 scene: two rows of 80 from
// here down. The empty composition's panel keeps its logo and text above it.
constexpr double cnMainStartTilesTop = 190;

// Adds the main program's nine tiles, in their order, with their icons from the embedded
// files; no hints and no actions.
rMainStartTiles start_entries_add_main(cStartEntries& entries);

// What tells one start page's tiles from another's.
struct rStartPaintOptions {
  // The tile's outline, face and highlight, drawn behind a hovered or pressed tile with the
  // list's gradients (a null path is left out).
  std::array<const cPath*, 3> logo{};
  // LayoutTile's split of a tile: its rows, and those the icon takes from the top.
  int32_t rows = 6;
  int32_t icon_rows = 3;
  // Above 0: each row of tiles is centred on a page this wide, rows found from the bottom
  // up below centre_below.
  double centre_width = 0;
  double centre_below = 0;
  // The captions' face "Arial", plain, at this height in pixels, or in points when
  // caption_points is above 0.
  double caption_height = 10;
  double caption_points = 0;
  // The caption is drawn the tile's horizontal margin higher than its box.
  bool caption_lifted = false;
  // Logo links (vector tiles) are drawn too, with a green glow while hovered and a red one
  // while pressed.
  bool links = false;
  // Counts the captions laid out (once a tile).
  int32_t* layouts = nullptr;
};

// Whether the tile does something when run: not disabled, with a click handler or a target.
bool start_tile_acts(const rStartTile& tile);
// The tile Tab (forward) or Shift+Tab goes to from `from`: the next or previous one in the
// list's order that acts; from null, the first or the last that acts. Null past the end,
// where the focus leaves the page.
rStartTile* start_tile_step(const cStartEntries& tiles, const rStartTile* from, bool forward);

// Gives every tile an empty hit test of its own: a tile not drawn since cannot be hovered.
void start_tiles_fresh_hits(cStartEntries& tiles);
// The first tile, not disabled, whose last drawing covers the point (the drawing's device
// pixels); null for none.
rStartTile* start_tile_at(const cStartEntries& tiles, double x, double y);
// Draws the tiles of the list with the font given (its face, style and height are changed)
// and records each into its fresh hit test: an invisible rectangle, behind a hovered or
// pressed tile the logo's three paths, its icon in a square centred in the icon box, its
// caption laid out once to the caption box and scaled down when wider. The keyed tile is lit
// as a hovered one and framed. A disabled tile is drawn faint. The logo is measured from the options' paths on the first call.
void start_tiles_paint(cRendererSurface& rs, cStartEntries& tiles, cFontWinTT& font, const rStartPaintOptions& options);
