// The program entry of the message service.
//
//   int main(int argc, char** argv) {
//     msg_set_stack_size(8000000);
//     return msg_exe_main(argc, argv, katm_main);
//   }
//
// msg_exe_main runs the program function on a new thread whose stack has the
// size last given to msg_set_stack_size (0, the default: the system's default
// thread stack size), waits for it and returns its result. No exception leaves
// the program thread: an internal error (MSG_INTERNAL_ERROR_EXCEPTION, whose
// text is already posted) gives MSG_INTERNAL_ERROR_EXIT_CODE (3); any other
// escaping exception is posted as an internal error and also gives 3. A thread
// that cannot be created is posted as an internal error and gives 3.
#pragma once

#include <cstddef>

void msg_set_stack_size(size_t bytes);
size_t msg_get_stack_size();
int msg_exe_main(int argc, char** argv, int (*program)(int, char**));
