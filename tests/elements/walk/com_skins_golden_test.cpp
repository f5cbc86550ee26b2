// A callout tool (tests/fixtures/elements/callout_tool.txt: a merged body of a rectangle and
// a path, a shadowed ellipse, a dashed arrow under a custom origin, a numbering group and a
// skipped line) saved and loaded by the jobs, then drawn by its tool at 200 x 160 and
// compared with an image checked by eye once (tests/support/zef_test_golden.h).
#include <gtest/gtest.h>

#include <string>

#include "elements/files/com_skins_jobs.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/text/zef_font.h"
#include "support/zef_test_file.h"
#include "support/zef_test_golden.h"
#include "tests/elements/zef_test_canvas.h"

namespace {

constexpr int32_t cnWidth = 200;
constexpr int32_t cnHeight = 160;
constexpr int cnTolerance = 3;

std::string fixture(const std::string& name) { return std::string(ZEF_FIXTURES_DIR) + "/elements/" + name; }

TEST(ToolGolden, TheCalloutFixtureDrawsAsChecked) {
  // The fixture's document, through a save and a load in memory.
  rSkinToolText source;
  const std::string text = zef_test::read_file(fixture("callout_tool.txt"));
  ASSERT_FALSE(text.empty());
  cMemoryFlow document = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(document.Open());
  ASSERT_TRUE(source.LoadFromFlow(&document)) << source.LogText(0);
  cWriteFlow file;
  file.Rewrite();
  const std::string header = tool_file_header(TOOL_TEXT, 0);
  cSaveSkin save(&source, "", header, {.is_elements = 1, .kind = TOOL_TEXT, .flow = &file});
  ASSERT_TRUE(save.Start(false));
  file.Seek(0);
  cLoadSkin load("", header, TOOL_TEXT, 0, &file);
  ASSERT_TRUE(load.Start(false));
  std::unique_ptr<rSkinSingleRoot> tool = load.TakeRoot();
  ASSERT_NE(tool, nullptr);

  zef_test::Canvas canvas(cnWidth, cnHeight);
  canvas.rs.Clear(0xFFFFFFFFu);
  cFontWinTT font;
  tool->PrepareToolDrawing(&canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
  tool->Draw(false, false);
  // A second pass over the same pixels draws the same picture (the merge is kept).
  canvas.rs.Clear(0xFFFFFFFFu);
  tool->PrepareToolDrawing(&canvas.rs, &font, nullptr, nullptr, 100, 200, false, 0);
  tool->Draw(false, false);

  EXPECT_TRUE(zef_test::matches_golden(canvas.bitmap, fixture("callout_tool.png"), cnTolerance));
}

}  // namespace
