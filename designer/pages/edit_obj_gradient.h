// TEditObjGradient: the page of a gradient definition (element kind 37, rObjGradient), which
// the pen and fill gradient commands name. It edits the name, opens the gradient editor on
// a working copy ("Define Gradient": use, cancel or remove), shows the gradient on the
// checker in a 145 x 145 preview, switches the optional gradient box (x, y, width, height:
// four value fields) and, inside an alarm section, the animate flag.
//
// Layout (286 x 383): "Gradient Name" with grName; the preview and "Define Gradient" at
// the right edge; "Animate" and "Use Gradient Box "; the box with valX1, valY1, valX2,
// valY2 and their buttons okX1 ... okY2, hidden while the box is off.
#pragma once

#include <memory>

#include "designer/pages/edit_obj_base.h"

class QCheckBox;
class QGroupBox;
class QWidget;
class rObjGradient;
struct rGradient;

// A gradient's copy for a preview, taken under the root's lock so that the preview draws
// without it: the values and stops (rGradient::Clone) and a bitmap gradient's picture,
// shared. The canvas's render threads build the element's own renderer gradient, so a
// preview never builds or reads it. Null for none.
std::unique_ptr<rGradient> gradient_preview_copy(const rGradient* gradient);
// The content of a gradient's preview: the gradient over (16, 16)-(width - 16, height - 16),
// without a pen; nothing for none or for a gradient that gives no renderer gradient.
void gradient_preview_draw(cRendererSurface& rs, int32_t width, int32_t height, rGradient* gradient);

class TEditObjGradient : public TEditObjBase {
public:
  explicit TEditObjGradient(iPageHost& host);
  ~TEditObjGradient() override;

  rObjGradient* Element() const { return mElement; }
  TPageNameField& GrName() const { return *mName; }
  TQLNButton* DefineButton() const { return mDefine; }
  QCheckBox* UseAnimate() const { return mUseAnimate; }
  QCheckBox* UseGBox() const { return mUseGBox; }
  QGroupBox* PanelGBox() const { return mPanelGBox; }
  TPageViewScene& PreviewScene() const { return mPreview->Scene(); }
  TPageViewControl* PreviewControl() const { return mPreview->Control(); }

  // "Define Gradient": the editor on a working copy of the element's gradient (a default
  // one when it has none), modal; use gives the element the copy, remove drops the
  // element's gradient, cancel changes nothing. The settings' place of the editor is kept.
  void DefineGradient();

  // The preview's content: a copy of the element's gradient (gradient_preview_copy) over
  // (16, 16)-(width - 16, height - 16); nothing without one.
  void DrawPreview(cRendererSurface& rs, int32_t width, int32_t height);

protected:
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The box panel from the flag; empty box values become "0" (unreported, as they draw the
  // same).
  void ShowBox();
  void FlagClicked(QCheckBox* box);

  rObjGradient* mElement = nullptr;
  TPageNameField* mName = nullptr;
  std::unique_ptr<TPagePreview> mPreview;
  TQLNButton* mDefine = nullptr;
  QCheckBox* mUseAnimate = nullptr;
  QCheckBox* mUseGBox = nullptr;
  QGroupBox* mPanelGBox = nullptr;
  TPageValueField* mBox[4] = {};
};
