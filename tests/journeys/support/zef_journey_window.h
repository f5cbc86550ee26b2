// A window of another program for a journey to work on: a plain X top-level window on a
// connection of its own, whose pixels are a known picture (its background, so the X server
// paints it without the test answering exposures). The constructor returns once the window
// manager framed it, it is viewable and its client shows the picture.
#pragma once

#include <cstdint>
#include <string>

#include "tests/journeys/support/zef_journey_files.h"

struct _XDisplay;

namespace zef_journey {

class cJourneyWindow {
public:
  // Asked for at (x, y) on the root (the frame's top left under a window manager); the
  // client's size is the picture's.
  cJourneyWindow(const rJourneyImage& picture, rJourneyPoint at, const std::string& title);
  ~cJourneyWindow();
  cJourneyWindow(const cJourneyWindow&) = delete;
  cJourneyWindow& operator=(const cJourneyWindow&) = delete;

  bool Ready() const { return mReady; }
  unsigned long Id() const { return mWindow; }
  // Where the client is on the root now, and where it lies inside the window manager's frame
  // (in a capture of the framed window).
  rJourneyRect Client() const;
  rJourneyRect ClientInFrame() const;
  // Unmapped, as a program hides its window; true once it is no longer viewable. The
  // picture stays.
  bool Hide();
  const rJourneyImage& Picture() const { return mPicture; }

private:
  _XDisplay* mDisplay = nullptr;
  unsigned long mWindow = 0;
  unsigned long mPixmap = 0;
  rJourneyImage mPicture;
  bool mReady = false;
};

// Whether the window manager serves: one that has just claimed the screen may still be
// setting up, and a window mapped then is never shown. Maps plain windows, each given a
// while to be framed, until one is (true) or ms have passed (false, no failure).
bool window_manager_serving(int32_t ms);

}  // namespace zef_journey
