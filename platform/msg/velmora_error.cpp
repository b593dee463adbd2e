// Error-code objects and their posting as messages.
#include "platform/msg/velmora_error.h"

#include <memory>
#include <utility>

// Turns an error code and the arguments of one occurrence into rendered text and posts the result.
// The occurrence object hands its stored arguments to its code, which renders its text with them;
// the id, kind and text then go into a newly created message.
VELMORA_ERRC::VELMORA_ERRC(unsigned msg_id, std::string text, MSG_KIND kind)
    : m_msg_id(msg_id), m_text(std::move(text)), m_kind(kind) {}
VELMORA_ERRC::~VELMORA_ERRC() = default;

const char* VELMORA_ERRC::name() const { return "VELMORA"; }

VELMORA_ERROR_MESSAGE VELMORA_ERRC::build_message(std::vector<std::string> const& args) const {
    return VELMORA_ERROR_MESSAGE(m_msg_id, m_kind, msg_render_text(m_text.c_str(), args));
}

VELMORA_ERROR_IMPL::VELMORA_ERROR_IMPL(std::shared_ptr<VELMORA_ERRC const> code, std::vector<std::string> args)
    : m_code(std::move(code)), m_args(std::move(args)) {
    // Checked here because get_code and build_message dereference the pointer without testing it.
    if (!m_code) MSG_INTERNAL_ERROR::report("m_code", "MSG", "platform/msg/velmora_error", __LINE__);
}
VELMORA_ERROR_IMPL::~VELMORA_ERROR_IMPL() = default;

VELMORA_ERROR_MESSAGE VELMORA_ERROR_IMPL::build_message() const { return m_code->build_message(m_args); }

// The text is built from the member m_error, as the parameter has been moved from by then, so
// m_error must stay declared before m_what.
VELMORA_EXCEPTION::VELMORA_EXCEPTION(VELMORA_ERROR<VELMORA_ERRC> error)
    : m_error(std::move(error)),
      m_what(m_error.m_error ? std::string(m_error.m_error->get_code().name()) + ": " + m_error.text()
                             : std::string("VELMORA_EXCEPTION without error object")) {}

bool msg_post(VELMORA_ERROR_MESSAGE const& message, bool flag, MSG_REPORT* report) {
    MSG_POST* const msg = msg_create_message(message.get_kind(), report);
    msg->set_text(message.get_text());
    msg->set_id(message.get_id());
    msg->set_flag(flag);
    return msg_post(msg, report) != 0;
}
