// The magnifier tool settings dialog: edits one magnifier record (an object's or the
// current tool's) on a working copy, on the frame of the tool dialogs (form_tool_dialog.h),
// with a live lens over the object's image (or a generated checker) and the magnifier
// profiles. Every control stores into the copy at once, selects the matching profile and
// redraws the preview; Apply copies the working record back (and, when asked, into the
// current tool), without the shadow when it is off; Cancel, Escape and the close box change
// nothing but "<Last>".
//
//   TFormToolMagn dialog(magnifier_for_object(composer, left, top, image, &object, &settings.tool_magn, pool));
//   if (dialog.exec() == QDialog::Accepted) ... redraw the object ...
//
// The caller owns the dialog and the sample image; closing the dialog frees neither.
#pragma once

#include <cstdint>
#include <string>

#include "capture/records/com_magnifier_attr.h"
#include "tools/dialogs/form_tool_dialog.h"

class QComboBox;
class TQLNCheckBox;
class TQLNColorButton;
class TSpinEditGauge;
class cBitmap;
class cColorsPool;
struct rColorButton;

struct rToolMagnOptions : rToolDialogOptions {
  cBitmap* sample = nullptr;           // the picture under the lens; none: a checker
  rTMagnAttr* record = nullptr;        // receives the working record on Apply
  rTMagnAttr* current_tool = nullptr;  // also receives it with "Set also as The Current Tool"
};

// The composer's two ways to open the dialog below its left dock: for the selected
// magnifier object (its image as the sample, the current tool offered as a second
// target), or for the current tool itself.
rToolMagnOptions magnifier_for_object(QWidget* owner, int32_t dock_left, int32_t dock_top, cBitmap* image,
                                      rTMagnAttr* object, rTMagnAttr* current_tool, const cColorsPool* web_safe);
rToolMagnOptions magnifier_for_current_tool(QWidget* owner, int32_t dock_left, int32_t dock_top, rTMagnAttr* tool,
                                            const cColorsPool* web_safe);

// The upsampling filter box: ten entries, "None" first. The entry of a filter code (0,
// "None", for a code not listed) and the code of an entry.
inline constexpr int32_t cnMagnifierFilters = 10;
int32_t magnifier_filter_index(uint8_t code);
uint8_t magnifier_filter_code(int32_t index);
const char* magnifier_filter_caption(int32_t index);

enum eToolMagnPage : int32_t { TOOLMAGN_EFFECT, TOOLMAGN_SHADOW, TOOLMAGN_PAGES };

class TFormToolMagn : public TFormToolDialog {
public:
  explicit TFormToolMagn(const rToolMagnOptions& options);
  ~TFormToolMagn() override;

  const rTMagnAttr* PreviewMagnifier() const override { return mWorking; }
  cBitmap* PreviewPicture() const override { return mSample; }

  rTMagnAttr& Working() { return *mWorking; }

  // The "Effect" page, for tests.
  TSpinEditGauge* Factor() const { return mFactor; }
  QComboBox* LensShape() const { return mShape; }
  TQLNCheckBox* UseBorder() const { return mUseBorder; }
  TSpinEditGauge* Border() const { return mBorder; }
  TSpinEditGauge* Rounding() const { return mRounding; }
  TQLNColorButton* BorderColor() const { return mBorderColor; }
  QComboBox* GlassEffect() const { return mGlass; }
  TSpinEditGauge* Dilation() const { return mDilation; }
  QComboBox* Filter() const { return mFilter; }
  rColorButton BorderBinding() const;

protected:
  void ShowRecord() override;

private:
  void BuildEffectPage(QWidget* page);
  void BindHandlers();
  void ShowRounding();
  void UpdateDilationRange();

  cBitmap* mSample;
  rTMagnAttr* mWorking;
  TSpinEditGauge* mFactor = nullptr;
  QComboBox* mShape = nullptr;
  TQLNCheckBox* mUseBorder = nullptr;
  TSpinEditGauge* mBorder = nullptr;
  TSpinEditGauge* mRounding = nullptr;
  TQLNColorButton* mBorderColor = nullptr;
  QComboBox* mGlass = nullptr;
  TSpinEditGauge* mDilation = nullptr;
  QComboBox* mFilter = nullptr;
};
