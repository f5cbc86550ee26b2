/*
 * Wraps the shared tool-kind table for the designer window. The two lookups copy a found row into
 * the caller's outputs and return false before writing any of them when there is no row. The tab
 * caption and the window title both pass untitled_name's result to file_name_caption, so they
 * agree on the name and on the mark for unsaved changes.
 */
#include "designer/model/com_designer_kinds.h"

#include "library/model/com_window_rules.h"
#include "elements/files/com_tool_kinds.h"

bool KindOfExtension(std::string_view extension, uint8_t& kind, uint8_t& subtype) {
  const rToolKind* row = tool_kind_of_extension(extension);
  if (!row) return false;
  kind = row->kind;
  subtype = row->subtype;
  return true;
}

bool DescribeKind(uint8_t kind, uint8_t subtype, std::string& first_line, std::string& extension,
                  std::string& caption) {
  const rToolKind* row = tool_kind_find(kind, subtype);
  if (!row) return false;
  first_line = tool_kind_header(*row);
  extension = row->extension;
  caption = row->caption;
  return true;
}

namespace {

// What a new document of the kind is called until it is saved.
std::string untitled_name(uint8_t kind, uint8_t subtype) {
  // The kind is a character code, so '7' never equals the number 7. A '7' whose subtype has no row
  // leaves the switch and gets the plain "New Tool".
  switch (kind) {
    case '5':
      return "New Callout Tool";
    case '6':
      return "New Magnifier Tool";
    case '7':
      if (const rToolKind* row = tool_kind_find(kind, subtype)) return "New " + std::string(row->caption);
      break;
    default:
      break;
  }
  return "New Tool";
}

}  // namespace

std::string document_tab_caption(bool has_document, std::string_view file_name, uint8_t kind, uint8_t subtype,
                                 bool modified) {
  if (!has_document) return "  Start Menu  ";
  return "  " + file_name_caption(file_name, modified, untitled_name(kind, subtype)).caption;
}

std::string document_window_title(bool has_document, std::string_view file_name, uint8_t kind, uint8_t subtype,
                                  bool modified, std::string_view program_title) {
  if (!has_document) return std::string(program_title);
  return file_name_caption(file_name, modified, untitled_name(kind, subtype)).caption + " - " +
         std::string(program_title);
}
