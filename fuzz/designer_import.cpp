// A library item is outside input: any bytes, read as an item of the open document's kind
// (a callout tool), are imported into a fixed document in each mode (bottom, replace, top,
// and Shift's whole lists), into a document with marker variables and one without. The
// import must end without crashing or hanging; a merge it keeps has unique top-level names in
// every list and reads back through the document's text; the fixed documents themselves are
// never touched (the merge works on copies, as the designer's does).
// Seeds reach: import_mode import_merge entries_copy_by_text entries_move_into
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "designer/model/com_designer_import.h"
#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"

namespace {

constexpr const char* cnMarkedDocument =
    "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~<IsElements = no>\r\n~[tooltext<group>]\r\n"
    "~<#w=20>~{draw_line <entry;name=a;x1=0;y1=0;x2=w;y2=10>}\r\n"
    "~[foreach<group;name=s1;type=TEXTSHAPE>]~{draw_circle <entry;name=in;x=1;y=1;r=1>}~]\r\n"
    "~<#marker_One=0>~[gradient <name=sky>]~]~{draw_rectangle <entry;name=r;x=1;y=2;dx=w;dy=4>}"
    "~<#MARKER_two=0>~<fillgradient=\"sky\">\r\n"
    "~[foreach<group;name=s2;type=ROUTER>]~]~{draw_line <entry;x1=0;y1=0;x2=1;y2=1>}\r\n~]\r\n~\\\\\r\n";
constexpr const char* cnPlainDocument =
    "~}\r\n~\\tool@text\\\r\n~<scdx = 250 >~<scdy = 350 >~{initialize}~<IsElements = no>\r\n~[tooltext<group>]\r\n"
    "~{draw_line <entry;name=a;x1=0;y1=0;x2=1;y2=1>}~[foreach<group;name=s1;type=TEXTSHAPE>]~]\r\n~]\r\n~\\\\\r\n";

std::unique_ptr<rSkinSingleRoot> document_of(const char* text) {
  auto root = std::make_unique<rSkinToolText>();
  const std::string bytes(text);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(bytes.data(), int64_t(bytes.size()));
  if (!flow.Open() || !root->LoadFromFlow(&flow)) std::abort();  // the fixed documents read
  return root;
}

// The item as the import loads it: a tool file of the callout kind.
std::unique_ptr<rSkinSingleRoot> item_of(const uint8_t* data, size_t size) {
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!input.Open()) return nullptr;
  cLoadSkin load("", tool_file_header(TOOL_TEXT, 0), TOOL_TEXT, 0, &input);
  if (!load.Start(false)) return nullptr;
  return load.TakeRoot();
}

std::unique_ptr<rSkinSingleRoot> single(std::unique_ptr<rSkinObject> root) {
  return std::unique_ptr<rSkinSingleRoot>(static_cast<rSkinSingleRoot*>(root.release()));
}

std::string text_of(rSkinSingleRoot& root) {
  cWriteFlow flow;
  if (!flow.Rewrite()) std::abort();
  root.Write(flow, "", true);
  std::string text(size_t(flow.Size()), '\0');
  if (!flow.Seek(0) || !flow.Read(text.data(), int64_t(text.size()))) std::abort();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  framework_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<rSkinSingleRoot> first = item_of(data, size);
  if (!first) return 0;
  for (const char* fixed : {cnMarkedDocument, cnPlainDocument}) {
    std::unique_ptr<rSkinSingleRoot> document = document_of(fixed);
    const std::string before = text_of(*document);
    const struct {
      rImportKeys keys;
      uint8_t chosen;
    } runs[] = {{{}, IMPORT_INSERT}, {{}, IMPORT_REPLACE}, {{}, IMPORT_APPEND}, {{.shift = true}, IMPORT_INSERT},
                {{.ctrl = true}, IMPORT_REPLACE}};
    for (const auto& run : runs) {
      std::string error;
      std::unique_ptr<rSkinSingleRoot> working = single(document->Clone(error));
      std::unique_ptr<rSkinSingleRoot> item = single(first->Clone(error));
      if (!working) std::abort();
      if (!item) continue;
      rImportPlan plan = import_mode(*working, *item, run.keys);
      if (plan.mode == IMPORT_ASK) plan.mode = run.chosen;
      const rImportResult merged = import_merge(*working, *item, plan);
      if (merged.outcome == IMPORT_DUPLICATE && merged.name.empty()) std::abort();
      if (merged.outcome != IMPORT_MERGED) continue;
      if (!import_duplicate_name(*working).empty()) std::abort();
      // What the designer keeps: the merged copy through its text, the item still alive.
      std::unique_ptr<rSkinSingleRoot> kept = single(working->Clone(error));
      if (kept && !import_duplicate_name(*kept).empty()) std::abort();
    }
    if (text_of(*document) != before) std::abort();
  }
  return 0;
}
