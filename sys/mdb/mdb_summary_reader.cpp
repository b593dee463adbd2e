// The summary-file reader: lines of at most 255 characters split at the
// first colon.
#include "sys/mdb/mdb_summary_reader.h"

#include <string>

void mdb_read_summary(std::istream& in,
                      std::function<void(std::string_view key, std::string_view value)> const& on_line) {
    char buffer[MDB_SUMMARY_LINE_LIMIT + 1];
    while (in.good()) {
        in >> std::ws;
        if (!in.good()) break;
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
