# The route-info archives as a user builds and reads them: a program linked
# to the parasitics library alone builds the archives of the synthetic device
# in one process and reads them back from their default paths in another.
add_executable(dspf_route_info_user_path ${CMAKE_CURRENT_LIST_DIR}/dspf_route_info_user_path.cpp)
target_link_libraries(dspf_route_info_user_path PRIVATE parasitics)
dd_add_per_library_units(dspf_route_info_user_path MODULE_TAG "DSPF_TEST" FORMATTING FILL_ARGS)
add_test(NAME parasitics_user_path COMMAND dspf_route_info_user_path)
set_tests_properties(parasitics_user_path PROPERTIES
  PASS_REGULAR_EXPRESSION "read back with the expected gids of their build")
