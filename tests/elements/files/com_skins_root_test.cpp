// The tool roots: defaults, the document they write and read, list and library slots,
// their properties and their drawing.
#include "elements/files/com_skins_root.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>
#include <thread>

#include "elements/kinds/com_skins_merge.h"
#include "framework/core/zef_base_flow.h"
#include "framework/render/geometry/zef_path_group.h"
#include "tests/elements/zef_test_canvas.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::add_counting;
using zef_test::Canvas;
using zef_test::CountingElement;

// Reads the root from a memory flow over the text's bytes. The flow lives only for this call, so
// everything taken from it must be read before the return. False means either that the flow did
// not open or that the root refused the text.
bool load(rSkinObject& root, const std::string& text) {
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  return flow.Open() && root.LoadFromFlow(&flow);
}

// Wraps a body as a section the roots can load: a closing mark for whatever stood before, the head
// between backslashes, the body, then the end mark. The head, such as tool@text, decides which
// root accepts it.
std::string section(const std::string& head, const std::string& body) {
  return "~}\r\n~\\" + head + "\\\r\n" + body + "\r\n~\\\\\r\n";
}

// Gives only the body as the root writes it, each line indented by two blanks. It has no section
// head, so it must go through section() before load() can read it back. With write_all, unselected
// lists and hidden entries are written too.
std::string body_text(rSkinObject& root, bool write_all = false) {
  return zef_test::write_text([&](cWriteFlow& flow) { root.Write(flow, "  ", write_all); });
}

TEST(ToolRoots, NewRootsHaveTheirDefaults) {
  rSkinToolText text;
  EXPECT_EQ(text.Width(), 250);
  EXPECT_EQ(text.Height(), 350);
  EXPECT_TRUE(text.Property(18));
  EXPECT_TRUE(text.Property(19));
  EXPECT_FALSE(text.Property(20));
  // A new root has a slot but no list in it: ListCount counts the slot, so it is 1 while FirstList
  // is still null. NewLists or a load fills it.
  EXPECT_EQ(text.FirstList(), nullptr);
  EXPECT_EQ(text.ListCount(), 1);

  rSkinToolMagnifier magnifier;
  EXPECT_EQ(magnifier.Width(), 350);
  EXPECT_FALSE(magnifier.Property(18));
  EXPECT_TRUE(magnifier.Property(19));

  rSkinToolShape shape(TYPE_TOOL_RECTANGLE);
  EXPECT_EQ(shape.Height(), 350);
  EXPECT_EQ(shape.TypeWord(), "tool");
  EXPECT_EQ(shape.NameWord(), "type");
  // NewInstance has to hand on the subtype, which the class alone does not tell.
  EXPECT_EQ(dynamic_cast<rSkinToolShape*>(shape.NewInstance().get())->subtype, TYPE_TOOL_RECTANGLE);
}

TEST(ToolRoots, ANewTextToolWritesItsHeaderAndAnEmptyGroup) {
  rSkinToolText tool;
  ASSERT_TRUE(tool.NewLists());
  // The whole text is compared, so the order of the lines, the CRLF ends and the four decimals of
  // the sizes are all part of the format. The list exists but is empty, and its group is still
  // written.
  EXPECT_EQ(body_text(tool),
            "  ~<minver = 1 > 2010 (R1)\r\n"
            "  ~<scdx = 250.0000 >\r\n"
            "  ~<scdy = 350.0000 >\r\n"
            "  ~{initialize}\r\n"
            "  ~<IsElements = no>\r\n"
            "  ~[tooltext<group>]\r\n"
            "  ~]\r\n");
  // An unselected list is left out of the normal text and comes back only with write_all.
  tool.List()->selected = 0;
  EXPECT_EQ(body_text(tool).find("~[tooltext"), std::string::npos);
  EXPECT_NE(body_text(tool, true).find("~[tooltext<group>]"), std::string::npos);
}

