// The matrix page offscreen over the recording host: adding each kind of operation, the
// blank row, Up and Down at the ends, deleting and clearing, the arguments applied, copy
// and paste between matrices (also after the copied tree is gone), what the canvas calls,
// and the redraw counted on the page's clock. CurrentOp is checked after each.
#include "designer/pages/edit_obj_matrix.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/dialogs/qln_form_dlg.h"
#include "elements/kinds/com_skins_matrix.h"
#include "platform/zef_platform_qt.h"
#include "tests/designer/pages/com_entry_list_probe.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_events.h"

namespace {

using page_test::entry_named;
using page_test::press_key;
using page_test::tool_from;
using page_test::type_text;

struct MatrixPage : ::testing::Test {
  void SetUp() override { matrix_page_clipboard_clear(); }
  void TearDown() override {
    page.reset();
    matrix_page_clipboard_clear();
  }
  // A tool with "w" (2), the matrix "m" of the operations, and a variable after it; the
  // page shown and its list built.
  void Open(const std::string& operations) {
    page.reset();
    tool = tool_from("~<#w=2>~[matrix <entry;name=m>]" + operations + "~]~<#after=1>");
    ASSERT_TRUE(tool);
    page = std::make_unique<TEditObjMatrix>(host);
    host.Attach(*page, *tool, entry_named(tool->List(), "m"));
    page->show();
    ASSERT_NE(page->Element(), nullptr);
    ASSERT_TRUE(zef_test::run_events_until([&] { return !page->BuildPending(); }, 2000));
    host.Calls();
  }
  std::string Rows() const { return page_test::list_rows(page->EntryList()); }
  // The argument rows shown: "label=text colour".
  std::string Arguments() const {
    std::string shown;
    const std::pair<TPageValueField*, QLabel*> rows[] = {{&page->ValX1(), page->LbX1()}, {&page->ValY1(), page->LbY1()}};
    for (const auto& [field, label] : rows) {
      if (field->Edit()->isHidden()) continue;
      const char* color = field->Color() == CLR_GREEN ? "green" : field->Color() == CLR_RED ? "red" : "other";
      shown += std::string(shown.empty() ? "" : " ") + text_from_qstring(label->text()) + "=" + field->Text() + " " +
               color;
    }
    return shown;
  }
  std::string Tools() const { return page_test::list_tools(page->EntryList()); }
  int32_t Current() const {
    return page->CurrentOp() ? page->Element()->Ops().IndexOf(page->CurrentOp()) : 0;
  }

