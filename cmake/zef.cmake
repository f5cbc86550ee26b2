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
    # plain string concatenation and vector inserts. Known false positives: off for GCC 12.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overread)
  endif()
  if(ZEF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per folder, from every .cpp in it; new units need no CMake edit.
function(zef_folder_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  zef_warnings(${name})
endfunction()
