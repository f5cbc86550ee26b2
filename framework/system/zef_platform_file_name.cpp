/*
 * Holds a file name as one text and splits it into parts on demand. Reading a part runs
 * scan_buffer, which finds offsets in a single pass, then Extent cuts the piece out and HeldPart
 * keeps it for the next call. Changes compose a whole new text and pass it to Replace, which drops
 * the kept parts. A name never assigned differs from an assigned empty one: the first fails with
 * errInvariant. Const getters also write the kept parts and the last error, so threads sharing an
 * object need a lock.
 */
#include "framework/system/zef_platform_file_name.h"

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <initializer_list>
#include <new>
#include <vector>

#include "framework/core/zef_base_error.h"

namespace {

// Getters return references, so they need an object that outlives the call when there is no part
// to give.
const std::string cnEmpty;

// A null pointer becomes an empty view, because building a string_view from null is undefined.
std::string_view chars(const char* text) { return text ? std::string_view(text) : std::string_view(); }

bool begins_with_separator(std::string_view text) { return !text.empty() && text.front() == '/'; }

// Joins the pieces with one allocation of the exact length.
std::string compose(std::initializer_list<std::string_view> pieces) {
  // The lengths are summed first so that the appends below never reallocate.
  size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  std::string text;
  text.reserve(length);
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

// The condition names the reasons to leave the separator out: true gives nothing, false gives "/".
std::string_view separator_unless(bool condition) { return condition ? std::string_view() : std::string_view("/"); }

// "." before an extension that lacks it.
std::string_view dot_for(std::string_view extension) {
  return extension.empty() || extension.front() == '.' ? std::string_view() : std::string_view(".");
}

constexpr rErrorText cnFileNameCodes[] = {
    {errInvalidPathString, "errInvalidPathString",
     "Raised by DecreasePath method when Path part contains unexpected characters."},
    {errCharNotAllowed, "errCharNotAllowed", "cFileName string contains character which is not allowed."},
    {errCharNotExpected, "errCharNotExpected", "cFileName string contains illegal sequence of characters."},
    {errSeqNotComplete, "errSeqNotComplete", "cFileName string contains an unfinished sequence of characters."},
};

}  // namespace

std::unique_ptr<cExceptionString> file_name_error_string(int32_t code) {
  return unit_error_string(code, file_name_error_string, cnFileNameCodes);
}

// ---- construction and error state ----

cFileName cFileName::CreateFromChars(const char* text) {
  cFileName name;
  name.AssignChars(text);
  return name;
}

cFileName cFileName::CreateFromParts(std::string_view path, std::string_view name, std::string_view extension) {
  cFileName file_name;
  file_name.AssignParts(path, name, extension);
  return file_name;
}

void cFileName::SetLastError(int32_t code, std::string_view tag) { Fail(code, tag); }

void cFileName::Fail(int32_t code, std::string_view tag) const {
  mLastError = code;
  mLastTag.assign(tag);
}

// Overwrites the last error either way, so even a plain FullName() on an assigned name clears an
// earlier failure. Read the error before calling another getter.
bool cFileName::Named() const {
  Fail(mText ? errNone : errInvariant);
  return mText.has_value();
}

// The view points into mText and dies with the next Replace. A negative offset means the part is
// absent and gives an empty view; mText must hold a value.
std::string_view cFileName::TextFrom(int64_t offset) const {
  return offset >= 0 ? std::string_view(*mText).substr(size_t(offset)) : std::string_view();
}

// Runs the body with this object's error fields as the place for what it raises, and answers
// failure in that case. The result type follows from failure, so both must agree.
template <class R, class F>
R cFileName::Guard(R failure, F&& body) const {
  return zef_guarded_code(mLastError, mLastTag, std::move(failure), std::forward<F>(body));
}

// The text is taken by value: callers compose it from views into the old mText, and it must be
// complete before the old text is overwritten.
void cFileName::Replace(std::string text) {
  mText = std::move(text);
  ClearParts();
  Fail(errNone);
}

// Each part derived from the old text must go, or a getter would answer for the previous name.
// mLevels is left alone because scan_buffer sets it anew on each run.
void cFileName::ClearParts() {
  mNameWithExtension.reset();
  mDrive.reset();
  mPath.reset();
  mDirectory.reset();
  mPathLevel.reset();
  mName.reset();
  mExtension.reset();
  mLevelIndex = 0;
}

std::unique_ptr<cFileName> cFileName::Clone() {
  return Guard(std::unique_ptr<cFileName>(), [&] {
    try {
      return std::make_unique<cFileName>(*this);
    } catch (const std::bad_alloc&) {
      raise_error(errNEnoughMem, "{copy_char}");
    }
  });
}

// ---- the parse ----

bool cFileName::scan_buffer(rScan& scan) const {
  // Offsets start out absent, which the code below marks as -1. For "/data/shot.png" the scan ends
  // with path 0, name 6, extension 10 and two levels, "/" and "data/".
  scan = rScan{};
  mLevels = 0;
  if (!Named()) return false;

  // Refuses the text at offset i.
  const auto refuse = [&](int32_t code, const char* opening, size_t i) {
    // The tag carries the offset of the offending character: "a//b" fails with "{// at offs 2}",
    // the second separator.
    Fail(code, compose({opening, std::to_string(i), "}"}));
    return false;
  };

  // Root is kept apart from AfterSeparator because the leading "/" is counted as a level only once
  // it is known what follows. Dot means the last character was a dot that may still turn out to
  // belong to the name.
  enum class eState { Start, Root, AfterSeparator, InName, Dot, InExtension };
  eState state = eState::Start;
  const std::string& text = *mText;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto here = static_cast<int64_t>(i);
    // The platform refuses only the zero byte in names; any other byte is a character.
    if (c == '\0') return refuse(errCharNotAllowed, "{#0 at offs ", i);
    switch (state) {
      case eState::Start:
        if (c == '/') {
          scan.path = here;
          scan.rooted = true;
          state = eState::Root;
        } else if (c == '.') {
          // A leading dot opens an extension and no name: ".profile" has the extension ".profile"
          // and an empty name.
          scan.path = scan.extension = here;
          state = eState::Dot;
        } else {
          scan.path = scan.name = here;
          state = eState::InName;
        }
        break;
      case eState::Root:
      case eState::AfterSeparator:
        // An empty component ("a//b", "//x") is a fault of composition.
        if (c == '/') return refuse(errCharNotExpected, "{// at offs ", i);
        // Counts the root level now that another character follows it; a text of "/" alone is
        // counted after the loop.
        if (state == eState::Root) ++mLevels;
        if (c == '.') {
          scan.extension = here;
          state = eState::Dot;
        } else {
          scan.name = here;
          state = eState::InName;
        }
        break;
      case eState::InName:
      case eState::Dot:
      case eState::InExtension:
        if (c == '/') {
          // What looked like a name or an extension was a folder, so both are forgotten: in
          // "conf.d/list" the ".d" is no extension.
          scan.name = scan.extension = -1;
          ++mLevels;
          state = eState::AfterSeparator;
        } else if (c == '.') {
          // A further dot: what came before belongs to the name.
          if (state != eState::InName && scan.name < 0) scan.name = scan.extension;
          // The last dot wins. "a.tar.gz" gives the name "a.tar" and the extension ".gz", while
          // ".tar.gz" gives ".tar" and ".gz" since the first dot was turned into the start of the
          // name.
          scan.extension = here;
          if (state != eState::InExtension) state = eState::Dot;
        } else if (state == eState::Dot) {
          state = eState::InExtension;
        }
        break;
    }
  }
  if (state == eState::Root) {
    ++mLevels;  // "/" alone is the root path
  } else if (state == eState::Dot) {
    // Trailing dots belong to the name.
    if (scan.name < 0) scan.name = scan.extension;
    // With "a." the name is "a." and there is no extension.
    scan.extension = -1;
  }
  // The first character was noted as the start of a path before any separator was seen. Without
  // one, as in "shot.png", there is no path and the mark is withdrawn.
  if (mLevels == 0) scan.path = -1;
  // This is the border between path and file. It stays -1 when the text ends with a separator, and
  // the path then runs to the end of the text.
  scan.name_or_extension = scan.name >= 0 ? scan.name : scan.extension;
  scan.drive_or_path = scan.path;
  return true;
}

