// The parser of the command context: lines, words and command words of the
// tool language into queued command calls (dcalc_tool_command_context.h).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg_internal_error.h"

namespace {
constexpr const char* UNIT = "ddb/dcalc/dcalc_tool_command_parser";

// Words are split at any blank: spaces, tabs (an indented line), and the
// other white space of a text file.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The format message printed for a word that is no command word.
const char* format_message(const char* word) {
    return word[0] == '&'
               ? "invalid command call format. needs to be &<object_name>-<command>"
               : "invalid command call format. should be either -<command> <args> or &<object_name>-<command> <args>";
}
}  // namespace

std::string DCALC_TOOL_COMMAND_CONTEXT::command_word_problem(const char* word) const {
    std::string text = std::string("command word \"") + fio_text_excerpt(word) + "\": " + format_message(word);
    if (word[0] != '&') return text;
    const std::string id(word, std::strcspn(word, "-"));
    text += word[id.size()] == '\0' ? " (it names no command)" : " (an object id holds no \"-\")";
    if (m_tracker != nullptr && m_tracker->get_object(id) == nullptr)
        text += "; no object " + fio_text_excerpt(id) + " exists";
    return text;
}

void DCALC_TOOL_COMMAND_CONTEXT::add_argument(const char* word, DCALC_TOOL_COMMAND_CALL& call) {
    call.add_argument(word);
}

bool DCALC_TOOL_COMMAND_CONTEXT::create_command(const char* word, DCALC_TOOL_COMMAND_CALL& call) {
    if (word[0] == '-') {
        call = DCALC_TOOL_COMMAND_CALL(word + 1);
        return true;
    }
    if (word[0] == '&') {
        std::vector<std::string> parts;
        tokenize(std::string(word), parts, '-');
        if (parts.size() != 2) {
            std::printf("%s\n", format_message(word));
            return false;
        }
        call = DCALC_TOOL_COMMAND_CALL(parts[1].c_str());
        call.m_object_id = parts[0];
        return true;
    }
    std::printf("%s\n", format_message(word));
    return false;
}

bool DCALC_TOOL_COMMAND_CONTEXT::add_command(const char* word) {
    DCALC_TOOL_COMMAND_CALL call;
    if (!create_command(word, call)) return false;
    m_command_calls.push_back(std::move(call));
    m_call_lines.resize(m_command_calls.size() - 1);
    m_call_lines.push_back(m_line);
    return true;
}

bool DCALC_TOOL_COMMAND_CONTEXT::parse_input_string(const char* word) {
    if (word == nullptr) MSG_INTERNAL_ERROR::report("input != NULL", "DCALC", UNIT, __LINE__);
    if (dcalc_tool_is_command_word(word)) {
        m_dropping_arguments = !add_command(word);
        if (m_dropping_arguments) note_failure(m_line, command_word_problem(word));
        return true;
    }
    take_argument(word);
    return true;
}

void DCALC_TOOL_COMMAND_CONTEXT::take_argument(const char* word) {
    if (m_dropping_arguments) {
        std::printf("argument %s dropped: it follows an invalid command word\n", fio_text_excerpt(word).c_str());
        return;
    }
    if (!m_command_calls.empty()) add_argument(word, m_command_calls.back());
}

