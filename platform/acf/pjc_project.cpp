// The description store of the project's revisions (see pjc_project.h).
#include "platform/acf/pjc_project.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg.h"

#include <filesystem>
#include <string_view>

namespace {

constexpr std::string_view PJC_DESCRIPTION_VERSION_LINE = "REVISION_DESCRIPTION=1";
constexpr const char* PJC_DESCRIPTION_EXTENSION = ".rdesc";

void pjc_post_error(std::string const& text) {
    auto* msg = new MSG_E;
    msg->set_text(text + "/EPJC_DESCRIPTION_STORE");
    msg_post(msg, nullptr);
}

// The byte is taken as unsigned so that values from 0x80 up, such as the bytes of UTF-8 text, do
// not turn negative and count as control bytes.
bool pjc_is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Lower-case digits give -1 on purpose of the format: "\x1F" is an escape, "\x1f" is an error.
int pjc_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Unescapes one stored line (without its '|'); false on a bad escape or a raw control byte.
bool pjc_unescape(std::string_view stored, std::string& text, std::string& what) {
    text.clear();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char const c = stored[i];
        if (pjc_is_control(static_cast<unsigned char>(c))) {
            what = "raw control byte in a description line";
            return false;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i + 1 < stored.size() && stored[i + 1] == '\\') {
            text += '\\';
            ++i;
            continue;
        }
        // All four characters must be present: "\x09" at i = 0 needs size 4, while "\x0" at the
        // end of a line falls through to the bad escape.
        if (i + 3 < stored.size() && stored[i + 1] == 'x') {
            int const high = pjc_hex_digit(stored[i + 2]);
            int const low = pjc_hex_digit(stored[i + 3]);
            // For "\x09" this is 0 * 16 + 9, a tab. With a bad digit the value means nothing, and
            // the digit tests below reject it.
            auto const byte = static_cast<unsigned char>(high * 16 + low);
            // A line break is never escaped: the writer starts a new line for it.
            if (high >= 0 && low >= 0 && pjc_is_control(byte) && byte != '\n') {
                text += static_cast<char>(byte);
                // Skips 'x' and the two digits; the loop's own step moves past the backslash's
                // place.
                i += 3;
                continue;
            }
        }
        // Reached by a lone backslash, an unknown letter, and also by "\x41", since a printable
        // character must be stored as itself. Each line thus has just one stored spelling, the one
        // pjc_format_description() writes.
        what = "bad escape in a description line";
        return false;
    }
    return true;
}

}  // namespace

bool pjc_parse_description(std::string const& where, std::string_view text, std::list<std::string>& lines,
                           std::string& error) {
    lines.clear();
    std::size_t number = 0;
    std::size_t start = 0;
    // Captures `number` by reference, so the error names the line being read at the time of the
    // call.
    auto fail = [&](std::string const& what) {
        error = where + ":" + std::to_string(number) + ": " + what;
        lines.clear();
        return false;
    };
    while (start < text.size()) {
        std::size_t const end = text.find('\n', start);
        std::string_view const line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A final line feed leaves start at text.size() and ends the loop, so it does not count as
        // one more, empty line. A last line without a line feed is accepted too.
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        if (number == 1) {
            if (line != PJC_DESCRIPTION_VERSION_LINE)
                return fail("no \"" + std::string(PJC_DESCRIPTION_VERSION_LINE) + "\" line");
            continue;
        }
        // An empty description line is stored as "|"; a truly empty line is an error.
        if (line.empty() || line[0] != '|') return fail("a description line does not start with '|'");
        std::string unescaped;
        std::string what;
        if (!pjc_unescape(line.substr(1), unescaped, what)) return fail(what);
        lines.push_back(std::move(unescaped));
    }
    // Only an empty text gets here with number 0, because the loop never ran to check the version
    // line.
    if (number == 0) return fail("no \"" + std::string(PJC_DESCRIPTION_VERSION_LINE) + "\" line");
    return true;
}

// Writes what pjc_parse_description() reads. The texts come back line by line rather than in their
// old grouping: {"one\ntwo"} becomes "|one" and "|two" and is read as two entries. An empty list
// gives the version line alone.
std::string pjc_format_description(std::list<std::string> const& lines) {
    static char const hex[] = "0123456789ABCDEF";
    std::string out(PJC_DESCRIPTION_VERSION_LINE);
    out += '\n';
    for (std::string const& text : lines) {
        out += '|';
        for (char const c : text) {
            auto const byte = static_cast<unsigned char>(c);
            if (c == '\n') {
                out += "\n|";
            } else if (c == '\\') {
                out += "\\\\";
            } else if (pjc_is_control(byte)) {
                out += "\\x";
                // The high half of the byte, then the low one: 0x7f gives '7' and 'F'.
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                out += c;
            }
        }
        out += '\n';
    }
    return out;
}

std::string PJC_PROJECT::get_description_path(std::string const& revision, std::string const& project_dir) {
    // The name becomes part of a path, so it is checked before any joining; "../x" gives no path
    // at all.
    if (!acf_is_valid_revision_name(revision)) return std::string();
    return (std::filesystem::path(project_dir) / (revision + PJC_DESCRIPTION_EXTENSION)).string();
}

