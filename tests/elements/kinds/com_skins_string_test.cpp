// The string element: both text forms, the reader's tags, where the text is drawn (at its
// point, along a path), how its locale shapes it, and the caches of the shaped text and the
// chunks.
#include "elements/kinds/com_skins_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "elements/kinds/com_skins_chunks.h"
#include "elements/model/com_skins.h"
#include "elements/model/com_skins_variable.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/text/zef_font.h"
#include "framework/render/text/zef_script_text.h"
#include "framework/text/zef_encoding_cjk.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_encoding.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::body;
using zef_test::read_tree;
using zef_test::TestRoot;
using zef_test::text_of;

// A white canvas with black 16 px DejaVu Sans text.
struct TextCanvas : zef_test::rCanvas {
  // Drawn and expected text both start from a canvas made here, so they share font, size and
  // colour, and a difference in pixels can only come from how the text was laid out or scaled.
  TextCanvas() : rCanvas(160, 60) {
    font.Select("DejaVu Sans", 0, 16);
    rs.SetFont(&font);
    rs.SetTextColor(0xFF000000u);
  }
  cFontWinTT font;
};

// The entry form checks its properties and fails with a tag of its own for each, while the
// structure form accepts the same wrong path1 and even fixed=5. Of the two guides only path1 is
// checked: a path2 that names nothing is passed over.
TEST(StringReader, ReadsBothFormsWithTheirTags) {
  const std::string path = "~[draw_path <entry;name=p>]~{moveto <x=10;y=40>}~{lineto <x=150;y=40>}~]";
  struct Row {
    const char* name;
    std::string document;
    const char* tag;  // "" when the read succeeds
  } rows[] = {
      {"the entry form", "~{draw_string <entry;x=10;y=20;text=\"a\">}", ""},
      {"a path1 that is no path in the entry form", "~{draw_string <entry;onpath=yes;path1=\"nothing\">}", "PE69"},
      {"a path1 that is no text", "~{draw_string <entry;path1=5>}", "PE70"},
      {"a path2 that is no path is passed over", "~{draw_string <entry;path2=\"nothing\">}", ""},
      {"fixed that is no text", "~{draw_string <entry;fixed=5>}", "PE71"},
      {"lcut that is no text", "~{draw_string <entry;lcut=5>}", "PE72"},
      {"xscale that is no text", "~{draw_string <entry;xscale=5>}", "PE73"},
      {"a path found", path + "~{draw_string <entry;onpath=yes;path1=\"p\">}", ""},
      {"a path1 that is no path in the structure form",
       "~[draw_string <entry;onpath=yes;path1=\"nothing\";fixed=5>]~{draw_line <x1=1>}~]", ""},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const auto read = read_tree(root, list, body(row.document));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    EXPECT_EQ(read.answer, *row.tag == 0) << row.name;
    // The last entry is taken because some documents put a path before the string. The string must
    // be there after a failed read too, so this check comes ahead of the tag's.
    const rObjString* string = string_of_entry(static_cast<rDrawEntry*>(list.Last()));
    ASSERT_NE(string, nullptr) << row.name;
    if (*row.tag) {
      EXPECT_EQ(read.code, 294) << row.name;
    }
  }
}

