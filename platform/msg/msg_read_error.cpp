// The key function of MSG_READ_ERROR_EXCEPTION, so that its type information
// lives once, in the core services, for every library that catches it.
#include "platform/msg/msg_read_error.h"

#include "platform/msg/msg.h"

MSG_READ_ERROR_EXCEPTION::~MSG_READ_ERROR_EXCEPTION() = default;

void msg_read_failed(const std::string& text) {
    MSG_E* message = new MSG_E();
    message->set_text(text);
    msg_post(message, nullptr);
    throw MSG_READ_ERROR_EXCEPTION(text);
}
