# The hierarchy-traversal limit and the netlist sanity check are read once
# per process: the module's test binary again, restricted to
# CdbAtomLocalTraversal and CdbAtomHierSanity and given a settings file that
# switches both on.
add_test(NAME atom_netlist_test_local_traversal
         COMMAND atom_netlist_test --gtest_filter=CdbAtomLocalTraversal.*:CdbAtomHierSanity.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(atom_netlist_test_local_traversal PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cdb_atom_local_traversal.ini")
