# A folder with a CMakeLists.txt is one target. It is made of every .cpp file in the folder and in
# those subfolders that are not targets themselves.

function(zqm_folder_sources result)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS CMakeLists.txt)
  list(REMOVE_ITEM lists ${CMAKE_CURRENT_LIST_FILE})
  foreach(source IN LISTS sources)
    foreach(nested IN LISTS lists)
      cmake_path(GET nested PARENT_PATH folder)
      cmake_path(IS_PREFIX folder ${source} is_nested)
      if(is_nested)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# zqm_library(<name> [PUBLIC <library>...] [PRIVATE <library>...] [HEADERS <library>...])
#
# An object library, so that code which only registers itself at load time is never dropped. A
# program that links it gets its objects and those of all it depends on. A dependency must have been
# defined earlier, which keeps the layers in order. <name>_objects is the target that compiles.
# HEADERS names folders of which it uses declarations only, such as the interfaces of host
# components that it implements; their code is not linked. scripts/layers checks every include
# against these lists.
function(zqm_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;HEADERS" ${ARGN})
  foreach(library IN LISTS ARG_PUBLIC ARG_PRIVATE ARG_HEADERS)
    if(NOT TARGET ${library})
      message(FATAL_ERROR "${name} depends on ${library}, which is not in a lower layer")
    endif()
  endforeach()
  zqm_folder_sources(sources)
  add_library(${name}_objects OBJECT ${sources})
  target_link_libraries(${name}_objects PRIVATE ${ARG_PUBLIC} ${ARG_PRIVATE})

  # CMake passes on the objects of direct dependencies only; link items travel the whole way.
  add_library(${name} INTERFACE)
  list(TRANSFORM ARG_PRIVATE REPLACE "(.+)" "$<LINK_ONLY:\\1>")
  target_link_libraries(${name} INTERFACE $<TARGET_OBJECTS:${name}_objects> ${ARG_PUBLIC}
                        ${ARG_PRIVATE})
endfunction()

# zqm_test(<library>...)
#
# The tests in tests/por/model become the program por_model_test with the CTest label por/model.
function(zqm_test)
  file(RELATIVE_PATH label ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${label}_test)
  zqm_folder_sources(sources)
  add_executable(${name} ${sources})
  # Optimising the test macros would take longer than running the tests.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE test_support ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${label})
endfunction()

# zqm_benchmark(<library>...)
#
# The benchmarks in bench/por become the program por_bench.
function(zqm_benchmark)
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
  zqm_folder_sources(sources)
  add_executable(${folder}_bench ${sources})
  target_link_libraries(${folder}_bench PRIVATE benchmark::benchmark_main host_platform ${ARGN})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt.
function(zqm_add_all_folders)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS CMakeLists.txt)
  list(REMOVE_ITEM lists ${CMAKE_CURRENT_LIST_FILE})
  foreach(nested IN LISTS lists)
    cmake_path(GET nested PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()
