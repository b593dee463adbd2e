// Process-level helpers of the general utilities: the running program's name
// and the current date and time as text.
#pragma once

#include <string>

// The file name of the running program's executable, without its directory
// ("design_db_tool", "platform_core_test"): the system compares it with plain
// program names and builds file names in the current directory from it. Read
// once from /proc/self/exe (falling back to the name the program was started
// under); the text lives as long as the process. Never null; "" when neither
// source is available. The environment variable DD_MODULE_FILENAME, when
// set before the first call, replaces the answer (for tests).
const char* gen_get_module_filename();
// Whether the running program is the suite's main executable: its module
// file name is "velmora" (tests that play it set DD_MODULE_FILENAME).
bool gen_get_is_velmora_exe();

// The current local date and time, as "Sat Dec 21 10:40:00 2024": the C
// library's asctime layout (a day below 10 padded with a space, "Dec  1"),
// without its line end.
std::string gen_get_current_date_and_time();
// Test API: the text gen_get_current_date_and_time answers from now on;
// null brings the clock back.
void gen_set_current_date_and_time_for_test(const char* text);
