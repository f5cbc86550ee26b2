/*
 * Holds the requests and start-up state the tick works from, and puts them back to their initial
 * values. The reset also clears three shell variables declared elsewhere. A changed initial value
 * has to be changed in the reset too.
 */
#include "capture/screen/com_capture_requests.h"

#include "controls/scenes/qln_shell.h"

tTickRequest<uint8_t> gCaptureRequest{CAPTURE_REQUEST_NONE};
bool gReopenComposer = false;
tTickRequest<bool> gStartupPending{false};
uint8_t gStartupState = 2;
bool gFirstTick = true;
bool gHelpUpdatesPending = false;
tTickRequest<bool> gUpdateAvailable{false};
tTickRequest<bool> gHelpUpdatesAvailable{false};
tTickRequest<bool> gHelpMergeRequest{false};
std::atomic<int32_t> gHelpNewestListId{0};

void capture_requests_reset() {
  gCaptureRequest = CAPTURE_REQUEST_NONE;
  gReopenComposer = false;
  gStartupPending = false;
  gStartupState = 2;
  gFirstTick = true;
  gHelpUpdatesPending = false;
  gUpdateAvailable = false;
  gHelpUpdatesAvailable = false;
  gHelpMergeRequest = false;
  gHelpNewestListId = 0;
  gShellBusy = 0;
  gMenuPopupActive = 0;
  gOpenComposerRequest = false;
}
