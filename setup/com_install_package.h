// The installation package: everything the setup program installs, in one block of bytes
// that the build packs (setup/pack/idf_pack.cpp) and the setup program carries behind its
// own code. The layout is a contract between the packer and every setup program:
//
//   "IDF100", then records, each naming the offset of the next (little-endian throughout):
//   "ientry" | kind u8 | name length u16 | name | path length u16 | path | size u32 |
//   data CRC u32 | packed size u32 | packed CRC u32 | next u32 | application u8 | packed bytes
//
// Kinds are files (their zlib stream follows the header), folders to make (the folder in
// the path), file types the installation owns (the extension with its dot as the name) and
// the end record (next 0xFFFFFFFF). Paths are folders below the destination written with
// "\" and ending with it ("iData\Tools\"); readers hand them on with "/" ("iData/Tools/").
// Both CRCs are CRC-32 without the final inversion: the complement of the usual value.
//
// Three walks read a package, all over its bytes in place:
//
//   std::string app;
//   const int64_t need = package_installed_size(&app);   // the wizard's free-space rule
//   rPackageResult r = package_check(sink);              // every stream checked first
//   if (r.fault == PACKAGE_OK) r = package_extract(sink); // then each file inflated and handed on
//
// The check refuses a damaged package before anything is handed on: a cut or unknown
// header, a name or path that would leave the destination folder, a stream whose CRC
// differs or that runs past the end, a next offset that does not lead forward. The
// extraction inflates each file into at most its recorded size and hands it to a sink
// (disk for the install job, memory for tests and fuzzing). Walks only go forward, so every
// walk ends within the package's own length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class cFlow;

// ---- layout ----

inline constexpr std::string_view cnPackageMagic = "IDF100";
inline constexpr std::string_view cnEntryTag = "ientry";
// The name the setup program registers its package under (resource_find).
inline constexpr std::string_view cnPackageResourceName = "..\\install_data.idf";
// The next offset of the end record.
inline constexpr uint32_t cnPackageNextNone = 0xFFFFFFFF;

enum eInstKind : uint8_t {
  INST_FILE = 1,
  INST_FOLDER = 2,
  INST_EXTENSION = 3,
  INST_END = 4,
};

// One record header as read: the tag, kind, texts and numbers of the layout above, the
// path already with "/".
struct rInstEntry {
  std::string tag;
  uint8_t kind = 0;
  std::string name;
  std::string path;
  uint32_t data_crc = 0;
  uint32_t packed_crc = 0;
  uint32_t size = 0;
  uint32_t packed_size = 0;
  uint32_t next = 0;
  uint8_t application = 0;
};

// The package's CRC of bytes: CRC-32 started at FFFFFFFF and not inverted at the end.
uint32_t package_crc(const void* data, int64_t size);

// Reads one record header at the flow's position; the flow then stands on the first byte
// behind it (a file's zlib stream). False, with the entry undefined, for a null or unopened
// flow, a short read, another tag, or a name or path that is not safe (package_header_safe).
// Nothing is raised to the caller.
bool read_install_entry(cFlow* flow, rInstEntry& entry);

// A path an installation can hold, below its destination: at most this many bytes of path
// and name together (a full path must stay below PATH_MAX, the destination's own length
// included), and at most this many folder levels. The record lists every level the
// installation makes by its full path, so the depth bounds how many times larger than its
// package a record can grow.
inline constexpr size_t cnPackagePathMax = 4095;
inline constexpr int32_t cnPackageLevelsMax = 32;

// Whether a header's name and path keep a file inside the destination folder: no component
// of the path (written with "\" or "/") empty, "." or "..", no leading separator, no
// separator in the name, no byte below 32 or 127 in either, a file record's name not empty,
// "." or "..", path and name together within cnPackagePathMax bytes and the path within
// cnPackageLevelsMax levels.
bool package_header_safe(const rInstEntry& entry);

// ---- the registered package ----

// The bytes registered under cnPackageResourceName; none when nothing is registered.
std::optional<std::string_view> package_registered();

// ---- the walks ----

// Why a walk stopped. The letters are those of the install job's messages: "Installation
// file is corrupted (D) ..." and "Error decompressing (A) ...".
enum ePackageFault : uint8_t {
  PACKAGE_OK = 0,
  PACKAGE_MISSING,         // (A) no package registered
  PACKAGE_BAD_MAGIC,       // (C) the package does not start with the magic
  PACKAGE_BAD_HEADER,      // (D) check, (H) extraction: a header is cut, of another tag, or unsafe
  PACKAGE_BAD_STREAM,      // (E) a file's packed CRC differs, or its stream runs past the end
  PACKAGE_BAD_NEXT,        // (F) check, (I) extraction: next is not forward within the package
  PACKAGE_INFLATE_FAILED,  // decompressing (A): the stream is damaged or inflates beyond size
  PACKAGE_WRONG_LENGTH,    // decompressing (B): the stream inflates to fewer bytes than size
  PACKAGE_SINK_FAILED,     // the sink refused the record; it keeps its own account of why
};

