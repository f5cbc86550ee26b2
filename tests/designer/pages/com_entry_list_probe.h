// What the tests of the path and matrix pages read of their entry list: its rows as text
// and the tools it enables; and the host's calls without the redraws that the pages' own
// timers ask for whenever a test runs an event loop (a modal dialog, the display).
#pragma once

#include <QToolButton>

#include <string>
#include <utility>

#include "designer/pages/edit_obj_list.h"
#include "tests/designer/pages/com_recording_page_host.h"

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

// The host's calls since the last, as Calls() joins them, without "redraw ..." lines.
inline std::string calls_without_redraws(cRecordingPageHost& host) {
  const std::string calls = host.Calls();
  std::string kept;
  size_t start = 0;
  while (start < calls.size()) {
    size_t end = calls.find("; ", start);
    if (end == std::string::npos) end = calls.size();
    const std::string call = calls.substr(start, end - start);
    if (call.rfind("redraw", 0) != 0) kept += (kept.empty() ? "" : "; ") + call;
    start = end + 2;
  }
  return kept;
}

}  // namespace page_test
