// The composer's hold on its scene option windows: one reference per kind (cleared when the
// window goes), the opening handlers its menu items call, and the captions of the
// "Scene Option Windows" submenu (each window's heading).
//
//   cSceneOptionWindows windows(edit);          // a member of the composer window
//   windows.Open(OPTION_MARGIN, dockMainLeft);  // a menu item's handler
#pragma once

#include <QPointer>

#include <memory>
#include <vector>

#include "composer/options/com_option_window.h"
#include "composer/options/com_scene_resize.h"

class TFormBackground;
class TFormBorder;
class TFormMargin;
class TFormReflection;
class TFormResize;

class cSceneOptionWindows {
public:
  explicit cSceneOptionWindows(const rSceneEdit& edit);
  ~cSceneOptionWindows();
  // The composer's output size and refit calls the resize window asks for (none: it
  // stores and syncs only).
  void SetOutputCalls(std::unique_ptr<iOutputSizeCalls> output) { mOutput = std::move(output); }
  // Brings the open window of the kind to the front, or opens one 125 px left of and 2 px
  // below the dock's top-left corner; null for a kind these five do not cover.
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
  QPointer<TFormResize> mResize;
  std::unique_ptr<iOutputSizeCalls> mOutput;
};
