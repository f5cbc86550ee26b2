/*
 * Copies a shadow or numbering record into a program-wide clipboard and pastes it into another
 * record, checking that the copies are independent of their source. A paste reports whether the
 * clipboard held something and leaves the target alone when it did not. The shadow paste takes a
 * flag that turns the pasted type into drop without touching the held record. The fixture empties
 * both clipboards around each test, because what one test copies would otherwise reach the next.
 */
#include "tools/kit/com_tool_clipboards.h"

#include <gtest/gtest.h>

#include "elements/model/com_gradient.h"

namespace {

// Each test starts and ends with empty clipboards: they are program-wide.
class ToolClipboards : public ::testing::Test {
protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    gShadowClipboard.reset();
    gNumberingClipboard.reset();
  }
};

TEST_F(ToolClipboards, EmptyClipboardsPasteNothing) {
  auto shadow = rShadowAttr::Create();
  shadow->shd_ofset = 7;
  EXPECT_FALSE(shadow_clipboard_paste(*shadow, true));
  EXPECT_EQ(shadow->shd_ofset, 7);
  EXPECT_EQ(shadow->shd_type, 1);

  auto numbering = rTNumbering::Create();
  numbering->num_cust = "A";
  EXPECT_FALSE(numbering_clipboard_paste(*numbering));
  EXPECT_EQ(numbering->num_cust, "A");
}

TEST_F(ToolClipboards, ShadowCopyIsIndependentAndPasteForcesDropOnlyWhenAsked) {
  struct rCase {
    // With as_drop set, held types 3 and 2 both arrive as 1; without it type 3 arrives as 3.
    uint8_t held_type;
    bool as_drop;
    uint8_t pasted_type;
  } cases[] = {{3, true, 1}, {3, false, 3}, {2, true, 1}, {1, false, 1}};
  for (const rCase& c : cases) {
    SCOPED_TRACE(int(c.held_type) * 10 + c.as_drop);
    auto source = rShadowAttr::Create();
    source->shd_using = true;
    source->shd_type = c.held_type;
    source->shd_head = 0;
    source->shd_shclr = 0x80123456;
    shadow_clipboard_copy(*source);
    source->shd_head = 2;  // later edits of the group do not reach the clipboard
    auto target = rShadowAttr::Create();
    ASSERT_TRUE(shadow_clipboard_paste(*target, c.as_drop));
    EXPECT_EQ(target->shd_type, c.pasted_type);
    EXPECT_EQ(target->shd_head, 0);
    EXPECT_EQ(target->shd_shclr, 0x80123456u);
    EXPECT_TRUE(target->shd_using);
    EXPECT_EQ(gShadowClipboard->shd_type, c.held_type);  // the held one stays as copied
  }
}

TEST_F(ToolClipboards, NumberingTravelsWithBothShadowsAndGradient) {
  auto source = rTNumbering::Create();
  source->num_using = true;
  source->num_cust = "Step";
  source->text_shadow = rShadowAttr::Create();
  source->text_shadow->shd_ofset = 9;
  source->shape.shadow = rShadowAttr::Create();
  source->shape.shadow->shd_radix = 4;
  source->txt_grad = rGradient::Create();
  numbering_clipboard_copy(*source);
  source->text_shadow.reset();  // the copy is deep

  auto target = rTNumbering::Create();
  ASSERT_TRUE(numbering_clipboard_paste(*target));
  EXPECT_EQ(target->num_cust, "Step");
  EXPECT_TRUE(target->num_using);
  ASSERT_TRUE(target->text_shadow);
  EXPECT_EQ(target->text_shadow->shd_ofset, 9);
  ASSERT_TRUE(target->shape.shadow);
  EXPECT_EQ(target->shape.shadow->shd_radix, 4);
  EXPECT_TRUE(target->txt_grad);
  // Equal content is not enough: a shared gradient would let an edit of the target change the
  // clipboard, so the two pointers must differ.
  EXPECT_NE(target->txt_grad.get(), gNumberingClipboard->txt_grad.get());
}

}  // namespace
