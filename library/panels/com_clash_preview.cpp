/*
 * Draws a clash entry as two captioned thumbnails, loading them on first use and keeping them in
 * the entry. The scene owns only its font and asks its source for the entry at each Render, so a
 * changed choice shows at the next drawing.
 */
#include "library/panels/com_clash_preview.h"

#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "library/model/com_library_rules.h"
#include "tools/browser/com_thumb_scene.h"

void clash_entry_load(rClashEntry& entry) {
  if (entry.loaded) return;
  // Set before the reads, so a file that fails to load is not tried again at every drawing.
  entry.loaded = true;
  entry.existing_thumb.reset(thumb_file_load(entry.existing, entry.signature));
  entry.added_thumb.reset(thumb_file_load(entry.added, entry.signature));
}

void clash_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, rClashEntry* entry, cFont& font) {
  rs.Clear(cnClashPreviewBackground);
  if (entry) {
    clash_entry_load(*entry);
    rPreviewBox boxes[2];
    clash_preview_boxes(width, height, boxes[0], boxes[1]);
    const struct {
      cBitmap* thumb;
      const char* caption;
    } panes[2] = {{entry->existing_thumb.get(), "Existing Item"}, {entry->added_thumb.get(), "New Item"}};
    for (int32_t i = 0; i < 2; ++i) {
      const rPreviewBox& box = boxes[i];
      if (box.side <= 0) continue;
      rs.ResetStyles();
      thumb_draw_box(rs, box.left, box.top, box.side, box.side, panes[i].thumb, true, panes[i].caption, 0xFFFFFFFFu,
                     font);
    }
  }
  thumb_draw_frame(rs, width, height);
}

TClashPreviewScene::TClashPreviewScene() : mFont(std::make_unique<cFontWinTT>()) {
  mFont->SetFaceName("Arial");
  mFont->SetSizePt(12);
}

TClashPreviewScene::~TClashPreviewScene() = default;

void TClashPreviewScene::Render(int32_t width, int32_t height) {
  // The entry is modified by loading, and its pointer must stay valid for this call.
  clash_preview_draw(*Renderer(), width, height, mSource ? mSource() : nullptr, *mFont);
}
