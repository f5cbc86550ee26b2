// A callout tool made from nothing and used: "New Callout Tool" from the start page, a shadow
// (grey, a drop of 8 blurred by 2) switched on for a rectangle of a text shape, a string and
// the text box's default text typed as "Привет 漢字 ✓", each through the add menus and the
// element pages; saved as "Заметка 漢字" in the user's tools: the tab and the Reopen list name
// it in its own letters, the canvas draws the letters and the shadow. An element unticked,
// the tool closed from the File menu asks "Save Changes ?"; reopened from the Reopen list, it
// is as it was left. Then the composer: its library set to the user's tools, the tool placed
// over a captured window, and its export shows the same letters and shadow.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/journeys/quellon/quellon_journey.h"
#include "tests/journeys/support/zef_journey_qt.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

namespace {

namespace fs = std::filesystem;

bool white(uint32_t c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// What a drawing of the tool shows: the rectangle's white face, the widths of its two lines
// of text (the string's, then the text box's: dark ink runs across the face, a row band each),
// the shadow's grey pixels along its right side and, for contrast, along its left side, and
// those on the face (the letters' shadows, while "Shadow Off" before them is unticked).
struct rDrawnTool {
  rJourneyRect face;
  std::vector<int32_t> lines;
  int64_t shadow_right = 0, shadow_left = 0, shadow_on_face = 0, ink_on_face = 0;
};

rDrawnTool read_drawn_tool(const rJourneyImage& picture, const rJourneyRect& within) {
  rDrawnTool drawn;
  drawn.face = picture.InkBox(white, within);
  if (drawn.face.width < 20 || drawn.face.height < 20) return drawn;
  const rJourneyRect& f = drawn.face;
  // Rows with ink inside the face (its outline left out), grouped into lines of text.
  int32_t first = -1;
  for (int32_t y = f.y + 3; y <= f.y + f.height - 3; ++y) {
    const bool ink = y < f.y + f.height - 3 && !picture.InkBox(dark_ink, {f.x + 3, y, f.width - 6, 1}).Empty();
    if (ink && first < 0) first = y;
    if (!ink && first >= 0) {
      if (y - first >= 5) drawn.lines.push_back(picture.InkBox(dark_ink, {f.x + 3, first, f.width - 6, y - first}).width);
      first = -1;
    }
  }
  // The shadow falls 8 units to the lower right, beyond the outline.
  drawn.shadow_right = picture.Count(0x808080, 20, {f.x + f.width + 2, f.y + 12, 6, f.height - 12});
  drawn.shadow_left = picture.Count(0x808080, 20, {f.x - 8, f.y + 12, 6, f.height - 12});
  drawn.shadow_on_face = picture.Count(0xA0A0A0, 40, {f.x + 3, f.y + 3, f.width - 6, f.height - 6});
  drawn.ink_on_face = picture.Count(0x000000, 89, {f.x + 3, f.y + 3, f.width - 6, f.height - 6});
  return drawn;
}

// A text as the program shows it in its own letters: the ink's width near the width the
// desktop's face gives it, and nearer to that than to the width of the text's UTF-8 bytes read
// as Windows-1252 (the mojibake a file name taken as bytes turns into).
void expect_shown_as(int32_t ink, const std::string& text, const std::string& as_bytes, const std::string& what) {
  const int32_t wanted = default_face_width(text), wrong = default_face_width(as_bytes);
  EXPECT_LE(std::abs(ink - wanted), 12) << what << ": " << ink << " pixels of ink, " << wanted << " wanted";
  EXPECT_LT(std::abs(ink - wanted), std::abs(ink - wrong)) << what << ": " << ink << " pixels, as bytes " << wrong;
}

}  // namespace

// Both programs' fixtures on one desktop, for one user.
class ToolInComposer : public cDesignerJourney, public quellon_journey::cQuellonJourney {
protected:
  using Designer = cDesignerJourney;
  using Composer = quellon_journey::cQuellonJourney;
  void SetUp() override {
    Designer::SetUp();
    Composer::SetUp();
  }
  void TearDown() override {
    Composer::TearDown();
    Designer::TearDown();
  }
};

TEST_F(ToolInComposer, DesignerScriptTool) {
  const std::string text = "Привет 漢字 ✓";
  const std::string name = "Заметка 漢字";
  // The name's UTF-8 bytes read as Windows-1252.
  const std::string name_as_bytes = "Ð—Ð°Ð¼ÐµÑ‚ÐºÐ° æ¼¢å­—";
  const std::string tools = DataFolder() + "/Tools";
  const std::string path = tools + "/" + name + ".VectorCalloutTool";
  const std::string path_as_bytes = tools + "/" + name_as_bytes + ".VectorCalloutTool";
  fs::create_directories(tools);
  cDesignerInput& input = Designer::input;

  ASSERT_TRUE(Designer::Start());
  // The window as tall as the screen lets it be, so that the element pages show whole.
  const rJourneyRect first = Client();
  move_resize_window(Main(), {first.x, 30, first.width, 940});
  ASSERT_TRUE(wait_for("the window made taller", [&] { return Client().height >= 900; }));
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  const rJourneyRect canvas = canvas_view(client);
  cStartPage start;
  ASSERT_TRUE(wait_for("the welcome panel", [&] { return !(start.panel = welcome_panel(client)).Empty(); }));
  Settled("the start page", design);

  // ---- "New Callout Tool": an empty tool, its branch's page under the tree ----
  input.Click(start.At(195, 125));
  ASSERT_TRUE(wait_for("the new tool's tab", [&] { return !tab_close_button(client).Empty(); }));
  Settled("the empty tool", canvas);
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 1u);
  // The page pane's heading: its grey top line, the first below the tree; the page under it.
  int32_t heading = -1;
  const rJourneyImage column = grab_rect({client.x + 60, rows.front().y + 20, 1, client.height});
  for (int32_t y = 0; y < column.height && heading < 0; ++y)
    if ((column.At(0, y) & 0xFFFFFF) == 0xC5C5C5) heading = rows.front().y + 20 + y;
  ASSERT_GT(heading, 0) << "the page pane's heading";
  const int32_t page_top = heading + 28;
  auto at = [&](int32_t x, int32_t y) { return rJourneyPoint{client.x + 3 + x, page_top + y}; };
  const rJourneyRect page{client.x, page_top, 290, client.y + client.height - page_top - 30};

