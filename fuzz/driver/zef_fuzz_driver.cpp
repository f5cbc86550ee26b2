// The entry points of the one fuzz program: it runs the target named by the link it was
// started through (build-asan/fuzz/png_reader runs png_reader), so that every target shares
// one program and one link. Each target's own entry points were renamed at compile time to
// zef_fuzz_one_<name> and, where it has one, zef_fuzz_init_<name>.
// With ZEF_FUZZ_NO_START=1 in its environment a target runs without its start-up: the probe
// of scripts/fuzz --self-test must then find that its seeds no longer reach its reader.
// With ZEF_FUZZ_REACHED=FILE it writes to FILE, as it ends, the functions its inputs entered:
// the offsets from the program's start of their entries, one per line in hexadecimal, which
// scripts/fuzz finds in the program's symbol table. (libFuzzer's own list of covered functions
// asks the symbolizer about each of some 30,000 functions, which took the self-test a quarter of
// an hour on two cores.)
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define ZEF_FUZZ_TARGET(name)                                       \
  extern "C" int zef_fuzz_one_##name(const uint8_t*, size_t); \
  extern "C" __attribute__((weak)) int zef_fuzz_init_##name(int*, char***);
#include "zef_fuzz_targets.inc"
#undef ZEF_FUZZ_TARGET

namespace {

struct rFuzzTarget {
  const char* name;
  int (*one)(const uint8_t*, size_t);
  int (*init)(int*, char***);  // null for a target without one
};

const rFuzzTarget cFuzzTargets[] = {
#define ZEF_FUZZ_TARGET(name) {#name, zef_fuzz_one_##name, zef_fuzz_init_##name},
#include "zef_fuzz_targets.inc"
#undef ZEF_FUZZ_TARGET
};

const rFuzzTarget* gFuzzTarget = nullptr;

}  // namespace

// The coverage counters and their table of places (a place and its flags per counter, in the
// same order; flag 1: a function's entry), as the linker bounds the compiler's sections.
extern "C" {
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
extern const uintptr_t __start___sancov_pcs[] __attribute__((weak));
extern const uintptr_t __stop___sancov_pcs[] __attribute__((weak));
}

namespace {

const char* gReachedFile = nullptr;
std::vector<uint8_t> gReached;  // per counter: its function entry was passed

size_t counter_count() {
  if (!__start___sancov_cntrs || !__start___sancov_pcs) return 0;
  const size_t counters = static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
  const size_t places = static_cast<size_t>(__stop___sancov_pcs - __start___sancov_pcs) / 2;
  return counters == places ? counters : 0;
}

// libFuzzer clears the counters before each input: what one input passed is added after it.
void note_reached() {
  const size_t count = gReached.size();
  for (size_t i = 0; i < count; ++i)
    if (__start___sancov_cntrs[i] && (__start___sancov_pcs[2 * i + 1] & 1)) gReached[i] = 1;
}

void write_reached() {
  note_reached();
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&note_reached), &info) || !info.dli_fbase) return;
  const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  std::FILE* file = std::fopen(gReachedFile, "w");
  if (!file) return;
  for (size_t i = 0; i < gReached.size(); ++i)
    if (gReached[i]) std::fprintf(file, "%zx\n", static_cast<size_t>(__start___sancov_pcs[2 * i] - base));
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* path = (*argv)[0];
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  for (const rFuzzTarget& target : cFuzzTargets) {
    if (std::strcmp(target.name, name) == 0) gFuzzTarget = &target;
  }
  if (!gFuzzTarget) {
    // Started by its own name or a link that names no target: nothing to fuzz.
    std::fprintf(stderr, "%s: start this program through a link named after a fuzz target:", name);
    for (const rFuzzTarget& target : cFuzzTargets) std::fprintf(stderr, " %s", target.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  gReachedFile = std::getenv("ZEF_FUZZ_REACHED");
  if (gReachedFile && *gReachedFile) {
    gReached.assign(counter_count(), 0);
    std::atexit(write_reached);
  } else {
    gReachedFile = nullptr;
  }
  const char* no_start = std::getenv("ZEF_FUZZ_NO_START");
  if (no_start && std::strcmp(no_start, "1") == 0) return 0;
  return gFuzzTarget->init ? gFuzzTarget->init(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int result = gFuzzTarget->one(data, size);
  if (gReachedFile) note_reached();
  return result;
}
