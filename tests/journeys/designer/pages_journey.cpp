// The pages of groups and embedded files as a user meets them in a built-in callout tool:
// elements added to its numbering group from the "Other" menu of the group's page, saved,
// closed and opened again; a read-only file loaded into an embedded file element, protected
// by a pass phrase and given back by it after the tool was saved and opened again.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/journeys/designer/designer_journey.h"
#include "tests/support/zef_test_file.h"

namespace designer_journey {

TEST_F(Journey, DesignerGroupPage) {
  const std::string callout = PlaceBuiltInTool("Callout.VectorCalloutTool");
  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  ASSERT_TRUE(OpenByFileMenu(callout, Settled("the start page", design)));
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);
  const int32_t tree_top = rows.front().y;
  // The branch pane under the tree shows the selected element's page.
  const rJourneyRect page{client.x, tree_top + 290, 300, 240};

  // ---- "For Each (Numbering)" selected while closed: its page offers what may be added ----
  const rJourneyImage tool_page = Settled("the tool's page", page, 200);
  input.Click(rows[7]);
  ASSERT_TRUE(wait_for("the group's page", [&] { return !same_pixels(grab_rect(page), tool_page); }));
  const rJourneyImage group_page = Settled("the group's page", page, 200);
  save_screenshot("designer_group_page.png");
  save_screenshot("designer_group_page_part.png", page);

  // Its "Other" menu (the third word of the add panel's second row) and an item of it,
  // picked by keyboard: `downs` times Down, then Return. True once the menu has gone.
  const rJourneyRect second_row{client.x + 4, tree_top + 349, 260, 20};
  auto pick_other = [&](int32_t downs, const std::string& shot) {
    const std::vector<rJourneyRect> words = grab_rect(second_row).InkRuns(dark_ink, 7);
    if (words.size() != 3u) {
      ADD_FAILURE() << "Shadow, Text, Other: " << words.size() << " words";
      return false;
    }
    const rJourneyPoint other{second_row.x + words[2].x + words[2].width / 2, second_row.y + 10};
    if (!ClickForMenu(other, "the Other menu") || !WaitMenu("the Other menu")) return false;
    save_screenshot("designer_group_other.png");
    const rJourneyImage menu = MenuPicture();
    for (int32_t i = 0; i < downs; ++i) input.Key("Down");
    if (!wait_for("an item active", [&] { return !same_pixels(MenuPicture(), menu); })) return false;
    save_screenshot(shot);
    input.Key("Return");
    return WaitNoMenu();
  };

  // ---- "Variable Definition", the sixth item: the closed group opens and takes it last ----
  const rJourneyImage closed_tree = Settled("the tree", tree, 200);
  ASSERT_TRUE(pick_other(6, "designer_group_variable.png"));
  ASSERT_TRUE(wait_for("the tree changed", [&] { return !same_pixels(grab_rect(tree), closed_tree); }));
  // The group's circle, the boxes of its section and number, and the variable.
  ASSERT_TRUE(wait_for("the group opened with the variable's row", [&] { return tree_rows(tree).size() == 13; }));
  Settled("the tree with the variable", tree, 200);
  save_screenshot("designer_group_added.png");
  ASSERT_TRUE(Main()) << "the program still runs";

  // ---- the open group selected again, "Matrix Definition", the fifth: its row comes last ----
  input.Click(rows[7]);
  ASSERT_TRUE(wait_for("the group's page again", [&] { return same_pixels(grab_rect(page), group_page); }));
  const rJourneyImage open_tree = Settled("the tree", tree, 200);
  ASSERT_TRUE(pick_other(5, "designer_group_matrix.png"));
  ASSERT_TRUE(wait_for("the tree changed", [&] { return !same_pixels(grab_rect(tree), open_tree); }));
  ASSERT_TRUE(wait_for("the matrix's row", [&] { return tree_rows(tree).size() == 14; }));
  const rJourneyImage added = Settled("the tree with the matrix", tree, 200);
  save_screenshot("designer_group_matrix_added.png");
  ASSERT_TRUE(Main()) << "the program still runs";

