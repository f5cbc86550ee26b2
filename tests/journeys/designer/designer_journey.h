// What the journeys of the tools designer share: its name and folders, its main window and
// the others it opens, its menus walked by keyboard, and the fixture that gives each journey
// a desktop, a user and the program. Everything here is what a user knows of the program
// (its windows by their titles and kinds, its files, what the screen shows); nothing reaches
// inside it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designer/model/com_app_commons.h"
#include "tests/journeys/support/zef_journey_desktop.h"
#include "tests/journeys/support/zef_journey_files.h"
#include "tests/journeys/support/zef_journey_home.h"
#include "tests/journeys/support/zef_journey_input.h"
#include "tests/journeys/support/zef_journey_program.h"
#include "tests/journeys/support/zef_journey_screen.h"
#include "tests/journeys/support/zef_journey_user.h"
#include "tests/journeys/support/zef_journey_wait.h"

namespace designer_journey {

using namespace zef_journey;

inline constexpr const char* cnProgram = "Pictavon-Tools-Designer";
inline constexpr const char* cnCaption = "Pictavon Tools Designer 1.10";
// The program's folder under the data root, named after the folder it runs from (build/bin).
inline constexpr const char* cnProductFolder = "Pictavon-Free";

// The user's hands, with a click made while a key is held (Shift, Control).
class cDesignerInput : public cJourneyInput {
public:
  void ClickHolding(const char* key, rJourneyPoint point, int32_t button = 1);
  // A key held down (`down`) or let go, for a drag made while it is held.
  void Hold(const char* key, bool down);
  // A drag as a hand makes it with `key` held (none when null): pressed where the pointer
  // is, moved to `to` in `steps` small steps; `preview` runs before the button goes up (to
  // wait for what the program shows while the button is down), then the button and the key
  // are let go.
  void DragHolding(const char* key, rJourneyPoint to, int32_t steps, const std::function<void()>& preview);
};

class cDesignerJourney : public virtual cJourneyUser {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string DataFolder() const { return home.Data() + "/" + cnProductFolder; }
  std::string SettingsFile() const;
  // What the settings file holds now; null when it is missing or does not read.
  std::unique_ptr<rAppCommons> ReadSettings() const;

  // Starts the program; true once its main window is viewable, active and drawn (its tool
  // bar's Pan tool shows) and its socket (made once the window is) is there.
  bool Start();
  cJourneyProgram& Program() { return *mProgram; }
  // Alt+F4 on the main window; true once the program has ended with status 0.
  bool CloseByKeyboard();

  // The main window, 0 when it has none.
  tJourneyWindow Main();
  rJourneyRect Client() { return window_client(Main()); }
  // A viewable window of the program besides the main window whose title holds `title`
  // (any when empty).
  tJourneyWindow Dialog(const std::string& title = {});
  bool WaitDialog(const std::string& title, tJourneyWindow& dialog, int32_t ms = 5000);
  bool WaitNoDialog(int32_t ms = 5000);
  // Until the main window is active and has the keyboard on the server again (after a
  // dialog over it went): keys typed before that are lost, as a user's would be.
  bool WaitMainKeyboard(int32_t ms = 5000);
  // Until the window shows its text (a window maps before it is drawn).
  bool WaitDrawn(tJourneyWindow window, const std::string& what);

  // Pop-up menus of the program shown now.
  bool MenuOpen() { return !popup_windows(cnProgram).empty(); }
  // Until `levels` menus are open and the last shows its items (a menu's window maps
  // before its items are drawn).
  bool WaitMenu(const std::string& what, size_t levels = 1);
  bool WaitNoMenu();
  // The topmost (last listed) pop-up menu's picture.
  rJourneyImage MenuPicture();
  // Alt pressed and let go alone, then the keys: the menu bar walked by keyboard (again,
  // twice at most, when no menu opens soon). False when no menu opened.
  bool MenuKeys(std::initializer_list<const char*> keys, const std::string& what, size_t levels = 1);
  // A click on a button that opens a menu, once more (twice at most) when no menu opens
  // soon: a click that comes as the menu before is still closing may be taken by it, as a
  // user's would, who then clicks again. A failure naming `what` when none opens. Mouse
  // button 3 opens a context menu.
  bool ClickForMenu(rJourneyPoint button, const std::string& what, int32_t mouse_button = 1);
  // The same for a button that opens a window of the program (a dialog, a question): true
  // once one is viewable and drawn, in `dialog`; a failure naming `what` when none opens.
  bool ClickForDialog(rJourneyPoint button, const std::string& what, tJourneyWindow& dialog);
  // Escape once per open menu level, each after the menu before has gone, and once more for
  // the menu bar, which keeps the keyboard after a menu closes.
  void LeaveMenus(int32_t levels);
  // Each item of a menu picture (items of equal height between margins of `margin`): the
  // dark pixels of its check column. The checked item has the most.
  std::vector<int64_t> CheckColumnInk(const rJourneyImage& menu, int32_t items, int32_t margin = 2);

