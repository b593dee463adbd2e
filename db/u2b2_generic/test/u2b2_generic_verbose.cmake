# The queries' debug texts are switched on by a setting read once, when the
# library is loaded: the module's test binary again, restricted to the test
# of those texts and given a settings file through the environment.
add_test(NAME config_translate_verbose
         COMMAND config_translate_test --gtest_filter=U2b2GenericCdfiQuery.VerboseReasonsNameTheirKeys
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(config_translate_verbose PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/u2b2_generic_verbose.ini")
# The port mapper's forcing settings, read at load as well.
add_test(NAME config_translate_port_mapper_forced
         COMMAND config_translate_test
                 --gtest_filter=U2b2GenericPortMapper.LoadTimeSettingsForceMapsAndFinaliseTheParameterNamespace
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(config_translate_port_mapper_forced PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/u2b2_generic_port_mapper_forced.ini")
# The network check's dump setting, read once as well.
add_test(NAME config_translate_dump_network
         COMMAND config_translate_test --gtest_filter=U2b2GenericNetworkCheck.DumpSettingWritesAPassingNetwork
         WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
set_tests_properties(config_translate_dump_network PROPERTIES
  ENVIRONMENT "DD_SETTINGS_FILE=${CMAKE_CURRENT_SOURCE_DIR}/u2b2_generic_dump_network.ini")
