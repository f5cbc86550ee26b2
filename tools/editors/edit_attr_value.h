// TEditAttrValue and TEditAttrZoom: the pages of the composer's tool pane that edit a number
// of the current tool with a spin edit and a slider. The value page edits a pen width
// (0..999 px) or a text spacing (0..99 px), its slider whole pixels 0..99; the zoom page a
// magnifier's zoom (100..2000 %), its slider 100..500 %. A tool value outside a control's
// range is shown held to it and stays as it is until the user changes it. Every real change
// is written under the tool root's lock and reported to the handler bound with the attribute.
//
//   auto* page = new TEditAttrValue(pane);
//   page->Bind(node, attr, [this](rToolAttr* a) { ToolAttrChanged(a); }, root);
//   page->show();                    // shows the attribute's value
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>

#include "views/com_tool_attrs.h"

class QDoubleSpinBox;
class QLabel;
class QSlider;
class QSpinBox;

class TEditAttrValue : public QWidget, public TEditAttrBase {
public:
  explicit TEditAttrValue(QWidget* parent);

  // Fills the controls from the attribute (the pane calls it when it shows the page).
  void ShowValue();
  // The handlers of the spin edit and the slider: the attribute takes the value.
  void EditChange(double value);
  void SliderChange(int value);

  QLabel* Caption() const { return mCaption; }
  QDoubleSpinBox* Edit() const { return mEdit; }
  QSlider* Slider() const { return mSlider; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  double* ValueSlot() const;
  void Take(double value);

  bool mUpdating = true;  // set while the controls are filled: their change events are ours
  QLabel* mCaption = nullptr;
  QDoubleSpinBox* mEdit = nullptr;
  QSlider* mSlider = nullptr;
};

class TEditAttrZoom : public QWidget, public TEditAttrBase {
public:
  explicit TEditAttrZoom(QWidget* parent);

  void ShowValue();
  void EditChange(int value);
  void SliderChange(int value);

  QSpinBox* Edit() const { return mEdit; }
  QSlider* Slider() const { return mSlider; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  int32_t* ZoomSlot() const;
  void Take(int32_t value);

  bool mUpdating = true;
  QSpinBox* mEdit = nullptr;
  QSlider* mSlider = nullptr;
};
