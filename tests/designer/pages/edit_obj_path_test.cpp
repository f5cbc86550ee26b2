// The path page offscreen over the recording host: the row texts and fields of each kind of
// command, the list's edge cases (empty, first entry, blank row, Up and Down, delete, clear,
// "Confirms"), the transformation field, the conversions (arcs to curves, the matrix baked
// in, the copy as SVG text read back from the clipboard), the SVG import, the operations
// the canvas calls, and the redraw on the page's clock. CurrentEntry is checked after each.
#include "designer/pages/edit_obj_path.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "controls/dialogs/qln_form_dlg.h"
#include "designer/pages/form_svg_path_text.h"
#include "elements/kinds/com_skins_path.h"
#include "elements/kinds/com_skins_string.h"
#include "framework/render/context/zef_hittest.h"
#include "framework/render/text/zef_font.h"
#include "platform/zef_platform_qt.h"
#include "framework/core/zef_base_text.h"
#include "tests/controls/qln_test_windows.h"
#include "tests/designer/pages/com_entry_list_probe.h"
#include "tests/designer/pages/com_recording_page_host.h"
#include "tests/elements/zef_test_elements.h"
#include "tests/support/zef_test_events.h"
#include "tests/support/zef_test_render.h"

namespace {

using page_test::entry_named;
using page_test::press_key;
using page_test::tool_from;
using page_test::type_text;
using zef_test::text_of;

const char* color_name(TColorIndex color) {
  switch (color) {
    case CLR_GREEN: return "green";
    case CLR_RED: return "red";
    case CLR_ORANGE: return "orange";
    case CLR_BLUE: return "blue";
    case CLR_GRAY: return "gray";
    default: return "?";
  }
}

// The most decimals any coordinate of the path is written with.
int32_t most_decimals(rObjPath& path) {
  int32_t most = 0;
  auto check = [&most](const rAValue* value) {
    if (!value) return;
    std::string text;
    value->AsText(text);
    const size_t dot = text.find('.');
    if (dot != std::string::npos) most = std::max(most, int32_t(text.size() - dot - 1));
  };
  for (rPathEntry* e = path.FirstEntry(); e; e = e->Next())
    for (const rAValue* value : {&e->x, &e->y, e->rx.get(), e->ry.get(), e->cx.get(), e->cy.get()}) check(value);
  return most;
}

struct PathPage : ::testing::Test {
  void TearDown() override { page.reset(); }
  // A tool with "w" (2), the mark-up before the path, the path "p" of the commands, and a
  // variable after it; the page shown and its list built.
  void Open(const std::string& commands, const std::string& before = "", const std::string& after = "") {
    tool = tool_from("~<#w=2>" + before + "~[draw_path <entry;name=p>]" + commands + "~]~<#after=1>" + after);
    ASSERT_TRUE(tool);
    page = std::make_unique<TEditObjPath>(host);
    host.Attach(*page, *tool, entry_named(tool->List(), "p"));
    page->resize(286, 409);
    page->show();
    ASSERT_NE(page->Element(), nullptr);
    // The list fills 50 ms after the page shows.
    EXPECT_TRUE(page->BuildPending());
    ASSERT_TRUE(zef_test::run_events_until([&] { return !page->BuildPending(); }, 2000));
    host.Calls();
  }
  rObjPath& Path() const { return *page->Element(); }
  rPathEntry* EntryAt(int32_t index) const { return Path().Entries().EntryAt(index); }
  std::string Rows() const { return page_test::list_rows(page->EntryList()); }
  // The fields shown: "label=text colour", and the flags while shown.
  std::string Fields() const {
    std::string shown;
    for (int32_t row = 1; row <= 3; ++row)
      for (bool y : {false, true}) {
        TPageValueField* field = page->ValueField(std::string(y ? "valY" : "valX") + std::to_string(row));
        if (field->Edit()->isHidden()) continue;
        shown += text_from_qstring(page->FieldLabel(row, y)->text()) + "=" + field->Text() + " " +
                 color_name(field->Color()) + " ";
      }
    if (!page->FlagLarge()->isHidden())
      shown += std::string("large=") + (page->FlagLarge()->isChecked() ? "on" : "off") + " sweep=" +
               (page->FlagSweep()->isChecked() ? "on" : "off");
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
  }
  std::string Tools() const { return page_test::list_tools(page->EntryList()); }
  int32_t Current() const { return page->CurrentEntry() ? Path().Entries().IndexOf(page->CurrentEntry()) : 0; }
  bool ListShown() const { return !page->EntryList().View()->isHidden() && page->EntryList().View()->isVisible(); }