bool cFileName::ParseForUse(rScan& scan) const {
  if (scan_buffer(scan)) return true;
  // Replaces the precise code and offset left by the scan with a general one. PathLevels calls
  // scan_buffer directly and so keeps the precise error.
  Fail(errPrivateCall, "{Self.scan_buffer}");
  return false;
}

std::string cFileName::Extent(const rScan& scan, ePart part) const {
  const std::string& text = *mText;
  const auto piece = [&](int64_t from, int64_t to) -> std::string {
    // A missing start means a missing part, while a missing end means the part runs to the end of
    // the text.
    if (from < 0) return {};
    if (to < 0) to = static_cast<int64_t>(text.size());
    return text.substr(size_t(from), size_t(to - from));
  };
  switch (part) {
    case ePart::Drive:
      return scan.rooted ? "/" : "";
    case ePart::Path:
      return piece(scan.path, scan.name_or_extension);
    case ePart::Directory:
      // Gives the same text as Path, because scan_buffer sets both starts to the same offset; the
      // root "/" is included in each.
      return piece(scan.drive_or_path, scan.name_or_extension);
    case ePart::Name:
      return piece(scan.name, scan.extension);
    case ePart::Extension:
      return piece(scan.extension, -1);
    case ePart::NameWithExtension:
      return piece(scan.name_or_extension, -1);
  }
  return {};
}

