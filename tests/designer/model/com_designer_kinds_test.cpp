// The kinds of tool documents as the designer looks them up: extension to kind and back,
// the document tab's caption, and the choices of the type-tool menu.
#include "designer/model/com_designer_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "elements/files/com_tool_kinds.h"

namespace {

// Every row both ways: its extension (as written and in other cases, with trailing blanks)
// gives its kind, and its kind gives its texts back.
TEST(DesignerKinds, EveryRowBothWays) {
  // The kind is a character code and the subtype a plain number. Only kind '7' needs the subtype
  // to tell its rows apart, so the rows of the other kinds carry 0.
  struct rRow {
    const char* extension;
    uint8_t kind, subtype;
    const char* caption;
    const char* format;
  };
  const rRow rows[] = {
      {".VectorCalloutTool", '5', 0, "Callout Tool", "Vector Text Tool"},
      {".VectorMagnifierTool", '6', 0, "Magnifier Tool", "Vector Magnifier Tool"},
      {".VectorLineTool", '7', 1, "Line Tool", "Vector Type Tool - Line"},
      {".VectorEllipseTool", '7', 2, "Ellipse Tool", "Vector Type Tool - Ellipse"},
      {".VectorRectangleTool", '7', 3, "Rectangle Tool", "Vector Type Tool - Rectangle"},
      {".VectorShapeTool", '7', 4, "Shape Tool", "Vector Type Tool - Shape"},
      {".VectorTextTool", '7', 5, "Text Tool", "Vector Type Tool - Text"},
      {".VectorImageTool", '8', 0, "Image Tool", "Vector Image Tool"},
      {".VectorButton", '9', 0, "Vector Button", "Vector Button"},
      {".VectorStickyNote", '<', 0, "Sticky Note", "Vector Sticky Note"},
  };
  // A kind added to the table without a row here stops the test at this point, so the loop below
  // can't pass while leaving a kind unchecked.
  ASSERT_EQ(std::size(rows), size_t(cnToolKindCount));
  for (const rRow& row : rows) {
    SCOPED_TRACE(row.extension);
    std::string upper = row.extension, lower = row.extension;
    // The cast to unsigned char is needed because std::toupper and std::tolower are undefined for
    // negative values other than EOF, and a plain char may be signed.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The last spelling tests two things at once: ".VectorLineTool" becomes ".vectorlinetool"
    // followed by two blanks.
    for (const std::string& written : {std::string(row.extension), upper, lower + "  "}) {
      // No row has kind 0 or subtype 99, so a lookup that returned true without writing both
      // outputs would fail the comparisons below.
      uint8_t kind = 0, subtype = 99;
      ASSERT_TRUE(KindOfExtension(written, kind, subtype)) << written;
      EXPECT_EQ(kind, row.kind);
      EXPECT_EQ(subtype, row.subtype);
    }
    std::string first, extension, caption;
    ASSERT_TRUE(DescribeKind(row.kind, row.subtype, first, extension, caption));
    // The format text is embedded in quotes: '7' with 1 must give ~{ZodiZero <format="Vector Type
    // Tool - Line";version=1.0>}.
    EXPECT_EQ(first, "~{ZodiZero <format=\"" + std::string(row.format) + "\";version=1.0>}");
    EXPECT_EQ(extension, row.extension);
    EXPECT_EQ(caption, row.caption);
  }
}

TEST(DesignerKinds, LookupsThatFailKeepTheirOutputs) {
  // Besides empty and blank input, these show that the whole extension has to match: a missing dot
  // fails, and so does one extra letter at the end.
  for (const char* extension : {"", "   ", ".VectorLib-ToolCallout", "VectorLineTool", ".VectorLineToolX", ".png"}) {
    SCOPED_TRACE(extension);
    uint8_t kind = 'x', subtype = 42;
    EXPECT_FALSE(KindOfExtension(extension, kind, subtype));
    EXPECT_EQ(kind, 'x');
    EXPECT_EQ(subtype, 42);
  }
  struct rKind {
    uint8_t kind, subtype;
  };
  // Kind '7' has subtypes 1 to 5, so 0 and 6 lie just outside the range and 255 is the largest
  // value a uint8_t holds. '4' and 0 are kinds without a row.
  for (const rKind& wrong : {rKind{'7', 0}, rKind{'7', 6}, rKind{'7', 255}, rKind{'4', 0}, rKind{0, 0}}) {
    // std::to_string prints the character code as a number, so a failure for '7' with 0 is traced
    // as "55/0" where the platform uses ASCII.
    SCOPED_TRACE(std::to_string(wrong.kind) + "/" + std::to_string(wrong.subtype));
    std::string first = "f", extension = "e", caption = "c";
    EXPECT_FALSE(DescribeKind(wrong.kind, wrong.subtype, first, extension, caption));
    // Joining the three start values checks in one comparison that none of the outputs was
    // touched.
    EXPECT_EQ(first + extension + caption, "fec");
  }
  // The other kinds take any subtype: '5' with 3 is the callout row.
  for (uint8_t subtype : {0, 1, 3, 6, 255}) {
    std::string first, extension, caption;
    ASSERT_TRUE(DescribeKind('5', subtype, first, extension, caption));
    EXPECT_EQ(caption, "Callout Tool");
    EXPECT_EQ(extension, ".VectorCalloutTool");
  }
}

// The tab and the window's title name the document as the composer names its own: in "[ ]",
// with "*" after the "[ " while there are unsaved changes.
TEST(DesignerKinds, TheDocumentTabNamesTheDocument) {
  struct rCase {
    bool document;
    const char* file;
    uint8_t kind, subtype;
    bool modified;
    const char* caption;
    const char* title;
  };
  // Without a document the path, kind and modified flag have no effect. With a path, the path
  // stands in place of the "New ..." name. Without one the kind names the document, and both '7'
  // with the unknown subtype 9 and kind '8' fall back to "New Tool".
  const rCase cases[] = {
      {false, "", '5', 0, false, "  Start Menu  ", "Designer"},
      {false, "/t/a.VectorCalloutTool", '5', 0, true, "  Start Menu  ", "Designer"},
      {true, "", '5', 0, false, "  [ New Callout Tool ]", "[ New Callout Tool ] - Designer"},
      {true, "", '5', 0, true, "  [ *New Callout Tool ]", "[ *New Callout Tool ] - Designer"},
      {true, "", '6', 0, false, "  [ New Magnifier Tool ]", "[ New Magnifier Tool ] - Designer"},
      {true, "", '7', 1, false, "  [ New Line Tool ]", "[ New Line Tool ] - Designer"},
      {true, "", '7', 4, true, "  [ *New Shape Tool ]", "[ *New Shape Tool ] - Designer"},
      {true, "", '7', 5, false, "  [ New Text Tool ]", "[ New Text Tool ] - Designer"},
      {true, "", '7', 9, false, "  [ New Tool ]", "[ New Tool ] - Designer"},
      {true, "", '8', 0, true, "  [ *New Tool ]", "[ *New Tool ] - Designer"},
      {true, "/t/a b.VectorLineTool", '7', 1, false, "  [ /t/a b.VectorLineTool ]", "[ /t/a b.VectorLineTool ] - Designer"},
      {true, "/t/a b.VectorLineTool", '7', 1, true, "  [ */t/a b.VectorLineTool ]", "[ */t/a b.VectorLineTool ] - Designer"},
  };
  for (const rCase& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(document_tab_caption(c.document, c.file, c.kind, c.subtype, c.modified), c.caption);
    // The title drops the two leading blanks of the tab's caption and appends the program's name;
    // without a document it is that name alone.
    EXPECT_EQ(document_window_title(c.document, c.file, c.kind, c.subtype, c.modified, "Designer"), c.title);
  }
}

// "Shape or Clipart Tool" is the shape tool's row: its tab says "Shape Tool".
TEST(DesignerKinds, TheTypeToolMenuChoosesTheTableRows) {
  // These run parallel to cnTypeToolChoices and are read by the same index, so a choice added to
  // the menu needs its caption here at the same position.
  const char* tabs[] = {"  [ New Line Tool ]", "  [ New Ellipse Tool ]", "  [ New Rectangle Tool ]",
                        "  [ New Shape Tool ]", "  [ New Text Tool ]"};
  for (size_t i = 0; i < std::size(cnTypeToolChoices); ++i) {
    const rTypeToolChoice& choice = cnTypeToolChoices[i];
    SCOPED_TRACE(choice.caption);
    // A choice's position fixes its subtype: the first is 1 (line) and the fifth is 5 (text).
    // Reordering the menu breaks this.
    EXPECT_EQ(choice.subtype, i + 1);
    EXPECT_NE(tool_kind_find('7', choice.subtype), nullptr);
    EXPECT_EQ(document_tab_caption(true, "", '7', choice.subtype, false), tabs[i]);
  }
  EXPECT_STREQ(cnTypeToolChoices[3].caption, "Shape or Clipart Tool");
}

}  // namespace
