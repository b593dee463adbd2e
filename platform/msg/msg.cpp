// Message objects and posting.
#include "platform/msg/msg.h"
#include "platform/msg/msg_error_text_scope.h"

#include "platform/msg/msg_sink.h"
#include "platform/msg/msg_text.h"

#include <utility>

// ---------------------------------------------------------------- MSG_REPORT

MSG_REPORT::MSG_REPORT(std::string name, bool display) : m_name(std::move(name)), m_display(display) {}
MSG_REPORT::~MSG_REPORT() = default;

// ---------------------------------------------------------------- MSG_BASE

MSG_BASE::MSG_BASE(MSG_KIND kind, MSG_REPORT* report) : m_kind(kind), m_report(report) {}
MSG_BASE::~MSG_BASE() = default;

void MSG_BASE::set_id(unsigned id) { m_id = id; }
// The report is borrowed, never deleted here; it must still exist when the message is posted,
// because msg_emit reads its name and display setting.
void MSG_BASE::set_report(MSG_REPORT* report) { m_report = report; }

namespace {
// Fills from a real argument list holding one null pointer (see below).
void msg_fill_with_null(MSG_BASE* msg, const char* text, ...) {
    va_list args;
    va_start(args, text);
    // The list is now a real, non-null one, so this call takes the normal path of fill_args and
    // does not come back here.
    msg->fill_args(text, args);
    va_end(args);
}
}  // namespace

void MSG_BASE::fill_args(const char* text, va_list args) {
#if defined(__x86_64__)
    // `fill_args(text, 0)` with a literal 0 (or NULL) as the only argument picks
    // this overload with a null list: read that argument as the 0 it was.
    if (args == nullptr) return msg_fill_with_null(this, text, static_cast<void*>(nullptr));
#endif
    // Virtual: MSG_D formats printf-style here, other messages fill positional placeholders.
    m_text = render(text, args);
    // The trailer is measured on the unrendered text, so a "/" brought in by an argument, such as
    // a file path, cannot be mistaken for its start.
    m_trailer_size = text != nullptr ? msg_trailer_size(text) : 0;
    // Keeps m_trailer_size within the text; get_user_text and get_trailer subtract it from the
    // unsigned length, which would otherwise wrap.
    if (m_trailer_size > m_text.size()) m_trailer_size = 0;
}

void MSG_BASE::set_text(std::string text) {
    m_text = std::move(text);
    // There is no separate template here, so the trailer is looked for in the finished text
    // itself.
    m_trailer_size = msg_trailer_size(m_text);
}

std::string MSG_BASE::render(const char* text, va_list args) const { return msg_render_text(text, args); }

void MSG_BASE::add_sub_msg(MSG_BASE* sub) {
    if (sub != nullptr) m_sub_msgs.emplace_back(sub);
}

void MSG_BASE::set_text_location(MSG_TEXT_LOCATION_SCHEMA schema, std::string name, std::string entity,
                                 std::string instance) {
    m_location = std::make_unique<MSG_TEXT_LOCATION>(
        MSG_TEXT_LOCATION{std::move(schema), std::move(name), std::move(entity), std::move(instance)});
}

std::string MSG_BASE::get_trailer() const {
    // The size includes the "/", hence the + 1. For "Bad name/EKATM_X" the length is 16 and the
    // trailer 8, so the copy starts at 9 and gives "EKATM_X". Size 0 needs its own branch: the
    // start would lie past the end and substr would throw.
    return m_trailer_size == 0 ? std::string() : m_text.substr(m_text.size() - m_trailer_size + 1);
}
std::string MSG_BASE::get_trailer_kind() const { return msg_split_trailer(get_trailer()).kind; }
std::string MSG_BASE::get_module() const { return msg_split_trailer(get_trailer()).module; }
std::string MSG_BASE::get_name() const { return msg_split_trailer(get_trailer()).name; }

// ---------------------------------------------------------------- posting

namespace {

// Builds the capture record and the printable lines in one walk, parent before sub-messages. Each
// level indents by four spaces, and an id of 0 is left out of the line. The record holds copies,
// so it stays valid after the message is deleted.
MSG_CAPTURED_MESSAGE msg_make_record(MSG_BASE const& msg, std::string* lines, int depth) {
    MSG_CAPTURED_MESSAGE record;
    record.kind = msg.get_kind();
    record.id = msg.get_id();
    record.text = msg.get_text();
    record.user_text = msg.get_user_text();
    record.report = msg.get_report() != nullptr ? msg.get_report()->get_name() : std::string();
    record.flag = msg.get_flag();
    if (MSG_TEXT_LOCATION const* location = msg.get_text_location()) record.location = *location;
    lines->append(size_t(depth) * 4, ' ');
    lines->append(msg_kind_name(record.kind));
    if (record.id != 0) lines->append(" (" + std::to_string(record.id) + ")");
    lines->append(": ");
    lines->append(record.user_text);
    lines->push_back('\n');
    for (auto const& sub : msg.get_sub_msgs()) record.sub_messages.push_back(msg_make_record(*sub, lines, depth + 1));
    return record;
}

// The innermost live scope of this thread, or null. Scopes form a chain through m_outer, so they
// must be destroyed in reverse order of creation, on the thread that made them.
thread_local MSG_ERROR_TEXT_SCOPE* t_error_text_scope = nullptr;

// Records the message and writes its lines; `suffix` is added to the first line.
void msg_emit(MSG_BASE const& msg, std::string const& suffix = std::string()) {
    std::string lines;
    MSG_CAPTURED_MESSAGE record = msg_make_record(msg, &lines, 0);
    // Must run before the record is moved into the sink. Only the top message is tested: an error
    // attached as a sub-message of a warning is not collected.
    if (record.kind == MSG_KIND_ERROR) MSG_ERROR_TEXT_SCOPE::collect(record.user_text);
    // The first newline always exists, as msg_make_record ends each message with one. The suffix
    // goes into the lines only; the record keeps the text without it.
    if (!suffix.empty()) lines.insert(lines.find('\n'), suffix);
    bool const display = msg.get_report() == nullptr || msg.get_report()->get_display();
    msg_sink_post(std::move(record), lines, display);
}

}  // namespace

