// The project file "<project>.kpf" (see acf_project_file.h).
#include "platform/acf/acf_project_file.h"

#include "platform/fio/fio_text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

constexpr std::string_view KPF_VERSION_LINE = "KPF_VERSION=1";
constexpr std::string_view KPF_VERSION_KEY = "KPF_VERSION=";
constexpr std::string_view KPF_REVISION_KEY = "REVISION=";
constexpr std::string_view KPF_ACTIVE_KEY = "ACTIVE_REVISION=";

// substr() clamps to the text's length, so a line shorter than the prefix compares unequal instead
// of reading past its end: "REV" against "REVISION=" is false.
bool kpf_starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string kpf_quote(std::string_view name) { return "'" + fio_text_excerpt(name, 80) + "'"; }

// Why `name` cannot name a revision; empty when it can.
std::string kpf_revision_name_fault(std::string_view name) {
    // The empty name has to go first, because the leading-character test below reads name[0].
    if (name.empty()) return "empty revision name";
    if (name.size() > ACF_REVISION_NAME_MAX_BYTES)
        return "revision name longer than " + std::to_string(ACF_REVISION_NAME_MAX_BYTES) + " bytes";
    // Refusing a leading '.' also refuses "." and "..", while dots further in are fine, as in
    // "v1.2".
    if (name[0] == '.' || name[0] == '-') return "revision name " + kpf_quote(name) + " starts with '" + name[0] + "'";
    for (char const c : name) {
        // Plain range comparisons keep the answer independent of the locale. A '/' or a byte of
        // 0x80 and above matches none of them, so it is refused.
        bool const ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return "revision name " + kpf_quote(name) + " holds a character other than letters, digits, _ - .";
    }
    return std::string();
}

}  // namespace

const char* acf_get_project_file_extension() { return "kpf"; }

bool acf_is_valid_revision_name(std::string_view name) { return kpf_revision_name_fault(name).empty(); }

bool acf_read_project_file(std::string const& path, ACF_PROJECT_FILE& project, std::string& error) {
    // Starts from an empty project, so nothing the caller had in it survives a failed read.
    project = ACF_PROJECT_FILE();
    FIO_TEXT_FILE file(path);
    if (!file.is_open()) {
        error = file.error();
        return false;
    }
    // For faults tied to the line just read: file.where() supplies the position, and the revisions
    // gathered so far are dropped so that the caller never sees half a project.
    auto fail = [&](std::string const& what) {
        error = file.where() + ": " + what;
        project = ACF_PROJECT_FILE();
        return false;
    };
    bool version_seen = false;
    // 0 stands for "no ACTIVE_REVISION line yet"; otherwise it keeps the line for the two errors
    // that point back to it.
    std::size_t active_line = 0;
    // std::less<> lets find() take the string_view of a name directly. The keys are copies, since
    // `line` changes with every read.
    std::map<std::string, std::size_t, std::less<>> listed;  // revision -> its line
    std::string_view line;
    while (file.read_line(line)) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a CRLF line end
        // The '\r' removed above may itself be the control byte found. For "REVISION=top\r" its
        // position is 12, which is no longer below the shortened size of 12, so the line passes; a
        // control byte further left is still refused.
        if (file.control_byte() != FIO_TEXT_FILE::npos && file.control_byte() < line.size())
            return fail("control byte in line: " + fio_text_excerpt(line));
        if (line.empty() || line[0] == '#') continue;
        if (!version_seen) {
            // Only chooses the better message: "KPF_VERSION=2" is an unsupported version, while
            // any other text in this place is reported as a missing version line.
            if (kpf_starts_with(line, KPF_VERSION_KEY) && line != KPF_VERSION_LINE)
                return fail("unsupported project file version " + kpf_quote(line.substr(KPF_VERSION_KEY.size())));
            if (line != KPF_VERSION_LINE)
                return fail("expected \"" + std::string(KPF_VERSION_LINE) + "\", found " + kpf_quote(line));
            // From here on a second version line is no longer accepted: it matches neither key
            // below and fails as unexpected.
            version_seen = true;
            continue;
        }
        if (kpf_starts_with(line, KPF_REVISION_KEY)) {
            std::string_view const name = line.substr(KPF_REVISION_KEY.size());
            if (std::string const fault = kpf_revision_name_fault(name); !fault.empty()) return fail(fault);
            // Tested before the limit, so a repeated name is reported as a duplicate even when the
            // list is already full.
            if (auto const it = listed.find(name); it != listed.end())
                return fail("revision " + kpf_quote(name) + " listed twice (first at line " +
                            std::to_string(it->second) + ")");
            if (project.revisions.size() == ACF_PROJECT_FILE_MAX_REVISIONS)
                return fail("more than " + std::to_string(ACF_PROJECT_FILE_MAX_REVISIONS) + " revisions");
            listed.emplace(std::string(name), file.line_number());
            project.revisions.emplace_back(name);
        } else if (kpf_starts_with(line, KPF_ACTIVE_KEY)) {
            std::string_view const name = line.substr(KPF_ACTIVE_KEY.size());
            if (active_line != 0)
                return fail("active revision given twice (first at line " + std::to_string(active_line) + ")");
            if (std::string const fault = kpf_revision_name_fault(name); !fault.empty()) return fail(fault);
            active_line = file.line_number();
            // Whether this name is listed is left until the whole file is read, so the
            // ACTIVE_REVISION line may stand before the REVISION line it refers to.
            project.active = name;
        } else {
            return fail("expected REVISION= or ACTIVE_REVISION=, found " + kpf_quote(line));
        }
    }
    // read_line() gives false both at the end of the file and on a read failure; ok() tells them
    // apart. Without this test a file cut short by an error could pass as complete.
    if (!file.ok()) {
        error = file.error();
        project = ACF_PROJECT_FILE();
        return false;
    }
    // The remaining faults belong to the file as a whole, so they are reported at the last line
    // reached.
    std::string const end = path + ":" + std::to_string(file.line_number()) + ": ";
    if (!version_seen) {
        error = end + "no \"" + std::string(KPF_VERSION_LINE) + "\" line";
        project = ACF_PROJECT_FILE();
        return false;
    }
    if (project.revisions.empty()) {
        error = end + "no REVISION line";
        project = ACF_PROJECT_FILE();
        return false;
    }
    if (active_line == 0) {
        project.active = project.revisions.front();
    } else if (listed.find(project.active) == listed.end()) {
        error = path + ":" + std::to_string(active_line) + ": active revision " + kpf_quote(project.active) +
                " is not listed";
        project = ACF_PROJECT_FILE();
        return false;
    }
    return true;
}

