// The program entry of design_db_tool: the message service runs the program
// function on a thread with a stack of 8,000,000 bytes and returns its result
// as the exit code.
#include "atm/katm/katm_framework.h"

#include "platform/msg/msg_exe.h"

int main(int argc, char** argv) {
    msg_set_stack_size(8000000);
    return msg_exe_main(argc, argv, katm_main);
}
