/*
 * Reads, checks, unpacks and writes the setup package, a chain of records where each header gives
 * the offset of the next. One field table drives both reading and writing, so the two cannot drift
 * apart. The count, the check and the extraction each start a cPackageWalk of their own and repeat
 * the same steps: magic, header, the record's work, advance. The check compares packed bytes with
 * their CRC, while the extraction inflates them through one reused buffer into a sink. The trailer
 * functions place a package behind a program's code and later map and register it from there.
 */
#include "setup/com_install_package.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_crc.h"
#include "framework/core/zef_base_error.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "framework/system/zef_platform_file.h"

namespace {

// ---- the header's fields: one table for the reader and the writer ----

enum eHeaderField : uint8_t {
  HEADER_TAG,   // 6 bytes
  HEADER_BYTE,  // uint8
  HEADER_TEXT,  // uint16 length, then the bytes
  HEADER_WORD,  // uint32
};

// The kind decides which member pointer is set, and the switches in read_header and write_header
// dereference that one without a test. The tag and the texts both use the string pointer; the
// other pointers stay null.
struct rHeaderField {
  eHeaderField kind;
  uint8_t rInstEntry::*byte = nullptr;
  std::string rInstEntry::*text = nullptr;
  uint32_t rInstEntry::*word = nullptr;
};

constexpr rHeaderField header_text(std::string rInstEntry::*text) { return {HEADER_TEXT, nullptr, text}; }
constexpr rHeaderField header_byte(uint8_t rInstEntry::*byte) { return {HEADER_BYTE, byte}; }
constexpr rHeaderField header_word(uint32_t rInstEntry::*word) { return {HEADER_WORD, nullptr, nullptr, word}; }

// The order here is the byte layout. Without its texts a header takes 6 + 1 + 2 + 2 + 5 * 4 + 1 =
// 32 bytes. next and application must stay the last two, because package_append_record finds next
// by counting back from the header's end.
constexpr rHeaderField cnHeaderFields[] = {
    {HEADER_TAG, nullptr, &rInstEntry::tag},
    header_byte(&rInstEntry::kind),
    header_text(&rInstEntry::name),
    header_text(&rInstEntry::path),
    header_word(&rInstEntry::size),
    header_word(&rInstEntry::data_crc),
    header_word(&rInstEntry::packed_size),
    header_word(&rInstEntry::packed_crc),
    header_word(&rInstEntry::next),
    header_byte(&rInstEntry::application),
};

constexpr size_t cnTagSize = 6;

// Reads the fields in table order from take(buffer, count), which answers false when fewer
// bytes are left; then checks the tag and the names. The path comes out with "/".
template <class Take>
bool read_header(Take&& take, rInstEntry& entry) {
  uint8_t bytes[4];
  for (const rHeaderField& field : cnHeaderFields) {
    switch (field.kind) {
      case HEADER_TAG:
        // The string gets its six bytes first, since take writes straight into its storage. A
        // wrong tag stops the read here, before a length from foreign bytes is used.
        entry.*field.text = std::string(cnTagSize, '\0');
        if (!take((entry.*field.text).data(), cnTagSize) || entry.*field.text != cnEntryTag) return false;
        break;
      case HEADER_BYTE:
        if (!take(&(entry.*field.byte), 1)) return false;
        break;
      case HEADER_TEXT: {
        if (!take(bytes, 2)) return false;
        std::string& text = entry.*field.text;
        // The length has 16 bits, so a damaged header can claim at most 65,535 bytes before take
        // finds them absent.
        text.assign(get_le16(bytes), '\0');
        if (!text.empty() && !take(text.data(), text.size())) return false;
        break;
      }
      case HEADER_WORD:
        if (!take(bytes, 4)) return false;
        entry.*field.word = get_le32(bytes);
        break;
    }
  }
  std::replace(entry.path.begin(), entry.path.end(), '\\', '/');
  return package_header_safe(entry);
}

// Width is 2 or 4 here; the buffer holds no more than four bytes, so a 64-bit value has to go out
// as two halves (package_trailer).
void append_le(std::string& out, uint32_t value, int32_t width) {
  uint8_t bytes[4];
  put_le_unit(bytes, width, value);
  out.append(reinterpret_cast<const char*>(bytes), size_t(width));
}

void write_header(std::string& out, const rInstEntry& entry) {
  for (const rHeaderField& field : cnHeaderFields) {
    switch (field.kind) {
      case HEADER_TAG: {
        std::string tag = entry.*field.text;
        // A shorter tag is filled with zeros and a longer one cut, so that the fields behind it
        // keep their places even for a tag given wrong on purpose.
        tag.resize(cnTagSize, '\0');
        out += tag;
        break;
      }
      case HEADER_BYTE:
        out += char(entry.*field.byte);
        break;
      case HEADER_TEXT: {
        const std::string& text = entry.*field.text;
        // A longer text would not fit its 16-bit length, and the reader would then take the rest
        // of the text for the next fields. package_write answers false for such items before it
        // gets here.
        if (text.size() > 0xFFFF) raise_contract_error(errPreCondition, "{length(text)>$FFFF}");
        append_le(out, uint32_t(text.size()), 2);
        out += text;
        break;
      }
      case HEADER_WORD:
        append_le(out, entry.*field.word, 4);
        break;
    }
  }
}

bool separator(char c) { return c == '/' || c == '\\'; }

// The cast to uint8_t matters where char is signed: the bytes of a UTF-8 letter above 127 would
// otherwise be negative, count as below 32 and be refused.
bool plain_bytes(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 32 || c == 127; });
}

