// The masked-text object: reading with its tags, the one-line text form, and what each role
// draws: the time zone's fallback, the numbering badge's test number, the text box's line
// and paragraph breaks, the pointer wedge, times in digit glyphs, and nothing without role.
#include "elements/kinds/com_skins_textobject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_digits.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_platform.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/richtext/zef_complex_text.h"
#include "framework/text/zef_encoding_cjk.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_encoding.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::body;
using zef_test::line_of;
using zef_test::read_tree;
using zef_test::TestRoot;

// A white canvas with a black pen, a grey fill and black 16 px DejaVu Sans text.
struct TextObjectCanvas : zef_test::rCanvas {
  // Selects the font before its address goes to the renderer. It is a member, so it lives as long
  // as the canvas whose renderer was given that address.
  TextObjectCanvas() : rCanvas(200, 100) {
    font.Select("DejaVu Sans", 0, 16);
    rs.SetFont(&font);
    rs.SetTextColor(0xFF000000u);
    rs.SetLineWidth(1);
    rs.StoreLineColor(0xFF000000u);
    rs.StoreFillColor(0xFF000000u);
  }
  // The leftmost and rightmost inked columns; -1 when nothing is inked.
  std::pair<int, int> InkColumns() {
    // Walks the columns from left to right and stops in each at its first inked pixel, so first is
    // set once and last moves on with each inked column. Ink from column 20 to 60 gives {20, 60}:
    // last is inclusive, so the right edge of the ink is last + 1.
    int first = -1, last = -1;
    for (int32_t x = 0; x < bitmap->Width(); ++x)
      for (int32_t y = 0; y < bitmap->Height(); ++y)
        if (Inked(x, y)) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return {first, last};
  }
  cFontWinTT font;
};

// A root that shows a time (and a date, when given one).
class ClockRoot : public TestRoot {
public:
  // Null until has_time is set, whatever time holds: a test must set both to show a time. The
  // object gets a pointer to the member, so later changes to time are seen through it.
  const rTime* CurrentTime() override { return has_time ? &time : nullptr; }
  const rDate* CurrentDate() override { return has_date ? &date : nullptr; }
  rTime time{};
  bool has_time = false;
  rDate date{};
  bool has_date = false;
};

// One parsed entry with the root it was read against. The object pointer leads into the list's
// entry, so it must not be used after the document is gone. The root is declared first and so
// outlives the list when both are destroyed.
struct ObjectDocument {
  explicit ObjectDocument(const std::string& entry) : list(nullptr, '5', ROLE_NONE) {
    const auto read = read_tree(root, list, body(entry));
    // An EXPECT, since GoogleTest's fatal assertions cannot be used in a constructor. A failed
    // read is reported with its error tag and construction goes on.
    EXPECT_TRUE(read.answer) << read.tag;
    object = object_of_entry(static_cast<rDrawEntry*>(list.Last()));
  }
  ClockRoot root;
  cDrawEntries list;
  rObject* object = nullptr;
};

