// Style commands: what each span reads into its entry, which tag a bad value raises, what
// the list writer writes back, and what each entry does to the drawing context.
#include "elements/kinds/com_skins_styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/model/com_skins.h"
#include "framework/core/zef_base_codes.h"
#include "framework/raster/zef_colors.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::body;
using zef_test::kinds;
using zef_test::read_tree;
using zef_test::TestRoot;
using zef_test::TreeRead;

// The entry lines the list writer writes, without the group's head and close.
std::string entry_lines(const cDrawEntries& list) {
  // An empty list still writes a head line and a close, so the cut below comes out as an empty
  // text, which is what the rows with no entries expect.
  std::string text = zef_test::write_text([&](cWriteFlow& flow) { list.Write(flow, "", "tooltext", "", 0, true); });
  const size_t first = text.find("\r\n") + 2;
  // Searching from the end finds the close of the outer list. A nested group writes the same
  // close, and a search from the front would stop at that one and lose the entries after it.
  const size_t last = text.rfind("~]\r\n");
  return text.substr(first, last - first);
}

// The rows show three ways a bad value ends. A number where a keyword belongs may drop the command
// silently, as penjoin=12 does, or raise a tag, as textmode=5 raises PE99b. An unknown word keeps
// the entry with a fallback: penjoin=round is written back as BEVEL and textmode=[flat,x] as
// FULL,GROUP, so keywords match by exact case.
TEST(StyleCommands, ReadIntoEntriesAndWriteBack) {
  struct Row {
    const char* span;
    // Kinds expected in list order. This can be filled even when a tag is raised:
    // textalign=[CENTER] leaves its entry in the list and raises PE98. A span naming two commands
    // gives one entry, so penoff;pencolor=red leaves just the pen colour.
    std::vector<int> kinds;
    const char* tag;      // raised, or empty
    // The text is in the writer's own form, not the form that was read: 2.5 comes back as 2.5000,
    // a colour name as its four numbers, and show=yes is left out because shown is the default.
    // The switches and textalign lose their name.
    const char* written;  // the entry lines written back
  } rows[] = {
      {"~<penjoin=12>", {}, "", ""},
      {"~<penjoin=round>", {DK_PEN_JOIN}, "", "  ~<penjoin=BEVEL>\r\n"},
      {"~<penjoin=ROUND;name=j>", {DK_PEN_JOIN}, "", "  ~<penjoin=ROUND;name=\"j\">\r\n"},
      {"~<pencap=1>", {}, "", ""},
      {"~<fillrule=EVENODD>", {DK_FILL_RULE}, "", "  ~<fillrule=EVENODD>\r\n"},
      {"~<fillrule=[1]>", {}, "", ""},
      {"~<penwidth=2.5;name=\"w\">", {DK_PEN_WIDTH}, "", "  ~<penwidth=2.5000;name=\"w\">\r\n"},
      {"~<penwidth=thick>", {}, "PE89", ""},
      {"~<textspacing=\"x\">", {}, "PE89b", ""},
      {"~<masteralpha=[1]>", {}, "PE102", ""},
      {"~<penoff=5>", {DK_PEN_OFF}, "", "  ~<penoff>\r\n"},
      {"~<penoff;name=\"x\">", {DK_PEN_OFF}, "", "  ~<penoff>\r\n"},
      {"~<pendashoff>~<penarrowoff>~<filloff>~<shadowon>~<shadowoff>~<distortionoff>",
       {DK_PEN_DASH_OFF, DK_PEN_ARROW_OFF, DK_FILL_OFF, DK_SHADOW_ON, DK_SHADOW_OFF, DK_DISTORTION_OFF},
       "",
       "  ~<pendashoff>\r\n  ~<penarrowoff>\r\n  ~<filloff>\r\n  ~<shadowon>\r\n  ~<shadowoff>\r\n"
       "  ~<distortionoff>\r\n"},
      {"~<pencolor=[255,0,0,255];name=\"edge\">", {DK_PEN_COLOR}, "", "  ~<pencolor=[255,0,0,255];name=\"edge\">\r\n"},
      {"~<pencolor=5>", {}, "PE87", ""},
      {"~<shadowcolor=5>", {}, "PE88", ""},
      {"~<fillcolor=5>", {}, "PE90", ""},
      {"~<textcolor=5>", {}, "PE97", ""},
      {"~<svgcolor=5>", {}, "PE100", ""},
      {"~<penoff;pencolor=red>", {DK_PEN_COLOR}, "", "  ~<pencolor=[255,0,0,255]>\r\n"},
      {"~<fillcolor=blue;pencolor=red>", {DK_PEN_COLOR}, "", "  ~<pencolor=[255,0,0,255]>\r\n"},
      {"~<textalign=[CENTER]>", {DK_TEXT_ALIGN}, "PE98", ""},
      {"~<textalign=CENTER>", {}, "PE99", ""},
      {"~<textalign=[1,2]>", {DK_TEXT_ALIGN}, "PE98", ""},
      {"~<textalign=[1,CENTER,TOP];name=\"a\">", {DK_TEXT_ALIGN}, "", "  ~<textalign=[CENTER,TOP]>\r\n"},
      {"~<textmode=[FLAT,LETTER];name=\"t\">", {DK_TEXT_MODE}, "", "  ~<textmode=[FLAT,LETTER];name=\"t\">\r\n"},
      {"~<textmode=[flat,x]>", {DK_TEXT_MODE}, "", "  ~<textmode=[FULL,GROUP]>\r\n"},
      {"~<textmode=[FLAT];name=\"t\">", {DK_TEXT_MODE}, "PE98b", ""},
      {"~<textmode=5>", {}, "PE99b", ""},
      {"~<mastercomposition=XOR>", {DK_MASTER_COMPOSITION}, "", "  ~<mastercomposition=XOR>\r\n"},
      {"~<mastercomposition=3;name=\"m\">", {}, "PE101", ""},
      // A command the user unticked is kept unticked, whatever its value.
      {"~<shadowoff;show=no>~<shadowon;show=yes>", {DK_SHADOW_OFF, DK_SHADOW_ON}, "",
       "  ~<shadowoff;show=no>\r\n  ~<shadowon>\r\n"},
      {"~<pencolor=[255,0,0,255];name=\"edge\";show=no>", {DK_PEN_COLOR}, "",
       "  ~<pencolor=[255,0,0,255];name=\"edge\";show=no>\r\n"},
      {"~<penwidth=2;show=\"false\">", {DK_PEN_WIDTH}, "", "  ~<penwidth=2.0000;show=no>\r\n"},
      {"~<penjoin=ROUND;show=no>", {DK_PEN_JOIN}, "", "  ~<penjoin=ROUND;show=no>\r\n"},
      {"~<textalign=[CENTER,TOP];show=no>", {DK_TEXT_ALIGN}, "", "  ~<textalign=[CENTER,TOP];show=no>\r\n"},
      {"~<mastercomposition=XOR;show=no>", {DK_MASTER_COMPOSITION}, "", "  ~<mastercomposition=XOR;show=no>\r\n"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    // A fresh root and list for the row, so entries and tags of an earlier row cannot reach this
    // one.
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(row.span));
    EXPECT_EQ(read.tag, row.tag) << row.span;
    // An empty tag starts with the terminating zero, so the first character alone decides whether
    // an error code is expected.
    EXPECT_EQ(read.code, *row.tag ? errRunTime : 0) << row.span;
    EXPECT_EQ(kinds(list), row.kinds) << row.span;
    // After a fault the written text is not compared, even where an entry stayed in the list, so
    // the empty text in those rows says nothing about the writer.
    if (!*row.tag) {
      EXPECT_EQ(entry_lines(list), row.written) << row.span;
    }
  }
}