bool dots(std::string_view part) { return part == "." || part == ".."; }

// ---- the walk ----

// Deflate codes at best 258 bytes in two bits, so a stream never inflates to more than
// 1032 times its length: a larger recorded size is no reason to take that much memory.
constexpr int64_t cnInflateRatio = 1032;

// A walk over the records of a package's bytes, forward only.
class cPackageWalk {
public:
  // The walk keeps only a view, so the package's bytes must outlive it. Calls go in the order
  // MagicRead, Header, then Packed and Advance for the record that Header just read.
  explicit cPackageWalk(std::string_view package) : mBytes(package) {}

  bool MagicRead() {
    if (mBytes.substr(0, cnPackageMagic.size()) != cnPackageMagic) return false;
    mAt = int64_t(cnPackageMagic.size());
    return true;
  }
  // The header at the walk's position; false when it is cut, of another tag or unsafe.
  bool Header(rInstEntry& entry) {
    mStart = mAt;
    int64_t at = mAt;
    const bool read = read_header(
        [&](void* out, size_t count) {
          // Compares with what is left instead of adding to the position, so the copy cannot run
          // past the end of the package.
          if (int64_t(count) > int64_t(mBytes.size()) - at) return false;
          std::memcpy(out, mBytes.data() + at, count);
          at += int64_t(count);
          return true;
        },
        entry);
    // Packed and Advance both measure from here, so they are meaningful only after a Header that
    // answered true.
    mData = at;
    return read;
  }
  // A file's packed bytes; false when they run past the end.
  bool Packed(const rInstEntry& entry, std::string_view& packed) const {
    if (int64_t(entry.packed_size) > int64_t(mBytes.size()) - mData) return false;
    packed = mBytes.substr(size_t(mData), entry.packed_size);
    return true;
  }
  // Moves to the record's next: it must lie at or behind the end of this record (a file's
  // packed bytes included) and within the package, so that no walk can come round again.
  bool Advance(const rInstEntry& entry) {
    // With the header ending at 100 and 40 packed bytes, a file's next must be 140 or more; for
    // another kind packed_size is ignored and 100 is enough. A gap is allowed. A next equal to the
    // package's size passes too, and the following Header then fails for want of bytes. As a
    // header takes at least 32 bytes, each step really moves forward.
    const int64_t end = mData + (entry.kind == INST_FILE ? int64_t(entry.packed_size) : 0);
    if (int64_t(entry.next) < end || int64_t(entry.next) > int64_t(mBytes.size())) return false;
    mAt = entry.next;
    return true;
  }

private:
  std::string_view mBytes;
  int64_t mAt = 0;
  int64_t mStart = 0;  // the current header
  int64_t mData = 0;   // the first byte behind it
};

rPackageResult fault(ePackageFault fault, const rInstEntry& entry = {}) { return {fault, entry}; }