// ---- parts ----

const std::string& cFileName::HeldPart(std::optional<std::string>& held, ePart part) const {
  // A kept part returns at once and leaves the last error untouched, unlike a first read. The
  // reference is good until the name changes.
  if (held) return *held;
  // The reference wrapper lets Guard return by value without copying the string; a plain string
  // result would leave this method returning a reference to a temporary.
  return Guard(std::cref(cnEmpty), [&]() -> std::reference_wrapper<const std::string> {
    if (!Named()) return cnEmpty;
    rScan scan;
    if (!ParseForUse(scan)) return cnEmpty;
    held = Extent(scan, part);
    return *held;
  });
}

// Needs no parse, so a text that scan_buffer would refuse can still be read whole.
const std::string& cFileName::FullName() const { return Named() ? *mText : cnEmpty; }

const std::string& cFileName::SystemName() const { return FullName(); }

const std::string& cFileName::Drive() const { return HeldPart(mDrive, ePart::Drive); }
const std::string& cFileName::Path() const { return HeldPart(mPath, ePart::Path); }
const std::string& cFileName::FullPath() const { return HeldPart(mDirectory, ePart::Directory); }
const std::string& cFileName::Name() const { return HeldPart(mName, ePart::Name); }
const std::string& cFileName::Extension() const { return HeldPart(mExtension, ePart::Extension); }
const std::string& cFileName::NameWithExtension() const { return HeldPart(mNameWithExtension, ePart::NameWithExtension); }

const std::string& cFileName::PathPart(int32_t index) const {
  // Only one level is kept at a time, under its number in mLevelIndex. Asking for another drops
  // it, which also ends references from the earlier call.
  if (mPathLevel && mLevelIndex != index) {
    mPathLevel.reset();
    mLevelIndex = 0;
  }
  if (mPathLevel) return *mPathLevel;
  return Guard(std::cref(cnEmpty), [&]() -> std::reference_wrapper<const std::string> {
    if (!Named()) return cnEmpty;
    mLevelIndex = 0;
    rScan scan;
    if (!ParseForUse(scan)) return cnEmpty;
    // A bare file name such as "shot.png" has no levels to number.
    if (scan.path < 0) raise_error(errInvariant, "{path=NIL}");
    const std::string& text = *mText;
    // Stopping at the file's first character keeps the file itself from being returned as a level.
    const size_t end = scan.name_or_extension >= 0 ? size_t(scan.name_or_extension) : text.size();
    // Walk the path's characters: level k begins after the (k-1)-th separator; the root
    // "/" is level 1 by itself.
    int32_t level = 1;
    int64_t begin = -1;
    size_t length = 0;
    enum class eWalk { AtStart, Skipping, NextBegins, Collecting } walk = eWalk::AtStart;
    // For "/data/img/x.png", index 1 gives "/", 2 gives "data/" and 3 gives "img/". For index 3
    // the separators at offsets 0 and 5 raise level to 3, and collecting runs from offset 6
    // through the separator at 9.
    for (size_t i = size_t(scan.path); i < end; ++i) {
      const char c = text[i];
      if (walk == eWalk::AtStart && level == index) {
        begin = int64_t(i);
        length = 1;
        if (c == '/') break;
        walk = eWalk::Collecting;
      } else if (walk == eWalk::AtStart || walk == eWalk::Skipping) {
        walk = eWalk::Skipping;
        if (c == '/' && ++level == index) walk = eWalk::NextBegins;
      } else if (walk == eWalk::NextBegins) {
        // The start is set on the character after the separator, so a separator that ends the path
        // opens no further level.
        begin = int64_t(i);
        length = 1;
        walk = eWalk::Collecting;
      } else {
        ++length;
        if (c == '/') break;
      }
    }
    // Reached for an index below 1 or above the number of levels.
    if (begin < 0) raise_error(errInvariant, "{from=NIL}");
    mPathLevel = text.substr(size_t(begin), length);
    mLevelIndex = index;
    return *mPathLevel;
  });
}