TEST(StyleCommands, StoreTheirValuesAndNames) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  const TreeRead read = read_tree(
      root, list,
      body("~<penwidth=2.5;name=\"w\">~<penjoin=round>~<textmode=[FLAT,LETTER];name=\"t\">~<textalign=[CENTER]>"));
  // The tag comes from the last command, whose alignment has one word instead of two. The three
  // commands before it were stored by then, which is why their values can be checked although the
  // read failed.
  EXPECT_EQ(read.tag, "PE98");
  // EntryAt counts from 1, so the pen width, read first, is entry 1 and the alignment is entry 4.
  const rDrawEntry* width = list.EntryAt(1);
  EXPECT_EQ(width->value.number, 2.5);
  EXPECT_EQ(width->name, "w");
  // The span has no show attribute, and an entry without one counts as shown.
  EXPECT_EQ(width->show, 1);
  EXPECT_EQ(width->isok, 1);
  EXPECT_EQ(width->has_routines, 0);
  // The lower-case word is not taken as ROUND. It ends as keyword 2, the value the writer turns
  // into BEVEL in the table above.
  EXPECT_EQ(list.EntryAt(2)->value.keywords[0], 2);
  const rDrawEntry* mode = list.EntryAt(3);
  // FLAT and LETTER are both 0, each in its own place of the keyword array: the first holds the
  // text mode, the second the gradient mode.
  EXPECT_EQ(mode->value.keywords[0], 0);
  EXPECT_EQ(mode->value.keywords[1], 0);
  EXPECT_EQ(mode->name, "t");
  // The alignment took what it found before the fault.
  EXPECT_EQ(list.EntryAt(4)->value.keywords[0], ALIGN_CENTER);
}

