# Helpers that declare this codebase's deliverables, their tests and benchmarks.
#
#   dd_add_library(NAME atom_netlist
#                  SOURCES a.cpp b.cpp
#                  LINKS <deliverables it calls>          # the Layout's row, nothing else
#                  [PLATFORM platform_core ...]           # stand-ins it uses (default platform_core)
#                  [MODULE_TAG "CDB_ATOM"]                # its own copy of msg_vdebug_impl
#                  [FORMATTING]                           # its own copy of ZOLTRA::fmt_sprintf's helpers
#                  [ALLOW_UNDEFINED "why"])               # only for call-backs bound from the process
#
#   dd_add_test(NAME atom_netlist_test SOURCES ... LINKS ...)
#   dd_add_benchmark(NAME bench_ksym SOURCES ... LINKS ...)
#
# The per-library units (debug printer, formatting helpers, MSG_BASE::fill_args) are
# linked into each library with hidden visibility, so no library's copy
# interposes another's.
#
# The formatting helpers read nothing of the library they land in (no module
# tag, no state of their own), so they are compiled once, as an object
# library, and each library links that object: its helpers are hidden by
# their declaration (ZOLTRA_PER_LIBRARY), so every library still holds a copy
# of its own. Compiling the unit into each library cost several seconds a
# library. The debug printer is compiled per library: it reads the library's
# DD_MODULE_TAG.
add_library(dd_zoltra_fmt OBJECT "${CMAKE_SOURCE_DIR}/platform/zoltra/zoltra_fmt.cpp")
target_include_directories(dd_zoltra_fmt PRIVATE "${CMAKE_SOURCE_DIR}")
target_link_libraries(dd_zoltra_fmt PUBLIC fmt::fmt)

function(dd_add_per_library_units target)
  cmake_parse_arguments(P "FORMATTING;FILL_ARGS" "MODULE_TAG" "" ${ARGN})
  if(P_MODULE_TAG)
    # The tag is visible to every unit of the library (debug lines, internal-error reports).
    target_compile_definitions(${target} PRIVATE "DD_MODULE_TAG=\"${P_MODULE_TAG}\"")
    target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/platform/msg/msg_vdebug_impl.cpp")
  endif()
  if(P_FORMATTING)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      # An object library has no link step: the objects of one it links would
      # not reach its consumers, so it compiles the unit among its own.
      target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/platform/zoltra/zoltra_fmt.cpp")
      target_link_libraries(${target} PRIVATE fmt::fmt)
    else()
      target_link_libraries(${target} PRIVATE dd_zoltra_fmt)
    endif()
  endif()
  if(P_FILL_ARGS)
    target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/platform/msg/msg_base_fill_args.cpp")
  endif()
endfunction()

function(dd_add_library)
  cmake_parse_arguments(L "FORMATTING;FILL_ARGS" "NAME;MODULE_TAG;ALLOW_UNDEFINED" "SOURCES;LINKS;PLATFORM;DEPS" ${ARGN})
  add_library(${L_NAME} SHARED ${L_SOURCES})
  # Installed by dd_install_all (cmake/dd_install.cmake), unless it is declared
  # for the tests, benchmarks or fuzz harnesses (a fixture library in a test/
  # folder): those stay out of the prefix, its CMake package and its
  # pkg-config file, and out of a build without the tests.
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT "/${folder}/" MATCHES "/(test|bench|fuzz)/")
    set_property(GLOBAL APPEND PROPERTY DD_LIBRARIES ${L_NAME})
  endif()
  target_include_directories(${L_NAME} PUBLIC "${CMAKE_SOURCE_DIR}")
  if(NOT L_PLATFORM)
    set(L_PLATFORM platform_core)
  endif()
  target_link_libraries(${L_NAME} PUBLIC ${L_LINKS} ${L_PLATFORM} PRIVATE ${L_DEPS} Threads::Threads)
  set(per_lib_args)
  if(L_MODULE_TAG)
    list(APPEND per_lib_args MODULE_TAG "${L_MODULE_TAG}")
  endif()
  if(L_FORMATTING)
    list(APPEND per_lib_args FORMATTING)
  endif()
  if(L_FILL_ARGS)
    list(APPEND per_lib_args FILL_ARGS)
  endif()
  dd_add_per_library_units(${L_NAME} ${per_lib_args})
  if(NOT L_ALLOW_UNDEFINED)
    target_link_options(${L_NAME} PRIVATE ${DD_NO_UNDEFINED_FLAG})
  endif()
endfunction()