// Each row is read behind the same definitions, then checked by its error tag or by the line
// written back. The rows that fail pin one tag per bad property.
TEST(ObjectReader, ReadsWithItsTagsAndWritesOneLine) {
  // A matrix m and a path p stand before the object, so references by name have something to find.
  // The name p exists but is no matrix, which makes transform="p" give PE120 rather than a missing
  // name.
  const std::string defs = "~[matrix <name=m>]~{translate <x=1;y=2>}~]"
                           "~[draw_path <entry;name=p>]~{moveto <x=0;y=0>}~{lineto <x=9;y=0>}~]";
  struct Row {
    const char* name;
    std::string entry;
    const char* tag;   // "" when it reads
    const char* line;  // written back
  } rows[] = {
      {"a text box", "~{object <entry;type=TEXTBOX;x=10;y=\"scdx/2\";mask=\"a|b\";dx=200;dy=80;align=CENTER>}", "",
       "~{object <entry;type=TEXTBOX;x=10;y=\"scdx / 2\";scx=1.000;scy=1.000;mask=\"a|b\";lang=\"\";cntr=\"\";"
       "vrnt=\"\";style=IDIGIT;onpath=no;dx=200;dy=80;align=CENTER>}"},
      {"radius is the space; references by name",
       "~{object <entry;type=ALARM;radius=40;transform=\"m\";path=\"p\";onpath=yes;lcut=no;solid=yes;style=FONT;"
       "lang=\"de\";cntr=\"DE\">}",
       "",
       "~{object <entry;type=ALARM;scx=1.000;scy=1.000;transform=\"m\";path=\"p\";lang=\"de\";cntr=\"DE\";vrnt=\"\";"
       "style=FONT;solid=yes;onpath=yes;fixed=yes;lcut=no;xscale=yes;space=40>}"},
      {"a time mask", "~{object <entry;type=DIGITS;mask=\"HH:MM\";style=NDIGIT;noth=yes>}", "",
       "~{object <entry;type=DIGITS;scx=1.000;scy=1.000;mask=\"HH:MM\";lang=\"\";cntr=\"\";vrnt=\"\";style=NDIGIT;"
       "noth=yes;onpath=no>}"},
      {"a transform that is no matrix", "~{object <entry;transform=\"p\">}", "PE120", ""},
      {"a transform that is no text", "~{object <entry;transform=5>}", "PE121", ""},
      {"a path that is not found", "~{object <entry;path=\"q\">}", "PE122", ""},
      {"a path that is no text", "~{object <entry;path=5>}", "PE123", ""},
      {"a mask that is no text", "~{object <entry;mask=5>}", "PE126", ""},
      {"a style that is no text", "~{object <entry;style=5>}", "PE127", ""},
      {"fixed that is no text", "~{object <entry;fixed=5>}", "PE128", ""},
      {"lcut that is no text", "~{object <entry;lcut=5>}", "PE129", ""},
      {"xscale that is no text", "~{object <entry;xscale=5>}", "PE130", ""},
  };
  for (const Row& row : rows) {
    ClockRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const auto read = read_tree(root, list, body(defs + row.entry));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    const rDrawEntry* entry = static_cast<rDrawEntry*>(list.Last());
    // Holds for failing rows too: a bad property still leaves an entry with an object in the list.
    // The check is fatal because the entry is written out further down.
    ASSERT_NE(object_of_entry(entry), nullptr) << row.name;
    // A row with an error tag has no line to compare, so it ends here.
    if (*row.tag) continue;
    // The line shows what reading changed: "scdx/2" comes back spaced as "scdx / 2", radius=40
    // comes back as space=40, and properties the source left out appear with their defaults.
    EXPECT_EQ(line_of(*entry), row.line) << row.name;
    cDrawEntries again(nullptr, '5', ROLE_NONE);
    // The written line is read again behind the same definitions, since it can name m and p, and
    // must write itself unchanged. A default or spelling that shifted on each save would show up
    // here.
    ASSERT_TRUE(read_tree(root, again, body(defs + row.line)).answer) << row.name;
    EXPECT_EQ(line_of(*static_cast<rDrawEntry*>(again.Last())), row.line) << row.name;
  }
}