// The inflated bytes of one file, in a buffer the extraction keeps from file to file.
class cInflateBuffer {
public:
  // PACKAGE_OK with bytes holding exactly entry.size bytes, else the decompress fault.
  ePackageFault Inflate(const rInstEntry& entry, std::string_view packed, std::string_view& bytes) {
    // Ten packed bytes with a recorded size of 1,000,000 get a capacity of 10,320. Such a stream
    // cannot reach its recorded size anyway, so the smaller buffer refuses nothing that would have
    // been good.
    const int64_t capacity = std::min<int64_t>(entry.size, cnInflateRatio * int64_t(packed.size()));
    try {
      if (capacity > mCapacity) {
        // The old buffer goes first, so that the two never take memory together. If the new one
        // cannot be had, the buffer is empty and the capacity set to 0 below agrees with it, so a
        // later call starts afresh.
        mBuffer.reset();
        mBuffer.reset(new char[size_t(capacity)]);
        mCapacity = capacity;
      }
    } catch (const std::bad_alloc&) {
      mCapacity = 0;
      return PACKAGE_INFLATE_FAILED;
    }
    // With a capacity of 0 and no earlier file there is no buffer, yet the inflater still gets a
    // real address to write to.
    char spare = 0;  // the buffer of an empty file
    char* out = mBuffer ? mBuffer.get() : &spare;
    int64_t inflated = 0;
    if (!zlib_decompress_into(packed.data(), int64_t(packed.size()), out, capacity, inflated))
      return PACKAGE_INFLATE_FAILED;
    if (inflated != int64_t(entry.size)) return PACKAGE_WRONG_LENGTH;
    // The view points into the shared buffer, so the next Inflate overwrites it or frees it.
    bytes = std::string_view(out, size_t(inflated));
    return PACKAGE_OK;
  }

private:
  std::unique_ptr<char[]> mBuffer;
  int64_t mCapacity = 0;
};

// The zlib stream of no bytes: zlib_compress answers false for empty input.
constexpr std::string_view cnEmptyStream("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);

}  // namespace

uint32_t package_crc(const void* data, int64_t size) { return crc32_update(0xFFFFFFFFu, data, size); }

// Accepts both separators, so it gives the same answer before and after read_header turns "\" into
// "/". An empty path passes and means the destination folder itself.
bool package_header_safe(const rInstEntry& entry) {
  const std::string_view name = entry.name, path = entry.path;
  // The limit is on path and name together, as they are joined into one path on disk.
  if (!plain_bytes(name) || !plain_bytes(path) || name.size() + path.size() > cnPackagePathMax) return false;
  if (std::any_of(name.begin(), name.end(), separator)) return false;
  // Only a file needs a name: a folder record carries its folder in the path, and the end record
  // has neither.
  if (entry.kind == INST_FILE && (name.empty() || dots(name))) return false;
  if (path.empty()) return true;
  if (separator(path.front())) return false;
  // Every component up to the last separator; what follows it must be empty too, so that
  // a path always names a folder.
  size_t start = 0;
  // "iData/Tools/" gives "iData" (0 to 5) and "Tools" (6 to 11), then start is 12, the path's
  // size, and the loop ends with two levels. "iData/Tools" is refused because its last part ends
  // at the path's size, and "iData//" because its second part is empty.
  int32_t levels = 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !separator(path[end])) ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || dots(part) || end == path.size() || ++levels > cnPackageLevelsMax) return false;
    start = end + 1;
  }
  return true;
}

bool read_install_entry(cFlow* flow, rInstEntry& entry) {
  return zef_guarded(nullptr, false, [&] {
    if (!flow || !flow->IsOpened()) return false;
    return read_header(
        [&](void* out, size_t count) {
          // Both tests are needed for a full read: the call must succeed and the flow must report
          // the exact count. The cast loses nothing, as read_header asks for at most 65,535 bytes
          // at once.
          return flow->Read(out, int32_t(count)) && flow->LastIO() == int32_t(count);
        },
        entry);
  });
}

