# Build-tree check of the view library's objects, run as a test:
#  - no PENDING marker is left in the export, the factory or the file of process-wide objects
#    (ALLOWED_PENDING names markers still waiting for a neighbouring piece of work);
#  - no object file but ViewCoreObjects.cpp's carries dynamic initialisation: GCC names a
#    file's initialiser _GLOBAL__sub_I_<file>; the sanitizers' own registration functions carry
#    a priority (_GLOBAL__sub_I_00099_...) and are not the program's.
# Arguments: -DSOURCE_DIR=<ViewCore sources> -DOBJECT_DIR=<ViewCore's CMakeFiles> -DNM=<nm>
#            [-DALLOWED_PENDING=<marker|marker>]
set(failures "")

string(REPLACE "|" ";" allowed "${ALLOWED_PENDING}")
foreach(name base/ViewCoreExport.cpp base/CItemClassFactory.cpp base/CItemClassFactory.h base/ViewCoreObjects.cpp)
  file(STRINGS "${SOURCE_DIR}/${name}" lines REGEX "PENDING")
  foreach(line IN LISTS lines)
    set(ok FALSE)
    foreach(marker IN LISTS allowed)
      if(NOT marker STREQUAL "" AND line MATCHES "PENDING\\(${marker}\\)")
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND failures "marker left in ${name}: ${line}\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE objects "${OBJECT_DIR}/*.o" "${OBJECT_DIR}/*.obj")
list(LENGTH objects count)
if(count EQUAL 0)
  string(APPEND failures "no object files under ${OBJECT_DIR}\n")
endif()
foreach(object IN LISTS objects)
  get_filename_component(file "${object}" NAME)
  if(file STREQUAL "ViewCoreObjects.cpp.o")
    continue()
  endif()
  execute_process(COMMAND "${NM}" -P --defined-only "${object}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${NM} failed on ${object}\n")
    continue()
  endif()
  string(REGEX MATCHALL "_GLOBAL__sub_[ID]_[^ \n]*" initialisers "${symbols}")
  foreach(symbol IN LISTS initialisers)
    if(NOT symbol MATCHES "^_GLOBAL__sub_[ID]_[0-9][0-9][0-9][0-9][0-9]_")
      string(APPEND failures "dynamic initialisation in ${file}: ${symbol}\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "checked ${count} object files")
