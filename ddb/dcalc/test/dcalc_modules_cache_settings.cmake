# The family settings of installed model paths are read once, when the
# library is loaded: the cache tests again, once with an override naming a
# family and once with an unknown name (and the Jadeon swap off).
foreach(case known unknown)
  add_test(NAME delay_calc_modules_cache_override_${case}
           COMMAND delay_calc_test --gtest_filter=DcalcModulesCache.*
           WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  set_tests_properties(delay_calc_modules_cache_override_${case} PROPERTIES
    ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/dcalc_modules_cache_override_${case}.ini")
endforeach()
