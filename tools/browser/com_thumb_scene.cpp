/*
 * Paints the browser's picture and fills the image caches of its items on the way. Render takes
 * its own reference to the browser and calls thumb_draw, which holds the browser lock over the
 * grid and the scroll bar. The grid loads a missing thumbnail, renders a missing cell through
 * draw_cell and thumb_draw_box, then copies the cell into place. Thumbnails and cells belong to
 * the items, so the grid must run under that lock.
 */
#include "tools/browser/com_thumb_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "capture/screen/com_x11_grab.h"
#include "controls/scenes/qln_bitmap.h"
#include "controls/scenes/qln_commons_ui.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_renderer_attached.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "platform/zef_platform_qt.h"
#include "tools/browser/com_thumb_browser.h"
#include "tools/browser/com_thumb_header.h"

namespace {

constexpr int32_t cnPaintedThumbSide = 160;

// fetch_add answers the count before the addition, so the + 1 gives the bitmap the counter's new
// value: from 41 it becomes 42.
void stamp(cBitmap& bitmap) { bitmap.SetSerial(gCaptureSerial.fetch_add(1) + 1); }

// The file name's characters laid out with the context's font (its face serving every
// script): whole when they fit the room, else the longest beginning that fits with "..."
// (no blank before the dots), as thumb_caption_fitted cuts 8-bit captions. False when they
// cannot be laid out.
bool caption_shaped_fitted(cRendererSurface& rs, std::string_view name, double room, cFont& font,
                           cScriptText& shaped) {
  // Cuts by code points rather than bytes, so a cut cannot land inside a multi-byte character.
  const QList<uint> points = qstring_from_file_name(name).toUcs4();
  const std::u32string text(points.begin(), points.end());
  script_fallback_face_prepare(font);
  // Measuring has a side effect: shaped keeps the text measured last. The final call must
  // therefore be made with the text that is to be drawn. -1 stands for a text that cannot be laid
  // out.
  const auto width_of = [&](const std::u32string& shown) {
    if (!script_text_set_points(shaped, shown) || !shaped.Layout(&font)) return -1.0;
    rRectD box{};
    rs.ScriptTextExtent(&shaped, box);
    return box.x2 - box.x1;
  };
  const double whole = width_of(text);
  if (whole < 0) return false;
  if (whole <= room) return true;
  size_t low = 0, high = text.size();
  while (low < high) {
    // Rounds up so that low = mid makes progress: with low 4 and high 5 it tries 5, where rounding
    // down would try 4 for ever.
    const size_t mid = (low + high + 1) / 2;
    const double cut = width_of(text.substr(0, mid) + U"...");
    // A beginning that cannot be laid out counts as too wide, and the search goes on with shorter
    // ones.
    if (cut >= 0 && cut <= room)
      low = mid;
    else
      high = mid - 1;
  }
  while (low > 0 && text[low - 1] == U' ') --low;
  // Lays the chosen text out once more, as the last probe may have been a longer one that did not
  // fit. With low at 0 only the dots remain, even if they exceed the room.
  return width_of(text.substr(0, low) + U"...") >= 0;
}

// The picture of a kind-5 item: the view's painter on a transparent bitmap.
cBitmap* painted_thumbnail(const rThumbItem& item) {
  if (!item.view || !item.view->painter) return nullptr;
  tThumbBitmap bitmap(new cBitmap(cnPaintedThumbSide, cnPaintedThumbSide, bmf_32BGRA));
  if (!bitmap->Allocate(cnPaintedThumbSide, cnPaintedThumbSide)) return nullptr;
  bool drawn = false;
  {
    // The renderer lives in a block of its own, so it is gone before the bitmap is handed to the
    // caller. When the painter answers false, the bitmap is freed here.
    const cThreadRenderer painting(bitmap.get());
    drawn = painting && item.view->painter(item.file_name, painting.Rs(), cnPaintedThumbSide);
  }
  return drawn ? bitmap.release() : nullptr;
}

// The cell of one look: the current item's highlight, then the item's box.
void draw_cell(cRendererSurface& rs, const rThumbLayout& g, rThumbItem& item, uint8_t look, cFont& font, double x,
               double y) {
  // The target is either a fresh cell bitmap at (0, 0) or the frame itself at the cell's place, so
  // nothing may be assumed about the styles left by earlier drawing.
  rs.ResetStyles();
  const bool current = look == THUMB_LOOK_CURRENT_SELECTED || look == THUMB_LOOK_CURRENT;
  const bool selected = look == THUMB_LOOK_CURRENT_SELECTED || look == THUMB_LOOK_SELECTED;
  if (current) {
    rs.NoPen();
    rs.SetFillColor(cnThumbBarColor);
    rs.RoundedRectangleXYWH(nullptr, x, y, g.cell_width, g.cell_height, 3);
  }
  // The caption may take the cell's width, a little in from its edges.
  thumb_draw_box(rs, x + g.pad_left, y + g.pad_top, g.box_width, g.box_height, item.thumbnail.get(), false,
                 item.caption, selected ? cnThumbCaptionSelected : cnThumbCaption, font,
                 std::max(g.box_width, g.cell_width - 4));
}

// Call with the browser lock held and a layout that is not empty: it writes thumbnail, cells and
// drawn into the items and divides by the cell height.
void draw_grid(cRendererSurface& rs, cThumbBrowser& browser, int32_t height, cFont& font) {
  const rThumbLayout& g = browser.Layout();
  const cThumbList& items = browser.Items();
  const int32_t scroll = browser.Scroll();
  // Skips the rows scrolled past: with a top margin of 10, cells 100 high and scroll 250 it gives
  // 240 / 100 + 1 = 3. With 4 columns the first index is then 9.
  const int32_t first_row = std::max(1, (scroll - g.margin_top) / g.cell_height + 1);
  int32_t index = (first_row - 1) * g.columns + 1;
  for (int32_t row = first_row; index <= items.Count(); ++row) {
    const int32_t top = g.RowTop(row) - scroll;
    if (top >= height) break;
    for (int32_t x = 0; x < g.row_width && index <= items.Count(); x += g.cell_width, ++index) {
      rThumbItem& item = *items.Item(index);
      // Only rows that reach the picture get here, so files are read as they scroll into view. An
      // item without a picture still gets its box and caption.
      if (!item.thumbnail) thumb_item_load(item);
      const bool current = &item == browser.Current();
      const uint8_t look = current ? (item.selected ? THUMB_LOOK_CURRENT_SELECTED : THUMB_LOOK_CURRENT)
                                   : (item.selected ? THUMB_LOOK_SELECTED : THUMB_LOOK_PLAIN);
      tThumbBitmap& cell = item.cells[look];
      // A change of mark or current item picks another slot instead of discarding an image, so
      // each look is rendered when first needed.
      if (!cell) {
        tThumbBitmap made(new cBitmap(g.cell_width, g.cell_height, bmf_32BGRA));
        bool drawn = false;
        if (made->Allocate(g.cell_width, g.cell_height)) {
          const cThreadRenderer painting(made.get());
          if (painting) {
            painting.Rs().Clear(cnThumbBackground);
            draw_cell(painting.Rs(), g, item, look, font, 0, 0);
            drawn = true;
          }
        }
        // A cell is kept only once it was painted. Otherwise the slot stays empty, this frame
        // draws straight onto the picture, and the next one tries again.
        if (drawn) cell = std::move(made);
      }
      if (cell)
        rs.BlitBitmap(cell.get(), g.margin_left + x, top, g.cell_width, g.cell_height, false);
      else
        draw_cell(rs, g, item, look, font, g.margin_left + x, top);
      item.drawn = true;
    }
  }
}

// A part's line and fill alpha: pressed 0.7, hovered 0.5, else 0.3.
double part_factor(const cThumbBrowser& browser, uint8_t part) {
  return browser.PressedPart() == part ? 0.7 : browser.HoveredPart() == part ? 0.5 : 0.3;
}

void part_style(cRendererSurface& rs, const cThumbBrowser& browser, uint8_t part) {
  // The fill is fainter than the outline: a hovered part gets 0.5 * 255 = 127.5, so 128, for the
  // line and 0.5 * 165 = 82.5, so 83, for the fill.
  const double f = part_factor(browser, part);
  rs.SetLineColorRGB(cnThumbBarColor, uint8_t(std::lround(f * 255)));
  rs.SetFillColorRGB(cnThumbBarColor, uint8_t(std::lround(f * 165)));
  rs.SetZoomShadow(1);
  rs.SetShadowBlur(5);
  rs.SetShadowColor(cnThumbShadowColor);
}

// Drawn right after a circle, it drops the shadow and fill that part_style set so the arrow is a
// bare line. The next part has to call part_style again.
void draw_chevron(cRendererSurface& rs, double cx, double cy, bool up) {
  rs.NoShadow();
  rs.NoFill();
  rs.SetLineColorRGB(cnThumbBarColor, uint8_t(std::lround(0.8 * 255)));
  // y grows downwards: for up the ends lie at cy + 2.5 and the tip at cy - 2.5.
  const double d = up ? -2.5 : 2.5;
  const double points[6] = {cx - 5, cy - d, cx, cy + d, cx + 5, cy - d};
  rs.Polyline(points, 3, nullptr);
  rs.RestoreFill();
}

void draw_scroll_bar(cRendererSurface& rs, const cThumbBrowser& browser) {
  const rThumbScrollBar bar = browser.ScrollBar();
  if (!bar.shown) return;
  rs.ResetStyles();
  rs.SetLineWidth(1.5);
  // The dashed track between the arrows.
  rs.NoShadow();
  rs.SetLineColorRGB(cnThumbBarColor, uint8_t(std::lround(0.3 * 255)));
  rs.AddDash(5, 5);
  rs.Line(nullptr, bar.center_x, bar.track_top, bar.center_x, bar.track_top + bar.track);
  // The dashes must go before the circles, whose outlines would be dashed as well.
  rs.ClearDashes(true);
  const double r = cnThumbBarSize / 2.0;
  part_style(rs, browser, THUMB_BAR_UP);
  rs.Circle(nullptr, bar.center_x, bar.up_y, r);
  draw_chevron(rs, bar.center_x, bar.up_y, true);
  part_style(rs, browser, THUMB_BAR_DOWN);
  rs.Circle(nullptr, bar.center_x, bar.down_y, r);
  draw_chevron(rs, bar.center_x, bar.down_y, false);
  part_style(rs, browser, THUMB_BAR_THUMB);
  rs.RoundedRectangleXYWH(nullptr, bar.ThumbLeft(), bar.ThumbTop(), 16, bar.thumb_length, 2 * (cnThumbBarSize / 3));
  rs.ResetStyles();
}

}  // namespace

