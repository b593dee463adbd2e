# The annotation driver's profiling and debug switches are read once, when
# the library is loaded: the module's test binary again, restricted to
# DcalcAnnotateSettings and given a settings file through the environment.
add_test(NAME delay_calc_annotate_settings
         COMMAND delay_calc_test --gtest_filter=DcalcAnnotateSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_annotate_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_annotate_settings.ini")