// Tells two cases apart: nothing registered gives no value, which the walks report as
// PACKAGE_MISSING, while an entry without bytes gives an empty view, which they report as
// PACKAGE_BAD_MAGIC.
std::optional<std::string_view> package_registered() {
  const rResource* resource = resource_find(cnPackageResourceName);
  if (!resource) return std::nullopt;
  if (!resource->data || resource->size <= 0) return std::string_view();
  return std::string_view(static_cast<const char*>(resource->data), size_t(resource->size));
}

// A stands for two faults, so the caller needs the fault itself to choose the message's wording.
// Only the check gives PACKAGE_BAD_STREAM; the extraction reports a stream cut by the package's
// end as PACKAGE_INFLATE_FAILED.
char package_fault_letter(ePackageFault fault, bool extraction) {
  switch (fault) {
    case PACKAGE_MISSING:
    case PACKAGE_INFLATE_FAILED:
      return 'A';
    case PACKAGE_WRONG_LENGTH:
      return 'B';
    case PACKAGE_BAD_MAGIC:
      return 'C';
    case PACKAGE_BAD_HEADER:
      return extraction ? 'H' : 'D';
    case PACKAGE_BAD_STREAM:
      return 'E';
    case PACKAGE_BAD_NEXT:
      return extraction ? 'I' : 'F';
    default:
      return 0;
  }
}

bool cPackageMemorySink::Extension(const rInstEntry& entry) {
  items.push_back({entry, {}});
  return true;
}

bool cPackageMemorySink::Folder(const rInstEntry& entry) {
  items.push_back({entry, {}});
  return true;
}

bool cPackageMemorySink::File(const rInstEntry& entry, std::string_view bytes) {
  // The bytes are copied because the view ends with the call.
  items.push_back({entry, std::string(bytes)});
  return true;
}

int64_t package_installed_size(std::string* application_name, std::optional<std::string_view> package,
                               size_t* longest) {
  // Set before the early returns, so the caller gets 0 for a missing package or a wrong magic as
  // well.
  if (longest) *longest = 0;
  if (!package) return 0;
  cPackageWalk walk(*package);
  if (!walk.MagicRead()) return 0;
  int64_t sum = 0;
  rInstEntry entry;
  while (walk.Header(entry)) {
    if (entry.kind == INST_FILE) {
      sum += entry.size;
      // When several files carry the flag, the last one's name stays.
      if (entry.application && application_name) *application_name = entry.name;
    } else if (entry.kind != INST_FOLDER && entry.kind != INST_EXTENSION) {
      break;
    }
    // Stands before Advance, so a record whose next is bad still counts here, just as its size
    // already does in the sum.
    if (longest && entry.kind != INST_EXTENSION) *longest = std::max(*longest, entry.path.size() + entry.name.size());
    if (!walk.Advance(entry)) break;
  }
  return sum;
}

rPackageResult package_check(cPackageSink* sink, std::optional<std::string_view> package,
                             size_t destination_length) {
  if (!package) return fault(PACKAGE_MISSING);
  cPackageWalk walk(*package);
  if (!walk.MagicRead()) return fault(PACKAGE_BAD_MAGIC);
  for (;;) {
    rInstEntry entry;
    if (!walk.Header(entry)) return fault(PACKAGE_BAD_HEADER, entry);
    // The header alone was within the limit, but the full path may not be: a destination of 4,000
    // bytes with a path of 90 and a name of 10 makes 4,100, above 4,095. Extension records are
    // left out, as their name is a file type and not a place on disk.
    if (entry.kind != INST_EXTENSION && destination_length + entry.path.size() + entry.name.size() > cnPackagePathMax)
      return fault(PACKAGE_BAD_HEADER, entry);
    std::string_view packed;
    switch (entry.kind) {
      case INST_FILE:
        // Packed must come first: it sets the view that the CRC is taken over, and only when the
        // bytes lie within the package.
        if (!walk.Packed(entry, packed) || package_crc(packed.data(), int64_t(packed.size())) != entry.packed_crc)
          return fault(PACKAGE_BAD_STREAM, entry);
        break;
      case INST_EXTENSION:
        // The sink gets an extension as the walk passes it, before the records behind it are
        // checked. A sink may therefore hold some extensions although the check ends in a fault.
        if (sink && !sink->Extension(entry)) return fault(PACKAGE_SINK_FAILED, entry);
        break;
      case INST_END:
        // The end record returns before Advance, which would refuse its next of 0xFFFFFFFF as
        // lying beyond the package.
        return {};
      default:
        // Folders are made by the extraction; a kind this reader does not know is stepped
        // over, so that the records behind it are checked before the extraction reaches them.
        break;
    }
    if (!walk.Advance(entry)) return fault(PACKAGE_BAD_NEXT, entry);
  }
}