rThumbFonts::rThumbFonts() : caption(std::make_unique<cFontWinTT>()), empty(std::make_unique<cFontWinTT>()) {
  caption->SetFaceName("Arial");
  caption->SetSizePt(12);
  empty->SetFaceName("Arial");
  empty->SetSizePt(14);
}

// Defined here because the header only declares cFontWinTT, and unique_ptr needs the complete type
// to delete it.
rThumbFonts::~rThumbFonts() = default;

// Measures with the font set on the context, so the caller sets the font first.
std::string thumb_caption_fitted(cRendererSurface& rs, std::string_view caption, double room) {
  std::string text(caption);
  if (rs.TextWidth(text) <= room) return text;
  // The longest beginning that fits with the dots; widths grow with the length.
  size_t low = 0, high = text.size();
  // For "Blue sky" with room for 5 characters and the dots: 4 fits, 6 does not, 5 fits. The cut
  // "Blue " then loses its blank and gives "Blue...".
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (rs.TextWidth(text.substr(0, mid) + "...") <= room)
      low = mid;
    else
      high = mid - 1;
  }
  // No blank before the dots.
  while (low > 0 && text[low - 1] == ' ') --low;
  return text.substr(0, low) + "...";
}

void thumb_draw_box(cRendererSurface& rs, double x, double y, double width, double height, cBitmap* thumb,
                    bool stretch, std::string_view caption, uint32_t caption_color, cFont& font, double caption_room) {
  rs.NoPen();
  rs.SetFillColor(0xFFFFFFFFu);
  rs.SetZoomShadow(5);
  rs.SetShadowBlur(5);
  rs.SetShadowColor(0x78000000u);
  // The white shape is there to cast the shadow; the checkerboard then covers the same area with
  // the shadow off.
  rs.RoundedRectangleXYWH(nullptr, x, y, width, height, width / 10);
  rs.NoShadow();
  rs.SetFillPattern(16, 16, tile_checker);
  rs.RectangleXYWH(nullptr, x, y, width, height);
  rs.ResetFillPattern(true);
  if (thumb && thumb->Width() > 0 && thumb->Height() > 0) {
    if (stretch) {
      rs.DrawBitmapXYWH(thumb, x, y, width, height, true, nullptr);
    } else {
      // The smaller ratio keeps the whole thumbnail inside: 320 x 160 in a box of 110 x 110 scales
      // by 0.34375 to 110 x 55, 27.5 below the top edge. Small thumbnails are enlarged the same
      // way.
      const double scale = std::min(width / thumb->Width(), height / thumb->Height());
      const double tw = thumb->Width() * scale, th = thumb->Height() * scale;
      rs.DrawBitmapXYWH(thumb, x + (width - tw) / 2, y + (height - th) / 2, tw, th, true, nullptr);
    }
  }
  rs.SetFont(&font);
  rs.SetTextColor(caption_color);
  rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
  const double room = caption_room > 0 ? caption_room : width;
  // A caption with bytes beyond ASCII is a file name in some script: its characters, as the
  // file-name codec reads them, are shaped, and cut by the same rule.
  cScriptText shaped;
  // The cast matters where char is signed, as bytes from 0x80 would be negative. If shaping fails,
  // the 8-bit drawing below takes over.
  if (std::any_of(caption.begin(), caption.end(), [](char c) { return uint8_t(c) >= 0x80; }) &&
      caption_shaped_fitted(rs, caption, room, font, shaped)) {
    rs.DrawScriptText(&shaped, nullptr, x + width / 2, y + height + 10);
    return;
  }
  rs.DrawText(thumb_caption_fitted(rs, caption, room), nullptr, x + width / 2, y + height + 10);
}

