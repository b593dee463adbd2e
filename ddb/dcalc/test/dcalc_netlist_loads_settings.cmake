# Default transitions, default output loads and the share of parallel
# drivers follow switches read once, when the library is loaded: the
# module's test binary again, restricted to DcalcNetlistLoadSwitches and
# given a settings file through the environment.
add_test(NAME delay_calc_netlist_loads_settings
         COMMAND delay_calc_test --gtest_filter=DcalcNetlistLoadSwitches.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_netlist_loads_settings PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_netlist_loads_settings.ini")
