# The arc step's settings and switches are read once, when the library is
# loaded: the module's test binary again, restricted to DcalcArcsSettings and
# given a settings file through the environment.
add_test(NAME delay_calc_arcs_settings
         COMMAND delay_calc_test --gtest_filter=DcalcArcsSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_arcs_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_arcs_settings.ini")