cBitmap* thumb_file_load(std::string_view file_name, std::string_view signature) {
  tThumbBitmap loaded(thumb_load_file(file_name, signature));
  if (!loaded) return nullptr;
  // Only a 32-bit bitmap has alpha to multiply in. The serial is set last, when the pixels are
  // final.
  if (loaded->Is32Bit()) loaded->Premultiply(0);
  stamp(*loaded);
  return loaded.release();
}

bool thumb_item_load(rThumbItem& item) {
  if (item.thumbnail) return true;
  tThumbBitmap loaded;
  if (item.kind == THUMB_KIND_FILE) {
    loaded.reset(thumb_file_load(item.file_name, item.view ? item.view->signature : std::string()));
  } else if (item.kind == THUMB_KIND_PAINTED) {
    // The context draws pre-multiplied already.
    loaded.reset(painted_thumbnail(item));
    if (loaded) stamp(*loaded);
  }
  // Any other kind also ends here, with the item left unchanged.
  if (!loaded) return false;
  item.thumbnail = std::move(loaded);
  return true;
}

void thumb_draw(cRendererSurface& rs, cThumbBrowser& browser, int32_t width, int32_t height, rThumbFonts& fonts) {
  rs.Clear(cnThumbBackground);
  {
    std::lock_guard<TMutexLock> hold(browser.Lock());
    if (browser.Layout().Empty()) {
      rs.ResetStyles();
      rs.SetFont(fonts.empty.get());
      rs.SetTextColor(0xFFFFFFFFu);
      rs.SetTextAlign(ALIGN_LEFT, ALIGN_TOP);
      rs.DrawText(browser.EmptyText(), nullptr, 10, 10);
    } else {
      draw_grid(rs, browser, height, *fonts.caption);
    }
    // Drawn under the same lock as the grid, so both show the same scroll offset.
    draw_scroll_bar(rs, browser);
  }
  thumb_draw_frame(rs, width, height);
}