// Checks the project and builds the complete text in memory first; the disk is touched only by the
// final call, so a refused project leaves no trace there.
bool acf_write_project_file(std::string const& path, ACF_PROJECT_FILE const& project, std::string& error) {
    if (project.revisions.empty() || project.revisions.size() > ACF_PROJECT_FILE_MAX_REVISIONS) {
        error = path + ": a project lists 1 to " + std::to_string(ACF_PROJECT_FILE_MAX_REVISIONS) + " revisions";
        return false;
    }
    std::string text = "# Revisions of the project, in project order, and the active one.\n";
    text += KPF_VERSION_LINE;
    text += '\n';
    bool active_listed = false;
    // The keys are views into project.revisions, which does not change while the map lives.
    std::map<std::string_view, bool> seen;
    for (std::string const& revision : project.revisions) {
        if (std::string const fault = kpf_revision_name_fault(revision); !fault.empty()) {
            error = path + ": " + fault;
            return false;
        }
        if (!seen.emplace(revision, true).second) {
            error = path + ": revision " + kpf_quote(revision) + " listed twice";
            return false;
        }
        active_listed = active_listed || revision == project.active;
        text += std::string(KPF_REVISION_KEY) + revision + '\n';
    }
    // An empty active name is allowed and writes no line; acf_read_project_file() then makes the
    // first revision active.
    if (!project.active.empty()) {
        if (!active_listed) {
            error = path + ": active revision " + kpf_quote(project.active) + " is not listed";
            return false;
        }
        text += std::string(KPF_ACTIVE_KEY) + project.active + '\n';
    }
    return acf_replace_file(path, text, error);
}

bool acf_replace_file(std::string const& path, std::string const& text, std::string& error) {
    std::string const tmp = path + ".tmp";
    std::error_code ec;
    {
        // Truncation discards a temporary file left from an earlier run, and binary mode writes
        // the line feeds unchanged.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write '" + tmp + "': " + std::strerror(errno);
            return false;
        }
        out << text;
        // The stream stays failed after a bad write, so this one test covers both the insertion
        // and the flush. It must come before the rename, or an incomplete file could take the
        // place of the good one.
        if (!out.flush()) {
            error = "cannot write '" + tmp + "'";
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is taken before the cleanup, because remove() overwrites `ec`.
        error = "cannot replace '" + path + "': " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
