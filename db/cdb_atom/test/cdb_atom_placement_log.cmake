# The placement log is switched on by a setting read once at load, so its
# test needs a process of its own: the module's test binary again, restricted
# to CdbAtomPlacementLog and given a settings file through the environment.
# It runs in the build tree, where the log file is written.
add_test(NAME atom_netlist_placement_log
         COMMAND atom_netlist_test --gtest_filter=CdbAtomPlacementLog.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
set_tests_properties(atom_netlist_placement_log PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cdb_atom_placement_log.ini")