# Test programs of eight units or more precompile the test framework's header
# and, when they link the netlists, the netlists' umbrella headers: every
# test unit includes them, and they are a large part of its compile time. Under ccache the
# precompiled header is passed with -fpch-preprocess and ccache is told to
# accept it (sloppiness pch_defines,time_macros; no unit of the tree reads
# __TIME__ or __DATE__), so test units are still cached. A precompiled header
# must be the one its headers' bytes make: the compiler knows a header it
# already read by its bytes and its path, and takes a header whose bytes
# differ from its copy in the precompiled header for another one, defining
# everything twice. ccache's preprocessor mode hands back a header precompiled
# before an edit that changed only comments, and with a base_dir (which a
# machine may set to share results between checkouts) one precompiled in
# another checkout, which names that checkout's headers. So these targets run
# ccache in its depend mode (results keyed on the bytes of every header read)
# and hash paths as they are (no base_dir).
option(DD_TEST_PCH "Precompile the common headers of the test programs" ON)

function(dd_add_test_pch target links)
  set(headers <gtest/gtest.h>)
  if("atom_netlist" IN_LIST links OR "routing_netlist" IN_LIST links)
    list(APPEND headers "${CMAKE_SOURCE_DIR}/db/cdb_atom/cdb_atom_netlist.h")
  endif()
  if("routing_netlist" IN_LIST links)
    list(APPEND headers "${CMAKE_SOURCE_DIR}/db/cdb_re/cdb_re_netlist.h")
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # g++ 12 loses the system-header mark of the standard library's lines read
  # from a precompiled header, so its known false bounds reports from inlined
  # std::string concatenation show up in test units; the sanitizer run
  # checks bounds in the tests.
  target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    target_compile_options(${target} PRIVATE -fpch-preprocess)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_DEPEND=1 CCACHE_BASEDIR= ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

