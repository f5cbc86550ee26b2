// TFormAnimDef: the "Value Animation" dialog, which decides whether and how a value of an
// element moves while the tool shows: linearly between a minimum and a maximum (with a
// shift added at the start), or as the X or Y coordinate of the points of a path element
// defined before the element; with a speed, a loop mode and a starting direction. The
// animation buttons of the property pages open it (gPageAnimationDialog, which this unit
// fills) on a working copy of the value's cAnimation.
//
//   TFormAnimDef dialog(owner, x, y, &animation, {"Path_1", "wave"});
//   if (dialog.exec() == QDialog::Accepted) ...   // "Apply" copied the ten settings
//
// The dialog edits a copy of its own; "Apply" copies it into the animation it was given
// (cAnimation::Assign) and closes with Accepted; "Cancel", Escape and the window's close
// button change nothing. Enter commits the number typed into a spin edit and otherwise only
// presses the button that has the focus: it never closes the dialog by itself. The dialog
// checks no ranges between its numbers (a minimum above the maximum, a zero speed, an empty
// path are kept as they are).
//
// Layout (client 172 x 474, a tool window captioned gAppTitle): the heading "Value
// Animation"; "Use Animation"; the bar "Linear Value" with Minimum, Maximum, Shift; the bar
// "Path Coordinate" with the path list and X, Y; the bar "Common Options" with Speed,
// Loop or Bounce, Forth or Back; "Apply" and "Cancel" at the bottom right.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/scenes/qln_commons.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TQLNHeading;
class cAnimation;
struct rAnimationDialogArgs;

// Which parts of the dialog take input for the settings: the two kinds and the common
// options while the animation is used; the linear rows (minimum, maximum, shift) or the
// path rows (list, X, Y) after its kind, and neither while it is not used.
struct rAnimDefEnabled {
  bool kinds = false;
  bool linear = false;
  bool path = false;
  bool common = false;
};
rAnimDefEnabled anim_def_enabled(const cAnimation& animation);

// The offered name to select for the stored path name: the first whose upper_trimmed key
// equals the stored one's (ASCII case and trailing blanks ignored); -1 for none.
int32_t anim_def_path_index(const std::vector<std::string>& names, const std::string& stored);

class TFormAnimDef : public QDialog {
public:
  // The spin edits: numbers with 3 decimals within +-1,000,000; the arrows step minimum,
  // maximum and shift by 1, speed by 0.1.
  static constexpr int32_t cnDecimals = 3;
  static constexpr double cnLimit = 1000000;

  // Owned by owner (the designer's window), placed at (x, y) on show; animation may be
  // null (Apply then changes nothing but the result).
  TFormAnimDef(QWidget* owner, int32_t x, int32_t y, cAnimation* animation, std::vector<std::string> path_names);
  ~TFormAnimDef() override;

  // Where the dialog goes for its point on that desktop: kept 10 pixels inside the right
  // and 35 inside the bottom edge of the point's monitor (window_move_onscreen_in).
  rScreenPoint PlaceIn(const rMonitorLayout& layout) const;

  const cAnimation& Working() const { return *mWorking; }
  TQLNHeading* Heading() const { return mHeading; }
  QCheckBox* UseAnim() const { return mUseAnim; }
  QRadioButton* OptLinear() const { return mOptLinear; }
  QRadioButton* OptPath() const { return mOptPath; }
  QDoubleSpinBox* ValMin() const { return mValMin; }
  QDoubleSpinBox* ValMax() const { return mValMax; }
  QDoubleSpinBox* ValSh() const { return mValSh; }
  QDoubleSpinBox* ValSpeed() const { return mValSpeed; }
  QComboBox* ValPath() const { return mValPath; }
  QRadioButton* OptX() const { return mOptX; }
  QRadioButton* OptY() const { return mOptY; }
  QRadioButton* OptLoop() const { return mOptLoop; }
  QRadioButton* OptBounce() const { return mOptBounce; }
  QRadioButton* OptForth() const { return mOptForth; }
  QRadioButton* OptBack() const { return mOptBack; }
  QLabel* LbCommon() const { return mLbCommon; }
  QPushButton* BtnApply() const { return mApply; }
  QPushButton* BtnCancel() const { return mCancel; }
  // Every control that takes input after the use switch, for the enabled rules.
  std::vector<QWidget*> LinearRow() const;
  std::vector<QWidget*> PathRow() const;
  std::vector<QWidget*> CommonRow() const;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The dialog sees Enter and Escape before its controls.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();
  QDoubleSpinBox* AddSpin(QWidget* body, const char* label, const char* name, int32_t y, double step,
                          double cAnimation::*field, QLabel*& caption);
  QRadioButton* AddOption(QWidget* parent, const char* caption, const char* name, int32_t x, int32_t y,
                          int32_t width);
  // Fills every control from the working copy (once, at the first show).
  void Fill();
  void ShowEnabled();
  void ApplyClicked();

  int32_t mX = 0, mY = 0;
  cAnimation* mAnimation = nullptr;
  std::unique_ptr<cAnimation> mWorking;
  std::vector<std::string> mPathNames;
  int32_t mUpdating = 0;
  bool mFilled = false;

  TQLNHeading* mHeading = nullptr;
  QWidget* mBody = nullptr;
  std::vector<QWidget*> mBars;
  QCheckBox* mUseAnim = nullptr;
  QRadioButton *mOptLinear = nullptr, *mOptPath = nullptr;
  QLabel *mLbMin = nullptr, *mLbMax = nullptr, *mLbSh = nullptr, *mLbPath = nullptr, *mLbCommon = nullptr,
         *mLbSpeed = nullptr;
  QDoubleSpinBox *mValMin = nullptr, *mValMax = nullptr, *mValSh = nullptr, *mValSpeed = nullptr;
  QComboBox* mValPath = nullptr;
  QRadioButton *mOptX = nullptr, *mOptY = nullptr, *mOptLoop = nullptr, *mOptBounce = nullptr, *mOptForth = nullptr,
               *mOptBack = nullptr;
  QButtonGroup *mKinds = nullptr, *mCoords = nullptr, *mLoops = nullptr, *mHeads = nullptr;
  QPushButton *mApply = nullptr, *mCancel = nullptr;
};

// The dialog on the hook's arguments, modal: true after "Apply", the settings then in the
// working copy the arguments hand it. gPageAnimationDialog holds it.
bool form_anim_def_run(rAnimationDialogArgs& args);
