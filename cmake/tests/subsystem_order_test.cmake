cmake_minimum_required(VERSION 3.25)
# The order check on scratch trees: cmake -DWORK=<empty folder> -P subsystem_order_test.cmake
# Each case writes a few sources that include one header each, names what each
# subsystem uses, and says which fault it expects (a pattern), or none.
include(${CMAKE_CURRENT_LIST_DIR}/../subsystem_order.cmake)
if(NOT WORK)
  message(FATAL_ERROR "WORK (a scratch folder) is not set")
endif()

# check_case(<name> EXPECT <pattern>|NONE USES <folder>=<a,b>... FILES <source>:<include>...)
function(check_case name)
  cmake_parse_arguments(A "" "EXPECT" "USES;FILES" ${ARGN})
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  # Every folder of the order below exists with one header of its own.
  foreach(f core low mid high schema testing)
    file(WRITE ${root}/${f}/x.h "#pragma once\n")
  endforeach()
  foreach(entry ${A_FILES})
    string(REPLACE ":" ";" parts ${entry})
    list(GET parts 0 src)
    list(GET parts 1 inc)
    file(APPEND ${root}/${src} "#include \"${inc}\"\n")
  endforeach()
  foreach(f low mid high)
    set(HIS_USES_${f})
  endforeach()
  foreach(entry ${A_USES})
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 f)
    list(LENGTH parts n)
    if(n GREATER 1)
      list(GET parts 1 uses)
      string(REPLACE "," ";" HIS_USES_${f} "${uses}")
    endif()
  endforeach()
  his_subsystem_order_faults(faults ROOT ${root} ORDER low mid high)
  list(JOIN faults " | " text)
  if(A_EXPECT STREQUAL "NONE")
    if(faults)
      message(SEND_ERROR "${name}: expected no fault, got: ${text}")
    endif()
  elseif(NOT text MATCHES "${A_EXPECT}")
    message(SEND_ERROR "${name}: expected a fault matching '${A_EXPECT}', got: '${text}'")
  endif()
  list(LENGTH faults n)
  if(NOT A_EXPECT STREQUAL "NONE" AND NOT n EQUAL 1)
    message(SEND_ERROR "${name}: expected one fault, got ${n}: ${text}")
  endif()
endfunction()

set(order USES mid=low high=mid,low)

check_case(named_below_passes EXPECT NONE ${order}
  FILES high/a.cpp:mid/x.h high/b.h:low/x.h mid/a.cpp:core/x.h mid/a.cpp:mid/x.h)
check_case(system_header_in_quotes_passes EXPECT NONE ${order}
  FILES low/a.cpp:gtest/gtest.h)
check_case(tests_may_use_schema_and_testing EXPECT NONE ${order}
  FILES mid/tests/a_test.cpp:testing/x.h mid/tests/a_test.cpp:schema/x.h core/db/tests/a_test.cpp:schema/x.h)
check_case(include_of_a_higher_subsystem EXPECT "^low/a\\.cpp includes \"high/x\\.h\": low does not name high" ${order}
  FILES low/a.cpp:high/x.h)
check_case(include_of_one_below_but_not_named EXPECT "^mid/sub/a\\.h includes \"low/x\\.h\"" USES mid= high=mid
  FILES mid/sub/a.h:low/x.h)
check_case(tests_name_their_subsystems_too EXPECT "^mid/tests/a_test\\.cpp includes \"high/x\\.h\"" ${order}
  FILES mid/tests/a_test.cpp:high/x.h)
check_case(library_code_may_not_use_testing EXPECT "^mid/a\\.cpp includes \"testing/x\\.h\": testing lies above" ${order}
  FILES mid/a.cpp:testing/x.h)
check_case(core_includes_no_subsystem EXPECT "^core/session/a\\.cpp includes \"low/x\\.h\"" ${order}
  FILES core/session/a.cpp:low/x.h)
check_case(naming_a_higher_subsystem EXPECT "^low names high, which is not below it" USES low=high)
check_case(two_subsystems_needing_each_other EXPECT "^mid and high need each other \\(a cycle\\)" USES mid=high high=mid)
check_case(a_longer_cycle EXPECT "^low and high need each other \\(a cycle\\)" USES low=high high=mid mid=low)
check_case(naming_what_is_not_in_the_order EXPECT "^mid names other, which is not a subsystem" USES mid=other)
