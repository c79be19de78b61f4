# Language level, warnings, sanitizers and the tools that keep the build quick.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

add_compile_options(-fno-semantic-interposition -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast
                    -Wformat=2)
# The presets turn it on. A compiler newer than the one the code is checked with may warn of more.
option(ZQM_WARNINGS_AS_ERRORS "Fail the build on any warning" OFF)
if(ZQM_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wsuggest-override)
else()
  # Common::Error has a virtual function only to fix where its type is defined.
  add_compile_options(-Wno-delete-non-abstract-non-virtual-dtor)
  # Checks each use of a field against the mutex that guards it (common/thread/thread_annotations.h).
  add_compile_options(-Wthread-safety)
endif()

# Source locations name files relative to src/. ccache hands the compiler relative paths, so both
# spellings are mapped; the last matching option wins.
file(RELATIVE_PATH relative_root ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
string(REGEX REPLACE "/$" "" relative_root "${relative_root}")
foreach(root ${PROJECT_SOURCE_DIR} ${relative_root})
  add_compile_options(-fmacro-prefix-map=${root}/= -fmacro-prefix-map=${root}/src/=)
endforeach()

if(ZQM_SANITIZE)
  add_compile_options(-fsanitize=${ZQM_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZQM_SANITIZE})
endif()

find_program(ZQM_CCACHE ccache)
if(ZQM_CCACHE)
  # With these two settings all checkouts of the project share their objects.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${ZQM_CCACHE})
endif()

find_program(ZQM_MOLD mold)
if(ZQM_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# zqm_false_positive(<warning> <source>...)
#
# Silences a warning of g++ in the sources of the current folder where it raises it for correct
# code: inside the standard library, or for a designated initializer that leaves members to their
# defaults. Other compilers keep it. An initializer that lists members by position and leaves some
# out names them all instead, or its type gives them defaults, since both compilers warn of it.
function(zqm_false_positive warning)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-${warning})
  endif()
endfunction()
