#include "controls/widgets/qln_start_entries.h"

#include <algorithm>
#include <new>

#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/paint/zef_renderer_files.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/vector/zef_svg.h"

cStartEntries::cStartEntries() : cObjectArray(static_cast<int32_t>(sizeof(rStartTile)), 5, ARRAY_NEXT) {}

cStartEntries::~cStartEntries() {
  Clear();
  for (cGradient*& gradient : mGradients) {
    delete gradient;
    gradient = nullptr;
  }
}

void cStartEntries::FinalizeItems(void* first, int32_t count) {
  auto* tile = static_cast<rStartTile*>(first);
  for (int32_t i = 0; i < count && tile; ++i, tile = tile->next) {
    if (hovered == tile) hovered = nullptr;
    if (pressed == tile) pressed = nullptr;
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
  tile->svg = svg_load_file(svg_file).release();
  return tile;
}

void cStartEntries::SetLogoPaths(const cPath& path1, const cPath& path2, const cPath& path3) {
  mBoxes = {path1.Bounds(), path2.Bounds(), path3.Bounds()};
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
  const double g = h / rows * icon_rows;  // the icon's share of the height
  tile->marginX = w / 12;
  tile->marginY = h / 8;
  tile->iconRect = {h / 8, w / 12, w - 2 * (h / 8), g - 2 * (w / 12)};
  tile->captionRect = {h / 8, g, w - 2 * (h / 8), h - g - w / 12};
  tile->laidOut = true;
  return true;
}

void cStartEntries::SetGradient(int index, cGradient* gradient) {
  cGradient*& slot = mGradients.at(static_cast<size_t>(index));
  if (slot != gradient) delete slot;
  slot = gradient;
}

rMainStartTiles start_entries_add_main(cStartEntries& entries) {
  auto add = [&entries](std::string_view caption, double x, double y, std::string_view icon) {
    return entries.AddEntry(caption, {}, icon, x, y, 80, 80, nullptr);
  };
  rMainStartTiles tiles{};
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
