# Shared helpers for the folder libraries, tests, benchmarks and fuzz targets.

# Warnings for our own code only (system headers such as AGG's are not clean).
option(ZEF_WERROR "Treat warnings in our own code as errors" ON)
function(zef_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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