TEST(ObjectDrawing, RolesThatShowTextsOfTheRoot) {
  {
    ObjectDocument document("~{object <entry;type=TZONE;x=10;y=40>}");
    TextObjectCanvas canvas;
    document.object->Draw(&canvas.rs, &document.root);
    EXPECT_GT(canvas.Ink(), 20);
    // Drawing must leave the laid-out text in script; the fatal check guards the access to its
    // text that follows.
    ASSERT_NE(document.object->script, nullptr);
    EXPECT_EQ(document.object->script->Text(), u"Local Time") << "an empty mask";
  }
  {
    ObjectDocument document("~{object <entry;type=TZONE;x=10;y=40;mask=\"Here\">}");
    TextObjectCanvas canvas;
    document.object->Draw(&canvas.rs, &document.root);
    EXPECT_EQ(document.object->script->Text(), u"Here");
  }
  // The hour separates the half-day roles: AM is drawn at 11 and not at 12, PM is drawn at 12.
  // Without a time PM draws nothing even though hour is 12.
  struct Row {
    const char* name;
    std::string entry;
    bool has_time;
    uint16_t hour;
    bool inked;
  } rows[] = {
      {"no role", "~{object <entry;x=10;y=40;mask=\"text\">}", true, 9, false},
      {"a date without date", "~{object <entry;type=DATE;x=10;y=40;mask=\"DD.MM.YYYY\">}", true, 9, false},
      {"a time without time", "~{object <entry;type=DIGITS;style=FONT;x=10;y=40;mask=\"HH:MM\">}", false, 9, false},
      {"a time in the font", "~{object <entry;type=DIGITS;style=FONT;x=10;y=40;mask=\"HH:MM\">}", true, 9, true},
      {"AM in the morning", "~{object <entry;type=AM;x=10;y=40;mask=\"am\">}", true, 11, true},
      {"AM at noon", "~{object <entry;type=AM;x=10;y=40;mask=\"am\">}", true, 12, false},
      {"PM at noon", "~{object <entry;type=PM;x=10;y=40;mask=\"pm\">}", true, 12, true},
      {"PM without time", "~{object <entry;type=PM;x=10;y=40;mask=\"pm\">}", false, 12, false},
      {"a text box draws only through its box drawing", "~{object <entry;type=TEXTBOX;x=10;y=40;mask=\"t\">}", true,
       9, false},
  };
  for (const Row& row : rows) {
    ObjectDocument document(row.entry);
    // The root is filled in after the document was read, so the object must ask for the time when
    // it draws. has_date stays false throughout, which is why the date row expects no ink.
    document.root.has_time = row.has_time;
    document.root.time.hour = row.hour;
    TextObjectCanvas canvas;
    cHitTest hit;
    document.object->DrawHit(&canvas.rs, &document.root, &hit);
    EXPECT_EQ(canvas.Ink() > 0, row.inked) << row.name;
  }
}

// The alarm's text runs on a circle of its radius: a radius of 0 (what the page writes for
// a document without one) gives a circle without length, which lays no text.
TEST(ObjectDrawing, AlarmTextOnACircleWithoutRadiusDrawsNothing) {
  // The radius comes once as a plain 0 and once as the expression 1-1, which also computes to 0,
  // so constants and expressions are both covered. The radius of 30 shows that the same text does
  // draw when the circle has a length.
  struct Row {
    const char* radius;
    bool drawn;
  } rows[] = {{"0", false}, {"\"1-1\"", false}, {"30", true}};
  for (const Row& row : rows) {
    for (const bool preview : {false, true}) {
      SCOPED_TRACE(testing::Message() << "radius " << row.radius << (preview ? ", previewed" : ""));
      ObjectDocument document(std::string("~{object <entry;type=ALARM;x=100;y=50;radius=") + row.radius +
                              ";mask=\"Wake up\";lang=\"en\";cntr=\"US\">}");
      ASSERT_NE(document.object, nullptr);
      TextObjectCanvas canvas;
      cHitTest hit;
      // The preview goes through DrawAt and the plain drawing through DrawHit; both must leave out
      // the text of a circle without length.
      if (preview)
        document.object->DrawAt(&canvas.rs, &document.root, &hit, nullptr, 0, 0, 0);
      else
        document.object->DrawHit(&canvas.rs, &document.root, &hit);
      EXPECT_EQ(canvas.Ink() > 0, row.drawn);
    }
  }
}

