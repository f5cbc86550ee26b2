// The filter sample of the resize editors: a 76 x 76 panel whose preview control fills it
// and shows the resampling filter of the scene settings ("Not Used" while the output is
// rendered at its size). The panel owns the preview's scene and lets the control go first.
//
//   auto* sample = new TResizeFilterView(page);
//   sample->move(152, 380);
//   sample->Refresh();   // after rs_method or rs_filter changed
#pragma once

#include <QWidget>

#include <memory>

class TRszViewControl;
class TRszViewScene;

class TResizeFilterView : public QWidget {
public:
  static constexpr int32_t cnSide = 76;
  explicit TResizeFilterView(QWidget* parent);
  ~TResizeFilterView() override;

  // Renders the sample again from the settings.
  void Refresh();
  TRszViewScene* Scene() const { return mScene.get(); }
  TRszViewControl* View() const { return mView; }

private:
  std::unique_ptr<TRszViewScene> mScene;
  TRszViewControl* mView = nullptr;
};
