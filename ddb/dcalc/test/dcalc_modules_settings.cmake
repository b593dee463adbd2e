# Waiver-check printing and build-time warnings are read once, when the
# library is loaded: the module's test binary again, restricted to
# DcalcModulesSettings and given a settings file through the environment.
add_test(NAME delay_calc_modules_settings
         COMMAND delay_calc_test --gtest_filter=DcalcModulesSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_modules_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_modules_settings.ini")
