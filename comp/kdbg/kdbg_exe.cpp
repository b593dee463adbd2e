// The program entry of the debug command (kdbg): the message service runs
// the program function with the system's default stack, and the program
// function hands the framework's four option tables and the debug framework
// to the standard main. The command has no option table of its own.
#include "comp/asmdbg/asmdbg_main.h"
#include "comp/asmdbg/asmdbg_sys.h"
#include "platform/kexe/kexe.h"
#include "platform/msg/msg_exe.h"

namespace {
ASMDBG_UNIT_REGISTRATION const s_registration("KDBG");
}  // namespace

int asmdbg_main(int argc, char** argv) {
    KEXE_OPTION_DEFINITION const* const tables[] = {kexe_get_tcl_options(), kexe_get_common_options(),
                                                    kcu_get_common_options(), kcu_get_ksf_options(), nullptr};
    gen_disable_windows_cpu_time_hack();
    return kexe_standard_main(KASMDBG_FRAMEWORK::instance(), tables, argc, argv);
}

int main(int argc, char** argv) {
    msg_set_stack_size(0);
    return msg_exe_main(argc, argv, asmdbg_main);
}
