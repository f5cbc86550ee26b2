// The tool kind a fuzz input's bytes declare: the header of each tool kind is tried in turn;
// bytes that begin with none are read as a text tool. And the tool those bytes load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "elements/files/com_skins_jobs.h"
#include "elements/files/com_skins_root.h"
#include "framework/core/zef_base_flow.h"

namespace zef_fuzz {

struct rToolKind {
  uint8_t kind;
  uint8_t subtype;
};

// The kind whose header the bytes begin with, and that header; the text tool when none.
inline rToolKind tool_kind_of(const uint8_t* data, size_t size, std::string& header) {
  const rToolKind kinds[] = {{TOOL_TEXT, 0}, {TOOL_MAGNIFIER, 0}, {TOOL_TYPE, 1}, {TOOL_TYPE, 2},
                             {TOOL_TYPE, 3}, {TOOL_TYPE, 4},      {TOOL_TYPE, 5}};
  for (const rToolKind& k : kinds) {
    header = tool_file_header(k.kind, k.subtype);
    if (size >= header.size() && std::memcmp(data, header.data(), header.size()) == 0) return k;
  }
  header = tool_file_header(TOOL_TEXT, 0);
  return kinds[0];
}

// The tool the bytes load as the kind they declare (read synchronously); null when the
// reader refuses them.
inline std::unique_ptr<rSkinSingleRoot> tool_root_of(const uint8_t* data, size_t size) {
  std::string header;
  const rToolKind kind = tool_kind_of(data, size, header);
  cMemoryFlow input = cMemoryFlow::CreateOnMemory(data, int64_t(size));
  if (!input.Open()) return nullptr;
  cLoadSkin load("", header, kind.kind, kind.subtype, &input);
  if (!load.Start(false)) return nullptr;
  std::unique_ptr<rSkinSingleRoot> root = load.TakeRoot();
  if (!root) std::abort();  // a load that succeeded hands its root over
  return root;
}

}  // namespace zef_fuzz