  // A tree row selected, its page settled.
  auto select = [&](size_t row) {
    rows = tree_rows(tree);
    ASSERT_LT(row, rows.size());
    input.Click(rows[row]);
    Settled("the row's page", page, 400);
  };
  // An element added to the end of a group (a tree row) from its page's add panel: the
  // submenu by its caption's place (Object, Draw, Pen, Fill on the panel's first row; Shadow,
  // Text, Other on its second), its item by `downs` times Down; the new element is selected.
  enum eSubmenu { OBJECT, DRAW, SHADOW = 4 };
  auto add = [&](size_t row, int32_t submenu, int32_t downs, const std::string& what) {
    select(row);
    const size_t before = tree_rows(tree).size();
    const int32_t y = submenu < 4 ? at(0, 34).y : at(0, 64).y;
    const std::vector<rJourneyRect> words = grab_rect({client.x + 4, y - 5, 270, 10}).InkRuns(dark_ink, 7);
    const size_t word = size_t(submenu % 4);
    ASSERT_LT(word, words.size()) << what;
    ASSERT_TRUE(ClickForMenu({client.x + 4 + words[word].x + words[word].width / 2, y}, "the menu for " + what));
    const rJourneyImage menu = MenuPicture();
    for (int32_t i = 0; i < downs; ++i) input.Key("Down");
    ASSERT_TRUE(wait_for(what + " active", [&] { return !same_pixels(MenuPicture(), menu); }));
    input.Key("Return");
    ASSERT_TRUE(WaitNoMenu());
    ASSERT_TRUE(wait_for(what + " in the tree", [&] { return tree_rows(tree).size() > before; }));
    Settled("the tree with " + what, tree, 300);
    Settled("the page of " + what, page, 400);
  };
  // A field of the page (its edit's place and width there): clicked (again when it does not
  // take the focus soon), its text replaced and applied with Return. Keys typed before the
  // field has shown the focus could reach the field before it.
  auto type_field = [&](int32_t x, int32_t y, int32_t width, const std::string& value) {
    const rJourneyPoint corner = at(x, y);
    const rJourneyRect field{corner.x, corner.y, width, 22};
    const rJourneyImage idle = grab_rect(field);
    bool focused = false;
    for (int32_t attempt = 0; attempt < 3 && !focused; ++attempt) {
      input.Click({field.x + width / 2, field.y + 11});
      focused = holds_within([&] { return !same_pixels(grab_rect(field), idle); }, 1500);
    }
    ASSERT_TRUE(focused) << "the field at " << x << ", " << y;
    Settled("the field focused", field, 250);
    input.Chord({"Control_L", "a"});
    ASSERT_TRUE(input.Type(value));
    ASSERT_TRUE(wait_for("the value typed", [&] { return !same_pixels(grab_rect(field), idle); }));
    Settled("the value typed", field, 250);
    input.Key("Return");
    Settled("the value applied", page, 300);
  };

