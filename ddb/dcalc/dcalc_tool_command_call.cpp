#include "ddb/dcalc/dcalc_tool_command_call.h"

#include <algorithm>
#include <cstdarg>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "platform/fio/fio_text_file.h"
#include "platform/fio/osi_file.h"

namespace {
// A recorded text: printf-style into 5000 bytes, so at most 4999 characters.
std::string format_text(const char* format, va_list args) {
    char buffer[5000];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}
}  // namespace

DCALC_TOOL_COMMAND_CALL::DCALC_TOOL_COMMAND_CALL(const char* name, const char* arg0, const char* arg1, const char* arg2,
                                                 const char* arg3, const char* arg4) {
    if (name != nullptr) m_name = name;
    for (const char* arg : {arg0, arg1, arg2, arg3, arg4}) add_argument(arg);
}

void DCALC_TOOL_COMMAND_CALL::add_argument(const char* text) {
    if (text == nullptr) return;
    if (!m_output_file.empty()) {
        add_error("Argument %s found after file pipe argument", text);
        return;
    }
    if (text[0] == '>') {
        const char* file = text + 1;
        if (file[0] == '>') {
            m_append = true;
            ++file;
        }
        m_output_file = file;
        return;
    }
    m_arguments.emplace_back(text);
}

void DCALC_TOOL_COMMAND_CALL::set_argument(int position, const char* text) {
    if (text == nullptr || position < 0) return;
    const auto index = static_cast<std::size_t>(position);
    if (index >= m_arguments.size()) m_arguments.resize(index + 1);
    m_arguments[index] = text;
}

const char* DCALC_TOOL_COMMAND_CALL::get_argument(int position) const {
    if (position < 0 || position >= num_arguments()) return nullptr;
    return m_arguments[static_cast<std::size_t>(position)].c_str();
}

bool DCALC_TOOL_COMMAND_CALL::verify_arg(int position, const KTL_HASH_SET_LITE<std::string>& values) {
    const char* arg = get_argument(position);
    if (arg != nullptr && values.exists(arg)) return true;
    std::string list;
    for (const std::string& value : values) list += value + "\n";
    add_error("arg value: %s not valid. must be one of the following...\n %s",
              fio_text_excerpt(arg == nullptr ? "" : arg).c_str(), list.c_str());
    return false;
}

bool DCALC_TOOL_COMMAND_CALL::verify_arg(int position, const std::vector<std::string>& values) {
    const char* arg = get_argument(position);
    if (arg != nullptr && std::find(values.begin(), values.end(), arg) != values.end()) return true;
    std::string list;
    for (const std::string& value : values) list += value + "\n";
    add_error("arg value: %s not valid. must be one of the following...\n %s",
              fio_text_excerpt(arg == nullptr ? "" : arg).c_str(), list.c_str());
    return false;
}

void DCALC_TOOL_COMMAND_CALL::add_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_errors.push_back(format_text(format, args));
    va_end(args);
    m_success = false;
}

void DCALC_TOOL_COMMAND_CALL::add_warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_warnings.push_back(format_text(format, args));
    va_end(args);
}

void DCALC_TOOL_COMMAND_CALL::add_output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    m_outputs.push_back(format_text(format, args));
    va_end(args);
}

void DCALC_TOOL_COMMAND_CALL::add_output(const std::vector<std::string>& lines) {
    m_outputs.insert(m_outputs.end(), lines.begin(), lines.end());
}

void DCALC_TOOL_COMMAND_CALL::add_returned_null(const std::string& why) {
    add_error("\nError: command (%s) returned NULL\n%s", fio_text_excerpt(m_name).c_str(), why.c_str());
}

std::string DCALC_TOOL_COMMAND_CALL::get_errors() const {
    // The name as typed, its control bytes (a CR, an escape) shown.
    std::string text = "command: " + fio_text_excerpt(m_name) + " had " + std::to_string(m_errors.size()) + " errors\n";
    for (std::size_t k = 0; k < m_errors.size(); ++k) {
        text += "Error " + std::to_string(k + 1) + ": " + m_errors[k] + "\n";
    }
    return text;
}

void DCALC_TOOL_COMMAND_CALL::print_output() const {
    for (const std::string& warning : m_warnings) std::printf("[WARNING] %s\n", warning.c_str());
    for (const std::string& output : m_outputs) std::printf("%s\n", output.c_str());
}

bool dcalc_tool_is_command_word(std::string_view word) {
    return !word.empty() && (word[0] == '-' || (word[0] == '&' && word.find('-') != std::string_view::npos));
}

namespace {
// An argument as a word of a command line that reads back as this argument
// (the escapes of the parser, dcalc_tool_command_parser.cpp): as it is when
// it holds no blank, quote or "#" and reads as no command word; else between
// double quotes with "#", the quote and the line ends escaped, behind "#." when
// it is empty or begins as a command word does.
std::string command_line_word(const std::string& arg) {
    const bool command_like = dcalc_tool_is_command_word(arg);
    if (!arg.empty() && !command_like && arg.find_first_of(" \t\r\v\f\n\"#") == std::string::npos) return arg;
    std::string word = arg.empty() || command_like ? "\"#." : "\"";
    for (const char c : arg) {
        if (c == '#' || c == '"') {
            word += '#';
            word += c;
        } else {
            word += c == '\n' ? std::string("#n") : c == '\r' ? std::string("#r") : std::string(1, c);
        }
    }
    return word + '"';
}
}  // namespace

std::string DCALC_TOOL_COMMAND_CALL::command_line() const {
    std::string line = m_object_id + "-" + m_name;
    for (const std::string& arg : m_arguments) line += " " + command_line_word(arg);
    return line;
}

void DCALC_TOOL_COMMAND_CALL::echo_command(std::FILE* stream) const {
    if (!m_success) std::fputc('#', stream);
    std::fprintf(stream, "%s\n", command_line().c_str());
}

void DCALC_TOOL_COMMAND_CALL::echo_command() const {
    if (!m_success) std::fputc('#', stdout);
    std::printf("\t%s-%s", m_object_id.c_str(), m_name.c_str());
    for (const std::string& arg : m_arguments) std::printf(" %s", arg.c_str());
    std::fputc('\n', stdout);
}

bool DCALC_TOOL_COMMAND_CALL::dump_to_file() {
    // Only a call that succeeded writes its output file: a refused or failed
    // one leaves the file as it was.
    if (m_output_file.empty() || !m_success) return false;
    DCALC_OUTPUT_FILE file;
    if (!file.open(m_output_file, m_append ? "ab" : "wb")) {
        add_error("Could not open file %s for output: %s", m_output_file.c_str(), file.failure().c_str());
        return false;
    }
    print(m_outputs, file.get());
    if (file.finish()) return true;
    add_error("Cannot write %s: %s", m_output_file.c_str(), file.failure().c_str());
    return false;
}
