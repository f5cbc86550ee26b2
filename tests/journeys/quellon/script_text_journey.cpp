// Script text: a placed text, edited with a double click and typed in several scripts,
// comes back after save, close and reopen as typed: the editor's text, copied to the
// clipboard, equals it.
#include "tests/journeys/quellon/quellon_journey.h"

#include "tests/journeys/support/zef_journey_clipboard.h"

namespace quellon_journey {

TEST_F(Journey, ScriptText) {
  constexpr int32_t cnWidth = 480, cnHeight = 320;
  const std::string typed = "café €5 Привет 漢字 ✓";
  ASSERT_TRUE(Start());
  const auto target = PatternWindow(cnWidth, cnHeight);
  ASSERT_TRUE(target);
  ASSERT_TRUE(CaptureActiveWindow());
  ASSERT_TRUE(target->Hide());

  // The text tool places its text where the drag ends; a double click on it edits it.
  const rJourneyPoint from{40, 60}, to{80, 100}, body{to.x + 12, to.y + 8};
  auto on_screen = [&](rJourneyPoint p) { return OnCanvas(p, cnWidth, cnHeight); };
  ASSERT_TRUE(DrawWithTool("tool_text.png", "C_ADD_TEXT.png", [&] { return std::make_pair(on_screen(from), on_screen(to)); }));
  auto edit_text = [&] {
    tJourneyWindow editor = 0;
    input.DoubleClick(on_screen(body));
    return WaitDialog("", editor) ? editor : tJourneyWindow(0);
  };
  tJourneyWindow editor = edit_text();
  ASSERT_NE(editor, 0u);
  // The editor's preview, in its lower half, draws the text large in red: "Text" about 50
  // pixels wide at first, what is typed about 230 (the composer behind shows its own red
  // "Text" there until the editor has drawn itself). The typed text is in once the preview
  // is wider than 150 pixels and no longer growing.
  auto preview_width = [&] {
    const rJourneyRect client = window_client(editor);
    const rJourneyImage lower = grab_rect({client.x, client.y + client.height / 2, client.width, client.height / 2});
    return lower
        .InkBox([](uint32_t p) { return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90; })
        .width;
  };
  ASSERT_TRUE(input.Chord({"Control_L", "a"}));
  ASSERT_TRUE(input.Type(typed));
  int32_t last = 0;
  EXPECT_TRUE(wait_for("the typed text in the editor's preview", [&] {
    const int32_t now = preview_width();
    const bool settled = now > 150 && now == last;
    last = now;
    return settled;
  })) << last << " pixels wide";
  save_screenshot("script-text-typed.png", window_frame(editor));
  ASSERT_TRUE(input.Key("F2"));
  ASSERT_TRUE(WaitNoDialog());

  // Saved, closed, back from the tray, a new composition and the document again.
  const std::string document = Output() + "/script.Screenshot";
  ASSERT_TRUE(SaveAs(document));
  ASSERT_TRUE(CloseAndShowFromTray());
  ASSERT_TRUE(PressUntil({"Control_L", "n"}, [&] { return !PatternInComposer(); }, "the empty composition"));
  ASSERT_TRUE(Open(document));
  ASSERT_TRUE(WaitNoDialog());
  ASSERT_TRUE(wait_for("the document on the canvas", [&] { return PatternInComposer(); }));
  save_screenshot("script-text-canvas.png", window_frame(Composer()));

  editor = edit_text();
  ASSERT_NE(editor, 0u);
  save_screenshot("script-text-reopened.png", window_frame(editor));
  ASSERT_TRUE(input.Chord({"Control_L", "a"}));
  ASSERT_TRUE(input.Chord({"Control_L", "c"}));
  std::string copied;
  EXPECT_TRUE(wait_for("the text on the clipboard", [&] {
    copied = clipboard_text();
    return copied == typed;
  })) << copied;
  ASSERT_TRUE(input.Key("Escape"));
}

}  // namespace quellon_journey