  // ---- tool documents ----
  // A built-in tool of the installation ("Callout.VectorCalloutTool") put into the data
  // folder's "Tools" folder, where a user keeps tools; its path.
  std::string PlaceBuiltInTool(const std::string& name);
  // The same tool with document lines added at the end of its outermost list, written as
  // the designer writes a tool file (without its thumbnail): elements that no add menu
  // offers (an embedded file) come into a tool only from files. Its path.
  std::string PlaceBuiltInTool(const std::string& name, const std::vector<std::string>& root_lines);
  // With no document open: File, Open by keyboard, the path typed into the file dialog; true once the dialog has
  // gone, the tool's tab shows and the design area shows a settled picture other than `before`.
  bool OpenByFileMenu(const std::string& path, const rJourneyImage& before);
  // With a tool open whose design area shows `open`: "Close", the File menu's fifth item,
  // clicked (the menu opened by Alt and Down; saved as the screenshot `shot` when one is
  // named), then OpenByFileMenu of `path`; true once the tool shows again.
  bool CloseAndReopen(const std::string& path, const rJourneyImage& open, const std::string& shot = {});
  // File, its last item ("Exit Application") by Up from the first, Up again: "Reopen", opened
  // by Right; true once its list shows (the recent tools, "Revert to Last Saved" last).
  bool OpenReopenMenu();
  // A change that counts: the element of a tree row (of `tree_part`) selected, "Remove Item"
  // on the branch pane's heading, "Yes" to the delete question; true once the tree has one
  // row less.
  bool RemoveTreeRow(const rJourneyRect& tree, size_t row);
  // The quick bar's Save button in colour (its blue disk): offered while the document has
  // unsaved changes; grey once they are saved.
  bool SaveOffered();
  // Ctrl+S; true once the file at `path` differs from `before`, no other window shows and
  // Save is no longer offered. The file is in place before the program has closed the save's
  // progress box and marked the document saved: a click that comes in between still finds
  // it changed ("Save Changes ?" on closing).
  bool SaveByKeyboard(const std::string& path, const std::string& before);
  // Until the part of the screen has shown the same picture for `still_ms`; that picture.
  rJourneyImage Settled(const std::string& what, rJourneyRect part, int32_t still_ms = 300);
  // Until the part of the canvas shows no element's marks (the selection's red frame and
  // handles, which the window takes away a moment after another row is selected) and has
  // settled as a picture other than `other` (when given); that picture.
  rJourneyImage Unmarked(const std::string& what, rJourneyRect part, const rJourneyImage& other = {});

  cDesignerInput input;

private:
  std::unique_ptr<cJourneyProgram> mProgram;
};

// The status bar's menu buttons, right to left ("Canvas", "Skins"): the clusters of text
// along the bottom strip of the client (the size grip at the far right is no text).
std::vector<rJourneyPoint> status_buttons(const rJourneyRect& client);

// The start page's design, 390 x 300 units, as the welcome panel shows it on the screen.
inline constexpr double cnPageWidth = 390, cnPageHeight = 300;
// The welcome panel on the screen: its picture's deep blue waves run along its whole bottom.
// The lowest row of the client where they run more than 200 pixels gives the panel's bottom
// and its left and right edges; its height follows from the design's proportions. Empty when
// no such row shows.
rJourneyRect welcome_panel(const rJourneyRect& client);
// A point of the start page's design on the screen, over the panel found.
struct cStartPage {
  rJourneyRect panel;
  rJourneyPoint At(double x, double y) const {
    const double k = panel.width / cnPageWidth;
    return {panel.x + int32_t(x * k + 0.5), panel.y + int32_t(y * k + 0.5)};
  }
};

// The part of the canvas where a design shows: the client's middle, right of the panes.
rJourneyRect design_view(const rJourneyRect& client);
// Most of the canvas, right of the panes and below the document tabs, for a design that
// reaches beyond the middle part.
rJourneyRect canvas_view(const rJourneyRect& client);

// The element tree's rows: the part between the "Elements" heading and the branch pane
// under it, on the left of the window, and the middle of each line of text in it, top to
// bottom (x on the row's text).
rJourneyRect tree_part(const rJourneyRect& client);
std::vector<rJourneyPoint> tree_rows(const rJourneyRect& part);
// The pixels where one picture of a part of the screen has dark ink and the other has not: a
// row of the tree lost, added or renamed, or a check box ticked or not, changes dozens; the
// selection's shade on another row a few at the letters' edges.
int64_t dark_ink_differs(const rJourneyImage& a, const rJourneyImage& b);
// A row's check box and its arrow, for rows of the top level's lists.
inline rJourneyPoint row_check(const rJourneyRect& client, rJourneyPoint row) { return {client.x + 51, row.y}; }
inline rJourneyPoint row_arrow(const rJourneyRect& client, rJourneyPoint row) { return {client.x + 31, row.y}; }

// A folder nobody may write into while it lives: without write permission, and immutable too
// for a user whom permissions do not stop (root). Writable() tells whether that held.
class cLockedFolder {
public:
  explicit cLockedFolder(std::string folder);
  ~cLockedFolder();
  cLockedFolder(const cLockedFolder&) = delete;
  cLockedFolder& operator=(const cLockedFolder&) = delete;
  bool Writable() const;

private:
  void Set(bool on);
  std::string mFolder;
};

// The document tab's close button, a red cross in the tab row above the canvas; empty while
// the tab shows none (the start page's).
rJourneyRect tab_close_button(const rJourneyRect& client);

// A saved tool file read through the container it is written in: its document text, empty
// when the file holds none that reads; its data blocks ("xDAT", an embedded file's bytes)
// by key from 1, none when the file does not read.
std::string tool_document_text(const std::string& path);
std::vector<std::string> tool_data_blocks(const std::string& path);
// The numeric attributes (x, y, dx, dy ...) of the first element of a document text written
// with the tag ("draw_rectangle"), plain or quoted ("21.5"); empty when there is none.
std::map<std::string, double> element_numbers(const std::string& text, const std::string& tag);

// Each journey is a test Journey.<Name> (zef_journey's NAME).
class Journey : public cDesignerJourney {};

}  // namespace designer_journey
