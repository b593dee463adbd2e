# The settings of the consistency checks are read once per process, on first
# use, and the hierarchy guard also keeps the first answer of the running
# tool module: the module's test binary again, once per combination,
# restricted to the tests of that combination and given a settings file
# through the environment.
add_test(NAME atom_netlist_test_check_settings
         COMMAND atom_netlist_test --gtest_filter=CdbAtomCheckSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(atom_netlist_test_check_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cdb_atom_check_settings.ini")

add_test(NAME atom_netlist_test_allow_vcc_settings
         COMMAND atom_netlist_test --gtest_filter=CdbAtomAllowVccSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(atom_netlist_test_allow_vcc_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cdb_atom_allow_vcc_settings.ini")
