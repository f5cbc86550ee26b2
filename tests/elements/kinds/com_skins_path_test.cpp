// The path element: its text form, the path text reader, the outlines it builds (once,
// transformed by its matrix), its drawing, and the designer's editing support.
#include "elements/kinds/com_skins_path.h"

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/kinds/com_skins_matrix.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_codes.h"
#include "framework/render/context/zef_renderer.h"
#include "framework/render/context/zef_surface.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/render/geometry/zef_vertex_source.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_image.h"
#include "tests/support/zef_test_render.h"

namespace {

using zef_test::body;
using zef_test::read_tree;
using zef_test::TestRoot;
using zef_test::text_of;
using zef_test::TreeRead;

// The commands of a path as "M x,y L x,y A rx,ry,large,sweep x,y Q ... C ... Z"; a value
// not there as "-", an unset value as "?", an expression as its text.
std::string commands(const rObjPath& path) {
  // An entry's optional values are held by pointer, so null means the command was read without
  // that value. A value that exists but was never set has kind VALUE_NONE and gives "?", whatever
  // AsText wrote for it.
  auto value = [](const rAValue* v) -> std::string {
    if (!v) return "-";
    std::string text;
    v->AsText(text);
    return v->kind == VALUE_NONE ? "?" : text;
  };
  std::string out;
  for (const rPathEntry* e = path.FirstEntry(); e; e = e->Next()) {
    // The blank goes before each command but the first, so the text has no blank at its end and a
    // path without commands gives an empty text.
    if (!out.empty()) out += ' ';
    // x and y are members of the entry itself and so are never "-". An arc read without an end
    // point shows "?,?" here while its absent ry shows "-". The text is built for a close as well,
    // which then leaves it out.
    const std::string end = value(&e->x) + "," + value(&e->y);
    switch (e->type) {
      case PATH_MOVETO: out += "M " + end; break;
      case PATH_LINETO: out += "L " + end; break;
      case PATH_ARCTO:
        out += "A " + value(e->rx.get()) + "," + value(e->ry.get()) + "," + std::to_string(e->large) + "," +
               std::to_string(e->sweep) + " " + end;
        break;
      case PATH_QUADTO: out += "Q " + value(e->cx.get()) + "," + value(e->cy.get()) + " " + end; break;
      case PATH_CUBICTO:
        // A cubic curve keeps its second control point in rx and ry, the fields an arc uses for
        // its radii. Thus cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=6 comes out as "C 1,2 3,4 5,6".
        out += "C " + value(e->cx.get()) + "," + value(e->cy.get()) + " " + value(e->rx.get()) + "," +
               value(e->ry.get()) + " " + end;
        break;
      case PATH_CLOSE: out += "Z"; break;
    }
  }
  return out;
}

// ---- the path text reader ----

TEST(PathText, ReadsCommandLinesIntoThePath) {
  // An error tag does not mean an empty path: an arc with large=1 reports PE64, yet stays in the
  // path with rx 5 and both flags 0. Other faults pass without a tag: a moveto without values or a
  // close with one adds no command, internal=1 leaves the path not internal, and a cubicto ignores
  // cx=9 because its own key is cx1. A body cut off before its close keeps the commands read so
  // far.
  struct Row {
    const char* name;
    std::string document;
    const char* tag;
    const char* commands;
    bool internal;
  } rows[] = {
      {"the example", "~[draw_path <internal=yes>]~{moveto <x=0;y=0>}~{lineto <x=\"scdx\";y=0>}~{close}~]", "",
       "M 0,0 L scdx,0 Z", true},
      {"lines that are no command", "~[draw_path]~{close <x=1>}~{moveto}~{lineto@a <x=1;y=1>}~<penoff>~]", "", "",
       false},
      {"an arc with its x radius only", "~[draw_path]~{arcto <rx=5>}~]", "", "A 5,-,0,0 ?,?", false},
      {"an arc", "~[draw_path]~{arcto <rx=5;ry=\"scdx/70\";large=yes;sweep=on;x=1;y=2>}~]", "",
       "A 5,scdx / 70,1,1 1,2", false},
      {"large as a number", "~[draw_path]~{arcto <rx=5;large=1>}~]", "PE64", "A 5,-,0,0 ?,?", false},
      {"sweep as a list", "~[draw_path]~{arcto <sweep=[1]>}~]", "PE64", "A -,-,0,0 ?,?", false},
      {"curves", "~[draw_path]~{quadto <cx=1;cy=2;x=3;y=4>}~{cubicto <cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=6;cx=9>}~]",
       "", "Q 1,2 3,4 C 1,2 3,4 5,6", false},
      {"a transform named later", "~[draw_path <transform=\"m\">]~]~[matrix <name=m>]~]", "PE64", "", false},
      {"a transform that is no text", "~[draw_path <transform=5>]~]", "PE64", "", false},
      {"without its close", "~[draw_path]~{moveto <x=1;y=2>}~{lineto <x=3;y=4>}", "", "M 1,2 L 3,4", false},
      {"internal as a number", "~[draw_path <internal=1>]~{moveto <x=1;y=2>}~]", "", "M 1,2", false},
  };
  for (const Row& row : rows) {
    // Each row gets its own root and list, so a matrix named in one row cannot be found by the
    // path of another.
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const TreeRead read = read_tree(root, list, body(row.document));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    // At least one and not exactly one, because a row may hold a matrix after its path. It is an
    // ASSERT since the first entry is used next, and a failing ASSERT ends the whole test, not
    // just the row.
    ASSERT_GE(list.Count(), 1) << row.name;
    const rObjPath* path = path_of_entry(list.FirstEntry());
    ASSERT_NE(path, nullptr) << row.name;
    EXPECT_EQ(commands(*path), row.commands) << row.name;
    EXPECT_EQ(path->internal, row.internal) << row.name;
  }
}

TEST(PathText, ATransformNamesAMatrixReadBeforeIt) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  const TreeRead read = read_tree(
      root, list, body("~[matrix <name=m>]~{translate <x=0;y=10>}~]~[draw_path <transform=\"M \";angle=30>]~]"));
  EXPECT_EQ(read.code, 0);
  // EntryAt counts from 1: the matrix is entry 1 and the path entry 2.
  const rObjPath* path = path_of_entry(list.EntryAt(2));
  ASSERT_NE(path->Transform(), nullptr);
  // The transform refers to the list's own matrix entry and not to a copy. "M " finds the matrix
  // named m, so letter case and a blank at the end do not matter in the lookup.
  EXPECT_EQ(path->Transform()->entry, list.FirstEntry());
  // The name written is "m" and not "M " as the document had it. internal=no is written although
  // the document left it out, and angle is kept even though the matrix is what transforms the
  // path.
  EXPECT_EQ(text_of(*list.EntryAt(2)), "~[draw_path <entry;internal=no;transform=\"m\";angle=30>]\r\n~]\r\n");
}

