# A program whose netlist is a static object, destroyed after the main
# thread's thread_local objects: it must exit cleanly (under the sanitizers
# too, which catch a write into the destroyed profiling stack).
add_executable(cdb_atom_static_netlist_exit ${CMAKE_CURRENT_LIST_DIR}/cdb_atom_static_netlist_exit.cpp)
target_link_libraries(cdb_atom_static_netlist_exit PRIVATE atom_netlist)
dd_add_per_library_units(cdb_atom_static_netlist_exit MODULE_TAG "CDB_ATOM_TEST" FORMATTING FILL_ARGS)
add_test(NAME atom_netlist_static_netlist_exit COMMAND cdb_atom_static_netlist_exit)
set_tests_properties(atom_netlist_static_netlist_exit PROPERTIES
  PASS_REGULAR_EXPRESSION "static netlist destroyed cleanly" FAIL_REGULAR_EXPRESSION "ERROR: (Address|Leak)Sanitizer|runtime error")
