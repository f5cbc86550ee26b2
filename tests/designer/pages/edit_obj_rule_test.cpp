// The style choice page offscreen over the recording host: the captions of each kind, the
// options a value ticks (values outside the tables too, which nothing rewrites on show),
// clicks that store and always tell, the text mode's placement, and the previews' pixels.
#include "designer/pages/edit_obj_rule.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

#include "framework/render/text/zef_font.h"
#include "tests/designer/pages/com_style_page_fixture.h"

namespace {

using page_test::pixel_near;

// Checks one page that serves four style commands: pen join, pen cap, fill rule and text mode. The
// kind selects the captions and layout, rule_page_checks turns the two stored keyword bytes into
// ticked options, a click writes a byte back, and the preview is drawn from the same bytes.
// RulePage tests go through the widgets and the recording host, whose call list is emptied by each
// read. RulePreview tests call the drawing function on a canvas of their own and probe its pixels.
// Options 0 to 2 stand for the first byte, options 3 and 4 for the second.
struct RulePage : page_test::StylePage {};

TEST_F(RulePage, CaptionsPerKind) {
  const struct {
    const char* command;
    uint8_t kind;
    const char* group;
    const char* shown[5];  // null: hidden
  } rows[] = {
      {"~<penjoin=MITER;name=me>", DK_PEN_JOIN, " Pen Join ", {"Miter", "Round", "Bevel", nullptr, nullptr}},
      {"~<pencap=BUTT;name=me>", DK_PEN_CAP, " Pen Cap ", {"Butt", "Square", "Round", nullptr, nullptr}},
      {"~<fillrule=NONZERO;name=me>", DK_FILL_RULE, " Filling Rule ", {"Non Zero", "Even / Odd", nullptr, nullptr, nullptr}},
      {"~<textmode=[FULL,LETTER];name=me>",
       DK_TEXT_MODE,
       " Text Rendering Mode ",
       {"Solid Color", "Pen and Fill", nullptr, "Over Letters or Gradient Box", "Just over Rendered Text"}},
  };
  for (const auto& row : rows) {
    auto& page = OpenKind<TEditObjRule>(row.command, row.kind);
    EXPECT_EQ(page.EmbName().Text(), "me") << row.command;
    EXPECT_EQ(page.Options()->title().toStdString(), row.group) << row.command;
    // Text mode leaves option 2 hidden instead of moving the others up, so options 3 and 4 keep
    // standing for the placement whatever the kind.
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_EQ(!page.Option(i)->isHidden(), row.shown[i] != nullptr) << row.command << " option " << i;
      if (row.shown[i]) EXPECT_EQ(page.Option(i)->text().toStdString(), row.shown[i]) << row.command;
    }
    EXPECT_EQ(!page.LbGrad()->isHidden(), row.kind == DK_TEXT_MODE) << row.command;
    EXPECT_EQ(page.LbGrad()->text().toStdString(), "Gradient rendering");
    EXPECT_EQ(host.Calls(), "") << row.command;
  }
}

TEST(RuleChecks, ValuesAndTheirFallbacks) {
  const struct {
    uint8_t kind;
    uint8_t value[2];
    // The three members are the option ticked for the first byte, the placement ticked for the
    // second, and whether the placement is offered.
    rRuleChecks checks;
  } rows[] = {
      {DK_PEN_JOIN, {0, 0}, {0, 0, false}},   {DK_PEN_JOIN, {1, 0}, {1, 0, false}},
      {DK_PEN_JOIN, {2, 0}, {2, 0, false}},   {DK_PEN_JOIN, {7, 0}, {2, 0, false}},
      {DK_PEN_CAP, {200, 0}, {2, 0, false}},  {DK_FILL_RULE, {0, 0}, {0, 0, false}},
      {DK_FILL_RULE, {1, 0}, {1, 0, false}},  {DK_FILL_RULE, {5, 0}, {1, 0, false}},
      {DK_TEXT_MODE, {0, 1}, {0, 1, false}},  {DK_TEXT_MODE, {1, 0}, {1, 0, true}},
      {DK_TEXT_MODE, {5, 9}, {1, 1, true}},   {DK_PEN_WIDTH, {1, 1}, {0, 0, false}},
  };
  // A byte beyond the table falls to the last option: join 7 gives 2, fill rule 5 gives 1, and
  // text mode {5, 9} gives {1, 1} with the placement offered. Text mode {0, 1} still reports
  // placement 1 although it is not offered.
  for (const auto& row : rows)
    EXPECT_EQ(rule_page_checks(row.kind, row.value), row.checks)
        << int(row.kind) << ": " << int(row.value[0]) << "," << int(row.value[1]);
  // A kind without a layout has no options to tick, which is why the pen width row above ignores
  // its {1, 1} and yields zeros.
  EXPECT_EQ(rule_page_layout(DK_PEN_WIDTH), nullptr);
}

