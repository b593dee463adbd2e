# Strict timing checks, total capacitances on wyvernel and build-time PI
# models only are read once, when the library is loaded: the module's test
# binary again, restricted to DcalcNetlistSettings and given a settings file
# through the environment.
add_test(NAME delay_calc_netlist_settings
         COMMAND delay_calc_test --gtest_filter=DcalcNetlistSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_netlist_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_netlist_settings.ini")
# Block-based mode verification: the configuration report only for the IP
# types whose own switch is on.
add_test(NAME delay_calc_block_verification_settings
         COMMAND delay_calc_test --gtest_filter=DcalcNetlistBlockVerification.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_block_verification_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_block_verification_settings.ini")
