# The netlist cookie reads its two ignore settings once per process, so each
# "on" case needs a process of its own: the module's test binary again,
# restricted to its test suite and given a settings file through the
# environment.
foreach(mode atom_ids name_ids)
  if(mode STREQUAL "atom_ids")
    set(suite CdbAtomCookieIgnoreAtomIds)
  else()
    set(suite CdbAtomCookieIgnoreNameIds)
  endif()
  add_test(NAME atom_netlist_cookie_ignore_${mode}
           COMMAND atom_netlist_test --gtest_filter=${suite}.*
           WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  set_tests_properties(atom_netlist_cookie_ignore_${mode} PROPERTIES
    ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/cdb_atom_cookie_ignore_${mode}.ini")
endforeach()
