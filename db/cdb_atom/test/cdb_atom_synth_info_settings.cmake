# The register-permission settings of the synthesis information are read
# once when the library is loaded: the module's test binary again, restricted
# to the tests of the non-default values, with their settings file.
add_test(NAME atom_netlist_test_synth_info_settings
         COMMAND atom_netlist_test --gtest_filter=CdbAtomSynthInfoSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(atom_netlist_test_synth_info_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cdb_atom_synth_info_settings.ini")
