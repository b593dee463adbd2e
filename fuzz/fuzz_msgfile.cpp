// The message-file reader (".kmsg"). A file it reads gives messages of the
// five post types with well-formed help identifiers; a file it refuses names
// the file and the line in its error text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_harness.h"
#include "platform/msgfile/msg_report_file.h"

namespace {

bool is_help_id(const std::string& id) {
    if (id.empty()) return false;
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string path = (FUZZ::scratch_dir() / "run.kmsg").string();
    FUZZ::write_file(path, data, size);
    MSG_REPORT_FILE reader("");
    reader.set_file_name(path);
    if (!reader.read_messages()) {
        if (reader.get_error_text().find(path) == std::string::npos) {
            FUZZ::fault("a refused message file's error does not name it: " + reader.get_error_text());
        }
        if (!reader.get_messages().empty()) FUZZ::fault("a refused message file kept messages");
        return 0;
    }
    for (const MSG_REPORT_FILE_MESSAGE& m : reader.get_messages()) {
        if (!msg_is_legal_post_type(m.get_post_type())) FUZZ::fault("a message of no post type was read");
        if (!is_help_id(m.get_help_id())) FUZZ::fault("a malformed help identifier was read: " + m.get_help_id());
        m.post();
    }
    return 0;
}
