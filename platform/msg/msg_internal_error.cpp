// Internal-error reports and stack traces.
#include "platform/msg/msg_internal_error.h"

#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_sink.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Builds the texts of internal errors and stack traces and posts them to the message sink.
// report() posts first and then throws an exception carrying the same details, so whoever catches
// it need not post again; post() alone returns to its caller, which suits places that must not
// throw. A setting adds a stack trace to the posted text, but the exception's own text does not
// include it. Null or empty names are replaced by a fallback.
const char* msg_or(const char* s, const char* fallback) { return s != nullptr && *s != '\0' ? s : fallback; }

// One line per frame: "  #N function (object)" with demangled C++ names.
std::string msg_stack_frames(int skip) {
    // Deeper stacks are cut off at 64 frames, innermost first.
    void* frames[64];
    int const n = backtrace(frames, 64);
    // backtrace_symbols returns a single malloc'ed block, so freeing the array also frees its
    // strings. If it fails, each frame is shown as "?".
    std::unique_ptr<char*, decltype(&std::free)> const symbols(backtrace_symbols(frames, n), &std::free);
    std::string out;
    for (int i = skip; i < n; ++i) {
        std::string line = symbols ? symbols.get()[i] : "?";
        // glibc: "object(mangled+0x1f) [0xaddr]"
        size_t const open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
        // For "app(_Z3foov+0x1f) [0x1]", open is 3 and plus is 11, so the name is "_Z3foov" and
        // the line becomes "foo() (app)". A frame with no name before the plus keeps its raw text.
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string const mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> const demangled(
                abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
            // Names that are not mangled C++, such as those of C functions, fail to demangle and
            // are used as they are.
            std::string const name = status == 0 && demangled ? demangled.get() : mangled;
            line = name + " (" + line.substr(0, open) + ")";
        }
        out += "  #" + std::to_string(i - skip) + " " + line + "\n";
    }
    return out;
}

void msg_post_record(MSG_KIND kind, std::string const& text, std::string const& user_text) {
    MSG_CAPTURED_MESSAGE record;
    record.kind = kind;
    record.text = text;
    record.user_text = user_text;
    std::string lines = text;
    // Only the printed lines gain the final newline; the record keeps the text as given.
    if (lines.empty() || lines.back() != '\n') lines += '\n';
    msg_sink_post(std::move(record), lines, true);
}

}  // namespace

// m_text is built from the members because the parameters have already been moved from, so the
// class must declare it after them.
MSG_INTERNAL_ERROR_EXCEPTION::MSG_INTERNAL_ERROR_EXCEPTION(std::string condition_text, std::string module_tag,
                                                           std::string source_unit, int line)
    : m_condition_text(std::move(condition_text)),
      m_module_tag(std::move(module_tag)),
      m_source_unit(std::move(source_unit)),
      m_line(line),
      m_text(MSG_INTERNAL_ERROR::format(m_condition_text, m_module_tag.c_str(), m_source_unit.c_str(), line)) {}

std::string MSG_INTERNAL_ERROR::format(std::string const& condition_text, const char* module_tag,
                                       const char* source_unit, int line) {
    return std::string("Internal Error: Sub-system: ") + msg_or(module_tag, "(none)") +
           ", File: " + msg_or(source_unit, "(unknown)") + ", Line: " + std::to_string(line) + "\n" + condition_text;
}

void MSG_INTERNAL_ERROR::post(std::string const& condition_text, const char* module_tag, const char* source_unit,
                              int line) {
    std::string text = format(condition_text, module_tag, source_unit, line);
    // Skips two frames, the helper's and this function's, so the trace begins at the caller.
    if (cfg_is_on("msg_internal_error_stack_trace", false)) text += "\nStack trace:\n" + msg_stack_frames(2);
    msg_post_record(MSG_KIND_INTERNAL_ERROR, text, text);
}

void MSG_INTERNAL_ERROR::report(const char* condition_text, const char* module_tag, const char* source_unit, int line) {
    report(std::string(condition_text != nullptr ? condition_text : ""), module_tag, source_unit, line);
}

void MSG_INTERNAL_ERROR::report(std::string const& condition_text, const char* module_tag, const char* source_unit,
                                int line) {
    // Posting before the throw means the message is out even if a caller swallows the exception.
    post(condition_text, module_tag, source_unit, line);
    throw MSG_INTERNAL_ERROR_EXCEPTION(condition_text, msg_or(module_tag, ""), msg_or(source_unit, ""), line);
}

void MSG_INTERNAL_ERROR::print_stack_trace(const char* title, const char* module_tag) {
    std::string const heading =
        std::string("Stack trace: ") + msg_or(title, "") + " (Sub-system: " + msg_or(module_tag, "(none)") + ")";
    // Does not throw, so execution continues after the trace. The user text is the heading alone,
    // without the frames.
    msg_post_record(MSG_KIND_STACK_TRACE, heading + "\n" + msg_stack_frames(1), heading);
}
