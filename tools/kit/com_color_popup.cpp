/*
 * Builds one menu and leads its items, the palette and right clicks to the same four actions:
 * mixer, gradient editor, gradient switch and palette pick. Open copies the binding into mBound,
 * brings the items up to date from the owner's data and shows the menu; the handlers later pass
 * mBound to the action. An action either hands its result to the matching Store call and shows the
 * button again, or changes the target itself and ends in Changed.
 */
#include "tools/kit/com_color_popup.h"

#include <QMenu>
#include <QWidget>
#include <QWidgetAction>

#include "capture/settings/com_capture_commons.h"
#include "controls/dialogs/qln_form_color.h"
#include "controls/scenes/qln_commons_ui.h"
#include "controls/widgets/qln_color_button.h"
#include "controls/widgets/qln_menus.h"
#include "elements/model/com_gradient.h"
#include "tools/kit/com_color_grid.h"

namespace {

constexpr int32_t cnImageMixer = 10, cnImageGradient = 21;

}  // namespace

// The caller's colour is written only after OK, so a cancelled window leaves it as it was.
bool color_mixer_window(QWidget* owner, uint32_t& color, bool alpha_editable, int32_t x, int32_t y) {
  TFormColor dialog(owner);
  dialog.SetColor(color);
  if (!dialog.Execute("", alpha_editable, x, y)) return false;
  color = dialog.GetColor();
  return true;
}

void color_button_show(const rColorButton& binding) {
  if (!binding.button || !binding.target.color) return;
  // Affects only what the button shows: a stored 0x00FF0000 is shown as 0xFFFF0000, and the target
  // keeps its alpha of 0.
  const uint32_t color = binding.opaque ? (*binding.target.color | 0xFF000000u) : *binding.target.color;
  binding.button->SetButtonColor(color);
  if (color_target_shows_gradient(binding.target)) binding.button->SetGradient(binding.target.gradient->get());
}

