# The Liberty builder's checks with timing-check errors bypassed (read once,
# when the library is loaded): the module's test binary again, restricted to
# the builder's bypass suites and given a settings file through the environment.
add_test(NAME delay_calc_builder_bypass
         COMMAND delay_calc_test --gtest_filter=DcalcBuilderChecksBypass.*:DcalcBuilderPinCapsBypass.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_builder_bypass PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_bcm_timing_builder_bypass.ini")
