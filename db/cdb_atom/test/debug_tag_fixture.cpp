// A library whose only entry prints one debug line through its own printer.
#include "platform/msg/msg_vdebug_impl.h"

extern "C" void DD_FIXTURE_ENTRY(int value) { msg_vdebug_impl(MSG_D_LEVEL_2, "fixture line %d", value); }
