/*
 * Keeps a linked list of start-page tiles, which own their icons, texts, handlers and hit tests,
 * and paints them. Tiles are appended through NewTile and taken apart in FinalizeItems, which also
 * copes with half-built ones. start_tiles_paint renews the hit tests, measures the logo, centres
 * the rows, lays out each bitmap tile and draws it while recording its area. start_tile_at reads
 * those areas, so it answers for the last painting only. The list's hovered, pressed and keyed
 * pointers choose a tile's look, and start_tile_step moves the keyboard among the tiles that act.
 */
#include "controls/widgets/qln_start_entries.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/paint/zef_bitmap_filters.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/richtext/zef_complex_text_boxes.h"
#include "framework/vector/zef_svg.h"

cStartEntries::cStartEntries() : cObjectArray(static_cast<int32_t>(sizeof(rStartTile)), 5, ARRAY_NEXT) {}

// Clear has to run in this destructor: once the base destructor starts, a virtual call no longer
// reaches this class's FinalizeItems, and what the tiles own would stay allocated.
cStartEntries::~cStartEntries() {
  Clear();
  for (cGradient*& gradient : mGradients) {
    delete gradient;
    gradient = nullptr;
  }
}

// Walks count tiles by their next links and stops early at a null link. The list's three state
// pointers are dropped when they name a dying tile, so that they do not dangle afterwards.
void cStartEntries::FinalizeItems(void* first, int32_t count) {
  auto* tile = static_cast<rStartTile*>(first);
  for (int32_t i = 0; i < count && tile; ++i, tile = tile->next) {
    if (hovered == tile) hovered = nullptr;
    if (pressed == tile) pressed = nullptr;
    if (keyed == tile) keyed = nullptr;
    delete tile->hitTest;
    tile->hitTest = nullptr;
    delete tile->captionLayout;
    tile->captionLayout = nullptr;
    item_text_free(tile->caption);
    item_text_free(tile->hint);
    item_text_free(tile->third);
    item_text_free(tile->target);
    delete tile->onClick;
    tile->onClick = nullptr;
    if (tile->bitmap) tile->bitmap->Release();
    tile->bitmap = nullptr;
    delete tile->svg;
    tile->svg = nullptr;
  }
}

// Sets only what both kinds share. The other pointers (hitTest, captionLayout, onClick, bitmap,
// svg) must be null as Append delivers them, because FinalizeItems deletes whatever it finds
// there, even when a text copy fails here and the tile goes at once.
rStartTile* cStartEntries::NewTile(uint8_t kind, std::string_view caption, std::string_view hint,
                                   std::string_view third, double x, double y, double width, double height) {
  auto* tile = static_cast<rStartTile*>(Append(1));
  if (!tile) return nullptr;
  tile->x = x;
  tile->y = y;
  tile->width = width;
  tile->height = height;
  tile->kind = kind;
  tile->variant = kind == START_TILE_BITMAP ? 2 : 1;
  if (!item_text_set(tile->caption, caption) || !item_text_set(tile->hint, hint) ||
      !item_text_set(tile->third, third)) {
    DeleteLast(1);  // the finalizer frees the texts already copied
    return nullptr;
  }
  return tile;
}

bool cStartEntries::SetTarget(rStartTile* tile, std::string_view target) {
  return tile && item_text_set(tile->target, target);
}

rStartTile* cStartEntries::AddEntry(std::string_view caption, std::string_view hint, std::string_view icon_file,
                                    double x, double y, double width, double height, tNotifyEvent on_click) {
  rStartTile* tile = NewTile(START_TILE_BITMAP, caption, hint, {}, x, y, width, height);
  if (!tile) return nullptr;
  // An empty handler leaves onClick null. When the copy cannot be allocated the whole tile is
  // removed again, so a caller does not get a tile that has lost its action.
  if (on_click) {
    tile->onClick = new (std::nothrow) tNotifyEvent(std::move(on_click));
    if (!tile->onClick) {
      DeleteLast(1);
      return nullptr;
    }
  }
  tile->bitmap = bitmap_load_file(icon_file).release();  // null when it cannot be loaded
  return tile;
}

