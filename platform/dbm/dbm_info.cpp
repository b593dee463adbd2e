/*
 * Keeps a database's format version in a small name=value text file. Both queries load the file
 * afresh into a map and parse its index, so no state is shared between calls. The consistency
 * check turns that index back into release text through the same table the writer uses, so a fully
 * written file passes it.
 */
#include "platform/dbm/dbm_info.h"

#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_number.h"

namespace {

constexpr int s_current_index = 3;
// The release text of each version index that a release had.
constexpr const char* s_versions[] = {"", "1.0", "2.0", "3.0"};

// False when the file is not a regular file that reads to its end (a folder
// or FIFO is refused at open, a line past 1 MiB stops the read).
bool dbm_read(std::string const& file, std::map<std::string, std::string>& values) {
    FIO_TEXT_FILE in{FIO_PATH(file)};
    if (!in.is_open()) return false;
    auto trim = [](std::string const& s) {
        size_t b = s.find_first_not_of(" \t\r");
        if (b == std::string::npos) return std::string();
        return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
    };
    std::string_view line;
    while (in.read_line(line)) {
        std::string const t = trim(std::string(line));
        if (t.empty() || t[0] == '#') continue;
        // Only the first '=' splits, so "a=b=c" stores "b=c" under "a"; a repeated name keeps its
        // last value.
        size_t const eq = t.find('=');
        if (eq == std::string::npos) continue;
        values[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    // The loop also ends on a read error, and only ok() tells that from the end of the file.
    return in.ok();
}

int dbm_parse_index(std::string const& text) {
    const GEN_NUMBER<int> value = gen_parse_number<int>(text);
    if (!value.ok() || value.m_value <= 0) return -1;
    return value.m_value;
}

}  // namespace

int ver_get_current_version_index_number() { return s_current_index; }

std::string ver_get_version_string(int version_index) {
    // The table has four entries, so 1 to 3 pass; the -1 of a failed parse ends here too.
    if (version_index <= 0 || version_index >= int(std::size(s_versions))) return std::string();
    return s_versions[version_index];
}

bool DBM_INFO::is_version_consistent(std::string const& file, bool, bool) {
    std::map<std::string, std::string> values;
    if (!dbm_read(file, values)) return false;
    int const index = dbm_parse_index(values["version_index"]);
    std::string const release = ver_get_version_string(index);
    // Without the empty test, an unknown index and a missing version would compare equal as two
    // empty strings.
    return !release.empty() && values["version"] == release;
}

int DBM_INFO::get_version_index(std::string const& file) {
    std::map<std::string, std::string> values;
    if (!dbm_read(file, values)) return -1;
    return dbm_parse_index(values["version_index"]);
}

bool DBM_INFO::write_current(std::string const& file) {
    std::ofstream out(file, std::ios::trunc);
    out << "version_index=" << s_current_index << "\nversion=" << ver_get_version_string(s_current_index) << "\n";
    // Flushing first brings buffered write errors into the stream state; a failed open gives false
    // as well.
    return bool(out.flush());
}