TEST(ToolRoots, ReadingASection) {
  const std::string list = "  ~[tooltext<group>]~{draw_line <entry;x1=0;y1=0;x2=10;y2=10>}~]";
  struct Row {
    const char* name;
    std::string text;
    bool answer;
    double width;
    int entries;  // -1: no list
  };
  // A false answer does not mean that nothing was read. Without initialize, the width of 120 and
  // the one entry are still taken; a quoted scdx leaves the default 250 and reading goes on; the
  // faulty draw_line still leaves one entry in the list. Only the section of another tool is
  // passed over whole: the width stays 250 and no list is made.
  const Row rows[] = {
      {"complete", section("tool@text", "~<scdx = 120 >~<scdy = 80.5 >~{initialize}~<IsElements = yes>" + list),
       true, 120, 1},
      {"keys in any case", section("TOOL@Text", "~<SCDX = 120 >~<scdy = 80 >~{Initialize}" + list), true, 120, 1},
      {"no initialize", section("tool@text", "~<scdx = 120 >~<scdy = 80 >" + list), false, 120, 1},
      {"a text scdx", section("tool@text", "~<scdx = \"wide\" >~<scdy = 80 >~{initialize}" + list), false, 250, 1},
      {"no scdy", section("tool@text", "~<scdx = 120 >~{initialize}"), false, 120, 0},
      {"a magnifier section", section("tool@magnifier", "~<scdx = 120 >~<scdy = 80 >~{initialize}" + list), false,
       250, -1},
      {"a faulty element", section("tool@text", "~<scdx = 1 >~<scdy = 1 >~{initialize}~[tooltext<group>]"
                                                "~{draw_line <entry;x1=0>}~]"),
       false, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh root for each row, so that a width or list left by the row before cannot satisfy the
    // checks.
    rSkinToolText tool;
    EXPECT_EQ(load(tool, row.text), row.answer);
    EXPECT_EQ(tool.Width(), row.width);
    if (row.entries < 0) {
      EXPECT_EQ(tool.List(), nullptr);
      // A section with another head is not an error in the document, so the load answers false
      // with the code still 0.
      EXPECT_EQ(tool.LastErrorCode(), 0);
    } else {
      ASSERT_NE(tool.List(), nullptr);
      EXPECT_EQ(tool.List()->Count(), row.entries);
      if (!row.answer) {
        // The four rows that fail inside their own section share this one code, whether a key is
        // missing, has the wrong kind of value or an element is faulty.
        EXPECT_EQ(tool.LastErrorCode(), 294);
      }
    }
  }
  // Loads the complete row again for two values the table has no column for: the fractional height
  // and the flag set by IsElements = yes.
  rSkinToolText tool;
  ASSERT_TRUE(load(tool, rows[0].text));
  EXPECT_EQ(tool.Height(), 80.5);
  EXPECT_EQ(tool.is_elements, 1);
}

TEST(ToolRoots, WrittenAndReadBackTheSame) {
  const std::string text =
      section("tool@type", "~<scdx = 300 >~<scdy = 200 >~{initialize}~[tooltype<group>]"
                           "~{draw_circle <entry;type=SHAPE;x=50;y=50;r=20>}~[foreach<group;type=SKIPSECTION>]"
                           "~<fillcolor=[1,2,3,4]>~]~]");
  rSkinToolShape first(TYPE_TOOL_ELLIPSE);
  ASSERT_TRUE(load(first, text));
  // The comparison is between two written texts and not with the input, because the writer adds
  // its own lines, such as minver, and formats the numbers its own way.
  const std::string written = body_text(first);
  rSkinToolShape second(TYPE_TOOL_ELLIPSE);
  ASSERT_TRUE(load(second, section("tool@type", written)));
  EXPECT_EQ(body_text(second), written);
}

TEST(ToolRoots, HiddenEntriesStayHiddenWhenTheWholeTreeIsWrittenAndReadBack) {
  const std::string text =
      section("tool@type", "~<scdx = 300 >~<scdy = 200 >~{initialize}~[tooltype<group>]"
                           "~{draw_circle <entry;name=a;type=SHAPE;x=50;y=50;r=20>}"
                           "~{draw_circle <entry;name=b;x=10;y=10;r=5>}"
                           "~[foreach<group;type=SKIPSECTION;name=g>]~<fillcolor=[1,2,3,4]>~]~]");
  rSkinToolShape first(TYPE_TOOL_ELLIPSE);
  ASSERT_TRUE(load(first, text));
  rDrawEntry* circle = first.List()->FirstEntry();
  ASSERT_NE(circle, nullptr);
  circle->show = 0;
  // The entries stand in document order: circle a, circle b, group g. Two steps from the first
  // therefore reach the group, and the check of its kind below confirms it.
  rDrawEntry* group = circle->Next() ? circle->Next()->Next() : nullptr;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->kind, DK_GROUP);
  group->show = 0;

  rSkinToolShape second(TYPE_TOOL_ELLIPSE);
  // The text must be written with write_all, since the normal text would lack both hidden entries
  // and there would be nothing to read back.
  ASSERT_TRUE(load(second, section("tool@type", body_text(first, true))));
  std::vector<int> shown;
  // Walks only the top level of the list; the fillcolor inside the group is not visited, so three
  // flags are expected.
  for (const rDrawEntry* entry = second.List()->FirstEntry(); entry; entry = entry->Next()) shown.push_back(entry->show);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 0})) << "the hidden element, the shown one, the hidden group";
  EXPECT_EQ(body_text(second, true), body_text(first, true));
  // Written for drawing, hidden entries are left out as before, and nothing else changes.
  EXPECT_EQ(body_text(first).find(";show="), std::string::npos);
}