rStartTile* cStartEntries::AddSvgEntry(std::string_view first_text, std::string_view svg_file,
                                       std::string_view second_text, double x, double y, double width,
                                       double height) {
  rStartTile* tile = NewTile(START_TILE_SVG, {}, first_text, second_text, x, y, width, height);
  if (!tile) return nullptr;
  // A picture that cannot be read leaves svg null and the tile in the list; paint_link then
  // neither draws nor records it.
  tile->svg = svg_load_file(svg_file).release();
  return tile;
}

void cStartEntries::SetLogoPaths(const cPath& path1, const cPath& path2, const cPath& path3) {
  mBoxes = {path1.Bounds(), path2.Bounds(), path3.Bounds()};
  // The minimum starts from the first box and not from 0, otherwise a logo lying wholly at
  // positive coordinates would be measured from the origin.
  mLogoLeft = mBoxes[0].x1;
  mLogoTop = mBoxes[0].y1;
  double width = 0, height = 0;
  for (const rRectD& box : mBoxes) {
    mLogoLeft = std::min(mLogoLeft, box.x1);
    mLogoTop = std::min(mLogoTop, box.y1);
    width = std::max(width, box.x2 - box.x1);
    height = std::max(height, box.y2 - box.y1);
  }
  mLogoBox = {mLogoTop, mLogoLeft, mLogoLeft + width, mLogoTop + height};
  mLogoMeasured = true;
}

bool cStartEntries::LayoutTile(rStartTile* tile, int32_t rows, int32_t icon_rows) {
  if (!tile || rows <= 0) return false;
  const double w = tile->width;
  const double h = tile->height;
  // With an 80 x 80 tile, 6 rows and 3 icon rows, g is 40. The icon box is then left 10, top 6.67,
  // 60 wide and 26.67 high, and the caption box left 10, top 40, 60 wide and 33.33 high. The side
  // insets come from the height and the upper and lower ones from the width.
  const double g = h / rows * icon_rows;  // the icon's share of the height
  tile->marginX = w / 12;
  tile->marginY = h / 8;
  tile->iconRect = {h / 8, w / 12, w - 2 * (h / 8), g - 2 * (w / 12)};
  tile->captionRect = {h / 8, g, w - 2 * (h / 8), h - g - w / 12};
  tile->laidOut = true;
  return true;
}

void cStartEntries::SetGradient(int index, cGradient* gradient) {
  // An index outside 0 to 5 throws here, before anything is freed. The comparison below keeps a
  // gradient alive when it is set again into its own slot; null empties the slot.
  cGradient*& slot = mGradients.at(static_cast<size_t>(index));
  if (slot != gradient) delete slot;
  slot = gradient;
}

rMainStartTiles start_entries_add_main(cStartEntries& entries) {
  auto add = [&entries](std::string_view caption, double x, double y, std::string_view icon) {
    return entries.AddEntry(caption, {}, icon, x, y, 80, 80, nullptr);
  };
  rMainStartTiles tiles{};
  // Five tiles stand at y 190 from x 40 to 440, and four at y 270 from x 120 to 440. They get
  // neither handler nor target, so start_tile_acts is false for them as added.
  const double top = cnMainStartTilesTop, bottom = cnMainStartTilesTop + 80;
  tiles.captureWindow = add("Capture ~<b>Window~>", 40, top, "..\\capt_window.png");
  tiles.captureObject = add("Capture ~<b>Object~>", 120, top, "..\\capt_object.png");
  tiles.captureTransparent = add("Capture ~<b>Transparent Window~>", 200, top, "..\\capt_transp.png");
  tiles.captureDesktop = add("Capture ~<b>Current Desktop~>", 280, top, "..\\capt_dcurr.png");
  tiles.captureAllDesktops = add("Capture ~<b>All Desktops~>", 360, top, "..\\capt_dall.png");
  tiles.addImage = add("~<b>Add Image~>", 120, bottom, "..\\tool_image.png");
  tiles.toolsDesigner = add("Pictavon ~<b>Tools Designer~>", 200, bottom, "..\\btn_toolsedit.png");
  tiles.captureKey = add("Configure ~<b>Capture Key~>", 280, bottom, "..\\menu_hotkeys.png");
  tiles.onCapture = add("Configure ~<b>On Capture~>", 360, bottom, "..\\btn_oncapt.png");
  return tiles;
}

// ---- painting ----