  // ---- the shadow at the tool's top: "Shadow Color", "Shadow" (a drop of 8), "Shadow On" ----
  add(0, SHADOW, 1, "Shadow Color");
  add(0, SHADOW, 2, "Shadow Definition");
  {
    // "Drop", clicked again when its button does not show the choice soon.
    const rJourneyRect drop{at(24, 64).x, at(24, 64).y, 16, 20};
    const rJourneyImage zoom = grab_rect(drop);
    bool chosen = false;
    for (int32_t attempt = 0; attempt < 3 && !chosen; ++attempt) {
      input.Click(at(34, 74));
      chosen = holds_within([&] { return dark_ink_differs(grab_rect(drop), zoom) > 4; }, 1500);
    }
    ASSERT_TRUE(chosen) << "\"Drop\" chosen";
    Settled("a drop shadow", page, 400);
  }
  type_field(61, 132, 60, "8");  // "Offset"; "Blur" is on with a radius of 2 already
  save_screenshot("designer_script_tool_shadow.png", page);
  add(0, SHADOW, 3, "Shadow On");
  // ---- a text shape (row 4) holding the rectangle, "Shadow Off", the string, the text box ----
  add(0, OBJECT, 2, "Text Shape");
  add(4, DRAW, 2, "Draw Rectangle");
  type_field(24, 8, 200, "10");
  type_field(24, 40, 200, "10");
  type_field(40, 72, 200, "200");
  type_field(40, 104, 200, "110");
  add(4, SHADOW, 4, "Shadow Off");
  add(4, DRAW, 5, "Draw String");
  type_field(64, 40, 180, text);
  type_field(64, 104, 180, "24");
  type_field(64, 134, 180, "46");
  save_screenshot("designer_script_tool_string.png", page);
  add(4, OBJECT, 2, "Text Box");
  type_field(64, 36, 180, "20");
  type_field(64, 66, 180, "70");
  type_field(64, 96, 180, "180");
  type_field(64, 126, 180, "34");
  {
    // Its "Default Text", applied with Shift+Return.
    const rJourneyRect memo{at(10, 190).x, at(10, 190).y, 260, 30};
    const rJourneyImage idle = grab_rect(memo);
    input.Click({memo.x + 200, memo.y + 10});
    ASSERT_TRUE(wait_for("the default text's focus", [&] { return !same_pixels(grab_rect(memo), idle); }));
    Settled("the default text focused", memo, 250);
    input.Chord({"Control_L", "a"});
    ASSERT_TRUE(input.Type(text));
    input.Chord({"Shift_L", "Return"});
  }
  Settled("the default text applied", page, 400);
  save_screenshot("designer_script_tool_text_box.png", page);
  ASSERT_EQ(tree_rows(tree).size(), 9u) << "the tool, three shadow rows, the text shape and its four";