// ---- the text form ----

TEST(PathElement, WritesOneLinePerCommand) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_PATH);
  auto* path = new rObjPath;
  entry->value.element = path;
  // The setters name no entry: they work on the command added last. So each command must be added
  // before its values are set, and the values must be set before the next AddEntry.
  path->AddEntry(PATH_MOVETO);
  path->SetXNumber(&root, 10);
  path->SetYNumber(&root, 20);
  path->AddEntry(PATH_LINETO);
  path->SetXNumber(&root, 100);
  path->SetYNumber(&root, 20);
  path->AddEntry(PATH_CLOSE);
  EXPECT_EQ(text_of(*entry),
            "~[draw_path <entry;internal=no>]\r\n  ~{moveto <x=10;y=20>}\r\n  ~{lineto <x=100;y=20>}\r\n"
            "  ~{close}\r\n~]\r\n");

  // Optional values that are absent are left out, so a quadto without cx begins with cy. An arc's
  // large and sweep are written even when not given, as "no". Expressions come back in their
  // normal form, with scdy/2 written as "scdy / 2".
  struct Row {
    const char* name;
    std::string document;
    const char* line;  // the second line written
  } rows[] = {
      {"an arc without rx", "~{arcto <ry=5;x=1;y=2>}", "  ~{arcto <ry=5;large=no;sweep=no;x=1;y=2>}\r\n"},
      {"an arc", "~{arcto <rx=\"scdx\";ry=5;large=yes;sweep=yes>}", "  ~{arcto <rx=\"scdx\";ry=5;large=yes;sweep=yes>}\r\n"},
      {"a quadratic curve", "~{quadto <cy=2;x=3>}", "  ~{quadto <cy=2;x=3>}\r\n"},
      {"a cubic curve", "~{cubicto <cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=6>}",
       "  ~{cubicto <cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=6>}\r\n"},
      {"a move without y", "~{moveto <x=\"scdy/2\">}", "  ~{moveto <x=\"scdy / 2\">}\r\n"},
  };
  for (const Row& row : rows) {
    cDrawEntries read_list(nullptr, '5', ROLE_NONE);
    // The name p is there so that the header line is the same for each row, which leaves the
    // second line as the only part that differs.
    ASSERT_EQ(read_tree(root, read_list, body("~[draw_path <name=\"p\">]" + row.document + "~]")).code, 0)
        << row.name;
    const std::string text = text_of(*read_list.FirstEntry());
    EXPECT_EQ(text, std::string("~[draw_path <entry;name=\"p\";internal=no>]\r\n") + row.line + "~]\r\n")
        << row.name;
    // What is written reads back to the same text, also for a command written without its
    // first value (a list beginning with ";" would read back empty).
    cDrawEntries again(nullptr, '5', ROLE_NONE);
    // This text has the word "entry" in its header, which the row's own document did not have, so
    // the reader must accept it as well.
    ASSERT_EQ(read_tree(root, again, body(text)).code, 0) << row.name;
    EXPECT_EQ(text_of(*again.FirstEntry()), text) << row.name;
  }
}