namespace {

constexpr uint32_t cnStartHitInk = 0x01FFFFFFu;  // white at alpha 1: recorded, not seen
constexpr uint32_t cnStartKeyFrameInk = 0xFF1D4F9Eu;  // the keyed tile's frame: dark blue, 8:1 on white

// Gradients 0 to 2 for the hovered tile, 3 to 5 for the pressed, each from its first colour
// to its second, turned by the angle of its path.
constexpr uint32_t cnTileColours[cStartEntries::kGradients][2] = {
    {0xFFE6D6C1u, 0xFFE6D6C1u}, {0xFFEEEDE3u, 0xFFFCF9F3u}, {0xFFDCD6C1u, 0xFFF5EFE1u},
    {0xFF85A3A3u, 0xFF85A3A3u}, {0xFFD8E2E2u, 0xFFF1F4F8u}, {0xFF85A3A3u, 0xFFF1F4F8u}};
// Indexed by path alone, so the hovered and the pressed gradient of a path share one turn.
constexpr double cnTileTurns[3] = {270, 90, 90};

// Rows centred on the page, from the bottom row up.
void centre_rows(cStartEntries& tiles, double width, double below) {
  // Each pass takes the lowest row above bound and spreads its tiles side by side in list order.
  // On a page 500 wide with below at 380, the main tiles' row at y 270 (4 x 80) starts at x 90 and
  // the row at 190 (5 x 80) at x 50. Tiles belong to one row only when their y is exactly equal,
  // and a y of 0 or less is not moved.
  for (double bound = below;;) {
    double row_y = 0;
    for (rStartTile* t = tiles.FirstTile(); t; t = t->next)
      if (t->kind == START_TILE_BITMAP && t->y < bound && t->y > row_y) row_y = t->y;
    if (!(row_y > 0)) break;
    double sum = 0;
    for (rStartTile* t = tiles.FirstTile(); t; t = t->next)
      if (t->kind == START_TILE_BITMAP && t->y == row_y) sum += t->width;
    double x = (width - sum) / 2;
    for (rStartTile* t = tiles.FirstTile(); t; t = t->next)
      if (t->kind == START_TILE_BITMAP && t->y == row_y) t->x = x, x += t->width;
    // Going at least a pixel up makes bound shrink on every pass, which ends the loop: 380, 269,
    // 189, then no row is left.
    bound = std::trunc(row_y - 1);
  }
}

// The logo's paths behind the tile, stretched so that their union fills it.
void paint_tile_logo(cRendererSurface& rs, cStartEntries& tiles, const rStartTile& t, bool pressed,
                     const rStartPaintOptions& options) {
  const int32_t first = pressed ? 3 : 0;
  const rRectD& logo = tiles.LogoBox();
  const double lw = logo.x2 - logo.x1, lh = logo.y2 - logo.y1;
  // An empty logo box would divide by zero in the scale below.
  if (!(lw > 0) || !(lh > 0)) return;
  for (int32_t i = 0; i < 3; ++i) {
    const cPath* path = options.logo[size_t(i)];
    if (!path) continue;
    // Made on first use and handed to the list, so later paintings and other tiles reuse it. Slots
    // are first + i: pressed path 1 uses slot 4.
    if (!tiles.Gradient(first + i)) {
      auto* g = new cGradientLinearX(0, 100);
      g->SetFitTo(true);
      g->AddStopARGB(0, cnTileColours[first + i][0]);
      g->AddStopARGB(1, cnTileColours[first + i][1]);
      g->Rotate(cnTileTurns[i]);
      tiles.SetGradient(first + i, g);
    }
    const rRectD& box = tiles.LogoPathBox(i);
    const double ox = t.x + (box.x1 - logo.x1), oy = t.y + (box.y1 - logo.y1);
    // The three calls scale round (ox, oy), so that this corner of the path stays in place while
    // its size changes.
    rs.Translate(-ox, -oy);
    rs.Scale(t.width / lw, t.height / lh);
    rs.Translate(ox, oy);
    rs.SetFillGradient(tiles.Gradient(first + i));
    rs.DrawPathAt(const_cast<cPath*>(path), nullptr, ox, oy);
    rs.ResetFillGradient();
    // Without this reset the next path would be scaled on top of this one.
    rs.ResetTransformations(true);
  }
  rs.SetFillColor(cnStartHitInk);
}

void paint_tile_caption(cRendererSurface& rs, rStartTile& t, cFontWinTT& font, const rStartPaintOptions& options) {
  font.SetFaceName("Arial");
  font.SetStyle(0);
  if (options.caption_points > 0)
    font.SetSizePt(options.caption_points);
  else
    font.SetHeight(options.caption_height);
  rs.SetFont(&font);
  rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
  rs.SetTextColor(0xFF000000u);
  const rStartRect& box = t.captionRect;
  if (!t.captionLayout) {
    // Laid out once; a caption that cannot be is kept and not drawn.
    t.captionLayout = new cComplexText();
    // Counted before the attempt, so a caption that fails to lay out is counted too.
    if (options.layouts) ++*options.layouts;
    try {
      if (t.captionLayout->OpenText(std::string(t.caption.View())) &&
          t.captionLayout->Format(&rs, &font, ALIGN_CENTER, ALIGN_BOTTOM, 2, true))
        t.captionLayout->Layout(box.width);
    } catch (...) {
    }
  }
  // False for a caption whose text could not be opened or formatted. Its layout object stays set,
  // which keeps the attempt from being repeated at every painting.
  if (!t.captionLayout->HasLayout()) return;
  const double tx = t.x + box.left;
  const double ty = t.y + box.top - (options.caption_lifted ? t.marginX : 0);
  const double tw = t.captionLayout->Width();
  // Both axes shrink by the same factor to keep the letters' proportions: a caption 75 wide in a
  // box of 60 is drawn at 0.8, from the box's top left corner.
  if (tw > box.width && tw > 0) {
    rs.Translate(-tx, -ty);
    rs.Scale(box.width / tw, box.width / tw);
    rs.Translate(tx, ty);
  }
  t.captionLayout->Render(&rs, DRAW_PLAIN, tx, ty, nullptr);
  rs.ResetTransformations(true);
}

// A logo link: its picture's box recorded, the picture drawn, through a glow first while
// hovered (green) or pressed (red). Answers the picture's box (empty without a picture).
rRectD paint_link(cRendererSurface& rs, rStartTile& t, bool hovered, bool pressed) {
  rRectD box{};
  if (!t.svg) return box;
  rs.SVGBoundsSized(t.svg, box, t.width, t.height, t.x, t.y);
  rs.NoPen();
  rs.SetFillColor(cnStartHitInk);
  // The whole box is recorded, not the picture's outline, so the gaps inside a drawing also count
  // as the link. A box without area records nothing.
  if (box.x2 > box.x1 && box.y2 > box.y1) rs.RectangleXYWH(t.hitTest, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
  if (hovered || pressed) {
    // Pressed wins when the link is both pressed and hovered. The flag is captured by value, so
    // the effect does not depend on this function's locals.
    const bool red = pressed;
    rs.SetEffect(
        [red](cBitmap* bitmap, bool&) {
          bf_invert(bitmap, 0, nullptr);
          if (red)
            bf_keep_red(bitmap, 1, 0, nullptr);
          else
            bf_keep_green(bitmap, 1, 0, nullptr);
          bf_lightness(bitmap, 100, 0, nullptr);
          bf_gaussian_blur(bitmap, 2, 0, nullptr);
        },
        10);
    rs.DrawSVGSized(t.svg, nullptr, t.width, t.height, t.x, t.y);
    // Cleared before the second drawing, which puts the sharp picture over its own glow.
    rs.ClearEffect();
  }
  rs.DrawSVGSized(t.svg, nullptr, t.width, t.height, t.x, t.y);
  return box;
}

// The keyboard's frame round a tile's box: two pixels of the focus colour just outside it.
void paint_key_frame(cRendererSurface& rs, double x, double y, double width, double height) {
  if (width <= 0 || height <= 0) return;
  rs.SetLineColor(cnStartKeyFrameInk);
  rs.SetLineWidth(2);
  rs.NoFill();
  // The pen is centred on the rectangle's edge. For a tile at x 40, 80 wide, the edges lie at 39
  // and 121, so the strokes cover 38 to 40 and 120 to 122 and leave the tile itself free. No hit
  // test is passed: the frame is not part of the tile's area.
  rs.RectangleXYWH(nullptr, x - 1, y - 1, width + 2, height + 2);
  rs.NoPen();
}

}  // namespace

bool start_tile_acts(const rStartTile& tile) {
  // Both the pointer and the function behind it are checked, since an empty function must not be
  // called.
  return !tile.disabled && ((tile.onClick && *tile.onClick) || !tile.target.View().empty());
}

rStartTile* start_tile_step(const cStartEntries& tiles, const rStartTile* from, bool forward) {
  // The list links forward only: the previous one is the last that acts before `from`.
  rStartTile* found = nullptr;
  // With a null from, forward takes the first tile that acts. A from that is not in the list never
  // sets this, so forward then answers null, while backward answers the last tile that acts.
  bool passed = from == nullptr;
  for (rStartTile* tile = tiles.FirstTile(); tile; tile = tile->next) {
    if (tile == from) {
      // Going back ends here: found is the nearest acting tile before from, or null when there is
      // none. from itself need not act.
      if (!forward) return found;
      passed = true;
      continue;
    }
    if (!start_tile_acts(*tile)) continue;
    if (forward && passed) return tile;
    if (!forward) found = tile;
  }
  return forward ? nullptr : found;
}

void start_tiles_fresh_hits(cStartEntries& tiles) {
  for (rStartTile* tile = tiles.FirstTile(); tile; tile = tile->next) {
    if (tile->hitTest)
      tile->hitTest->Clear();
    else
      tile->hitTest = new cHitTest();
  }
}

rStartTile* start_tile_at(const cStartEntries& tiles, double x, double y) {
  // Where areas overlap, the tile earlier in the list wins, although later tiles are painted over
  // it.
  for (rStartTile* tile = tiles.FirstTile(); tile; tile = tile->next)
    if (!tile->disabled && tile->hitTest && tile->hitTest->HitAtF(x, y) != 0) return tile;
  return nullptr;
}

void start_tiles_paint(cRendererSurface& rs, cStartEntries& tiles, cFontWinTT& font, const rStartPaintOptions& options) {
  // Hit tests must exist before any drawing records into them. Measuring and centring also come
  // before the loop, so that each tile is recorded where it is finally drawn.
  start_tiles_fresh_hits(tiles);
  if (!tiles.LogoMeasured() && options.logo[0] && options.logo[1] && options.logo[2])
    tiles.SetLogoPaths(*options.logo[0], *options.logo[1], *options.logo[2]);
  if (options.centre_width > 0) centre_rows(tiles, options.centre_width, options.centre_below);
  rs.ResetStyles();
  for (rStartTile* t = tiles.FirstTile(); t; t = t->next) {
    // The keyed tile counts as hovered from here on, which gives it the same lit look; pressed
    // still takes precedence in the choice of colours.
    const bool pressed = t == tiles.pressed, keyed = t == tiles.keyed, hovered = t == tiles.hovered || keyed;
    if (t->kind == START_TILE_SVG) {
      // With links off, a vector tile keeps the empty hit test it was just given, so the pointer
      // cannot find it.
      if (options.links) {
        const rRectD box = paint_link(rs, *t, hovered, pressed);
        if (keyed) paint_key_frame(rs, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
      }
      continue;
    }
    if (t->kind != START_TILE_BITMAP) continue;
    // Runs until it succeeds once; after that, other row counts in the options no longer change
    // this tile.
    if (!t->laidOut) tiles.LayoutTile(t, options.rows, options.icon_rows);
    // A tile of a part the build lacks is drawn faint.
    rs.SetOpacity(t->disabled ? 0.35 : 1);
    rs.NoPen();
    // Set again for every tile, because the frame of a keyed tile before it leaves the fill
    // switched off.
    rs.SetFillColor(cnStartHitInk);
    rs.RectangleXYWH(t->hitTest, t->x, t->y, t->width, t->height);
    if ((pressed || hovered) && tiles.LogoMeasured()) paint_tile_logo(rs, tiles, *t, pressed, options);
    if (t->bitmap) {
      const rStartRect& icon = t->iconRect;
      // The icon is fitted to the shorter side and centred on the longer. In the 60 x 26.67 box of
      // an 80 x 80 tile it is 26.67 square and starts 26.67 from the tile's left edge.
      const double s = std::min(icon.width, icon.height);
      rs.SetImageFilter(IMAGE_FILTER_KAISER);
      rs.DrawBitmapXYWH(t->bitmap, t->x + icon.left + (icon.width - s) / 2, t->y + icon.top + (icon.height - s) / 2,
                        s, s, false, nullptr);
    }
    paint_tile_caption(rs, *t, font, options);
    if (keyed) paint_key_frame(rs, t->x, t->y, t->width, t->height);
  }
  // A disabled last tile would otherwise leave the renderer faint for whatever is drawn next.
  rs.SetOpacity(1);
}
