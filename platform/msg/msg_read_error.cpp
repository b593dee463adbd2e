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

std::string msg_quoted_name(std::string_view name) {
    constexpr std::size_t QUOTED = 200;
    if (name.size() <= QUOTED) return std::string(name);
    // Cut before a UTF-8 continuation byte's sequence, not inside it.
    std::size_t cut = QUOTED;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut)) + "... (" + std::to_string(name.size()) + " bytes)";
}
