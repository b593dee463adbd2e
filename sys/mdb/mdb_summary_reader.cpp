// The summary-file reader: lines of at most 255 characters split at the
// first colon.
#include "sys/mdb/mdb_summary_reader.h"

#include "platform/fio/fio_open.h"

#include <ext/stdio_filebuf.h>

#include <exception>
#include <string>

namespace {

// Skips white space as `in >> std::ws` does in the classic locale (blank,
// and tab to carriage return), without a sentry and a facet lookup per
// line; false, with eofbit set, at the end of the input. The buffer's own
// calls bypass the stream's state: a failed read (the buffer throws) sets
// badbit, as the stream's members would.
bool skip_white_space(std::istream& in) {
    std::streambuf* const buffer = in.rdbuf();
    try {
        for (;;) {
            int const c = buffer->sgetc();
            if (c == std::char_traits<char>::eof()) {
                in.setstate(std::ios::eofbit);
                return false;
            }
            if (c != ' ' && (c < '\t' || c > '\r')) return true;
            buffer->sbumpc();
        }
    } catch (std::exception const&) {
    }
    in.setstate(std::ios::badbit);
    return false;
}

}  // namespace

void mdb_read_summary(std::istream& in,
                      std::function<void(std::string_view key, std::string_view value)> const& on_line) {
    char buffer[MDB_SUMMARY_LINE_LIMIT + 1];
    while (in.good()) {
        if (!skip_white_space(in)) break;
        // getline takes at most 255 characters; a longer line sets failbit,
        // which ends the reading after this line's first 255 are handled.
        in.getline(buffer, sizeof buffer);
        std::string_view const line(buffer, std::char_traits<char>::length(buffer));
        std::size_t const colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // Summary lines put a blank between the name and the colon: the key
        // drops the last character before the colon.
        std::string_view const key = line.substr(0, colon == 0 ? 0 : colon - 1);
        on_line(key, line.substr(colon + 1));
    }
}

bool mdb_read_summary_file(std::string const& path,
                           std::function<void(std::string_view key, std::string_view value)> const& on_line,
                           std::string* why, std::function<void()> const& on_opened) {
    std::string reason;
    int const fd = fio_open_regular(path.c_str(), &reason);
    if (fd < 0) {
        if (why != nullptr) *why = reason;
        return false;
    }
    // The buffer owns the descriptor and closes it.
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in);
    if (on_opened) on_opened();
    std::istream in(&buffer);
    mdb_read_summary(in, on_line);
    return true;
}
