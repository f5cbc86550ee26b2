// The entry list the path and matrix pages share: its rules as tables (the tools a row
// allows, where a new entry goes, the row after a delete, the canvas redraw on a clock),
// the model's rows, and the widget's empty panel, selection and menus.
#include "designer/pages/edit_obj_list.h"

#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/zef_platform_qt.h"

namespace {

TEST(EntryListRules, ToolsByRow) {
  const struct {
    int32_t row, count;
    rEntryListTools tools;  // up, down, add, remove, clear
  } rows[] = {
      {0, 0, {false, false, true, false, false}},  // the empty list: Add alone
      {0, 3, {false, false, true, false, true}},   // no row selected
      {1, 1, {false, true, true, true, true}},     // a single entry: Down stays on row 1
      {1, 3, {false, true, true, true, true}},
      {2, 3, {true, true, true, true, true}},
      {3, 3, {true, false, true, true, true}},     // the last entry's row
      {4, 3, {false, false, true, false, true}},   // the blank row
  };
  for (const auto& row : rows)
    EXPECT_EQ(entry_list_tools(row.row, row.count), row.tools) << "row " << row.row << " of " << row.count;
}

TEST(EntryListRules, InsertPositionAndTheRowAfterADelete) {
  const struct {
    bool append;
    int32_t focused, count, position;
  } inserts[] = {
      {true, 2, 3, 4},   // appending ignores the focused row
      {false, 2, 3, 2},  // before the focused row
      {false, 4, 3, 4},  // before the blank row: appended
      {false, 0, 3, 1},  // no focused row: first
      {false, 0, 0, 1},
  };
  for (const auto& row : inserts)
    EXPECT_EQ(entry_insert_position(row.append, row.focused, row.count), row.position)
        << row.append << " " << row.focused << " " << row.count;
  const struct {
    int32_t deleted, left, selected;
  } deletes[] = {
      {1, 2, 1},  // the first: the row that took its place
      {2, 2, 1},  // the row above
      {3, 2, 2},  // the last of three: the row before it
      {1, 0, 0},  // none left
  };
  for (const auto& row : deletes)
    EXPECT_EQ(entry_row_after_delete(row.deleted, row.left), row.selected) << row.deleted << " " << row.left;
}

// Plays requests ("r") and ticks ("t") on a redraw of n ticks; answers "R" at each tick that
// redraws, and the clock's starts and stops.
std::string play_redraw(int32_t ticks, const std::string& script) {
  std::ostringstream log;
  cRowRedraw redraw(ticks);
  redraw.SetClock([&](bool run) { log << (run ? "run " : "stop "); });
  for (char step : script) {
    if (step == 'r') redraw.Request();
    if (step == 't' && redraw.Tick()) log << "R ";
  }
  std::string text = log.str();
  if (!text.empty()) text.pop_back();
  return text;
}

TEST(EntryListRules, RedrawOnAClock) {
  const struct {
    const char* name;
    int32_t ticks;
    const char* script;
    const char* log;
  } rows[] = {
      {"the path page: the next tick", 1, "rt", "run stop R"},
      {"the matrix page: the fifth tick, 250 ms", 5, "rtttt", "run"},
      {"the matrix page redraws once", 5, "rtttttttt", "run stop R"},
      {"changes within 250 ms: one redraw", 5, "rttrttrttttt", "run stop R"},
      {"ticks without a request do nothing", 5, "ttt", ""},
      {"two bursts, two redraws", 1, "rtrt", "run stop R run stop R"},
  };
  for (const auto& row : rows) EXPECT_EQ(play_redraw(row.ticks, row.script), row.log) << row.name;
}

TEST(EntryListModel, RowsTextsAndTheBlankRow) {
  cPageEntryListModel model;
  EXPECT_EQ(model.rowCount(), 0);
  model.SetRows({{"Move To", "x{1}, y{2}"}, {"Close Segment", ""}});
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.Text(1, 0), "1");
  EXPECT_EQ(model.Text(1, 1), "Move To");
  EXPECT_EQ(model.Text(1, 2), "x{1}, y{2}");
  // The blank row: its number only.
  EXPECT_EQ(model.Text(3, 0), "3");
  EXPECT_EQ(model.Text(3, 1), "");
  EXPECT_EQ(model.Text(3, 2), "");
  EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "#");
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Parameters");
  EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  // The current row's text is white; the others keep the view's colour.
  model.SetCurrentRow(2);
  EXPECT_EQ(model.data(model.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
  EXPECT_FALSE(model.data(model.index(0, 1), Qt::ForegroundRole).isValid());
  model.SetRow(1, {"Line To", "x{5}, y{6}"});
  EXPECT_EQ(model.Text(1, 1), "Line To");
  model.SetRows({});
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(EntryListWidget, EmptyPanelSelectionAndMenus) {
  TPageEntryList list(nullptr, "List of Path entries is currently empty ...",
                      {{"Move To", 0}, {"Line To", 1}, {"", -1}, {"SVG Path", 100}});
  std::vector<int32_t> changes;
  list.OnRowChanged = [&](int32_t row) { changes.push_back(row); };
  std::string chosen;
  list.OnMenuItem = [&](int32_t id, bool append) { chosen = std::to_string(id) + (append ? " append" : " insert"); };
  list.resize(286, 200);
  list.show();
  // Empty: the panel, not the list, and only Add.
  EXPECT_TRUE(list.View()->isHidden() || !list.View()->isVisible());
  EXPECT_TRUE(list.EmptyPanel()->isVisible());
  EXPECT_TRUE(list.ToolAdd()->isEnabled());
  EXPECT_FALSE(list.ToolDel()->isEnabled());
  EXPECT_FALSE(list.ToolUp()->isEnabled());

  list.SetRows({{"Move To", "x{}, y{}"}, {"Line To", "x{}, y{}"}});
  EXPECT_TRUE(list.View()->isVisible());
  EXPECT_EQ(list.View()->model()->rowCount(), 3);
  EXPECT_EQ(list.FocusedRow(), 0);
  list.SelectRow(2);
  EXPECT_EQ(list.FocusedRow(), 2);
  list.SelectRow(3);
  EXPECT_EQ(changes, (std::vector<int32_t>{2, 3}));

  // The menus: the add menu appends, "Insert Before This" inserts; separators hold no item.
  ASSERT_EQ(list.AddMenu()->actions().size(), 4);
  EXPECT_TRUE(list.AddMenu()->actions()[2]->isSeparator());
  list.AddMenu()->actions()[3]->trigger();
  EXPECT_EQ(chosen, "100 append");
  ASSERT_EQ(list.InsMenu()->actions().size(), 1);
  QMenu* before = list.InsMenu()->actions()[0]->menu();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->title(), "Insert Before This");
  before->actions()[1]->trigger();
  EXPECT_EQ(chosen, "1 insert");

  // A right click off the rows selects none; on the empty list it opens nothing.
  list.PopupInsertMenu(0, QPoint(10, 10));
  EXPECT_EQ(list.FocusedRow(), 0);
  list.InsMenu()->hide();
  list.SetRows({});
  list.PopupInsertMenu(0, QPoint(10, 10));
  EXPECT_FALSE(list.InsMenu()->isVisible());
  EXPECT_TRUE(list.EmptyPanel()->isVisible());
}

}  // namespace
