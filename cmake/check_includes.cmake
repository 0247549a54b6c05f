# cmake -DSOURCE=<tree> -DBINARY=<folder> -DPYTHON=<python3> -P check_includes.cmake
# The usual build compiles against shared precompiled headers and in unity
# batches, either of which can hide an include a file forgot. This configures
# a build without either, which gives every file a compile command of its own,
# and compiles on their own includes (syntax only) the files changed in the four
# hours before the newest commit (a working session's), the files that include
# a changed header which dropped an include, and a sixteenth of every file, a
# different one each day, so that sixteen days of runs check every file
# (scripts/check-own-includes).
foreach(variable SOURCE BINARY PYTHON)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_includes.cmake needs -D${variable}=")
  endif()
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DTAVRIN_PRECOMPILED_HEADERS=OFF -DTAVRIN_UNITY_LIBRARIES=OFF -DTAVRIN_UNITY_TESTS=OFF
          -DTAVRIN_BUILD_BENCHMARKS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  OUTPUT_QUIET RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The build without precompiled headers did not configure")
endif()
execute_process(COMMAND "${PYTHON}" "${SOURCE}/scripts/check-own-includes" "${BINARY}" --recent 4 --rotating 16
                RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "A file does not compile on its own includes")
endif()
