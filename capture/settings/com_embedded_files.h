// The files the main program carries inside itself: the icons of every window, the seven
// built-in tools and the two logos, registered by name in the framework's resource
// registry, where every loader by name (bitmap_load_file, image_load_file, svg_load_file,
// flow_open_by_name) finds them before any file on disk. Names are keys, never paths:
// "..\dlg_error.png" finds the icon, "dlg_error.png" finds nothing.
//
//   embedded_files_register();                         // once, at start
//   auto icon = bitmap_load_file("..\\dlg_error.png");
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Every name, in the order they are registered.
inline constexpr int32_t cnEmbeddedNameCount = 148;
extern const char* const cnEmbeddedNames[cnEmbeddedNameCount];

// A built-in tool: its embedded name and the root its document is for.
struct rEmbeddedTool {
  const char* name;
  uint8_t kind;     // TOOL_TEXT, TOOL_MAGNIFIER or TOOL_TYPE
  uint8_t subtype;  // TYPE_TOOL_* for TOOL_TYPE, else 0
};
inline constexpr int32_t cnEmbeddedToolCount = 7;
extern const rEmbeddedTool cnEmbeddedTools[cnEmbeddedToolCount];

// Registers every name with its compiled-in bytes, in order; a name already registered
// keeps what it has. The count of names registered, cnEmbeddedNameCount when all were.
int32_t embedded_files_register();
// The same for a list of names of one's own (the tools designer's): a name the program
// does not carry stays unregistered. The count of names registered.
int32_t embedded_names_register(std::span<const char* const> names);

// The compiled-in bytes of a name ("..\" and the file name, exactly); false when the
// program carries no such file.
bool embedded_file_data(std::string_view name, const void*& data, int64_t& size);
