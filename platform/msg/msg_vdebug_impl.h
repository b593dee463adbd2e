// Debug output of this library, tagged with the library's own module tag.
//
//   msg_vdebug_impl(MSG_D_LEVEL_2, "Created atom %u", id);
//
// Every library compiles its own copy (hidden visibility) with its module tag
// ("CDB_ATOM" here, "KATM" in the design-database program, ...). Nothing is
// formatted here: the message service decides whether the line is written.
#pragma once

#include "platform/msg/msg_debug.h"

__attribute__((visibility("hidden"), format(printf, 2, 3))) void msg_vdebug_impl(MSG_D_LEVEL level, char const* format,
                                                                                 ...);

// Whether debug output of `level` is on for this library's module tag.
__attribute__((visibility("hidden"))) bool msg_vdebug_is_enabled(MSG_D_LEVEL level);