// The letter of a fault in the pass that met it: check D, F; extraction H, I; the inflate
// faults A and B; 0 for PACKAGE_OK and PACKAGE_SINK_FAILED. The package's bytes are read in
// place, so the Part's (B) and (G) (opening and rewinding a flow over them) cannot fail.
char package_fault_letter(ePackageFault fault, bool extraction);

struct rPackageResult {
  ePackageFault fault = PACKAGE_OK;
  // The record the walk stopped at, as far as it was read (the file for inflate faults).
  rInstEntry entry;
};

// What a walk hands on. The check calls Extension for every extension record; the
// extraction calls Folder for every folder record and File for every file, with its bytes
// inflated and exactly as long as its size. The bytes belong to the walk and stay valid
// only during the call. A false answer stops the walk with PACKAGE_SINK_FAILED.
class cPackageSink {
public:
  virtual ~cPackageSink() = default;
  virtual bool Extension(const rInstEntry& entry) {
    (void)entry;
    return true;
  }
  virtual bool Folder(const rInstEntry& entry) {
    (void)entry;
    return true;
  }
  virtual bool File(const rInstEntry& entry, std::string_view bytes) = 0;
};

// Keeps every record handed on, in order, for tests and fuzzing.
class cPackageMemorySink : public cPackageSink {
public:
  struct rItem {
    rInstEntry entry;
    std::string bytes;
  };
  std::vector<rItem> items;

  bool Extension(const rInstEntry& entry) override;
  bool Folder(const rInstEntry& entry) override;
  bool File(const rInstEntry& entry, std::string_view bytes) override;
};

// The sum of the size fields of all file records (64-bit, so a package of more than 2 GiB
// counts right), and the name of the file flagged as the application (left alone when none).
// Extension and folder records add nothing; any other kind, a header that does not read and
// a next that does not lead forward end the count with the sum so far. 0 for a missing
// package or a wrong magic. longest (may be null) gets the length of the longest path and
// name of a file or folder record counted.
int64_t package_installed_size(std::string* application_name,
                               std::optional<std::string_view> package = package_registered(),
                               size_t* longest = nullptr);
// The integrity pass: every header reads and is safe, every file's packed bytes lie within
// the package and give its packed CRC, every next leads forward; unknown kinds are stepped
// over, the end record ends it. Extension records go to the sink (may be null) as they pass.
// A destination's length, when given, takes its share of cnPackagePathMax: a file or folder
// whose full path would not fit is refused as an unsafe header.
rPackageResult package_check(cPackageSink* sink, std::optional<std::string_view> package = package_registered(),
                             size_t destination_length = 0);
// The extraction pass: each file record inflated into its size and handed to the sink with
// the records before it handed on; a stream that inflates short or long stops the pass.
// Checks headers and bounds as the check does, so it is safe on an unchecked package.
rPackageResult package_extract(cPackageSink& sink, std::optional<std::string_view> package = package_registered());

// ---- writing ----

// One record to write: kind, name, path (with "\" or "/"; written with "\"), the application
// flag, and for a file its bytes. The writer fills sizes, CRCs and next.
struct rPackageItem {
  uint8_t kind = INST_FILE;
  std::string name;
  std::string path;
  bool application = false;
  std::string_view data;
};

// The magic, the items as records (files compressed at the zlib level 0 to 9), and the end
// record, appended to out. False, with out as it was, when a file cannot be compressed or
// the package would grow past what 32-bit offsets reach.
bool package_write(const std::vector<rPackageItem>& items, int level, std::string& out);
enum eNextOffset : uint8_t {
  NEXT_BEHIND,    // the offset just behind the record
  NEXT_AS_GIVEN,  // the entry's own next (the end record's; a test's odd one)
};
// One record with its header exactly as given (texts of at most 65,535 bytes) and the packed
// bytes behind it: how package_write adds each record, and how tests make headers that no
// writer would.
void package_append_record(std::string& package, const rInstEntry& entry, std::string_view packed,
                           eNextOffset next = NEXT_BEHIND);

// ---- the setup program's trailer ----
//
// The setup program is its linked code, then the package, then 24 bytes: "IDFTAIL1" and the
// package's offset and size as 64-bit little-endian numbers. The program finds its package
// from the end of its own file, so the package never goes through the compiler and a cut
// download is caught.

inline constexpr std::string_view cnTrailerMagic = "IDFTAIL1";
inline constexpr int64_t cnTrailerSize = 24;

std::string package_trailer(int64_t offset, int64_t size);
// The package's place from a file's last cnTrailerSize bytes and its size: false unless the
// magic is there, size is above 0 and the package lies wholly before the trailer.
bool package_trailer_read(std::string_view last_bytes, int64_t file_size, int64_t& offset, int64_t& size);
// Writes target as the stub's bytes, the package's and the trailer, executable (0755),
// through a temporary file. False when a file cannot be read or written.
bool package_attach(std::string_view stub_file, std::string_view package_file, std::string_view target_file);
// Maps the package that a file carries behind its code (read-only, in place) and registers
// it under cnPackageResourceName for the rest of the run. False, with nothing registered,
// without a trailer that fits the file. The setup program calls it with "/proc/self/exe".
bool package_register_from(std::string_view file);
