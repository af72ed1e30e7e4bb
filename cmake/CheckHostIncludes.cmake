# The include rule of the tree: ViewCore, the shared folders of the client (include, common),
# the platform layer, the stand-ins and the tools include nothing from the host's folders
# (SrcClient/Game). What they need of the host is declared in SrcClient/include.
#
# A header counts as the host's by its file name: every header below SrcClient/Game. A source
# breaks the rule when it includes such a name (with or without a folder), and a CMakeLists.txt
# when it names a folder of the host.
#
# Run as a script:  cmake -DROOT=<tree> -P CheckHostIncludes.cmake
# (ROOT defaults to the tree this file stands in). Every break is listed; the run then fails.
# Included from the top-level CMakeLists.txt, the check runs on the tree at every configure.
function(client_check_host_includes root)
  file(GLOB_RECURSE host_headers RELATIVE "${root}" "${root}/SrcClient/Game/*.h")
  set(host_names "")
  foreach(header ${host_headers})
    get_filename_component(name "${header}" NAME)
    list(APPEND host_names "${name}")
  endforeach()

  set(checked_folders SrcClient/ViewCore SrcClient/include SrcClient/common platform siblings tools)
  set(breaks "")
  foreach(folder ${checked_folders})
    file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/${folder}/*.h" "${root}/${folder}/*.cpp"
         "${root}/${folder}/*.c" "${root}/${folder}/*.rc")
    foreach(source ${sources})
      file(STRINGS "${root}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
      foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        list(FIND host_names "${name}" found)
        if(NOT found EQUAL -1 OR included MATCHES "(^|/)Game/")
          list(APPEND breaks "${source}: #include \"${included}\"")
        endif()
      endforeach()
    endforeach()
    file(GLOB_RECURSE lists RELATIVE "${root}" "${root}/${folder}/CMakeLists.txt")
    foreach(list_file ${lists})
      file(STRINGS "${root}/${list_file}" lines REGEX "SrcClient/Game")
      foreach(line ${lines})
        string(STRIP "${line}" line)
        list(APPEND breaks "${list_file}: ${line}")
      endforeach()
    endforeach()
  endforeach()

  if(breaks)
    list(LENGTH breaks count)
    string(REPLACE ";" "\n  " listed "${breaks}")
    message(FATAL_ERROR "${count} include(s) from the host's folders outside the host "
                        "(declare what is shared in SrcClient/include):\n  ${listed}")
  endif()
  message(STATUS "Host includes: none outside the host (${root})")
endfunction()

if(DEFINED ROOT)
  client_check_host_includes("${ROOT}")
else()
  get_filename_component(host_check_tree "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  client_check_host_includes("${host_check_tree}")
  unset(host_check_tree)
endif()
