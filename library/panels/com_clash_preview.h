// The clash window's preview: the library's existing item above, the item that would
// overwrite it below, each as a thumbnail box with its caption, on grey in a black frame.
//
//   rClashEntry entry{.added = "/src/Arrow.zvt", .existing = "/lib/Arrow.zvt", .signature = sig};
//   clash_preview_draw(rs, width, height, &entry, font);   // the context attached
//
// The thumbnails are read once, on the entry's first drawing; a file that does not read as a
// container of its type shows its box empty (the checkerboard).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/scenes/qln_scene.h"
#include "tools/browser/com_thumb_list.h"

class cFont;
class cFontWinTT;
class cRendererSurface;

// One clash of an added item with an item of the library.
struct rClashEntry {
  std::string added;      // the new item's file
  std::string existing;   // the library's file it would overwrite
  std::string signature;  // the container signature of its library type
  int32_t item = 0;       // the caller's index of the added item
  bool overwrite = true;
  bool loaded = false;    // both thumbnails read (or tried)
  tThumbBitmap existing_thumb, added_thumb;
};

inline constexpr uint32_t cnClashPreviewBackground = 0xFF808080u;

// Reads the entry's thumbnails once.
void clash_entry_load(rClashEntry& entry);

// The picture of width x height for the entry; null draws only the background and frame.
void clash_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, rClashEntry* entry, cFont& font);

// The scene of the preview, drawn directly: it draws the entry the source answers.
class TClashPreviewScene : public TRenderingSceneDirect {
public:
  TClashPreviewScene();
  ~TClashPreviewScene() override;
  void SetSource(std::function<rClashEntry*()> source) { mSource = std::move(source); }
  void Render(int32_t width, int32_t height) override;

private:
  std::function<rClashEntry*()> mSource;
  std::unique_ptr<cFontWinTT> mFont;
};
