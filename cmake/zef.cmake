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
    # Records are filled with designated initialisers that name only the fields that differ from
    # their defaults, which GCC's -Wextra reports and clang's does not. In a unity batch every
    # source is an included file, so GCC takes a type in a source's anonymous namespace, used by
    # a class of that source, for a header's type used outside (-Wsubobject-linkage).
    target_compile_options(${target} PRIVATE -Wno-missing-field-initializers -Wno-subobject-linkage)
  endif()
  if(ZEF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Unity builds: each library and test program compiles its sources in batches, one compiler
# run per batch, so the headers a batch shares are read once and the inline code they share is
# compiled and optimised once. Measured cold on the libraries (clang, CPU seconds, normal and
# sanitizer build): batches of 8 cost 284 and 513, of 16 256 and 464, of 32 263 and 445; 16
# keeps two cores busy on every library and rebuilds a sixteenth of one after an edit. A source
# that cannot share a batch (X11's macros meet Qt's names; GCC warnings that only fire across
# units) is marked SKIP_UNITY_BUILD_INCLUSION where its target is made.
option(ZEF_UNITY "Compile sources in batches (unity build)" ON)
set(ZEF_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")
# Test programs take batches of 32: their sources share GoogleTest, the fixtures and the
# headers of the library under test, and each is compiled with little optimisation, so a
# larger batch saves more of the shared work (every test program cold, normal and sanitizer
# build: batches of 16 cost 213 and 324 CPU seconds, of 32 180 and 288).
set(ZEF_TEST_UNITY_BATCH 32 CACHE STRING "Sources per unity batch of a test program")
# zef_unity(target [batch size]): the size defaults to ZEF_UNITY_BATCH.
function(zef_unity target)
  set(size ${ZEF_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  if(ZEF_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# Precompiled headers. Clang loads one in a fraction of the time it takes to parse the headers
# it holds, so even unity batches gain: measured cold on two cores, the framework library
# 143 -> 98 CPU-s, the tools library 70 -> 51, the tools tests 65 -> 48. GCC's cost more than
# they save beside unity batches, so GCC takes them only when unity is off. A target gets
# the standard headers; zef_pch(target qt) adds Qt's for those that build widgets. Sources
# kept out of the batches (X11's macros meet Qt's names) are kept out of these too.
# Under clang, targets that precompile the same headers with the same options share one
# precompiled header (zef_pch_share, once every target is made): compiling each costs 2 to 9
# CPU-s under the sanitizers, twenty times over.
option(ZEF_PCH "Precompile the headers most sources include" ON)
function(zef_pch target)
  if(ZEF_PCH AND (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT ZEF_UNITY))
    # A second call for a target changes what it precompiles (the last call holds).
    get_property(targets GLOBAL PROPERTY zef_pch_targets)
    if(NOT target IN_LIST targets)
      set_property(GLOBAL APPEND PROPERTY zef_pch_targets ${target})
    endif()
    set_property(TARGET ${target} PROPERTY zef_pch_kinds std ${ARGN})
  endif()
endfunction()

# Whether a target compiles position-independent code: Qt's targets ask it of every target
# that links them, directly or through a library's public links. Clang refuses a precompiled
# header made with the other setting. Qt's imported targets are seen only in the folders that
# found Qt, so they are known by name here. A library's private links ($<LINK_ONLY:...> in
# its interface) are linked by its consumers, but pass no compile requirement on to them.
function(zef_pic target out)
  set(pending ${target})
  set(seen)
  set(pic OFF)
  while(pending)
    list(POP_FRONT pending item)
    if(item MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    if(item MATCHES "^Qt6::")
      set(pic ON)
    endif()
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    set(flags INTERFACE_POSITION_INDEPENDENT_CODE)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(item STREQUAL target)
      # The target's own setting and all of its links, private ones too.
      list(APPEND flags POSITION_INDEPENDENT_CODE)
      list(APPEND properties LINK_LIBRARIES)
    endif()
    foreach(property ${flags})
      get_target_property(value ${item} ${property})
      if(value)
        set(pic ON)
      endif()
    endforeach()
    foreach(property ${properties})
      get_target_property(links ${item} ${property})
      if(links)
        list(APPEND pending ${links})
      endif()
    endforeach()
  endwhile()
  set(${out} ${pic} PARENT_SCOPE)
endfunction()

# Gives each target that asked for precompiled headers its own, or under clang the one of
# the first target with the same headers, optimisation and position-independence (the test
# programs compile with less optimisation than the libraries, so they share among themselves).
function(zef_pch_share)
  get_property(targets GLOBAL PROPERTY zef_pch_targets)
  foreach(target ${targets})
    get_target_property(kinds ${target} zef_pch_kinds)
    get_target_property(options ${target} COMPILE_OPTIONS)
    list(SORT options)
    zef_pic(${target} pic)
    string(MAKE_C_IDENTIFIER "${kinds} ${options} ${pic}" key)
    get_property(donor GLOBAL PROPERTY zef_pch_donor_${key})
    if(donor AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_precompile_headers(${target} REUSE_FROM ${donor})
    else()
      set_property(GLOBAL PROPERTY zef_pch_donor_${key} ${target})
      foreach(kind ${kinds})
        target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/zef_pch_${kind}.h")
      endforeach()
    endif()
  endforeach()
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
# EXCLUDE names subfolders that build something else (capture/hook/ is a shared library);
# PCH qt adds Qt's headers to the precompiled ones.
function(zef_folder_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE;PCH")
  zef_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}" "*.cpp")
  foreach(excluded ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  zef_warnings(${name})
  zef_unity(${name})
  zef_pch(${name} ${arg_PCH})
  zef_coverage(${name})
endfunction()

# The coverage counters libFuzzer steers by, in the sanitizer build under clang.
function(zef_coverage target)
  if(ZEF_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Sources that cannot share a unity batch, by path under the top of the tree; called in the
# folder that makes their target.
function(zef_unity_skip)
  foreach(source ${ARGN})
    set_source_files_properties("${PROJECT_SOURCE_DIR}/${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
      SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()

# Files the program carries, compiled in as byte arrays: writes <output> (a source of the
# target) with <prefix>Count and the arrays <prefix>Names ("..\<file name>", sorted by
# name), <prefix>Data and <prefix>Sizes, which a unit of the target registers as embedded
# files by name. The source is rewritten only when a file changed, and CMake configures
# again when one of them does.
function(zef_embed_files target output prefix)
  set(files ${ARGN})
  list(SORT files)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
  set(arrays "")
  set(names "")
  set(data "")
  set(sizes "")
  set(index 0)
  foreach(file IN LISTS files)
    get_filename_component(file_name "${file}" NAME)
    file(READ "${file}" hex HEX)
    file(SIZE "${file}" size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char ${prefix}${index}[] = {${bytes}};\n")
    string(APPEND names "    \"..\\\\${file_name}\",\n")
    string(APPEND data "    ${prefix}${index},\n")
    string(APPEND sizes "    ${size},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(RELATIVE_PATH from "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  file(CONFIGURE OUTPUT "${output}" CONTENT "\
// Generated by zef_embed_files in ${from}/CMakeLists.txt: do not edit.
#include <cstdint>

namespace {
@arrays@
}  // namespace

extern const int32_t @prefix@Count = @index@;
extern const char* const @prefix@Names[] = {
@names@};
extern const unsigned char* const @prefix@Data[] = {
@data@};
extern const int64_t @prefix@Sizes[] = {
@sizes@};
" @ONLY)
  target_sources(${target} PRIVATE "${output}")
endfunction()