TEST_F(RulePage, AValueOutsideTheTableShowsItsFallbackAndStays) {
  // The callback changes the entry's value before the page shows it, which puts a byte in place
  // that the command's keywords do not give.
  auto& join = OpenKind<TEditObjRule>("~<penjoin=MITER;name=me>", DK_PEN_JOIN,
                                      [](rDrawEntry& e) { e.value.keywords[0] = 7; });
  EXPECT_TRUE(join.Option(2)->isChecked());
  // Showing must not write the fallback back: the page ticks option 2 while the entry keeps its 7,
  // so merely opening the page leaves the document as it was.
  EXPECT_EQ(entry->value.keywords[0], 7);
  auto& mode = OpenKind<TEditObjRule>("~<textmode=[FLAT,LETTER];name=me>", DK_TEXT_MODE, [](rDrawEntry& e) {
    e.value.keywords[0] = 5;
    e.value.keywords[1] = 9;
  });
  EXPECT_TRUE(mode.Option(1)->isChecked());
  // The second byte, 9, falls back to placement 1, which is option 3 + 1 = 4.
  EXPECT_TRUE(mode.Option(4)->isChecked());
  EXPECT_TRUE(mode.Option(4)->isEnabled());
  EXPECT_EQ(entry->value.keywords[0], 5);
  EXPECT_EQ(entry->value.keywords[1], 9);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(RulePage, EveryClickStoresAndTellsTheTickedOptionToo) {
  auto& page = OpenKind<TEditObjRule>("~<pencap=BUTT;name=me>", DK_PEN_CAP);
  EXPECT_TRUE(page.Option(0)->isChecked());
  const struct {
    int32_t option;
    uint8_t stored;
  } clicks[] = {{2, 2}, {2, 2}, {1, 1}, {0, 0}};
  // The second row clicks the option that is already ticked and still expects a call. A guard that
  // skips unchanged values would break this page's behaviour.
  for (const auto& click : clicks) {
    page.Option(click.option)->click();
    EXPECT_EQ(entry->value.keywords[0], click.stored) << click.option;
    EXPECT_TRUE(page.Option(click.option)->isChecked()) << click.option;
    EXPECT_EQ(host.Calls(), "changed me") << click.option;
  }
  auto& rule = OpenKind<TEditObjRule>("~<fillrule=NONZERO;name=me>", DK_FILL_RULE);
  rule.Option(1)->click();
  EXPECT_EQ(entry->value.keywords[0], 1);
  EXPECT_EQ(host.Calls(), "changed me");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(RulePage, ThePlacementIsOfferedOnlyForTheFullMode) {
  auto& page = OpenKind<TEditObjRule>("~<textmode=[FLAT,GROUP];name=me>", DK_TEXT_MODE);
  EXPECT_TRUE(page.Option(0)->isChecked());
  // The stored placement is ticked even though flat mode disables its options, so the user can see
  // what the full mode would use.
  EXPECT_TRUE(page.Option(4)->isChecked());
  EXPECT_FALSE(page.Option(3)->isEnabled());
  EXPECT_FALSE(page.Option(4)->isEnabled());
  EXPECT_FALSE(page.LbGrad()->isEnabled());
  // "Pen and Fill" offers it.
  page.Option(1)->click();
  EXPECT_EQ(entry->value.keywords[0], 1);
  EXPECT_TRUE(page.Option(3)->isEnabled());
  EXPECT_TRUE(page.Option(4)->isEnabled());
  EXPECT_EQ(host.Calls(), "changed me");
  page.Option(3)->click();
  // Option 3 writes 3 - 3 = 0 into the second byte. The first byte must keep the 1 from the click
  // before, as both options groups belong to one value.
  EXPECT_EQ(entry->value.keywords[1], 0);
  EXPECT_EQ(entry->value.keywords[0], 1);
  EXPECT_EQ(host.Calls(), "changed me");
  // "Solid Color" takes it away again and keeps the placement.
  page.Option(0)->click();
  EXPECT_FALSE(page.Option(3)->isEnabled());
  // Disabling does not untick: returning to the full mode later finds the placement chosen before.
  EXPECT_TRUE(page.Option(3)->isChecked());
  EXPECT_EQ(host.Calls(), "changed me");
}

TEST_F(RulePage, TheTextModesPlacementStandsBelowItsModeWhole) {
  auto& page = OpenKind<TEditObjRule>("~<textmode=[FULL,GROUP];name=me>", DK_TEXT_MODE);
  const QRect group = page.Options()->geometry();
  // The text mode needs a taller group for its extra rows: 152 high against 105 for the other
  // kinds.
  EXPECT_EQ(group, QRect(8, 40, 271, 152));
  for (int32_t i : {3, 4}) {
    QRadioButton* option = page.Option(i);
    EXPECT_GT(option->y(), page.Option(1)->geometry().bottom()) << i;
    // An option's geometry is relative to the group that holds it, so its right edge is compared
    // with the group's width and not with its position on the page.
    EXPECT_LE(option->geometry().right(), group.width()) << i;
    // The caption has the room it needs.
    EXPECT_GE(option->width(), option->sizeHint().width()) << i;
  }
  // The preview follows the group down: the group ends at 40 + 152 = 192 and the preview starts 11
  // below, at 203. For a fill rule the same gap gives 40 + 105 + 11 = 156.
  EXPECT_EQ(page.Preview().Panel()->geometry(), QRect(131, 203, 145, 145));
  EXPECT_LE(page.Preview().Panel()->geometry().bottom(), page.height());
  // The same page on a fill rule puts them back.
  page.Attach(entry, tool.get(), tool->List(), entry, host.Changed(), host.Redraw());
  auto& rule = OpenKind<TEditObjRule>("~<fillrule=NONZERO;name=me>", DK_FILL_RULE);
  EXPECT_EQ(rule.Options()->geometry(), QRect(8, 40, 271, 105));
  EXPECT_EQ(rule.Preview().Panel()->geometry(), QRect(131, 156, 145, 145));
  // A wider pane widens the group and keeps the preview at the right edge.
  rule.resize(400, rule.height());
  // The group stays 15 narrower than the page, 400 - 15 = 385. The preview, 145 wide, ends 10
  // before the right edge: 400 - 10 - 145 = 245.
  EXPECT_EQ(rule.Options()->width(), 385);
  EXPECT_EQ(rule.Preview().Panel()->x(), 245);
}

TEST_F(RulePage, ThePreviewFollowsAClick) {
  auto& page = OpenKind<TEditObjRule>("~<fillrule=EVENODD;name=me>", DK_FILL_RULE);
  EXPECT_EQ(page.Preview().Panel()->geometry(), QRect(131, 156, 145, 145));
  // The probed point lies in the star's middle, which even-odd leaves open and non-zero fills with
  // red, so one click has to turn it red.
  EXPECT_FALSE(pixel_near(PreviewAt(page.Preview(), 57, 52), 0xFFFF0000u));
  page.Option(0)->click();
  EXPECT_TRUE(pixel_near(PreviewAt(page.Preview(), 57, 52), 0xFFFF0000u));
}

// ---- the previews on a canvas of their own ----

struct RulePreview : ::testing::Test {
  // Each call replaces the canvas, so the returned reference is good just until the next Draw. A
  // test that compares two drawings has to copy the pixels of the first.
  zef_test::rCanvas& Draw(uint8_t kind, uint8_t first, uint8_t second = 0) {
    canvas = std::make_unique<zef_test::rCanvas>(145, 145);
    const uint8_t value[2] = {first, second};
    paint_checker_preview(canvas->rs, 145, 145, [&](cRendererSurface& rs, int32_t width, int32_t height) {
      rule_preview_draw(rs, width, height, kind, value, font);
    });
    return *canvas;
  }
  // The text mode preview draws its letters with this font, so it is selected before every test.
  void SetUp() override { font.Select("Arial", TEXT_BOLD, 90); }
  cFontWinTT font;
  std::unique_ptr<zef_test::rCanvas> canvas;
};

TEST_F(RulePreview, TheFillRuleOpensTheStarsMiddleAndTheInnerRing) {
  const struct {
    uint8_t rule;
    int32_t x, y;
    bool red;
  } probes[] = {
      {FILL_EVENODD, 57, 52, false}, {FILL_EVENODD, 90, 96, false}, {FILL_NONZERO, 57, 52, true},
      {FILL_NONZERO, 90, 96, true},  {FILL_EVENODD, 57, 25, true},  {FILL_EVENODD, 91, 125, true},
  };
  // The first four probes sit where the two rules differ. The last two are red under even-odd as
  // well and prove that the shapes were drawn at all, since an empty canvas would satisfy the
  // first two.
  for (const auto& p : probes) {
    const zef_test::rRGBA at = Draw(DK_FILL_RULE, p.rule).At(p.x, p.y);
    EXPECT_EQ(pixel_near(at, 0xFFFF0000u, 8), p.red) << int(p.rule) << " at " << p.x << "," << p.y << ": " << at;
  }
}

TEST_F(RulePreview, JoinsAndCapsShowAtTheCorners) {
  // Dark: the black stroke reaches there; else the checker shows.
  const struct {
    const char* name;
    uint8_t kind, value;
    int32_t x, y;
    bool dark;
  } probes[] = {
      {"miter corner", DK_PEN_JOIN, JOIN_MITER, 11, 11, true},
      {"round corner cut", DK_PEN_JOIN, JOIN_ROUND, 11, 11, false},
      {"bevel corner cut", DK_PEN_JOIN, JOIN_BEVEL, 11, 11, false},
      {"round inside its arc", DK_PEN_JOIN, JOIN_ROUND, 13, 15, true},
      {"bevel beyond its cut", DK_PEN_JOIN, JOIN_BEVEL, 13, 15, false},
      {"a join past the table draws mitred", DK_PEN_JOIN, 7, 11, 11, true},
      {"butt ends at the point", DK_PEN_CAP, CAP_BUTT, 128, 16, false},
      {"square goes on", DK_PEN_CAP, CAP_SQUARE, 128, 16, true},
      {"round goes on", DK_PEN_CAP, CAP_ROUND, 128, 16, true},
      {"square keeps its corner", DK_PEN_CAP, CAP_SQUARE, 135, 21, true},
      {"round cuts the corner", DK_PEN_CAP, CAP_ROUND, 135, 21, false},
  };
  // Points are chosen where neighbouring styles part: (11, 11) is reached by the miter alone, (13,
  // 15) by the round join but not the bevel, and (135, 21) by the square cap but not the round
  // one. Join 7 draws mitred here, whereas rule_page_checks ticks option 2 for it; the preview has
  // a fallback of its own.
  for (const auto& p : probes) {
    const zef_test::rRGBA at = Draw(p.kind, p.value).At(p.x, p.y);
    EXPECT_EQ(at.r < 100 && at.g < 100 && at.b < 100, p.dark) << p.name << ": " << at;
  }
  // The thin red line runs along the middle of the thick one.
  EXPECT_TRUE(pixel_near(Draw(DK_PEN_JOIN, JOIN_MITER).At(72, 20), 0xFFFF0000u, 8));
}

TEST_F(RulePreview, TheTextModeFillsWithTheGradientOnlyWhenFull) {
  auto count = [](zef_test::rCanvas& c, bool red) {
    int32_t n = 0;
    // The loops run from 1 to 143 on a canvas of 145, leaving out the outermost ring of pixels.
    for (int32_t y = 1; y < 144; ++y)
      for (int32_t x = 1; x < 144; ++x) {
        const zef_test::rRGBA p = c.At(x, y);
        // Adds one for a match. The thresholds are strict, so blended edge pixels count as neither
        // red nor black.
        n += red ? (p.r > 200 && p.g < 80 && p.b < 80) : (p.r < 40 && p.g < 40 && p.b < 40);
      }
    return n;
  };
  zef_test::rCanvas& flat = Draw(DK_TEXT_MODE, TEXT_FLAT);
  EXPECT_GT(count(flat, false), 1000);
  EXPECT_EQ(count(flat, true), 0);
  // Keeps a copy of the pixels, because the next Draw discards this canvas and the comparison at
  // the end needs both drawings.
  const std::vector<uint8_t> letters = Draw(DK_TEXT_MODE, TEXT_FULL, TEXT_GRADIENT_LETTER).Pixels();
  EXPECT_GT(count(*canvas, true), 100);
  const std::vector<uint8_t> group = Draw(DK_TEXT_MODE, TEXT_FULL, TEXT_GRADIENT_GROUP).Pixels();
  EXPECT_GT(count(*canvas, true), 100);
  // Spanning the whole text, the gradient lies otherwise on the letters.
  EXPECT_NE(letters, group);
}

}  // namespace
