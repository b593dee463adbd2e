# The switches of the delay calculation are read once, when the library is
# loaded: the module's test binary again, restricted to DcalcLoadSettings and
# given a settings file through the environment.
add_test(NAME delay_calc_load_settings
         COMMAND delay_calc_test --gtest_filter=DcalcLoadSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_load_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_load_settings.ini")