  // ---- saved with Ctrl+S: "Save Callout Tool ...", the name typed ----
  input.Chord({"Control_L", "s"});
  tJourneyWindow dialog = 0;
  ASSERT_TRUE(Designer::WaitDialog("Save Callout Tool", dialog));
  ASSERT_TRUE(WaitDrawn(dialog, "the save dialog"));
  // A path typed whole passes the name box's completion of each folder, which may keep a
  // folder it offered: Return then opens that folder, and the user types the name again.
  bool gone = false;
  for (int32_t attempt = 0; attempt < 3 && !gone; ++attempt) {
    input.Chord({"Control_L", "a"});
    ASSERT_TRUE(input.Type(tools + "/" + name));
    if (attempt == 0) save_screenshot("designer_script_tool_save_dialog.png", window_frame(dialog));
    input.Key("Return");
    gone = holds_within([&] { return Designer::Dialog("Save Callout Tool") == 0; }, 3000);
  }
  ASSERT_TRUE(wait_for("the tool saved under its name", [&] { return fs::exists(path) && !Designer::Dialog(); }));
  ASSERT_TRUE(wait_for("the designer's window active again", [&] { return active_window() == Main(); }));
  ASSERT_TRUE(wait_for("Save no longer offered", [&] { return !SaveOffered(); }));
  const std::string saved = tool_document_text(path);
  EXPECT_NE(saved.find("drop=8"), std::string::npos) << saved;
  EXPECT_NE(saved.find("~($41F$440$438$432$435$442) ~($6F22$5B57) ~($2713)"), std::string::npos)
      << "the string and the default text in the stored form: " << saved;

  // ---- the tab names the file in its letters ----
  // The tab's caption: the path in brackets (an asterisk before it while changed), left of
  // the tab's close button.
  const rJourneyRect cross = tab_close_button(client);
  ASSERT_FALSE(cross.Empty());
  const rJourneyRect tab{client.x + client.width / 3, cross.y - 4, cross.x - 2 - client.x - client.width / 3,
                         cross.height + 8};
  save_screenshot("designer_script_tool_tab.png", tab);
  expect_shown_as(grab_rect(tab).InkBox(dark_ink).width, "[ " + path + " ]", "[ " + path_as_bytes + " ]", "the tab");

  // ---- the canvas draws the letters and the shadow (the tool's row selected: no marks) ----
  select(0);
  const rJourneyImage drawn = Unmarked("the tool", canvas);
  save_screenshot("designer_script_tool_canvas.png", canvas);
  const rDrawnTool on_canvas = read_drawn_tool(drawn, {});
  ASSERT_EQ(on_canvas.lines.size(), 2u) << "the string and the default text";
  // The same text in one face: as wide as each other, inside the 200 units of the rectangle
  // (its references, "~($41F...)", would run far beyond it).
  EXPECT_NEAR(on_canvas.lines[0], on_canvas.lines[1], 4);
  EXPECT_GT(on_canvas.lines[0], 60);
  EXPECT_LT(on_canvas.lines[0], on_canvas.face.width * 3 / 4);
  EXPECT_GT(on_canvas.shadow_right, on_canvas.face.height * 2) << "the shadow right of the rectangle";
  EXPECT_EQ(on_canvas.shadow_left, 0) << "no shadow left of it";
  // Grey on the face is the letters' smoothed edges alone: less than their ink.
  EXPECT_LT(on_canvas.shadow_on_face, on_canvas.ink_on_face * 3 / 4) << "no shadow under the letters after \"Shadow Off\"";

  // ---- the Reopen list names it in its letters ----
  ASSERT_TRUE(OpenReopenMenu());
  {
    const rJourneyImage list = MenuPicture();
    save_screenshot("designer_script_tool_reopen.png", window_client(popup_windows(designer_journey::cnProgram).back()));
    // Its first item is the tool, above "Revert to Last Saved".
    expect_shown_as(list.InkBox(dark_ink, {0, 0, list.width, list.height / 2}).width, path, path_as_bytes,
                    "the Reopen list");
  }
  LeaveMenus(2);
  ASSERT_TRUE(WaitNoMenu());