bool PJC_PROJECT::get_description(std::string const& revision, std::string const& project_dir,
                                  std::list<std::string>& lines) {
    lines.clear();
    std::string const path = get_description_path(revision, project_dir);
    // An invalid name fails here without a posted message, with `lines` already emptied.
    if (path.empty()) return false;
    std::error_code ec;
    // symlink_status() does not follow links, so a dangling link counts as present and goes on to
    // the open below instead of passing for an empty description.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return true;
    FIO_TEXT_FILE file(path, PJC_DESCRIPTION_MAX_BYTES);
    if (!file.is_open()) {
        pjc_post_error(file.error());
        return false;
    }
    std::string text;
    std::string_view line;
    while (file.read_line(line)) {
        // Using >= leaves room for the line feed appended below, so `text` never grows beyond the
        // limit.
        if (text.size() + line.size() >= PJC_DESCRIPTION_MAX_BYTES) {
            pjc_post_error(file.where() + ": description store larger than " +
                           std::to_string(PJC_DESCRIPTION_MAX_BYTES) + " bytes");
            return false;
        }
        // Lines are joined again one for one, which keeps the parser's line numbers equal to those
        // of the file. A '\r' is not removed here, so a store with CRLF line ends fails at its
        // version line.
        text.append(line);
        text += '\n';
    }
    if (!file.ok()) {
        pjc_post_error(file.error());
        return false;
    }
    std::string error;
    if (!pjc_parse_description(path, text, lines, error)) {
        pjc_post_error(error);
        return false;
    }
    return true;
}

bool PJC_PROJECT::set_description(std::string const& revision, std::string const& project_dir,
                                  std::list<std::string> const& lines) {
    std::string const path = get_description_path(revision, project_dir);
    if (path.empty()) {
        pjc_post_error("cannot store the description of revision '" + fio_text_excerpt(revision, 80) + "'");
        return false;
    }
    std::string error;
    if (!acf_replace_file(path, pjc_format_description(lines), error)) {
        pjc_post_error(error);
        return false;
    }
    return true;
}

namespace {

std::vector<std::string>& pjc_calls() {
    static std::vector<std::string> s_calls;
    return s_calls;
}

}  // namespace

bool PJC_PROJECT::copy_sdc_file(std::string const& revision, std::string const& based_on) {
    // Recorded before any check, so refused and failed calls appear in the list as well.
    pjc_calls().push_back("copy_sdc_file " + revision + " " + based_on);
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr || !acf->is_project_open() || revision.empty() || based_on.empty()) return false;
    std::filesystem::path const dir(acf->get_project_path());
    std::error_code ec;
    std::filesystem::path const from = dir / (based_on + ".sdc");
    if (!std::filesystem::is_regular_file(from, ec)) return false;
    return std::filesystem::copy_file(from, dir / (revision + ".sdc"),
                                      std::filesystem::copy_options::overwrite_existing, ec) &&
           !ec;
}

bool pjc_accept_assignment_tambrin10_accessor(ACF_ASSIGNMENT const&) { return true; }
bool pjc_accept_assignment_corvessa10_accessor(ACF_ASSIGNMENT const&) { return true; }

void pjc_check_for_simplified_pr_impl_rev_accessor(ACF_REVISION_MANAGER*, std::vector<ACF_MGR_INPUT_PARAMETERS*>&,
                                                   std::string const& based_on) {
    pjc_calls().push_back("check_simplified_pr_impl " + based_on);
}

// Returns the live list, not a copy: later calls show up in it and clearing empties it.
std::vector<std::string> const& pjc_recorded_calls() { return pjc_calls(); }
void pjc_clear_recorded_calls() { pjc_calls().clear(); }

// ---------------------------------------------------------------- the current project
namespace {

struct PJC_CURRENT_PROJECT {
    // A flag of its own, so that a project set with an empty name still counts as set.
    bool m_set = false;
    std::string m_name;
    std::string m_revision;
};

PJC_CURRENT_PROJECT& pjc_current_project() {
    // Never deleted, so it remains usable by code that runs while the program's statics are
    // destroyed.
    static auto* s_current = new PJC_CURRENT_PROJECT;
    return *s_current;
}

}  // namespace

MEM_MRC_HANDLE_TO<PJC_REVISION> PJC_PROJECT::get_active_revision() const {
    if (m_active_revision.empty()) return MEM_MRC_HANDLE_TO<PJC_REVISION>();
    return MEM_MRC_HANDLE_TO<PJC_REVISION>(new PJC_REVISION(m_active_revision));
}

// A project that was set wins over the one the manager has open. The result is a new object
// holding copies of the names, so a handle kept by a caller does not follow later changes.
MEM_MRC_HANDLE_TO<PJC_PROJECT> PJC_PROJECT::get_current_project() {
    PJC_CURRENT_PROJECT const& current = pjc_current_project();
    if (current.m_set) return MEM_MRC_HANDLE_TO<PJC_PROJECT>(new PJC_PROJECT(current.m_name, current.m_revision));
    ACF_REVISION_MANAGER const* acf = ACF_MANAGER::get_acf_manager();
    if (acf != nullptr && acf->is_project_open())
        return MEM_MRC_HANDLE_TO<PJC_PROJECT>(new PJC_PROJECT(acf->get_project_name(), acf->get_revision_name()));
    return MEM_MRC_HANDLE_TO<PJC_PROJECT>();
}

void PJC_PROJECT::set_current_project(std::string name, std::string revision) {
    PJC_CURRENT_PROJECT& current = pjc_current_project();
    current.m_set = true;
    current.m_name = std::move(name);
    current.m_revision = std::move(revision);
}

// Resetting m_set hands the choice back to the project manager.
void PJC_PROJECT::clear_current_project() { pjc_current_project() = PJC_CURRENT_PROJECT(); }