  page_test::cRecordingPageHost host;
  std::unique_ptr<page_test::cCountingTool> tool;
  std::unique_ptr<TEditObjPath> page;
};

TEST_F(PathPage, EachKindsRowAndFields) {
  const struct {
    const char* command;
    const char* row;
    const char* fields;
  } rows[] = {
      {"~{moveto <x=10;y=20>}", "1 Move To x{10}, y{20}", "x=10 green y=20 green"},
      {"~{lineto <x=\"w+1\";y=\"w$\">}", "1 Line To x{w + 1}, y{w$}", "x=w + 1 green y=w$ red"},
      {"~{arcto <rx=5;ry=6;large=yes;sweep=no;x=1;y=2>}", "1 Arc To rx{5}, ry{6}, x{1}, y{2}, large{yes}, sweep{no}",
       "rx=5 green ry=6 green x=1 green y=2 green large=on sweep=off"},
      // An arc read without its radii: empty and gray (never set), the document unchanged.
      {"~{arcto <large=no;sweep=yes;x=1;y=2>}", "1 Arc To rx{}, ry{}, x{1}, y{2}, large{no}, sweep{yes}",
       "rx= gray ry= gray x=1 green y=2 green large=off sweep=on"},
      {"~{quadto <cx=3;cy=4;x=5;y=6>}", "1 QuadBezier To cx{3}, cy{4}, x{5}, y{6}",
       "cx=3 green cy=4 green x=5 green y=6 green"},
      {"~{cubicto <cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=6>}", "1 CubicBezier To cx1{1}, cy1{2}, cx2{3}, cy2{4}, x{5}, y{6}",
       "c1x=1 green c1y=2 green c2x=3 green c2y=4 green x=5 green y=6 green"},
      {"~{close}", "1 Close Segment", ""},
  };
  for (const auto& row : rows) {
    Open(row.command);
    const std::string before = text_of(*entry_named(tool->List(), "p"));
    EXPECT_EQ(Rows(), std::string(row.row) + " | 2") << row.command;
    EXPECT_EQ(Fields(), row.fields) << row.command;
    EXPECT_EQ(Current(), 1) << row.command;
    // Showing changed nothing the document holds and told nobody.
    EXPECT_EQ(text_of(*entry_named(tool->List(), "p")), before) << row.command;
    EXPECT_EQ(host.Calls(), "") << row.command;
  }
}

TEST_F(PathPage, AnEmptyPathOffersOnlyAddAndTheFirstEntryBuildsTheList) {
  Open("");
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(page->EntryList().EmptyPanel()->isVisible());
  EXPECT_EQ(Tools(), "add");
  EXPECT_EQ(Fields(), "");
  EXPECT_EQ(page->CurrentEntry(), nullptr);

  page->AddEntry(PATH_MOVETO, true);
  EXPECT_TRUE(ListShown());
  EXPECT_EQ(Rows(), "1 Move To x{}, y{} | 2");
  EXPECT_EQ(page->EntryList().FocusedRow(), 1);
  EXPECT_EQ(Current(), 1);
  // New values are empty and not valid: red; the first field takes the focus.
  EXPECT_EQ(Fields(), "x= red y= red");
  EXPECT_EQ(page->focusWidget(), page->ValueField("valX1")->Edit());
  EXPECT_EQ(Tools(), "down add del clear");
  EXPECT_EQ(host.Calls(), "changed p");

  // Typed and entered: applied, the row repainted.
  type_text(page->ValueField("valX1")->Edit(), "w*3");
  EXPECT_EQ(page->ValueField("valX1")->Color(), CLR_ORANGE);
  press_key(page->ValueField("valX1")->Edit(), Qt::Key_Return);
  EXPECT_EQ(Rows(), "1 Move To x{w * 3}, y{} | 2");
  EXPECT_EQ(EntryAt(1)->x.Value(), 6);
  EXPECT_EQ(host.Calls(), "changed p");
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(PathPage, NewEntriesOfEachKindReadBackFromTheDocument) {
  Open("");
  for (uint8_t kind : {PATH_MOVETO, PATH_LINETO, PATH_ARCTO, PATH_QUADTO, PATH_CUBICTO, PATH_CLOSE})
    page->AddEntry(kind, true);
  const std::string rows = Rows();
  EXPECT_EQ(rows,
            "1 Move To x{}, y{} | 2 Line To x{}, y{} | 3 Arc To rx{}, ry{}, x{}, y{}, large{no}, sweep{no} | "
            "4 QuadBezier To cx{}, cy{}, x{}, y{} | 5 CubicBezier To cx1{}, cy1{}, cx2{}, cy2{}, x{}, y{} | "
            "6 Close Segment | 7");
  // Written and read again: the same commands, so a saved path opens as it was left.
  const std::string text = text_of(*entry_named(tool->List(), "p"));
  Open(text.substr(text.find("]") + 1, text.rfind("~]") - text.find("]") - 1));
  EXPECT_EQ(Rows(), rows);
}

TEST_F(PathPage, OneRowMoreThanEntriesAndTheBlankRowAppends) {
  Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}");
  EXPECT_EQ(page->EntryList().View()->model()->rowCount(), 3);
  page->EntryList().SelectRow(3);
  EXPECT_EQ(page->CurrentEntry(), nullptr);
  EXPECT_EQ(Fields(), "");
  EXPECT_EQ(Tools(), "add clear");
  // "Insert Before This" on the blank row appends.
  page->AddEntry(PATH_LINETO, false);
  EXPECT_EQ(Rows(), "1 Move To x{1}, y{1} | 2 Line To x{2}, y{2} | 3 Line To x{}, y{} | 4");
  EXPECT_EQ(Current(), 3);
  // Before row 1: first.
  page->EntryList().SelectRow(1);
  page->AddEntry(PATH_CLOSE, false);
  EXPECT_EQ(Rows(), "1 Close Segment | 2 Move To x{1}, y{1} | 3 Line To x{2}, y{2} | 4 Line To x{}, y{} | 5");
  EXPECT_EQ(Current(), 1);
  // A close takes no field, and keeps the focus where it was.
  EXPECT_EQ(Fields(), "");
  EXPECT_EQ(host.Calls(), "changed p; changed p");
}

TEST_F(PathPage, UpAndDownFollowTheMovedEntry) {
  Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}~{lineto <x=3;y=3>}");
  const struct {
    int32_t row;
    const char* tools;
  } rows[] = {{1, "down add del clear"}, {2, "up down add del clear"}, {3, "up add del clear"}};
  for (const auto& row : rows) {
    page->EntryList().SelectRow(row.row);
    EXPECT_EQ(Tools(), row.tools) << row.row;
    EXPECT_EQ(Current(), row.row) << row.row;
  }
  // Up twice: the third entry rises to the top, still selected.
  page->MoveUp();
  page->MoveUp();
  EXPECT_EQ(Rows(), "1 Line To x{3}, y{3} | 2 Move To x{1}, y{1} | 3 Line To x{2}, y{2} | 4");
  EXPECT_EQ(page->EntryList().FocusedRow(), 1);
  EXPECT_EQ(Fields(), "x=3 green y=3 green");
  EXPECT_EQ(host.Calls(), "changed p; changed p");
  // At the top Up does nothing; Down moves it back one.
  page->MoveUp();
  EXPECT_EQ(host.Calls(), "");
  page->MoveDown();
  EXPECT_EQ(Rows(), "1 Move To x{1}, y{1} | 2 Line To x{3}, y{3} | 3 Line To x{2}, y{2} | 4");
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(host.Calls(), "changed p");

