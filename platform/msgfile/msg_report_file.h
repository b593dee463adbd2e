// Message files (".kmsg"): the messages of an earlier run, stored so that a
// later run can count them or show them again, and their reader.
//
// Model
// -----
// A message file is a UTF-8 (or plain byte) text file of lines ending in "\n"
// (a "\r" before it is dropped):
//
//     KMSG 1
//     # lines that begin with '#', and empty lines, are ignored
//     <post type>\t<message id>\t<help identifier>\t<text>
//     ...
//
// - The first line is the format line "KMSG 1"; a file without it is of
//   another format.
// - Every other line is one message, four fields separated by one tab each:
//   the post type (a decimal MSG_POST_TYPE: 0 error, 1 info, 2 warning,
//   4 extra info, 5 critical warning), the numeric message id (decimal,
//   32-bit), the help identifier (the name by which the message is looked
//   up, for example "IKEXE_START_BANNER_PRODUCT": letters, digits and
//   underscores, at least one), and the message text as a user reads it. In
//   the text a backslash escapes: "\\" a backslash, "\t" a tab, "\n" a line
//   break; no other escape is defined.
// - Messages keep the order of their lines.
//
// A file that breaks any of these rules (a missing format line, a field
// missing or too many, a post type outside the five, a number that does not
// fit, an empty or malformed help identifier, an unknown escape) is not read
// at all: read_messages answers false and get_error_text says which line is
// wrong. Reading never crashes on a bad file.
//
//     MSG_REPORT_FILE reader("");
//     reader.set_file_name(path);
//     if (!reader.read_messages()) report(reader.get_error_text());
//     for (MSG_REPORT_FILE_MESSAGE const& m : reader.get_messages()) {
//         if (m.get_post_type() == MSG_POST_TYPE_WARNING) m.post();   // shown again
//     }
//
// Re-posting a stored message posts a message of its kind with its id and
// the text "<text>/<help identifier>", as if it had just been issued.
//
// A reader and its messages belong to one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The message service's post types, as message files store them.
enum MSG_POST_TYPE : int {
    MSG_POST_TYPE_ERROR = 0,
    MSG_POST_TYPE_INFO = 1,
    MSG_POST_TYPE_WARNING = 2,
    MSG_POST_TYPE_EXTRA_INFO = 4,
    MSG_POST_TYPE_CRITICAL_WARNING = 5,
};

// Whether `value` is one of the five post types.
bool msg_is_legal_post_type(int value);

// One stored message.
class MSG_REPORT_FILE_MESSAGE {
  public:
    MSG_REPORT_FILE_MESSAGE(MSG_POST_TYPE post_type, std::uint32_t id, std::string help_id, std::string text);

    MSG_POST_TYPE get_post_type() const { return m_post_type; }
    std::uint32_t get_id() const { return m_id; }
    std::string const& get_help_id() const { return m_help_id; }
    std::string const& get_text() const { return m_text; }

    // Posts the message again to the message service; answers what the
    // message's post answers (1 posted).
    int post() const;

  private:
    MSG_POST_TYPE m_post_type;
    std::uint32_t m_id;
    std::string m_help_id;
    std::string m_text;
};

class MSG_REPORT_FILE {
  public:
    using POST_FN = std::function<void(MSG_REPORT_FILE_MESSAGE const&)>;

    // `name` names the reader in diagnostics; it may be empty.
    explicit MSG_REPORT_FILE(std::string name);

    void set_file_name(std::string path) { m_file_name = std::move(path); }
    std::string const& get_file_name() const { return m_file_name; }

    // Reads every message of the file, replacing what an earlier read held.
    // With a post functor, calls it on each message in file order after the
    // whole file has been read and found good. False when the file cannot be
    // opened or is not a well-formed message file; no messages are kept then.
    bool read_messages(POST_FN const& post_functor = nullptr);

    std::vector<MSG_REPORT_FILE_MESSAGE> const& get_messages() const { return m_messages; }
    // Why the last read failed; empty after a good read.
    std::string const& get_error_text() const { return m_error_text; }

  private:
    std::string m_name;
    std::string m_file_name;
    std::vector<MSG_REPORT_FILE_MESSAGE> m_messages;
    std::string m_error_text;
};