void thumb_draw_frame(cRendererSurface& rs, int32_t width, int32_t height) {
  rs.ResetStyles();
  rs.NoFill();
  rs.SetLineWidth(1);
  rs.SetLineColor(0xFF000000u);
  // The half pixel puts the line on pixel centres: at width 200 it runs from 0.5 to 199.5 and
  // fills columns 0 and 199.
  rs.RectangleXYWH(nullptr, 0.5, 0.5, width - 1, height - 1);
  rs.ResetStyles();
}

TThumbScene::TThumbScene() { SetNotCounted(true); }

// The thread must end before the members go, since Render uses mBrowser and mFonts on it.
TThumbScene::~TThumbScene() { EndThread(); }

void TThumbScene::SetBrowser(std::shared_ptr<cThumbBrowser> browser) {
  std::lock_guard<std::mutex> hold(mBrowserGuard);
  mBrowser = std::move(browser);
}

void TThumbScene::Render(int32_t width, int32_t height) {
  std::shared_ptr<cThumbBrowser> browser;
  {
    std::lock_guard<std::mutex> hold(mBrowserGuard);
    // The copy keeps the browser alive for the whole frame even if SetBrowser replaces it
    // meanwhile, and the guard is not held while drawing.
    browser = mBrowser;
  }
  if (!browser) {
    Renderer()->Clear(cnThumbBackground);
    return;
  }
  thumb_draw(*Renderer(), *browser, width, height, mFonts);
}
