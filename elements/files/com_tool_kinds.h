// The ten kinds of tool documents, once: the extension a file of the kind carries, the kind
// character and subtype the programs name it by, its caption and the format its container's
// first line names. Only the first three kinds ('5', '6' and '7' with subtypes 1 to 5) have
// roots (tool_root_create); the others are known by name, for listings and lookups.
//
//   const rToolKind* row = tool_kind_find(TOOL_TYPE, TYPE_TOOL_LINE);   // ".VectorLineTool"
//   std::string first = tool_kind_header(*row);
//   // ~{ZodiZero <format="Vector Type Tool - Line";version=1.0>}
//
// The callout kind's format is "Vector Text Tool", as its files have always said.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kinds without a root of their own; TOOL_TEXT, TOOL_MAGNIFIER and TOOL_TYPE are the
// roots' list ids (com_skins_root.h).
enum : uint8_t {
  TOOL_IMAGE = '8',
  TOOL_BUTTON = '9',
  TOOL_STICKY_NOTE = '<',
};

struct rToolKind {
  std::string_view extension;  // with its dot: ".VectorCalloutTool"
  uint8_t kind;                // '5' ... '9', '<'
  uint8_t subtype;             // 1 to 5 for '7', else 0
  std::string_view caption;    // "Callout Tool"
  std::string_view format;     // the first line's format: "Vector Text Tool"
};

inline constexpr int32_t cnToolKindCount = 10;
// In this order: the lookups take the first row that matches.
inline constexpr rToolKind cnToolKinds[cnToolKindCount] = {
    {".VectorCalloutTool", '5', 0, "Callout Tool", "Vector Text Tool"},
    {".VectorMagnifierTool", '6', 0, "Magnifier Tool", "Vector Magnifier Tool"},
    {".VectorLineTool", '7', 1, "Line Tool", "Vector Type Tool - Line"},
    {".VectorEllipseTool", '7', 2, "Ellipse Tool", "Vector Type Tool - Ellipse"},
    {".VectorRectangleTool", '7', 3, "Rectangle Tool", "Vector Type Tool - Rectangle"},
    {".VectorShapeTool", '7', 4, "Shape Tool", "Vector Type Tool - Shape"},
    {".VectorTextTool", '7', 5, "Text Tool", "Vector Type Tool - Text"},
    {".VectorImageTool", '8', 0, "Image Tool", "Vector Image Tool"},
    {".VectorButton", '9', 0, "Vector Button", "Vector Button"},
    {".VectorStickyNote", '<', 0, "Sticky Note", "Vector Sticky Note"},
};

// The row of a kind: for '7' the row of the subtype (null for a subtype outside 1 to 5), for
// the other kinds their one row whatever the subtype; null for a kind not in the table.
const rToolKind* tool_kind_find(uint8_t kind, uint8_t subtype);
// The row whose extension equals the given one, compared without regard to ASCII case and
// with trailing blanks cut; null for none (an empty extension included).
const rToolKind* tool_kind_of_extension(std::string_view extension);
// The container's first line of a file of the kind.
std::string tool_kind_header(const rToolKind& row);