  // ---- saved with Ctrl+S, closed from the File menu, opened again: both rows are there ----
  const std::string built_in = zef_test::read_file(callout);
  const rJourneyImage edited = Settled("the edited tool", design);
  ASSERT_TRUE(SaveByKeyboard(callout, built_in));
  ASSERT_TRUE(CloseAndReopen(callout, edited));
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 9u);
  input.Click(row_arrow(client, rows[7]));
  ASSERT_TRUE(wait_for("the group opened", [&] { return tree_rows(tree).size() > rows.size(); }));
  const rJourneyImage reopened = Settled("the reopened tree", tree, 200);
  save_screenshot("designer_group_reopened.png");
  EXPECT_EQ(tree_rows(tree).size(), 14u) << "the group with its variable and its matrix";
  // The same rows with the same words, the selection's shade aside.
  EXPECT_LT(dark_ink_differs(added, reopened), 40) << "the tree as it was left";
}

namespace {

// The embedded file page under the tree (286 x 224), from the first row of the tree.
struct cEmbeddedPage {
  rJourneyPoint origin;
  rJourneyPoint Load() const { return {origin.x + 132, origin.y + 85}; }
  rJourneyPoint PassPhrase() const { return {origin.x + 181, origin.y + 170}; }
  rJourneyPoint Cipher() const { return {origin.x + 132, origin.y + 203}; }
  rJourneyRect Whole() const { return {origin.x, origin.y, 286, 224}; }
  rJourneyRect PassPhraseField() const { return {origin.x + 84, origin.y + 158, 194, 24}; }
  // Inside the field's frame: its dots (one for each character typed) and its cursor.
  rJourneyRect PassPhraseText() const { return {origin.x + 88, origin.y + 162, 186, 16}; }
  rJourneyRect FileName() const { return {origin.x + 88, origin.y + 44, 186, 16}; }
  rJourneyRect IsEncrypted() const { return {origin.x + 8, origin.y + 132, 120, 20}; }
  // The caption inside the cipher button's border: "Encrypt" or "Decrypt".
  rJourneyRect CipherCaption() const { return {origin.x + 90, origin.y + 195, 84, 16}; }
  // The cipher button with a margin of three pixels round it.
  rJourneyRect CipherAround() const { return {origin.x + 81, origin.y + 187, 102, 32}; }
};

// Whether a button of width x height stands inside the picture (in the margin round it) with
// the focus frame the own controls show: two pixels of one blue all round its edge.
bool shows_focus_frame(const rJourneyImage& around, int32_t width, int32_t height) {
  const auto framed_at = [&](int32_t left, int32_t top) {
    const uint32_t mark = around.At(left, top + height / 2) & 0xFFFFFF;
    if (blue(mark) < red(mark) + 60) return false;
    const auto is_mark = [&](int32_t x, int32_t y) { return (around.At(left + x, top + y) & 0xFFFFFF) == mark; };
    for (int32_t y = 2; y < height - 2; ++y)
      if (!is_mark(0, y) || !is_mark(1, y) || !is_mark(width - 2, y) || !is_mark(width - 1, y)) return false;
    for (int32_t x = 2; x < width - 2; ++x)
      if (!is_mark(x, 0) || !is_mark(x, 1) || !is_mark(x, height - 2) || !is_mark(x, height - 1)) return false;
    return true;
  };
  for (int32_t top = 0; top + height <= around.height; ++top)
    for (int32_t left = 0; left + width <= around.width; ++left)
      if (framed_at(left, top)) return true;
  return false;
}

// True when a file cannot be opened for writing.
bool not_writable(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return true;
  close(fd);
  return false;
}

// The masked characters a field shows: its dots, each a run of dark columns wider than
// the cursor's line.
size_t masked_characters(const rJourneyImage& text) {
  size_t dots = 0;
  for (const rJourneyRect& run : text.InkRuns(dark_ink, 0))
    if (run.width > 2) ++dots;
  return dots;
}

}  // namespace

