// The text and badge layout of callouts and text boxes: automatic numbers in list order,
// which badges are laid out again, the badge's place beside or inside the box, the box
// sizes from the laid-out text and the number-only square.
#include "composer/canvas/com_text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/records/com_annot_attr.h"
#include "composer/model/com_capture.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/text/zef_font.h"
#include "framework/richtext/zef_complex_text.h"

namespace {

// Lays out badges and text boxes of hand-made entries and checks the sizes and places written back
// into them. Numbering runs in steps: renumber_entries gives out the automatic numbers and marks
// the entries whose number changed, refresh_numbering measures the marked badges, and
// place_number_badge uses that measured size, so a badge has to be measured before it is placed.
// layout_entry_text does the same for the text and derives the box from it. Measuring needs the
// renderer and font that the fixture holds. Expected sizes are therefore built from the measured
// ones and not from fixed pixel counts.
enum eNumbering { NUM_OFF, NUM_AUTO, NUM_CUSTOM };

// A kind other than CAP_TEXT gets an annotation's attributes, even the image in the first test,
// whose numbering is off. The capture keeps the entry; callers only borrow the pointer.
rCapEntry* add_text_entry(cCapture& capture, uint8_t kind, eNumbering numbering, const std::string& label) {
  rCapEntry* e = capture.AppendEntry();
  e->kind = kind;
  e->text = label;  // tells the entries apart after moves
  // Points into the attributes that the entry holds, so the switches below are set in one place
  // for both kinds.
  rTNumbering* n = nullptr;
  if (kind == CAP_TEXT) {
    e->tool_text = rTTextAttr::Create();
    n = &e->tool_text->numbering;
  } else {
    e->tool_annot = rTAnnotAttr::Create();
    n = &e->tool_annot->numbering;
  }
  n->num_using = numbering != NUM_OFF;
  n->num_auto = numbering == NUM_AUTO;
  // Set for entries without a custom number too, so an "A" would show up wherever the wrong source
  // were used.
  n->num_cust = "A";
  return e;
}

// Walks the list from bottom to top and pairs each label with its number; an entry without an
// automatic one ends in "=".
std::vector<std::string> numbers_by_label(cCapture& capture) {
  std::vector<std::string> out;
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) out.push_back(e->text + "=" + e->num_text);
  return out;
}

// The result of 4 counts the three automatic entries and the custom one. The custom one uses up no
// number, though, so "c" gets 3 and not 4.
TEST(TextLayoutNumbering, AutomaticNumbersFollowTheListOrder) {
  cCapture capture;
  add_text_entry(capture, CAP_ANNOT, NUM_AUTO, "a");
  add_text_entry(capture, CAP_ANNOT, NUM_OFF, "off");
  add_text_entry(capture, CAP_TEXT, NUM_AUTO, "b");
  add_text_entry(capture, CAP_ANNOT, NUM_CUSTOM, "custom");
  add_text_entry(capture, CAP_IMAGE, NUM_OFF, "image");
  add_text_entry(capture, CAP_ANNOT, NUM_AUTO, "c");
  EXPECT_EQ(renumber_entries(capture), 4);
  EXPECT_EQ(numbers_by_label(capture),
            (std::vector<std::string>{"a=1", "off=", "b=2", "custom=", "image=", "c=3"}));

  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) e->num_changed = false;
  // The bottom one moves to the top: a, off, b, custom, image, c becomes off, b, ..., c, a.
  for (int32_t i = 1; i < capture.Count(); ++i) cCapture::Swap(capture.EntryAt(i), capture.EntryAt(i + 1));
  // The moves turn a from 1 to 3, b from 2 to 1 and c from 3 to 2, so these three and no others
  // must be marked.
  EXPECT_EQ(renumber_entries(capture), 4);
  EXPECT_EQ(numbers_by_label(capture),
            (std::vector<std::string>{"off=", "b=1", "custom=", "image=", "c=2", "a=3"}));
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) {
    SCOPED_TRACE(e->text);
    EXPECT_EQ(e->num_changed, e->text == "a" || e->text == "b" || e->text == "c");
  }
  // Nothing moved: nothing changes.
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) e->num_changed = false;
  // A mark set without a change would make refresh_numbering lay the badge out again for nothing.
  renumber_entries(capture);
  for (rCapEntry* e = capture.FirstEntry(); e; e = capture.NextEntry(e)) EXPECT_FALSE(e->num_changed);
}

// The test framework builds a new fixture for each test, so no surface or font state carries over.
struct rLayoutFixture : ::testing::Test {
  cRendererSurface rs;
  cFontWinTT font;
};

using TextLayoutBadge = rLayoutFixture;