  // ---- "Shadow Off" (row 6) unticked: a change; File, Close asks "Save Changes ?" ----
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);
  // Its check box, two levels in.
  const rJourneyRect box{client.x + 63, rows[6].y - 8, 16, 16};
  const rJourneyImage ticked = grab_rect(box);
  input.Click({box.x + 8, rows[6].y});
  ASSERT_TRUE(wait_for("the row unticked", [&] { return dark_ink_differs(grab_rect(box), ticked) > 4; }));
  ASSERT_TRUE(wait_for("the text shadowed too", [&] { return !same_pixels(grab_rect(canvas), drawn); }));
  const rJourneyImage left = Settled("the tree as left", tree, 200);
  const rDrawnTool as_left = read_drawn_tool(Unmarked("the tool as left", canvas), {});
  EXPECT_GT(as_left.shadow_on_face, as_left.ink_on_face) << "the letters shadowed";
  save_screenshot("designer_script_tool_unticked.png");
  EXPECT_TRUE(SaveOffered()) << "an untick is a change";
  ASSERT_TRUE(MenuKeys({"Down"}, "File by Alt and Down"));
  const rJourneyRect file_menu = window_client(popup_windows(designer_journey::cnProgram).back());
  input.Click({file_menu.x + 40, file_menu.y + 98});  // "Close"
  tJourneyWindow question = 0;
  ASSERT_TRUE(Designer::WaitDialog(cnCaption, question)) << "\"Save Changes ?\"";
  ASSERT_TRUE(WaitDrawn(question, "the question"));
  save_screenshot("designer_script_tool_question.png", window_frame(question));
  // "Yes", left of "No" and "Cancel".
  const rJourneyRect asked = window_frame(question);
  input.Click({asked.x + asked.width - 217, asked.y + asked.height - 23});
  ASSERT_TRUE(Designer::WaitNoDialog());
  ASSERT_TRUE(wait_for("the tool closed", [&] { return tab_close_button(client).Empty(); }));
  EXPECT_NE(tool_document_text(path).find("~<shadowoff;show=no>"), std::string::npos) << "the untick written";

  // ---- reopened from the Reopen list: as it was left ----
  ASSERT_TRUE(OpenReopenMenu());
  input.Key("Return");
  ASSERT_TRUE(WaitNoMenu());
  ASSERT_TRUE(wait_for("the tool's tab again", [&] { return !tab_close_button(client).Empty(); }));
  // The text shape's row opened again (the tree opens a tool with its groups closed).
  ASSERT_TRUE(wait_for("the tool's rows", [&] { return tree_rows(tree).size() == 5; }));
  Settled("the reopened tree", tree, 200);
  input.Click(row_arrow(client, tree_rows(tree)[4]));
  ASSERT_TRUE(wait_for("the text shape opened", [&] { return tree_rows(tree).size() == 9; }));
  Settled("the opened text shape", tree, 200);
  select(0);
  EXPECT_LT(dark_ink_differs(Settled("the reopened tree", tree, 200), left), 40) << "the ticks as left";
  // The open fits the tool to the canvas: the same drawing, larger.
  const rDrawnTool reopened = read_drawn_tool(Unmarked("the reopened tool", canvas), {});
  save_screenshot("designer_script_tool_reopened.png");
  ASSERT_EQ(reopened.lines.size(), 2u);
  EXPECT_NEAR(reopened.lines[0], reopened.lines[1], 6);
  EXPECT_GT(reopened.shadow_right, reopened.face.height * 2);
  EXPECT_GT(reopened.shadow_on_face, reopened.ink_on_face) << "the letters' shadows: \"Shadow Off\" unticked as left";
  ASSERT_TRUE(CloseByKeyboard());

  // ---- the composer: a window captured, the user's tools as its library ----
  // A window whose left half is a colour ramp, with no white, grey or black in it.
  constexpr int32_t cnWidth = 880, cnHeight = 560;
  // The user keeps the library's tiles large.
  Settings().thkn_tlib = 2;
  ASSERT_TRUE(Composer::Start());
  const auto target = PatternWindow(cnWidth, cnHeight);
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());
  ASSERT_TRUE(WaitComposerActive());
  // The library's panel (Configuration, Panels, the fourth entry), "Set Library Folder",
  // "Change Library Folder", "Current User Tools Path".
  ASSERT_TRUE(MenuItem(3, {1, 3}));
  rJourneyPoint folder;
  ASSERT_TRUE(wait_for("the library's \"Set Library Folder\"", [&] {
    folder = ComposerControl("edit_folder.png");
    return folder.x >= 0;
  }));
  Composer::input.Click(folder);
  ASSERT_TRUE(wait_for("the library folder menu", [&] { return !popup_windows(quellon_journey::cnProgram).empty(); }));
  for (const char* key : {"Down", "Right", "Down", "Down", "Return"}) Composer::input.Key(key);
  ASSERT_TRUE(wait_for("the menu closed", [&] { return popup_windows(quellon_journey::cnProgram).empty(); }));
  // The kinds' tree has the keys on "Lines"; "Callouts" is the sixth kind.
  const rJourneyRect composer = window_client(Composer::Composer());
  const rJourneyRect listing{composer.x, folder.y + 100, folder.x + 10 - composer.x,
                             composer.y + composer.height - folder.y - 100};
  const rJourneyImage lines = Settled("the lines' listing", listing, 300);
  for (int32_t i = 0; i < 5; ++i) Composer::input.Key("Down");
  ASSERT_TRUE(wait_for("the callouts listed", [&] { return !same_pixels(grab_rect(listing), lines); }));
  const rJourneyImage tiles = Settled("the callouts' listing", listing, 300);
  save_screenshot("designer_script_tool_library.png");
  // The tool's tile on the listing's grey, under the tip: the letters of its picture.
  const auto grey = [](uint32_t c) {
    return red(c) >= 100 && red(c) <= 150 && std::abs(red(c) - green(c)) < 4 && std::abs(green(c) - blue(c)) < 4;
  };
  int32_t grey_top = 0;
  while (grey_top < tiles.height && !grey(tiles.At(2, grey_top))) ++grey_top;
  const rJourneyRect tile = tiles.InkBox(dark_ink, {6, grey_top, tiles.width - 36, tiles.height - grey_top - 20});
  ASSERT_FALSE(tile.Empty()) << "the tool's tile";
  save_screenshot("designer_script_tool_tile.png", {listing.x + tile.x - 20, listing.y + tile.y - 20, tile.width + 40, tile.height + 40});
  // A double click makes it the current tool; dragged over the ramp of the captured window.
  Composer::input.DoubleClick({listing.x + tile.x + tile.width / 2, listing.y + tile.y + tile.height / 2});
  const rJourneyPoint from{30, 40}, to{200, 230};
  ASSERT_TRUE(DragInMode("C_ANNOTATE.png", [&] {
    return std::make_pair(OnCanvas(from, cnWidth, cnHeight), OnCanvas(to, cnWidth, cnHeight));
  }));
  Composer::WaitNoDialog();
  save_screenshot("designer_script_tool_placed.png", window_frame(Composer::Composer()));
  const rJourneyImage png = ExportPng();
  ASSERT_FALSE(png.Empty());
  write_png(screenshot_path("designer_script_tool_export.png"), png);
  // The ramp in the export, below the window's title.
  const rDrawnTool exported = read_drawn_tool(png, {0, 30, png.width / 2 - 4, png.height - 30});
  // The drawing the designer's canvas showed (fitted there, so at another scale): the
  // rectangle's proportions, the same two lines of letters and the shadow right of it.
  ASSERT_GT(on_canvas.face.width, 0);
  const double scale = double(exported.face.width) / on_canvas.face.width;
  EXPECT_NEAR(exported.face.height, on_canvas.face.height * scale, 3);
  ASSERT_EQ(exported.lines.size(), 2u) << "the string and the callout's text";
  EXPECT_NEAR(exported.lines[0], on_canvas.lines[0] * scale, 3);
  EXPECT_NEAR(exported.lines[1], on_canvas.lines[1] * scale, 3);
  EXPECT_GT(exported.shadow_right, exported.face.height * 2) << "the shadow right of the rectangle";
  EXPECT_EQ(exported.shadow_left, 0);
}

}  // namespace designer_journey
