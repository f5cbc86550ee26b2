// What the journeys of the main program share: its name and folders, the settings a journey
// starts it with, the picture its captures take, and the fixture that gives each journey a
// desktop, a user and the program. Everything here is what a user knows of the program (its
// windows by their titles and kinds, its files, its tray icon); nothing reaches inside it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "capture/settings/com_capture_commons.h"
#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_files.h"
#include "tests/journeys/support/zef_journey_home.h"
#include "tests/journeys/support/zef_journey_input.h"
#include "tests/journeys/support/zef_journey_program.h"
#include "tests/journeys/support/zef_journey_screen.h"
#include "tests/journeys/support/zef_journey_user.h"
#include "tests/journeys/support/zef_journey_wait.h"
#include "tests/journeys/support/zef_journey_window.h"

namespace quellon_journey {

using namespace zef_journey;

inline constexpr const char* cnProgram = "Quellon-Pictavon";
// The program's folder under the data and documents roots, named after the folder it runs
// from (build/bin).
inline constexpr const char* cnProductFolder = "Pictavon-Free";
// What the program's peers send over its socket: the setup program's close request and a
// second start's show request.
inline constexpr uint32_t cnCloseRequest = 1123;
inline constexpr uint32_t cnShowRequest = 1126;

// A quiet start: no update question, no help centre, no composer at start, no autostart
// entry, and the capture key (Shift+Print) on for the active window, into the composer.
void quiet_start_settings(rCaptureCommons& settings);

// A picture whose every pixel tells where it lies: a colour ramp over x and y in the left
// part, one-pixel black and white columns in the right part.
rJourneyImage pattern_picture(int32_t width, int32_t height);
// Where the stripes of pattern_picture begin (x), and their colours.
int32_t pattern_stripes_left(int32_t width);
// Where the point `p` of a pattern_picture `width` wide lies on the screen while the canvas
// shows the picture at `shown` (PatternOnCanvas).
rJourneyPoint pattern_point_shown(const rJourneyRect& shown, int32_t width, rJourneyPoint p);

class cQuellonJourney : public virtual cJourneyUser {
protected:
  void SetUp() override;
  void TearDown() override;

  // The settings the program starts with: its defaults, and for a quiet start no update
  // question, no help centre, no composer at start, no autostart entry, the capture key
  // (Shift+Print) on for the active window, output images neither shown nor previewed and
  // written as "out" into Output(), and an output that is the capture as it is (no resize,
  // margin, background, border, reflection or watermark).
  rCaptureCommons& Settings() { return *mSettings; }
  // Written into the data folder before Start() (Start writes them when not yet written).
  void WriteSettings();
  std::string SettingsFile() const;
  std::string Output() const { return home.Root() + "/out"; }
  std::string Documents() const { return home.Home() + "/" + cnProductFolder + "/Compositions"; }
  // The socket the running program listens on for its peers.
  std::string Socket() const { return home.Runtime() + "/" + cnProgram + ".socket"; }

  // Starts the program; true once its tray icon is embedded (else a failure).
  bool Start();
  // Ends it by its id (no settings written), writes the settings again and starts it.
  bool Restart();
  // Starts it without writing settings: on a first start it has none.
  bool StartFresh();
  // The tray menu by its icon's right click, and "Exit Pictavon" (its last item) by
  // keyboard; false when the menu did not open.
  bool ExitFromTray();
  // The tray menu opened by a right click on the icon; false when it did not open.
  bool OpenTrayMenu();
  // The message sent to the program's socket as a peer of the same user sends it; true once
  // it was taken.
  bool SendRequest(uint32_t message);
  // The same sent by a peer of another user (uid 65534; the journeys run as root, and say
  // so when they do not: there is no other user then): true when the program refused it.
  bool OtherUserRefused(uint32_t message);
  cJourneyProgram& Program() { return *mProgram; }

