// What the processor offers beyond the build's baseline, asked once, for code that picks a
// wider path at run time.
#pragma once

// Whether SSE4.1 instructions may run (false where the build is not for x86).
inline bool cpu_has_sse41() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1");
  }();
  return supported;
#else
  return false;
#endif
}

// Whether AVX2 instructions may run (false where the build is not for x86).
inline bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool supported = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
  }();
  return supported;
#else
  return false;
#endif
}
