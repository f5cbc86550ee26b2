// Helpers for the tests of the views: the small tool documents under tests/fixtures/views/
// read into roots of their kind, the document of a container with its date masked, and an
// attribute list written as one line per item.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "elements/files/com_skins_root.h"
#include "elements/kinds/com_skins_svg.h"
#include "elements/model/com_skins.h"
#include "framework/container/com_xfile.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_memory.h"
#include "framework/vector/zef_svg.h"
#include "tests/support/zef_test_file.h"
#include "views/com_tool_attrs.h"

namespace zef_test {

inline std::string views_fixture(const std::string& name) { return std::string(ZEF_FIXTURES_DIR) + "/views/" + name; }

// A tool document of the fixtures read into a new root of the kind ('5', '6', '7' with the
// subtype); null (and a failure) when it does not read.
inline std::unique_ptr<rSkinSingleRoot> tool_fixture(const std::string& name, uint8_t kind, uint8_t subtype = 0) {
  const std::string text = read_file(views_fixture(name));
  EXPECT_FALSE(text.empty()) << name;
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(kind, subtype);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!root || !flow.Open() || !root->LoadFromFlow(&flow)) {
    ADD_FAILURE() << name << ": " << (root ? root->LogText(0) : "no root");
    return nullptr;
  }
  return root;
}

// The callout with every kind of user attribute, in groups and out.
inline std::unique_ptr<rSkinSingleRoot> full_callout() { return tool_fixture("callout_full.txt", TOOL_TEXT); }

// A tool document read into a new root of the kind; null (and a failure) when it does not
// read.
inline std::unique_ptr<rSkinSingleRoot> tool_from_text(const std::string& text, uint8_t kind, uint8_t subtype = 0) {
  std::unique_ptr<rSkinSingleRoot> root = tool_root_create(kind, subtype);
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  if (!root || !flow.Open() || !root->LoadFromFlow(&flow)) {
    ADD_FAILURE() << (root ? root->LogText(0) : "no root") << "\n" << text;
    return nullptr;
  }
  return root;
}

// Edits of a document: (from, to) pairs.
using tEdits = std::vector<std::pair<std::string, std::string>>;

// A fixture's document with each (from, to) replaced once, every from required.
inline std::string fixture_edited(const std::string& name, const tEdits& edits) {
  std::string text = read_file(views_fixture(name));
  for (const auto& [from, to] : edits) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << name << ": " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Gives an SVG element the picture of an SVG text, as the designer loads one (the element
// keeps the text compressed); fails the test when it does not take it.
inline void svg_picture(rObjSVG& svg, const std::string& text) {
  auto image = std::make_unique<cImageSVG>();
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(text.data(), int64_t(text.size()));
  ASSERT_TRUE(flow.Open());
  ASSERT_TRUE(image->Open(&flow));
  void* block = nullptr;
  ASSERT_TRUE(mem_alloc(block, int64_t(text.size())));
  std::memcpy(block, text.data(), text.size());
  ASSERT_TRUE(svg.SetImage(std::move(image), block, true, int32_t(text.size())));
}

// The document of a container read from the flow, the save time masked; a note in angle
// brackets when it cannot be read.
inline std::string container_document(cFlow& flow, std::string_view signature) {
  flow.Seek(0);
  cXFile file;
  if (!file.OpenRead(&flow, signature)) return "<unreadable>";
  cWriteFlow* document = file.ReadDocument(false);
  if (!document) return "<no document>";
  std::string text(size_t(document->Size()), '\0');
  document->Seek(0);
  if (!text.empty()) document->Read(text.data(), int32_t(text.size()));
  const std::string mark = "~{#LastSave = \"";
  const size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at + mark.size(), 19, "dd.mm.yyyy;hh:mm:ss");
  return text;
}

// "KIND "caption" switch=yes|no state=yes|no entry" for an item, the entry by its name, or
// its kind and role keyword when it has none; "-" without entry.
inline std::string attr_line(const rToolAttr& attr) {
  std::string entry = "-";
  if (attr.mEntry)
    entry = !attr.mEntry->name.empty() ? attr.mEntry->name
                                       : std::to_string(attr.mEntry->kind) + "/" + std::string(role_to_keyword(attr.mEntry->role));
  return std::string(tool_attr_kind_name(attr.mKind)) + " \"" + attr.mCaption + "\" switch=" +
         (attr.mIsSwitch ? "yes" : "no") + " state=" + (attr.mState ? "yes" : "no") + " " + entry;
}

inline std::vector<std::string> attr_lines(const cToolAttrs& attrs) {
  std::vector<std::string> lines;
  for (const rToolAttr* attr = attrs.FirstAttr(); attr; attr = attrs.NextAttr(attr)) lines.push_back(attr_line(*attr));
  return lines;
}

}  // namespace zef_test
