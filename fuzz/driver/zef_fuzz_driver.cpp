// The entry points of the one fuzz program: it runs the target named by the link it was
// started through (build-asan/fuzz/png_reader runs png_reader), so that every target shares
// one program and one link. Each target's own entry points were renamed at compile time to
// zef_fuzz_one_<name> and, where it has one, zef_fuzz_init_<name>.
// With ZEF_FUZZ_NO_START=1 in its environment a target runs without its start-up: the probe
// of scripts/fuzz --self-test must then find that its seeds no longer reach its reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  const char* no_start = std::getenv("ZEF_FUZZ_NO_START");
  if (no_start && std::strcmp(no_start, "1") == 0) return 0;
  return gFuzzTarget->init ? gFuzzTarget->init(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return gFuzzTarget->one(data, size);
}
