// The composer's hold on its scene option windows: one reference per kind (cleared when the
// window goes), the opening handlers its menu items call, and the captions of the
// "Scene Option Windows" submenu (each window's heading).
//
//   cSceneOptionWindows windows(edit);          // a member of the composer window
//   windows.Open(OPTION_MARGIN, dockMainLeft);  // a menu item's handler
#pragma once

#include <QPointer>

#include <vector>

#include "composer/window/com_option_window.h"

class TFormBackground;
class TFormBorder;
class TFormMargin;
class TFormReflection;

class cSceneOptionWindows {
public:
  explicit cSceneOptionWindows(const rSceneEdit& edit) : mEdit(edit) {}
  // Brings the open window of the kind to the front, or opens one 125 px left of and 2 px
  // below the dock's top-left corner; null for a kind these four do not cover.
  TOptionWindow* Open(eOptionWindow kind, const QWidget* left_dock);
  TOptionWindow* Window(eOptionWindow kind) const;
  // The kinds in submenu order (captions: option_window_heading).
  static const std::vector<eOptionWindow>& Kinds();

private:
  rSceneEdit mEdit;
  QPointer<TFormBorder> mBorder;
  QPointer<TFormMargin> mMargin;
  QPointer<TFormReflection> mReflection;
  QPointer<TFormBackground> mBackground;
};
