// This library's debug printer: hands its module tag, the level, the format and
// the arguments unchanged to the message service.
#include "platform/msg/msg_vdebug_impl.h"

#include <cstdarg>

#ifndef DD_MODULE_TAG
#error "DD_MODULE_TAG must name the library's module tag (set by dd_add_library MODULE_TAG)"
#endif

void msg_vdebug_impl(MSG_D_LEVEL level, char const* format, ...) {
    va_list args;
    va_start(args, format);
    msg_local_vdebug(DD_MODULE_TAG, level, format, args);
    va_end(args);
}

bool msg_vdebug_is_enabled(MSG_D_LEVEL level) { return msg_local_debug_is_enabled(DD_MODULE_TAG, level); }
