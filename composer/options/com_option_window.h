// The frame of the composer's floating scene option windows: a heading, a scroll box with
// the window's controls, the footnote "Note: Changes apply immediately"; a tool window on
// top of the composer, one of each kind, freed when closed, Escape closes it. Each window
// loads its controls from the scene settings under its updating flag and writes every
// change back through the scene field routines at once.
//
//   QPointer<TFormBorder> border;                           // the composer's reference
//   option_window_open(border, [&] { return new TFormBorder(at.x(), at.y(), edit); });
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "composer/options/com_scene_fields.h"

class QScrollArea;
struct rComposition;
class TQLNHeading;
class TQLNLabel;

enum eOptionWindow : uint8_t {
  OPTION_BORDER = 0,
  OPTION_MARGIN = 1,
  OPTION_REFLECTION = 2,
  OPTION_BACKGROUND = 3,
  OPTION_WATERMARK = 4,
  OPTION_RESIZE = 5,
  OPTION_KINDS = 6
};

// The window's heading, also its menu caption ("" for the kinds built elsewhere).
const char* option_window_heading(eOptionWindow kind);

// Open option windows by kind: counted while shown (the tray's exit closes what is open).
int32_t option_windows_open(eOptionWindow kind);
// Closes every open option window (the composer hides, the program exits).
void option_windows_close_all();
// Reloads every open option window from the settings (the composer replaced them: a scene
// profile chosen, a composition opened).
void option_windows_update_all();

// Where the composer opens them: 125 px left of and 2 px below the left dock's top-left
// corner, in desktop coordinates.
QPoint option_window_point(const QWidget* left_dock);

// The colour dialog at a desktop point, alpha editable; true on OK with the colour.
bool option_color_dialog(uint32_t* argb, QPoint at);
TQLNLabel* option_window_label(QWidget* parent, const char* caption, int32_t x, int32_t y, int32_t width);

class TOptionWindow : public QWidget {
public:
  // A top-level tool window (the application owns it) of the client size with the kind's
  // heading, to be shown at (left, top).
  TOptionWindow(eOptionWindow kind, int32_t width, int32_t height, int32_t left, int32_t top,
                const rSceneEdit& edit);
  ~TOptionWindow() override;

  // Shows the settings in the controls, under the updating flag; no handler stores. The
  // composer calls it after it replaced the scene settings.
  void UpdateControls();
  bool Updating() const { return mUpdating; }

protected:
  // The panel inside the scroll box the controls go on.
  QWidget* Body() const { return mBody; }
  TQLNLabel* Footnote() const { return mFootnote; }
  // Puts the control (a child of the window) in the footnote's place below the scroll box,
  // instead of the footnote, and keeps it there when the window grows.
  void SetFootRow(QWidget* row);
  rComposition& Scene() const;
  const rSceneEdit& Edit() const { return mEdit; }
  // Loads the controls (the updating flag is set) and the control taking the focus on show.
  virtual void LoadControls() = 0;
  virtual QWidget* FirstFocus() = 0;
  // Runs fn under the updating flag.
  void Guarded(const std::function<void()>& fn);

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  eOptionWindow mKind;
  rSceneEdit mEdit;
  int32_t mLeft, mTop;
  bool mUpdating = false;
  bool mCounted = false;
  TQLNHeading* mHeading = nullptr;
  // Grows the window (once shown) to what its body's controls need, within the monitor.
  void FitBody();
  QScrollArea* mScroll = nullptr;
  QWidget* mBody = nullptr;
  TQLNLabel* mFootnote = nullptr;
  QWidget* mFootRow = nullptr;
  // The footnote (or the row in its place) along the bottom of a window of that size.
  void PlaceFoot(int32_t width, int32_t height);
};

// The composer's command: brings the open window to the front, or makes one and shows it.
template <class T>
T* option_window_open(QPointer<T>& slot, const std::function<T*()>& make) {
  if (!slot) {
    slot = make();
    slot->show();
  } else {
    slot->show();
    slot->raise();
  }
  slot->activateWindow();
  return slot.data();
}