TEST(ToolRoots, ACloneHasTheSameDocumentAndShowFlags) {
  rSkinToolText tool;
  ASSERT_TRUE(load(tool, section("tool@text", "~<scdx = 120 >~<scdy = 80 >~{initialize}~[tooltext<group>]"
                                              "~{draw_line <entry;name=a;x1=0;y1=0;x2=10;y2=10>}~]")));
  // Clearing this flag turns Property(18) from its default true to false, so the check on the copy
  // shows that the flag was carried over and not set up anew.
  tool.show_numbering = 0;
  tool.List()->FirstEntry()->show = 0;
  std::string error;
  std::unique_ptr<rSkinObject> copy = tool.Clone(error);
  ASSERT_NE(copy, nullptr) << error;
  auto* text = dynamic_cast<rSkinToolText*>(copy.get());
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->Property(18));
  EXPECT_TRUE(text->Property(19));
  EXPECT_EQ(text->Width(), 120);
  // Compared with write_all, because the only entry is hidden and would be missing from the normal
  // text of both roots.
  EXPECT_EQ(body_text(*text, true), body_text(tool, true));

  // The shape tool's subtype is not part of the class, so a clone could have the right type and
  // still be the wrong tool. An empty list is enough to clone.
  rSkinToolShape shape(TYPE_TOOL_TEXT);
  shape.NewLists();
  std::unique_ptr<rSkinObject> shape_copy = shape.Clone(error);
  ASSERT_NE(dynamic_cast<rSkinToolShape*>(shape_copy.get()), nullptr);
  EXPECT_EQ(dynamic_cast<rSkinToolShape*>(shape_copy.get())->subtype, TYPE_TOOL_TEXT);
}