MSG_ERROR_TEXT_SCOPE::MSG_ERROR_TEXT_SCOPE() : m_outer(t_error_text_scope) { t_error_text_scope = this; }
MSG_ERROR_TEXT_SCOPE::~MSG_ERROR_TEXT_SCOPE() { t_error_text_scope = m_outer; }
void MSG_ERROR_TEXT_SCOPE::collect(const std::string& text) {
    // Only the innermost scope receives the text; outer ones do not see it. With no scope open the
    // text is dropped.
    if (t_error_text_scope != nullptr) t_error_text_scope->m_texts.push_back(text);
}

int MSG_POST::post() {
    msg_emit(*this);
    return 1;
}

int MSG_YN::post() {
    // A queued answer wins over the standing one. The answer is settled before msg_emit so that
    // the printed line can show it: a queued 2 prints " [answered Cancel]" and returns 2.
    int const answer = msg_take_queued_answer().value_or(msg_question_answer() ? MSG_ANSWER_YES : MSG_ANSWER_NO);
    const char* const told = answer == MSG_ANSWER_YES      ? " [answered Yes]"
                             : answer == MSG_ANSWER_NO     ? " [answered No]"
                             : answer == MSG_ANSWER_CANCEL ? " [answered Cancel]"
                                                           : " [closed without an answer]";
    msg_emit(*this, told);
    return answer;
}

void MSG_D::set_module_and_level(const char* module_tag, MSG_D_LEVEL level) {
    m_module_tag = module_tag != nullptr ? module_tag : "";
    m_level = level;
}

int MSG_D::post() {
    // The gate is checked at posting time, after the text has already been rendered.
    if (!msg_local_debug_is_enabled(m_module_tag.c_str(), m_level)) return 0;
    // Bypasses msg_emit, so the id, report, flag and sub-messages play no part; the text is passed
    // whole, including a trailer if it has one.
    msg_sink_debug(m_module_tag.c_str(), m_level, get_text());
    return 1;
}

std::string MSG_D::render(const char* text, va_list args) const { return msg_vformat(text, args); }

// The caller owns the returned object and can hand it to msg_post, which deletes it.
MSG_POST* msg_create_message(MSG_KIND kind, MSG_REPORT* report) {
    switch (kind) {
        case MSG_KIND_INFO:
            return new MSG_I(report);
        case MSG_KIND_WARNING:
            return new MSG_W(report);
        case MSG_KIND_CRITICAL_WARNING:
            return new MSG_CW(report);
        case MSG_KIND_EXTRA_INFO:
            return new MSG_EI(report);
        case MSG_KIND_OUTPUT:
            return new MSG_O(report);
        case MSG_KIND_QUESTION:
            return new MSG_YN(report);
        case MSG_KIND_DEBUG:
            return new MSG_D(report);
        // Also takes MSG_KIND_INTERNAL_ERROR and MSG_KIND_STACK_TRACE; the object then reports its
        // kind as MSG_KIND_ERROR, not the one asked for.
        default:
            return new MSG_E(report);
    }
}

int msg_post(MSG_POST* msg, MSG_REPORT* report) {
    if (msg == nullptr) return 0;
    // Owns the message from here on, so it is deleted even if posting throws; the caller must not
    // touch msg afterwards.
    std::unique_ptr<MSG_POST> const owned(msg);
    // Replaces whatever report the message was built with, even when the new one is null.
    owned->set_report(report);
    return owned->post();
}

const char* msg_kind_name(MSG_KIND kind) {
    switch (kind) {
        case MSG_KIND_ERROR:
            return "Error";
        case MSG_KIND_INFO:
            return "Info";
        case MSG_KIND_WARNING:
            return "Warning";
        case MSG_KIND_CRITICAL_WARNING:
            return "Critical Warning";
        case MSG_KIND_EXTRA_INFO:
            return "Extra Info";
        case MSG_KIND_OUTPUT:
            return "Message";
        case MSG_KIND_QUESTION:
            return "Question";
        case MSG_KIND_DEBUG:
            return "Debug";
        case MSG_KIND_INTERNAL_ERROR:
            return "Internal Error";
        case MSG_KIND_STACK_TRACE:
            return "Stack Trace";
    }
    // Reached only by a value outside the listed kinds, which then reads like plain output.
    return "Message";
}
