# cmake -DSOURCE=<tree> -DBINARY=<folder> -DTARGETS=a,b -P check_includes.cmake
# Compiles every source file of the named targets on its own, without the
# precompiled headers or unity batches that the usual build uses, so that a
# file that uses what it does not include fails here rather than in whichever
# batch next lands it beside another. Only the objects are built: nothing the
# targets link is needed.
foreach(variable SOURCE BINARY TARGETS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_includes.cmake needs -D${variable}=")
  endif()
endforeach()
string(REPLACE "," ";" TARGETS "${TARGETS}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DTAVRIN_PRECOMPILED_HEADERS=OFF -DTAVRIN_UNITY_LIBRARIES=OFF -DTAVRIN_UNITY_TESTS=OFF
          -DTAVRIN_BUILD_BENCHMARKS=OFF
  OUTPUT_QUIET RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The build without precompiled headers did not configure")
endif()
execute_process(COMMAND ninja -C "${BINARY}" -t targets all OUTPUT_VARIABLE listed RESULT_VARIABLE listedResult)
if(NOT listedResult EQUAL 0)
  message(FATAL_ERROR "ninja could not list the targets")
endif()
string(REPLACE "\n" ";" lines "${listed}")
set(objects)
foreach(line IN LISTS lines)
  foreach(target IN LISTS TARGETS)
    if(line MATCHES "^([^:]*/${target}\\.dir/[^:]*\\.cpp\\.o):")
      list(APPEND objects "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
list(LENGTH objects count)
if(count EQUAL 0)
  message(FATAL_ERROR "No source files found for ${TARGETS}")
endif()
execute_process(COMMAND ninja -C "${BINARY}" ${objects} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "A file of ${TARGETS} does not compile on its own includes")
endif()
message(STATUS "${count} files of ${TARGETS} compile on their own includes")
