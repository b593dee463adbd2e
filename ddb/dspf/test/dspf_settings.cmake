# The setting the route-info unit reads once at load needs a process of its
# own: the module's test binary again, restricted to DspfLoadSettings and
# given a settings file through the environment.
add_test(NAME parasitics_test_load_settings
         COMMAND parasitics_test --gtest_filter=DspfLoadSettings.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(parasitics_test_load_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_LIST_DIR}/dspf_load_settings.ini")
