#include "designer/model/com_designer_kinds.h"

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

std::string document_tab_caption(bool has_document, std::string_view file_name, uint8_t kind, uint8_t subtype) {
  if (!has_document) return "  Start Menu  ";
  if (!file_name.empty()) return "  " + std::string(file_name);
  switch (kind) {
    case '5':
      return "  [ New Callout Tool ]";
    case '6':
      return "  [ New Magnifier Tool ]";
    case '7':
      if (const rToolKind* row = tool_kind_find(kind, subtype)) return "  [ New " + std::string(row->caption) + " ]";
      break;
    default:
      break;
  }
  return "  [ New Tool ]";
}