# The fuzz build (DD_FUZZ) declares every test program but builds and runs only
# those marked FUZZ_BUILD_TOO (the others stay out of "all" and of ctest); a
# build without the tests (BUILD_TESTING off) declares them all the same way.
function(dd_add_test)
  cmake_parse_arguments(T "FUZZ_BUILD_TOO" "NAME;WORKING_DIRECTORY" "SOURCES;LINKS;PROPERTIES" ${ARGN})
  if((DD_FUZZ AND NOT T_FUZZ_BUILD_TOO) OR (NOT DD_FUZZ AND NOT BUILD_TESTING))
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
    target_include_directories(${T_NAME} PRIVATE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${T_NAME} PRIVATE ${T_LINKS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${T_NAME} PRIVATE ${T_LINKS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # A precompiled header costs about as much as compiling six test units;
  # programs of fewer units build faster without one.
  list(LENGTH T_SOURCES source_count)
  if(DD_TEST_PCH AND source_count GREATER_EQUAL 8 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    dd_add_test_pch(${T_NAME} "${T_LINKS}")
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  # Test names carry their executable's name ("ktl_test.KtlTinyVector.CopyAndMove"),
  # so `ctest -R ktl_test` selects one module's tests.
  gtest_discover_tests(${T_NAME} WORKING_DIRECTORY "${T_WORKING_DIRECTORY}" DISCOVERY_TIMEOUT 60
                       TEST_PREFIX "${T_NAME}." PROPERTIES ${T_PROPERTIES})
endfunction()

# A Tcl script run by a plain tclsh8.6 that loads the tree's libraries:
#   dd_add_tclsh_test(NAME x SCRIPT path/x.tcl ARGS $<TARGET_FILE:platform_tcl> ...)
# Not added when tclsh8.6 is missing (or without the tests). Under the sanitizers the uninstrumented
# tclsh must load the sanitizer runtime first, and the C++ runtime with it,
# so that its interceptors find __cxa_throw.
function(dd_add_tclsh_test)
  cmake_parse_arguments(S "" "NAME;SCRIPT" "ARGS" ${ARGN})
  if(DD_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  find_program(DD_TCLSH86 NAMES tclsh8.6)
  if(NOT DD_TCLSH86)
    message(STATUS "tclsh8.6 not found: ${S_NAME} is not run")
    return()
  endif()
  add_test(NAME ${S_NAME} COMMAND "${DD_TCLSH86}" "${S_SCRIPT}" ${S_ARGS})
  set_tests_properties(${S_NAME} PROPERTIES TIMEOUT 60)
  if(DD_SANITIZE)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libasan.so
                    OUTPUT_VARIABLE DD_LIBASAN OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++.so
                    OUTPUT_VARIABLE DD_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
    set_tests_properties(${S_NAME} PROPERTIES
      ENVIRONMENT "LD_PRELOAD=${DD_LIBASAN}:${DD_LIBSTDCXX};ASAN_OPTIONS=abort_on_error=1:detect_leaks=0")
  endif()
endfunction()

# A Python unittest script run by Debian's python3 (Python3_EXECUTABLE) on
# the tree's extension modules:
#   dd_add_python_test(NAME x SCRIPT path/x.py [ARGS ...] [ENVIRONMENT "PYTHONPATH=..." ...])
# Not added in the fuzz build (or without the tests). Under the sanitizers the uninstrumented
# interpreter loads the sanitizer runtime and the C++ runtime first, as the
# tclsh tests do; the interpreter's own allocations are not leak-checked.
function(dd_add_python_test)
  cmake_parse_arguments(S "" "NAME;SCRIPT" "ARGS;ENVIRONMENT" ${ARGN})
  if(DD_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  add_test(NAME ${S_NAME} COMMAND "${Python3_EXECUTABLE}" "${S_SCRIPT}" ${S_ARGS})
  set(environment ${S_ENVIRONMENT})
  if(DD_SANITIZE)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libasan.so
                    OUTPUT_VARIABLE DD_LIBASAN OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=libstdc++.so
                    OUTPUT_VARIABLE DD_LIBSTDCXX OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND environment "LD_PRELOAD=${DD_LIBASAN}:${DD_LIBSTDCXX}" "ASAN_OPTIONS=abort_on_error=1:detect_leaks=0")
  endif()
  set_tests_properties(${S_NAME} PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()

# Benchmarks build in every preset; CI runs each once on a tiny size.
# Each benchmark program takes "--size=N" (see bench/dd_bench.h).
set_property(GLOBAL PROPERTY DD_BENCHMARKS "")
function(dd_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LINKS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_include_directories(${B_NAME} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${B_NAME} PRIVATE ${B_LINKS} benchmark::benchmark Threads::Threads)
  # Inline code of the libraries' headers calls the per-library helpers.
  dd_add_per_library_units(${B_NAME} MODULE_TAG "BENCH" FORMATTING FILL_ARGS)
  set_property(GLOBAL APPEND PROPERTY DD_BENCHMARKS ${B_NAME})
endfunction()

# A run of one of the system's programs, checked by its exit code and output
# (cmake/dd_program_check.cmake):
#   dd_add_program_test(NAME x PROGRAM kdbg ARGS "-t|script.tcl|word" EXIT 1 REGEX "Error \\(20007\\)"
#                       [REJECT "Internal Error"] [WORK_DIR dir])
# The words of ARGS are separated by "|"; the output must match REGEX and not REJECT.
function(dd_add_program_test)
  cmake_parse_arguments(P "" "NAME;PROGRAM;ARGS;EXIT;REGEX;REJECT;WORK_DIR" "" ${ARGN})
  if(DD_FUZZ OR NOT BUILD_TESTING)
    return()
  endif()
  if(NOT P_WORK_DIR)
    set(P_WORK_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  add_test(NAME ${P_NAME}
    COMMAND ${CMAKE_COMMAND} "-DPROGRAM=$<TARGET_FILE:${P_PROGRAM}>" "-DARGS=${P_ARGS}" "-DEXPECT_EXIT=${P_EXIT}"
            "-DEXPECT_REGEX=${P_REGEX}" "-DREJECT_REGEX=${P_REJECT}" "-DWORK_DIR=${P_WORK_DIR}"
            -P "${CMAKE_SOURCE_DIR}/cmake/dd_program_check.cmake")
  set_tests_properties(${P_NAME} PROPERTIES TIMEOUT 60)
endfunction()

# A Tcl script run through the script mode of each program (default: both,
# design_db_tool -t and kdbg -t), with its arguments, as the tests
# NAME.design_db_tool and NAME.kdbg:
#   dd_add_program_script_test(NAME x SCRIPT path/x.tcl [ARGS word...] [EXIT 0] [REGEX regex]
#                              [REJECT regex] [PROGRAMS design_db_tool kdbg] [WORK_DIR dir])
# EXIT defaults to 0; REGEX to anything; REJECT to an internal error;
# WORK_DIR (where the programs run) to the current binary folder. In
# ARGS, @PROGRAM@ stands for the program's name (a scratch folder of each run:
# the runs may go in parallel).
function(dd_add_program_script_test)
  cmake_parse_arguments(S "" "NAME;SCRIPT;EXIT;REGEX;REJECT;WORK_DIR" "ARGS;PROGRAMS" ${ARGN})
  if(NOT S_PROGRAMS)
    set(S_PROGRAMS design_db_tool kdbg)
  endif()
  if(NOT DEFINED S_EXIT)
    set(S_EXIT 0)
  endif()
  if(NOT DEFINED S_REGEX)
    set(S_REGEX ".*")
  endif()
  if(NOT DEFINED S_REJECT)
    set(S_REJECT "Internal Error")
  endif()
  set(words "-t" "${S_SCRIPT}" ${S_ARGS})
  string(REPLACE ";" "|" words "${words}")
  foreach(program IN LISTS S_PROGRAMS)
    string(REPLACE "@PROGRAM@" "${program}" program_words "${words}")
    dd_add_program_test(NAME ${S_NAME}.${program} PROGRAM ${program} ARGS "${program_words}" EXIT ${S_EXIT}
                        REGEX "${S_REGEX}" REJECT "${S_REJECT}" WORK_DIR "${S_WORK_DIR}")
  endforeach()
endfunction()