bool DCALC_TOOL_COMMAND_CONTEXT::parse_input_line(std::string line) {
    // Words are split at blanks outside double quotes; a "#" outside them
    // starts a comment. Between double quotes blanks are kept and "#" is an
    // escape (it never stood there before: such a line lost its closing
    // quote to the comment and was refused), so that every argument the
    // replay log writes reads back as it was (dcalc_tool_command_call.h):
    // "##" is a "#", "#"" a double quote, "#n" a newline, "#r" a carriage
    // return (a line end of the file reader too), and "#." nothing,
    // marking the word as an argument (an empty one, or one that begins as a
    // command word does). Any other "#" between quotes is a "#".
    struct WORD {
        std::string text;
        bool argument = false;
    };
    std::vector<WORD> words;
    WORD word;
    bool quoted = false;
    bool kept = false;  // a quoted word marked by "#." is kept even when empty
    const auto end_word = [&] {
        if (!word.text.empty() || kept) words.push_back(word);
        word = WORD();
        kept = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (!quoted && c == '#') {
            line.erase(i);
            break;
        }
        if (c == '"') {
            end_word();
            quoted = !quoted;
        } else if (quoted && c == '#' && i + 1 < line.size() && std::strchr("#\"nr.", line[i + 1]) != nullptr) {
            const char escaped = line[++i];
            if (escaped == '.') {
                word.argument = word.argument || word.text.empty();
                kept = true;
            } else {
                word.text += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
            }
        } else if (is_blank(c) && !quoted) {
            end_word();
        } else {
            word.text += c;
        }
    }
    if (quoted) {
        std::printf("miss-matched quotes in command");
        note_failure(m_line, "miss-matched quotes in command: " + fio_text_excerpt(line));
        return false;
    }
    end_word();
    for (const WORD& w : words) {
        if (w.argument) {
            take_argument(w.text.c_str());
        } else {
            parse_input_string(w.text.c_str());
        }
    }
    return !words.empty();
}

bool DCALC_TOOL_COMMAND_CONTEXT::parse_script_file(const char* file_name) {
    // A script is queued whole or not at all: a file that cannot be read to
    // its end (missing, a folder, a FIFO, a device, a line past 1 MiB) queues
    // none of its calls and is the read error naming it and the line.
    const std::size_t queued = m_command_calls.size();
    const bool dropping = m_dropping_arguments;
    FIO_TEXT_FILE file(file_name == nullptr ? "" : file_name);
    const auto drop_queued = [&] {
        m_command_calls.erase(m_command_calls.begin() + static_cast<std::ptrdiff_t>(queued), m_command_calls.end());
        m_dropping_arguments = dropping;
    };
    std::string_view line;
    struct LINE_SCOPE {
        std::size_t& line;
        ~LINE_SCOPE() { line = 0; }
    } const line_scope{m_line};
    while (file.read_line(line)) {
        m_line = file.line_number();
        // A UTF-8 byte-order mark (an editor's mark of the encoding) before
        // the first line is no part of its first word.
        if (m_line == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        // A word is handed on as text: a NUL byte would cut it silently.
        if (line.find('\0') != std::string_view::npos) {
            drop_queued();
            dcalc_read_failed(file_name, static_cast<int>(std::min<std::size_t>(file.line_number(), INT_MAX)),
                              "NUL byte in the line");
        }
        // Words before the script's first command word belong to no call:
        // the line fails rather than vanish (a file that is no script, such
        // as a library, would otherwise run as an empty script).
        if (parse_input_line(std::string(line)) && m_command_calls.size() == queued && !m_dropping_arguments) {
            note_failure(m_line, "\"" + fio_text_excerpt(line) +
                                     "\" follows no command word: a command word starts with - or &<object>-");
        }
    }
    if (!file.ok()) {
        drop_queued();
        dcalc_text_file_failed(file);
    }
    return true;
}

bool DCALC_TOOL_COMMAND_CONTEXT::parse_command_line(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) parse_input_string(argv[i]);
    return true;
}

bool DCALC_TOOL_COMMAND_CONTEXT::parse_tcl_command(int argc, const char* const* argv, DCALC_TOOL_COMMAND_CALL& call) {
    if (argc < 2) return true;
    DCALC_TOOL_COMMAND_CALL filled;
    if (!create_command(argv[1], filled)) {
        call.add_error("%s", command_word_problem(argv[1]).c_str());
        return true;
    }
    for (int i = 2; i < argc; ++i) add_argument(argv[i], filled);
    call = std::move(filled);
    return true;
}
