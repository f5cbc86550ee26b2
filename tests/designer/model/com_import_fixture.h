// The import's fixture (tests/fixtures/designer/import_merge.txt): its parts by name, made
// into callout tools, and a list written back as a short line of names to compare.
#pragma once

#include <memory>
#include <string>

#include "elements/files/com_skins_root.h"
#include "elements/model/com_skins.h"
#include "framework/core/zef_base_flow.h"
#include "tests/support/zef_test.h"
#include "tests/support/zef_test_file.h"

namespace import_test {

// The entries of the part "== name" of the fixture; empty when there is no such part.
inline std::string part(const std::string& name) {
  const std::string text = zef_test::read_file(zef_test::fixture("designer/import_merge.txt"));
  const std::string head = "== " + name + "\n";
  size_t at = text.find(head);
  if (at == std::string::npos) return {};
  at += head.size();
  const size_t end = text.find("\n== ", at - 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// A callout tool of the entries, with IsElements as given; null when it does not read.
inline std::shared_ptr<rSkinSingleRoot> tool(const std::string& entries, bool elements = true) {
  const std::string text = "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~<IsElements = " +
                           std::string(elements ? "yes" : "no") + ">\r\n~[tooltext<group>]\r\n" + entries +
                           "~]\r\n~\\\\\r\n";
  auto made = std::make_shared<rSkinToolText>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!flow.Open() || !made->LoadFromFlow(&flow)) return nullptr;
  return made;
}

inline std::shared_ptr<rSkinSingleRoot> tool_of_part(const std::string& name, bool elements = true) {
  return tool(part(name), elements);
}

// Each entry as its name ("-" and the kind when it has none), a group followed by its
// entries in braces, joined by ",".
inline std::string names(const cDrawEntries* list) {
  std::string line;
  for (const rDrawEntry* entry = list ? list->FirstEntry() : nullptr; entry; entry = entry->Next()) {
    if (!line.empty()) line += ',';
    line += entry->name.empty() ? "-" + std::to_string(entry->kind) : entry->name;
    if (const cDrawEntries* group = entry->Group()) line += "{" + names(group) + "}";
  }
  return line;
}

}  // namespace import_test