// ---- drawing ----

// A white canvas with a black pen 2 wide and no fill.
struct rPathCanvas : zef_test::rCanvas {
  rPathCanvas() : rCanvas(120, 60) {
    rs.SetLineWidth(2);
    rs.StoreLineColor(0xFF000000u);
    rs.NoFill();
  }
};

// A list holding what the document reads, with the root to read it against.
struct rDocument {
  explicit rDocument(const std::string& entries) : list(nullptr, '5', ROLE_NONE) {
    read = read_tree(root, list, body(entries));
  }
  // Gives the first path in the list, passing over matrices that stand before it, or null when
  // there is none. The tests use the result without checking it, so their documents must contain a
  // path.
  rObjPath* Path() {
    for (rDrawEntry* entry = list.FirstEntry(); entry; entry = entry->Next())
      if (rObjPath* path = path_of_entry(entry)) return path;
    return nullptr;
  }
  // The order of these members matters: they are destroyed from the last to the first, so the list
  // goes while the root it was read against still exists.
  TestRoot root;
  cDrawEntries list;
  TreeRead read;
};

// The whole outline lies on y=20 from x=10 to x=100, because the close only runs back over the
// same line. A matrix that moves it down by 10 therefore moves the ink from (55, 20) to (55, 30).
constexpr const char* cnExample = "~{moveto <x=10;y=20>}~{lineto <x=100;y=20>}~{close}";

TEST(PathDrawing, DrawsWhereItsValuesSay) {
  // The curve from (20, 40) to (100, 40) with its missing control point taken as (0, 0) passes at
  // its middle, t=0.5, through x = 0.25*20 + 0.25*100 = 30 and y = 0.25*40 + 0.25*40 = 20, hence
  // the ink at (30, 20). At x=60 it is near y=26, so the chord at (60, 40) stays clear.
  struct Row {
    const char* name;
    std::string document;
    std::vector<std::pair<int, int>> inked, clear;
  } rows[] = {
      {"the example", "~[draw_path]" + std::string(cnExample) + "~]", {{10, 20}, {55, 20}, {99, 20}},
       {{55, 30}, {5, 20}, {110, 20}}},
      {"internal", "~[draw_path <internal=yes>]" + std::string(cnExample) + "~]", {}, {{55, 20}}},
      {"moved by its matrix", "~[matrix <name=m>]~{translate <x=0;y=10>}~]~[draw_path <transform=m>]" +
                                  std::string(cnExample) + "~]",
       {{55, 30}}, {{55, 20}}},
      {"an arc without its radii is a line", "~[draw_path]~{moveto <x=10;y=20>}~{arcto <x=100;y=20>}~]",
       {{55, 20}}, {{55, 30}, {55, 10}}},
      {"a curve without its control point bends to (0, 0)",
       "~[draw_path]~{moveto <x=20;y=40>}~{quadto <x=100;y=40>}~]", {{30, 20}}, {{60, 40}}},
      {"no commands", "~[draw_path]~]", {}, {{55, 20}}},
  };
  for (const Row& row : rows) {
    rDocument document(row.document);
    ASSERT_EQ(document.read.code, 0) << row.name;
    // A new canvas for each row, as ink left by an earlier row would satisfy or spoil the probes
    // of the next.
    rPathCanvas canvas;
    document.Path()->Draw(&canvas.rs, &document.root);
    for (auto [x, y] : row.inked) EXPECT_TRUE(canvas.Inked(x, y)) << row.name << " at " << x << "," << y;
    for (auto [x, y] : row.clear) EXPECT_FALSE(canvas.Inked(x, y)) << row.name << " at " << x << "," << y;
  }
}