TEST_F(TextLayoutBadge, OnlyChangedNumbersAreLaidOutAgain) {
  cCapture capture;
  rCapEntry* custom = add_text_entry(capture, CAP_ANNOT, NUM_CUSTOM, "custom");
  rCapEntry* same = add_text_entry(capture, CAP_ANNOT, NUM_AUTO, "same");
  rCapEntry* changed = add_text_entry(capture, CAP_TEXT, NUM_AUTO, "changed");
  // renumber_entries leaves custom numbers alone, so the mark that asks for a layout is set by
  // hand.
  custom->num_changed = true;
  renumber_entries(capture);
  // Has to come after the renumbering, which would set the mark again. The missing layout below
  // then proves that the badge was skipped.
  same->num_changed = false;
  refresh_numbering(capture, rs, font);
  EXPECT_EQ(custom->num_shown, "A");  // shown as it is
  ASSERT_TRUE(custom->num_layout);
  EXPECT_FALSE(same->num_layout);
  ASSERT_TRUE(changed->num_layout);
  EXPECT_EQ(changed->num_shown, "2");
  EXPECT_FALSE(changed->num_changed);
  EXPECT_GT(changed->num_tw, 0);
  // The badge is the measured text with the padding on both sides, so a text 14 wide with a
  // padding of 3 makes a badge 20 wide.
  EXPECT_DOUBLE_EQ(changed->num_dx, changed->num_tw + 2 * changed->tool_text->numbering.txt_padng);
  EXPECT_DOUBLE_EQ(changed->num_dy, changed->num_th + 2 * changed->tool_text->numbering.txt_padng);
}

// Without text there is nothing to measure, yet the badge needs a size for its placing, so both
// sides take the fixed fallback.
TEST_F(TextLayoutBadge, AnEmptyBadgeTextTakesTheFallbackSize) {
  cCapture capture;
  rCapEntry* e = add_text_entry(capture, CAP_ANNOT, NUM_CUSTOM, "x");
  e->tool_annot->numbering.num_cust.clear();
  layout_number_text(rs, font, *e, false);
  EXPECT_FALSE(e->num_layout);
  EXPECT_EQ(e->num_dx, cnNoLayoutSide);
  EXPECT_EQ(e->num_dy, cnNoLayoutSide);
}

TEST_F(TextLayoutBadge, NumberOnlyIsASquareOfTheBadgeWidth) {
  cCapture capture;
  rCapEntry* e = add_text_entry(capture, CAP_ANNOT, NUM_CUSTOM, "x");
  e->tool_annot->txt_jnumb = true;
  // The square takes its side from the width; a badge as wide as high could not tell that from the
  // height.
  e->tool_annot->numbering.num_cust = "12345";  // wider than high
  e->lnto_x = 200, e->lnto_y = 100;
  layout_number_text(rs, font, *e, true);
  ASSERT_TRUE(e->num_layout);
  ASSERT_GT(e->num_dx, e->num_dy);
  EXPECT_DOUBLE_EQ(e->dims_dx, e->num_dx);
  EXPECT_DOUBLE_EQ(e->dims_dy, e->num_dx);
  // The square is centred on the pointer end set above, so half its side lies on each side of
  // (200, 100).
  EXPECT_DOUBLE_EQ(e->offs_x + e->dims_dx / 2, 200);
  EXPECT_DOUBLE_EQ(e->offs_y + e->dims_dy / 2, 100);
  // The badge sits in the middle of the square.
  place_number_badge(*e);
  EXPECT_DOUBLE_EQ(e->num_x + e->num_dx / 2, 200);
  EXPECT_DOUBLE_EQ(e->num_y + e->num_dy / 2, 100);
}

struct rBadgeCase {
  const char* name;
  uint8_t alhor, alver;
  double num_x, num_y;
};

// The badge keeps clear of the text box by 6 on the chosen side. To the right it starts at 100 +
// 80 + 6 = 186; to the left it must also fit its own width, 100 - 6 - 20 = 74. Above it starts at
// 50 - 6 - 10 = 34 and below at 50 + 40 + 6 = 96. Centred, it starts half its own width before the
// middle: 140 - 10 = 130.
TEST(TextLayoutBadgePlace, BesideOrInsideTheBox) {
  // Box (100, 50) 80 x 40, badge 20 x 10; padding 4, dilation 10: d = -6, a gap of 6.
  const rBadgeCase cases[] = {
      {"right top", ALIGN_RIGHT, ALIGN_TOP, 100 + 80 + 6, 50 - 6 - 10},
      {"left top", ALIGN_LEFT, ALIGN_TOP, 100 - 6 - 20, 50 - 6 - 10},
      {"left bottom", ALIGN_LEFT, ALIGN_BOTTOM, 100 - 6 - 20, 50 + 40 + 6},
      {"left middle", ALIGN_LEFT, ALIGN_CENTER, 100 - 6 - 20, 50 + 20 - 5},
      {"centre top", ALIGN_CENTER, ALIGN_TOP, 100 + 40 - 10, 50 - 6 - 10},
      // Centre with centre would hide the text: the badge goes below.
      {"centre centre goes below", ALIGN_CENTER, ALIGN_CENTER, 100 + 40 - 10, 50 + 40 + 6},
      {"unknown alignments: right, below", ALIGN_NONE, 77, 100 + 80 + 6, 50 + 40 + 6},
  };
  for (const rBadgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    rCapEntry e;
    e.kind = CAP_TEXT;
    e.tool_text = rTTextAttr::Create();
    e.tool_text->txt_padng = 4;
    rTNumbering& n = e.tool_text->numbering;
    n.txt_dilat = 10, n.num_using = true, n.num_alhor = c.alhor, n.num_alver = c.alver;
    e.offs_x = 100, e.offs_y = 50, e.dims_dx = 80, e.dims_dy = 40, e.num_dx = 20, e.num_dy = 10;
    e.rang = 30;  // the badge is placed in the unrotated frame
    place_number_badge(e);
    EXPECT_DOUBLE_EQ(e.num_x, c.num_x);
    EXPECT_DOUBLE_EQ(e.num_y, c.num_y);
  }
  rCapEntry off;  // numbering off: nothing placed
  off.kind = CAP_TEXT;
  off.tool_text = rTTextAttr::Create();
  // An arbitrary place that must survive, which shows that the function returns before writing
  // anything.
  off.num_x = 3;
  place_number_badge(off);
  EXPECT_EQ(off.num_x, 3);
}

