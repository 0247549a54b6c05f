# One static library per source folder. Sources are picked up by glob so a new
# file only needs to be dropped into its folder; a folder's main.cpp is an
# executable's entry and stays out of the library.
function(tavrin_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    message(STATUS "tavrin_${name}: no sources yet")
    return()
  endif()
  add_library(tavrin_${name} STATIC ${sources})
  target_include_directories(tavrin_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(tavrin_${name} PUBLIC ${ARG_LINKS})
  target_compile_definitions(tavrin_${name} PUBLIC QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS)
  tavrin_warnings(tavrin_${name})
  # Compiling a folder's small files in batches parses the Qt headers once per
  # batch instead of once per file, which cuts the build's time several-fold.
  # Helpers in anonymous namespaces therefore need names unique in their folder.
  # With batches a precompiled header saves nothing measurable: one for each
  # target cost more than it saved, and a few shared by all targets saved no
  # CPU time while every target waited for them at the start, so there are none.
  set_target_properties(tavrin_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  # For the test that keeps those names unique (tests/CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY TAVRIN_LIBRARIES ${name})
endfunction()

function(tavrin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wswitch -Wno-missing-field-initializers)
endfunction()

# One GoogleTest executable per test folder. A long one runs as SHARDS CTest
# entries, each a share of its tests (GoogleTest's own sharding), so that
# ctest -j keeps every core busy to the end. ENVIRONMENT adds to each entry's;
# FIXTURES names CTest fixtures the entries need set up first.
function(tavrin_test_folder folder)
  cmake_parse_arguments(ARG "" "SHARDS" "LINKS;ENVIRONMENT;FIXTURES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target ${folder}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} tavrin_test_support GTest::gtest GTest::gmock)
  tavrin_warnings(${target})
  # Test code is compiled without optimisation: it is mostly macros and
  # fixtures, and the code under test keeps its optimised build.
  target_compile_options(${target} PRIVATE -O0)
  # Most of a clean build is spent parsing gtest and Qt once per test file;
  # batching a folder's tests parses them once per batch instead.
  if(TAVRIN_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A fixture in an anonymous namespace is fine in its own file; gcc only
    # warns because the batch includes that file.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # For the test that keeps those names unique (tests/CMakeLists.txt).
    set_property(GLOBAL APPEND PROPERTY TAVRIN_BATCHED_TEST_FOLDERS ${folder})
  endif()
  set(environment QT_QPA_PLATFORM=offscreen TAVRIN_TEST_HOST=1 ${ARG_ENVIRONMENT})
  if(NOT ARG_SHARDS OR ARG_SHARDS EQUAL 1)
    add_test(NAME ${folder} COMMAND ${target})
    set_tests_properties(${folder} PROPERTIES ENVIRONMENT "${environment}")
    set(tests ${folder})
  else()
    set(tests)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${folder}_shard_${shard} COMMAND ${target})
      set_tests_properties(${folder}_shard_${shard} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
      list(APPEND tests ${folder}_shard_${shard})
    endforeach()
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED "${ARG_FIXTURES}")
endfunction()
