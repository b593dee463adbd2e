# Traced lookup-table evaluations: the module's test binary again, restricted
# to DcalcTracedTables, with the debug level and tracking switches on (read
# once when the library loads).
add_test(NAME delay_calc_traced_tables
         COMMAND delay_calc_test --gtest_filter=DcalcTracedTables.*
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(delay_calc_traced_tables PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_traced_tables.ini")