  // The composer: the program's largest normal window, 0 when it has none.
  tJourneyWindow Composer();
  bool ComposerViewable() { return window_viewable(Composer()); }
  // Waits until the composer is viewable, active for the window manager and has the
  // server's keyboard focus, so that keys reach it.
  bool WaitComposerActive(int32_t ms = 5000);
  // Where the composer shows the client area of a captured pattern_picture of the width
  // and height, found by the colours of its ramp's top corners; empty when it shows none.
  rJourneyRect PatternOnCanvas(int32_t width, int32_t height);
  // Where the canvas shows the point `p` of that picture now.
  rJourneyPoint OnCanvas(rJourneyPoint p, int32_t width, int32_t height) {
    return pattern_point_shown(PatternOnCanvas(width, height), width, p);
  }
  // Picks a tool by its picture, points at the drag's start on the canvas, waits for the
  // tool's pointer there (its picture from resources/cursors/), drags to its end and waits
  // until the canvas went back to editing. `drag` answers the drag's ends on the screen as
  // the canvas shows them now (its view may still change after a capture or a change).
  using tDragEnds = std::function<std::pair<rJourneyPoint, rJourneyPoint>()>;
  bool DrawWithTool(const std::string& tool, const std::string& cursor, const tDragEnds& drag);
  // The same drag in the mode the canvas is in already (a library item made the current
  // tool): the tool's pointer awaited at the drag's start, the button let go once the
  // canvas shows what the drag makes.
  bool DragInMode(const std::string& cursor, const tDragEnds& drag);
  // A control of the composer found by its picture from resources/embedded/ (its middle);
  // {-1, -1} when it is not shown.
  rJourneyPoint ComposerControl(const std::string& picture);
  // The empty composition's start tiles on the canvas, found by their pictures.
  bool TilesShown();
  // pattern_picture somewhere in the composer, at any zoom: its pink, which nothing
  // else there has.
  bool PatternInComposer();
  // A viewable window of the program besides the composer (a dialog, an editor) whose title
  // holds `title` (any when empty).
  tJourneyWindow Dialog(const std::string& title = {});
  bool WaitDialog(const std::string& title, tJourneyWindow& dialog, int32_t ms = 5000);
  bool WaitNoDialog(int32_t ms = 5000);

  // A window of another program showing pattern_picture, made active.
  std::unique_ptr<cJourneyWindow> PatternWindow(int32_t width = 240, int32_t height = 160);
  // Makes the window active as a pager would; true once the window manager says so.
  bool Activate(tJourneyWindow window);
  // Shift+Print over the active window, and the composer mapped and active within 3 s.
  bool CaptureActiveWindow();

  // A chord for the composer once it is active, and a wait until `done` holds; a failure
  // naming `what` when it never does. Pressed once: an active composer takes every key.
  bool PressUntil(std::initializer_list<const char*> chord, const std::function<bool()>& done, const std::string& what);
  // The path typed into the file question that has the focus (the name alone for a
  // document in Documents()), and Return.
  bool AnswerFileQuestion(const std::string& path);

  // Ctrl+S on a composition without a name, the document's path typed into the file
  // question; true once the document is written whole and no dialog is left. Documents kept
  // in Documents() are named reliably (AnswerFileQuestion).
  bool SaveAs(const std::string& document);
  // Ctrl+O and the document's path typed into the file question; true once the question
  // is gone (the document may still be loading, or refused).
  bool Open(const std::string& document);
  // The composer closed (Alt+F4) and brought back by a left click on the tray icon.
  bool CloseAndShowFromTray();

  // An item of the composer's menus by keyboard: Alt, Right to the `menu`th menu of the bar
  // (0 is File), Down opens it on its first item; then for each level `downs` items further
  // down, Right into the submenu there, and Return on the last. False when no menu opened.
  bool MenuItem(int32_t menu, std::initializer_list<int32_t> downs);

  // F2 with the seed's naming: the file written to Output() (".png" or ".jpg"), read back;
  // the file is removed afterwards, so the next export writes it again.
  rJourneyImage ExportPng();
  rJourneyImage ExportJpeg();

  cJourneyInput input;

private:
  std::string ExportFile(const char* extension);

  std::unique_ptr<rCaptureCommons> mSettings;
  std::unique_ptr<cJourneyProgram> mProgram;
  bool mSettingsWritten = false;
};

// Each journey is a test Journey.<Name> (zef_journey's NAME).
class Journey : public cQuellonJourney {};

}  // namespace quellon_journey
