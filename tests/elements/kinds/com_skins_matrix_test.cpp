// The transform matrix element: the matrix its operations compute, its text form, the
// designer's list operations, and the transform text reader.
#include "elements/kinds/com_skins_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "elements/model/com_skins.h"
#include "framework/core/zef_base_codes.h"
#include "tests/elements/zef_test_elements.h"

namespace {

using zef_test::read_tree;
using zef_test::TestRoot;

// A rotation uses only the angle, in degrees; the other kinds use only x and y, where NaN means
// that the value is not set at all.
struct rOp {
  uint8_t kind;
  double x, y, angle;
};

// A matrix element with constant operations; unset values stay unset.
void add_ops(rObjMatrix& matrix, TestRoot& root, std::initializer_list<rOp> ops) {
  // SetNumber takes no index and works on the operation added last, so the values of one operation
  // must be set before the next AddOp. A failed ASSERT leaves only this helper, and the calling
  // test goes on.
  for (const rOp& op : ops) {
    ASSERT_NE(matrix.AddOp(op.kind), nullptr);
    if (op.kind == MATRIX_ROTATE) {
      EXPECT_TRUE(matrix.SetNumber(PLACE_ANGLE, &root, op.angle));
    } else {
      // NaN compares unequal even to itself, so a comparison with cnUnset could not detect an
      // unset value.
      if (!std::isnan(op.x)) {
        EXPECT_TRUE(matrix.SetNumber(PLACE_X, &root, op.x));
      }
      if (!std::isnan(op.y)) {
        EXPECT_TRUE(matrix.SetNumber(PLACE_Y, &root, op.y));
      }
    }
  }
}

// The tolerance is needed because the sine and cosine of 370 and of 10 degrees may differ in their
// last bits.
void expect_near(const rAffineMatrix& a, const rAffineMatrix& b, const char* name) {
  EXPECT_NEAR(a.sx, b.sx, 1e-12) << name;
  EXPECT_NEAR(a.shy, b.shy, 1e-12) << name;
  EXPECT_NEAR(a.shx, b.shx, 1e-12) << name;
  EXPECT_NEAR(a.sy, b.sy, 1e-12) << name;
  EXPECT_NEAR(a.tx, b.tx, 1e-12) << name;
  EXPECT_NEAR(a.ty, b.ty, 1e-12) << name;
}

constexpr double cnUnset = NAN;

// Operations act on a point in list order. With the translation first, (0, 1) moves to (10, 1) and
// the turn by 90 degrees takes it to (-1, 10). With the rotation first it turns to (-1, 0) and
// then moves to (9, 0). Angles of rotation are in degrees but skews are in radians, so a skew of
// 0.5 shifts (0, 1) by tan(0.5) along x.
TEST(MatrixElement, ComputesTheOperationsInOrder) {
  struct Row {
    const char* name;
    std::initializer_list<rOp> ops;
    double x0, y0;  // where (0, 0) lands
    double x1, y1;  // where (0, 1) lands
  } rows[] = {
      {"empty", {}, 0, 0, 0, 1},
      {"translate then rotate 90", {{MATRIX_TRANSLATE, 10, 0, 0}, {MATRIX_ROTATE, 0, 0, 90}}, 0, 10, -1, 10},
      {"rotate 90 then translate", {{MATRIX_ROTATE, 0, 0, 90}, {MATRIX_TRANSLATE, 10, 0, 0}}, 10, 0, 9, 0},
      {"skew x 0.5 in radians", {{MATRIX_SKEW, 0.5, 0, 0}}, 0, 0, std::tan(0.5), 1},
      {"scale", {{MATRIX_SCALE, 2, 3, 0}}, 0, 0, 0, 3},
      {"a kind 0 item is skipped", {{MATRIX_NONE, 5, 5, 5}, {MATRIX_TRANSLATE, 1, 2, 0}}, 1, 2, 1, 3},
  };
  for (const Row& row : rows) {
    TestRoot root;
    rObjMatrix matrix;
    add_ops(matrix, root, row.ops);
    rAffineMatrix m;
    matrix.Compute(m);
    double x = 0, y = 0;
    matrix_transform_point(m, x, y);
    EXPECT_NEAR(x, row.x0, 1e-9) << row.name;
    EXPECT_NEAR(y, row.y0, 1e-9) << row.name;
    // The transform overwrites x and y in place, so the second point has to be set afresh.
    x = 0, y = 1;
    matrix_transform_point(m, x, y);
    EXPECT_NEAR(x, row.x1, 1e-9) << row.name;
    EXPECT_NEAR(y, row.y1, 1e-9) << row.name;
  }
  // A turn of 370 degrees is one of 10.
  TestRoot root;
  rObjMatrix a, b;
  add_ops(a, root, {{MATRIX_ROTATE, 0, 0, 370}});
  add_ops(b, root, {{MATRIX_ROTATE, 0, 0, 10}});
  rAffineMatrix ma, mb, identity;
  a.Compute(ma);
  b.Compute(mb);
  expect_near(ma, mb, "370 degrees");
  rObjMatrix empty;
  // The matrix still holds the 10 degree turn from above, so this shows that an element without
  // operations writes the identity and does not leave its output as it was.
  empty.Compute(ma);
  expect_near(ma, matrix_identity(identity), "empty");
}

// An unset value is left out of the line, while a value set to 0 is written, as in "x=10;y=0". An
// operation of kind 0 writes no line even though its x and y are set, and an empty entry name
// leaves out the name attribute.
TEST(MatrixElement, WritesOneLinePerOperation) {
  struct Row {
    const char* name;
    std::initializer_list<rOp> ops;
    const char* entry_name;
    const char* text;
  } rows[] = {
      {"empty", {}, "", "~[matrix <entry>]\r\n~]\r\n"},
      {"named", {{MATRIX_ROTATE, 0, 0, 45}}, "turn",
       "~[matrix <entry;name=\"turn\">]\r\n  ~{rotate <angle=45>}\r\n~]\r\n"},
      {"every kind",
       {{MATRIX_TRANSLATE, 10, 0, 0}, {MATRIX_ROTATE, 0, 0, 90}, {MATRIX_SCALE, 2, 0.5, 0}, {MATRIX_SKEW, 0.5, 0, 0}},
       "",
       "~[matrix <entry>]\r\n  ~{translate <x=10;y=0>}\r\n  ~{rotate <angle=90>}\r\n  ~{scale <x=2;y=0.5>}\r\n"
       "  ~{skew <x=0.5;y=0>}\r\n~]\r\n"},
      {"a translate with x unset", {{MATRIX_TRANSLATE, cnUnset, 5, 0}}, "",
       "~[matrix <entry>]\r\n  ~{translate <y=5>}\r\n~]\r\n"},
      {"a kind 0 item", {{MATRIX_NONE, 1, 1, 1}}, "", "~[matrix <entry>]\r\n~]\r\n"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    rDrawEntry* entry = zef_test::add_entry(list, DK_MATRIX, row.entry_name);
    auto* matrix = new rObjMatrix;
    entry->value.element = matrix;
    add_ops(*matrix, root, row.ops);
    EXPECT_EQ(zef_test::write_text([&](cWriteFlow& flow) { matrix->Write(flow, *entry, ""); }), row.text)
        << row.name;
  }
}

TEST(MatrixElement, SwapItemsTradesTheOperationsInTextAndMatrix) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  rDrawEntry* entry = zef_test::add_entry(list, DK_MATRIX);
  auto* matrix = new rObjMatrix;
  entry->value.element = matrix;
  add_ops(*matrix, root, {{MATRIX_TRANSLATE, 10, 0, 0}, {MATRIX_ROTATE, 0, 0, 90}});
  // The designer edits a copy and writes it back.
  cMatrixOps copy;
  // The copy is independent of the element: swapping its items changes nothing in the element
  // until the list is copied back.
  copy.CopyFrom(&matrix->Ops());
  ASSERT_EQ(copy.Count(), 2);
  // Items count from 1, so the two operations are items 1 and 2.
  cMatrixOps::SwapItems(*copy.ItemAt(1), *copy.ItemAt(2));
  matrix->Ops().CopyFrom(&copy);
  EXPECT_EQ(zef_test::write_text([&](cWriteFlow& flow) { matrix->Write(flow, *entry, ""); }),
            "~[matrix <entry>]\r\n  ~{rotate <angle=90>}\r\n  ~{translate <x=10;y=0>}\r\n~]\r\n");
  rAffineMatrix m;
  matrix->Compute(m);
  // After the swap the rotation comes first and leaves the origin in place, then the translation
  // moves it to (10, 0). In the former order the origin would land at (0, 10).
  double x = 0, y = 0;
  matrix_transform_point(m, x, y);
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
}

// With no operation in the list the setters have no target and return false, for text and for
// numbers alike.
TEST(MatrixElement, SettersNeedAnOperationAndExpressionsFollowTheirVariables) {
  TestRoot root;
  cDrawEntries list(nullptr, '5', ROLE_NONE);
  rObjMatrix matrix;
  EXPECT_FALSE(matrix.Set(PLACE_X, "1", &root, &list));
  EXPECT_FALSE(matrix.SetNumber(PLACE_Y, &root, 1));
  EXPECT_FALSE(matrix.Set(PLACE_ANGLE, "1", &root, &list));
  zef_test::TestVariable* w = zef_test::add_variable(list, "w", &root, "4");
  matrix.AddOp(MATRIX_TRANSLATE);
  EXPECT_TRUE(matrix.Set(PLACE_X, "w*2", &root, &list));
  EXPECT_TRUE(matrix.Set(PLACE_Y, "scdy/2", &root, &list));
  rAffineMatrix m;
  matrix.Compute(m);
  // The variable w is 4, so "w*2" gives 8. The test root supplies 350 for scdy, which makes the y
  // shift 175.
  EXPECT_EQ(m.tx, 8);
  EXPECT_EQ(m.ty, 175);
  w->value.SetConstant(&root, 5);
  // The reset belongs between the change of a variable and the next Compute, which then evaluates
  // "w*2" with 5 and gives 10.
  matrix.ResetExpressions();
  matrix.Compute(m);
  EXPECT_EQ(m.tx, 10);
}

// ---- the transform text reader ----

TEST(MatrixText, ReadsOperationLinesUpToTheClose) {
  // Each operation requires its own values: a translation needs x and y, a rotation needs the
  // angle, and a missing one ends the read with PE115. Extra values, such as x on a rotation or z
  // on a scale, are ignored and not written back. Unknown operations, other tags and an operation
  // with an "@" suffix add nothing. Reaching the end of the text without the closing tag still
  // counts as a successful read.
  struct Row {
    const char* name;
    std::string document;
    const char* tag;
    const char* written;  // the element written back, when read
  } rows[] = {
      {"no operations", "~[matrix <name=m>]~]", "", "~[matrix <entry;name=\"m\">]\r\n~]\r\n"},
      {"translate without y", "~[matrix]~{translate <x=5>}~]", "PE115", ""},
      {"a rotation with a stray x", "~[matrix]~{rotate <angle=45;x=1>}~]", "",
       "~[matrix <entry>]\r\n  ~{rotate <angle=45>}\r\n~]\r\n"},
      {"a rotation without angle", "~[matrix]~{rotate <x=1>}~]", "PE115", ""},
      {"a skew", "~[matrix]~{skew <x=0.5;y=0>}~]", "", "~[matrix <entry>]\r\n  ~{skew <x=0.5;y=0>}\r\n~]\r\n"},
      {"expressions, other lines passed over",
       "~[matrix]~{scale <x=\"scdx/350\";y=2;z=1>}~{shear <x=1;y=1>}~<penoff>~{translate@a <x=1;y=1>}~]", "",
       "~[matrix <entry>]\r\n  ~{scale <x=\"scdx / 350\";y=2>}\r\n~]\r\n"},
      {"without its close", "~[matrix]~{translate <x=1;y=2>}", "",
       "~[matrix <entry>]\r\n  ~{translate <x=1;y=2>}\r\n~]\r\n"},
  };
  for (const Row& row : rows) {
    TestRoot root;
    cDrawEntries list(nullptr, '5', ROLE_NONE);
    const zef_test::TreeRead read = read_tree(root, list, zef_test::body(row.document));
    EXPECT_EQ(read.tag, row.tag) << row.name;
    // The entry and its matrix element are in the list even after a read that failed with a tag,
    // so both checks come before the failing rows are skipped.
    ASSERT_EQ(list.Count(), 1) << row.name;
    const rDrawEntry* entry = list.FirstEntry();
    ASSERT_NE(matrix_of_entry(entry), nullptr) << row.name;
    // A failing row has no expected text; its written field is only a filler.
    if (*row.tag) continue;
    EXPECT_EQ(zef_test::text_of(*entry),
              row.written)
        << row.name;
  }
}

}  // namespace
