// The colour pop-up the tool dialogs open from their colour buttons: "Color Mixer", "Gradient
// Editor", "Use Gradient", the palette (our own 8 x 5 colours, or the web-safe 12 x 18) and
// "Show Web Safe Colors". One pop-up serves every button of a dialog; each opening binds it
// to the clicked button and the colour (and gradient) that button edits.
//
//   cColorPopup popup(this, &settings, web_safe);
//   popup.OnChanged = [this] { SyncProfile(); Redraw(); };
//   rColorButton text{button, {&working.txt_color, &working.txt_grad}};
//   button->OnClick = [&](TQLNColorButton*) { popup.Open(text); };
//   button->OnRClick = [&](TQLNColorButton*) { popup.RightClick(text); };
//
// The pop-up raises the program's pop-up flag while it is open (menu_popup_track).
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "tools/kit/com_color_choice.h"

class QAction;
class QMenu;
class QWidget;
class TQLNColorButton;
class cColorPaletteGrid;
class cCustomDraw;
class cMenuImages;

// One colour button of a dialog and what it edits.
struct rColorButton {
  TQLNColorButton* button = nullptr;
  rColorTarget target;
  bool alpha_editable = true;  // the mixer edits the alpha too
  bool opaque = false;         // the button shows the colour with alpha 255
  int32_t tag = 0;             // the owner's mark for the button (Store reads it)
};

// The colour window (the mixer) for the colour, opened at the screen point: true with the
// chosen colour in color after OK.
bool color_mixer_window(QWidget* owner, uint32_t& color, bool alpha_editable, int32_t x, int32_t y);

// The button shows the gradient when it exists and is used, else the colour.
void color_button_show(const rColorButton& binding);

class cColorPopup {
public:
  // settings keeps use_webc and the gradient editor's folders; web_safe may be null (the
  // web-safe palette is then white). Neither is owned.
  cColorPopup(QWidget* owner, rCaptureCommons* settings, const cColorsPool* web_safe);
  ~cColorPopup();
  cColorPopup(const cColorPopup&) = delete;
  cColorPopup& operator=(const cColorPopup&) = delete;

  // After every change of a colour or a gradient (the dialog syncs and redraws).
  std::function<void()> OnChanged;
  // The colour mixer: runs it for the colour and answers true with the chosen colour in
  // colour after OK. Tests put a fake here; by default the colour window opens at (x, y).
  std::function<bool(uint32_t& color, bool alpha_editable, int32_t x, int32_t y)> RunMixerWindow;
  // An owner with change rules of its own (the composer's scene buttons ask for a render
  // only when something changed) stores what an item gave; one left empty stores as the
  // dialogs do and calls OnChanged. The button is shown again after each.
  struct rStoreCalls {
    std::function<void(const rColorButton& binding, uint32_t color)> mixed;
    std::function<void(const rColorButton& binding, uint32_t color)> picked;
    std::function<void(const rColorButton& binding, int32_t x, int32_t y)> edit_gradient;
    std::function<void(const rColorButton& binding)> use_gradient;
  };
  rStoreCalls Store;

  // Left click: the pop-up opens below the button's bottom-left corner, bound to it.
  void Open(const rColorButton& binding);
  // Right click: the gradient editor for a gradient in use, else the mixer.
  void RightClick(const rColorButton& binding);
  // The pop-up's actions on a button (also bound to its items).
  void Mixer(const rColorButton& binding);
  void EditGradient(const rColorButton& binding);
  void ToggleGradient(const rColorButton& binding);
  void Pick(const rColorButton& binding, uint32_t color);

  // The parts, for tests.
  QMenu* Menu() const { return mMenu.get(); }
  QAction* MixerAction() const { return mMixer; }
  QAction* GradientSeparator() const { return mGradientSeparator; }
  QAction* GradientEditorAction() const { return mGradientEditor; }
  QAction* UseGradientAction() const { return mUseGradient; }
  QAction* WebSafeAction() const { return mWebSafeItem; }
  const rColorButton& Bound() const { return mBound; }
  // The palette as last opened: its grid, a cell's colour, the cell framed as the button's
  // colour ((-1, -1) for none), and a click on a cell as the mouse gives it.
  int32_t PaletteColumns() const;
  int32_t PaletteRows() const;
  uint32_t PaletteCell(int32_t column, int32_t row) const;
  void PaletteMarked(int32_t& column, int32_t& row) const;
  void ClickPalette(int32_t column, int32_t row);

private:
  // Where the mixer and the editor open: the button's bottom-left corner, 6 px lower.
  static void BelowButton(const rColorButton& binding, int32_t& x, int32_t& y);
  void Changed(const rColorButton& binding);

  QWidget* mOwner;
  rCaptureCommons* mSettings;
  const cColorsPool* mWebSafe;
  std::unique_ptr<cMenuImages> mImages;
  std::unique_ptr<cCustomDraw> mPainter;
  std::unique_ptr<QMenu> mMenu;
  QAction* mMixer = nullptr;
  QAction* mGradientSeparator = nullptr;
  QAction* mGradientEditor = nullptr;
  QAction* mUseGradient = nullptr;
  QAction* mWebSafeItem = nullptr;
  cColorPaletteGrid* mPalette = nullptr;
  rColorButton mBound;
};
