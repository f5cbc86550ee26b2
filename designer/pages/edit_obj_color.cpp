/*
 * Edits the colour kept inline in a draw entry, from a palette or from a colour window. FormShow
 * points mColor at the entry's own slot, and the palette, the mixer and the preview all work
 * through that pointer. Each access to the slot is a short one under the root's lock, with a local
 * copy used for drawing or for the window. After a change the page marks the palette, repaints the
 * preview and then tells the designer.
 */
#include "designer/pages/edit_obj_color.h"

#include <QLineEdit>

#include "controls/scenes/qln_commons.h"
#include "designer/pages/property_pages.h"
#include "elements/model/com_skins.h"
#include "framework/render/context/zef_renderer.h"
#include "tools/kit/com_color_choice.h"
#include "tools/kit/com_color_grid.h"
#include "tools/kit/com_color_popup.h"
#include "tools/kit/com_dialog_widgets.h"
#include "views/com_tool_attrs.h"

std::unique_ptr<TEditObjBase> edit_obj_color_create(iPageHost& host) { return std::make_unique<TEditObjColor>(host); }

namespace {

// The colour window opens this far left of and above the cursor.
constexpr int32_t cnMixerLeft = 250, cnMixerUp = 180;

}  // namespace

void color_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, uint32_t color) {
  rs.NoPen();
  rs.SetFillColor(color);
  // On a 145 pixel side the square runs from 16 to 129, leaving an even margin around it.
  rs.Rectangle(nullptr, 16, 16, width - 16, height - 16);
}

TEditObjColor::TEditObjColor(iPageHost& host) : TEditObjBase(host, PAGE_COLOR) {
  cPageUpdating updating(UpdatingCount());
  setObjectName("EditObjColor");
  resize(286, 323);
  page_label(this, "Color Name", 8, 8, 81, true);
  mName = &AddNameField(this, "clName");
  mName->Edit()->setGeometry(96, 8, 182, mName->Edit()->sizeHint().height());
  Anchors().Stretch(mName->Edit());

  mPreview = std::make_unique<TPagePreview>(
      this, QRect(131, 40, cnPagePreviewSide, cnPagePreviewSide),
      [this](cRendererSurface& rs, int32_t width, int32_t height) { DrawPreview(rs, width, height); });
  Anchors().Keep(mPreview->Panel());

  mMixer = dialog_button(this, "Color Mixer", 131, 191, cnPagePreviewSide, 25);
  mMixer->setObjectName("SpTBXButton1");
  mMixer->OnClick = [this](TQLNButton*) { MixerClick(); };
  Anchors().Keep(mMixer);

  // The palette of the composer's colour page, in a panel of the form's size.
  auto* panel = new QWidget(this);
  panel->setObjectName("panelQuick");
  panel->setGeometry(131, 220, cnPagePreviewSide, 97);
  mQuick = new cColorPaletteGrid(panel);
  mQuick->setObjectName("quickColor");
  mQuick->FillCells(cnOwnPaletteColumns, cnOwnPaletteRows,
                    [](int32_t c, int32_t r) { return color_palette_cell(false, nullptr, c, r); }, 0);
  mQuick->move((panel->width() - mQuick->width()) / 2, (panel->height() - mQuick->height()) / 2);
  mQuick->OnPick = [this](uint32_t color) { PaletteClick(color); };
  Anchors().Keep(panel);

  // The owner is looked up at each call, not at construction; without one the page itself is the
  // parent.
  RunMixerWindow = [this](uint32_t& color, int32_t x, int32_t y) {
    return color_mixer_window(Host().DialogOwner() ? Host().DialogOwner() : this, color, true, x, y);
  };
}

TEditObjColor::~TEditObjColor() = default;

void TEditObjColor::FormShow() {
  rDrawEntry* entry = Entry();
  // Points into the entry, not at a copy, so a write through mColor changes the entry directly.
  // Any other kind leaves it null, which turns the handlers and the preview off.
  mColor = entry && draw_kind_is_color(entry->kind) ? &entry->value.color : nullptr;
  if (!mColor) return;
  mName->ShowText(entry->name);
  ShowPalette();
  mPreview->Invalidate();
}

void TEditObjColor::ShowPalette() {
  uint32_t color = 0;
  {
    cToolRootLock lock(Root());
    color = *mColor;
  }
  // Alpha is forced to opaque for the comparison with the cells: 0x80102030 is marked as
  // 0xFF102030.
  mQuick->Mark(color | 0xFF000000u);
}

void TEditObjColor::PaletteClick(uint32_t picked) {
  if (!mColor) return;
  uint32_t old = 0, now = 0;
  {
    cToolRootLock lock(Root());
    old = *mColor;
    color_target_pick({mColor, nullptr}, picked);
    // The slot is compared before and after, not with the picked colour. With 0x80FF0000 stored,
    // picking 0xFFFF0000 keeps the alpha and changes nothing, although the two numbers differ.
    now = *mColor;
  }
  if (now == old) return;
  ShowPalette();
  mPreview->Invalidate();
  NotifyChanged();
}

void TEditObjColor::MixerClick() {
  if (!mColor || !RunMixerWindow) return;
  // The cursor's place on the desktop: its monitor's corner and the place on it.
  rScreenPoint point;
  rScreenRect area;
  monitor_at_cursor(point, area);
  // The window works on this copy with no lock held, so the root is not blocked while the user
  // chooses, and Cancel leaves the slot untouched.
  uint32_t color = 0;
  {
    cToolRootLock lock(Root());
    color = *mColor;
  }
  // With a monitor starting at 1920, 0 and the cursor at 600, 500 on it, the window opens at 2270,
  // 320.
  if (!RunMixerWindow(color, area.left + point.x - cnMixerLeft, area.top + point.y - cnMixerUp)) return;
  {
    cToolRootLock lock(Root());
    color_target_mixer_ok({mColor, nullptr}, color);
  }
  ShowPalette();
  mPreview->Invalidate();
  // The designer hears of every OK, the same colour too.
  NotifyChanged();
}

void TEditObjColor::DrawPreview(cRendererSurface& rs, int32_t width, int32_t height) {
  if (!mColor) return;
  uint32_t color = 0;
  {
    cToolRootLock lock(Root());
    color = *mColor;
  }
  color_preview_draw(rs, width, height, color);
}
