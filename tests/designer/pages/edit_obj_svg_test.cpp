// The SVG page offscreen over the recording host: "Proportional" from the picture's bounds,
// Load of a read-only file and the refusal of one too large for a tool file (the element
// unchanged), the transformation mode, and a matrix picked from the list.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "designer/pages/edit_obj_svg.h"
#include "elements/kinds/com_skins_svg.h"
#include "framework/core/zef_2D.h"
#include "framework/vector/zef_svg.h"
#include "tests/designer/pages/com_page_fixture.h"
#include "tests/support/zef_test.h"

namespace {

// A picture 200 x 100 by its bounds.
constexpr const char* cnWideSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#3060c0\"/></svg>";

// The stream is a temporary that ends with its statement, so the text is flushed and the file
// closed before the path is returned. Binary mode keeps the bytes exactly as given, which the
// comparison with the loaded bytes relies on.
std::string write_file(const zef_test::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The height is the width times the picture's own height over its own width: 50 * 100 / 200 = 25.
// Off the origin the differences of the edges count, not the edges: 10 * (320 - 20) / (110 - 10) =
// 30. Bounds with no width or no height give no proportion, and the function answers false.
TEST(SvgRules, ProportionalHeight) {
  struct Row {
    const char* name;
    rRectD bounds;
    double width;
    bool answers;
    double height;
  } rows[] = {
      {"200 x 100 with width 50", {.y1 = 0, .x1 = 0, .x2 = 200, .y2 = 100}, 50, true, 25},
      {"bounds off the origin", {.y1 = 20, .x1 = 10, .x2 = 110, .y2 = 320}, 10, true, 30},
      {"no width", {.y1 = 0, .x1 = 5, .x2 = 5, .y2 = 100}, 50, false, 0},
      {"no height", {.y1 = 7, .x1 = 0, .x2 = 200, .y2 = 7}, 50, false, 0},
  };
  for (const Row& row : rows) {
    double height = -1;
    EXPECT_EQ(svg_proportional_height(row.bounds, row.width, height), row.answers) << row.name;
    // For a refused row the height is left out of the comparison, so callers must look at the
    // answer first.
    if (row.answers) EXPECT_DOUBLE_EQ(height, row.height) << row.name;
  }
}

// One rSvgFile goes through all the loads, so what a success left in it is still there when the
// next load fails.
TEST(SvgRules, FileLoadChecksSizeBeforeReading) {
  zef_test::TempDir dir;
  rSvgFile file;
  const std::string good = write_file(dir, "wide.svg", cnWideSvg);
  ::chmod(good.c_str(), 0444);
  // The mode 0444 means the load has to manage with read access alone.
  ASSERT_TRUE(svg_file_load(good, file));
  EXPECT_TRUE(file.image);
  EXPECT_EQ(file.bytes, cnWideSvg);

  // A file the tool could not give back: refused by its size alone (sparse, never read).
  const std::string huge = dir / "huge.svg";
  { std::ofstream(huge) << "<svg/>"; }
  // Truncating upwards sets the length to one byte over the limit without writing that much data.
  // The stream above is closed by its block first, so its text is already on disk.
  ASSERT_EQ(::truncate(huge.c_str(), cnSvgTextLimit + 1), 0);
  EXPECT_FALSE(svg_file_load(huge, file));
  // The file still held the picture of the good load, so a refusal has to clear both the image and
  // the bytes.
  EXPECT_FALSE(file.image);
  EXPECT_TRUE(file.bytes.empty());

  // An empty file, a text that is no SVG and a path with no file fail in the same way. The list is
  // built before the first pass, so both files exist by then.
  for (const std::string& name : {write_file(dir, "empty.svg", ""), write_file(dir, "text.svg", "not a picture"),
                                  std::string(dir / "missing.svg")})
    EXPECT_FALSE(svg_file_load(name, file)) << name;
}

// Opens the page on one SVG entry named "me", the name the host writes in its "changed me"
// records.
struct SvgPage : page_test::PageOnEntry {
  // The text in before is placed ahead of the entry, for objects the entry is to refer to, such as
  // a matrix.
  TEditObjSVG& OpenSvg(const std::string& properties, const std::string& before = "") {
    return Open<TEditObjSVG>(before + "~[draw_svg <entry;name=me;" + properties + ">]~]");
  }
  // Dereferences without a check, so call it only after OpenSvg has set the entry.
  rObjSVG& Svg() { return *svg_of_entry(entry); }
  // A new fixture is built for each test, so files written here do not carry over to the next.
  zef_test::TempDir dir;
};

// Reading host.Calls() also empties the record, so each comparison covers what happened since the
// one before.
TEST_F(SvgPage, LoadTakesAReadOnlyFileAndProportionalFollowsIt) {
  auto& page = OpenSvg("x=1;y=2;width=50;height=10;angle=0;usetransf=no");
  EXPECT_EQ(host.Calls(), "");
  // Without a picture "Proportional" does nothing.
  page.ProportionalClicked();
  EXPECT_EQ(host.Calls(), "");
  EXPECT_EQ(Field("valY2").Text(), "10");

  // Cancelling the question changes nothing and says nothing.
  page.LoadClicked();
  // No file has been chosen in the host yet, which stands for a cancelled question: the wait
  // message does not appear.
  EXPECT_EQ(host.Calls(), "ask Load SVG");
  EXPECT_EQ(Svg().Image(), nullptr);

  host.chosen_file = write_file(dir, "wide.svg", cnWideSvg);
  ::chmod(host.chosen_file.c_str(), 0444);
  page.LoadClicked();
  // The order matters: the question, the wait message, then one notification once the picture is
  // in the element.
  EXPECT_EQ(host.Calls(), "ask Load SVG; wait     Loading SVG ... ; changed me");
  ASSERT_NE(Svg().Image(), nullptr);
  // The folder of the loaded file is remembered with a slash at its end, without the file's name.
  EXPECT_EQ(host.settings.path_bsvg, dir.path().string() + "/");

  page.ProportionalClicked();
  EXPECT_EQ(host.Calls(), "changed me");
  // The width 50 stays and the height 10 becomes 50 * 100 / 200 = 25.
  EXPECT_DOUBLE_EQ(Svg().Height(), 25);
  EXPECT_EQ(Field("valY2").Color(), CLR_GREEN);
  // Already in proportion: nothing more.
  page.ProportionalClicked();
  EXPECT_EQ(host.Calls(), "");
}

// Starts from a good picture, so that a failed load has something to lose.
TEST_F(SvgPage, AFileTooLargeOrUnreadableLeavesTheElement) {
  auto& page = OpenSvg("x=1;y=2;width=50;height=10;angle=0");
  host.chosen_file = write_file(dir, "wide.svg", cnWideSvg);
  page.LoadClicked();
  const cImageSVG* loaded = Svg().Image();
  ASSERT_NE(loaded, nullptr);
  // Drops the record of the first load; otherwise it would show up in the first comparison of the
  // loop.
  host.Calls();

  const std::string huge = dir / "huge.svg";
  { std::ofstream(huge) << "<svg/>"; }
  ASSERT_EQ(::truncate(huge.c_str(), cnSvgTextLimit + 1), 0);
  // The first name fails by its size, the second by its content, a tag that is not closed. The
  // user sees the same message for both.
  for (const std::string& name : {huge, write_file(dir, "bad.svg", "<svg")}) {
    host.chosen_file = name;
    // The messages are kept apart from the calls and are not emptied by reading those, so they are
    // cleared for the count of one below.
    host.messages.clear();
    page.LoadClicked();
    EXPECT_EQ(host.Calls(), "ask Load SVG; wait     Loading SVG ... ; message Can't Load") << name;
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("Failed to load SVG"), std::string::npos);
    // Comparing the pointers shows that the very same image stayed, not just that there is one.
    EXPECT_EQ(Svg().Image(), loaded) << name;
  }
}

TEST_F(SvgPage, TransformationsGrayTheSizeAndAPickIsNeverOrange) {
  auto& page = OpenSvg("x=1;y=2;width=50;height=10;angle=0;usetransf=no",
                       "~[matrix <entry;name=\"turn\">]~{rotate <angle=45>}~]");
  // isVisibleTo asks whether the panel would show along with the page, so the answer does not
  // depend on the page being on screen.
  EXPECT_FALSE(page.IndPanel()->isVisibleTo(&page));
  EXPECT_FALSE(page.MtxTrans().Combo()->isEnabled());
  EXPECT_EQ(page.MtxTrans().Color(), CLR_GRAY);

  // The click switches the element to its transformation; size and rotation then go gray while the
  // place remains editable.
  page.IndCR()->click();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(Svg().usetransf, 1);
  EXPECT_TRUE(page.IndPanel()->isVisibleTo(&page));
  for (const char* name : {"valX2", "valY2", "valCR"}) {
    EXPECT_FALSE(Field(name).Edit()->isEnabled()) << name;
    EXPECT_EQ(Field(name).Color(), CLR_GRAY) << name;
  }
  EXPECT_FALSE(page.SizeLabel(0)->isEnabled());
  EXPECT_TRUE(Field("valX1").Edit()->isEnabled());

  const int32_t turn = page.MtxTrans().Combo()->findText("turn");
  // findText gives -1 for a missing caption, which must not reach Pick.
  ASSERT_GE(turn, 0);
  page.MtxTrans().Pick(turn);
  EXPECT_EQ(host.Calls(), "changed me");
  ASSERT_NE(Svg().Transform(), nullptr);
  // A reference may exist without leading anywhere; the target shows that the name was resolved to
  // the matrix entry.
  EXPECT_NE(Svg().Transform()->Target(), nullptr);
  EXPECT_EQ(page.MtxTrans().Color(), CLR_GREEN);

  // The second click goes back: the fields take their colours from their values again, and the
  // matrix button turns gray.
  page.IndCR()->click();
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_FALSE(page.IndPanel()->isVisibleTo(&page));
  EXPECT_EQ(page.MtxTrans().Color(), CLR_GRAY);
  for (const char* name : {"valX2", "valY2", "valCR"}) EXPECT_EQ(Field(name).Color(), CLR_GREEN) << name;
  EXPECT_NE(Element().find("usetransf=no"), std::string::npos) << Element();
}

// The entry has no angle at all. The page fills in 0 while opening, and the host must not hear of
// it as an edit by the user.
TEST_F(SvgPage, AnEmptyRotationBecomesZeroUnreported) {
  OpenSvg("x=1;y=2;width=50;height=10");
  EXPECT_EQ(Field("valCR").Text(), "0");
  EXPECT_EQ(host.Calls(), "");
}

}  // namespace