TEST(ToolRoots, ListSlotsAnswerOnlyTheirOwnId) {
  rSkinToolMagnifier tool;
  tool.NewLists();
  cDrawEntries* list = tool.List();
  EXPECT_EQ(tool.FirstList(), list);
  // FirstList also moves the root's cursor: it leaves the id of the list it found here. NextList
  // then finds no second slot and sets current_list to null, so these checks depend on the order
  // of the calls.
  EXPECT_EQ(tool.current_list_id, '6');
  EXPECT_EQ(tool.NextList(), nullptr);
  EXPECT_EQ(tool.current_list, nullptr);
  EXPECT_EQ(tool.ListById('6'), list);
  EXPECT_EQ(tool.ListById('5'), nullptr);
  // Indexes count from 1, so 2 is already past the single slot.
  EXPECT_EQ(tool.ListByIndex(1), list);
  EXPECT_EQ(tool.ListByIndex(2), nullptr);
  EXPECT_EQ(tool.BranchCaptions('6').add_hint, " Add to the end of Magnifier Tool Branch ");
  EXPECT_EQ(tool.BranchCaptions('5').caption, "");

  // Two replacements are refused: a null list, and a list offered for an id that is not this
  // root's. After the refusal for '5' the new list still belongs to the caller, which is why the
  // same pointer can be offered again for '6'.
  EXPECT_FALSE(tool.ReplaceList('6', nullptr));
  auto* other = new cDrawEntries(nullptr, '6', ROLE_NONE);
  EXPECT_FALSE(tool.ReplaceList('5', other));
  EXPECT_TRUE(tool.ReplaceList('6', other));
  EXPECT_EQ(tool.List(), other);

  // NewList leaves the former list to whoever it was handed to.
  std::unique_ptr<cDrawEntries> handed(tool.List());
  // A foreign id makes no list; only '6' does.
  EXPECT_FALSE(tool.NewList('7'));
  EXPECT_TRUE(tool.NewList('6'));
  // The former list is still alive in handed, so its address cannot have been used again and
  // different pointers prove a new list.
  EXPECT_NE(tool.List(), handed.get());
  EXPECT_EQ(tool.List()->Count(), 0);
}

TEST(ToolRoots, EachRootHasOneLibraryType) {
  struct Row {
    std::unique_ptr<rSkinSingleRoot> root;
    uint8_t id;
    const char* caption;
    const char* extension;
    const char* header;
    const char* branch;
  };
  // Both shape tools share the id, captions and header of one library type, while the branch name
  // follows the subtype. TYPE_TOOL_LINE has a name of its own; the subtype 9 gets the general Type
  // Tool Branch.
  Row rows[] = {
      {std::make_unique<rSkinToolText>(), '5', "Callout Tools", ".VectorLib-ToolCallout",
       "~{ZodiZero <format=\"VectorLib\";type=\"Callout Tools\";version=1.0>}", "Callout Tool Branch"},
      {std::make_unique<rSkinToolMagnifier>(), '6', "Magnifier Tools", ".VectorLib-ToolMagnifier",
       "~{ZodiZero <format=\"VectorLib\";type=\"Magnifier Tools\";version=1.0>}", "Magnifier Tool Branch"},
      {std::make_unique<rSkinToolShape>(TYPE_TOOL_LINE), '7', "Type Tools", ".VectorLib-ToolType",
       "~{ZodiZero <format=\"VectorLib\";type=\"Type Tools\";version=1.0>}", "Line Tool Branch"},
      {std::make_unique<rSkinToolShape>(9), '7', "Type Tools", ".VectorLib-ToolType",
       "~{ZodiZero <format=\"VectorLib\";type=\"Type Tools\";version=1.0>}", "Type Tool Branch"},
  };
  // Taken by reference because a row owns its root through a unique_ptr and cannot be copied.
  for (Row& row : rows) {
    SCOPED_TRACE(row.caption);
    rLibraryType type;
    EXPECT_EQ(row.root->LibraryTypeCount(), 1);
    EXPECT_EQ(row.root->FirstLibraryType(type), row.id);
    EXPECT_EQ(type.caption, row.caption);
    EXPECT_EQ(type.extension, row.extension);
    EXPECT_EQ(type.header, row.header);
    // With one library type, both the step to the next and the direct request for index 2 answer
    // 0. After them the caption is empty, so a caller must not expect the earlier type to survive
    // a failed request.
    EXPECT_EQ(row.root->NextLibraryType(type), 0);
    EXPECT_EQ(row.root->LibraryType(2, type), 0);
    EXPECT_EQ(type.caption, "");
    EXPECT_EQ(row.root->BranchCaptions(row.id).branch, row.branch);
  }
}

