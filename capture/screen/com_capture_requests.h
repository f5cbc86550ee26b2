// The requests the tray program's 25 ms tick serves one at a time: whatever must not run
// inside a message handler, a menu or another thread (the tray menu, the capture key, the
// composer's start tiles, the background checks) only raises one of these.
//
//   gCaptureRequest = CAPTURE_REQUEST_IWINDOW;   // the tick closes an open composer first
//   gUpdateAvailable = true;                     // from the update check's thread
//
// Everything is read and written on the UI thread, except the flags the checks' threads
// set. Each request is a tTickRequest: raising it wakes the tick, which sleeps while
// nothing waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "controls/scenes/qln_shell.h"

// Capture requests, also the values of the setting cap_what.
enum eCaptureRequest : uint8_t {
  CAPTURE_REQUEST_NONE = 0,
  CAPTURE_REQUEST_AWINDOW = 1,    // the active window
  CAPTURE_REQUEST_AOBJECT = 2,    // the window or object under the cursor
  CAPTURE_REQUEST_ATRANSP = 3,    // the active window, transparent with its shadow
  CAPTURE_REQUEST_IWINDOW = 4,    // interactive pick of a window
  CAPTURE_REQUEST_IOBJECT = 5,    // interactive pick of a window or object
  CAPTURE_REQUEST_ITRANSP = 6,    // interactive pick of a transparent window
  CAPTURE_REQUEST_MONITOR = 7,    // the monitor under the cursor
  CAPTURE_REQUEST_ALL = 8,        // all monitors
};

extern tTickRequest<uint8_t> gCaptureRequest;
// The composer was closed to make room for a capture.
extern bool gReopenComposer;
// A start-up step is due, and which (2, 3, 4 or 5).
extern tTickRequest<bool> gStartupPending;
extern uint8_t gStartupState;
// The tick's next run starts the start-up machine.
extern bool gFirstTick;
// Help-centre updates wait while no composer is open.
extern bool gHelpUpdatesPending;
// Set by the update check's and the help-centre check's threads, and by the help centre.
extern tTickRequest<bool> gUpdateAvailable;
extern tTickRequest<bool> gHelpUpdatesAvailable;
extern tTickRequest<bool> gHelpMergeRequest;
// The newest help list id the help-centre check found.
extern std::atomic<int32_t> gHelpNewestListId;

// Every request and state back to how the program starts (tests).
void capture_requests_reset();
