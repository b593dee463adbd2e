// The read errors of the parasitics library's readers.
#include "ddb/dspf/dspf_read_error.h"

#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"

void dspf_line_failed(const std::string& path, std::size_t line, const std::string& text) {
    msg_read_failed("Cannot read " + path + " at line " + std::to_string(line) + ": " + text);
}

void dspf_open_failed(const std::string& path, const std::string& why) {
    msg_read_failed("Failed to open file: " + path + ": " + why);
}

void dspf_archive_failed(const std::string& path, const std::string& why) {
    msg_read_failed("Failed to load PDB: " + path + ": " + why);
}

void dspf_archive_failed(const std::string& path, const VELMORA_EXCEPTION& e) {
    // The error's text as a user reads it, without its message trailer.
    MSG_E text;
    text.set_text(e.get_error().text());
    dspf_archive_failed(path, text.get_user_text());
}
