# Shared helpers for the folder libraries, tests, benchmarks and fuzz targets.

# Warnings for our own code only (system headers such as AGG's are not clean). They are
# errors with the compilers the project is built and tested with (Debian 12's GCC 12 and
# clang 14); a compiler we have not seen may warn of new things, and that must not stop a
# user's build.
set(zef_known_compiler OFF)
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION MATCHES "^12\\.")
   OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION MATCHES "^14\\."))
  set(zef_known_compiler ON)
endif()
option(ZEF_WERROR "Treat warnings in our own code as errors" ${zef_known_compiler})
function(zef_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION MATCHES "^12\\.")
    # GCC 12 at -O3 reports overlaps, over-reads and out-of-bounds copies inside libstdc++'s
    # own inlined std::string and std::vector code (GCC bugs 105329, 105651 and 107852) for
    # plain string concatenation and vector inserts; at -O2 too, it reports a write past
    # the short-string buffer when the string that operator+ answers is moved (seen in
    # sources compiled one by one, whose inlining differs from a unity batch's). Known false
    # positives: off for GCC 12.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overread
      -Wno-stringop-overflow)
  endif()
  if(ZEF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Unity builds: each library and test program compiles its sources in batches, one compiler
# run per batch, so the headers a batch shares are read once. A batch of 8 keeps two cores
# busy on every library and rebuilds little after an edit. A source that cannot share a
# batch (X11's macros meet Qt's names; GCC warnings that only fire across units) is marked
# SKIP_UNITY_BUILD_INCLUSION where its target is made.
option(ZEF_UNITY "Compile sources in batches (unity build)" ON)
set(ZEF_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
function(zef_unity target)
  if(ZEF_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${ZEF_UNITY_BATCH})
  endif()
endfunction()

# Sources of a folder, found at configure time. No CONFIGURE_DEPENDS: a build with nothing
# to do must do nothing, and a glob checked at every build makes ninja re-run CMake on
# every dry run. scripts/test configures again when the set of source files changed.
function(zef_sources out folder pattern)
  file(GLOB_RECURSE found "${folder}/${pattern}")
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library per folder, from every .cpp in it; new units need no CMake edit.
function(zef_folder_library name)
  zef_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}" "*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  zef_warnings(${name})
  zef_unity(${name})
endfunction()

# Sources that cannot share a unity batch, by path under the top of the tree; called in the
# folder that makes their target.
function(zef_unity_skip)
  foreach(source ${ARGN})
    set_source_files_properties("${PROJECT_SOURCE_DIR}/${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