// Both forms are written as the structure form, with scales to three decimals (1.5 becomes 1.500)
// and quotes inside a text doubled. The path flags fixed, lcut and xscale are written only with
// onpath=yes, which is why the first and last rows lack them.
TEST(StringWriter, TheStructureFormReadsBackAsWritten) {
  struct Row {
    const char* name;
    std::string document;
    std::string written;
  } rows[] = {
      {"an entry form becomes the structure form", "~{draw_string <entry;x=10;y=\"scdx/2\";text=\"say \"\"hi\"\"\">}",
       "  ~[draw_string <entry;x=10;y=\"scdx / 2\";scx=1.000;scy=1.000;text=\"say \"\"hi\"\"\";lang=\"\";cntr=\"\";"
       "vrnt=\"\";onpath=no;UseHRef=no;href=\"\">]\r\n~]\r\n"},
      {"every property", "~[draw_string <entry;name=t;type=TEXTBOX;x=1;y=2;angle=30;scx=1.5;scy=0.25;text=\"#x\";"
       "lang=\"de\";cntr=\"DE\";vrnt=\"\";align=CENTER;onpath=yes;fixed=no;lcut=yes;xscale=no;length=50;"
       "UseHRef=yes;href=\"https://example.org/?a=\"\"b\"\"\">]~]",
       "  ~[draw_string <entry;name=\"t\";type=TEXTBOX;x=1;y=2;angle=30;scx=1.500;scy=0.250;text=\"#x\";lang=\"de\";"
       "cntr=\"DE\";vrnt=\"\";align=CENTER;onpath=yes;fixed=no;lcut=yes;xscale=no;length=50;UseHRef=yes;"
       "href=\"https://example.org/?a=\"\"b\"\"\">]\r\n~]\r\n"},
      {"a locale code with a quote stays one code", "~[draw_string <entry;lang=\"a\"\"b\">]~]",
       "  ~[draw_string <entry;scx=1.000;scy=1.000;text=\"\";lang=\"a\"\"b\";cntr=\"\";vrnt=\"\";onpath=no;"
       "UseHRef=no;href=\"\">]\r\n~]\r\n"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    ASSERT_TRUE(read_tree(root, list, body(row.document)).answer) << row.name;
    // The two blanks passed here indent the opening line but not the closing one, as the expected
    // texts show.
    const std::string written = text_of(*list.FirstEntry(), "  ");
    EXPECT_EQ(written, row.written) << row.name;
    cDrawEntries again(nullptr, '5', ROLE_NONE);
    ASSERT_TRUE(read_tree(root, again, body(written)).answer) << row.name;
    // The second text is made from a newly read list, so equality means that writing loses nothing
    // the reader needs and that the form no longer changes after the first pass.
    EXPECT_EQ(text_of(*again.FirstEntry(), "  "), written) << row.name;
  }
}

// The string asks for "A P" and the path is called "a p". The lookup ignores case, and the written
// name is the path's own spelling, not the one that was read.
TEST(StringWriter, PathsAreWrittenByName) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  ASSERT_TRUE(read_tree(root, list,
                        body("~[draw_path <entry;name=\"a p\">]~{moveto <x=0;y=0>}~{lineto <x=9;y=0>}~]"
                             "~{draw_string <entry;onpath=yes;path1=\"A P\";path2=\"a p\">}"))
                  .answer);
  // Entries are counted from 1, and the path is the first. The three path flags were not given and
  // are written as yes.
  EXPECT_EQ(text_of(*list.EntryAt(2), "  "),
            "  ~[draw_string <entry;scx=1.000;scy=1.000;text=\"\";lang=\"\";cntr=\"\";vrnt=\"\";onpath=yes;"
            "path1=\"a p\";path2=\"a p\";fixed=yes;lcut=yes;xscale=yes;UseHRef=no;href=\"\">]\r\n~]\r\n");
}

// A string read from the document, drawn on a canvas.
struct StringDocument {
  // The string under test has to be the last entry, so a document can put the paths or variables
  // it needs before it. A failed read is only noted here, because the ASSERT macros of GoogleTest
  // return from the function and can't be used in a constructor; the tests check the pointer
  // instead.
  explicit StringDocument(const std::string& document) : list(nullptr, '5', ROLE_NONE) {
    const auto read = read_tree(root, list, body(document));
    EXPECT_TRUE(read.answer) << read.tag;
    string = string_of_entry(static_cast<rDrawEntry*>(list.Last()));
  }
  TestRoot root;
  cDrawEntries list;
  // This points into the list above and is valid only as long as this document lives.
  rObjString* string = nullptr;
};

