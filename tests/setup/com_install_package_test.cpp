/*
 * Builds install packages in memory, sound and damaged, and holds the reader, the two passes, the
 * size count and the trailer to fixed results. Helpers make record headers, compress data and fill
 * in sizes and CRCs; the cases then spoil one property at a time and name the fault it must give.
 * Most damage goes through run_passes, which keeps the order a caller needs: the check first, the
 * extraction only when the check found nothing. The letter of a fault depends on the pass, so it
 * is asked for with a flag. The trailer cases work on files in a temporary folder.
 */
#include "setup/com_install_package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/zef_base_bytes.h"
#include "framework/core/zef_base_flow.h"
#include "framework/core/zef_base_lists.h"
#include "framework/core/zef_base_memory.h"
#include "framework/core/zef_zlib.h"
#include "support/zef_test.h"
#include "support/zef_test_file.h"

namespace {

// Makes paths of many levels: "d\" taken 33 times gives 66 characters and 33 levels. A count of 0
// gives an empty string.
std::string repeated(std::string_view part, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Fills only the tag, kind, name and path. Sizes, CRCs, next and the application mark keep the
// defaults of rInstEntry, so a case sets just the number it is about. Name and path go in
// unchecked, which lets cases build records the reader must refuse.
rInstEntry header(uint8_t kind, std::string name, std::string path = {}) {
  rInstEntry entry;
  entry.tag = std::string(cnEntryTag);
  entry.kind = kind;
  entry.name = std::move(name);
  entry.path = std::move(path);
  return entry;
}

// zlib_compress hands back a block of its own. The bytes are copied into the string before
// mem_free releases it, so the caller has nothing to free.
std::string packed_of(std::string_view data, int level = 6) {
  void* block = nullptr;
  int64_t size = 0;
  EXPECT_TRUE(zlib_compress(data.data(), int64_t(data.size()), block, size, level));
  std::string packed(static_cast<const char*>(block), size_t(size));
  mem_free(block);
  return packed;
}

// A file record whose numbers say what the caller wants: the packed CRC is right for the
// packed bytes unless told otherwise.
rInstEntry file_header(std::string name, std::string_view data, std::string_view packed, std::string path = {}) {
  rInstEntry entry = header(INST_FILE, std::move(name), std::move(path));
  entry.size = uint32_t(data.size());
  entry.data_crc = package_crc(data.data(), int64_t(data.size()));
  entry.packed_size = uint32_t(packed.size());
  entry.packed_crc = package_crc(packed.data(), int64_t(packed.size()));
  return entry;
}

void append_end(std::string& package) {
  // NEXT_AS_GIVEN keeps cnPackageNextNone in the record; without it package_append_record fills in
  // next itself. With an empty name and path the end takes 6 + 1 + 2 + 2 + 21 = 32 bytes.
  rInstEntry end = header(INST_END, "");
  end.next = cnPackageNextNone;
  package_append_record(package, end, {}, NEXT_AS_GIVEN);
}

// The fixture of most tests: two file types, the application, a file below the
// destination, an empty file, a folder record and the end.
std::vector<rPackageItem> small_items() {
  // Static, so the 5,000 bytes stay alive after the items that name them are returned.
  static const std::string kProgram(5000, 'p');
  return {
      {.kind = INST_EXTENSION, .name = ".capture-config"},
      {.kind = INST_EXTENSION, .name = ".profiles"},
      {.kind = INST_FILE, .name = "Quellon-Pictavon", .application = true, .data = kProgram},
      {.kind = INST_FILE, .name = "Callout.VectorCalloutTool", .path = "iData\\Tools\\", .data = "tool bytes"},
      {.kind = INST_FILE, .name = "empty.txt", .path = "iData/"},
      {.kind = INST_FOLDER, .path = "iDocs\\Captured\\"},
  };
}

// package_write puts the magic in front and an end record behind, so the six items become seven
// records.
std::string small_package() {
  std::string package;
  EXPECT_TRUE(package_write(small_items(), 6, package));
  return package;
}

// Both passes as the install job runs them: the extraction only after a clean check.
struct rPasses {
  // The check's result if that pass found a fault, otherwise the extraction's. Look at extracted
  // to know which, since the letters of the two passes differ.
  rPackageResult result;
  bool extracted = false;
  cPackageMemorySink sink;
};
rPasses run_passes(const std::string& package) {
  rPasses passes;
  // Both passes get the same sink. After a clean run it holds each record once, and after a check
  // that stops it holds no file; the tests below count on both.
  passes.result = package_check(&passes.sink, package);
  if (passes.result.fault == PACKAGE_OK) {
    passes.extracted = true;
    passes.result = package_extract(passes.sink, package);
  }
  return passes;
}

std::vector<std::string> files_of(const cPackageMemorySink& sink) {
  std::vector<std::string> names;
  // Lists files alone, path and name joined, in the order they were handed on. Extensions and
  // folders are left out, so the length is the number of files that came through.
  for (const auto& item : sink.items)
    if (item.entry.kind == INST_FILE) names.push_back(item.entry.path + item.entry.name);
  return names;
}

// ---- layout ----

TEST(InstallPackageLayout, EveryRecordKindReadsBackThroughTheFlowReader) {
  const std::string package = small_package();
  ASSERT_EQ(package.substr(0, 6), "IDF100");
  cMemoryFlow flow = cMemoryFlow::CreateFixed(true, int64_t(package.size()), package.data());
  ASSERT_TRUE(flow.Open());
  // The record reader knows nothing of the magic, so the flow has to stand behind its 6 bytes
  // before the first record is read.
  ASSERT_TRUE(flow.Seek(6));
  struct rRow {
    uint8_t kind;
    const char* name;
    const char* path;
    uint32_t size;
    uint8_t application;
  };
  const rRow rows[] = {
      {INST_EXTENSION, ".capture-config", "", 0, 0},
      {INST_EXTENSION, ".profiles", "", 0, 0},
      {INST_FILE, "Quellon-Pictavon", "", 5000, 1},
      {INST_FILE, "Callout.VectorCalloutTool", "iData/Tools/", 10, 0},
      {INST_FILE, "empty.txt", "iData/", 0, 0},
      {INST_FOLDER, "", "iDocs/Captured/", 0, 0},
      {INST_END, "", "", 0, 0},
  };
  // Each record is reached through the next of the one before it, not by adding up header bytes.
  // The stored path has "/" where the item had a backslash, and size is that of the plain bytes:
  // 5,000 for the application, however small its stream is.
  for (const rRow& row : rows) {
    SCOPED_TRACE(std::string(row.path) + row.name);
    rInstEntry entry;
    ASSERT_TRUE(read_install_entry(&flow, entry));
    EXPECT_EQ(entry.tag, "ientry");
    EXPECT_EQ(entry.kind, row.kind);
    EXPECT_EQ(entry.name, row.name);
    EXPECT_EQ(entry.path, row.path);
    EXPECT_EQ(entry.size, row.size);
    EXPECT_EQ(entry.application, row.application);
    // Only a file has a stream, so the other kinds must carry 0 here.
    if (entry.kind != INST_FILE) {
      EXPECT_EQ(entry.packed_size, 0u);
      EXPECT_EQ(entry.data_crc, 0u);
    }
    if (entry.kind == INST_END) {
      // The end has no following record to point at, so the loop has to stop before it seeks to
      // next.
      EXPECT_EQ(entry.next, cnPackageNextNone);
      break;
    }
    // A file's stream starts right behind its header and ends where next points.
    EXPECT_EQ(int64_t(entry.next), flow.Curr() + int64_t(entry.packed_size));
    ASSERT_TRUE(flow.Seek(entry.next));
  }
  // Nothing follows the end's header: having read it, the flow stands at the package's last byte
  // plus one.
  EXPECT_EQ(flow.Curr(), int64_t(package.size()));
}

TEST(InstallPackageLayout, TheStoredCrcIsTheComplementOfTheUsualOne) {
  // The usual CRC-32 of "123456789" is 0xCBF43926. With every bit inverted that is 0x340BC6D9,
  // which both package_crc and the header written by package_write must give.
  EXPECT_EQ(package_crc("123456789", 9), 0x340BC6D9u);
  std::string package;
  ASSERT_TRUE(package_write({{.kind = INST_FILE, .name = "c", .data = "123456789"}}, 9, package));
  cMemoryFlow flow = cMemoryFlow::CreateFixed(true, int64_t(package.size()), package.data());
  rInstEntry entry;
  ASSERT_TRUE(flow.Open() && flow.Seek(6) && read_install_entry(&flow, entry));
  EXPECT_EQ(entry.data_crc, 0x340BC6D9u);
}

TEST(InstallPackageLayout, TheFlowReaderRefusesWhatTheWalksRefuse) {
  const std::string package = small_package();
  struct rCase {
    const char* what;
    std::string bytes;
  };
  // The reader starts wherever the flow stands, so these cases leave out the magic and begin with
  // a record. The first one, .capture-config, has a header of 6 + 1 + 2 + 15 + 2 + 21 = 47 bytes;
  // a cut after 20 ends inside its name. The tag is compared with its case, so "Ientry" is
  // refused.
  std::string other_tag = package.substr(6);
  other_tag[0] = 'I';
  rInstEntry unsafe = header(INST_FILE, "x", "..\\");
  std::string unsafe_bytes;
  package_append_record(unsafe_bytes, unsafe, {});
  const rCase cases[] = {
      {"a header cut short", package.substr(6, 20)},
      {"another tag", other_tag},
      {"a path out of the destination", unsafe_bytes},
  };
  for (const rCase& c : cases) {
    cMemoryFlow flow = cMemoryFlow::CreateFixed(true, int64_t(c.bytes.size()), c.bytes.data());
    rInstEntry entry;
    ASSERT_TRUE(flow.Open());
    EXPECT_FALSE(read_install_entry(&flow, entry)) << c.what;
  }
  rInstEntry entry;
  EXPECT_FALSE(read_install_entry(nullptr, entry));
  // A null flow and one that was not opened both give false, so a caller may pass on either
  // without a test of its own.
  cMemoryFlow closed;
  EXPECT_FALSE(read_install_entry(&closed, entry));
}

// ---- the size count ----

TEST(InstallPackageSize, CountsEveryFileAndNamesTheApplication) {
  struct rCase {
    const char* what;
    std::function<std::string()> make;
    int64_t size;
    const char* application;
  };
  const rCase cases[] = {
      {"the small package", [] { return small_package(); }, 5010, "Quellon-Pictavon"},
      {"a wrong magic", [] { return "IDF101" + small_package().substr(6); }, 0, ""},
      {"a cut magic", [] { return std::string("IDF1"); }, 0, ""},
      {"past 4 GiB, without wrapping",
       [] {
         std::string package(cnPackageMagic);
         for (const char* name : {"a", "b"}) {
           rInstEntry big = header(INST_FILE, name);
           // Two files of 0xF0000000 are 4,026,531,840 bytes each and 8,053,063,680 together, more
           // than 32 bits hold, so the sum has to be kept in 64. The records have no stream behind
           // them, which shows that the count does not look at one.
           big.size = 0xF0000000u;
           package_append_record(package, big, {});
         }
         append_end(package);
         return package;
       },
       int64_t(0xF0000000u) * 2, ""},
      {"a next that points back ends the count",
       [] {
         std::string package(cnPackageMagic);
         rInstEntry first = header(INST_FILE, "a");
         first.size = 7;
         // The record starts at 6, right behind the magic, so this next points at the record
         // itself. Its 7 bytes are counted once and the walk ends; following the pointer would go
         // round for ever.
         first.next = 6;
         package_append_record(package, first, {}, NEXT_AS_GIVEN);
         return package;
       },
       7, ""},
      {"an unknown kind ends the count",
       [] {
         std::string package(cnPackageMagic);
         rInstEntry first = header(INST_FILE, "a");
         first.size = 3;
         package_append_record(package, first, {});
         // The count ends at kind 9: the 3 bytes in front of it are in, the same record behind it
         // is not. The two passes differ here, as they step over an unknown kind and go on.
         package_append_record(package, header(9, "?"), {});
         package_append_record(package, first, {});
         append_end(package);
         return package;
       },
       3, ""},
  };
  for (const rCase& c : cases) {
    const std::string package = c.make();
    std::string application;
    EXPECT_EQ(package_installed_size(&application, package), c.size) << c.what;
    EXPECT_EQ(application, c.application) << c.what;
  }
  EXPECT_EQ(package_installed_size(nullptr, std::nullopt), 0);
}

// ---- the passes ----

TEST(InstallPackagePasses, HandOnEveryRecordWithItsBytes) {
  const std::vector<rPackageItem> items = small_items();
  const rPasses passes = run_passes(small_package());
  ASSERT_EQ(passes.result.fault, PACKAGE_OK);
  // Six items give six entries: the end record is not handed on, and no record arrives twice
  // although both passes had the sink.
  ASSERT_EQ(passes.sink.items.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& [entry, bytes] = passes.sink.items[i];
    std::string path = items[i].path;
    // Paths are stored with "/", so the item's own spelling has to be turned before the two are
    // compared.
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(entry.kind, items[i].kind);
    EXPECT_EQ(entry.path + entry.name, path + items[i].name);
    EXPECT_EQ(bytes, items[i].data);
    EXPECT_EQ(entry.application != 0, items[i].application);
  }
}

TEST(InstallPackagePasses, AMissingPackageFailsAsA) {
  cPackageMemorySink sink;
  EXPECT_EQ(package_check(&sink, std::nullopt).fault, PACKAGE_MISSING);
  EXPECT_EQ(package_extract(sink, std::nullopt).fault, PACKAGE_MISSING);
  // The flag picks the letters of a pass, false for the check and true for the extraction. A means
  // a missing package in the check, but a stream that does not inflate in the extraction.
  EXPECT_EQ(package_fault_letter(PACKAGE_MISSING, false), 'A');
}

// Bytes of a package with one good file, then what the case puts behind it.
std::string good_then(const std::function<void(std::string&)>& rest) {
  // The sound file in front has a purpose: with a fault behind it, an expected count of 0 files
  // shows that not even this one was handed on.
  std::string package(cnPackageMagic);
  const std::string packed = packed_of("first file");
  package_append_record(package, file_header("first", "first file", packed), packed);
  rest(package);
  return package;
}

TEST(InstallPackagePasses, RefuseDamageBeforeHandingOnAFile) {
  const std::string data(3000, 'd');
  const std::string packed = packed_of(data);
  // Stream, sizes and CRCs are right in these records, so a refusal with D can come from the name
  // or the path alone.
  const auto bad_name = [&](std::string name, std::string path) {
    return good_then([=](std::string& p) {
      package_append_record(p, file_header(name, data, packed, path), packed);
      append_end(p);
    });
  };
  // The callback gets the package as it is before the second record is added, so p.size() is the
  // offset at which that record will start.
  const auto with_next = [&](const std::function<uint32_t(const std::string&)>& next) {
    return good_then([=](std::string& p) {
      rInstEntry second = file_header("second", data, packed);
      second.next = next(p);
      package_append_record(p, second, packed, NEXT_AS_GIVEN);
      append_end(p);
    });
  };
  const std::string whole = small_package();
  // The first file's stream starts behind its name, the path's length and the numbers.
  const size_t stream = whole.find("Quellon-Pictavon") + 16 + 2 + 20 + 1;
  std::string flipped = whole;
  // One bit of the stream's fifth byte is turned while the recorded packed CRC stays, so the check
  // finds the damage by comparing the two.
  flipped[stream + 4] = char(flipped[stream + 4] ^ 0x10);
  struct rCase {
    const char* what;
    std::string package;
    char letter;
    size_t files;
  };
  // The cut header ends 30 bytes into a record of 47, four bytes into its numbers. The deepest
  // path is 32,767 x 2 = 65,534 bytes, just within a two-byte length. The 4,000-byte name with a
  // path of 96 makes 4,096, one above the bound. The next into its own stream adds 6 + 1 + 2 + 6 +
  // 2 + 21 = 38 to the record's start, which is the first byte behind the header of "second".
  const rCase cases[] = {
      {"a wrong magic", "IDF200" + whole.substr(6), 'C', 0},
      {"a cut magic", whole.substr(0, 5), 'C', 0},
      {"a cut header", whole.substr(0, 6 + 30), 'D', 0},
      {"a header of another tag", good_then([](std::string& p) { p += "iEntry" + std::string(40, '\0'); }), 'D', 0},
      {"a path with ..", bad_name("x", "iData\\..\\..\\"), 'D', 0},
      {"a path with .", bad_name("x", ".\\"), 'D', 0},
      {"an empty component", bad_name("x", "iData\\\\"), 'D', 0},
      {"a leading separator", bad_name("x", "\\etc\\"), 'D', 0},
      {"a leading slash", bad_name("x", "/etc/"), 'D', 0},
      {"a path that names no folder", bad_name("x", "iData"), 'D', 0},
      {"a slash in a name", bad_name("a/b", ""), 'D', 0},
      {"a backslash in a name", bad_name("a\\b", ""), 'D', 0},
      {"a name ..", bad_name("..", ""), 'D', 0},
      {"an empty file name", bad_name("", "iData\\"), 'D', 0},
      {"a NUL in a name", bad_name(std::string("a\0b", 3), ""), 'D', 0},
      {"a line break in a path", bad_name("x", "a\nb\\"), 'D', 0},
      // Paths no installation can hold: a record would list each of 32,767 levels whole.
      {"a path deeper than 32 levels", bad_name("x", repeated("d\\", 33)), 'D', 0},
      {"the deepest a header can name", bad_name("x", repeated("d\\", 32767)), 'D', 0},
      {"longer than a path may be", bad_name(std::string(4000, 'n'), std::string(95, 'p') + "\\"), 'D', 0},
      {"a cut stream", whole.substr(0, stream + 5), 'E', 0},
      {"a flipped bit in a stream", flipped, 'E', 0},
      {"an unknown kind, then a damaged stream",
       good_then([&](std::string& p) {
         // The check has to step over kind 9 to reach the damaged stream behind it. E, and not D
         // or a clean result, shows that it did.
         package_append_record(p, header(9, "future"), {});
         rInstEntry damaged = file_header("second", data, packed);
         damaged.packed_crc ^= 1;
         package_append_record(p, damaged, packed);
         append_end(p);
       }),
       'E', 0},
      {"next back to the record itself", with_next([](const std::string& p) { return uint32_t(p.size()); }), 'F', 0},
      {"next back to the start", with_next([](const std::string&) { return 6u; }), 'F', 0},
      {"next into its own stream",
       with_next([&](const std::string& p) { return uint32_t(p.size() + 6 + 1 + 2 + 6 + 2 + 21); }), 'F', 0},
      {"next past the end", with_next([](const std::string&) { return 0x7FFFFFFFu; }), 'F', 0},
  };
  for (const rCase& c : cases) {
    const rPasses passes = run_passes(c.package);
    EXPECT_FALSE(passes.extracted) << c.what;
    EXPECT_EQ(package_fault_letter(passes.result.fault, false), c.letter) << c.what;
    EXPECT_EQ(files_of(passes.sink).size(), c.files) << c.what;
  }
}

// Up to the bounds a path passes; a destination's length takes its share of the bytes.
TEST(InstallPackagePasses, PathsWithinTheBoundsPass) {
  const std::string deepest = repeated("d\\", 32);
  const std::string longest = std::string(4000, 'n');
  std::string package;
  ASSERT_TRUE(package_write({{.kind = INST_FILE, .name = "x", .path = deepest, .data = "deep"},
                             {.kind = INST_FILE, .name = longest, .path = std::string(94, 'p') + "\\", .data = "long"},
                             {.kind = INST_FOLDER, .path = repeated("d\\", 31) + "e\\"}},
                            6, package));
  EXPECT_EQ(run_passes(package).result.fault, PACKAGE_OK);
  size_t most = 0;
  // The third argument receives the longest path and name together, 94 + 1 + 4,000 = 4,095 here.
  // The size is the two files' 4 + 4 bytes.
  EXPECT_EQ(package_installed_size(nullptr, package, &most), 8);
  EXPECT_EQ(most, 4095u);
  cPackageMemorySink sink;
  EXPECT_EQ(package_check(&sink, package, 0).fault, PACKAGE_OK);
  // The third argument of package_check is the length of the destination put in front of each
  // path: 0 + 4,095 still fits, 1 + 4,095 does not. The result carries the entry that broke the
  // bound.
  EXPECT_EQ(package_check(&sink, package, 1).fault, PACKAGE_BAD_HEADER) << "no room left for the destination";
  EXPECT_EQ(package_check(&sink, package, 1).entry.name, longest);
}

TEST(InstallPackagePasses, AStreamOfTheWrongLengthStopsTheExtractionAtItsFile) {
  const std::string data(3000, 'd');
  const std::string packed = packed_of(data);
  struct rCase {
    const char* what;
    int64_t recorded;
    ePackageFault fault;
  };
  const rCase cases[] = {
      {"inflates short", 3001, PACKAGE_WRONG_LENGTH},
      {"inflates long", 2999, PACKAGE_INFLATE_FAILED},
      {"inflates long into nothing", 0, PACKAGE_INFLATE_FAILED},
      {"a size beyond what the stream can give", 0xFFFFFFFF, PACKAGE_WRONG_LENGTH},
  };
  for (const rCase& c : cases) {
    const std::string package = good_then([&](std::string& p) {
      rInstEntry second = file_header("second", data, packed);
      // Only the recorded size is wrong; the packed bytes and their CRC agree, so the check passes
      // and the extraction has to notice. The stream gives 3,000 bytes: against 3,001 it ends
      // early, a wrong length, and against 2,999 or 0 it has more than there is room for, so
      // inflating fails.
      second.size = uint32_t(c.recorded);
      package_append_record(p, second, packed);
      package_append_record(p, file_header("third", data, packed), packed);
      append_end(p);
    });
    const rPasses passes = run_passes(package);
    EXPECT_TRUE(passes.extracted) << c.what;
    EXPECT_EQ(passes.result.fault, c.fault) << c.what;
    EXPECT_EQ(passes.result.entry.name, "second") << c.what;
    // The file before the fault stays handed on and the third is not reached, so whoever calls the
    // extraction must expect a part of the files after a fault.
    EXPECT_EQ(files_of(passes.sink), std::vector<std::string>{"first"}) << c.what;
  }
  EXPECT_EQ(package_fault_letter(PACKAGE_INFLATE_FAILED, true), 'A');
  EXPECT_EQ(package_fault_letter(PACKAGE_WRONG_LENGTH, true), 'B');
}

TEST(InstallPackagePasses, UnknownKindsAreSteppedOverAndTheExtractionChecksOnItsOwn) {
  const std::string data = "second file";
  const std::string packed = packed_of(data);
  const std::string package = good_then([&](std::string& p) {
    package_append_record(p, header(9, "future"), {});
    package_append_record(p, file_header("second", data, packed), packed);
    append_end(p);
  });
  const rPasses passes = run_passes(package);
  ASSERT_EQ(passes.result.fault, PACKAGE_OK);
  EXPECT_EQ(files_of(passes.sink), (std::vector<std::string>{"first", "second"}));

  // Unchecked, a stream that runs past the end does not inflate and nothing past the bytes
  // is read; a bad header is its H, a bad next its I.
  cPackageMemorySink sink;
  // The end record takes 32 bytes, so cutting 40 removes it and the last 8 bytes of the second
  // stream.
  const rPackageResult cut = package_extract(sink, std::string_view(package).substr(0, package.size() - 40));
  EXPECT_EQ(cut.fault, PACKAGE_INFLATE_FAILED);
  EXPECT_EQ(cut.entry.name, "second");
  EXPECT_EQ(package_fault_letter(PACKAGE_BAD_HEADER, true), 'H');
  EXPECT_EQ(package_fault_letter(PACKAGE_BAD_NEXT, true), 'I');
}

TEST(InstallPackagePasses, ASinkThatRefusesStopsThePass) {
  struct cRefusing : cPackageSink {
    int files = 0;
    // The counter goes up before it is compared: 1 < 2 takes the program, 2 < 2 refuses the tool.
    // The pass must stop there and name that file.
    bool File(const rInstEntry&, std::string_view) override { return ++files < 2; }
  } sink;
  const rPackageResult result = package_extract(sink, small_package());
  EXPECT_EQ(result.fault, PACKAGE_SINK_FAILED);
  EXPECT_EQ(result.entry.name, "Callout.VectorCalloutTool");
  // A refusal by the sink is no fault of the package, and 0 says that there is no letter to show.
  EXPECT_EQ(package_fault_letter(PACKAGE_SINK_FAILED, true), 0);
}

TEST(InstallPackageWrite, RefusesNamesThatDoNotFitTheirLengthField) {
  std::string out = "kept";
  // A name's length is stored in two bytes, at most 65,535, and 70,000 would not fit. A refused
  // write must leave the caller's string as it was.
  EXPECT_FALSE(package_write({{.kind = INST_FILE, .name = std::string(70000, 'n'), .data = "x"}}, 6, out));
  EXPECT_EQ(out, "kept");
}

// ---- the trailer ----

TEST(InstallPackageTrailer, IsFoundByteForByteAndOnlyWhereItFits) {
  zef_test::TempDir dir;
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the E of ELF would be read as part of the number.
  const std::string stub = std::string("\x7F" "ELF", 4) + std::string(5000, 's');
  const std::string package = small_package();
  zef_test::write_file(dir / "stub", stub);
  zef_test::write_file(dir / "package", package);
  ASSERT_TRUE(package_attach(dir / "stub", dir / "package", dir / "setup"));
  const std::string setup = zef_test::read_file(dir / "setup");
  ASSERT_EQ(setup.size(), stub.size() + package.size() + 24);
  EXPECT_EQ(zef_test::file_mode(dir / "setup") & 0777, 0755u);

  const auto found = [](const std::string& file, std::string& bytes) {
    int64_t offset = 0, size = 0;
    // The length is tested first, since file.size() - 24 would wrap for a shorter file. The reader
    // gets the last 24 bytes and the size of the whole file, trailer included, and judges from
    // these whether offset and size fit in front.
    if (file.size() < 24 || !package_trailer_read(std::string_view(file).substr(file.size() - 24),
                                                   int64_t(file.size()), offset, size))
      return false;
    bytes = file.substr(size_t(offset), size_t(size));
    return true;
  };
  std::string bytes;
  ASSERT_TRUE(found(setup, bytes));
  EXPECT_EQ(bytes, package);

  const auto with_trailer = [&](int64_t offset, int64_t size) {
    return setup.substr(0, setup.size() - 24) + package_trailer(offset, size);
  };
  const int64_t room = int64_t(setup.size()) - 24;
  struct rCase {
    const char* what;
    std::string file;
  };
  // Offset and size are signed, so their sum alone proves nothing: -1 + 2 is 1 and 1 - 1 is 0,
  // both within the file. The trailer alone leaves no room in front, so even a size of 1 is too
  // much. A file cut by one byte has its last 24 bytes shifted against the trailer.
  const rCase cases[] = {
      {"cut by one byte", setup.substr(0, setup.size() - 1)},
      {"a size of 0", with_trailer(int64_t(stub.size()), 0)},
      {"offset and size past the end", with_trailer(int64_t(stub.size()), room - int64_t(stub.size()) + 1)},
      {"an offset past the end", with_trailer(room + 1, 1)},
      {"an offset that wraps", with_trailer(-1, 2)},
      {"a size that wraps", with_trailer(1, -1)},
      {"the trailer alone", package_trailer(0, 1)},
  };
  for (const rCase& c : cases) EXPECT_FALSE(found(c.file, bytes)) << c.what;
  // The package may end right at the trailer.
  EXPECT_TRUE(found(with_trailer(int64_t(stub.size()), room - int64_t(stub.size())), bytes));
}

TEST(InstallPackageTrailer, RegistersThePackageAFileCarries) {
  zef_test::TempDir dir;
  const std::string package = small_package();
  // With pages of 4,096 bytes, 70,000 is 17 pages and 368 bytes, so the package begins inside a
  // page.
  zef_test::write_file(dir / "stub", std::string(70000, 's'));  // not a page's multiple
  zef_test::write_file(dir / "package", package);
  ASSERT_TRUE(package_attach(dir / "stub", dir / "package", dir / "setup"));
  // Stub and package are whole in this file; only the 24 bytes of the trailer are gone.
  zef_test::write_file(dir / "cut", zef_test::read_file(dir / "setup").substr(0, 70000 + package.size()));

  EXPECT_FALSE(package_register_from(dir / "cut"));
  EXPECT_FALSE(package_register_from(dir / "missing"));
  // The two failed calls must leave nothing registered. This also needs that no earlier test in
  // the same process has registered a package.
  EXPECT_FALSE(package_registered());
  ASSERT_TRUE(package_register_from(dir / "setup"));
  const std::optional<std::string_view> registered = package_registered();
  ASSERT_TRUE(registered);
  EXPECT_EQ(*registered, package);
  std::string application;
  // Called without a package, the count and the check work on the registered one.
  EXPECT_EQ(package_installed_size(&application), 5010);
  EXPECT_EQ(application, "Quellon-Pictavon");
  cPackageMemorySink sink;
  EXPECT_EQ(package_check(&sink).fault, PACKAGE_OK);
}

}  // namespace
