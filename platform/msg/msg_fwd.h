// Forward declarations of the message service (platform/msg).
#pragma once

class MSG_BASE;
class MSG_POST;
class MSG_E;
class MSG_W;
class MSG_I;
class MSG_CW;
class MSG_EI;
class MSG_O;
class MSG_YN;
class MSG_D;
class MSG_I_NULL;
class MSG_W_NULL;
class MSG_REPORT;
class MSG_INDEX;
class MSG_ID_REGISTRAR;
class MSG_INTERNAL_ERROR;
class MSG_INTERNAL_ERROR_EXCEPTION;
class MSG_READ_ERROR_EXCEPTION;
struct MSG_CAPTURED_MESSAGE;
struct MSG_DEBUG_LINE;

class VELMORA_ERRC;
class VELMORA_ERROR_IMPL;
class VELMORA_ERROR_MESSAGE;
class VELMORA_EXCEPTION;
template <class ERRC>
class VELMORA_ERROR;

// The kind of a message. The values of the first eight are the kind codes of
// message-id registration (MSG_ID_REGISTRAR): 0 error, 1 information,
// 2 warning, 3 critical warning, 4 extra information, 5 output (a plain
// message a dialog shows with an OK button), 6 yes/no question, 7 debug.
// The last two only appear in captured records.
enum MSG_KIND : unsigned {
    MSG_KIND_ERROR = 0,
    MSG_KIND_INFO = 1,
    MSG_KIND_WARNING = 2,
    MSG_KIND_CRITICAL_WARNING = 3,
    MSG_KIND_EXTRA_INFO = 4,
    MSG_KIND_OUTPUT = 5,
    MSG_KIND_QUESTION = 6,
    MSG_KIND_DEBUG = 7,
    MSG_KIND_INTERNAL_ERROR = 8,  // MSG_INTERNAL_ERROR::report
    MSG_KIND_STACK_TRACE = 9,     // MSG_INTERNAL_ERROR::print_stack_trace
};