// The text goes along a path only when onpath is on and path1 was found; in every other case it
// falls back to its point. The row with the unknown path "q" uses the structure form, since the
// entry form would stop the read with PE69.
TEST(StringDrawing, AtItsPointOrAlongItsPath) {
  const std::string path = "~[draw_path <entry;name=p>]~{moveto <x=10;y=20>}~{lineto <x=150;y=50>}~]";
  struct Row {
    const char* name;
    std::string document;
    bool on_path;  // drawn along p, else at (10, 40)
  } rows[] = {
      {"at the point", "~[draw_string <entry;x=10;y=40;text=\"Wxyz\">]~]", false},
      {"along its path", path + "~{draw_string <entry;x=10;y=40;onpath=yes;path1=\"p\";text=\"Wxyz\">}", true},
      {"a path1 that is no path: at the point", "~[draw_string <entry;x=10;y=40;onpath=yes;path1=\"q\";text=\"Wxyz\">]~]",
       false},
      {"a path but onpath off: at the point", path + "~{draw_string <entry;x=10;y=40;path1=\"p\";text=\"Wxyz\">}",
       false},
  };
  for (const Row& row : rows) {
    StringDocument document(row.document);
    ASSERT_NE(document.string, nullptr) << row.name;
    TextCanvas canvas, expected;
    document.string->Draw(&canvas.rs, &document.root);
    if (row.on_path) {
      cPath guide;
      guide.MoveTo(10, 20);
      guide.LineTo(150, 50);
      // The entry leaves out fixed, lcut, xscale and length, so the direct call carries their
      // defaults: the flags are true and the length is 0.
      expected.rs.DrawTextOnPath(&guide, "Wxyz", nullptr, true, true, 0, true);
    } else {
      expected.rs.DrawText("Wxyz", nullptr, 10, 40);
    }
    // Two empty canvases would also be the same, so some ink is required before the comparison
    // means anything.
    EXPECT_GT(canvas.Ink(), 20) << row.name;
    EXPECT_TRUE(canvas.Same(expected)) << row.name;
  }
}

// A guide path whose points coincide (a Move To and a Line To one point, as the path page
// makes them one at a time) lays no text, shaped or plain, along it or between it and
// another, drawn, previewed or hit-tested; a guide of length still does.
TEST(StringDrawing, AGuideWithoutLengthDrawsNothing) {
  // Path p starts and ends at (30, 30) and has a length of 0; path q is 140 long. With two guides,
  // one without length is enough to keep the text from being drawn, whichever of the two it is.
  const std::string guides = "~[draw_path <entry;name=p>]~{moveto <x=30;y=30>}~{lineto <x=30;y=30>}~]"
                             "~[draw_path <entry;name=q>]~{moveto <x=10;y=40>}~{lineto <x=150;y=40>}~]";
  struct Row {
    const char* name;
    const char* paths;  // path1, and path2 when given
    bool drawn;
  } rows[] = {
      {"along it", "path1=\"p\"", false},
      {"below another", "path1=\"p\";path2=\"q\"", false},
      {"above another", "path1=\"q\";path2=\"p\"", false},
      {"along a guide of length", "path1=\"q\"", true},
  };
  for (const Row& row : rows) {
    // The first locale gives shaped text, the second is not in the table and gives plain text, so
    // both ways of laying text on a path are covered.
    for (const char* locale : {"lang=\"en\";cntr=\"US\"", "lang=\"xx\""}) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << locale);
      StringDocument document(guides + "~{draw_string <entry;onpath=yes;" + row.paths + ";" + locale +
                              ";text=\"Wxyz\">}");
      ASSERT_NE(document.string, nullptr);
      TextCanvas drawn, previewed, hit_drawn;
      cHitTest hit;
      document.string->Draw(&drawn.rs, &document.root);
      document.string->DrawAt(&previewed.rs, &document.root, nullptr, nullptr, 0, 0, 0);
      document.string->DrawHit(&hit_drawn.rs, &document.root, &hit);
      // Ink is turned into a yes or no and compared with the row, so the same four checks prove
      // that nothing is drawn for p and that something is drawn for q alone. The hit test has to
      // agree with the pixels: no text, no hit.
      EXPECT_EQ(drawn.Ink() > 0, row.drawn);
      EXPECT_EQ(previewed.Ink() > 0, row.drawn);
      EXPECT_EQ(hit_drawn.Ink() > 0, row.drawn);
      EXPECT_EQ(!hit.IsEmpty(), row.drawn);
    }
  }
}