TEST(ToolRoots, TheEllipseToolAnswersProperty20) {
  struct Row {
    const char* body;
    bool property;
  };
  // Only the first row, a plain circle with ellipse=no, makes the property true. An ellipse, a
  // circle of type SHAPE and an empty group each make it false.
  const Row rows[] = {
      {"~{draw_circle <entry;x=1;y=1;r=1;ellipse=no>}", true},
      {"~{draw_circle <entry;x=1;y=1;r=1;ellipse=yes;rh=2>}", false},
      {"~{draw_circle <entry;type=SHAPE;x=1;y=1;r=1>}", false},
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    rSkinToolShape tool(TYPE_TOOL_ELLIPSE);
    ASSERT_TRUE(load(tool, section("tool@type", std::string("~<scdx = 9 >~<scdy = 9 >~{initialize}~[tooltype<group>]") +
                                                    row.body + "~]")));
    EXPECT_EQ(tool.Property(20), row.property);
    // The same bodies under the line subtype answer false throughout, even the first row, so the
    // entry alone does not decide the property.
    rSkinToolShape line(TYPE_TOOL_LINE);
    ASSERT_TRUE(load(line, section("tool@type", std::string("~<scdx = 9 >~<scdy = 9 >~{initialize}~[tooltype<group>]") +
                                                    row.body + "~]")));
    EXPECT_FALSE(line.Property(20));
  }
}

TEST(ToolRoots, TheShapeToolAnswersProperty20WithItsShapeBoxOnPath) {
  // The object element is not in the model yet: a stand-in gives its box.
  struct Box : rElementRoutines {
    // Fills in only onpath and reports success; the property is tested through this one value.
    bool ObjectArea(rObjectArea& area) override {
      area.onpath = onpath;
      return true;
    }
    uint8_t onpath = 0;
  };
  // Of the four combinations only onpath 1 with TYPE_TOOL_SHAPE may answer true. The rectangle
  // tool has the same box and still answers false.
  for (const uint8_t onpath : {0, 1}) {
    for (const uint8_t subtype : {TYPE_TOOL_SHAPE, TYPE_TOOL_RECTANGLE}) {
      rSkinToolShape tool(subtype);
      EXPECT_FALSE(tool.Property(20));  // no list
      tool.NewLists();
      // The box entry sits inside a SKIPSECTION group and not at the top of the list, so the
      // property has to be found by searching into groups.
      cDrawEntries* group = zef_test::add_group(*tool.List(), ROLE_SKIPSECTION);
      rDrawEntry* entry = zef_test::add_entry(*group, DK_OBJECT, "", ROLE_SHAPEBOX);
      auto* box = new Box;
      box->onpath = onpath;
      entry->value.element = box;
      // Set together with value.element, as for the other elements put in by hand here; the entry
      // is built without the reader, which would otherwise do this.
      entry->has_routines = 1;
      EXPECT_EQ(tool.Property(20), onpath == 1 && subtype == TYPE_TOOL_SHAPE);
    }
  }
}

TEST(ToolRoots, TheTextToolMergesItsPartsOnceAndDrawsTheListOnce) {
  for (const bool with_parts : {false, true}) {
    SCOPED_TRACE(with_parts);
    Canvas canvas;
    rSkinToolText tool;
    tool.NewLists();
    cDrawEntries& list = *tool.List();
    rDrawEntry* entry = zef_test::add_entry(list, DK_SHAPE_MERGE);
    auto* merge = new rObjShapeMerge(MERGE_TEXTTOOL, &list);
    // Names the role of the group added below as a part to merge. Without it the merge has no
    // parts and GroupIfAny stays null.
    if (with_parts) merge->parts = role_bit(ROLE_TEXTSHAPE);
    entry->value.element = merge;
    entry->has_routines = 1;
    CountingElement* plain = add_counting(list, DK_LINE);
    cDrawEntries* group = zef_test::add_group(list, ROLE_TEXTSHAPE);
    CountingElement* part = add_counting(*group, DK_LINE, ROLE_SHAPE);
    tool.PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, false, 0);
    tool.Draw(false, false);
    EXPECT_EQ(plain->draws, 1);
    // The part is drawn once in the pass whether or not it is merged: it must be neither lost nor
    // drawn by both the merge and the list.
    EXPECT_EQ(part->draws, 1);
    EXPECT_EQ(merge->GroupIfAny() != nullptr, with_parts);
    tool.Draw(false, false);
    // The second pass adds exactly one more drawing, with or without parts.
    EXPECT_EQ(part->draws, 2);
  }
}

