// The key function of MSG_READ_ERROR_EXCEPTION, so that its type information
// lives once, in the core services, for every library that catches it.
#include "platform/msg/msg_read_error.h"

MSG_READ_ERROR_EXCEPTION::~MSG_READ_ERROR_EXCEPTION() = default;