TEST(PathDrawing, IsBuiltOnceUntilDroppedOrRebound) {
  rDocument document("~[draw_path]~{moveto <x=10;y=20>}~{lineto <x=\"w\";y=20>}~]");
  zef_test::TestVariable* w = zef_test::add_variable(document.list, "w", &document.root, "100");
  // The expression was read before w existed; bind it now, as a copy into a list does.
  rObjPath* path = document.Path();
  path->Rebind(&document.root, &document.list);
  // The right edge of the bounds is the end of the line, so x2 shows which value of w the outline
  // was built with.
  EXPECT_EQ(path->DrawingPath()->Bounds().x2, 100);
  w->value.SetConstant(&document.root, 50);
  // Invalidate alone does not rebuild the outline. After a change to a variable the path keeps its
  // old shape, here up to 100, until DropDrawingPath or Rebind is called.
  path->Invalidate();
  EXPECT_EQ(path->DrawingPath()->Bounds().x2, 100) << "kept";
  {
    rPathCanvas canvas;
    path->Draw(&canvas.rs, &document.root);
    // Draw uses the same kept outline as DrawingPath. x=90 tells the two states apart: it is on a
    // line that ends at 100 and beyond one that ends at 50.
    EXPECT_TRUE(canvas.Inked(90, 20));
  }
  path->DropDrawingPath();
  EXPECT_EQ(path->DrawingPath()->Bounds().x2, 50) << "dropped";
  {
    rPathCanvas canvas;
    path->Draw(&canvas.rs, &document.root);
    EXPECT_FALSE(canvas.Inked(90, 20));
    EXPECT_TRUE(canvas.Inked(40, 20));
  }
  w->value.SetConstant(&document.root, 70);
  // Rebind needs no DropDrawingPath before it: it discards the kept outline too, so the next use
  // reads w as 70.
  path->Rebind(&document.root, &document.list);
  EXPECT_EQ(path->DrawingPath()->Bounds().x2, 70) << "rebound";
}

TEST(PathDrawing, ATransformNamingNoMatrixIsRefusedAndDrawsUntransformed) {
  rDocument document("~[matrix <name=m>]~{translate <x=0;y=10>}~]~[draw_path]" + std::string(cnExample) + "~]");
  // This name does exist in the list, so the refusal comes from the kind of the entry. "nothing"
  // below covers a name that is not found at all.
  rDrawEntry* circle = zef_test::add_entry(document.list, DK_CIRCLE, "circle");
  circle->value.element = new zef_test::TestElement;
  circle->has_routines = 1;
  rObjPath* path = document.Path();
  EXPECT_FALSE(path->SetTransform("circle", &document.list));
  EXPECT_EQ(path->Transform(), nullptr);
  EXPECT_FALSE(path->SetTransform("nothing", &document.list));
  EXPECT_TRUE(path->SetTransform("m", &document.list));
  // A refused name does not leave the path as it was: the transform to m set just before is
  // cleared. A caller who wants to keep the old transform must set it again after a false answer.
  EXPECT_FALSE(path->SetTransform("circle", &document.list));
  EXPECT_EQ(path->Transform(), nullptr) << "the old transform is gone too";
  rPathCanvas canvas;
  path->Draw(&canvas.rs, &document.root);
  // Ink at y=20 and none at y=30 shows that m, which would move the line down by 10, no longer has
  // an effect.
  EXPECT_TRUE(canvas.Inked(55, 20));
  EXPECT_FALSE(canvas.Inked(55, 30));
  EXPECT_TRUE(path->SetTransform("", &document.list));
}

