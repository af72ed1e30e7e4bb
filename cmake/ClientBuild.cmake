# Shared build rules: every executable and module library lands in one folder
# (bin/), so that LoadLibraryA finds a module beside the executable on every target.

set(CLIENT_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CLIENT_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CLIENT_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# The compiler cache serves every clone of the tree, wherever it lies: ccache keys on paths
# relative to the build folder (base folder = the tree, the working folder left out of the
# key), and the tree's folder is mapped out of what the compiler writes (debug information,
# __FILE__), so an object cached by one clone is exactly what another would compile.
# ccache caches the test programs' compiles with a precompiled header (tests/CMakeLists.txt)
# only when told that nothing it can't see matters: the macros and __TIME__ inside the
# compiled header (no source uses __DATE__ or __TIME__), and the compiled header's being
# written during the build, which ccache otherwise holds against every header. These settings
# replace the user's own.
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER STREQUAL "ccache")
    set(CMAKE_${lang}_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ccache)
  endif()
  string(APPEND CMAKE_${lang}_FLAGS " -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
endforeach()

# Narrow strings are code page 936 everywhere: sources are UTF-8, literals are GBK.
set(CLIENT_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=GBK)
# For the C and C++ compilers only: resource scripts (.rc) go to windres, which has its own.
foreach(flag ${CLIENT_CHARSET_FLAGS} -Wall -Wextra)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:${flag}>)
endforeach()

if(WIN32)
  # One self-contained binary per target: no runtime DLLs of the compiler beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Resource scripts (.rc: bitmaps, icons, string tables) are compiled by windres; their
  # text is UTF-8. POSIX programs register the same resources through the platform instead.
  enable_language(RC)
  set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
else()
  set(CMAKE_BUILD_RPATH "$ORIGIN")
  set(CMAKE_INSTALL_RPATH "$ORIGIN")
  set(CMAKE_CXX_VISIBILITY_PRESET hidden)
  set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
  find_package(Threads REQUIRED)
endif()

# The test builds link with lld (scripts/lib/common.sh installs it): GNU ld spends seconds on
# each large test program (sanitized natively, static with debug information for Windows),
# lld a small part of that. The mingw-w64 driver runs its own GNU linker whatever -fuse-ld
# says, so there lld takes the place of the driver's collect2 step (cmake/lld-collect2), and
# the Windows test programs are linked without debug information: Wine's dbghelp, which the
# crash-dump suites drive, faults on the debug information lld writes. As those programs keep
# none, their objects are compiled without it (a tenth of the Windows build's compile time).
# Builds without the tests (release, and win32: the shipped form) keep the toolchain's own
# linker and their debug information.
if(CLIENT_BUILD_TESTS)
  find_program(CLIENT_LLD ld.lld)
  if(CLIENT_LLD AND NOT WIN32)
    add_link_options(-fuse-ld=lld)
  elseif(CLIENT_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-B${CMAKE_CURRENT_LIST_DIR}/lld-collect2/ -Wl,-S)
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g0>)
  endif()
endif()

# The Linux test builds (native, tsan, fuzz: Debug) keep line tables only: a sanitizer's or a
# fuzzer's report still names each frame's function, file and line, and the objects compile a
# quarter faster than with full debug information (the types and locals a debugger shows).
# The release build keeps full debug information for profiles.
if(NOT WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g1>)
endif()

if(CLIENT_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer checks every load and store the compiler leaves in memory: at -O1 the
# locals stay in registers, and the whole-client tests run in a quarter less time than at -O0 (the
# sanitizer's own advice). Reports still name each frame's function, file and line.
if(CLIENT_TSAN AND NOT WIN32)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()

# client_module(<Name> SOURCES ...): a module library that the client binds by file name.
# Windows: <Name>.dll. POSIX: <Name>.so, which the platform's LoadLibraryA("<Name>.dll") maps to.
function(client_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT WIN32)
    list(FILTER M_SOURCES EXCLUDE REGEX "\\.rc$")
  endif()
  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".dll")
  else()
    set_target_properties(${name} PROPERTIES SUFFIX ".so")
  endif()
  target_link_libraries(${name} PRIVATE platform ${M_LIBS})
  if(M_INCLUDES)
    target_include_directories(${name} PRIVATE ${M_INCLUDES})
  endif()
  set_property(GLOBAL APPEND PROPERTY CLIENT_MODULES ${name})