TEST(StringDrawing, LocalesShapeTheTextOrShowWhyNot) {
  zef_test::FreshEncodingRegistry registry;
  // The code pages have to be registered before the first drawing, as the Russian and Japanese
  // rows turn bytes into characters through them. The fresh registry keeps this apart from other
  // tests.
  ASSERT_TRUE(encodings_register_windows());
  struct Row {
    const char* name;
    const char* lang;
    const char* cntr;
    std::string text;
    bool shaped;
    std::u16string shows;  // the shaped text's code points
  } rows[] = {
      {"a locale not in the table draws plain text", "xx", "", "Wxyz", false, u""},
      {"the default locale when none is given", "", "", "Wxyz", true, u"Wxyz"},
      {"through the locale's code page", "ru", "RU", "\xC4\xE0", true, u"\u0414\u0430"},
      {"a code page that cannot hold the text", "ja", "JP", "\x81", true, u"## Wrong Locale (Encoding)"},
  };
  for (const Row& row : rows) {
    StringDocument document(std::string("~[draw_string <entry;x=10;y=40;lang=\"") + row.lang + "\";cntr=\"" +
                            row.cntr + "\">]~]");
    ASSERT_NE(document.string, nullptr) << row.name;
    // The text is set on the element after the reading, so raw bytes such as 0x81 do not have to
    // pass through the document. In the Russian page 0xC4 and 0xE0 are U+0414 and U+0430. In the
    // Japanese page 0x81 only opens a two-byte character, so alone it can't be converted and a
    // message is shown in its place.
    document.string->SetText(row.text);
    TextCanvas canvas;
    document.string->Draw(&canvas.rs, &document.root);
    EXPECT_GT(canvas.Ink(), 10) << row.name;
    // The script pointer tells the two ways apart: it stays null when the text is drawn plain. It
    // is asserted because the next check reads through it.
    ASSERT_EQ(document.string->script != nullptr, row.shaped) << row.name;
    if (row.shaped) {
      EXPECT_EQ(document.string->script->Text(), row.shows) << row.name;
    }
    if (!row.shaped) {
      TextCanvas expected;
      expected.rs.DrawText(row.text, nullptr, 10, 40);
      EXPECT_TRUE(canvas.Same(expected)) << row.name;
    }
  }
}

// A text is stored in its locale's page, each run of characters the page lacks as one
// reference: drawn, a reference shows the characters it stands for, as the same characters
// stored in a page that has them draw. Other mark-up stays as written.
TEST(StringDrawing, ReferencesOfTypedTextDrawAsTheirCharacters) {
  zef_test::FreshEncodingRegistry registry;
  ASSERT_TRUE(encodings_register_windows());
  // Six bytes in the Russian page: 0xCF, 0xF0 and 0xE8 are U+041F, U+0440 and U+0438, the same
  // characters that ~($41F$440$438) names, and after the blank 0xE2 and 0xE5 match ~($432$435).
  const std::string russian = "lang=\"ru\";cntr=\"RU\";text=\"\xCF\xF0\xE8 \xE2\xE5\"";
  // The expected side stores the same characters directly in a page that has them. For the row
  // with U+6F22 that is the Japanese page, which holds both the Cyrillic letters and that
  // character, while the Russian page lacks it. In the mark-up row both sides are equal, so its
  // real check is the shaped text: ~($41f) with a small f is no reference and stays as typed.
  struct Row {
    const char* name;
    std::string drawn;
    std::string expected;
    std::u16string shaped;  // the shaped text's code points; empty: drawn as plain text
  } rows[] = {
      {"in the locale's page", "lang=\"en\";cntr=\"US\";text=\"~($41F$440$438) ~($432$435)\"", russian, u"При ве"},
      {"with the default locale", "text=\"~($41F$440$438) ~($432$435)\"", russian, u"При ве"},
      {"without encoding", "lang=\"xxx\";cntr=\"xxx\";text=\"~($41F$440$438) ~($432$435)\"", russian, u"При ве"},
      {"next to the page's own characters", "lang=\"ru\";cntr=\"RU\";text=\"\xCF\xF0\xE8 ~($6F22)\"",
       "lang=\"ja\";cntr=\"JP\";text=\"\x84P\x84\x82\x84y \x8A\xBF\"", u"При 漢"},
      {"other mark-up stays", "lang=\"en\";cntr=\"US\";text=\"~(p) ~($41f)\"",
       "lang=\"en\";cntr=\"US\";text=\"~(p) ~($41f)\"", u"~(p) ~($41f)"},
      {"plain text without encoding", "lang=\"xxx\";cntr=\"xxx\";text=\"Wxyz\"", "lang=\"xx\";text=\"Wxyz\"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StringDocument drawn("~[draw_string <entry;x=10;y=40;" + row.drawn + ">]~]");
    StringDocument expected("~[draw_string <entry;x=10;y=40;" + row.expected + ">]~]");
    ASSERT_NE(drawn.string, nullptr);
    ASSERT_NE(expected.string, nullptr);
    TextCanvas canvas, reference;
    drawn.string->Draw(&canvas.rs, &drawn.root);
    expected.string->Draw(&reference.rs, &expected.root);
    EXPECT_GT(canvas.Ink(), 20);
    EXPECT_TRUE(canvas.Same(reference));
    // An empty shaped text in the row stands for plain drawing, where no script may exist.
    ASSERT_EQ(drawn.string->script != nullptr, !row.shaped.empty());
    if (!row.shaped.empty()) EXPECT_EQ(drawn.string->script->Text(), row.shaped);
  }
}

