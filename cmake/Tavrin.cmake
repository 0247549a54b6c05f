# One static library per source folder. Sources are picked up by glob so a new
# file only needs to be dropped into its folder; a folder's main.cpp is an
# executable's entry and stays out of the library.
function(tavrin_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  get_property(level GLOBAL PROPERTY TAVRIN_LEVEL_${name})
  if(level STREQUAL "")
    message(FATAL_ERROR "src/${name} has no level: add it with tavrin_level in the top CMakeLists.txt")
  endif()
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
  # A precompiled header of each target's own cost more than it saved; the
  # few shared ones are given out at the end (tavrin_precompiled_headers).
  # How many files a batch holds is TAVRIN_UNITY_BATCH_SIZE (top CMakeLists.txt).
  set_target_properties(tavrin_${name} PROPERTIES UNITY_BUILD ${TAVRIN_UNITY_LIBRARIES}
                                                  UNITY_BUILD_BATCH_SIZE ${TAVRIN_UNITY_BATCH_SIZE})
  # A class's .cpp includes its header's moc output at its end, so the
  # meta-object code compiles in the file's batch rather than in a unit of
  # the folder's own that parses and instantiates every header again.
  # For the test that keeps those names unique (tests/CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY TAVRIN_LIBRARIES ${name})
endfunction()

function(tavrin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wswitch -Wno-missing-field-initializers)
  # The test command builds with it, so a warning fails CI rather than scroll
  # past a newcomer's first build.
  if(TAVRIN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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
  # Most of a clean build is spent parsing gtest and Qt once per test file
  # and emitting the same gtest and Qt templates in each; batching a folder's
  # tests does both once per batch instead.
  if(TAVRIN_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVRIN_UNITY_BATCH_SIZE})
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

# Shared precompiled headers. Parsing the Qt, standard and GoogleTest headers
# was about half of every batch's compile, so each target compiles against one
# of a few headers made once for the whole build. g++ takes a precompiled
# header only where the optimisation level and every macro its headers test
# are the same, so there is one for each kind of target: headless or widget
# code, optimised libraries or unoptimised tests. Headless code gets no widget
# headers, so it still cannot use a widget by accident. QtTest is left out: its
# headers test which Qt modules and which folder the target has.
set(TAVRIN_PCH_HEADLESS
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QList> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl>
    <QUuid> <algorithm> <array> <chrono> <cmath> <expected> <functional> <memory> <optional>
    <utility> <variant> <vector>)
set(TAVRIN_PCH_WIDGETS
    ${TAVRIN_PCH_HEADLESS} <QColor> <QFontMetricsF> <QHBoxLayout> <QKeyEvent> <QLineEdit>
    <QMouseEvent> <QPainter> <QScrollBar> <QVBoxLayout> <QWidget>)
set(TAVRIN_PCH_TESTS <gtest/gtest.h> <QCoreApplication> <QProcess> <QTemporaryDir>)

# Whether target links Qt Widgets, itself or through the libraries it links.
function(tavrin_links_widgets out target)
  get_target_property(links ${target} LINK_LIBRARIES)
  set(${out} FALSE PARENT_SCOPE)
  foreach(link IN LISTS links)
    if(link STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(link MATCHES "^tavrin_" AND TARGET ${link})
      tavrin_links_widgets(widgets ${link})
      if(widgets)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# Makes the shared header for one kind of target: an object library with the
# same links and options as the targets that use it. CMake makes a header to
# reuse only for a target with a source, so it gets an empty one.
function(tavrin_pch_maker name kind)
  file(CONFIGURE OUTPUT "${name}.cpp" CONTENT "")
  add_library(${name} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_compile_definitions(${name} PRIVATE QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS)
  # -Wpedantic changes which macros g++ predefines.
  tavrin_warnings(${name})
  if(kind MATCHES "widgets")
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    set(headers ${TAVRIN_PCH_WIDGETS})
  else()
    target_link_libraries(${name} PRIVATE Qt6::Core)
    set(headers ${TAVRIN_PCH_HEADLESS})
  endif()
  if(kind MATCHES "tests")
    target_link_libraries(${name} PRIVATE GTest::gtest)
    target_compile_options(${name} PRIVATE -O0)
    list(APPEND headers ${TAVRIN_PCH_TESTS})
  endif()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# Every target the project's folders declare; called once all exist.
function(tavrin_project_targets out)
  set(found)
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(subfolders DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_directory_property(targets DIRECTORY "${folder}" BUILDSYSTEM_TARGETS)
    list(APPEND found ${targets})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every target of the project that builds on the platform layer the
# shared header of its kind; called once all targets exist.
function(tavrin_precompiled_headers)
  tavrin_project_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(NOT target STREQUAL "tavrin_platform")
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT links MATCHES "tavrin_")
        continue()
      endif()
    endif()
    tavrin_links_widgets(widgets ${target})
    set(kind headless)
    if(widgets)
      set(kind widgets)
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if("-O0" IN_LIST options)
      string(APPEND kind _tests)
    endif()
    if(NOT TARGET tavrin_pch_${kind})
      tavrin_pch_maker(tavrin_pch_${kind} ${kind})
    endif()
    target_precompile_headers(${target} REUSE_FROM tavrin_pch_${kind})
    # Its files include their own meta-object code, so the target's moc
    # unit is all but empty: loading the shared header would be most of it.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(folder ${target} SOURCE_DIR)
      get_target_property(binary ${target} BINARY_DIR)
      set_source_files_properties("${binary}/${target}_autogen/mocs_compilation.cpp" DIRECTORY "${folder}"
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# The source files, as full paths, of target and of every library of the
# project it links, directly or through another.
function(tavrin_own_sources out target)
  set(pending ${target})
  set(seen)
  set(found)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(folder ${current} SOURCE_DIR)
    get_target_property(sources ${current} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" generated)
      if(NOT generated AND NOT source MATCHES "\\$<")
        list(APPEND found "${source}")
      endif()
    endforeach()
    get_target_property(links ${current} LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Fails the build of any executable where two files of what it is made from
# define a type or a function of one name, one entity to the linker
# (scripts/check-namespace-names); called once all targets exist. The check
# reads each executable's own sources and those of the libraries it links,
# and runs again whenever a file it read changes.
function(tavrin_check_namespace_names)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "No python3: the executables are built without the namespace names check")
    return()
  endif()
  tavrin_project_targets(targets)
  set(lists)
  set(executables)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      tavrin_own_sources(sources ${target})
      list(JOIN sources "\t" sources)
      string(APPEND lists "${target}\t${sources}\n")
      list(APPEND executables ${target})
    endif()
  endforeach()
  set(check "${PROJECT_SOURCE_DIR}/scripts/check-namespace-names")
  set(output "${PROJECT_BINARY_DIR}/namespace_names")
  file(CONFIGURE OUTPUT "${output}.txt" CONTENT "${lists}" @ONLY)
  add_custom_command(
    OUTPUT "${output}.stamp"
    COMMAND "${Python3_EXECUTABLE}" "${check}" --root "${PROJECT_SOURCE_DIR}/src" --root "${PROJECT_SOURCE_DIR}/tests"
            --cache "${output}.cache" --depfile "${output}.d" "${output}.stamp" --lists "${output}.txt"
    COMMAND "${CMAKE_COMMAND}" -E touch "${output}.stamp"
    DEPENDS "${check}" "${PROJECT_SOURCE_DIR}/scripts/cxx_declarations.py" "${output}.txt"
    DEPFILE "${output}.d"
    COMMENT "Checking that no two files define one name"
    VERBATIM)
  add_custom_target(namespace_names DEPENDS "${output}.stamp")
  foreach(executable IN LISTS executables)
    add_dependencies(${executable} namespace_names)
  endforeach()
endfunction()

# Folders come in levels: tavrin_level adds the folders of one level, each
# marked HEADLESS (nothing it links may bring in Qt's widgets) or WIDGETS.
# tavrin_library refuses a folder added any other way, so every folder has a
# level and a kind the checks below read.
function(tavrin_level level)
  cmake_parse_arguments(ARG "" "" "HEADLESS;WIDGETS" ${ARGN})
  foreach(kind HEADLESS WIDGETS)
    foreach(folder IN LISTS ARG_${kind})
      set_property(GLOBAL PROPERTY TAVRIN_LEVEL_${folder} ${level})
      set_property(GLOBAL APPEND PROPERTY TAVRIN_${kind}_FOLDERS ${folder})
      add_subdirectory(src/${folder})
    endforeach()
  endforeach()
endfunction()

# Fails the configure where a folder links a folder of its own level or a
# higher one, or where a headless folder brings in Qt's widgets.
function(tavrin_check_levels)
  get_property(libraries GLOBAL PROPERTY TAVRIN_LIBRARIES)
  foreach(library IN LISTS libraries)
    get_property(level GLOBAL PROPERTY TAVRIN_LEVEL_${library})
    get_target_property(links tavrin_${library} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^tavrin_(.+)$")
        continue()
      endif()
      get_property(linked_level GLOBAL PROPERTY TAVRIN_LEVEL_${CMAKE_MATCH_1})
      if(NOT linked_level LESS level)
        message(FATAL_ERROR "tavrin_${library} (level ${level}) links ${link} (level ${linked_level}): "
                            "a folder links only folders of a lower level")
      endif()
    endforeach()
  endforeach()
  get_property(headless GLOBAL PROPERTY TAVRIN_HEADLESS_FOLDERS)
  foreach(folder IN LISTS headless)
    tavrin_links_widgets(widgets tavrin_${folder})
    if(widgets)
      message(FATAL_ERROR "tavrin_${folder} must build without widgets, but Qt6::Widgets is in what it links")
    endif()
  endforeach()
endfunction()
