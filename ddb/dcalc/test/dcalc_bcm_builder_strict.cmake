# The strict pin and table checks of the Liberty builder, and the bypass that
# turns failed timing checks into printed lines, are read once, when the
# library is loaded: the module's test binary again, restricted to the
# builder's strict-check suites, once stopping on failed checks and once
# with the bypass on.
add_test(NAME delay_calc_builder_strict
         COMMAND delay_calc_test --gtest_filter=DcalcBuilderStrictChecks.*:DcalcBuilderStrictTables.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_builder_strict PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_bcm_builder_strict.ini")
add_test(NAME delay_calc_builder_strict_bypassed
         COMMAND delay_calc_test --gtest_filter=DcalcBuilderStrictChecks.*:DcalcBuilderStrictTables.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_builder_strict_bypassed PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_bcm_builder_strict_bypassed.ini")