// Two caches are followed here: the shaped text, which depends on the text finally shown, and the
// chunks, which depend on the text as stored. Each step changes one of these and checks which
// cache survives.
TEST(StringDrawing, ShapedTextAndChunksAreKeptWhileTheirTextsStay) {
  StringDocument document("~<#who:text=\"Anna\">~[draw_string <entry;x=10;y=40;lang=\"en\";cntr=\"US\";"
                          "text=\"plain\">]~]");
  rObjString& string = *document.string;
  TextCanvas canvas;
  string.Draw(&canvas.rs, &document.root);
  EXPECT_EQ(string.chunks, nullptr) << "a text without # builds no chunks";
  ASSERT_NE(string.script, nullptr);
  const cScriptText* shaped = string.script.get();
  string.Draw(&canvas.rs, &document.root);
  EXPECT_EQ(string.script.get(), shaped) << "shaped once per shown text";

  string.SetText("plain");
  // Checked before the next drawing: a null pointer right after SetText shows that the cache was
  // dropped, without relying on the address of the new object.
  EXPECT_EQ(string.script, nullptr) << "SetText drops the shaped text";
  string.Draw(&canvas.rs, &document.root);
  ASSERT_NE(string.script, nullptr);

  // A text with a chunk whose expansion gives the shown text of before keeps the shaped text.
  document.root.drawn_list = &document.list;
  // The drawn list now names the list that holds the variable who, and this is done before a text
  // with # is drawn.
  string.Draw(&canvas.rs, &document.root);
  // The field is assigned directly, not through SetText, so nothing drops the caches on the way.
  // Draw itself has to notice that the stored text is another one.
  string.text = "#who";
  string.Draw(&canvas.rs, &document.root);
  ASSERT_NE(string.chunks, nullptr);
  EXPECT_EQ(string.script->Text(), u"Anna");
  // Taken again, because the shown text went from "plain" to "Anna" and the earlier pointer
  // belongs to the old shaping.
  shaped = string.script.get();
  const cStringChunks* parsed = string.chunks.get();
  string.text = "#who";
  string.Draw(&canvas.rs, &document.root);
  EXPECT_EQ(string.script.get(), shaped) << "the same expansion keeps the shaped text";
  EXPECT_EQ(string.chunks.get(), parsed) << "the chunks are parsed once per text";
  // One blank more is enough to count as another text: the chunks are parsed anew and the
  // expansion becomes "Anna " with the blank kept.
  string.text = "#who ";
  string.Draw(&canvas.rs, &document.root);
  EXPECT_NE(string.chunks.get(), parsed) << "another text is parsed again";
  EXPECT_EQ(string.script->Text(), u"Anna ");
}

