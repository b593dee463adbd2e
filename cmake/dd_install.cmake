# The installation: `cmake --install build/<preset> --prefix P` gives
#   P/bin                           the programs (design_db_tool with its tcl/internal scripts, kdbg)
#   P/lib                           the libraries, with versioned SONAMEs, and the libraries
#                                   found by name at run time, beside libplatform_core
#   P/include/fpga_design_db        the headers, rooted as in the tree ("db/cdb_atom/...")
#   P/lib/cmake/fpga_design_db      the CMake package: find_package(fpga_design_db), one
#                                   imported target per library (fpga_design_db::atom_netlist)
#   P/lib/pkgconfig                 fpga_design_db.pc (the core), fpga_design_db_gui.pc (the dialogs)
#   P/lib/tcl/<package>             a pkgIndex.tcl per Tcl package:
#                                   lappend auto_path P/lib/tcl; package require ::velmora::dcalc
#   P/lib/python3/dist-packages     the Python module report_db_py (the interpreter's
#                                   EXT_SUFFIX) and its proxy module report_db.py
#   P/share/fpga_design_db          the sample design's description (sample/) and kdbg's
#                                   dump script (kdbg/dump.tcl)
#   P/share/doc/fpga_design_db      README.md, LAYOUT.md, data/README.md and data/LICENSES
# Nothing declared for the tests, benchmarks or fuzz harnesses is installed.
# Two components: core, everything above but the dialogs, which needs no Qt;
# gui (a build with DD_BUILD_GUI), the project dialogs' plug-in libproject_ui,
# the shell's services libplatform_shell, the libraries those load by name, their
# headers (sys/, platform/shell/), their targets in the CMake package
# (find_package(fpga_design_db COMPONENTS gui), which then finds Qt 5 Widgets)
# and fpga_design_db_gui.pc. `cmake --install` installs both; `--component core`
# the core alone.
# Every installed library and program finds the others through RUNPATH
# $ORIGIN/../lib, so a prefix can be moved as a whole.
include(GNUInstallDirs)
set(CMAKE_INSTALL_LIBDIR lib)
set(DD_INSTALL_INCLUDEDIR "include/${PROJECT_NAME}")
set(DD_INSTALL_CMAKEDIR "lib/cmake/${PROJECT_NAME}")
set(DD_INSTALL_TCLDIR "lib/tcl")
# The build tree's own index of the Tcl packages (a pkgIndex.tcl per package,
# loading the library where the build made it), which the programs' script
# mode puts on auto_path when they run from the build tree.
set(DD_BUILD_TCLDIR "${CMAKE_BINARY_DIR}/lib/tcl")
set(DD_INSTALL_PYTHONDIR "lib/python3/dist-packages")
set(DD_INSTALL_DATADIR "share/${PROJECT_NAME}")
set(DD_INSTALL_DOCDIR "share/doc/${PROJECT_NAME}")
# Initialises every target's INSTALL_RPATH; the build tree keeps its own.
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
# Every install rule without a component of its own installs the core.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME core)

# First of all, before any module's rules copy anything: a build folder that
# lacks part of what is installed (scripts/demo builds only what its run
# needs) stops the installation, saying what to build, instead of leaving a
# partial prefix. dd_install_all writes the check, once every target is known.
set(DD_INSTALL_CHECK "${CMAKE_BINARY_DIR}/install/dd_check_built.cmake")
install(CODE "include(\"${DD_INSTALL_CHECK}\" OPTIONAL)" ALL_COMPONENTS)

# The libraries declared with dd_add_library, recorded there.
set_property(GLOBAL PROPERTY DD_LIBRARIES "")

# The Tcl packages that the libraries carry: name, version, library, load prefix.
set(DD_TCL_PACKAGES
  "Atcl|1.0|platform_tcl|Atcl"
  "::velmora::cdb_re_routing|1.0|routing_netlist|Cdb_re_routing"
  "::velmora::dcalc|1.0|delay_calc|Dcalc"
  "::velmora::u2b2_core|1.0|config_core_tcl|U2b2_core"
  "::velmora::u2b2_generic|1.0|config_translate_tcl|U2b2_generic"
  "::velmora::asmdbg|1.0|compile_debug|Asmdbg")

# Libraries that others load by name (dlopen of "lib<name>.so"): installed
# beside libplatform_core, without a version in their file name.
set(DD_BY_NAME_LIBRARIES routing_constraints_io design_database_root
    project_service help_service web_page_service template_service ip_param_editor)

# Headers that only the library's own source units include, left out of the
# installation: they need what those units define first (a check's source
# unit) and declare nothing a consumer uses.
set(DD_PRIVATE_HEADERS
  db/cdb_atom/cdb_atom_term_sys.h)

