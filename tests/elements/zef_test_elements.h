// Helpers for the tests of the element model: a tool root of a given size, a value
// variable and a plain element that stand in for the real element records, list builders,
// the text a writer or an element wrote, a tool body and a property parsed from mark-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <agg_path_storage.h>
#include <gtest/gtest.h>

#include "elements/model/com_skins.h"
#include "elements/model/com_skins_object.h"
#include "elements/model/com_skins_variable.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/render/geometry/zef_path.h"
#include "framework/zodizero/zef_parser_zodizero.h"
#include "tests/support/zef_test_flow.h"

namespace zef_test {

// A root of a fixed size, 350 x 350 unless told otherwise, with the neutral scale and offset.
// It may hold display lists of its own (AddList), walked by FirstList and NextList.
class TestRoot : public rSkinObject {
public:
  explicit TestRoot(double width = 350, double height = 350, double scale = 1, double offset = 0)
      : mWidth(width), mHeight(height), mScale(scale), mOffset(offset) {}
  double Width() const override { return mWidth; }
  double Height() const override { return mHeight; }
  double ValueScale() const override { return mScale; }
  double ValueOffset() const override { return mOffset; }

  cDrawEntries* AddList(uint8_t list_id) {
    mLists.push_back(std::make_unique<cDrawEntries>(nullptr, list_id, ROLE_NONE));
    return mLists.back().get();
  }
  cDrawEntries* FirstList() override {
    mCursor = 0;
    return Current();
  }
  cDrawEntries* NextList() override {
    if (mCursor < mLists.size()) ++mCursor;
    return Current();
  }
  int32_t ListCount() override { return int32_t(mLists.size()); }
  cDrawEntries* ListByIndex(int32_t index) override {
    return index >= 1 && size_t(index) <= mLists.size() ? mLists[size_t(index) - 1].get() : nullptr;
  }

private:
  cDrawEntries* Current() {
    current_list = mCursor < mLists.size() ? mLists[mCursor].get() : nullptr;
    current_list_id = current_list ? current_list->list_id : 0;
    return current_list;
  }

  double mWidth, mHeight, mScale, mOffset;
  std::vector<std::unique_ptr<cDrawEntries>> mLists;
  size_t mCursor = 0;
};

// A root that cannot tell its scale: every constant it is asked to scale fails.
class FailingRoot : public TestRoot {
public:
  double ValueScale() const override { throw std::runtime_error("no scale"); }
};

// A root that records the turns the elements ask of it: angle, centre and scale of each.
class TurnRoot : public TestRoot {
public:
  void SetTransform(double angle, double cx, double cy, double sx, double sy) override {
    turns.push_back({angle, cx, cy, sx, sy});
  }
  void ApplyTransform() override { ++applied; }
  std::vector<std::vector<double>> turns;
  int applied = 0;
};

// A value variable: expressions that name it read its value.
class TestVariable : public rElementRoutines {
public:
  bool NumericValue(double& result) override {
    result = value.Value();
    return true;
  }
  void ResetExpressions() override { value.Invalidate(0); }
  void Reparse(rSkinObject* root, const cDrawEntries* list) override { value.Rebind(root, list); }

  rAValue value;
};

// An element that writes one line of its own and records what the list does with it.
class TestElement : public rElementRoutines {
public:
  explicit TestElement(std::string line = "~{element}", int* freed = nullptr) : line(std::move(line)), freed(freed) {}
  ~TestElement() override {
    if (freed) ++*freed;
  }
  void Write(cWriteFlow& flow, const rDrawEntry&, std::string_view indentation) const override {
    flow.WriteLine(std::string(indentation) + line);
  }
  void SetOwner(rDrawEntry* entry) override { owner = entry; }
  void ResetExpressions() override { ++resets; }
  void Reparse(rSkinObject*, const cDrawEntries*) override { ++reparses; }
  void RebindTransform(rDrawEntry* entry) override { matrix = entry; }