TEST(StringDrawing, ThePreviewLaysTheTextOnPlainPathsMovedByTheMatrix) {
  // The same path as base and top line: built once, not freed while the text is laid on it.
  StringDocument document("~[draw_path <entry;name=p>]~{moveto <x=10;y=20>}~{lineto <x=70;y=25>}~]"
                          "~{draw_string <entry;onpath=yes;path1=\"p\";path2=\"p\";text=\"Wxyz\">}"
                          "~{draw_string <entry;onpath=yes;path1=\"p\";text=\"Wxyz\">}");
  // This matrix doubles both coordinates, so the path from (10, 20) to (70, 25) becomes the guide
  // from (20, 40) to (140, 50) that the expected text is laid on.
  const rAffineMatrix twice{2, 0, 0, 2, 0, 0};
  TextCanvas between, along, expected;
  // Base and top line coincide here, so the amount of ink is left open. What counts is that the
  // call finishes while both lines use the one path.
  string_of_entry(document.list.EntryAt(2))->DrawAt(&between.rs, &document.root, nullptr, &twice, 0, 0, 0);
  string_of_entry(document.list.EntryAt(3))->DrawAt(&along.rs, &document.root, nullptr, &twice, 0, 0, 0);
  cPath guide;
  guide.MoveTo(20, 40);
  guide.LineTo(140, 50);
  expected.rs.DrawTextOnPath(&guide, "Wxyz", nullptr, true, true, 0, true);
  EXPECT_GT(along.Ink(), 20);
  EXPECT_TRUE(along.Same(expected));
  EXPECT_GE(between.Ink(), 0);
}

TEST(StringWriter, AnimationsAreWrittenInsideTheStructureAndReadBack) {
  const std::string document =
      "~[draw_path <entry;name=p>]~{moveto <x=0;y=0>}~{lineto <x=9;y=9>}~]"
      "~[draw_string <entry;x=10;y=40;text=\"a\">]"
      "~{animation@anCX <used=yes;kind=LINEAR;minv=60;maxv=100;loop=LOOP>}"
      "~{animation@anSY <used=no;kind=PATH;path=\"p\";coor=Y;koef=2>}"
      "~{animation@anZZ <used=yes>}"
      "~{draw_line <x1=1;y1=1;x2=2;y2=2>}"
      "~]";
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  ASSERT_TRUE(read_tree(root, list, body(document)).answer);
  // The two entries are the path and the string. The draw_line inside the structure is skipped,
  // neither added to the list nor treated as an error.
  ASSERT_EQ(list.Count(), 2) << "nothing inside the structure is read as list content";
  const rObjString* string = string_of_entry(list.EntryAt(2));
  ASSERT_NE(string, nullptr);
  EXPECT_NE(string->anCX, nullptr);
  EXPECT_NE(string->anSY, nullptr);
  EXPECT_EQ(string->anCY, nullptr);
  EXPECT_EQ(string->anAn, nullptr);
  EXPECT_EQ(string->anSX, nullptr) << "a class that is no slot name sets no animation";
  const std::string written = text_of(*list.EntryAt(2), "  ");
  // Four blanks are the two passed to text_of plus two for standing inside the structure.
  EXPECT_NE(written.find("\r\n    ~{animation@anCX <"), std::string::npos) << written;
  EXPECT_LT(written.find("@anCX"), written.find("@anSY"));
  // The last five characters are the line feed, the two of the closing mark, and the carriage
  // return with its line feed. A blank before the mark would push that first line feed out.
  EXPECT_EQ(written.substr(written.size() - 5), "\n~]\r\n") << "the close without indentation";
  // Read back with the path before it, the written text settles.
  cDrawEntries again(nullptr, '5', ROLE_NONE);
  // The path is put in front because the animation anSY refers to it by name, and the written
  // string alone does not contain it.
  ASSERT_TRUE(read_tree(root, again, body("~[draw_path <entry;name=p>]~{moveto <x=0;y=0>}~{lineto <x=9;y=9>}~]" +
                                          written))
                  .answer);
  EXPECT_EQ(text_of(*again.EntryAt(2), "  "), written);
}