const std::string& cFileName::LastPathPart() const {
  if (!Named()) return cnEmpty;
  // The parse is run for its side effect: it brings mLevels up to date, and that is the number of
  // the last level.
  rScan scan;
  if (!ParseForUse(scan)) return cnEmpty;
  return mLevels > 0 ? PathPart(mLevels) : cnEmpty;
}

// Scans anew on each call. "/a/x" has 2 levels, "a/b/x" also 2, and a bare or unassigned name 0.
int32_t cFileName::PathLevels() const {
  rScan scan;
  scan_buffer(scan);
  return mLevels;
}

// ---- assignment ----

bool cFileName::Assign(std::string_view text) {
  // Nothing is checked here: "a//b" is accepted, and the fault shows only when a part is asked
  // for.
  return Guard(false, [&] {
    Replace(std::string(text));
    return true;
  });
}

// A null pointer assigns an empty text, so the object counts as named afterwards.
bool cFileName::AssignChars(const char* text) { return Assign(chars(text)); }

// The path is taken as it stands: "data", "shot" and "png" give the relative "data/shot.png". The
// separator and the dot are added only where missing.
bool cFileName::AssignParts(std::string_view path, std::string_view name, std::string_view extension) {
  return Guard(false, [&] {
    Replace(compose({path, separator_unless(path.empty() || path_ends_with_separator(path)), name, dot_for(extension),
                     extension}));
    return true;
  });
}

bool cFileName::AssignPartsChars(const char* path, const char* name, const char* extension) {
  return AssignParts(chars(path), chars(name), chars(extension));
}

bool cFileName::AssignAllParts(std::string_view drive, std::string_view path, std::string_view name,
                               std::string_view extension) {
  return Guard(false, [&] {
    // Trailing separators are stripped from the drive so that one can be put back where needed.
    // Drive "/" with path "data" gives an empty root, then "/", then "data/".
    std::string_view root = drive;
    while (path_ends_with_separator(root)) root.remove_suffix(1);
    // A path alone is enough to root the name: unlike AssignParts, path "data" with an empty drive
    // gives "/data/". Only with both empty does the name stay relative.
    const bool rooted = !drive.empty() || !path.empty();
    Replace(compose({root, separator_unless(!rooted || begins_with_separator(path)), path,
                     separator_unless(path.empty() || path_ends_with_separator(path)), name, dot_for(extension),
                     extension}));
    return true;
  });
}

// ---- changes ----

bool cFileName::SetDrive(std::string_view drive) {
  if (!mText) return AssignAllParts(drive, {}, {}, {});
  return Guard(false, [&] {
    rScan scan;
    if (!ParseForUse(scan)) return false;
    // A path or a file part starts at offset 0 when present, so this is the whole text, or nothing
    // for an empty one.
    std::string_view rest = TextFrom(scan.path >= 0 ? scan.path : scan.name_or_extension);
    if (drive.empty()) {
      // Without a root the name is relative.
      if (begins_with_separator(rest)) rest.remove_prefix(1);
      Replace(std::string(rest));
      return true;
    }
    std::string_view root = drive;
    while (path_ends_with_separator(root)) root.remove_suffix(1);
    // The drive goes in front of the existing text: "/mnt" on "/a/b" gives "/mnt/a/b", and "/" on
    // "a/b" gives "/a/b".
    Replace(compose({root, separator_unless(begins_with_separator(rest)), rest}));
    return true;
  });
}

bool cFileName::SetPath(std::string_view path) {
  if (!mText) return AssignAllParts({}, path, {}, {});
  return Guard(false, [&] {
    rScan scan;
    if (!ParseForUse(scan)) return false;
    const std::string_view tail = TextFrom(scan.name_or_extension);
    // The new path is always rooted: "data" on "shot.png" gives "/data/shot.png", where
    // SetFullPath gives "data/shot.png". An empty path leaves just the file part.
    Replace(compose({separator_unless(path.empty() || begins_with_separator(path)), path,
                     separator_unless(path.empty() || path_ends_with_separator(path)), tail}));
    return true;
  });
}

bool cFileName::SetFullPath(std::string_view directory) {
  if (!mText) return AssignParts(directory, {}, {});
  return Guard(false, [&] {
    rScan scan;
    if (!ParseForUse(scan)) return false;
    const std::string_view tail = TextFrom(scan.name_or_extension);
    Replace(compose({directory, separator_unless(directory.empty() || path_ends_with_separator(directory)), tail}));
    return true;
  });
}

bool cFileName::SetFullPathChars(const char* directory) { return SetFullPath(chars(directory)); }