endfunction()

# client_test(<name> [THREADED] SOURCES ... LIBS ... DEPENDS ...): a GoogleTest executable,
# run natively through ctest and under Wine by scripts/test. THREADED suites are also built
# and run under ThreadSanitizer (the tsan preset).
function(client_test name)
  cmake_parse_arguments(T "THREADED" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT WIN32)
    list(FILTER T_SOURCES EXCLUDE REGEX "\\.rc$")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform client_gtest_main)
  # GoogleTest's header comes precompiled, made once with client_gtest_main: parsing it costs
  # a source 1.5 s of its compile. Where the compiled form doesn't fit a compile's options (a
  # macro GoogleTest tests, defined differently), GCC silently parses the header's text
  # instead: that is an error here, so that a suite which no longer fits shows. The sources
  # that go without it: tests/CMakeLists.txt.
  if(CLIENT_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM client_gtest_main)
    target_compile_options(${name} PRIVATE -Werror=invalid-pch)
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY CLIENT_TEST_EXECUTABLES ${name})
  if(T_THREADED)
    set_property(GLOBAL APPEND PROPERTY CLIENT_THREADED_TESTS ${name})
  endif()
  if(NOT WIN32)
    if(CLIENT_CTEST_PER_CASE)
      gtest_discover_tests(${name} WORKING_DIRECTORY ${CLIENT_BIN_DIR} DISCOVERY_MODE PRE_TEST
                           DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT PLAT_HEADLESS=1)
    else()
      # One ctest test per suite: the suite's cases run in one process, as they do under Wine
      # and ThreadSanitizer. Starting a sanitized process per case costs more than most cases.
      add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
               --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${name}.xml
               WORKING_DIRECTORY ${CLIENT_BIN_DIR})
      set_tests_properties(${name} PROPERTIES TIMEOUT 1200 ENVIRONMENT PLAT_HEADLESS=1)
    endif()
  endif()
endfunction()

# Windows builds (mingw-w64's GCC): <windows.h> costs a source near a second of its compile,
# half of what a source of the client costs. Every target's C++ sources take it precompiled,
# compiled once (client_windows_pch), the test programs with GoogleTest's header
# (tests/CMakeLists.txt).
# Called once every target is known (CMakeLists.txt). A target or source with compile options
# of its own (the fixture writers' -O2) goes without: the compiled header holds the options it
# was made with. Where it does not fit a compile, GCC would silently parse the headers instead:
# that is an error here.
function(client_windows_pch)
  if(NOT WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  add_library(client_windows_pch STATIC ${CMAKE_SOURCE_DIR}/platform/windows/system_headers.cpp)
  target_precompile_headers(client_windows_pch PRIVATE <windows.h> <mmsystem.h> <tlhelp32.h>)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets "")
  # Every target starts with the tree's options (add_compile_options above).
  get_property(tree_options DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${sub})
    list(APPEND targets ${own})
  endwhile()
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR t STREQUAL "client_windows_pch")
      continue()
    endif()
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own_pch ${t} PRECOMPILE_HEADERS)
    get_target_property(options ${t} COMPILE_OPTIONS)
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(reuse OR own_pch OR NOT "${options}" STREQUAL "${tree_options}" OR NOT sources)
      continue()
    endif()
    target_precompile_headers(${t} REUSE_FROM client_windows_pch)
    target_compile_options(${t} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror=invalid-pch>)
    foreach(src ${sources})
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
      get_source_file_property(src_options ${path} TARGET_DIRECTORY ${t} COMPILE_OPTIONS)
      get_source_file_property(src_flags ${path} TARGET_DIRECTORY ${t} COMPILE_FLAGS)
      if(src_options OR src_flags)
        set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()
