// TToolHint: the hint window of the tool menu's variations. A menu item's hint names a
// variation of the current tool by a key, a code, ":" and a value ("sh:star"); the window
// would preview it. No command gives the window a key or a current tool, so it is never
// shown and its parser answers no variation: the tool menu, which asks it, changes nothing.
//
//   TToolHint hint(composer, 200, 200, 30);
//   if (const rToolProfile* tool = hint.ParseKey(item_hint)) ... apply it ...
//   hint.ClearPainter();   // after a change of the colour theme
//
// UI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "capture/records/com_profiles.h"

class QTimer;
class cCustomDraw;

class TToolHint : public QWidget {
public:
  // A tool-tip window of width x height with a timer of interval ms (its tick does nothing
  // while there is no key); nothing shown, both tool records empty.
  TToolHint(QWidget* owner, int32_t width, int32_t height, int32_t interval_ms);
  ~TToolHint() override;

  // The key split at its first ":" into code and value. With the current tool as it always
  // is (empty), only "ct" (the current tool) and "df" (a new record of the current tool's
  // kind with its defaults) answer, both without an attribute record; every other code
  // and a key without ":" answer null. An answer replaces the previous preview, which
  // stays the window's.
  const rToolProfile* ParseKey(std::string_view key);
  // Drops the painter's pictures and its gradients, made again at their next use.
  void ClearPainter();

  const std::string& Key() const { return mKey; }
  const rToolProfile& CurrentTool() const { return mCurrentTool; }
  const rToolProfile* Preview() const { return mPreview.get(); }
  QTimer* Timer() const { return mTimer; }
  cCustomDraw* Painter() const { return mPainter.get(); }

private:
  std::string mKey;
  rToolProfile mCurrentTool;
  std::unique_ptr<rToolProfile> mPreview;
  QTimer* mTimer;  // a child of the window
  std::unique_ptr<cCustomDraw> mPainter;
};
