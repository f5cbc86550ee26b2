// Key files of the desktop-entry kind: "[Group]" lines, then "Key=Value" lines, UTF-8. The
// menu entries, the desktop icon, the autostart entries and the product's uninstall entry
// are all written and read here.
//
//   const rKeyFileLine lines[] = {{"Type", "Application"}, {"Name", "Pictavon Free"}, {"Exec", exec}};
//   key_file_save(path, "Desktop Entry", lines, 0644);
//   std::string value;
//   if (key_file_read(path, "Desktop Entry", "Exec", value)) ...
//
// Values are strings. The writer escapes "\" as "\\" and a leading blank as "\s"; the reader
// undoes \s \n \t \r and \\ (any other escaped character stands for itself) and drops the
// blanks around "=". Entries may be changed by anyone who can write them, so both sides
// keep a value on its one line: a value that holds a control character, or one that is not
// UTF-8, is not written, and a value that holds a control character once its escapes are
// undone is not answered.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Key files larger than this are not read: no entry of ours comes near it.
inline constexpr int64_t cnKeyFileMaxBytes = 64 * 1024;

struct rKeyFileLine {
  std::string_view key;
  std::string_view value;
};

// The text of one group: "[group]" and a "key=value" line per line given, each ended by a
// line feed. False when the group or a key is empty or holds anything but letters, digits
// and "-" (a group: anything but printable ASCII without "[" and "]"), or a value is refused
// as above.
bool key_file_text(std::string_view group, std::span<const rKeyFileLine> lines, std::string& text);
// Saves that text as the file through a temporary file renamed over it, with exactly the
// mode; a link in its place is replaced, never written through. False when the text is
// refused or the file cannot be written.
bool key_file_save(std::string_view path, std::string_view group, std::span<const rKeyFileLine> lines,
                   int32_t mode);

// The value of the first line of key inside a group named group (both matched exactly, case
// included; "Name[de]" is not "Name"), escapes undone. False, with value empty, when there is
// none or it is refused.
bool key_file_value(std::string_view text, std::string_view group, std::string_view key, std::string& value);
// The same of a file, read up to cnKeyFileMaxBytes; false for a missing or larger file.
bool key_file_read(std::string_view path, std::string_view group, std::string_view key, std::string& value);

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or code above
// U+10FFFF).
bool utf8_well_formed(std::string_view text);
