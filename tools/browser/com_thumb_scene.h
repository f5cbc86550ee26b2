// The picture of the thumbnail browser and the threaded scene that renders it.
//
// thumb_draw paints the whole control from the browser: the grey background, the empty text
// or the visible rows of cells, the scroll bar, and a black frame. Each cell is rendered once
// per look into an image the item caches (current and selected, current, selected, plain);
// later frames only copy it. Thumbnails are loaded here, for visible items only: kind 1 from
// the file (container thumbnail, else the raw header), kind 5 through the view's painter.
//
// Threads: TThumbScene renders on its own thread; thumb_draw takes the browser lock for the
// grid, so the UI thread's changes of current item, marks and scroll offset land between
// frames. Thumbnails and cells are painted on the renderer the drawing thread keeps
// (cThreadRenderer), not on a fresh one each.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "controls/scenes/qln_scene.h"

class cBitmap;
class cFont;
class cFontWinTT;
class cRendererSurface;
class cThumbBrowser;
struct rThumbItem;

// Colours of the picture, 0xAARRGGBB.
inline constexpr uint32_t cnThumbBackground = 0xFF808080u;
inline constexpr uint32_t cnThumbBarColor = 0xFFC0C0C0u;
inline constexpr uint32_t cnThumbShadowColor = 0xFF808080u;
inline constexpr uint32_t cnThumbCaption = 0xFFFFFFFFu;
inline constexpr uint32_t cnThumbCaptionSelected = 0xFFFFFF00u;

// The fonts a picture draws with: captions Arial 12, the empty text Arial 14.
struct rThumbFonts {
  rThumbFonts();
  ~rThumbFonts();
  std::unique_ptr<cFontWinTT> caption;
  std::unique_ptr<cFontWinTT> empty;
};

// The box of one thumbnail at (x, y), width x height: white with a zoom shadow under a
// checkerboard, the thumbnail fitted and centred (stretch: over the whole box), and the
// caption centred 10 pixels below the box in the font given, within caption_room pixels
// centred on the box (0: the box's width): a wider one is cut short with "...".
void thumb_draw_box(cRendererSurface& rs, double x, double y, double width, double height, cBitmap* thumb,
                    bool stretch, std::string_view caption, uint32_t caption_color, cFont& font,
                    double caption_room = 0);
// The caption as shown in room pixels of the context's font: whole when it fits, else its
// longest beginning that fits with "..." after it (at least the "...").
std::string thumb_caption_fitted(cRendererSurface& rs, std::string_view caption, double room);

// The black 1-pixel frame around a picture of width x height.
void thumb_draw_frame(cRendererSurface& rs, int32_t width, int32_t height);

// The thumbnail of a file of kind 1 (thumb_load_file) premultiplied and stamped with a new
// change serial; null when the file gives none. The caller owns it (Release).
cBitmap* thumb_file_load(std::string_view file_name, std::string_view signature);

// Loads the item's thumbnail when it has none: premultiplied and stamped with a new change
// serial; false when the file gives none (tried again next time).
bool thumb_item_load(rThumbItem& item);

// Paints the control's picture (width x height) on the attached context.
void thumb_draw(cRendererSurface& rs, cThumbBrowser& browser, int32_t width, int32_t height, rThumbFonts& fonts);

class TThumbScene : public TRenderingSceneThread {
public:
  TThumbScene();
  ~TThumbScene() override;

  // The browser the scene draws; the control sets it before the first render.
  void SetBrowser(std::shared_ptr<cThumbBrowser> browser);
  void Render(int32_t width, int32_t height) override;

private:
  std::mutex mBrowserGuard;
  std::shared_ptr<cThumbBrowser> mBrowser;
  rThumbFonts mFonts;
};