# The component gui: the dialogs' plug-in and the shell's services (both link
# Qt), and the libraries only they load by name.
set(DD_GUI_LIBRARIES platform_shell project_ui project_service help_service web_page_service template_service
    ip_param_editor)

# A source- or build-tree include folder in an interface becomes the
# installed header root.
function(dd_install_interface_includes target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    return()
  endif()
  set(result)
  set(root_added FALSE)
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^\\$<" OR NOT (dir MATCHES "^${CMAKE_SOURCE_DIR}(/|$)" OR dir MATCHES "^${CMAKE_BINARY_DIR}(/|$)"))
      list(APPEND result "${dir}")
    else()
      list(APPEND result "$<BUILD_INTERFACE:${dir}>")
      if(NOT root_added)
        list(APPEND result "$<INSTALL_INTERFACE:${DD_INSTALL_INCLUDEDIR}>")
        set(root_added TRUE)
      endif()
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${result}")
endfunction()

# Every buildsystem target of `dir` and the folders below it.
function(dd_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    dd_collect_targets("${sub}" sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Called once, after every module: declares what is installed.
function(dd_install_all)
  if(DD_FUZZ)
    return()
  endif()
  get_property(declared GLOBAL PROPERTY DD_LIBRARIES)
  set(libraries platform_core platform_tcl)
  foreach(target IN LISTS declared)
    if(NOT target IN_LIST DD_BY_NAME_LIBRARIES AND NOT target IN_LIST libraries)
      list(APPEND libraries ${target})
    endif()
  endforeach()
  set(by_name)
  foreach(target IN LISTS DD_BY_NAME_LIBRARIES)
    if(TARGET ${target})
      list(APPEND by_name ${target})
    endif()
  endforeach()
  # Each of the core or of the component gui.
  foreach(kind libraries by_name)
    set(core_${kind})
    set(gui_${kind})
    foreach(target IN LISTS ${kind})
      if(target IN_LIST DD_GUI_LIBRARIES)
        list(APPEND gui_${kind} ${target})
      else()
        list(APPEND core_${kind} ${target})
      endif()
    endforeach()
  endforeach()
  # The programs, and the generator of the sample project that the README's
  # program example runs on.
  set(programs design_db_tool kdbg katm_make_sample)
  # The header-only templates, which the libraries' interfaces name.
  set(header_only ktl kgl)

  foreach(target IN LISTS libraries by_name header_only)
    dd_install_interface_includes(${target})
  endforeach()
  # Their headers are C++20: a consumer of an imported target compiles so.
  foreach(target IN LISTS libraries header_only)
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_COMPILE_FEATURES cxx_std_20)
  endforeach()
  foreach(target IN LISTS libraries)
    set_target_properties(${target} PROPERTIES VERSION "${PROJECT_VERSION}" SOVERSION "${PROJECT_VERSION_MAJOR}"
                                               EXPORT_NAME ${target})
  endforeach()

  # The check that the installation's first rule runs (above).
  set(built_files)
  foreach(target IN LISTS libraries by_name programs)
    list(APPEND built_files "$<TARGET_FILE:${target}>")
  endforeach()
  if(TARGET report_db_py)
    list(APPEND built_files "$<TARGET_FILE:report_db_py>" "$<TARGET_PROPERTY:report_db_py,BINARY_DIR>/report_db.py")
  endif()
  file(GENERATE OUTPUT "${DD_INSTALL_CHECK}" CONTENT "# Written by cmake/dd_install.cmake: every file the installation copies
# from the build folder must be there before anything is copied.
set(missing)
foreach(file IN ITEMS
    \"$<JOIN:${built_files},\"
    \">\")
  if(NOT EXISTS \"\${file}\")
    get_filename_component(name \"\${file}\" NAME)
    list(APPEND missing \"\${name}\")
  endif()
endforeach()
if(missing)
  list(LENGTH missing count)
  list(JOIN missing \", \" names)
  message(FATAL_ERROR \"${CMAKE_BINARY_DIR} lacks \${count} of the files the installation copies (\${names}); \"
                      \"nothing was installed. Build them first: \"
                      \"cmake --build ${CMAKE_BINARY_DIR} --target dd_installable \"
                      \"-j \\\"$(${CMAKE_SOURCE_DIR}/scripts/job-count)\\\"\")
endif()
")

  install(TARGETS ${core_libraries} ${header_only} EXPORT dd_targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          INCLUDES DESTINATION ${DD_INSTALL_INCLUDEDIR})
  install(TARGETS ${core_by_name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(gui_libraries)
    install(TARGETS ${gui_libraries} EXPORT dd_gui_targets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT gui
            INCLUDES DESTINATION ${DD_INSTALL_INCLUDEDIR})
  endif()
  if(gui_by_name)
    install(TARGETS ${gui_by_name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT gui)
  endif()
  install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The program's installation scripts, where it looks for them: tcl/internal/ beside it.
  install(DIRECTORY "${CMAKE_SOURCE_DIR}/atm/katm/tcl/internal/" DESTINATION "${CMAKE_INSTALL_BINDIR}/tcl/internal"
          FILES_MATCHING PATTERN "*.tcl")
  # What the README's program and kdbg examples read: the sample design's
  # description and kdbg's dump script.
  install(FILES "${CMAKE_SOURCE_DIR}/atm/katm/sample/sample_design.txt" DESTINATION "${DD_INSTALL_DATADIR}/sample")
  install(FILES "${CMAKE_SOURCE_DIR}/comp/kdbg/dump.tcl" DESTINATION "${DD_INSTALL_DATADIR}/kdbg")
  # The documents: the README, the layout, and the data folder's README with
  # the licences of the files it carries.
  install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/LAYOUT.md" DESTINATION "${DD_INSTALL_DOCDIR}")
  install(FILES "${CMAKE_SOURCE_DIR}/data/README.md" DESTINATION "${DD_INSTALL_DOCDIR}/data")
  install(DIRECTORY "${CMAKE_SOURCE_DIR}/data/LICENSES/" DESTINATION "${DD_INSTALL_DOCDIR}/data/LICENSES")

  # The headers (and the X-macro tables they include), rooted as in the tree,
  # but for the private ones of DD_PRIVATE_HEADERS; the generated protobuf
  # headers of the assembler's device model. The dialogs' and the shell's
  # headers, which include Qt's, are the component gui's, with the headers
  # uic generates from the dialogs' forms, which the dialogs' headers include
  # from beside themselves. Each installed header compiles on its own in a
  # consumer of its component, and after <QObject> in a Qt program: none uses
  # Qt's keywords (signals, slots, emit, foreach) as names, and the dialogs'
  # headers say Q_SIGNALS, Q_SLOTS and Q_EMIT, for consumers that build with
  # QT_NO_KEYWORDS (house.install).
  set(private_excludes)
  foreach(header IN LISTS DD_PRIVATE_HEADERS)
    string(REPLACE "." "\\." header "${header}")
    list(APPEND private_excludes REGEX "/${header}$" EXCLUDE)
  endforeach()
  foreach(folder atm comp db ddb dni kgl ktl platform suite tsm)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}")
      install(DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}" DESTINATION "${DD_INSTALL_INCLUDEDIR}"
              FILES_MATCHING PATTERN "*.h" PATTERN "*.def" PATTERN "test" EXCLUDE PATTERN "sample" EXCLUDE
              REGEX "/platform/shell$" EXCLUDE ${private_excludes})
    endif()
  endforeach()
  if(gui_libraries)
    foreach(folder sys platform/shell)
      get_filename_component(parent "${DD_INSTALL_INCLUDEDIR}/${folder}" DIRECTORY)
      install(DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}" DESTINATION "${parent}" COMPONENT gui
              FILES_MATCHING PATTERN "*.h" PATTERN "*.def" PATTERN "test" EXCLUDE ${private_excludes})
    endforeach()
    # AUTOUIC writes them to <target>_autogen/include of the plug-in's build folder.
    get_target_property(forms_dir project_ui BINARY_DIR)
    install(DIRECTORY "${forms_dir}/project_ui_autogen/include/"
            DESTINATION "${DD_INSTALL_INCLUDEDIR}/sys/mdb" COMPONENT gui FILES_MATCHING PATTERN "ui_*.h")
  endif()
  install(DIRECTORY "${CMAKE_BINARY_DIR}/ddb/asmmdb/" DESTINATION "${DD_INSTALL_INCLUDEDIR}/ddb/asmmdb"
          FILES_MATCHING PATTERN "*.pb.h" PATTERN "CMakeFiles" EXCLUDE PATTERN "test" EXCLUDE)

  # The CMake package.
  install(EXPORT dd_targets NAMESPACE ${PROJECT_NAME}:: DESTINATION "${DD_INSTALL_CMAKEDIR}"
          FILE ${PROJECT_NAME}Targets.cmake)
  # The component gui's targets, which the package reads only when asked for it.
  if(gui_libraries)
    install(EXPORT dd_gui_targets NAMESPACE ${PROJECT_NAME}:: DESTINATION "${DD_INSTALL_CMAKEDIR}"
            FILE ${PROJECT_NAME}GuiTargets.cmake COMPONENT gui)
  endif()
  include(CMakePackageConfigHelpers)
  configure_package_config_file("${CMAKE_SOURCE_DIR}/cmake/dd_config.cmake.in"
    "${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}Config.cmake" INSTALL_DESTINATION "${DD_INSTALL_CMAKEDIR}")
  write_basic_package_version_file("${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}ConfigVersion.cmake"
    VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
  install(FILES "${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}Config.cmake"
                "${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}ConfigVersion.cmake"
          DESTINATION "${DD_INSTALL_CMAKEDIR}")

  # The pkg-config files, the prefix taken from each file's own place: the
  # core's libraries; the dialogs', over the core and Qt.
  foreach(kind core gui)
    set(DD_PC_${kind}_LIBS "")
    foreach(target IN LISTS ${kind}_libraries)
      get_target_property(name ${target} OUTPUT_NAME)
      if(NOT name)
        set(name ${target})
      endif()
      string(APPEND DD_PC_${kind}_LIBS " -l${name}")
    endforeach()
  endforeach()
  set(DD_PC_TCL_INCLUDE "${TCL_INCLUDE_PATH}")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/dd_pkgconfig.pc.in" "${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}.pc" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  if(gui_libraries)
    configure_file("${CMAKE_SOURCE_DIR}/cmake/dd_pkgconfig_gui.pc.in" "${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}_gui.pc"
                   @ONLY)
    install(FILES "${CMAKE_BINARY_DIR}/install/${PROJECT_NAME}_gui.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
            COMPONENT gui)
  endif()

  # A pkgIndex.tcl per Tcl package: its library is two folders up, and a
  # system library's package loads the Tcl layer first.
  foreach(row IN LISTS DD_TCL_PACKAGES)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 package)
    list(GET fields 1 version)
    list(GET fields 2 target)
    list(GET fields 3 prefix)
    if(NOT TARGET ${target})
      continue()
    endif()
    string(REGEX REPLACE "^::velmora::" "" folder "${package}")
    string(TOLOWER "${folder}" folder)
    set(layer "")
    if(NOT package STREQUAL "Atcl")
      set(layer "    package require Atcl 1.0\n")
    endif()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/install/tcl/${folder}/pkgIndex.tcl" CONTENT
"# Tcl package ${package} ${version} of lib${target} (this installation's lib folder).
package ifneeded ${package} ${version} [list apply {{dir} {
${layer}    load [file join [file dirname [file dirname [file normalize $dir]]] $<TARGET_SONAME_FILE_NAME:${target}>] ${prefix}
}} $dir]
")
    install(FILES "${CMAKE_BINARY_DIR}/install/tcl/${folder}/pkgIndex.tcl" DESTINATION "${DD_INSTALL_TCLDIR}/${folder}")
    file(GENERATE OUTPUT "${DD_BUILD_TCLDIR}/${folder}/pkgIndex.tcl" CONTENT
"# Tcl package ${package} ${version} of lib${target} (the build tree).
package ifneeded ${package} ${version} [list apply {{dir} {
${layer}    load [list $<TARGET_SONAME_FILE:${target}>] ${prefix}
}} $dir]
")
  endforeach()

  # The Python module, named with its interpreter's suffix
  # (report_db_py.cpython-311-x86_64-linux-gnu.so), and its proxy module.
  if(TARGET report_db_py)
    execute_process(COMMAND "${Python3_EXECUTABLE}" -c "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))"
                    OUTPUT_VARIABLE ext_suffix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(status EQUAL 0 AND ext_suffix)
      set_target_properties(report_db_py PROPERTIES SUFFIX "${ext_suffix}")
    endif()
    set_target_properties(report_db_py PROPERTIES INSTALL_RPATH "$ORIGIN/../../../lib")
    install(TARGETS report_db_py LIBRARY DESTINATION "${DD_INSTALL_PYTHONDIR}")
    install(FILES "$<TARGET_PROPERTY:report_db_py,BINARY_DIR>/report_db.py" DESTINATION "${DD_INSTALL_PYTHONDIR}")
  endif()

  # Everything `cmake --install` copies, as one target (the install test's and
  # scripts/demo's builds need no more).
  add_custom_target(dd_installable)
  add_dependencies(dd_installable ${libraries} ${by_name} ${programs})
  if(TARGET report_db_py)
    add_dependencies(dd_installable report_db_py)
  endif()

  # A build without the tests builds what is installed (and what that needs),
  # nothing of the tests' declarations.
  if(NOT BUILD_TESTING)
    dd_collect_targets("${CMAKE_SOURCE_DIR}" all_targets)
    foreach(target IN LISTS all_targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY" OR target IN_LIST libraries OR target IN_LIST by_name
         OR target IN_LIST programs OR target STREQUAL "report_db_py")
        continue()
      endif()
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL TRUE)
    endforeach()
  endif()
endfunction()