  page_test::cRecordingPageHost host;
  std::unique_ptr<page_test::cCountingTool> tool;
  std::unique_ptr<TEditObjMatrix> page;
};

TEST_F(MatrixPage, AddingEachKind) {
  const struct {
    uint8_t kind;
    const char* row;
    const char* arguments;
  } rows[] = {
      {MATRIX_SCALE, "1 Scale x{1}, y{1} | 2", "x=1 green y=1 green"},
      {MATRIX_TRANSLATE, "1 Translate x{}, y{} | 2", "x= red y= red"},
      {MATRIX_ROTATE, "1 Rotate angle{} | 2", "angle= red"},
      {MATRIX_SKEW, "1 Skew x{}, y{} | 2", "x= red y= red"},
  };
  for (const auto& row : rows) {
    Open("");
    EXPECT_TRUE(page->EntryList().EmptyPanel()->isVisible());
    EXPECT_EQ(Tools(), "add");
    EXPECT_EQ(page->CurrentOp(), nullptr);
    page->AddOp(row.kind, true);
    EXPECT_EQ(Rows(), row.row) << int(row.kind);
    EXPECT_EQ(Arguments(), row.arguments) << int(row.kind);
    EXPECT_EQ(page->EntryList().FocusedRow(), 1);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(page->focusWidget(), page->ValX1().Edit());
    EXPECT_EQ(host.Calls(), "changed m");
    // Saved and opened again: the same operation, its empty arguments with it.
    const std::string text = zef_test::text_of(*entry_named(tool->List(), "m"));
    Open(text.substr(text.find("]") + 1, text.rfind("~]") - text.find("]") - 1));
    EXPECT_EQ(Rows(), row.row) << text;
  }
}

TEST_F(MatrixPage, TheBlankRowAndInsertingBeforeIt) {
  Open("~{translate <x=1;y=2>}~{rotate <angle=30>}");
  EXPECT_EQ(Rows(), "1 Translate x{1}, y{2} | 2 Rotate angle{30} | 3");
  page->EntryList().SelectRow(3);
  EXPECT_EQ(Arguments(), "");
  EXPECT_EQ(Tools(), "add clear");
  EXPECT_EQ(page->CurrentOp(), nullptr);
  // "Insert Before This" on the blank row appends.
  QMenu* before = page->EntryList().InsMenu()->actions()[0]->menu();
  before->actions()[2]->trigger();
  EXPECT_EQ(Rows(), "1 Translate x{1}, y{2} | 2 Rotate angle{30} | 3 Scale x{1}, y{1} | 4");
  EXPECT_EQ(Current(), 3);
  // Before row 2; and with no row, first.
  page->EntryList().SelectRow(2);
  page->AddOp(MATRIX_SKEW, false);
  EXPECT_EQ(Rows(), "1 Translate x{1}, y{2} | 2 Skew x{}, y{} | 3 Rotate angle{30} | 4 Scale x{1}, y{1} | 5");
  page->EntryList().SelectRow(0);
  page->AddOp(MATRIX_ROTATE, false);
  EXPECT_EQ(Rows().substr(0, 20), "1 Rotate angle{} | 2");
  EXPECT_EQ(host.Calls(), "changed m; changed m; changed m");
}

TEST_F(MatrixPage, UpAndDownAtTheEndsChangeNothing) {
  Open("~{translate <x=1;y=2>}~{rotate <angle=30>}~{scale <x=2;y=3>}");
  page->EntryList().SelectRow(3);
  EXPECT_EQ(Tools(), "up add del clear");
  const std::string rows_before = Rows();
  page->MoveDown();
  page->EntryList().SelectRow(1);
  page->MoveUp();
  EXPECT_EQ(Rows(), rows_before);
  EXPECT_EQ(host.Calls(), "");
  // The rotation moved down twice: still selected, its argument shown.
  page->EntryList().SelectRow(2);
  page->MoveDown();
  EXPECT_EQ(Rows(), "1 Translate x{1}, y{2} | 2 Scale x{2}, y{3} | 3 Rotate angle{30} | 4");
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(Arguments(), "angle=30 green");
  page->MoveUp();
  page->MoveUp();
  EXPECT_EQ(Rows(), "1 Rotate angle{30} | 2 Translate x{1}, y{2} | 3 Scale x{2}, y{3} | 4");
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(host.Calls(), "changed m; changed m; changed m");
}

TEST_F(MatrixPage, DeletingAndClearing) {
  Open("~{translate <x=1;y=2>}~{rotate <angle=30>}~{scale <x=2;y=3>}");
  // "No" changes nothing.
  host.message_result = DLG_RESULT_NO;
  page->DeleteOp();
  EXPECT_EQ(host.Calls(), "message Delete Entry ?");
  EXPECT_EQ(host.messages.back(), "Do you wish to delete the Current matrix entry ?~(p)~<ct=Green>Translate : x{1}, y{2}~>");
  EXPECT_EQ(page->Element()->Ops().Count(), 3);
  // The first of several: the new first row.
  host.message_result = DLG_RESULT_YES;
  page->DeleteOp();
  EXPECT_EQ(Rows(), "1 Rotate angle{30} | 2 Scale x{2}, y{3} | 3");
  EXPECT_EQ(Current(), 1);
  // The last of several: the row before it.
  page->EntryList().SelectRow(2);
  page->DeleteOp();
  EXPECT_EQ(Rows(), "1 Rotate angle{30} | 2");
  EXPECT_EQ(Current(), 1);
  EXPECT_EQ(host.Calls(), "message Delete Entry ?; changed m; message Delete Entry ?; changed m");
  // The blank row: nothing to delete.
  page->EntryList().SelectRow(2);
  page->DeleteOp();
  EXPECT_EQ(host.Calls(), "");
  // Clear All asks; "No" keeps, "Yes" empties.
  host.message_result = DLG_RESULT_NO;
  page->ClearAll();
  EXPECT_EQ(page->Element()->Ops().Count(), 1);
  host.message_result = DLG_RESULT_YES;
  page->ClearAll();
  EXPECT_EQ(host.Calls(), "message Clear All ?; message Clear All ?; changed m");
  EXPECT_EQ(host.messages.back(), "Do you wish to delete all matrix entries ?");
  EXPECT_TRUE(page->EntryList().EmptyPanel()->isVisible());
  EXPECT_EQ(Tools(), "add");
  EXPECT_EQ(page->CurrentOp(), nullptr);
  page->ClearAll();
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(MatrixPage, ArgumentsApplyToTheSelectedOperation) {
  Open("~{rotate <angle=30>}~{translate <x=1;y=2>}");
  EXPECT_EQ(Arguments(), "angle=30 green");
  EXPECT_TRUE(page->LbY1()->isHidden());
  type_text(page->ValX1().Edit(), "w*20");
  press_key(page->ValX1().Edit(), Qt::Key_Return);
  EXPECT_EQ(Rows(), "1 Rotate angle{w * 20} | 2 Translate x{1}, y{2} | 3");
  EXPECT_EQ(page->Element()->Ops().ItemAt(1)->box.Get(PLACE_ANGLE), 40);
  EXPECT_EQ(host.Calls(), "changed m");
  // Typed, then another row chosen: the text goes to the operation it was typed for.
  page->EntryList().SelectRow(2);
  type_text(page->ValY1().Edit(), "after$");
  EXPECT_EQ(page->ValY1().Color(), CLR_ORANGE);
  page->EntryList().SelectRow(1);
  EXPECT_EQ(Rows(), "1 Rotate angle{w * 20} | 2 Translate x{1}, y{after$} | 3");
  EXPECT_EQ(Arguments(), "angle=w * 20 green");
  EXPECT_EQ(host.Calls(), "changed m");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(MatrixPage, CopyAndPasteBetweenMatrices) {
  Open("~{translate <x=\"w+1\";y=2>}~{rotate <angle=\"after\">}");
  EXPECT_FALSE(page->DoPaste()->isEnabled());
  page->DoCopy()->click();
  EXPECT_TRUE(page->DoPaste()->isEnabled());
  ASSERT_NE(matrix_page_clipboard(), nullptr);
  EXPECT_EQ(matrix_page_clipboard()->Count(), 2);
  EXPECT_EQ(host.Calls(), "");
  // The tree copied from goes; the clipboard keeps its operations as text.
  page.reset();
  tool.reset();
  // Another tree with "w" but nothing named "after": pasted copies replace what it had.
  tool = tool_from("~<#w=5>~[matrix <entry;name=n>]~{scale <x=2;y=2>}~]");
  ASSERT_TRUE(tool);
  page = std::make_unique<TEditObjMatrix>(host);
  host.Attach(*page, *tool, entry_named(tool->List(), "n"));
  page->show();
  ASSERT_TRUE(zef_test::run_events_until([&] { return !page->BuildPending(); }, 2000));
  EXPECT_TRUE(page->DoPaste()->isEnabled());
  page->DoPaste()->click();
  EXPECT_EQ(host.Calls(), "changed n");
  EXPECT_EQ(Rows(), "1 Translate x{w + 1}, y{2} | 2 Rotate angle{after} | 3");
  rObjMatrix& matrix = *page->Element();
  EXPECT_EQ(matrix.Ops().ItemAt(1)->box.Get(PLACE_X), 6);
  EXPECT_TRUE(matrix.Ops().ItemAt(1)->box.Value(PLACE_X).valid);
  EXPECT_FALSE(matrix.Ops().ItemAt(2)->box.Value(PLACE_ANGLE).valid);
  EXPECT_EQ(Current(), 1);
  // The clipboard stays for another paste; an empty matrix copies as an empty clipboard.
  EXPECT_EQ(matrix_page_clipboard()->Count(), 2);
  host.message_result = DLG_RESULT_YES;
  page->ClearAll();
  page->Copy();
  ASSERT_NE(matrix_page_clipboard(), nullptr);
  EXPECT_EQ(matrix_page_clipboard()->Count(), 0);
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(MatrixPage, WhatTheCanvasCalls) {
  Open("~{translate <x=1;y=2>}");
  ASSERT_EQ(Current(), 1);
  rMatrixOp* op = page->CurrentOp();
  TPageValueField* x = page->ValueField("valX1");
  TPageValueField* y = page->ValueField("valY1");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  x->MarkPending();
  y->MarkPending();
  EXPECT_EQ(x->Color(), CLR_ORANGE);
  EXPECT_TRUE(page->SetValueFromNumber(*x, 6));
  EXPECT_TRUE(page->SetValueFromNumber(*y, -1));
  page->RefreshCurrentRow();
  EXPECT_EQ(Rows(), "1 Translate x{6}, y{-1} | 2");
  EXPECT_EQ(op->box.Get(PLACE_X), 6);
  EXPECT_EQ(x->Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(MatrixPage, RowChangesWithin250MsRedrawOnce) {
  Open("~{translate <x=1;y=2>}~{rotate <angle=30>}");
  // The first listing asked for a redraw: five ticks of 50 ms later.
  for (int i = 0; i < 4; ++i) page->RedrawTick();
  EXPECT_EQ(host.Calls(), "");
  page->RedrawTick();
  EXPECT_EQ(host.Calls(), "redraw m");
  // Three changes, two ticks apart: one redraw, five ticks after the last.
  for (int32_t row : {2, 1, 2}) {
    page->EntryList().SelectRow(row);
    page->RedrawTick();
    page->RedrawTick();
  }
  EXPECT_EQ(host.Calls(), "");
  for (int i = 0; i < 3; ++i) page->RedrawTick();
  EXPECT_EQ(host.Calls(), "redraw m");
  for (int i = 0; i < 10; ++i) page->RedrawTick();
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(MatrixPage, TheName) {
  Open("~{translate <x=1;y=2>}");
  EXPECT_EQ(page->MtxName().Text(), "m");
  type_text(page->MtxName().Edit(), "hidden_turn");
  press_key(page->MtxName().Edit(), Qt::Key_Return);
  rDrawEntry* entry = entry_named(tool->List(), "hidden_turn");
  ASSERT_NE(entry, nullptr);
  // No name prefix flags on a matrix.
  EXPECT_EQ(entry->hidden, 0);
  EXPECT_EQ(host.Calls(), "changed hidden_turn");
}

}  // namespace