// ---- editing support ----

TEST(PathEditing, SegmentsAndTheirStarts) {
  rDocument document(
      "~[draw_path]~{moveto <x=1;y=2>}~{lineto <x=3;y=4>}~{close}~{moveto <x=5;y=6>}~{quadto <cx=0;cy=0;x=7;y=8>}~]");
  rObjPath* path = document.Path();
  rPathEntry* e[5];
  // The array counts from 0 and EntryAt from 1, so e[2] is the close and e[3] the second moveto.
  for (int i = 0; i < 5; ++i) e[i] = path->Entries().EntryAt(i + 1);
  // The neighbours of a segment pass over a close: going back from the second moveto skips e[2]
  // and reaches the lineto, and going on from the lineto reaches the moveto. At either end of the
  // path the answer is null.
  EXPECT_EQ(path->PreviousSegment(e[3]), e[1]);
  EXPECT_EQ(path->PreviousSegment(e[0]), nullptr);
  EXPECT_EQ(path->NextSegment(e[1]), e[3]);
  EXPECT_EQ(path->NextSegment(e[4]), nullptr);
  // A segment starts where the command before it ended, so the close starts at (3, 4). A moveto
  // has no such start and gives its own point, (5, 6) for e[3] although the pen was elsewhere.
  struct Row {
    int index;
    double x, y;
  } rows[] = {{0, 1, 2}, {1, 1, 2}, {2, 3, 4}, {3, 5, 6}, {4, 5, 6}};
  for (const Row& row : rows) {
    double x = -1, y = -1;
    rPathEntry* next = nullptr;
    EXPECT_TRUE(path->SegmentStart(e[row.index], x, next, y)) << row.index;
    EXPECT_EQ(x, row.x) << row.index;
    EXPECT_EQ(y, row.y) << row.index;
    // Unlike NextSegment, the entry handed back here is simply the following one, a close
    // included: for the lineto it is e[2].
    EXPECT_EQ(next, row.index < 4 ? e[row.index + 1] : nullptr) << row.index;
  }
  rPathEntry stranger;
  double x = -1, y = -1;
  // next begins as a real entry and x as -1, so the checks below show that a failing call clears
  // them and does not leave the caller's old values in place.
  rPathEntry* next = e[0];
  EXPECT_FALSE(path->SegmentStart(&stranger, x, next, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(next, nullptr);

  // Moved by (10, 0.5): points and control points, written back as texts of numbers.
  rAffineMatrix m;
  matrix_translate(matrix_identity(m), 10, 0.5);
  // The points are changed in place and the entries stay the same objects, so the pointers in e
  // can still be used below. The control point (0, 0) becomes (10, 0.5) like any other point, and
  // the close has nothing to move.
  EXPECT_TRUE(path->TransformPoints(m, &document.root, &document.list));
  EXPECT_EQ(commands(*path), "M 11,2.5 L 13,4.5 Z M 15,6.5 Q 10,0.5 17,8.5");
  cPath appended;
  path->AppendSegment(&appended, e[2]);
  EXPECT_EQ(appended.Bounds().x2, appended.Bounds().x1) << "a close adds nothing";
  path->AppendSegment(&appended, e[1]);
  // The line now ends at 13, its x of 3 moved by 10, so AppendSegment takes the transformed
  // values.
  EXPECT_EQ(appended.Bounds().x2, 13) << "the line's end";

  rDocument closes("~[draw_path]~{close}~]");
  // With no point to move the answer is false, so false can also mean that there was nothing to
  // do.
  EXPECT_FALSE(closes.Path()->TransformPoints(m, &closes.root, &closes.list));
}

TEST(PathEditing, SwapEntriesExchangesContentsWithTheirOptionalValues) {
  rDocument document("~[draw_path]~{arcto <rx=5;ry=6;large=yes;x=1;y=2>}~{lineto <x=3;y=4>}~]");
  rObjPath* path = document.Path();
  rPathEntry* first = path->Entries().EntryAt(1);
  cPathEntries::SwapEntries(*first, *path->Entries().EntryAt(2));
  // The entries keep their places in the list and only their contents change sides. A pointer to
  // the first entry stays valid but now describes the lineto, while the arc's rx and ry have gone
  // with it to the second.
  EXPECT_EQ(path->Entries().EntryAt(1), first);
  EXPECT_EQ(commands(*path), "L 3,4 A 5,6,1,0 1,2");
}

}  // namespace

namespace {

TEST(PathEditing, RebindTransformFollowsAMatrixOfTheWantedName) {
  rDocument document("~[matrix <name=m>]~{translate <x=0;y=10>}~]~[draw_path <transform=m>]~]");
  rObjPath* path = document.Path();
  cDrawEntries copy(nullptr, '5', ROLE_NONE);
  rDrawEntry* other = zef_test::add_entry(copy, DK_MATRIX, "n");
  other->value.element = new rObjMatrix;
  // The wanted name is m, and "M " matches it by the same loose comparison that reading a
  // transform uses.
  rDrawEntry* same = zef_test::add_entry(copy, DK_MATRIX, "M ");
  same->value.element = new rObjMatrix;
  rDrawEntry* line = zef_test::add_entry(copy, DK_LINE, "m");
  line->value.element = new zef_test::TestElement;
  // Neither call may change the transform: the first offers a matrix with another name, n, and the
  // second an entry with the right name that is a line. Both name and kind must fit before the
  // path lets go of the matrix in its old list.
  entry_rebind_transform(&copy, document.list.EntryAt(2), other);
  entry_rebind_transform(&copy, document.list.EntryAt(2), line);
  EXPECT_EQ(path->Transform()->entry, document.list.FirstEntry());
  entry_rebind_transform(&copy, document.list.EntryAt(2), same);
  EXPECT_EQ(path->Transform()->entry, same);
}

}  // namespace

namespace {

TEST(PathEditing, CommandsFromAnOutline) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  // Every kind of segment, mapped by the matrix, numbers of at most 4 decimals; an end of
  // polygon that does not close gives nothing.
  cPath outline;
  outline.MoveTo(0, 0);
  outline.LineTo(10, 0);
  outline.Vertices().end_poly(0);
  outline.Curve3To(15, 5, 10, 10);
  outline.Curve4To(5, 12, 1, 12, 1.123456, 10);
  outline.ClosePolygon();
  rAffineMatrix move = affine_identity();
  matrix_translate(move, 1, 2);
  rObjPath path;
  // Traced for the cubic curve: (5, 12) moves to (6, 14), (1, 12) to (2, 14), and the end
  // (1.123456, 10) to (2.123456, 12), which is rounded to 2.1235. The matrix is applied before the
  // rounding.
  ASSERT_TRUE(path_entries_append_vertices(path.Entries(), outline, &move, &root, &list));
  EXPECT_EQ(commands(path), "M 1,2 L 11,2 Q 16,7 11,12 C 6,14 2,14 2.1235,12 Z");
  // An arc is stored as cubic curves: none comes back as an arc.
  cPath arc;
  arc.MoveTo(0, 0);
  arc.ArcTo(10, 10, 0, false, true, 20, 0);
  rObjPath curves;
  // A null matrix takes the points as they are.
  ASSERT_TRUE(path_entries_append_vertices(curves.Entries(), arc, nullptr, &root, &list));
  EXPECT_EQ(commands(curves).find('A'), std::string::npos);
  // A curve cut short, or a point that maps to no number, fails.
  cPath cut;
  cut.MoveTo(0, 0);
  // The curve is stored as two vertices, its control point and its end. Turning the last one into
  // a line leaves a control point without the end that must follow it.
  cut.Vertices().curve3(5, 5, 10, 0);
  cut.Vertices().modify_command(cut.Vertices().total_vertices() - 1, PATH_CMD_LINE_TO);
  rObjPath failed;
  EXPECT_FALSE(path_entries_append_vertices(failed.Entries(), cut, nullptr, &root, &list));
  rAffineMatrix huge = affine_identity();
  matrix_scale(huge, 1e308, 1e308);
  // One factor of 1e308 still fits a double, whose largest value is about 1.8e308, but the product
  // of two does not and becomes infinite. Even the point (0, 0) then has no usable image, since 0
  // times infinity is not a number.
  matrix_scale(huge, 1e308, 1e308);
  EXPECT_FALSE(path_entries_append_vertices(failed.Entries(), outline, &huge, &root, &list));
}

}  // namespace
