# Runs a program once and checks its exit code and output (standard output
# and standard error together):
#   cmake -DPROGRAM=<path> -DARGS=<a|b|c> -DEXPECT_EXIT=<n> -DEXPECT_REGEX=<regex>
#         [-DREJECT_REGEX=<regex>] [-DWORK_DIR=<dir>] -P dd_program_check.cmake
# The words of ARGS are separated by "|" (so that a word may hold ";").
string(REPLACE "|" ";" words "${ARGS}")
if(NOT WORK_DIR)
  set(WORK_DIR ".")
endif()
execute_process(COMMAND "${PROGRAM}" ${words}
                WORKING_DIRECTORY "${WORK_DIR}"
                RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(NOT "${exit_code}" STREQUAL "${EXPECT_EXIT}")
  message(FATAL_ERROR "exit code ${exit_code}, expected ${EXPECT_EXIT}\n${all}")
endif()
if(NOT "${all}" MATCHES "${EXPECT_REGEX}")
  message(FATAL_ERROR "output does not match \"${EXPECT_REGEX}\":\n${all}")
endif()
if(REJECT_REGEX AND "${all}" MATCHES "${REJECT_REGEX}")
  message(FATAL_ERROR "output matches \"${REJECT_REGEX}\":\n${all}")
endif()
