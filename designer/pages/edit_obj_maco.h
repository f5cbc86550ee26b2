// TEditObjMaCo: the page of the master composition command (kind 31), whose entry keeps the
// composition mode (eCompositionMode, 0 to 28) inline in keywords[0]: how everything drawn
// after it combines with what is drawn already. The list names the 29 modes; the preview
// shows the chosen one at once (a disc, the destination, under a square, the source), and the
// element takes it on the fifth 50 ms tick after the last change (cDelayedApply), so that
// stepping through the list with the arrows asks for no redraw of the design at each step. A
// mode still pending when the page closes (or FlushPending runs) is applied once then. A
// stored mode above 28 selects nothing, and nothing is written, until the user chooses one.
//
// Layout (286 x 310): "Screen Composition Mode" over the list blendMode (20 rows shown);
// the 145 x 242 preview at the right edge below it.
#pragma once

#include <cstdint>
#include <memory>

#include "designer/pages/edit_obj_base.h"
#include "framework/raster/zef_bitmaps.h"

class QComboBox;

// The 29 mode names in eCompositionMode order ("Normal Alpha Blending", "Clear" ... "Invert
// RGB").
inline constexpr int32_t cnCompositionModeCount = 29;
extern const char* const cnCompositionModeNames[cnCompositionModeCount];

// The content of the composition preview for a mode (a mode outside 0 to 28 blends by alpha):
// the picture, when given, at its own size centred 16 pixels from the top; the destination, a
// yellow-to-orange disc of radius 55 about (w / 2, h * 3 / 4 - 10); then in the mode the
// source, a translucent light-blue-to-navy square of 120 with corners of 16 at
// ((w - 120) / 2, h / 2 - 60). The context blends by alpha again afterwards, so the frame is
// always drawn.
void maco_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, int32_t mode, cBitmap* picture);

class TEditObjMaCo : public TEditObjBase {
public:
  explicit TEditObjMaCo(iPageHost& host);
  ~TEditObjMaCo() override;

  // The entry's mode byte; null while the entry is no composition command.
  uint8_t* Element() const { return mMode; }
  QComboBox* BlendMode() const { return mList; }
  TPagePreview& Preview() const { return *mPreview; }
  // The picture of the preview ("..\comp_img.png"); null when it could not be opened.
  cBitmap* Picture() const { return mPicture.get(); }
  // The delayed slot of the mode.
  int32_t ModeSlot() const { return mSlot; }

protected:
  void FormShow() override;

private:
  void ListChanged();
  // Under the root's lock: the list's mode into the element; true when it changed.
  bool ApplyMode();
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

  uint8_t* mMode = nullptr;
  QComboBox* mList = nullptr;
  std::unique_ptr<cBitmap, rBitmapRelease> mPicture;
  std::unique_ptr<TPagePreview> mPreview;
  int32_t mSlot = -1;
};
