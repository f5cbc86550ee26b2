/*
 * Keeps a linked list of captioned output sizes and paints a small preview of the current
 * resampling choice. The list hooks into its array base, which calls back to free and copy the
 * captions that the items own. The preview scene builds its font and two forms of one colour
 * pattern once, then reads the settings afresh at each render to choose between text, gradient
 * fill and filtered bitmap. The control only links a scene to a widget and unlinks it again.
 */
#include "capture/settings/com_resize_preview.h"

#include "capture/records/com_composition_attr.h"
#include "capture/settings/com_capture_commons.h"
#include "controls/scenes/qln_scene_frame.h"
#include "framework/raster/zef_bitmaps.h"
#include "framework/render/context/zef_gradient.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"

// ---- predefined sizes ----

cPredSz::cPredSz() : cObjectArray(static_cast<int32_t>(sizeof(rPredSz)), 6, ARRAY_NEXT) {}

rPredSz* cPredSz::Add(int32_t width, int32_t height, std::string_view caption) {
  auto* item = static_cast<rPredSz*>(Append(1));
  if (!item) return nullptr;
  // The item is already in the list here, so a caption that cannot be stored takes it out again
  // and the list keeps its former length.
  if (!item_text_set(item->caption, caption)) {
    DeleteLast(1);
    return nullptr;
  }
  item->width = width;
  item->height = height;
  return item;
}

// Follows the next links, since the items are chained, and frees only what each item owns, its
// caption.
void cPredSz::FinalizeItems(void* first, int32_t count) {
  auto* item = static_cast<rPredSz*>(first);
  for (int32_t i = 0; i < count && item; ++i, item = item->next) item_text_free(item->caption);
}

bool cPredSz::CopyItems(const void* source, void* target, int32_t count) {
  auto* from = static_cast<const rPredSz*>(source);
  auto* to = static_cast<rPredSz*>(target);
  for (int32_t i = 0; i < count; ++i, from = from->next, to = to->next) {
    // A failure stops the copy halfway: items before this one are complete, later ones are not
    // filled.
    if (!from || !to || !item_text_set(to->caption, from->caption.View())) return false;
    to->width = from->width;
    to->height = from->height;
  }
  return true;
}

cArray* cPredSz::NewEmptyCopy() const { return new (std::nothrow) cPredSz(); }

// ---- the resampling preview ----

const uint32_t cnResizePattern[4][4] = {
    {0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF008000u},
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF0000FFu},
    {0xFF0000FFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {0xFF008000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF0000FFu},
};

namespace {

// A 24-bit bitmap of side x side, white, with the pattern at (offset, offset); null when it
// cannot be allocated.
cBitmap* resize_pattern_bitmap(int32_t side, int32_t offset) {
  auto* bitmap = new (std::nothrow) cBitmap(side, side, bmf_24BGR);
  if (!bitmap) return nullptr;
  if (!bitmap->Allocate(0, 0) || !bitmap->Clear(0xFFFFFFFFu, 255, nullptr, 0)) {
    bitmap->Release();
    return nullptr;
  }
  // With side 6 and offset 1 the pattern covers pixels 1 to 4 each way, leaving a white border one
  // pixel wide; with side 4 and offset 0 it fills the bitmap.
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) bitmap->SetPixel(x + offset, y + offset, cnResizePattern[y][x]);
  return bitmap;
}

// The scene settings of the settings record; their defaults before it exists.
const rComposition& current_resize_settings() {
  // Static, because the function returns a reference that has to outlive the call.
  static const rComposition defaults{};
  return gCaptureCommons && gCaptureCommons->composition ? *gCaptureCommons->composition : defaults;
}

}  // namespace

TRszViewScene::TRszViewScene() : mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Tahoma");
  mFont->SetHeight(10);
  mFont->SetStyle(0);
  if (cBitmap* small = resize_pattern_bitmap(4, 0)) {
    auto gradient = std::make_unique<cGradientBitmap>();
    if (gradient->SetBitmap(small, GRADIENT_PAD)) mPatternGradient = std::move(gradient);
    // Drops the reference from creation whether or not the gradient took the bitmap; the scene
    // keeps no pointer to it.
    small->Release();
  }
  mPatternBitmap = resize_pattern_bitmap(6, 1);
}

TRszViewScene::~TRszViewScene() {
  if (mPatternBitmap) mPatternBitmap->Release();
}

void TRszViewScene::Render(int32_t width, int32_t height) {
  cRendererSurface& rs = *Renderer();
  const rComposition& settings = current_resize_settings();
  rs.Clear(0xFFFFFFFFu);
  // rs_method is tested first, so the filter value has no effect while resampling is off.
  if (!settings.rs_method) {
    rs.SetFont(mFont.get());
    rs.SetTextColor(0xFF808080u);
    rs.SetTextAlign(ALIGN_CENTER, ALIGN_CENTER);
    rs.DrawText("Not Used", nullptr, width / 2.0, height / 2.0);
  } else if (settings.rs_filter == 0) {
    if (mPatternGradient) {
      rs.NoPen();
      rs.SetFillGradient(mPatternGradient.get());
      rs.Rectangle(nullptr, 1, 1, width - 1, height - 1);
      rs.ResetFillGradient();
      rs.SetSolidFill();
    }
  } else {
    rs.SetImageFilter(settings.rs_filter);
    // Takes the 4 x 4 pattern without its white border. A control of 102 x 52 gives a target of
    // 100 x 50, so each pattern pixel covers 25 x 12.5.
    if (mPatternBitmap) rs.DrawBitmapPart(mPatternBitmap, 1, 1, 4, 4, 1, 1, width - 2, height - 2, false, nullptr);
  }
  // Painted last, over the one-pixel margin that both pattern branches leave free.
  scene_frame_paint(rs, width, height);
}

// ---- the control ----

TRszViewControl::TRszViewControl(QWidget* owner, TRszViewScene* scene) : TQLNCustomControl(owner) {
  SetScene(scene);
}

// Unlinks the scene without freeing it, so the scene has to be still alive when the control goes.
TRszViewControl::~TRszViewControl() { SetScene(nullptr); }
