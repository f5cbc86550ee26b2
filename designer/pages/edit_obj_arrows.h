// TEditObjArrows: the page of the pen arrows command (element kind 17, rObjPenArrows, "Pen
// Arrows"): the switches of the starting and the ending head, at once, and each head's size
// in percent as a spin edit with a slider, written a quarter second after its last move or at
// once on Enter; a 145 x 145 preview of a line with the heads, drawn by the rule the element
// draws with, follows every move at once.
//
// Layout (286 x 320): useBegin on the top edge of the first panel with valBegin and
// trackBegin; useFinal on the second with valFinal and trackFinal; Panel1 with the preview at
// the right.
#pragma once

#include <memory>

#include "designer/pages/edit_obj_base.h"
#include "elements/kinds/com_skins_lines.h"

class QCheckBox;
class TPageNumberRow;
class rObjPenArrows;

// The heads the preview draws: the element's switches, the sizes (percent) the sliders show.
struct rArrowHeads {
  bool use_begin = false;
  bool use_final = false;
  int32_t begin_size = 200;
  int32_t final_size = 200;
};

// The preview's line: from (width - 20, 20) to (20, height - 20) with the heads, fitted as
// the element's lines fit them.
rMarkedLinePlan arrows_preview_plan(const rArrowHeads& heads, int32_t width, int32_t height);
// Draws that line, 2 pixels wide in black, with the heads given to the surface as the
// element gives them, and takes the heads off the surface again.
void arrows_preview_draw(cRendererSurface& rs, const rArrowHeads& heads, int32_t width, int32_t height);

class TEditObjArrows : public TEditObjBase {
public:
  explicit TEditObjArrows(iPageHost& host);
  ~TEditObjArrows() override;

  rObjPenArrows* Element() const { return mElement; }
  QCheckBox* UseBegin() const { return mUseBegin; }
  QCheckBox* UseFinal() const { return mUseFinal; }
  TPageNumberRow& Begin() const { return *mBegin; }
  TPageNumberRow& Final() const { return *mFinal; }
  TPageViewScene& PreviewScene() const { return mPreview->Scene(); }
  // What the preview draws: the element's switches with the sizes the sliders show, applied
  // or not yet.
  rArrowHeads Shown() const;
  // The preview's content, under the root's lock.
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

protected:
  void FormShow() override;

private:
  // The switches checked from the element, each size's controls enabled by its switch.
  void ShowSwitches();
  void SwitchClicked(bool begin);
  void Repaint();

  rObjPenArrows* mElement = nullptr;
  QCheckBox* mUseBegin = nullptr;
  QCheckBox* mUseFinal = nullptr;
  TPageNumberRow* mBegin = nullptr;
  TPageNumberRow* mFinal = nullptr;
  std::unique_ptr<TPagePreview> mPreview;
};