  // A single entry: Down stays enabled on row 1 and does nothing.
  Open("~{moveto <x=1;y=1>}");
  EXPECT_EQ(Tools(), "down add del clear");
  page->MoveDown();
  EXPECT_EQ(Rows(), "1 Move To x{1}, y{1} | 2");
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(PathPage, DeletingAsksWhileConfirmsIsOn) {
  Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}~{lineto <x=3;y=3>}");
  page->EntryList().SelectRow(2);
  host.message_result = DLG_RESULT_NO;
  page->DeleteEntry();
  EXPECT_EQ(host.Calls(), "message Delete Entry ?");
  EXPECT_EQ(host.messages.back(), "Do you wish to delete the Current path entry ?~(p)~<ct=Green>Line To : x{2}, y{2}~>");
  EXPECT_EQ(Path().Entries().Count(), 3);
  // Yes: the row above is selected.
  host.message_result = DLG_RESULT_YES;
  page->DeleteEntry();
  EXPECT_EQ(host.Calls(), "message Delete Entry ?; changed p");
  EXPECT_EQ(Rows(), "1 Move To x{1}, y{1} | 2 Line To x{3}, y{3} | 3");
  EXPECT_EQ(Current(), 1);
  // The first deleted: the row that took its place. "Confirms" off: at once.
  page->AskDel()->setChecked(false);
  page->DeleteEntry();
  EXPECT_EQ(host.Calls(), "changed p");
  EXPECT_EQ(Rows(), "1 Line To x{3}, y{3} | 2");
  EXPECT_EQ(Current(), 1);
  // The only entry deleted: the empty panel again.
  page->DeleteEntry();
  EXPECT_EQ(host.Calls(), "changed p");
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Tools(), "add");
  EXPECT_EQ(page->CurrentEntry(), nullptr);
  // Nothing to delete on the blank row or an empty path.
  page->DeleteEntry();
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(PathPage, ClearAllAsksWhileConfirmsIsOn) {
  const struct {
    bool confirms;
    int32_t answer;
    const char* calls;
    int32_t left;
  } rows[] = {
      {true, DLG_RESULT_NO, "message Clear All ?", 2},
      {true, DLG_RESULT_YES, "message Clear All ?; changed p", 0},
      {false, DLG_RESULT_NO, "changed p", 0},
  };
  for (const auto& row : rows) {
    Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}");
    page->AskDel()->setChecked(row.confirms);
    host.message_result = row.answer;
    page->ClearAll();
    EXPECT_EQ(host.Calls(), row.calls) << row.confirms << row.answer;
    if (row.confirms) EXPECT_EQ(host.last_box.default_result, DLG_RESULT_NO) << "Return answers No";
    EXPECT_EQ(Path().Entries().Count(), row.left) << row.confirms << row.answer;
    EXPECT_EQ(ListShown(), row.left > 0);
    EXPECT_EQ(page->CurrentEntry() != nullptr, row.left > 0);
  }
  // Shown again, the page asks again.
  Open("~{moveto <x=1;y=1>}");
  EXPECT_TRUE(page->AskDel()->isChecked());
}