rPackageResult package_extract(cPackageSink& sink, std::optional<std::string_view> package) {
  if (!package) return fault(PACKAGE_MISSING);
  cPackageWalk walk(*package);
  if (!walk.MagicRead()) return fault(PACKAGE_BAD_MAGIC);
  // Lives outside the loop so that its memory serves file after file and grows only for a larger
  // one.
  cInflateBuffer buffer;
  for (;;) {
    rInstEntry entry;
    if (!walk.Header(entry)) return fault(PACKAGE_BAD_HEADER, entry);
    if (entry.kind == INST_FILE) {
      std::string_view packed, bytes;
      // A stream cut by the package's end is a stream that does not inflate.
      const ePackageFault inflated =
          walk.Packed(entry, packed) ? buffer.Inflate(entry, packed, bytes) : PACKAGE_INFLATE_FAILED;
      if (inflated != PACKAGE_OK) return fault(inflated, entry);
      if (!sink.File(entry, bytes)) return fault(PACKAGE_SINK_FAILED, entry);
    } else if (entry.kind == INST_FOLDER) {
      if (!sink.Folder(entry)) return fault(PACKAGE_SINK_FAILED, entry);
    } else if (entry.kind == INST_END) {
      return {};
    }
    // Extension records and unknown kinds come straight here; the check is the pass that hands
    // extensions on.
    if (!walk.Advance(entry)) return fault(PACKAGE_BAD_NEXT, entry);
  }
}

// Only next can differ from the entry given. The sizes and CRCs are written as they stand, so the
// caller must have made them fit the packed bytes.
void package_append_record(std::string& package, const rInstEntry& entry, std::string_view packed,
                           eNextOffset next) {
  std::string header;
  write_header(header, entry);
  // Behind the 6 bytes of the magic, a folder record with an empty name and the path "iData\" has
  // a header of 38 bytes. Its next starts at 33 in the header and becomes 6 + 38 + 0 = 44.
  if (next == NEXT_BEHIND) {
    // next and the application flag are the header's last five bytes.
    const size_t at = header.size() - 5;
    uint8_t bytes[4];
    put_le32(bytes, uint32_t(package.size() + header.size() + packed.size()));
    header.replace(at, 4, reinterpret_cast<const char*>(bytes), 4);
  }
  package += header;
  package += packed;
}

// Builds the package in a string of its own and appends it to out only at the end, which keeps out
// unchanged on failure. Items are not tested with package_header_safe here, yet the readers refuse
// a record that fails it, so a path must end with a separator.
bool package_write(const std::vector<rPackageItem>& items, int level, std::string& out) {
  return zef_guarded(nullptr, false, [&] {
    std::string package(cnPackageMagic);
    for (const rPackageItem& item : items) {
      if (item.name.size() > 0xFFFF || item.path.size() > 0xFFFF) return false;
      rInstEntry entry;
      entry.tag = cnEntryTag;
      entry.kind = item.kind;
      entry.name = item.name;
      entry.path = item.path;
      std::replace(entry.path.begin(), entry.path.end(), '/', '\\');
      entry.application = item.application ? 1 : 0;
      std::string_view packed;
      void* block = nullptr;
      int64_t block_size = 0;
      if (item.kind == INST_FILE) {
        if (item.data.size() > std::numeric_limits<uint32_t>::max()) return false;
        if (item.data.empty()) {
          // An empty file still gets a real stream, so the readers need no special case: its CRC
          // is checked and it inflates to 0 bytes like any other file.
          packed = cnEmptyStream;
        } else if (zlib_compress(item.data.data(), int64_t(item.data.size()), block, block_size, level)) {
          packed = std::string_view(static_cast<const char*>(block), size_t(block_size));
        } else {
          return false;
        }
        entry.size = uint32_t(item.data.size());
        entry.data_crc = package_crc(item.data.data(), int64_t(item.data.size()));
        entry.packed_size = uint32_t(packed.size());
        entry.packed_crc = package_crc(packed.data(), int64_t(packed.size()));
      }
      package_append_record(package, entry, packed);
      // The packed view may point into this block, so it is freed only after the record has been
      // copied into the package.
      mem_free(block);
      // Tested after each record, since next was cut to 32 bits when written. A package that
      // reaches 0xFFFFFFFF bytes is given up, so no wrapped offset gets out and no record's next
      // equals the end record's mark.
      if (package.size() >= cnPackageNextNone) return false;
    }
    rInstEntry end;
    end.tag = cnEntryTag;
    end.kind = INST_END;
    end.next = cnPackageNextNone;
    package_append_record(package, end, {}, NEXT_AS_GIVEN);
    out += package;
    return true;
  });
}

