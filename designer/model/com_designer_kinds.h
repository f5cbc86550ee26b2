// The designer's view of the tool kinds (elements/files/com_tool_kinds.h): the two lookups
// between a file's extension and the kind of document the window keeps, the caption of the
// document tab, and the choices of the type-tool menu.
//
//   uint8_t kind = 0, subtype = 0;
//   if (KindOfExtension(".vectorlinetool", kind, subtype)) ...     // '7', 1
//   std::string first, extension, caption;
//   if (DescribeKind(kind, subtype, first, extension, caption)) ... // caption "Line Tool"
//
// Pure routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kind ('5' ... '9', '<') and subtype (1 to 5 for '7', else 0) of a file's extension
// (with its dot), compared without regard to case and with trailing blanks cut. False, both
// outputs left as they were, for an extension that names no kind (an empty one included).
bool KindOfExtension(std::string_view extension, uint8_t& kind, uint8_t& subtype);
// The first line, extension and caption of a kind. For '7' the subtype must be 1 to 5;
// the other kinds take any subtype. False, the three texts left as they were, for a kind or
// type-tool subtype the table lacks.
bool DescribeKind(uint8_t kind, uint8_t subtype, std::string& first_line, std::string& extension,
                  std::string& caption);

// The document tab's caption: "  Start Menu  " without a document; else two blanks and the
// composer's file-name caption: "[ " + the file name + " ]" for a document with one, else
// "[ New Callout Tool ]" ('5'), "[ New Magnifier Tool ]" ('6'), "[ New " + the type tool's
// caption + " ]" ('7') or "[ New Tool ]"; unsaved changes put "*" after the "[ ".
std::string document_tab_caption(bool has_document, std::string_view file_name, uint8_t kind, uint8_t subtype,
                                 bool modified);
// The window's title: the tab's caption (without its blanks) before the program's title when
// there is a document, else the program's title alone.
std::string document_window_title(bool has_document, std::string_view file_name, uint8_t kind, uint8_t subtype,
                                  bool modified, std::string_view program_title);

// The type-tool menu's choices, in menu order: caption, subtype and the picture of its item.
struct rTypeToolChoice {
  const char* caption;
  uint8_t subtype;
  const char* picture;
};
inline constexpr rTypeToolChoice cnTypeToolChoices[5] = {
    {"Line Tool", 1, "..\\tool_line.png"},
    {"Ellipse Tool", 2, "..\\tool_ellipse.png"},
    {"Rectangle Tool", 3, "..\\tool_rectangle.png"},
    {"Shape or Clipart Tool", 4, "..\\tool_shape.png"},
    {"Text Tool", 5, "..\\tool_text.png"},
};
