# The settings the atom netlist reads once at load need a process of their
# own: the module's test binary again, restricted to CdbAtomLoadSettings and
# given a settings file through the environment.
add_test(NAME atom_netlist_load_settings
         COMMAND atom_netlist_test --gtest_filter=CdbAtomLoadSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(atom_netlist_load_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cdb_atom_load_settings.ini")