// ---- the setup program's trailer ----

std::string package_trailer(int64_t offset, int64_t size) {
  std::string trailer(cnTrailerMagic);
  for (int64_t value : {offset, size}) {
    // The low half goes first, then the high half, which together are one 64-bit little-endian
    // number: 0x100000002 is written as 2, then 1. Magic and two numbers make 8 + 8 + 8 = 24
    // bytes.
    append_le(trailer, uint32_t(uint64_t(value)), 4);
    append_le(trailer, uint32_t(uint64_t(value) >> 32), 4);
  }
  return trailer;
}

bool package_trailer_read(std::string_view last_bytes, int64_t file_size, int64_t& offset, int64_t& size) {
  if (int64_t(last_bytes.size()) != cnTrailerSize || last_bytes.substr(0, cnTrailerMagic.size()) != cnTrailerMagic)
    return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(last_bytes.data()) + cnTrailerMagic.size();
  const auto le64 = [](const uint8_t* at) { return uint64_t(get_le32(at)) | uint64_t(get_le32(at + 4)) << 32; };
  const uint64_t at = le64(bytes), length = le64(bytes + 8);
  const int64_t room = file_size - cnTrailerSize;
  // The order keeps the unsigned arithmetic right: room is above 0 before it is cast, and at is
  // within room before it is subtracted. In a file of 1,000 bytes room is 976, so a package at 900
  // may have 76 bytes but not 77.
  if (room <= 0 || length == 0 || at > uint64_t(room) || length > uint64_t(room) - at) return false;
  offset = int64_t(at);
  size = int64_t(length);
  return true;
}

bool package_attach(std::string_view stub_file, std::string_view package_file, std::string_view target_file) {
  constexpr int64_t cnLargest = int64_t(1) << 32;
  std::string stub, package;
  if (!file_read_whole(stub_file, stub, cnLargest) || !file_read_whole(package_file, package, cnLargest) ||
      package.empty())
    return false;
  // Must be made before the package is appended, because the stub's size at this point is the
  // package's offset.
  const std::string trailer = package_trailer(int64_t(stub.size()), int64_t(package.size()));
  stub += package;
  stub += trailer;
  return file_write_whole(target_file, stub, {.mode = 0755});
}

bool package_register_from(std::string_view file) {
  // The mapping lives for the rest of the run, as the registry's entry does.
  static cFileView view;
  // Once a package is mapped, later calls do not look at the file they name; they only answer
  // whether the resource is still found.
  if (view.IsOpened()) return resource_find(cnPackageResourceName) != nullptr;
  rFile f;
  std::string last(size_t(cnTrailerSize), '\0');
  bool read = file_open(f, file, cnFileModeRead);
  const int64_t length = read ? file_size(f) : -1;
  // Each step runs only if the one before it succeeded. The length test keeps the seek from going
  // before the start of a file shorter than the trailer.
  read = read && length >= cnTrailerSize && file_seek(f, length - cnTrailerSize) &&
         file_read(f, last.data(), cnTrailerSize);
  file_close(f);
  int64_t offset = 0, size = 0;
  if (!read || !package_trailer_read(last, length, offset, size) || !view.Open(file, offset, size)) return false;
  const std::string_view bytes = view.Bytes();
  if (!resource_add(cnPackageResourceName, bytes.data(), int64_t(bytes.size()))) {
    // Closing the view lets a later call try again; left open, it would take the early return at
    // the top.
    view.Close();
    return false;
  }
  return true;
}