// With animations running, the x of 10 gives way to 60, the lower bound where the linear movement
// starts. The scale animation has 2 as both bounds, so it gives 2 at whatever moment the drawing
// happens. Recording hits switches both off even while animation_on is 1, and the stored values
// are used.
TEST(StringDrawing, AnimationsDriveThePointAndTheScalesWhileTheyRun) {
  struct Row {
    const char* name;
    uint8_t animation_on, hit_recording;
    double x, scale;  // where and at what horizontal scale the text is expected
  } rows[] = {
      {"animations off", 0, 0, 10, 1},
      {"animations on: x starts at the lower bound, the scale at its bound", 1, 0, 60, 2},
      {"hits recorded: everything stands still", 1, 1, 10, 1},
  };
  for (const Row& row : rows) {
    StringDocument document("~[draw_string <entry;x=10;y=40;text=\"Wx\">]"
                            "~{animation@anCX <used=yes;kind=LINEAR;minv=60;maxv=100>}"
                            "~{animation@anSX <used=yes;kind=LINEAR;minv=2;maxv=2>}~]");
    document.root.animation_on = row.animation_on;
    document.root.hit_recording = row.hit_recording;
    TextCanvas canvas, expected;
    document.string->Draw(&canvas.rs, &document.root);
    expected.rs.SetTextScale(row.scale, 1);
    expected.rs.DrawText("Wx", nullptr, row.x, 40);
    EXPECT_TRUE(canvas.Same(expected)) << row.name;
    // The scale belongs to the renderer, not to the string, so one left at 2 would stretch
    // whatever text is drawn next.
    EXPECT_DOUBLE_EQ(canvas.rs.GetTextScaleX(), 1) << row.name << ": the scale is restored";
  }
}

TEST(StringDrawing, AnEmptyShownTextDrawsNothing) {
  StringDocument document("~[draw_string <entry;x=10;y=40;text=\"\">]~]");
  TextCanvas canvas;
  cHitTest hit;
  document.string->DrawHit(&canvas.rs, &document.root, &hit);
  EXPECT_EQ(canvas.Ink(), 0);
}

// The angle is a value of the box as the point is: it follows its variables when the
// element's expressions are reset and is parsed again when the element moves to another
// list, so it never names a variable of a list that is gone.
TEST(StringValues, TheAngleFollowsItsVariablesAndItsListAsThePointDoes) {
  TestRoot root;
  // Held by pointer so that the list can be destroyed in the middle of the test. The variable w
  // below lives in it and must not be touched after that.
  auto first = std::make_unique<cDrawEntries>(nullptr, '5', ROLE_NONE);
  zef_test::TestVariable* w = zef_test::add_variable(*first, "w", &root, "30");
  rObjString string;
  constexpr ePlace cnFields[] = {PLACE_X, PLACE_Y, PLACE_ANGLE};
  for (ePlace field : cnFields) ASSERT_TRUE(string.box.Set(field, "w", &root, first.get()));
  for (ePlace field : cnFields) EXPECT_EQ(string.box.Get(field), 30) << int(field);

  w->value.SetConstant(&root, 40);
  // The variable is reset before the string, so that the string finds 40 when its three fields are
  // worked out again.
  w->ResetExpressions();
  string.ResetExpressions();
  for (ePlace field : cnFields) EXPECT_EQ(string.box.Get(field), 40) << int(field);

  cDrawEntries second(nullptr, '5', ROLE_NONE);
  zef_test::add_variable(second, "w", &root, "50");
  // The second list has a w of its own with the value 50. Reparse runs while the first list still
  // exists, and only then is that list destroyed; a field still tied to the old w would now refer
  // to a variable that is gone.
  string.Reparse(&root, &second);
  first.reset();
  for (ePlace field : cnFields) EXPECT_EQ(string.box.Get(field), 50) << int(field);
}

}  // namespace