// A gradient command resolves its name while it is read, against entries that already stand in the
// same list. A gradient in an enclosing list is not found and gives PE92, while an entry of that
// name which is no gradient gives a tag of its own, PE91 for the fill and PE94 for the pen.
TEST(StyleCommands, GradientCommandsFindAGradientEarlierInTheirOwnList) {
  struct Row {
    const char* name;
    bool gradient_first;  // a gradient entry g1 stands in the list before the document
    const char* entries;
    const char* tag;
  } rows[] = {
      {"after its gradient", true, "~<fillgradient=\"g1\">", ""},
      {"the pen after its gradient", true, "~<pengradient=\"G1 \">", ""},
      {"through another gradient command", true, "~<fillgradient=\"g1\">~<pengradient=\"g1\">", ""},
      {"before its gradient", false, "~<fillgradient=\"g1\">", "PE92"},
      {"the pen before its gradient", false, "~<pengradient=\"g1\">", "PE95"},
      {"after a line of that name", false, "~{draw_line <name=\"g1\";x1=0;y1=0;x2=1;y2=1>}~<fillgradient=\"g1\">",
       "PE91"},
      {"the pen after a line of that name", false,
       "~{draw_line <name=\"g1\";x1=0;y1=0;x2=1;y2=1>}~<pengradient=\"g1\">", "PE94"},
      {"inside a group, the gradient in the enclosing list", true, "~[foreach<group>]~<fillgradient=\"g1\">~]",
       "PE92"},
      {"unticked", true, "~<fillgradient=\"g1\";show=no>", ""},
      {"a reference", true, "~<fillgradient=#g1>", "PE92"},
      {"not a text", true, "~<fillgradient=1>", "PE93"},
      {"the pen, not a text", true, "~<pengradient=[1]>", "PE96"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    // The gradient is put in before the document is read, so it is the first entry and lies ahead
    // of the commands that look for it.
    if (row.gradient_first) zef_test::add_entry(list, DK_GRADIENT, "g1");
    const TreeRead read = read_tree(root, list, body(row.entries));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    // The command's entry stays in the list with its reference, also when it failed.
    const rDrawEntry* last = static_cast<const rDrawEntry*>(list.Last());
    // The values 1 and [1] are no text and so name no gradient. The checks of the reference below
    // do not apply to these two rows.
    if (std::string(row.tag) == "PE93" || std::string(row.tag) == "PE96") continue;
    // In the group row the last entry of the outer list is the group itself, and the command is
    // the first entry inside it.
    const rDrawEntry* command = last->kind == DK_GROUP ? last->value.list->FirstEntry() : last;
    // This holds for failed lookups too: a PE92 row still has a reference, just without the
    // gradient behind it. It has to be an ASSERT because the pointer is followed right below.
    ASSERT_NE(command->Reference(), nullptr) << row.name;
    if (!*row.tag) {
      // The rows without a tag all start with the gradient added above, so the target must be the
      // first entry, not merely one with a matching name. "G1 " finds g1, so case and trailing
      // blanks do not count.
      EXPECT_EQ(command->Reference()->Target(), list.FirstEntry()) << row.name;
      // The last line start cuts off the lines of the gradient and of an earlier command, leaving
      // the command under test. For the unticked row the expected line is
      // fillgradient="g1";show=no. The name is taken from the reference, so the spelling in the
      // document does not matter.
      EXPECT_EQ(entry_lines(list).substr(entry_lines(list).rfind("  ~<")),
                std::string("  ~<") + (command->kind == DK_PEN_GRADIENT ? "pengradient" : "fillgradient") +
                    "=\"" + command->Reference()->CurrentName().data() + "\"" + (command->show ? "" : ";show=no") +
                    ">\r\n")
          << row.name;
      // Unticking a command does not stop its name from being resolved; it changes the show flag
      // and nothing else checked here.
      EXPECT_EQ(command->show, std::string(row.entries).find("show=no") == std::string::npos) << row.name;
    }
  }
}

// ---- applying ----

TEST(StyleCommands, ChangeTheDrawingContext) {
  struct Row {
    const char* span;
    // A plain function pointer is enough because the lambdas below capture nothing. Colours are
    // compared as one number with red in the lowest byte and alpha in the highest: [255,128,0,64]
    // is 0x400080FF. Master alpha is held to the range 0 to 1 and kept as a byte, so 0.5 gives
    // 128, 7 gives 255 and -1 gives 0.
    bool (*holds)(cRendererSurface& rs);
  } rows[] = {
      {"~<pencolor=[255,128,0,64]>", [](cRendererSurface& rs) { return rs.GetLineColor() == 0x400080FFu; }},
      {"~<fillcolor=[1,2,3,4]>", [](cRendererSurface& rs) { return rs.GetFillColor() == 0x04030201u && rs.HasFill(); }},
      {"~<textcolor=[10,20,30,255]>", [](cRendererSurface& rs) { return rs.GetTextColor() == 0xFF1E140Au; }},
      {"~<penoff>", [](cRendererSurface& rs) { return !rs.HasPen(); }},
      {"~<filloff>", [](cRendererSurface& rs) { return !rs.HasFill(); }},
      {"~<penwidth=3.5>", [](cRendererSurface& rs) { return rs.State().lineWidth == 3.5; }},
      {"~<penjoin=ROUND>", [](cRendererSurface& rs) { return rs.State().lineJoin == JOIN_ROUND; }},
      {"~<pencap=SQUARE>", [](cRendererSurface& rs) { return rs.State().lineCap == CAP_SQUARE; }},
      {"~<fillrule=EVENODD>", [](cRendererSurface& rs) { return rs.IsEvenOdd(); }},
      {"~<textalign=[CENTER,TOP]>",
       [](cRendererSurface& rs) { return rs.GetTextAlignH() == ALIGN_CENTER && rs.GetTextAlignV() == ALIGN_TOP; }},
      {"~<textspacing=7.25>", [](cRendererSurface& rs) { return rs.GetLineSpacing() == 7.25; }},
      {"~<textmode=[FULL,GROUP]>",
       [](cRendererSurface& rs) {
         return rs.GetTextMode() == TEXT_FULL && rs.GetTextGradientMode() == TEXT_GRADIENT_GROUP;
       }},
      {"~<masteralpha=0.5>", [](cRendererSurface& rs) { return rs.State().masterAlpha == 128; }},
      {"~<masteralpha=7>", [](cRendererSurface& rs) { return rs.State().masterAlpha == 255; }},
      {"~<masteralpha=-1>", [](cRendererSurface& rs) { return rs.State().masterAlpha == 0; }},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    // The first entry is dereferenced below, so a span that fails to read has to end the test
    // here.
    ASSERT_EQ(read_tree(root, list, body(row.span)).code, 0) << row.span;
    // A new canvas for the row, because a style stays in the context once it is applied.
    zef_test::rCanvas context(8, 8);
    style_command_apply(context.rs, *list.FirstEntry());
    EXPECT_TRUE(row.holds(context.rs)) << row.span;
  }
}

TEST(StyleCommands, SwitchesPutAsideAndRestore) {
  zef_test::rCanvas context(8, 8);
  cRendererSurface& rs = context.rs;
  // Shadow, markers, dash and distortion are all set first, so that the switches below have
  // something to put aside.
  rs.SetDropShadow(4);
  rs.SetDefaultBeginMarker();
  rs.SetDefaultFinalMarker();
  rs.AddDash(2, 2);
  rs.SetDistortionPeriod(3);
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  ASSERT_EQ(read_tree(root, list, body("~<shadowoff>~<penarrowoff>~<pendashoff>~<distortionoff>~<shadowon>")).code, 0);
  // The mode has to be kept before shadowoff is applied, since the last step compares the restored
  // mode with it.
  const uint8_t shadow = rs.State().shadowMode;
  rDrawEntry* entry = list.FirstEntry();
  style_command_apply(rs, *entry);
  EXPECT_EQ(rs.State().shadowMode, 0);
  // The assignment inside the call moves on to the next command, so the checks follow the order of
  // the span above. Reordering the commands there means reordering the checks here.
  style_command_apply(rs, *(entry = entry->Next()));
  EXPECT_FALSE(rs.HasBeginMarker());
  EXPECT_FALSE(rs.HasFinalMarker());
  style_command_apply(rs, *(entry = entry->Next()));
  EXPECT_TRUE(rs.IsSolidLine());
  style_command_apply(rs, *(entry = entry->Next()));
  // A distortion period of 1 is the off state; it was 3 before.
  EXPECT_EQ(rs.State().distortionPeriod, 1);
  style_command_apply(rs, *(entry = entry->Next()));
  // shadowon brings back the mode that shadowoff put aside, not a fixed one. It must therefore
  // come after shadowoff in the list.
  EXPECT_EQ(rs.State().shadowMode, shadow);
}

TEST(StyleCommands, OnlyFourTakePartInTheMergePass) {
  std::vector<int> merged;
  for (uint8_t kind = 0; kind < cnDrawKindCount; ++kind)
    if (style_command_in_merge_pass(kind)) merged.push_back(kind);
  // The kinds were collected in rising order, so this comparison also depends on the order of the
  // four constants. Renumbering them can fail it even when the same four take part.
  EXPECT_EQ(merged, (std::vector<int>{DK_PEN_WIDTH, DK_FILL_RULE, DK_TEXT_ALIGN, DK_TEXT_SPACING}));
  int commands = 0;
  for (uint8_t kind = 0; kind < cnDrawKindCount; ++kind) commands += draw_kind_is_style_command(kind) ? 1 : 0;
  // A new style command changes this count, and whoever adds one should also decide whether it
  // belongs in the merge pass above.
  EXPECT_EQ(commands, 23);
}

}  // namespace
