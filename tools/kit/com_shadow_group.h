// The controls of one shadow as every tool dialog shows them: "Use ... Shadow ", the type
// radios "Drop" and "Zoom" in " Shadow Type ", the four heading radios in
// " Shadow Heading ", "Use Blur", the colour button, "Radius (px)", "Offset (px)" and,
// where the shadow has them, "Shadow from Outline (px)" with its width. The group is bound
// to a record, not to a dialog: each change is stored in the shadow at once and reported
// through OnChanged (the dialog syncs its profile box and redraws its preview).
//
//   cShadowGroup group(page, "Use Shape Shadow ", SHADOW_OUTLINE_WITH_USE, &guard);
//   group.Bind(working.shape_shadow.get());     // loads the controls under the guard
//   group.OnChanged = [this] { SyncProfile(); Redraw(); };
//   group.OnColorClick = [this](TQLNColorButton* b) { OpenColorPopup(b, ...); };
//
// The guard is the dialog's: every handler returns at once while it is set, and the group
// sets it while it writes its own controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QWidget;
class TQLNCheckBox;
class TQLNColorButton;
class TSpinEditGauge;
struct rShadowAttr;

// How a group's outline controls behave: absent, enabled with the use switch (the shape
// shadows) or left as they are by it (the line shadow, which shows them only for some
// line kinds).
enum eShadowOutline : int32_t { SHADOW_OUTLINE_NONE, SHADOW_OUTLINE_WITH_USE, SHADOW_OUTLINE_FREE };

class cShadowGroup {
public:
  cShadowGroup(QWidget* parent, const std::string& use_caption, eShadowOutline outline, bool* guard);
  ~cShadowGroup();
  cShadowGroup(const cShadowGroup&) = delete;
  cShadowGroup& operator=(const cShadowGroup&) = delete;

  // Binds the shadow (null: the controls keep what they show and store nothing) and loads it.
  void Bind(rShadowAttr* shadow);
  rShadowAttr* Shadow() const { return mShadow; }
  // Shows every control from the shadow, under the guard.
  void Load();
  // The "Zoom" radio and the outline controls, shown or hidden (the line shadow's, by line kind).
  void SetZoomAndOutlineVisible(bool on);

  std::function<void()> OnChanged;
  // Left and right click on the colour button: the dialog's colour pop-up and mixer.
  std::function<void(TQLNColorButton* button)> OnColorClick;
  std::function<void(TQLNColorButton* button)> OnColorRClick;

  // The controls, for the dialogs' layouts and for tests.
  TQLNCheckBox* Use() const { return mUse; }
  TQLNCheckBox* TypeRadio(int32_t index) const { return index == 0 ? mDrop : mZoom; }
  TQLNCheckBox* HeadingRadio(int32_t index) const { return mHeading[index & 3]; }
  TQLNCheckBox* UseBlur() const { return mUseBlur; }
  TQLNColorButton* Color() const { return mColor; }
  TSpinEditGauge* Radius() const { return mRadius; }
  TSpinEditGauge* Offset() const { return mOffset; }
  TQLNCheckBox* UseOutline() const { return mUseOutline; }
  TSpinEditGauge* Outline() const { return mOutline; }
  QGroupBox* TypeBox() const { return mTypeBox; }
  QGroupBox* HeadingBox() const { return mHeadingBox; }

private:
  void ShowRadios();
  void ShowEnabled();
  bool Idle() const { return mShadow && !*mGuard; }
  void Changed();

  bool* mGuard;
  eShadowOutline mOutlineKind;
  rShadowAttr* mShadow = nullptr;
  TQLNCheckBox* mUse;
  QGroupBox* mTypeBox;
  TQLNCheckBox* mDrop;
  TQLNCheckBox* mZoom;
  QGroupBox* mHeadingBox;
  TQLNCheckBox* mHeading[4];
  TQLNCheckBox* mUseBlur;
  TQLNColorButton* mColor;
  QLabel* mRadiusLabel;
  TSpinEditGauge* mRadius;
  QLabel* mOffsetLabel;
  TSpinEditGauge* mOffset;
  TQLNCheckBox* mUseOutline = nullptr;
  TSpinEditGauge* mOutline = nullptr;
};
