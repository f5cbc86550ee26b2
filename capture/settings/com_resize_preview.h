// The output resize settings' two helpers: the list of predefined output sizes the resize
// dialogs offer, and the small preview that shows the chosen resampling filter on a 4 x 4
// pattern of coloured pixels enlarged to the whole control, or "Not Used" when the output
// is rendered at its size instead of being resampled.
//
//   cPredSz sizes;
//   sizes.Add(1024, 768, "XGA");
//   sizes.Add(0, 0, "");                              // a blank line
//   auto* scene = new TRszViewScene;                  // the dialog frees it
//   auto* view = new TRszViewControl(panel, scene);   // after the view is gone
//   scene->Invalidate(true, 0, 0);                    // after rs_method or rs_filter changed
//
// UI thread only. The preview reads rs_method and rs_filter of the settings record's scene
// settings (gCaptureCommons) at every render; their defaults while there is no record.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "controls/scenes/qln_control.h"
#include "framework/core/zef_base_array.h"
#include "framework/core/zef_base_lists.h"

class cBitmap;
class cFontWinTT;
class cGradientBitmap;

// ---- predefined sizes ----

struct rPredSz {
  rPredSz* next;
  int32_t width;   // 0 with height 0: no size (a blank line or a group heading)
  int32_t height;
  rItemText caption;  // shown after the size; may be empty
};

class cPredSz : public cObjectArray {
public:
  cPredSz();
  ~cPredSz() override { Clear(); }

  // Appends an item with the three values; null when the list cannot grow or the caption
  // cannot be copied.
  rPredSz* Add(int32_t width, int32_t height, std::string_view caption);
  rPredSz* Size(int32_t index) const { return static_cast<rPredSz*>(Item(index)); }
  rPredSz* FirstSize() const { return static_cast<rPredSz*>(First()); }

protected:
  void FinalizeItems(void* first, int32_t count) override;
  bool CopyItems(const void* source, void* target, int32_t count) override;
  cArray* NewEmptyCopy() const override;
};

// ---- the resampling preview ----

// The pattern of the preview, rows from the top, colours 0xAARRGGBB.
extern const uint32_t cnResizePattern[4][4];

class TRszViewScene : public TRenderingSceneDirect {
public:
  // The font (Tahoma, 10), the pattern gradient and the 6 x 6 pattern bitmap (the pattern
  // at 1..4 on white); a part that cannot be made stays empty and the scene still draws.
  TRszViewScene();
  ~TRszViewScene() override;

  // White, then "Not Used" in grey about the centre when rs_method is off, else the pattern
  // enlarged to (1, 1)-(width - 1, height - 1): as a bitmap-gradient fill for filter 0,
  // else through the image filter rs_filter; then a one-pixel black frame.
  void Render(int32_t width, int32_t height) override;

  bool HasPatternBitmap() const { return mPatternBitmap != nullptr; }
  bool HasPatternGradient() const { return mPatternGradient != nullptr; }

private:
  std::unique_ptr<cFontWinTT> mFont;
  cBitmap* mPatternBitmap = nullptr;  // one reference held
  std::unique_ptr<cGradientBitmap> mPatternGradient;
};

// Shows a TRszViewScene; never owns it. The caller aligns it to the panel and links the
// scene (the constructor does that part).
class TRszViewControl : public TQLNCustomControl {
public:
  TRszViewControl(QWidget* owner, TRszViewScene* scene);
  ~TRszViewControl() override;
};