TEST_F(PathPage, TheTransformationField) {
  Open("~{moveto <x=1;y=1>}", "~[matrix <entry;name=m>]~{translate <x=10;y=0>}~]");
  TPageReferenceCombo& trans = page->PathTrans();
  ASSERT_EQ(trans.Combo()->count(), 1);
  EXPECT_EQ(trans.Color(), CLR_GRAY);
  EXPECT_FALSE(page->ApplyT()->isEnabled());
  // Picked from the list: applied at once, and the change that follows leaves it green.
  trans.Pick(0);
  EXPECT_EQ(trans.Color(), CLR_GREEN);
  EXPECT_EQ(host.Calls(), "changed p");
  ASSERT_NE(Path().Transform(), nullptr);
  EXPECT_TRUE(page->ApplyT()->isEnabled());
  // A name no matrix has: red, and the path keeps no transformation it cannot resolve (a
  // document naming one would not read again).
  type_text(trans.Combo()->lineEdit(), "zz");
  EXPECT_EQ(trans.Color(), CLR_ORANGE);
  press_key(trans.Combo()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(trans.Color(), CLR_RED);
  EXPECT_EQ(trans.Text(), "zz");
  EXPECT_EQ(Path().Transform(), nullptr);
  EXPECT_EQ(host.Calls(), "changed p");
  // Emptied: no transformation, gray, "Apply Transformations" off.
  trans.Combo()->lineEdit()->selectAll();
  press_key(trans.Combo()->lineEdit(), Qt::Key_Backspace);
  press_key(trans.Combo()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(host.Calls(), "changed p");
  EXPECT_EQ(trans.Color(), CLR_GRAY);
  EXPECT_FALSE(page->ApplyT()->isEnabled());
  // "Rotation" is never enabled.
  EXPECT_FALSE(page->ValAn().Edit()->isEnabled());
  EXPECT_EQ(page->ValAn().Color(), CLR_GRAY);
}

TEST_F(PathPage, FlagsAndTheInternalSwitch) {
  Open("~{arcto <rx=5;ry=5;large=no;sweep=no;x=10;y=0>}");
  page->FlagLarge()->click();
  EXPECT_EQ(EntryAt(1)->large, 1);
  EXPECT_EQ(Rows(), "1 Arc To rx{5}, ry{5}, x{10}, y{0}, large{yes}, sweep{no} | 2");
  EXPECT_EQ(host.Calls(), "changed p");
  page->PathLeading()->click();
  EXPECT_TRUE(Path().internal);
  EXPECT_EQ(host.Calls(), "changed p");
}

TEST_F(PathPage, ConvertingArcs) {
  const std::string arc = "~{moveto <x=0;y=0>}~{arcto <rx=10;ry=10;large=no;sweep=yes;x=20;y=0>}~{lineto <x=\"w+1\";y=5>}";
  Open(arc);
  EXPECT_TRUE(page->ToolA2B()->isEnabled());
  EXPECT_FALSE(page->CopyAsSVG()->isEnabled());
  // "No": the entries stay.
  host.message_result = DLG_RESULT_NO;
  const std::string rows = Rows();
  page->ToolA2B()->trigger();
  EXPECT_EQ(host.Calls(), "message Convert Arcs ?");
  // A question of Yes and No, No the answer to Return: the conversion is not undone.
  EXPECT_EQ(host.last_box.buttons, DLG_BIT_YES | DLG_BIT_NO);
  EXPECT_EQ(host.last_box.default_result, DLG_RESULT_NO);
  EXPECT_EQ(Rows(), rows);
  // "Yes": moves, cubic curves and lines of the same shape; every coordinate a number,
  // the expression "w+1" too.
  host.message_result = DLG_RESULT_YES;
  page->ToolA2B()->trigger();
  EXPECT_EQ(host.Calls(), "message Convert Arcs ?; changed p");
  std::string kinds;
  for (rPathEntry* e = Path().FirstEntry(); e; e = e->Next()) kinds += std::to_string(e->type);
  EXPECT_EQ(kinds.front(), '0');
  EXPECT_EQ(kinds.back(), '1');
  EXPECT_EQ(kinds.find('2'), std::string::npos);
  EXPECT_NE(kinds.find('4'), std::string::npos);
  rPathEntry* last = Path().Entries().EntryAt(Path().Entries().Count());
  EXPECT_EQ(last->x.kind, VALUE_EXPRESSION);
  std::string x;
  last->x.AsText(x);
  EXPECT_EQ(x, "3");
  EXPECT_LE(most_decimals(Path()), 4);
  // The arc ends where it ended.
  rPathEntry* curve_end = Path().Entries().EntryAt(Path().Entries().Count() - 1);
  EXPECT_NEAR(curve_end->x.Value(), 20, 1e-3);
  EXPECT_NEAR(curve_end->y.Value(), 0, 1e-3);
  EXPECT_EQ(Current(), 1);
  EXPECT_FALSE(page->ToolA2B()->isEnabled());
  EXPECT_TRUE(page->CopyAsSVG()->isEnabled());
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(PathPage, ApplyingTheTransformation) {
  const std::string turn = "~[matrix <entry;name=m>]~{rotate <angle=30>}~{translate <x=10;y=0>}~]";
  // With an arc: refused.
  Open("~{moveto <x=0;y=0>}~{arcto <rx=10;ry=10;large=no;sweep=yes;x=20;y=0>}~{close}", turn);
  page->PathTrans().Pick(0);
  host.Calls();
  const std::string rows = Rows();
  page->ApplyT()->trigger();
  EXPECT_EQ(host.Calls(), "message Can't Transform");
  EXPECT_EQ(host.messages.back(), "Path contains Arcs.~) Convert Arcs to Beziers first.");
  EXPECT_EQ(Rows(), rows);

  // Without arcs: every point through the matrix, the reference gone.
  Open("~{moveto <x=\"w*5\";y=0>}~{quadto <cx=0;cy=10;x=10;y=10>}~{cubicto <cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=6>}~{close}",
       turn);
  page->PathTrans().Pick(0);
  host.Calls();
  page->EntryList().SelectRow(2);
  page->ApplyT()->trigger();
  EXPECT_EQ(host.Calls(), "balloon ~<b>Wait please ...~>; changed p");
  EXPECT_EQ(page->PathTrans().Text(), "");
  EXPECT_EQ(page->PathTrans().Color(), CLR_GRAY);
  EXPECT_FALSE(page->ApplyT()->isEnabled());
  EXPECT_EQ(Path().Transform(), nullptr);
  EXPECT_LE(most_decimals(Path()), 4);
  // (10, 0) turned by 30 degrees, then moved by 10: the expression replaced by numbers.
  EXPECT_EQ(Rows().substr(0, 38), "1 Move To x{18.6603}, y{5} | 2 QuadBez");
  EXPECT_EQ(EntryAt(1)->x.kind, VALUE_EXPRESSION);
  EXPECT_NEAR(EntryAt(2)->cx->Value(), 10 - 5, 1e-3);
  EXPECT_NEAR(EntryAt(2)->cy->Value(), 10 * std::cos(30 * cnDegToRad), 1e-3);
  // The current entry's fields show the new numbers.
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(Fields().substr(0, 9), "cx=5 gree");
  // Nothing left to apply: nothing happens.
  page->ApplyTransformations();
  EXPECT_EQ(host.Calls(), "");
}

TEST_F(PathPage, CopyingAsSvgText) {
  Open("~{moveto <x=10;y=20>}~{lineto <x=30;y=40>}~{close}");
  QGuiApplication::clipboard()->setText("before");
  page->CopyAsSVG()->trigger();
  EXPECT_EQ(text_from_qstring(QGuiApplication::clipboard()->text()), "M 10.000000,20.000000 L 30.000000,40.000000 z ");
  Open("~{moveto <x=0.5;y=-1>}~{quadto <cx=1;cy=2;x=3;y=4>}~{cubicto <cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=\"w\">}");
  EXPECT_TRUE(page->CopyAsSvg());
  EXPECT_EQ(text_from_qstring(QGuiApplication::clipboard()->text()),
            "M 0.500000,-1.000000 Q 1.000000,2.000000 3.000000,4.000000 C 1.000000,2.000000 3.000000,4.000000 "
            "5.000000,2.000000 ");
  // An arc, or nothing to copy: the clipboard as it was.
  for (const char* commands : {"~{moveto <x=0;y=0>}~{arcto <rx=1;ry=1;large=no;sweep=no;x=2;y=0>}", ""}) {
    Open(commands);
    QGuiApplication::clipboard()->setText("kept");
    EXPECT_FALSE(page->CopyAsSvg()) << commands;
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept") << commands;
  }
  EXPECT_EQ(tool->depth, 0);
}

TEST_F(PathPage, ImportingSvgPathText) {
  Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}");
  page->EntryList().SelectRow(2);
  // "Insert Before This", "SVG Path": the dialog's entries go before row 2.
  qln_test::answer<TFormSvgPathText>([](TFormSvgPathText& form) {
    form.Memo()->setPlainText("M 10 20 30 40");
    form.KeepPos()->setChecked(true);
    form.ApplyButton()->click();
  });
  QMenu* before = page->EntryList().InsMenu()->actions()[0]->menu();
  before->actions().back()->trigger();
  EXPECT_EQ(Rows(), "1 Move To x{1}, y{1} | 2 Move To x{10}, y{20} | 3 Line To x{30}, y{40} | 4 Line To x{2}, y{2} | 5");
  // The row after the inserted ones is selected.
  EXPECT_EQ(Current(), 4);
  EXPECT_EQ(page_test::calls_without_redraws(host), "changed p");
  // Cancelled: nothing.
  qln_test::answer<TFormSvgPathText>([](TFormSvgPathText& form) {
    form.Memo()->setPlainText("M 1 1");
    form.CancelButton()->click();
  });
  page->AddSvgPath(true);
  EXPECT_EQ(Path().Entries().Count(), 4);
  // A text that does not read: the page's host says so, the dialog stays until cancelled.
  qln_test::answer<TFormSvgPathText>([](TFormSvgPathText& form) {
    form.Memo()->setPlainText("M 1 2 3");
    form.ApplyButton()->click();
    EXPECT_TRUE(form.isVisible());
    form.CancelButton()->click();
  });
  page->AddSvgPath(true);
  EXPECT_EQ(page_test::calls_without_redraws(host), "message Can't Add");
  EXPECT_EQ(Path().Entries().Count(), 4);
  // An empty text closes with OK and inserts nothing.
  qln_test::answer<TFormSvgPathText>([](TFormSvgPathText& form) { form.ApplyButton()->click(); });
  page->AddSvgPath(true);
  EXPECT_EQ(page_test::calls_without_redraws(host), "");
  EXPECT_EQ(Path().Entries().Count(), 4);
}

// A string laid along the path while the page makes its points coincide, one command at a
// time or from SVG path text, has no guide of any length: it draws nothing, and the
// designer goes on.
TEST_F(PathPage, AStringAlongPointsThatCoincideDrawsNothing) {
  enum eRoute { LINE_TO, SVG_TEXT };
  for (const eRoute route : {LINE_TO, SVG_TEXT}) {
    SCOPED_TRACE(route == LINE_TO ? "Line To the start" : "SVG path text");
    Open(route == LINE_TO ? "~{moveto <x=30;y=30>}" : "~{moveto <x=50;y=50>}", "",
         "~{draw_string <entry;name=s;onpath=yes;path1=\"p\";text=\"Wxyz\">}");
    if (route == LINE_TO) {
      page->AddEntry(PATH_LINETO, true);
      for (const char* name : {"valX1", "valY1"}) {
        type_text(page->ValueField(name)->Edit(), "30");
        press_key(page->ValueField(name)->Edit(), Qt::Key_Return);
      }
      EXPECT_EQ(Rows(), "1 Move To x{30}, y{30} | 2 Line To x{30}, y{30} | 3");
    } else {
      qln_test::answer<TFormSvgPathText>([](TFormSvgPathText& form) {
        form.Memo()->setPlainText("M 50 50 L 50 50");
        form.KeepPos()->setChecked(true);
        form.ApplyButton()->click();
      });
      page->AddSvgPath(true);
      EXPECT_EQ(Rows(), "1 Move To x{50}, y{50} | 2 Move To x{50}, y{50} | 3 Line To x{50}, y{50} | 4");
    }
    rObjString* string = string_of_entry(entry_named(tool->List(), "s"));
    ASSERT_NE(string, nullptr);
    // The string keeps its path (a path with commands), and lays no text along it.
    ASSERT_NE(string->path1, nullptr);
    zef_test::rCanvas canvas(200, 100);
    cFontWinTT font;
    font.Select("DejaVu Sans", 0, 16);
    canvas.rs.SetFont(&font);
    cHitTest hit;
    string->DrawHit(&canvas.rs, tool.get(), &hit);
    string->DrawAt(&canvas.rs, tool.get(), nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(canvas.ChangedPixels(), 0);
    EXPECT_TRUE(hit.IsEmpty());
  }
}

TEST_F(PathPage, WhatTheCanvasCalls) {
  Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}~{cubicto <cx1=1;cy1=2;cx2=3;cy2=4;x=5;y=6>}");
  rPathEntry* third = EntryAt(3);
  EXPECT_TRUE(page->SelectEntry(third));
  EXPECT_EQ(page->CurrentEntry(), third);
  EXPECT_FALSE(page->SelectEntry(nullptr));
  rPathEntry stranger;
  EXPECT_FALSE(page->SelectEntry(&stranger));
  EXPECT_EQ(page->CurrentEntry(), third);
  // Next stops at the last entry; Previous walks back.
  page->SelectNext();
  EXPECT_EQ(Current(), 3);
  page->SelectPrevious();
  page->SelectPrevious();
  EXPECT_EQ(Current(), 1);
  page->SelectPrevious();
  EXPECT_EQ(Current(), 1);
  page->SelectNext();
  EXPECT_EQ(Current(), 2);

  // A drag of the end point: orange while it moves, the number at the release, the row and
  // fields read again.
  TPageValueField& x = *page->ValueField("valX1");
  x.MarkPending();
  EXPECT_EQ(x.Color(), CLR_ORANGE);
  EXPECT_TRUE(page->SetValueFromNumber(x, 12.5));
  page->RefreshCurrent();
  EXPECT_EQ(Rows().substr(0, 50), "1 Move To x{1}, y{1} | 2 Line To x{12.5}, y{2} | 3");
  EXPECT_EQ(x.Color(), CLR_GREEN);
  // The whole path moved by the canvas: every row read again.
  {
    rAffineMatrix move = affine_identity();
    matrix_translate(move, 1, 0);
    Path().TransformPoints(move, tool.get(), tool->List());
  }
  page->RefreshCurrent();
  EXPECT_EQ(Rows().substr(0, 52), "1 Move To x{2}, y{1} | 2 Line To x{13.5}, y{2} | 3 C");
  EXPECT_EQ(Fields(), "x=13.5 green y=2 green");
  // The canvas's own conversion with its matrix, then the list built again.
  Open("~{moveto <x=0;y=0>}~{arcto <rx=10;ry=10;large=no;sweep=yes;x=20;y=0>}");
  int32_t answer = 0;
  host.message_result = DLG_RESULT_YES;
  rAffineMatrix twice = affine_identity();
  matrix_scale(twice, 2, 2);
  EXPECT_TRUE(page->ConvertArcs(answer, twice));
  EXPECT_EQ(answer, DLG_RESULT_YES);
  EXPECT_EQ(page->CurrentEntry(), nullptr);
  page->ReloadAll();
  EXPECT_EQ(Current(), 1);
  rPathEntry* end = Path().Entries().EntryAt(Path().Entries().Count());
  EXPECT_NEAR(end->x.Value(), 40, 1e-3);
  EXPECT_EQ(host.Calls(), "message Convert Arcs ?");
}

TEST_F(PathPage, ASelectionChangeRedrawsOnTheNextTick) {
  Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}");
  // The first listing selected row 1 and asked for a redraw; a tick serves it, once.
  page->RedrawTick();
  EXPECT_EQ(host.Calls(), "redraw p");
  page->RedrawTick();
  page->EntryList().SelectRow(2);
  page->EntryList().SelectRow(1);
  EXPECT_EQ(host.Calls(), "");
  page->RedrawTick();
  page->RedrawTick();
  EXPECT_EQ(host.Calls(), "redraw p");
}

TEST_F(PathPage, AttachedToAnotherPathItForgetsTheFirst) {
  Open("~{moveto <x=1;y=1>}~{lineto <x=2;y=2>}", "~[draw_path <entry;name=q>]~{lineto <x=7;y=8>}~]");
  ASSERT_EQ(Current(), 1);
  // The page stays and takes the other path: nothing of the first is current or listed
  // while the second waits for its listing.
  host.Attach(*page, *tool, entry_named(tool->List(), "q"));
  EXPECT_EQ(page->CurrentEntry(), nullptr);
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(Fields(), "");
  ASSERT_TRUE(zef_test::run_events_until([&] { return !page->BuildPending(); }, 2000));
  EXPECT_EQ(Rows(), "1 Line To x{7}, y{8} | 2");
  EXPECT_EQ(page->CurrentEntry(), page->Element()->FirstEntry());
  // And to an element of another kind: inert, nothing current.
  host.Attach(*page, *tool, entry_named(tool->List(), "w"));
  EXPECT_EQ(page->Element(), nullptr);
  EXPECT_EQ(page->CurrentEntry(), nullptr);
  EXPECT_EQ(Rows(), "");
}

TEST_F(PathPage, AnElementOfAnotherKindLeavesThePageInert) {
  tool = tool_from("~<#w=2>");
  ASSERT_TRUE(tool);
  page = std::make_unique<TEditObjPath>(host);
  host.Attach(*page, *tool, entry_named(tool->List(), "w"));
  page->show();
  EXPECT_EQ(page->Element(), nullptr);
  EXPECT_FALSE(page->BuildPending());
  page->AddEntry(PATH_MOVETO, true);
  page->ClearAll();
  page->ApplyTransformations();
  EXPECT_FALSE(page->CopyAsSvg());
  EXPECT_EQ(host.Calls(), "");
}

}  // namespace
