// TEditAttrColor: the page of the composer's tool pane that edits a colour attribute of the
// current tool: "Color Mixer" (the colour window, alpha included) at the top right, the
// web-safe colours behind the button left of it, and a quick palette below. A palette keeps
// the attribute's alpha; only the mixer changes it. Every real change is written into the
// attribute's colour command and reported to the handler bound with the attribute.
//
//   auto* page = new TEditAttrColor(pane, web_safe);
//   page->Bind(node, attr, [this](rToolAttr* a) { ToolAttrChanged(a); });
//   page->show();                    // shows the attribute's colour
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "views/com_tool_attrs.h"

class QMenu;
class QToolButton;
class TQLNColorButton;
class cColorPaletteGrid;
class cColorsPool;
class cCustomDraw;
class cMenuImages;

class TEditAttrColor : public QWidget, public TEditAttrBase {
public:
  // web_safe may be null (the web-safe cells are then white); not owned.
  TEditAttrColor(QWidget* parent, const cColorsPool* web_safe);
  ~TEditAttrColor() override;

  // The colour mixer: runs it for the colour at the screen point and answers true with the
  // chosen colour after OK. Tests put a fake here; by default the colour window opens.
  std::function<bool(uint32_t& color, int32_t x, int32_t y)> RunMixerWindow;

  // The attribute's colour (ARGB); 0 without a bound colour attribute.
  uint32_t AttrColor() const;
  // Shows the attribute's colour on the mixer button and the quick palette.
  void SyncPalette();
  // A palette's colour (the palette's red, green and blue, the attribute's alpha).
  void PaletteClick(uint32_t picked);
  // The web-safe pop-up: the pool's cells with the attribute's colour marked, opened below
  // the web button.
  void WebColorsClick();
  // "Color Mixer".
  void MixerClick();
  // The pool's colour of a cell; white without a pool.
  uint32_t WebColorAt(int32_t column, int32_t row) const;

  // The parts, for tests.
  TQLNColorButton* MixerButton() const { return mMixer; }
  QToolButton* WebButton() const { return mWebButton; }
  cColorPaletteGrid* QuickPalette() const { return mQuick; }
  cColorPaletteGrid* WebPalette() const { return mMatrix; }
  QMenu* WebMenu() const { return mWebMenu.get(); }
  // Where the web pop-up opens: 5 px below the web button's bottom-left corner.
  QPoint WebMenuPoint() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // The attribute takes the colour; the controls and the handler follow when it changed.
  void TakeColor(uint32_t color);
  uint32_t* ColorSlot() const;

  const cColorsPool* mWebSafe;
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mPainter;
  TQLNColorButton* mMixer = nullptr;
  QToolButton* mWebButton = nullptr;
  cColorPaletteGrid* mQuick = nullptr;
  std::unique_ptr<QMenu> mWebMenu;
  cColorPaletteGrid* mMatrix = nullptr;
};