TEST(ToolRoots, TheMergedOutlineIsRecordedOnceUntilItsCachesAreDropped) {
  Canvas canvas;
  rSkinToolText tool;
  const std::string text = section(
      "tool@text",
      "~<scdx = 64 >~<scdy = 64 >~{initialize}~[tooltext<group>]"
      "~{shapemerge <kind=TEXTTOOL;parts=[TEXTSHAPE]>}"
      "~[foreach<group;type=TEXTSHAPE>]~{draw_rectangle <entry;type=SHAPE;x=4;y=4;dx=20;dy=20>}"
      "~{draw_rectangle <entry;type=SHAPE;x=14;y=4;dx=20;dy=20>}~]~]");
  ASSERT_TRUE(load(tool, text));
  auto* merge = dynamic_cast<rObjShapeMerge*>(tool.List()->FirstEntry()->Element());
  ASSERT_NE(merge, nullptr);
  tool.PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, false, 0);
  for (int pass = 0; pass < 3; ++pass) tool.Draw(false, false);
  ASSERT_NE(merge->GroupIfAny(), nullptr);
  // One recorded path for each of the two rectangles. Had each of the three passes recorded again,
  // the count would have grown beyond 2.
  EXPECT_EQ(merge->GroupIfAny()->Count(), 2);
  ASSERT_NE(merge->Merged(), nullptr);
  // The union covers both squares: the merge draws where it stands with the style then.
  EXPECT_GT(canvas.Alpha(30, 10), 0);
  merge->DropCaches();
  tool.Draw(false, false);
  // After the drop the next drawing records the two parts from the start; parts added to the old
  // group would give 4.
  EXPECT_EQ(merge->GroupIfAny()->Count(), 2);
}

// The merged outline stands where its parts stand when they are drawn one by one, whatever
// origin is in force where the parts or the merge are drawn: its parts were recorded through
// those origins already.
TEST(ToolRoots, TheMergedOutlineStandsWhereItsPartsStand) {
  constexpr const char* cnOrigin = "~{origin <kind=CUSTOM;sx=100;sy=150>}";
  constexpr const char* cnShape = "~[foreach<group;type=TEXTSHAPE>]~{draw_rectangle <entry;type=SHAPE;x=4;y=4;dx=20;dy=20>}~]";
  constexpr const char* cnShapeOwnOrigin =
      "~[foreach<group;type=TEXTSHAPE>]~{origin <kind=CUSTOM;sx=30;sy=20>}"
      "~{draw_rectangle <entry;type=SHAPE;x=4;y=4;dx=20;dy=20>}~]";
  constexpr const char* cnRouter =
      "~[foreach<group;type=ROUTER>]~{object <entry;type=ROUTER;x=60;y=10;dx=60;dy=40;length=10;space=10>}~]";
  // The texts placed before and after the shapemerge element, so that a row can put the parts or
  // an origin on either side of it.
  struct rRow {
    const char* name;
    std::string before_merge, after_merge;
  } rows[] = {
      {"no origin", std::string(cnShape) + cnRouter, ""},
      {"an origin at the root, the merge last", std::string(cnOrigin) + cnShape + cnRouter, ""},
      {"an origin at the root, the merge first", cnOrigin, std::string(cnShape) + cnRouter},
      {"an origin in the shape's group", std::string(cnShapeOwnOrigin) + cnRouter, ""},
  };
  for (const rRow& row : rows) {
    // Index 0 holds the box of the parts drawn one by one, which is the reference, and index 1
    // that of the merged outline.
    std::array<int32_t, 4> boxes[2];
    for (int32_t merged = 0; merged < 2; ++merged) {
      SCOPED_TRACE(std::string(row.name) + (merged ? ", merged" : ", drawn one by one"));
      Canvas canvas(300, 300);
      rSkinToolText tool;
      // The two runs differ only in the parts list: NONE merges nothing and leaves the parts to be
      // drawn themselves. The pen is off, so the covered box comes from the fill and not from the
      // width of a line.
      const std::string text = section(
          "tool@text", "~<scdx = 300 >~<scdy = 300 >~{initialize}~[tooltext<group>]~<penoff>"
                       "~<fillcolor=[0,0,255,255]>" + row.before_merge +
                           "~{shapemerge <kind=TEXTTOOL;parts=" + (merged ? "[TEXTSHAPE,ROUTER]" : "[NONE]") +
                           ">}" + row.after_merge + "~]");
      ASSERT_TRUE(load(tool, text));
      tool.PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, false, 0);
      // Twice: the second drawing merges nothing anew and draws the kept outline.
      for (int32_t pass = 0; pass < 2; ++pass) {
        // Cleared before each pass, so the box covers this pass alone. For the merged run the box
        // of the second pass is the one kept, that is the outline drawn from the cache.
        canvas.rs.Clear(0);
        tool.Draw(false, false);
        boxes[merged] = canvas.CoveredBox();
        if (merged == 0) break;
      }
    }
    // The reference must have covered something, or two empty drawings would pass as equal.
    ASSERT_GE(boxes[0][0], 0) << row.name;
    EXPECT_EQ(boxes[1], boxes[0]) << row.name;
  }
}