bool cFileName::SetName(std::string_view name) {
  if (!mText) return AssignParts({}, name, {});
  return Guard(false, [&] {
    rScan scan;
    if (!ParseForUse(scan)) return false;
    const std::string_view text = *mText;
    // Without a file part the whole text is kept in front, so SetName("a") turns "/data/" into
    // "/data/a". On "/data/shot.png" it gives "/data/a.png".
    const std::string_view head =
        scan.name_or_extension >= 0 ? text.substr(0, size_t(scan.name_or_extension)) : text;
    const std::string_view tail = TextFrom(scan.extension);
    Replace(compose({head, name, tail}));
    return true;
  });
}

bool cFileName::SetNameChars(const char* name) { return SetName(chars(name)); }

bool cFileName::SetExtension(std::string_view extension) {
  if (!mText) return AssignParts({}, {}, extension);
  return Guard(false, [&] {
    rScan scan;
    if (!ParseForUse(scan)) return false;
    const std::string_view text = *mText;
    // Only the last extension is replaced: "jpg" on "a.tar.gz" gives "a.tar.jpg". An empty
    // extension removes it, dot included.
    const std::string_view head = scan.extension >= 0 ? text.substr(0, size_t(scan.extension)) : text;
    Replace(compose({head, dot_for(extension), extension}));
    return true;
  });
}

bool cFileName::SetExtensionChars(const char* extension) { return SetExtension(chars(extension)); }

bool cFileName::IncreasePath(std::string_view level) {
  if (!mText) return AssignAllParts({}, level, {}, {});
  return Guard(false, [&] {
    if (level.empty()) raise_contract_error(errPreCondition, "{level=\"\"}");
    rScan scan;
    if (!ParseForUse(scan)) return false;
    const std::string path = Extent(scan, ePart::Path);
    // A root cannot be appended to an existing path, so this counts as done. Without a path the
    // call goes on and "shot.png" becomes "/shot.png".
    if (level == "/" && !path.empty()) return true;
    // Dropping the leading separator avoids an empty component: "/img" on "/data/shot.png" gives
    // "/data/img/shot.png".
    if (level.size() > 1 && begins_with_separator(level)) level.remove_prefix(1);
    const std::string_view tail = TextFrom(scan.name_or_extension);
    // The new path is not rooted here: a relative name keeps naming a place below the
    // current folder.
    Replace(compose({path, separator_unless(path.empty() || path_ends_with_separator(path)), level,
                     separator_unless(path_ends_with_separator(level)), tail}));
    return true;
  });
}

bool cFileName::AddBackslash() {
  if (!Named()) return false;
  return Guard(false, [&] {
    // An empty text is left alone, since a separator added to it would name the root folder.
    // Otherwise the last component becomes part of the path.
    if (!mText->empty() && !path_ends_with_separator(*mText)) Replace(*mText + "/");
    return true;
  });
}

// Works on the text and the current folder only: the target need not exist and links are not
// resolved. With current folder "/srv", "../img/./a.png" becomes "/img/a.png".
bool cFileName::Expand() {
  if (!Named()) return false;
  return Guard(false, [&] {
    const std::string& text = *mText;
    if (text.empty()) raise_contract_error(errPreCondition, "{fn=\"\"}");
    std::string absolute;
    if (!begins_with_separator(text)) {
      std::vector<char> buffer(4096);
      // ERANGE means the buffer is too small, so it doubles from 4096 until the folder fits.
      // Another error ends the call with the name unchanged.
      while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) raise_error(errWinAPICall, "{getcwd}");
        buffer.resize(buffer.size() * 2);
      }
      absolute = buffer.data();
      absolute += '/';
    }
    absolute += text;
    // Resolve "." and ".." by name; empty components go.
    std::vector<std::string_view> levels;
    // The levels collected below are views into absolute, which must stay unchanged until full is
    // built.
    std::string_view rest = absolute;
    while (!rest.empty()) {
      const size_t cut = rest.find('/');
      const std::string_view component = rest.substr(0, cut);
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
      if (component.empty() || component == ".") continue;
      if (component == "..") {
        // At the root there is nothing to remove, so a surplus ".." is ignored and "/../a" gives
        // "/a".
        if (!levels.empty()) levels.pop_back();
        continue;
      }
      levels.push_back(component);
    }
    std::string full = "/";
    for (size_t i = 0; i < levels.size(); ++i) {
      if (i > 0) full += '/';
      full.append(levels[i]);
    }
    // Keeps a folder name a folder: "img/" ends as "/srv/img/", so img stays a path level and not
    // a file. With no levels left full is already "/", and a second separator would be an empty
    // component.
    if (!levels.empty() && path_ends_with_separator(text)) full += '/';
    Replace(std::move(full));
    return true;
  });
}