// Masks and texts are stored in their locale's page, each run of characters the page lacks
// as one reference: drawn by every role, a reference shows the characters it stands for, as
// the same characters stored in a page that has them draw; a reference's digits are no
// fields of a date mask.
TEST(ObjectDrawing, ReferencesOfTypedTextDrawAsTheirCharacters) {
  // Must come before the Windows pages are registered and stay in scope while the rows draw, since
  // the rows' texts are stored in those pages.
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  // Picks the call that draws a row: text boxes and number boxes have drawing methods of their
  // own, the other roles go through Draw.
  enum eDraw { ROLE, TEXT_BOX, NUMBER_BOX };
  // Both strings end inside the opened mask, so each row supplies the text and the closing quote.
  // In the Russian page the byte CF is the character $41F, F0 is $440 and E8 is $438, so both
  // spellings name the same letters. $6F22 is in neither page and stays a reference on both sides.
  const std::string en = ";lang=\"en\";cntr=\"US\";mask=\"", ru = ";lang=\"ru\";cntr=\"RU\";mask=\"";
  struct Row {
    const char* name;
    eDraw draw;
    std::string drawn;
    std::string expected;
  } rows[] = {
      {"a time zone label", ROLE, "type=TZONE" + en + "~($41F$440$438) ~($6F22)\"", "type=TZONE" + ru + "\xCF\xF0\xE8 ~($6F22)\""},
      {"a date mask", ROLE, "type=DATE" + en + "~($41F$43D) DD\"", "type=DATE" + ru + "\xCF\xED 14\""},
      {"a time in the font", ROLE, "type=DIGITS;style=FONT" + en + "HH ~($447)\"", "type=DIGITS;style=FONT" + ru + "HH \xF7\""},
      {"an alarm text", ROLE, "type=ALARM;radius=30" + en + "~($41F$440$438)\"", "type=ALARM;radius=30" + ru + "\xCF\xF0\xE8\""},
      {"a text box", TEXT_BOX, "type=TEXTBOX;dx=200;dy=100" + en + "~($422$435$43A$441$442)|~($6F22)\"",
       "type=TEXTBOX;dx=200;dy=100" + ru + "\xD2\xE5\xEA\xF1\xF2|~($6F22)\""},
      {"a numbering mask", NUMBER_BOX, "type=NUMBBOX;dx=200;dy=100" + en + "~($2116)#[number]\"",
       "type=NUMBBOX;dx=200;dy=100" + ru + "\xB9#[number]\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextObjectCanvas canvases[2];
    const std::string* texts[2] = {&row.drawn, &row.expected};
    for (int32_t i = 0; i < 2; ++i) {
      ObjectDocument document("~{object <entry;x=100;y=50;" + *texts[i] + ">}");
      ASSERT_NE(document.object, nullptr);
      // Time and date are both given, so one setup serves the rows that need either. With day 14,
      // the DD of the English date mask must draw like the literal 14 in the Russian one.
      document.root.has_time = document.root.has_date = true;
      document.root.time.hour = 9;
      document.root.date = {14, 3, 2026, 7};
      rObject& object = *document.object;
      if (row.draw == TEXT_BOX)
        object.DrawTextBox(&canvases[i].rs, &document.root, nullptr, nullptr, nullptr);
      else if (row.draw == NUMBER_BOX)
        object.DrawNumberBox(&canvases[i].rs, &document.root, "", false, nullptr, nullptr, nullptr);
      else
        object.Draw(&canvases[i].rs, &document.root);
    }
    // Two blank canvases would also be the same, so ink is required before the comparison means
    // anything.
    EXPECT_GT(canvases[0].Ink(), 20);
    EXPECT_TRUE(canvases[0].Same(canvases[1]));
  }
}

TEST(ObjectDrawing, NumberBadgeShowsTheTestNumberOrTheTextGiven) {
  ObjectDocument document("~{object <entry;type=NUMBBOX;x=0;y=0;dx=200;dy=100;mask=\"#[number,align=3,test=7]\">}");
  TextObjectCanvas canvas;
  document.object->DrawNumberBox(&canvas.rs, &document.root, "", false, nullptr, nullptr, nullptr);
  // The mask's test number 7 is padded to three digits by align=3.
  EXPECT_EQ(document.object->shown, "007");
  ASSERT_NE(document.object->rich, nullptr);
  EXPECT_GT(canvas.Ink(), 20);
  // Kept to compare by address: drawing the same shown text again must reuse this layout instead
  // of building another.
  const cComplexText* laid_out = document.object->rich.get();
  document.object->DrawNumberBox(&canvas.rs, &document.root, "", false, nullptr, nullptr, nullptr);
  EXPECT_EQ(document.object->rich.get(), laid_out) << "laid out once per shown text";
  // The main program's real number replaces the test number.
  TextObjectCanvas given;
  document.object->DrawNumberBox(&given.rs, &document.root, "12", true, nullptr, nullptr, nullptr);
  // The given text is shown as it stands: align=3 would have made 12 into 012, but the mask's
  // formatting is not applied to it.
  EXPECT_EQ(document.object->shown, "12");
  EXPECT_GT(given.Ink(), 10);
  EXPECT_FALSE(given.Same(canvas));
}

TEST(ObjectDrawing, TextBoxBreaksLinesAndParagraphsAtBars) {
  // Returns the laid-out height, read while the document that owns the layout is still alive. A
  // missing layout is reported and counts as height 0, because a function that returns a value
  // cannot use a fatal assertion.
  const auto height = [](const char* mask) {
    ObjectDocument document(std::string("~{object <entry;type=TEXTBOX;x=0;y=0;dx=200;dy=100;mask=\"") + mask + "\">}");
    TextObjectCanvas canvas;
    document.object->DrawTextBox(&canvas.rs, &document.root, nullptr, nullptr, nullptr);
    EXPECT_GT(canvas.Ink(), 10) << mask;
    EXPECT_NE(document.object->rich, nullptr) << mask;
    return document.object->rich ? document.object->rich->Height() : 0.0;
  };
  const double one = height("abc def");
  const double lines = height("abc|def");
  const double paragraphs = height("abc||def");
  EXPECT_GT(one, 0);
  // Half a line of slack keeps the check independent of the font's exact line spacing, while text
  // left on one line would still fail.
  EXPECT_GT(lines, one * 1.5) << "\"|\" breaks the line";
  EXPECT_GT(paragraphs, one * 1.5) << "\"||\" starts a paragraph";
}

TEST(ObjectDrawing, RouterIsATriangleOrBendsBothSidesOneWay) {
  // Tip (100, 10), base (100, 70) with sides 20 and 20.
  const std::string entry = "~{object <entry;type=ROUTER;x=100;y=10;dx=100;dy=70;length=20;space=20;angle=";
  {
    ObjectDocument document(entry + "0>}");
    TextObjectCanvas canvas, expected;
    cHitTest hit;
    document.object->DrawRouter(&canvas.rs, nullptr, &hit, 0, 0, 0, nullptr);
    // The base centre lies at (100, 70), and the sides of 20 each way put its corners at x = 120
    // and x = 80.
    expected.rs.Triangle(nullptr, 100, 10, 120, 70, 80, 70);
    EXPECT_TRUE(canvas.Same(expected));
    // The triangle is 40 wide and 60 high, so it covers about 1200 pixels; 500 only rules out an
    // outline or an empty picture.
    EXPECT_GT(canvas.Ink(), 500);
  }
  struct Row {
    const char* name;
    double angle, angle_offset;
    bool left_of_b, inside_a;  // probes beside the straight sides
  } rows[] = {
      {"no bend", 0, 0, false, true},
      {"bend 10", 10, 0, true, false},
      {"bend given as an offset", 0, 10, true, false},
      {"bend -10 goes the other way", -10, 0, false, true},
  };
  for (const Row& row : rows) {
    ObjectDocument document(entry + std::to_string(int(row.angle)) + ">}");
    TextObjectCanvas canvas;
    document.object->DrawRouter(&canvas.rs, nullptr, nullptr, row.angle_offset, 0, 0, nullptr);
    // At y = 53 the straight left side is near x = 86, so column 81 is outside it; a bend of 10
    // brings it under the wedge.
    EXPECT_EQ(canvas.Inked(81, 53), row.left_of_b) << row.name;
    // At y = 57 the straight right side is near x = 116, so column 114 is inside; a bend of 10
    // pulls that side away from it. Both probes together show that the two sides bend the same
    // way.
    EXPECT_EQ(canvas.Inked(114, 57), row.inside_a) << row.name;
  }
  // Offsets move the tip and the base.
  ObjectDocument document(entry + "0>}");
  TextObjectCanvas canvas, expected;
  const rPointOffset tip{-10, 0}, base{-10, 0};
  // Tip and base both move 10 to the left, to x = 90. The extra 5 widens the left side alone: 90 +
  // 20 = 110 on the right, 90 - 25 = 65 on the left.
  document.object->DrawRouter(&canvas.rs, &tip, nullptr, 0, 5, 0, &base);
  expected.rs.Triangle(nullptr, 90, 10, 110, 70, 65, 70);
  EXPECT_TRUE(canvas.Same(expected));
}

TEST(ObjectDrawing, RouterBetweenGivenPointsKeepsItsSidesAndBend) {
  // The object's own points are elsewhere: the wedge runs from the given tip to the given
  // base, with the object's sides, as a placed callout points at its target.
  for (const char* angle : {"0", "10"}) {
    ObjectDocument document(std::string("~{object <entry;type=ROUTER;x=5;y=5;dx=30;dy=30;length=20;space=20;angle=") +
                            angle + ">}");
    // A twin whose own points are the ones given below, drawn without offsets, supplies the
    // expected picture for each angle.
    ObjectDocument own(std::string("~{object <entry;type=ROUTER;x=100;y=10;dx=100;dy=70;length=20;space=20;angle=") +
                       angle + ">}");
    TextObjectCanvas canvas, expected;
    cHitTest hit;
    document.object->DrawRouterBetween(&canvas.rs, &hit, 100, 10, 100, 70);
    own.object->DrawRouter(&expected.rs, nullptr, nullptr, 0, 0, 0, nullptr);
    EXPECT_GT(canvas.Ink(), 500) << angle;
    EXPECT_TRUE(canvas.Same(expected, 0)) << angle;
    EXPECT_TRUE(hit.HitAt(100, 50)) << angle;
    // (20, 20) lies between the object's own points, so a hit there would mean the wedge was
    // registered at those instead of the given ones.
    EXPECT_FALSE(hit.HitAt(20, 20)) << angle;
  }
}

TEST(ObjectDrawing, FormatNumberSpellsTheNumberByTheMask) {
  struct Row {
    const char* mask;
    int32_t number;
    const char* text;
    double offset;
  } rows[] = {
      {"#[number]", 4, "4", 0},
      {"#[number]", -1, "1", 0},  // no start value: 1
      {"No. #[number,test=7]", -1, "No. 7", 0},
      {"#[number,align=3,x1ofs=2.5]", 1, "001", 2.5},  // the offset of the number 1 only
      {"#[number,align=3,x1ofs=2.5]", 2, "002", 0},
      {"#[letter,big]", 3, "C", 0},
      {"#1", 9, "#1", 0},  // no field: the text as it stands
  };
  for (const Row& row : rows) {
    ObjectDocument document(std::string("~{object <entry;type=NUMBBOX;x=0;y=0;dx=20;dy=20;mask=\"") + row.mask +
                            "\">}");
    // A value no row expects, so that a stale offset shows: formatting must write 2.5 for the
    // number 1 and reset it to 0 for the number 2.
    document.object->first_number_offset = 99;
    // A number of -1 means that none was given: the mask's test number is used, as in "No. 7", or
    // 1 when the mask has no test number.
    EXPECT_EQ(document.object->FormatNumber(row.number), row.text) << row.mask << " " << row.number;
    EXPECT_EQ(document.object->first_number_offset, row.offset) << row.mask << " " << row.number;
  }
  // A mask changed since is parsed again.
  ObjectDocument document("~{object <entry;type=NUMBBOX;x=0;y=0;dx=20;dy=20;mask=\"#[number]\">}");
  EXPECT_EQ(document.object->FormatNumber(5), "5");
  // Set directly on the object, with the same number asked before and after, so a parsed mask kept
  // without comparing its text would still give "5".
  document.object->mask = "(#[number])";
  EXPECT_EQ(document.object->FormatNumber(5), "(5)");
}

TEST(ObjectDrawing, TimesInDigitGlyphsAreMeasuredByTheirDigitsAndColons) {
  // The glyph sets are global. They have to exist before the widest digit is read here and before
  // the object draws.
  digit_glyph_sets_build();
  ASSERT_NE(gDigitGlyphsN, nullptr);
  const double w = gDigitGlyphsN->widest, s = 15.0 / 7, colon = 15.0 / 7;
  // The digits are counted at the widest digit's width, whatever their own, and the five glyphs
  // have four gaps of s between them.
  const double total = 4 * w + colon + 4 * s;  // 12:05: four digits and a colon
  struct Row {
    const char* name;
    eAlign align;
    double x;
    double first, last;  // the inked columns expected
  } rows[] = {
      {"right of x", ALIGN_RIGHT, 150, 150 - total + gDigitGlyphsN->glyphs[1].offset, 150},
      {"left from x", ALIGN_LEFT, 20, 20 + gDigitGlyphsN->glyphs[1].offset, 20 + total},
      {"centred on x", ALIGN_CENTER, 100, 100 - total / 2 + gDigitGlyphsN->glyphs[1].offset, 100 + total / 2},
  };
  for (const Row& row : rows) {
    // The first digit of 12:05 is a 1, so the expected left edge of the ink is moved in by that
    // glyph's own offset; the right edge needs no such correction.
    ObjectDocument document("~{object <entry;type=DIGITS;style=NDIGIT;x=" + std::to_string(int(row.x)) +
                            ";y=20;mask=\"HH:MM\">}");
    document.root.has_time = true;
    document.root.time = {12, 5, 0};
    TextObjectCanvas canvas;
    canvas.rs.SetTextAlign(row.align, ALIGN_TOP);
    document.object->Draw(&canvas.rs, &document.root);
    const auto [first, last] = canvas.InkColumns();
    EXPECT_NEAR(first, row.first, 1.5) << row.name;
    // last is an inclusive column, so 1 is added to get the edge. The tolerance of 1.5 pixels
    // absorbs rounding to whole columns.
    EXPECT_NEAR(last + 1, row.last, 1.5) << row.name;
  }
  // Sets left built would still be there for the test that follows, which expects none.
  digit_glyph_sets_release();
}

TEST(ObjectDrawing, TimesInDigitGlyphsDrawNothingWithoutTheSets) {
  ObjectDocument document("~{object <entry;type=DIGITS;style=IDIGIT;x=20;y=20;mask=\"HH:MM\">}");
  // With a time given, the absent glyph sets are what keeps the canvas empty, not a missing time.
  document.root.has_time = true;
  document.root.time = {12, 5, 0};
  TextObjectCanvas canvas;
  document.object->Draw(&canvas.rs, &document.root);
  EXPECT_EQ(canvas.Ink(), 0);
}

TEST(ObjectDrawing, HourNumbersAndButtons) {
  ObjectDocument document("~{object <entry;type=HOUR;x=20;y=40>}");
  TextObjectCanvas canvas, expected;
  document.object->DrawHourNumber(&canvas.rs, 12, nullptr);
  // The same text drawn directly at the entry's x and y, with the same font, so the hour number
  // must be placed by the canvas's current alignment and nothing else.
  expected.rs.DrawText("12", nullptr, 20, 40);
  EXPECT_TRUE(canvas.Same(expected));
  // Without a button radius the back is a point and every icon is drawn at radius 0.
  TextObjectCanvas buttons;
  document.object->DrawButtonBack(&buttons.rs, &document.root, nullptr, 50, 50);
  document.object->DrawButtonIcon(&buttons.rs, &document.root, nullptr, nullptr, ROLE_BUTTON_CLOSE, 50, 50);
  EXPECT_EQ(buttons.Ink(), 0);
}

// A root whose dial buttons are drawn at a radius, designed at another.
class ButtonRoot : public TestRoot {
public:
  ButtonRoot(double radius, double design) : radius(radius), design(design) {}
  double ButtonRadius() override { return radius; }
  double ButtonDesignRadius() override { return design; }
  // Records the angle and the two scales and leaves out the position, so the rows do not depend on
  // where the icon is drawn.
  void SetTransform(double angle, double, double, double sx, double sy) override {
    turns.push_back({angle, sx, sy});
  }
  void ApplyTransform() override { ++applied; }
  double radius, design;
  std::vector<std::vector<double>> turns;
  int applied = 0;
};

TEST(ObjectDrawing, ButtonIconsAreScaledFromTheirDesignRadius) {
  struct Row {
    const char* name;
    double radius, design;
    std::vector<std::vector<double>> turns;
  } rows[] = {
      {"drawn at its design radius", 30, 30, {}},
      {"drawn at half of it", 15, 30, {{0, 0.5, 0.5}}},
      {"no design radius: not scaled", 30, 0, {}},
  };
  for (const Row& row : rows) {
    ButtonRoot root(row.radius, row.design);
    // Made without a document and passed as the icon's object too, so the scaling rests on the
    // root's two radii alone.
    rObject object(nullptr);
    TextObjectCanvas canvas;
    object.DrawButtonIcon(&canvas.rs, &root, nullptr, &object, ROLE_BUTTON_CLOSE, 50, 50);
    // The scale is the drawn radius over the design radius, 15 / 30 = 0.5 on both axes with no
    // turn. Equal radii set no transform at all, and neither does a design radius of 0, which
    // could not be divided by.
    EXPECT_EQ(root.turns, row.turns) << row.name;
    // A transform that was set must also be applied, once for each; without one, nothing may be
    // applied.
    EXPECT_EQ(root.applied, int(row.turns.size())) << row.name;
    EXPECT_GT(canvas.Ink(), 20) << row.name;
  }
}

}  // namespace