using TextLayoutBox = rLayoutFixture;

TEST_F(TextLayoutBox, SizeFollowsTheText) {
  rCapEntry e;
  e.kind = CAP_ANNOT;
  e.tool_annot = rTAnnotAttr::Create();
  // The box is centred on this point, so its offset can be checked only once the text has given it
  // a size.
  e.lnto_x = 300, e.lnto_y = 200;
  e.text = "a|b||c";
  layout_entry_text(rs, font, e, true);
  ASSERT_TRUE(e.text_layout);
  const double padding = e.tool_annot->txt_padng, spacing = e.tool_annot->txt_spcng;
  EXPECT_GT(e.exts_dx, 0);
  // The text height counts the spacing after the last line as well; it is taken off so that the
  // padding is equal above and below.
  EXPECT_DOUBLE_EQ(e.exts_dy, e.text_layout->TextHeight() - spacing);
  EXPECT_DOUBLE_EQ(e.dims_dx, e.exts_dx + 2 * padding);
  EXPECT_DOUBLE_EQ(e.dims_dy, e.exts_dy + 2 * padding);
  EXPECT_DOUBLE_EQ(e.offs_x, 300 - e.dims_dx / 2);
  EXPECT_DOUBLE_EQ(e.offs_y, 200 - e.dims_dy / 2);
  // Bars break lines and paragraphs: three lines and a paragraph gap are taller than one.
  const double three = e.exts_dy;
  e.text = "abc";
  layout_entry_text(rs, font, e, false);
  ASSERT_TRUE(e.text_layout);
  // Three lines alone come close to three times the height of one; 2.5 leaves room for the spacing
  // taken off and still rules out two.
  EXPECT_GT(three, 2.5 * e.exts_dy);
}

TEST_F(TextLayoutBox, EmptyTextShowsThePlaceholderOrNothing) {
  rCapEntry e;
  e.kind = CAP_TEXT;
  e.tool_text = rTTextAttr::Create();
  // The flag, not the missing text, brings the placeholder. The same entry without the flag gets
  // no layout below.
  e.empty = true;
  layout_entry_text(rs, font, e, false);
  EXPECT_EQ(e.text, cnEmptyTextPlaceholder);
  ASSERT_TRUE(e.text_layout);
  EXPECT_GT(e.dims_dx, cnNoLayoutSide);

  e.empty = false;
  e.text.clear();
  // A leftover from an earlier layout: it has to go back to 0, or the entry would claim an extent
  // without any text.
  e.exts_dx = 5;
  layout_entry_text(rs, font, e, false);
  EXPECT_FALSE(e.text_layout);
  EXPECT_EQ(e.exts_dx, 0);
  EXPECT_EQ(e.dims_dx, cnNoLayoutSide);
  EXPECT_EQ(e.dims_dy, cnNoLayoutSide);

  rCapEntry image;  // other kinds are left alone
  image.kind = CAP_IMAGE;
  image.dims_dx = 7;
  layout_entry_text(rs, font, image, true);
  EXPECT_EQ(image.dims_dx, 7);
}

TEST_F(TextLayoutBox, UnknownLocaleLaysOutPlainText) {
  rCapEntry e;
  e.kind = CAP_ANNOT;
  e.tool_annot = rTAnnotAttr::Create();
  // With a locale that is not known the entry gets no font of its own, and the text still has to
  // be measured with the font passed in.
  e.tool_annot->loc_lang = "zz", e.tool_annot->loc_cntr = "QQ";
  e.text = "plain";
  layout_entry_text(rs, font, e, false);
  EXPECT_EQ(e.text_font, nullptr);
  ASSERT_TRUE(e.text_layout);
  EXPECT_GT(e.exts_dx, 0);
}

}  // namespace