// An embedded file as a user protects it: a tool holding an embedded file element opened, a
// read-only file loaded into it, encrypted with a pass phrase typed into the masked field;
// saved, closed and opened again: the block enciphered in the file and the page saying so; a
// wrong pass phrase refused with "Can't Decrypt", the right one gives the file back, which
// the next save stores as it was loaded.
TEST_F(Journey, DesignerEmbeddedFile) {
  // No add menu offers an embedded file: it comes into a tool from a file.
  const std::string tool = PlaceBuiltInTool(
      "Callout.VectorCalloutTool", {"~{embedded <entry;name=\"Notes\";filename=\"\";_discrd=no;_isencr=no>}"});
  ASSERT_FALSE(tool.empty());
  // A file no one may write, root included, who passes the permission bits: a program's
  // file while it runs.
  const std::string program = home.Home() + "/clock-helper";
  std::filesystem::copy_file("/usr/bin/sleep", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                            std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  const std::string bytes = zef_test::read_file(program);
  cJourneyProcess running(program, {"120"});
  ASSERT_TRUE(wait_for("the program's file read-only", [&] { return not_writable(program); }));

  ASSERT_TRUE(Start());
  const rJourneyRect client = Client();
  const rJourneyRect design = design_view(client);
  const rJourneyRect tree = tree_part(client);
  ASSERT_TRUE(OpenByFileMenu(tool, Settled("the start page", design)));
  std::vector<rJourneyPoint> rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 10u) << "the tool's nine rows and the embedded file";
  const cEmbeddedPage page{{client.x + 3, rows.front().y + 294}};
  // A click into the masked field (again when it does not show the focus soon, as a user
  // clicks again), then the pass phrase; true once each character shows its dot.
  auto type_pass_phrase = [&](const std::string& text) {
    const rJourneyImage idle = grab_rect(page.PassPhraseField());
    bool focused = false;
    for (int32_t attempt = 0; attempt < 3 && !focused; ++attempt) {
      input.Click(page.PassPhrase());
      focused = holds_within([&] { return !same_pixels(grab_rect(page.PassPhraseField()), idle); }, 1500);
    }
    return focused && input.Type(text) && wait_for("the pass phrase typed", [&] {
             return masked_characters(grab_rect(page.PassPhraseText())) == text.size();
           });
  };

  // ---- the element selected: its page, with nothing loaded ----
  const rJourneyImage tool_page = Settled("the tool's page", page.Whole(), 200);
  input.Click(rows[9]);
  ASSERT_TRUE(wait_for("the element's page", [&] { return !same_pixels(grab_rect(page.Whole()), tool_page); }));
  Settled("the element's page", page.Whole(), 200);
  const rJourneyImage no_name = grab_rect(page.FileName()), plain = grab_rect(page.IsEncrypted()),
                      encrypt = grab_rect(page.CipherCaption());
  save_screenshot("designer_embedded_page.png", page.Whole());

  // ---- "Load": the read-only file chosen in "Embedd File" ----
  input.Click(page.Load());
  tJourneyWindow dialog = 0;
  ASSERT_TRUE(WaitDialog("Embedd File", dialog));
  ASSERT_TRUE(WaitDrawn(dialog, "the file dialog"));
  save_screenshot("designer_embedded_dialog.png", window_frame(dialog));
  ASSERT_TRUE(input.Type(program));
  input.Key("Return");
  // The file is read behind a wait window; the dialog's picture may linger a moment over
  // the page after it closed.
  ASSERT_TRUE(wait_for("the file read and its name shown", [&] {
    return Dialog() == 0 && !same_pixels(grab_rect(page.FileName()), no_name);
  }));
  ASSERT_TRUE(WaitMainKeyboard());
  Settled("the page with the file's name", page.Whole(), 300);
  EXPECT_FALSE(same_pixels(grab_rect(page.FileName()), no_name)) << "the file's name shown";
  EXPECT_EQ(Dialog(), 0u) << "no \"Can't Load\"";
  save_screenshot("designer_embedded_loaded.png", page.Whole());

  // ---- a pass phrase typed into the masked field, "Encrypt" clicked ----
  const std::string phrase = "Harbour Lights 7";
  ASSERT_TRUE(type_pass_phrase(phrase));
  Settled("the typed pass phrase", page.Whole(), 200);
  save_screenshot("designer_embedded_masked.png", page.Whole());
  input.Click(page.Cipher());
  ASSERT_TRUE(wait_for("\"Decrypt\" offered",
                       [&] { return dark_ink_differs(grab_rect(page.CipherCaption()), encrypt) > 20; }));
  ASSERT_TRUE(wait_for("\"Is Encrypted\" ticked", [&] { return !same_pixels(grab_rect(page.IsEncrypted()), plain); }));
  Settled("the encrypted element", page.Whole(), 200);
  const rJourneyImage ticked = grab_rect(page.IsEncrypted()), decrypt = grab_rect(page.CipherCaption());
  save_screenshot("designer_embedded_encrypted.png", page.Whole());
  EXPECT_EQ(masked_characters(grab_rect(page.PassPhraseText())), 0u) << "the field emptied after use";

  // ---- saved: the block enciphered in the file, the pass phrase nowhere ----
  const std::string before_save = zef_test::read_file(tool);
  ASSERT_TRUE(SaveByKeyboard(tool, before_save));
  std::string text = tool_document_text(tool);
  EXPECT_NE(text.find("filename=\"clock-helper\""), std::string::npos) << text;
  EXPECT_NE(text.find("_isencr=yes"), std::string::npos) << text;
  std::vector<std::string> blocks = tool_data_blocks(tool);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].size(), bytes.size());
  EXPECT_NE(blocks[0], bytes) << "the block enciphered";
  EXPECT_EQ(zef_test::read_file(tool).find(phrase), std::string::npos) << "no pass phrase in the file";
  EXPECT_EQ(text.find(phrase), std::string::npos) << "no pass phrase in the document";

  // ---- closed from the File menu, opened again: the element enciphered ----
  ASSERT_TRUE(CloseAndReopen(tool, Settled("the tool", design)));
  rows = tree_rows(tree);
  ASSERT_EQ(rows.size(), 10u);
  const rJourneyImage reopened_tool_page = Settled("the tool's page", page.Whole(), 200);
  input.Click(rows[9]);
  ASSERT_TRUE(wait_for("the element's page",
                       [&] { return !same_pixels(grab_rect(page.Whole()), reopened_tool_page); }));
  Settled("the element's page again", page.Whole(), 200);
  save_screenshot("designer_embedded_reopened.png", page.Whole());
  EXPECT_TRUE(same_pixels(grab_rect(page.IsEncrypted()), ticked)) << "\"Is Encrypted\" ticked";
  EXPECT_LT(dark_ink_differs(grab_rect(page.CipherCaption()), decrypt), 10) << "\"Decrypt\" offered";

  // ---- a wrong pass phrase refused: "Can't Decrypt", and the element as it was ----
  ASSERT_TRUE(type_pass_phrase("Harbour Lights 8"));
  EXPECT_FALSE(shows_focus_frame(grab_rect(page.CipherAround()), 96, 26)) << "no focus on Decrypt yet";
  // Tab to "Decrypt" (its focus frame seen on the page) and Return on it, as a keyboard user
  // presses a button.
  input.Key("Tab");
  Settled("the focus on Decrypt", page.Whole(), 200);
  EXPECT_TRUE(shows_focus_frame(grab_rect(page.CipherAround()), 96, 26)) << "the focus on Decrypt shows";
  save_screenshot("designer_embedded_wrong.png", page.Whole());
  input.Key("Return");
  tJourneyWindow refusal = 0;
  ASSERT_TRUE(WaitDialog("", refusal));
  ASSERT_TRUE(WaitDrawn(refusal, "the refusal"));
  save_screenshot("designer_embedded_refused.png", window_frame(refusal));
  input.Key("Return");
  ASSERT_TRUE(WaitNoDialog());
  ASSERT_TRUE(WaitMainKeyboard());
  Settled("the page after the refusal", page.Whole(), 200);
  EXPECT_TRUE(same_pixels(grab_rect(page.IsEncrypted()), ticked)) << "still encrypted";
  EXPECT_EQ(masked_characters(grab_rect(page.PassPhraseText())), 0u) << "the field emptied after use";
  EXPECT_LT(dark_ink_differs(grab_rect(page.CipherCaption()), decrypt), 10) << "\"Decrypt\" still offered";

  // ---- the right one, "Decrypt" clicked: the file back, saved as it was loaded ----
  ASSERT_TRUE(type_pass_phrase(phrase));
  input.Click(page.Cipher());
  ASSERT_TRUE(wait_for("\"Encrypt\" offered again",
                       [&] { return dark_ink_differs(grab_rect(page.CipherCaption()), encrypt) < 10; }));
  ASSERT_TRUE(wait_for("\"Is Encrypted\" cleared", [&] { return same_pixels(grab_rect(page.IsEncrypted()), plain); }));
  Settled("the decrypted element", page.Whole(), 200);
  save_screenshot("designer_embedded_decrypted.png", page.Whole());
  const std::string enciphered_file = zef_test::read_file(tool);
  ASSERT_TRUE(SaveByKeyboard(tool, enciphered_file));
  text = tool_document_text(tool);
  EXPECT_NE(text.find("_isencr=no"), std::string::npos) << text;
  blocks = tool_data_blocks(tool);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], bytes) << "the file as loaded";
}

}  // namespace designer_journey
