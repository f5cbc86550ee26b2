// What the processor offers beyond the build's baseline, asked once, for code that picks a
// wider path at run time.
#pragma once

struct rCpuFeatures {
  bool ssse3 = false;
  bool sse41 = false;
  bool avx2 = false;
  bool fma = false;
  bool avx512bw_vl = false;  // AVX-512 F, BW and VL: byte and word lanes, 256-bit masked forms
};

// The features (none where the build is not for x86).
inline const rCpuFeatures& cpu_features() {
  static const rCpuFeatures features = [] {
    rCpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.sse41 = __builtin_cpu_supports("sse4.1");
    f.avx2 = __builtin_cpu_supports("avx2");
    f.fma = __builtin_cpu_supports("fma");
    f.avx512bw_vl = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512vl");
#endif
    return f;
  }();
  return features;
}

// Whether SSSE3 instructions (byte shuffles) may run.
inline bool cpu_has_ssse3() { return cpu_features().ssse3; }

// Whether SSE4.1 instructions may run.
inline bool cpu_has_sse41() { return cpu_features().sse41; }

// Whether AVX2 instructions may run.
inline bool cpu_has_avx2() { return cpu_features().avx2; }

// Whether AVX-512's byte, word and 256-bit masked instructions may run.
inline bool cpu_has_avx512bw_vl() { return cpu_features().avx512bw_vl; }

// Whether AVX2 instructions and fused multiply-adds may run.
inline bool cpu_has_avx2_fma() { return cpu_features().avx2 && cpu_features().fma; }
