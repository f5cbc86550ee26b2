// What the tests of the path and matrix pages read of their entry list: its rows as text
// and the tools it enables.
#pragma once

#include <QToolButton>

#include <string>
#include <utility>

#include "designer/pages/edit_obj_list.h"

namespace page_test {

// The list's rows: "n Type Parameters" (the blank row "n") joined by " | ".
inline std::string list_rows(TPageEntryList& list) {
  const cPageEntryListModel& model = list.Model();
  std::string rows;
  for (int32_t row = 1; row <= model.rowCount(); ++row) {
    std::string line = model.Text(row, 0) + " " + model.Text(row, 1) + " " + model.Text(row, 2);
    while (line.back() == ' ') line.pop_back();
    rows += (rows.empty() ? "" : " | ") + line;
  }
  return rows;
}

// The enabled tools among "up", "down", "add", "del" and "clear", in that order.
inline std::string list_tools(const TPageEntryList& list) {
  const std::pair<QToolButton*, const char*> buttons[] = {{list.ToolUp(), "up"},
                                                          {list.ToolDown(), "down"},
                                                          {list.ToolAdd(), "add"},
                                                          {list.ToolDel(), "del"},
                                                          {list.ToolClear(), "clear"}};
  std::string tools;
  for (const auto& [button, name] : buttons)
    if (button->isEnabled()) tools += std::string(tools.empty() ? "" : " ") + name;
  return tools;
}

}  // namespace page_test
