# The builder's bypass, warning and fanout-check settings are read once,
# when the library is loaded: the module's test binary again, restricted to
# DcalcLibertyBuildSettings and given a settings file through the
# environment.
add_test(NAME delay_calc_builder_build_settings
         COMMAND delay_calc_test --gtest_filter=DcalcLibertyBuildSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_builder_build_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_bcm_timing_builder_build_settings.ini")