cColorPopup::cColorPopup(QWidget* owner, rCaptureCommons* settings, const cColorsPool* web_safe)
    : mOwner(owner), mSettings(settings), mWebSafe(web_safe), mImages(std::make_unique<cMenuImages>()),
      mMenu(std::make_unique<QMenu>()) {
  mImages->Add(cnImageMixer, "..\\head_color.png", 0);
  mImages->Add(cnImageGradient, "..\\com_gradient.png", 0);
  // The painter gets a bare pointer to the images. They are declared before it in the class, so
  // they are destroyed after it.
  mPainter = std::make_unique<cCustomDraw>(mImages.get());
  mMixer = mMenu->addAction("Color Mixer");
  mMixer->setIcon(menu_icon(mPainter.get(), cnImageMixer));
  mGradientSeparator = mMenu->addSeparator();
  mGradientEditor = mMenu->addAction("Gradient Editor");
  mGradientEditor->setIcon(menu_icon(mPainter.get(), cnImageGradient));
  mUseGradient = mMenu->addAction("Use Gradient");
  mUseGradient->setCheckable(true);
  mMenu->addSeparator();
  auto* holder = new QWidgetAction(mMenu.get());
  // The menu and the action own the grid, so mPalette is a bare pointer that is good only as long
  // as mMenu lives.
  mPalette = new cColorPaletteGrid(mMenu.get());
  holder->setDefaultWidget(mPalette);
  mMenu->addAction(holder);
  mMenu->addSeparator();
  mWebSafeItem = mMenu->addAction("Show Web Safe Colors");
  mWebSafeItem->setCheckable(true);
  menu_popup_track(mMenu.get());

  // The items act on the button bound when the pop-up opened.
  QObject::connect(mMixer, &QAction::triggered, mMenu.get(), [this] { Mixer(mBound); });
  QObject::connect(mGradientEditor, &QAction::triggered, mMenu.get(), [this] { EditGradient(mBound); });
  QObject::connect(mUseGradient, &QAction::triggered, mMenu.get(), [this] { ToggleGradient(mBound); });
  // Flips only the setting; the palette is filled from it the next time the pop-up opens.
  QObject::connect(mWebSafeItem, &QAction::triggered, mMenu.get(), [this] {
    if (mSettings) mSettings->use_webc = !mSettings->use_webc;
  });
  mPalette->OnPick = [this](uint32_t color) {
    // A click inside an embedded widget triggers no menu item, so the menu has to be closed by
    // hand. It goes before Pick, so that the owner's callbacks run with the pop-up already closed.
    mMenu->close();
    Pick(mBound, color);
  };
  // Gives the palette a size and contents before the first Open: our own 8 x 5 colours with black
  // framed.
  mPalette->Fill(false, nullptr, 0);

  RunMixerWindow = [this](uint32_t& color, bool alpha_editable, int32_t x, int32_t y) {
    return color_mixer_window(mOwner, color, alpha_editable, x, y);
  };
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
cColorPopup::~cColorPopup() = default;

// Without a button the point is (0, 6) on the screen.
void cColorPopup::BelowButton(const rColorButton& binding, int32_t& x, int32_t& y) {
  const QPoint at = binding.button ? binding.button->mapToGlobal(QPoint(0, binding.button->height())) : QPoint();
  x = at.x();
  y = at.y() + 6;
}

void cColorPopup::Open(const rColorButton& binding) {
  if (!binding.target.color) return;
  // A copy, since callers may pass a temporary and the items act long after Open has returned.
  mBound = binding;
  const bool with_gradient = binding.target.gradient != nullptr;
  mGradientSeparator->setVisible(with_gradient);
  mGradientEditor->setVisible(with_gradient);
  mGradientEditor->setEnabled(bool(gGradientEditorHook));
  mUseGradient->setVisible(with_gradient);
  // Two tests in this order: first that the button has a gradient slot at all, then that the slot
  // holds a gradient. An empty slot leaves the item visible but disabled.
  mUseGradient->setEnabled(with_gradient && *binding.target.gradient);
  mUseGradient->setChecked(color_target_shows_gradient(binding.target));
  const bool web = mSettings && mSettings->use_webc;
  mWebSafeItem->setChecked(web);
  // Refilled at each opening, as the palette choice and the colour to frame may both have changed.
  // It precedes popup, so the menu is laid out with the grid's new size.
  mPalette->Fill(web, mWebSafe, *binding.target.color);
  const QPoint at = binding.button ? binding.button->mapToGlobal(QPoint(0, binding.button->height())) : QPoint();
  // Returns at once without waiting for a choice; the result arrives later through the item
  // handlers and mBound.
  mMenu->popup(at);
}

void cColorPopup::RightClick(const rColorButton& binding) {
  if (color_target_right_click_edits_gradient(binding.target)) EditGradient(binding);
  else Mixer(binding);
}

void cColorPopup::Mixer(const rColorButton& binding) {
  if (!binding.target.color || !RunMixerWindow) return;
  int32_t x, y;
  BelowButton(binding, x, y);
  // The mixer works on a copy, so the target does not change until OK.
  uint32_t color = *binding.target.color;
  if (!RunMixerWindow(color, binding.alpha_editable, x, y)) return;
  // With a Store call the owner does the storing and its own reporting, so OnChanged is not
  // called. The same holds for the other three actions.
  if (Store.mixed) {
    Store.mixed(binding, color);
    color_button_show(binding);
    return;
  }
  color_target_mixer_ok(binding.target, color);
  Changed(binding);
}

void cColorPopup::EditGradient(const rColorButton& binding) {
  if (!mSettings) return;
  int32_t x, y;
  BelowButton(binding, x, y);
  if (Store.edit_gradient) {
    Store.edit_gradient(binding, x, y);
    color_button_show(binding);
    return;
  }
  // An answer of 0 means that the editor was not run, so there is nothing to show or report.
  if (color_target_edit_gradient(binding.target, *mSettings, x, y) != 0) Changed(binding);
}

void cColorPopup::ToggleGradient(const rColorButton& binding) {
  if (Store.use_gradient) {
    Store.use_gradient(binding);
    color_button_show(binding);
    return;
  }
  if (color_target_toggle_gradient(binding.target)) Changed(binding);
}

void cColorPopup::Pick(const rColorButton& binding, uint32_t color) {
  if (!binding.target.color) return;
  if (Store.picked) {
    Store.picked(binding, color);
    color_button_show(binding);
    return;
  }
  color_target_pick(binding.target, color);
  Changed(binding);
}

// The button is brought up to date first, so OnChanged already finds it showing the new colour or
// gradient.
void cColorPopup::Changed(const rColorButton& binding) {
  color_button_show(binding);
  if (OnChanged) OnChanged();
}

int32_t cColorPopup::PaletteColumns() const { return mPalette->Columns(); }
int32_t cColorPopup::PaletteRows() const { return mPalette->Rows(); }
uint32_t cColorPopup::PaletteCell(int32_t column, int32_t row) const { return mPalette->Cell(column, row); }
// Turns the flat index back into a cell: with 8 columns, index 10 is column 2, row 1.
void cColorPopup::PaletteMarked(int32_t& column, int32_t& row) const {
  const int32_t at = mPalette->Marked();
  column = at < 0 ? -1 : at % mPalette->Columns();
  row = at < 0 ? -1 : at / mPalette->Columns();
}
// Runs the same path as the mouse: the grid's OnPick closes the menu and picks for the bound
// button.
void cColorPopup::ClickPalette(int32_t column, int32_t row) { mPalette->Click(column, row); }