TEST(ToolRoots, DrawingSkipsAnUnselectedListAndSwallowsFailures) {
  Canvas canvas;
  rSkinToolMagnifier tool;
  tool.NewLists();
  CountingElement* line = add_counting(*tool.List(), DK_LINE);
  tool.PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, true, 0);
  tool.List()->selected = 0;
  tool.Draw(true, false);
  EXPECT_EQ(line->draws, 0);
  // The second argument draws the list although it is unselected; the first is the same in both
  // calls.
  tool.Draw(true, true);
  EXPECT_EQ(line->draws, 1);

  // An element that raises ends the pass, and the lock is free again.
  struct Raising : rElementRoutines {
    void Draw(cRendererSurface*, rSkinObject*) override { throw std::runtime_error("broken"); }
  };
  rDrawEntry* entry = zef_test::add_entry(*tool.List(), DK_LINE);
  entry->value.element = new Raising;
  entry->has_routines = 1;
  CountingElement* after = add_counting(*tool.List(), DK_LINE);
  tool.Draw(true, true);
  // The entries before the raising one were drawn and those after it were not. The exception does
  // not leave Draw, or the test would end here.
  EXPECT_EQ(line->draws, 2);
  EXPECT_EQ(after->draws, 0);
  // Tried from another thread, because a lock that its holder may enter again would let this
  // thread through even if Draw had kept it. If it were still held, the join would not return.
  std::thread other([&] {
    tool.Lock();
    tool.Unlock();
  });
  other.join();
}

TEST(ToolRoots, BoundsAreADashedBlueFrame) {
  Canvas canvas;
  rSkinToolText tool;
  tool.width = 40;
  tool.height = 30;
  tool.PrepareToolDrawing(&canvas.rs, nullptr, nullptr, nullptr, 100, 200, false, 0);
  // The fill and line settings stay on the surface after the call, which is what the next checks
  // read.
  tool.DrawBounds();
  EXPECT_FALSE(canvas.rs.HasFill());
  EXPECT_FALSE(canvas.rs.IsSolidLine());
  EXPECT_EQ(canvas.rs.GetLineColor(), 0xFFFF0000u);  // alpha, blue, green, red
  EXPECT_GT(canvas.Alpha(3, 0), 0);    // inside the first dash
  EXPECT_EQ(canvas.Alpha(15, 0), 0);   // in the first gap
  // The middle of the 40 by 30 frame, far from each side.
  EXPECT_EQ(canvas.Alpha(20, 15), 0);  // not filled
}

}  // namespace
