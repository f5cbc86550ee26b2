/*
 * Looks up rows of the constant tool kind table by kind and subtype or by file extension, and
 * builds a container's first line from a row. The pointers handed out point into that table, so
 * callers never free them.
 */
#include "elements/files/com_tool_kinds.h"

namespace {

// Bytes outside a to z pass unchanged, so the comparison does not depend on the locale.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool same_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

}  // namespace

const rToolKind* tool_kind_find(uint8_t kind, uint8_t subtype) {
  for (const rToolKind& row : cnToolKinds) {
    // For '8' with subtype 3 the subtype is ignored and the image row is returned.
    if (row.kind != kind) continue;
    // Only the type tool tells its rows apart by the subtype.
    if (kind != '7' || row.subtype == subtype) return &row;
  }
  return nullptr;
}

const rToolKind* tool_kind_of_extension(std::string_view extension) {
  while (!extension.empty() && (extension.back() == ' ' || extension.back() == '\t')) extension.remove_suffix(1);
  if (extension.empty()) return nullptr;
  for (const rToolKind& row : cnToolKinds)
    if (same_ascii_case(row.extension, extension)) return &row;
  return nullptr;
}

std::string tool_kind_header(const rToolKind& row) {
  return "~{ZodiZero <format=\"" + std::string(row.format) + "\";version=1.0>}";
}
