// The output resize window "Output Image Resize Settings": a predefined size, a custom
// width and/or height or a scale, the scene's place when the aspect differs, an outer
// border, and whether the output is rendered at its size or resampled with a filter. Every
// change is stored at once; the composer's output preview is refitted only while "Apply
// changes in this dialog immediately ..." is ticked (a choice the window forgets on close).
#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>

#include "composer/options/com_option_window.h"
#include "composer/options/com_scene_resize.h"

class QComboBox;
class TQLNCheckBox;
class TQLNColorButton;
class TQLNLabel;
class TResizeFilterView;
class TSpinEditGauge;
class cPredSz;

class TFormResize : public TOptionWindow {
public:
  // output: the composer's size and refit calls; null: the changes are stored and synced
  // only.
  TFormResize(int32_t left, int32_t top, const rSceneEdit& edit, iOutputSizeCalls* output);
  ~TFormResize() override;

  const cPredSz& Sizes() const { return *mSizes; }
  const rResizeNotify& Flags() const { return mFlags; }

  TQLNCheckBox *reszUsePred = nullptr, *reszUseCust = nullptr, *reszUseScale = nullptr;
  QComboBox* reszPredef = nullptr;
  TQLNCheckBox *reszCUseX = nullptr, *reszCUseY = nullptr;
  TSpinEditGauge *reszCWidth = nullptr, *reszCHeight = nullptr, *reszScale = nullptr;
  TQLNLabel *reszLCX = nullptr, *reszLCY = nullptr;
  QComboBox *reszAlignVer = nullptr, *reszAlignHor = nullptr;
  TQLNCheckBox* reszRenOutB = nullptr;
  TSpinEditGauge* reszOutBorder = nullptr;
  TQLNColorButton* reszOutBClr = nullptr;
  TQLNCheckBox *reszRenderTo = nullptr, *reszResizeTo = nullptr;
  QComboBox* reszResFilter = nullptr;
  TResizeFilterView* reszFPanel = nullptr;
  TQLNCheckBox* reszOutApply = nullptr;
  // The colour dialog (tests answer it): true on OK with the colour.
  std::function<bool(uint32_t* argb, QPoint at)> ChooseColor;

protected:
  void LoadControls() override;
  QWidget* FirstFocus() override;

private:
  rResizeEdit ResizeEdit();
  void UpdateModeEnabled();
  void UpdateBorderEnabled();
  void UpdateMethod();

  std::unique_ptr<cPredSz> mSizes;
  rResizeNotify mFlags;
  iOutputSizeCalls* mOutput;
};
