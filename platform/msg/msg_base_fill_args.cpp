// MSG_BASE::fill_args over variable arguments. Compiled into each library that
// builds messages (hidden visibility, see platform/msg/msg.h); it only hands
// the list to the service's form.
#include "platform/msg/msg.h"

#include <cstdarg>

void MSG_BASE::fill_args(const char* text, ...) {
    va_list args;
    va_start(args, text);
    fill_args(text, args);
    va_end(args);
}
