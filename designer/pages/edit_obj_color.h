// TEditObjColor: the page of the five colour commands (pen 9, fill 20, shadow 25, text 26 and
// SVG 30), whose entries keep an ARGB colour inline. It edits the entry's name, picks a colour
// from the palette (our own 8 x 5 colours, the composer's colour page's; a pick keeps the
// alpha), mixes one with alpha in the colour window ("Color Mixer"), and shows the colour on
// the checker in a 145 x 145 preview. Every pick applies at once.
//
// Layout (286 x 323): "Color Name" with clName; at the right edge the preview, "Color Mixer"
// below it and the palette quickColor below that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "designer/pages/edit_obj_base.h"

class cColorPaletteGrid;

// The content of a colour's preview: the colour, alpha included, over (16, 16)-(width - 16,
// height - 16) without a pen, so that a translucent colour shows the checker through it.
void color_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, uint32_t color);

class TEditObjColor : public TEditObjBase {
public:
  explicit TEditObjColor(iPageHost& host);
  ~TEditObjColor() override;

  // The colour window: runs it for the colour opened at the screen point, and answers true
  // with the chosen colour after OK. Tests put a fake here; by default the colour window
  // with alpha over the designer's window.
  std::function<bool(uint32_t& color, int32_t x, int32_t y)> RunMixerWindow;

  // The entry's colour slot; null while the entry is no colour command.
  uint32_t* Element() const { return mColor; }
  TPageNameField& ClName() const { return *mName; }
  TQLNButton* MixerButton() const { return mMixer; }
  cColorPaletteGrid* QuickColor() const { return mQuick; }
  TPagePreview& Preview() const { return *mPreview; }

  // A palette colour picked: its red, green and blue with the colour's alpha; the designer
  // is told only when the colour changed.
  void PaletteClick(uint32_t picked);
  // "Color Mixer": the colour window at the cursor, 250 pixels left and 180 up; OK stores its
  // colour, alpha included, and always tells the designer; Cancel changes nothing.
  void MixerClick();

protected:
  void FormShow() override;

private:
  // The palette frames the colour's cell (alpha plays no part).
  void ShowPalette();
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

  uint32_t* mColor = nullptr;
  TPageNameField* mName = nullptr;
  std::unique_ptr<TPagePreview> mPreview;
  TQLNButton* mMixer = nullptr;
  cColorPaletteGrid* mQuick = nullptr;
};
