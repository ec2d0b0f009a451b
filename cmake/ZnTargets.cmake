# Helpers shared by every folder's CMakeLists.txt.

# zn_library(NAME SOURCES... [DEPS ...])
# One static library per folder; headers are included as "<folder>/<file>.h"
# relative to library/ (or the project root for gfxpick/ and drivers/).
function(zn_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/library ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# zn_module(NAME WINDOWS_NAME SOURCES... [DEPS ...])
# A shared library that the system loads at run time by its Windows name
# (WINDOWS_NAME, without ".dll"). On Windows it is built as that DLL; here
# as the shared object the platform maps the name to (lib<name>.so, "lib"
# not doubled). It is built into the module folder and installed there.
function(zn_module name)
  cmake_parse_arguments(ARG "" "WINDOWS_NAME" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  if(WIN32)
    set(output ${ARG_WINDOWS_NAME})
    set(suffix ".dll")
  elseif(ARG_WINDOWS_NAME MATCHES "^lib")
    set(output ${ARG_WINDOWS_NAME})
    set(suffix ".so")
  else()
    set(output lib${ARG_WINDOWS_NAME})
    set(suffix ".so")
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${output}
    SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${ZN_MODULE_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/library ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${ZN_MODULE_INSTALL_DIR})
endfunction()

# zn_test(NAME SOURCES... [DEPS ...] [RESOURCE_LOCK lock]): one GoogleTest
# program, every test registered with CTest. Tests that hold the same lock
# never run at the same time.
function(zn_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZN_BINARY_DIR="${CMAKE_BINARY_DIR}" ZN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(WIN32)
    # Run under Wine by tests/windows/wine_tests.sh.
    add_dependencies(zn_windows_tests ${name})
  else()
    set(lock)
    if(ARG_RESOURCE_LOCK)
      set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ZN_DEBUG_OUTPUT=" ${lock})
  endif()
endfunction()

# zn_fuzzer(NAME SOURCES... [DEPS ...] [CORPUS dir]): a libFuzzer target. The
# test build also registers a CTest entry that replays its seed corpus.
function(zn_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_CORPUS AND ZN_BUILD_TESTS)
    add_test(NAME ${name}.corpus COMMAND ${name} -runs=0 ${ARG_CORPUS})
  endif()
endfunction()

# zn_bench(NAME SOURCES... [DEPS ...]): a Google Benchmark program.
function(zn_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
