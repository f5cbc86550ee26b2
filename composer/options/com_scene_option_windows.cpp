/*
 * Opens the scene's option windows on demand and remembers them, one reference per kind. Open
 * passes a reference and a factory to option_window_open, so a form is built only when none of its
 * kind is open; Window reads the same references and opens nothing. The forms all get the same
 * scene edit and so work on the same settings.
 */
#include "composer/options/com_scene_option_windows.h"

#include <vector>

#include "composer/options/form_background.h"
#include "composer/options/form_border.h"
#include "composer/options/form_margin.h"
#include "composer/options/form_reflection.h"
#include "composer/options/form_resize.h"

// The edit holds two references, so the commons and the composer must outlive this object.
cSceneOptionWindows::cSceneOptionWindows(const rSceneEdit& edit) : mEdit(edit) {}
cSceneOptionWindows::~cSceneOptionWindows() = default;

TOptionWindow* cSceneOptionWindows::Open(eOptionWindow kind, const QWidget* left_dock) {
  const QPoint at = option_window_point(left_dock);
  switch (kind) {
    case OPTION_BORDER:
      return option_window_open<TFormBorder>(mBorder, [&] { return new TFormBorder(at.x(), at.y(), mEdit); });
    case OPTION_MARGIN:
      return option_window_open<TFormMargin>(mMargin, [&] { return new TFormMargin(at.x(), at.y(), mEdit); });
    case OPTION_REFLECTION:
      return option_window_open<TFormReflection>(mReflection,
                                                 [&] { return new TFormReflection(at.x(), at.y(), mEdit); });
    case OPTION_BACKGROUND:
      return option_window_open<TFormBackground>(mBackground,
                                                 [&] { return new TFormBackground(at.x(), at.y(), mEdit); });
    case OPTION_RESIZE:
      // mOutput stays owned here; the form gets a plain pointer, null unless SetOutputCalls ran
      // before this Open.
      return option_window_open<TFormResize>(mResize,
                                             [&] { return new TFormResize(at.x(), at.y(), mEdit, mOutput.get()); });
    default: return nullptr;
  }
}

// Null when no window of the kind is open, since a QPointer clears itself once its object is
// destroyed.
TOptionWindow* cSceneOptionWindows::Window(eOptionWindow kind) const {
  switch (kind) {
    case OPTION_BORDER: return mBorder.data();
    case OPTION_MARGIN: return mMargin.data();
    case OPTION_REFLECTION: return mReflection.data();
    case OPTION_BACKGROUND: return mBackground.data();
    case OPTION_RESIZE: return mResize.data();
    default: return nullptr;
  }
}

const std::vector<eOptionWindow>& cSceneOptionWindows::Kinds() {
  static const std::vector<eOptionWindow> kinds = {OPTION_MARGIN, OPTION_BORDER, OPTION_REFLECTION,
                                                   OPTION_BACKGROUND, OPTION_RESIZE};
  return kinds;
}
