cmake_minimum_required(VERSION 3.25)
# cmake -DCOMMANDS=<compile_commands.json> -DSOURCE_DIR=<tree> -DBINARY_DIR=<build> -P compile_lines_test.cmake
# Fails when a compile line defines a macro holding a path of the clone or of
# its build folder: the compiler cache hashes such a line differently in every
# clone, so CI's fresh clone would compile that source again. Paths the tests
# need come from testing/test_paths.h.
file(STRINGS ${COMMANDS} lines REGEX "\"command\"")
set(faults)
foreach(line ${lines})
  string(REGEX MATCHALL "-D[A-Za-z0-9_]+=[^ ]*" defines "${line}")
  foreach(d ${defines})
    string(FIND "${d}" "${SOURCE_DIR}" at_source)
    string(FIND "${d}" "${BINARY_DIR}" at_binary)
    if(at_source GREATER -1 OR at_binary GREATER -1)
      string(REGEX REPLACE ".* -c ([^ ]+)\".*" "\\1" src "${line}")
      list(APPEND faults "${src}: ${d}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Compile lines that hold a path of the clone:\n  ${text}")
endif()