  std::string line;
  int* freed;
  rDrawEntry* owner = nullptr;
  int resets = 0;
  int reparses = 0;
  rDrawEntry* matrix = nullptr;
};

inline rDrawEntry* add_entry(cDrawEntries& list, uint8_t kind, std::string_view name = {}, uint8_t role = 0) {
  rDrawEntry* entry = list.AppendEntry();
  entry->kind = kind;
  entry->role = role;
  entry->SetName(name);
  return entry;
}

inline TestElement* add_element(cDrawEntries& list, uint8_t kind, std::string_view name = {},
                                std::string line = "~{element}", int* freed = nullptr) {
  rDrawEntry* entry = add_entry(list, kind, name);
  auto* element = new TestElement(std::move(line), freed);
  entry->value.element = element;
  entry->has_routines = 1;
  return element;
}

// A variable holding an expression parsed against the list as it stands.
inline TestVariable* add_variable(cDrawEntries& list, std::string_view name, rSkinObject* root,
                                  std::string_view expression) {
  rDrawEntry* entry = add_entry(list, DK_VARIABLE, name);
  auto* variable = new TestVariable;
  variable->value.SetExpression(expression, root, &list);
  entry->value.element = variable;
  entry->has_routines = 1;
  return variable;
}

// A variable holding a text.
inline rObjVariable* add_text_variable(cDrawEntries& list, std::string_view name, std::string_view text) {
  rDrawEntry* entry = add_entry(list, DK_VARIABLE, name);
  auto* variable = new rObjVariable;
  variable->SetText(text);
  entry->value.element = variable;
  entry->has_routines = 1;
  return variable;
}

inline cDrawEntries* add_group(cDrawEntries& list, uint8_t role, std::string_view name = {}) {
  rDrawEntry* entry = add_entry(list, DK_GROUP, name, role);
  entry->value.list = new cDrawEntries(&list, DK_GROUP, role);
  return entry->value.list;
}

inline rObjRefByName* add_reference(cDrawEntries& list, uint8_t kind, std::string_view target,
                                    std::string_view name = {}) {
  rDrawEntry* entry = add_entry(list, kind, name);
  entry->value.reference = new rObjRefByName;
  entry->value.reference->Resolve(target, &list);
  return entry->value.reference;
}


// What an entry's element writes, line ends included, each line after the indentation.
inline std::string text_of(const rDrawEntry& entry, std::string_view indentation = "") {
  return write_text([&](cWriteFlow& flow) { entry.Element()->Write(flow, entry, indentation); });
}

// The one line an entry's element writes, without its line end.
inline std::string line_of(const rDrawEntry& entry) {
  std::string line = text_of(entry);
  if (line.ends_with("\r\n")) line.resize(line.size() - 2);
  return line;
}

// A path's commands, one letter per run of the same command: m move, l line, c cubic
// curve, z close ("mcz": a closed path of curves).
inline std::string path_command_runs(cPath& path) {
  std::string commands;
  agg::path_storage& vertices = path.Vertices();
  for (unsigned i = 0; i < vertices.total_vertices(); ++i) {
    double x = 0, y = 0;
    const unsigned command = vertices.vertex(i, &x, &y);
    const unsigned kind = command & agg::path_cmd_mask;
    const char letter = kind == agg::path_cmd_move_to   ? 'm'
                        : kind == agg::path_cmd_line_to ? 'l'
                        : kind == agg::path_cmd_curve4  ? 'c'
                        : agg::is_end_poly(command)     ? 'z'
                                                        : '?';
    if (commands.empty() || commands.back() != letter) commands += letter;
  }
  return commands;
}

// What a list writes as a group block: its head, the entries one step deeper, its close.
inline std::string list_text(const cDrawEntries& list, std::string_view tag = "tooltext",
                             std::string_view indentation = "  ", std::string_view name = "",
                             uint8_t role = ROLE_NONE, bool write_all = false) {
  return write_text([&](cWriteFlow& flow) { list.Write(flow, name, tag, indentation, role, write_all); });
}

// The kinds of a list's entries, in order.
inline std::vector<int> kinds(const cDrawEntries& list) {
  std::vector<int> out;
  for (const rDrawEntry* entry = list.FirstEntry(); entry; entry = entry->Next()) out.push_back(entry->kind);
  return out;
}

// A marker shape as "M x,y L x,y ... Z".
inline std::string shape_text(const cCustomPath& shape) {
  std::string text;
  for (int32_t i = 1; i <= shape.Count(); ++i) {
    const rCustomPathItem* item = shape.At(i);
    if (!text.empty()) text += ' ';
    if (item->command == CUSTOM_CLOSE) {
      text += 'Z';
      continue;
    }
    char point[64];
    std::snprintf(point, sizeof point, "%s%g,%g", item->command == CUSTOM_MOVE_TO ? "M" : "L", item->p1x + 0.0,
                  item->p1y + 0.0);
    text += point;
  }
  return text;
}

// A block of mem_alloc holding the bytes, for an element that takes it over; null (and a
// failed test) when there is no memory for it.
inline void* block_of(std::string_view bytes) {
  void* block = nullptr;
  if (!mem_alloc(block, int64_t(bytes.size()))) {
    ADD_FAILURE() << "no memory for a block of " << bytes.size() << " bytes";
    return nullptr;
  }
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// A tool's body around the given entries, as a tool file holds it.
inline std::string body(const std::string& entries) { return "~[tooltext<group>]" + entries + "~]"; }

// A document parsed from mark-up, for the first property of its first property span.
class ParsedProperty {
public:
  explicit ParsedProperty(std::string text) : mText(std::move(text)) {
    mFlow.reset(new cMemoryFlow(cMemoryFlow::CreateOnMemory(mText.data(), int64_t(mText.size()))));
    if (mFlow->Open()) mParser.Open(mFlow.get());
  }
  const rTCProperty* Get() const {
    for (const rTCToken* token = mParser.First(); token; token = token->next)
      if (token->type == TCT_PROPERTIES && token->properties) return token->properties->First();
    return nullptr;
  }

private:
  std::string mText;
  std::unique_ptr<cMemoryFlow> mFlow;
  cParserZodiZero mParser;
};

// A document parsed from mark-up, kept with its tokens.
class ParsedDocument {
public:
  explicit ParsedDocument(std::string text) : mText(std::move(text)) {
    mFlow.reset(new cMemoryFlow(cMemoryFlow::CreateOnMemory(mText.data(), int64_t(mText.size()))));
    if (mFlow->Open()) mParser.Open(mFlow.get());
  }
  const rTCToken* First() const { return mParser.First(); }
  // The first structure start, where a body is read from; null when there is none.
  const rTCToken* FirstStructure() const {
    for (const rTCToken* token = mParser.First(); token; token = token->next)
      if (token->type == TCT_STRUCTURE) return token;
    return nullptr;
  }

private:
  std::string mText;
  std::unique_ptr<cMemoryFlow> mFlow;
  cParserZodiZero mParser;
};

// What a read of a body answered: the reader's answer, or the code and tag it raised.
struct TreeRead {
  bool answer = false;
  int32_t code = 0;  // 0 when nothing was raised
  std::string tag;
  int32_t end_type = -1;  // the type of the token the read ended on; -1 for none
};

// Reads the first structure of the text, named structure, into the list against the root.
inline TreeRead read_tree(rSkinObject& root, cDrawEntries& list, const std::string& text,
                          std::string_view structure = "tooltext") {
  ParsedDocument document(text);
  TreeRead result;
  const rTCToken* cursor = document.FirstStructure();
  try {
    result.answer = root.ReadTree(cursor, structure, &list);
  } catch (const exError& error) {
    result.code = error.Code();
    result.tag = error.Message();
  }
  result.end_type = cursor ? cursor->type : -1;
  return result;
}

}  // namespace zef_test
