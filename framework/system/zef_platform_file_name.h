// cFileName: one file or directory name, split into its parts on demand.
//
// Names are POSIX paths: components separated by "/", no drive letters. The root "/"
// stands where other systems have a drive: Drive answers "/" for a rooted name and the
// empty text for a relative one, while the root still is the first level of the path
// ("/a/b/f.txt": path "/a/b/" with the levels "/", "a/", "b/"). The text is kept as the
// bytes handed to the platform, unchanged.
//
// A name is stored exactly as assigned and tested only when a part is asked for. Each part
// is computed once and held until the name changes. No operation raises: a failure leaves
// its code (and the tag that says where) in LastError and answers the empty text, false or
// null.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/zef_base.h"

class cExceptionString;

// Codes of the file-name unit.
enum : int32_t {
  errInvalidPathString = 299,
  errCharNotAllowed = 300,
  errCharNotExpected = 301,
  errSeqNotComplete = 302,
};

// The provider of the file-name unit's codes; other codes go to base_error_string.
std::unique_ptr<cExceptionString> file_name_error_string(int32_t code);

// Whether a path ends in the folder separator "/".
inline bool path_ends_with_separator(std::string_view path) { return !path.empty() && path.back() == '/'; }

class cFileName : public cBase {
  ZEF_KIND(cFileName, cBase)

public:
  // A name without text (which differs from a name assigned the empty text).
  cFileName() = default;
  explicit cFileName(std::string_view text) { Assign(text); }
  static cFileName CreateFromChars(const char* text);
  static cFileName CreateFromParts(std::string_view path, std::string_view name, std::string_view extension);

  // A copy of the text, the held parts and the error state; null when memory runs out
  // (this name's last error then says so).
  std::unique_ptr<cFileName> Clone();

  // ---- assignment: each replaces the whole name and drops the held parts ----
  bool Assign(std::string_view text);
  // A null text assigns the empty text.
  bool AssignChars(const char* text);
  // path; "/" unless the path is empty or ends with one; name; "." unless the extension is
  // empty or begins with one; extension.
  bool AssignParts(std::string_view path, std::string_view name, std::string_view extension);
  bool AssignPartsChars(const char* path, const char* name, const char* extension);
  // The drive (a root folder such as "/"; its trailing "/" dropped), then the path, always
  // rooted when drive or path is given, then name and extension as AssignParts.
  bool AssignAllParts(std::string_view drive, std::string_view path, std::string_view name,
                      std::string_view extension);
  // Frees the held parts.
  void ClearParts();

  // ---- parts: owned by the name, valid until it changes; empty when absent or failed ----
  bool HasText() const { return mText.has_value(); }
  const std::string& FullName() const;
  // The text as handed to the platform. POSIX has no long-name prefix: the text itself.
  const std::string& SystemName() const;
  // "/" for a rooted name, else empty.
  const std::string& Drive() const;
  const std::string& Path() const;
  // The directory: the path with its root, "/a/b/" for "/a/b/f.txt".
  const std::string& FullPath() const;
  // The index-th level of the path with its closing "/", counted from 1.
  const std::string& PathPart(int32_t index) const;
  const std::string& LastPathPart() const;
  const std::string& Name() const;
  // The extension with its dot.
  const std::string& Extension() const;
  const std::string& NameWithExtension() const;
  // The levels counted by a fresh parse; after a refused text the levels reached before
  // the fault, with the parse's own code in LastError.
  int32_t PathLevels() const;

  // ---- changes: on success the held parts are dropped ----
  // Empty: the name loses its root and becomes relative. Otherwise the name's path is put
  // under the given root folder ("/" makes a relative name rooted).
  bool SetDrive(std::string_view drive);
  // Replaces the path; a new path is always rooted; empty removes it.
  bool SetPath(std::string_view path);
  // Replaces the directory, keeps name and extension.
  bool SetFullPath(std::string_view directory);
  bool SetFullPathChars(const char* directory);
  bool SetName(std::string_view name);
  bool SetNameChars(const char* name);
  // Replaces the extension ("png" and ".png" alike); empty removes it with its dot.
  bool SetExtension(std::string_view extension);
  bool SetExtensionChars(const char* extension);
  // Appends one level to the path. A rooted name stays rooted and a relative one relative.
  bool IncreasePath(std::string_view level);
  // Appends "/" unless the text ends with one (an empty text stays empty).
  bool AddBackslash();
  // Replaces the name by its absolute form: relative to the current folder, with "." and
  // ".." resolved by their names (links are not followed).
  bool Expand();

  // ---- error state ----
  int32_t LastError() const { return mLastError; }
  // The tag of the last failure, such as "{// at offs 2}"; empty after a success.
  const std::string& LastErrorTag() const { return mLastTag; }
  // For the file functions, which leave their codes in the name they were given.
  void SetLastError(int32_t code, std::string_view tag = {});

private:
  // Where the pieces of the text begin; -1 for none.
  struct rScan {
    int64_t path = -1;
    int64_t name = -1;
    int64_t extension = -1;
    int64_t name_or_extension = -1;
    int64_t drive_or_path = -1;
    bool rooted = false;
  };
  enum class ePart { Drive, Path, Directory, Name, Extension, NameWithExtension };

  // The one pass over the text; false (with the code and tag in the error state) when the
  // text holds a refused character or sequence.
  bool scan_buffer(rScan& scan) const;
  // Parses for a getter or setter; a refused text leaves 291 "{Self.scan_buffer}".
  bool ParseForUse(rScan& scan) const;
  const std::string& HeldPart(std::optional<std::string>& held, ePart part) const;
  std::string Extent(const rScan& scan, ePart part) const;
  // The text from a scan's offset to its end; empty for -1.
  std::string_view TextFrom(int64_t offset) const;
  // Takes over a new text: drops the held parts.
  void Replace(std::string text);
  // Runs an operation: a failure leaves its code and tag in the error state and answers
  // the failure value; the name stays as it was.
  template <class R, class F>
  R Guard(R failure, F&& body) const;
  void Fail(int32_t code, std::string_view tag = {}) const;
  // True for a name with text, clearing the error state; else false with 281 in it.
  bool Named() const;

  std::optional<std::string> mText;
  // Held parts and the error state change on reads too.
  mutable std::optional<std::string> mNameWithExtension;
  mutable std::optional<std::string> mDrive;
  mutable std::optional<std::string> mPath;
  mutable std::optional<std::string> mDirectory;
  mutable std::optional<std::string> mPathLevel;
  mutable std::optional<std::string> mName;
  mutable std::optional<std::string> mExtension;
  mutable int32_t mLastError = 0;
  mutable std::string mLastTag;
  mutable int32_t mLevels = 0;
  mutable int32_t mLevelIndex = 0;
};
