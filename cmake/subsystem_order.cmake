if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
# The subsystems from the bottom up. The core lies below all of them. A
# subsystem includes only the core and the subsystems its CMakeLists.txt names
# (LIBS his_<folder> ...), and it may name only subsystems below it, so no two
# subsystems need each other. The schema, the test support, the program and
# the tools lie above every subsystem; a subsystem's tests may include the
# schema and the test support besides.
set(HIS_SUBSYSTEM_ORDER
  cashier
  printing
  insurance
  deposits
  patients
  charges
  settlement
  daily_bills
  report_framework
  reports/income
  reports/statistics)

# Folders above every subsystem that its tests may include.
set(HIS_TEST_ONLY_FOLDERS schema testing)

# Whether <from> reaches <to> through what the folders name.
function(_his_reaches out from to)
  set(seen)
  set(todo ${from})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo f)
    if(f STREQUAL to)
      set(found TRUE)
      break()
    endif()
    if(f IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${f})
    string(REPLACE "/" "_" k ${f})
    list(APPEND todo ${HIS_USES_${k}})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# his_subsystem_order_faults(<out> ROOT <dir> ORDER <folder>...)
# Sets <out> to one line per fault, empty when the tree keeps the order. The
# subsystems a folder names are in HIS_USES_<folder> (a "/" in the folder
# written "_"), as folders. Checked: each named subsystem lies below the one
# naming it (a cycle is told as such), and every #include "<folder>/..." of a
# source of the core or a subsystem reaches only itself, the core or what it
# names (tests also HIS_TEST_ONLY_FOLDERS). An include whose first folder is
# not in the tree (a system header written in quotes) is not judged.
function(his_subsystem_order_faults out)
  cmake_parse_arguments(A "" "ROOT" "ORDER" ${ARGN})
  set(faults)

  foreach(f ${A_ORDER})
    string(REPLACE "/" "_" k ${f})
    list(FIND A_ORDER ${f} fi)
    foreach(u ${HIS_USES_${k}})
      list(FIND A_ORDER ${u} ui)
      if(ui EQUAL -1)
        list(APPEND faults "${f} names ${u}, which is not a subsystem in the order")
      elseif(ui GREATER_EQUAL fi)
        _his_reaches(back ${u} ${f})
        if(back)
          list(APPEND faults "${f} and ${u} need each other (a cycle): ${f} names ${u}, which reaches ${f} again")
        else()
          list(APPEND faults "${f} names ${u}, which is not below it in the order")
        endif()
      endif()
    endforeach()
  endforeach()

  foreach(f core ${A_ORDER})
    if(NOT IS_DIRECTORY ${A_ROOT}/${f})
      continue()
    endif()
    string(REPLACE "/" "_" k ${f})
    set(allowed ${f} core ${HIS_USES_${k}})
    file(GLOB_RECURSE srcs ${A_ROOT}/${f}/*.cpp ${A_ROOT}/${f}/*.h)
    foreach(src ${srcs})
      file(RELATIVE_PATH rel ${A_ROOT} ${src})
      # A subsystem below another's folder (reports/income below reports/)
      # is judged on its own.
      set(owner ${f})
      foreach(other ${A_ORDER})
        string(LENGTH "${other}" ol)
        string(LENGTH "${owner}" wl)
        if(ol GREATER wl AND rel MATCHES "^${other}/")
          set(owner ${other})
        endif()
      endforeach()
      if(NOT owner STREQUAL f)
        continue()
      endif()
      set(here ${allowed})
      if(rel MATCHES "/tests/")
        list(APPEND here ${HIS_TEST_ONLY_FOLDERS})
      endif()
      file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${line}")
        string(REGEX REPLACE "/.*" "" first "${path}")
        if(NOT IS_DIRECTORY ${A_ROOT}/${first})
          continue()
        endif()
        # The folder the include reaches: the longest subsystem folder that
        # starts its path, else its first folder.
        set(target ${first})
        foreach(other ${A_ORDER})
          if(path MATCHES "^${other}/")
            set(target ${other})
          endif()
        endforeach()
        if(NOT target IN_LIST here)
          if(target IN_LIST A_ORDER)
            list(APPEND faults "${rel} includes \"${path}\": ${f} does not name ${target} in its CMakeLists.txt")
          else()
            list(APPEND faults "${rel} includes \"${path}\": ${target} lies above every subsystem")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} ${faults} PARENT_SCOPE)
endfunction()

# Script mode: cmake -DHIS_ROOT=<tree> -DHIS_USES_FILE=<file> -P subsystem_order.cmake
# checks a tree against the names recorded by a configuration, so an include
# added after configuring is still caught when the tests run.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED HIS_ROOT)
  include(${HIS_USES_FILE})
  his_subsystem_order_faults(faults ROOT ${HIS_ROOT} ORDER ${HIS_SUBSYSTEM_ORDER})
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The subsystems' order is broken:\n  ${text}")
  endif()
  message(STATUS "The subsystems keep their order.")
endif()
