// What the setup program's journeys share: a user of their own who downloaded the setup
// program into the home and starts it there, the setup window and its boxes as that user
// sees them, and the places a user clicks in the window.
//
// The setup window refuses to run as root, and the journeys run as root wherever CI runs
// them: there the program runs as the unprivileged user 65534 (setpriv), in a home that
// user owns, on a display that lets any user connect (zef_journey's ANY_USER). Run by
// anyone else it runs as that user. Everything here is what the user sees and what the
// program leaves in the home; nothing reaches inside it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_files.h"
#include "tests/journeys/support/zef_journey_home.h"
#include "tests/journeys/support/zef_journey_input.h"
#include "tests/journeys/support/zef_journey_program.h"
#include "tests/journeys/support/zef_journey_screen.h"
#include "tests/journeys/support/zef_journey_wait.h"

namespace setup_journey {

using namespace zef_journey;

inline constexpr const char* cnInstaller = "Quellon_Pictavon_Installer";
inline constexpr const char* cnWindowTitle = "Pictavon Free 3.20 Installer";
// The window's client size.
inline constexpr int32_t cnWindowWidth = 699;
inline constexpr int32_t cnWindowHeight = 476;

// Places in the window's client area a user points at.
inline constexpr rJourneyPoint cnContinue{640, 453};    // "Continue", "Install"
inline constexpr rJourneyPoint cnPrevious{538, 453};
inline constexpr rJourneyPoint cnFinish{639, 454};
inline constexpr rJourneyPoint cnEdit{389, 398};         // the destination
inline constexpr rJourneyRect cnEditBox{170, 387, 439, 22};
inline constexpr rJourneyPoint cnStartNowBox{180, 451};
// The parts of the client area that change with the page: the text, the row below it and
// the bottom bar's middle (the boxes of the destination and finish pages).
inline constexpr rJourneyRect cnPageText{170, 82, 520, 273};
inline constexpr rJourneyRect cnPageRow{170, 360, 520, 60};
inline constexpr rJourneyRect cnBarMiddle{160, 436, 320, 30};
inline constexpr rJourneyRect cnBarButtons{480, 430, 219, 46};
// The bottom bar's colour.
inline constexpr uint32_t cnBarColor = 0xB5CCDE;

class cSetupJourney : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The setup program copied into the user's "Downloads" under a name, owned by the user.
  std::string Download(const std::string& name);
  // Starts a downloaded setup program as the user; false when it did not start.
  bool Start(const std::string& name, const std::vector<std::string>& arguments = {});
  cJourneyProcess& Program() { return *mProgram; }
  // The program started last, left to the caller (the next start does not end it).
  std::unique_ptr<cJourneyProcess> TakeProgram() { return std::move(mProgram); }
  // Runs a downloaded setup program without a window and answers its exit status (-1 when
  // it did not end within the limit).
  int32_t Run(const std::string& name, const std::vector<std::string>& arguments);
  // The same for any program file of the user's (the installed uninstaller), with further
  // environment variables.
  bool StartFile(const std::string& file, const std::vector<std::string>& arguments = {},
                 const std::vector<std::string>& environment = {});
  int32_t RunFile(const std::string& file, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {});
  // Gives the user a folder or file the journey made (and everything below it).
  void Own(const std::string& path);
  // A user-dirs.dirs naming ~/Documents and ~/Desktop, both made.
  void WriteUserDirs();

  // The setup window (its client is 699 x 476), 0 while it does not show.
  tJourneyWindow SetupWindow();
  // A viewable window of the program besides the setup window whose title holds `title`.
  tJourneyWindow Box(std::string_view title = {});
  bool WaitSetupWindow();
  bool WaitBox(const std::string& what, tJourneyWindow& box, std::string_view title = {}, int32_t ms = 5000);
  bool WaitNoBox();
  // No box, the setup window active again and the part of it holding still: the page
  // takes input.
  bool WaitBackFromBox(rJourneyRect part);

  // A part of the setup window's client area as the screen shows it now.
  rJourneyImage Part(rJourneyRect part);
  rJourneyPoint At(rJourneyPoint client_point);
  // Waits until the part differs from `before` and then holds still (the page was built
  // and drawn).
  bool WaitChanged(const std::string& what, rJourneyRect part, const rJourneyImage& before);
  // Waits for the finish page: no box, and the bar's middle, empty on every other page,
  // shows the start box and holds still. A change alone is not enough: a box closing over
  // the bar changes it too while the job still runs.
  bool WaitFinishPage();
  // The window's frame on the screen (the box's or the setup window's) into a screenshot.
  void Shot(const std::string& name, tJourneyWindow window);
  // From the welcome page to the destination page by keyboard: Return, the licence agreed
  // to (Tab, Space), Tab on to Continue and Return.
  void ToDestinationPage();
  // On the destination page: the edit clicked and its text selected, each seen on the screen
  // before the next key (a key that comes while the click is still being taken is lost, as a
  // quick user's would be), the destination typed and Install clicked.
  void InstallInto(const std::string& destination);

  // The user's files, as the installation leaves them.
  std::string Destination() const { return home.Home() + "/.local/opt/Pictavon-Free/"; }
  std::string UninstallEntry() const { return home.Config() + "/Quellon-Pictavon/uninstall/Pictavon Free"; }
  std::string AutostartEntry() const { return home.Config() + "/autostart/Pictavon-FreeQuellon-Pictavon.desktop"; }

  // Whether the journey runs the program as another user (it runs as root).
  bool AsOtherUser() const;

  cJourneyDesktop desktop;
  cJourneyHome home;
  cJourneyInput input;

private:
  // The program's words: setpriv and its options when it runs as another user.
  std::vector<std::string> Command(const std::string& file, const std::vector<std::string>& arguments) const;
  std::vector<std::string> Environment(const std::vector<std::string>& more = {}) const;

  std::unique_ptr<cJourneyProcess> mProgram;
};

class Journey : public cSetupJourney {};

}  // namespace setup_journey
