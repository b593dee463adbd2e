/*
 * Holds the assignments of one open revision in memory, reads them from and writes them to its
 * settings file, and keeps the project file's list of revisions in step. open_project fills
 * m_assignments through read_file; lookups, collections and removals then walk that vector, and
 * store() or the by-category writer sends it back through write_settings. A removed assignment
 * stays in the vector with is_present() false, so the walks test presence first. Other revisions
 * are loaded into managers of their own, kept in m_sides and counted while callers hold them.
 * Edits stay in memory until a write is asked for, and the read and write locks are for callers to
 * take: the methods here do not take them.
 */
#include "platform/acf/acf_manager.h"

#include "platform/acf/acf_project_file.h"
#include "platform/gen/gen_number.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;

// Text of blanks only gives "". Since '\r' counts as a blank, a line "A=1\r" from a file with CR
// LF endings reads as "A=1".
std::string acf_trim(std::string const& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The suffix is part of the message text, so every error posted from this code carries the same
// tag after its own words.
void acf_post_error(std::string const& text) {
    auto* msg = new MSG_E;
    msg->set_text(text + "/EACF_PROJECT_OPEN");
    msg_post(msg, nullptr);
}

std::atomic<bool> s_unavailable{false};

// The bytes are taken as unsigned: with a signed char, each byte of a UTF-8 letter (0x80 and up)
// would be negative, fall below 0x20 and be taken for a control byte.
bool acf_has_control_byte(std::string const& text) {
    for (unsigned char const c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// The identity of an assignment: a later one of the same identity replaces it.
bool acf_same_assignment(ACF_ASSIGNMENT const& a, ACF_ASSIGNMENT const& b) {
    // Value and comment are left out on purpose of the comparison: two assignments that differ
    // only there are the same one, and the later value wins. A field added here has to be added to
    // acf_identity too, or reading a file and setting a value would disagree about duplicates.
    return a.get_variable_string() == b.get_variable_string() && a.is_global() == b.is_global() &&
           a.get_entity_name() == b.get_entity_name() && a.get_section_identifier() == b.get_section_identifier() &&
           a.get_source() == b.get_source() && a.get_target() == b.get_target();
}

// The identity of acf_same_assignment as one text.
std::string acf_identity(ACF_ASSIGNMENT const& a) {
    // Each part carries its length, so texts cannot run into each other. Entity "a" with no
    // section gives "1:a" then "0:", while section "a" with no entity gives "0:" then "1:a";
    // joined without lengths or separators, both would be "a". The last letter parts global from
    // instance.
    std::string key = a.get_variable_string();
    for (std::string const* part :
         {&a.get_entity_name(), &a.get_section_identifier(), &a.get_source(), &a.get_target()}) {
        key.push_back('\0');
        key += std::to_string(part->size());
        key.push_back(':');
        key += *part;
    }
    key.push_back(a.is_global() ? 'g' : 'i');
    return key;
}

// An empty field, or variable 0, matches anything, so a blank record matches every assignment. A
// record therefore cannot ask for "no entity" here; get_value compares the fields exactly for that
// reason.
bool acf_matches(ACF_ASSIGNMENT const& a, ACF_MGR_INPUT_PARAMETERS const& input) {
    if (input.get_variable_type() != ACF_VARIABLE_TYPE_ENUM(0) && a.get_type() != input.get_variable_type())
        return false;
    if (!input.get_entity_name().empty() && a.get_entity_name() != input.get_entity_name()) return false;
    if (!input.get_section_identifier().empty() && a.get_section_identifier() != input.get_section_identifier())
        return false;
    if (!input.get_from().empty() && a.get_source() != input.get_from()) return false;
    if (!input.get_to().empty() && a.get_target() != input.get_to()) return false;
    return true;
}

}  // namespace

const char* acf_get_settings_file_extension() { return "ksf"; }

ACF_REVISION_MANAGER::ACF_REVISION_MANAGER() = default;
ACF_REVISION_MANAGER::~ACF_REVISION_MANAGER() = default;

std::string ACF_REVISION_MANAGER::get_settings_file_path() const {
    if (!m_open) return std::string();
    return (fs::path(m_dir) / (m_revision + "." + acf_get_settings_file_extension())).string();
}

std::string ACF_REVISION_MANAGER::get_project_full_path() const {
    if (!m_open) return std::string();
    return (fs::path(m_dir) / (m_project + "." + acf_get_project_file_extension())).string();
}

// Adds the file's assignments to the given vector. MISSING posts nothing and leaves the report to
// the caller; FAILED has posted its error and may leave the lines read so far in the vector.
// Callers therefore read into a vector or manager they can throw away, and take it over only when
// the result suits them.
ACF_REVISION_MANAGER::READ ACF_REVISION_MANAGER::read_file(std::string const& path, ASSIGNMENTS& assignments,
                                                           bool report_skipped) {
    FIO_TEXT_FILE file(path);
    if (!file.is_open()) {
        if (file.state() == FIO_TEXT_FILE::STATE::MISSING) return READ::MISSING;
        acf_post_error(file.error());
        return READ::FAILED;
    }
    // Maps an identity to its index in the vector, starting with what the caller passed in, so
    // those entries are replaced by lines of the file as well.
    std::unordered_map<std::string, size_t> positions;
    for (size_t i = 0; i < assignments.size(); ++i) positions.emplace(acf_identity(*assignments[i]), i);
    std::string_view line;
    while (file.read_line(line)) {
        std::string const t = acf_trim(std::string(line));
        if (t.empty() || t[0] == '#') continue;
        ACF_ASSIGNMENT* parsed = nullptr;
        std::string error;
        // A line with a control byte is not parsed at all. parsed stays null, and the branch below
        // decides: an "@" line fails the read, a plain line is skipped.
        bool const control = file.control_byte() != FIO_TEXT_FILE::npos;
        if (!control && !acf_parse_settings_line(t, parsed, error)) {
            acf_post_error(file.where() + ": " + error);
            return READ::FAILED;
        }
        if (parsed == nullptr) {
            if (t[0] == '@') {
                acf_post_error(file.where() + ": control byte in an assignment line");
                return READ::FAILED;
            }
            // The file is read again for each update: a line is reported once
            // while the project stays open, unless it changes.
            if (report_skipped &&
                m_reported_lines.emplace(file.line_number(), std::hash<std::string_view>{}(line)).second)
                std::fprintf(stderr, "%s:%zu: not a variable=value line, skipped\n", path.c_str(), file.line_number());
            continue;
        }
        // Ownership is taken at once, so the new assignment is freed if a later step throws. The
        // owner set next is the manager that reads, which callers change when the assignment ends
        // up elsewhere.
        std::unique_ptr<ACF_ASSIGNMENT> assignment(parsed);
        assignment->m_owner = this;
        // A later line of the same assignment replaces the earlier one, found
        // by its identity rather than by a walk over every earlier line.
        auto const [at, fresh] = positions.emplace(acf_identity(*assignment), assignments.size());
        // emplace keeps the index already stored when the identity is known, so the replacement
        // takes the earlier line's place. Lines A=1, B=2, A=3 leave A=3, B=2 in that order. For a
        // new identity the index stored is the size before push_back, which is where the element
        // lands.
        if (fresh)
            assignments.push_back(std::move(assignment));
        else
            assignments[at->second] = std::move(assignment);
    }
    // The loop ends when read_line gives no more lines, whatever the cause. Asking afterwards
    // keeps a read that broke off midway from passing as a complete, shorter file.
    if (!file.ok()) {
        acf_post_error(file.error());
        return READ::FAILED;
    }
    return READ::OK;
}

// Without a project file this succeeds with a list that holds just m_revision, which may still be
// "" here; open_project puts that right. With one, the file's list is taken over, and its active
// revision is used only when the caller named none.
bool ACF_REVISION_MANAGER::read_project_file() {
    std::string const path = get_project_full_path();
    m_revisions.assign(1, m_revision);
    m_has_project_file = false;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return true;  // a dangling link is read, and refused
    ACF_PROJECT_FILE project;
    std::string error;
    if (!acf_read_project_file(path, project, error)) {
        acf_post_error("Can't open project " + m_project + " -- " + error);
        return false;
    }
    m_revisions = std::move(project.revisions);
    m_has_project_file = true;
    if (m_revision.empty()) m_revision = project.active;
    return true;
}

// Writes the members as they stand, with m_revision as the active one. Callers change the members
// first and put them back when this returns false, so memory and file keep agreeing.
bool ACF_REVISION_MANAGER::write_project_file() {
    ACF_PROJECT_FILE project;
    project.revisions = m_revisions;
    project.active = m_revision;
    std::string error;
    if (!acf_write_project_file(get_project_full_path(), project, error)) {
        acf_post_error(error);
        return false;
    }
    m_has_project_file = true;
    return true;
}

// Opens in a fixed order: directory check, project file, choice of revision, check against the
// list, settings file. Each failure after m_open is set goes through close_project, so a false
// result leaves no project half open. The unnamed flags have no effect.
bool ACF_REVISION_MANAGER::open_project(std::string const& project_dir, std::string const& project_name,
                                        std::string const& revision, bool, bool, bool, bool, bool, bool) {
    close_project();
    std::string const dir = project_dir.empty() ? std::string(".") : project_dir;
    std::error_code ec;
    // Serves the error text and the bypass only. Further down m_revision starts as the caller gave
    // it, since an empty name lets the project file choose the active revision.
    std::string const rev = revision.empty() ? project_name : revision;
    if (project_name.empty() || !fs::is_directory(dir, ec)) {
        // As with a missing settings file, the bypass opens the project empty.
        if (!m_bypass) {
            acf_post_error("Can't open project " + project_name + " -- settings file " +
                           (fs::path(dir) / (rev + "." + acf_get_settings_file_extension())).string() +
                           " cannot be read");
            return false;
        }
        m_open = true;
        m_dir = dir;
        m_project = project_name;
        m_revision = rev;
        m_revisions.assign(1, rev);
        return true;
    }
    // The project file names the revisions and the active one; it is never
    // bypassed, so that a later write does not replace a damaged one.
    m_open = true;
    m_dir = dir;
    m_project = project_name;
    m_revision = revision;
    // m_open, m_dir and m_project must be set before this call: the path is built from them and is
    // "" while m_open is false.
    if (!read_project_file()) {
        close_project();
        return false;
    }
    // Neither the caller nor a project file named a revision, so it takes the project's name.
    // Opening "demo" this way leaves the list {""} from read_project_file, and the next line makes
    // it {"demo"}.
    if (m_revision.empty()) m_revision = project_name;
    if (!m_has_project_file) m_revisions.assign(1, m_revision);
    if (std::find(m_revisions.begin(), m_revisions.end(), m_revision) == m_revisions.end()) {
        acf_post_error("Can't open project " + project_name + " -- revision " + m_revision + " is not listed in " +
                       get_project_full_path());
        close_project();
        return false;
    }
    std::string const file = get_settings_file_path();
    ASSIGNMENTS assignments;
    READ const read = read_file(file, assignments, true);
    // The bypass opens a project whose settings file is missing; a file that
    // exists and cannot be read is never bypassed, so that a later store() does
    // not replace it with an empty one.
    if (read != READ::OK && (!m_bypass || read == READ::FAILED)) {
        acf_post_error("Can't open project " + project_name + " -- settings file " + file + " cannot be read");
        close_project();
        return false;
    }
    m_assignments = std::move(assignments);
    return true;
}

// Frees the assignments, so pointers from earlier collections end here. m_bypass is left as it is,
// because open_project calls this first and reads it afterwards.
void ACF_REVISION_MANAGER::close_project() {
    m_open = false;
    m_opened_by_caller = false;
    m_has_project_file = false;
    m_dir.clear();
    m_project.clear();
    m_revision.clear();
    m_revisions.clear();
    m_assignments.clear();
    m_category_filter.clear();
    m_reported_lines.clear();
    // A side manager that a caller still retains outlives the project and is erased by its last
    // release_side_manager; the others go now. erase returns the next element, which keeps the
    // walk valid.
    for (auto it = m_sides.begin(); it != m_sides.end();)
        it = it->second.retained > 0 ? std::next(it) : m_sides.erase(it);
}

// Returns 0 when the side is loaded, now or earlier; 1 when no project is open, the revision is
// the active one or it is not listed; 2 when its settings file is missing or cannot be read.
int ACF_REVISION_MANAGER::load_side_revision_if_needed(std::string const& revision) {
    if (!m_open || revision == m_revision ||
        std::find(m_revisions.begin(), m_revisions.end(), revision) == m_revisions.end())
        return 1;
    if (m_sides.count(revision) != 0) return 0;
    auto side = std::make_unique<ACF_REVISION_MANAGER>();
    // Skipped lines are not reported for a side; a file that cannot be read posts its error.
    std::error_code ec;
    std::string const path = (fs::path(m_dir) / (revision + "." + acf_get_settings_file_extension())).string();
    if (!fs::exists(fs::symlink_status(path, ec))) return 2;
    side->m_open = true;
    side->m_dir = m_dir;
    side->m_project = m_project;
    side->m_revision = revision;
    side->m_revisions = m_revisions;
    side->m_has_project_file = m_has_project_file;
    if (side->read_file(path, side->m_assignments, false) != READ::OK) return 2;
    // The side enters the map only after a full read, so a failed load leaves no entry and a later
    // call tries again.
    m_sides[revision].manager = std::move(side);
    return 0;
}

// Hands out a side that load_side_revision_if_needed has loaded before; it loads nothing itself.
// Each success adds one to the count and needs one release_side_manager. On failure side is null.
int ACF_REVISION_MANAGER::retain_side_manager(std::string const& revision, ACF_REVISION_MANAGER*& side) {
    side = nullptr;
    if (!m_refuse_retain.empty() && revision == m_refuse_retain) return 1;
    auto const it = m_sides.find(revision);
    if (it == m_sides.end()) return 1;
    ++it->second.retained;
    side = it->second.manager.get();
    return 0;
}

// Finds the entry by its pointer and ignores one it does not know. While the project is open a
// side with count 0 stays loaded for the next caller; once the project is closed, the last release
// destroys it. The return right after erase matters, as the iterator is no longer valid.
void ACF_REVISION_MANAGER::release_side_manager(ACF_REVISION_MANAGER* side) {
    for (auto it = m_sides.begin(); it != m_sides.end(); ++it)
        if (it->second.manager.get() == side) {
            if (it->second.retained > 0) --it->second.retained;
            if (it->second.retained == 0 && !m_open) m_sides.erase(it);
            return;
        }
}

// The text is tested before it is converted, so an absent or unknown FAMILY value gives
// DEV_FAMILY_INVALID.
DEV_FAMILY_ENUM ACF_REVISION_MANAGER::get_project_family_enum() const {
    ACF_ASSIGNMENT const* family = find_global(acf_get_variable_name(ACF_VARIABLE_FAMILY));
    if (family == nullptr || !dstr_exists_dev_family_enum_by_string(family->get_value())) return DEV_FAMILY_INVALID;
    return dstr_get_dev_family_enum_by_string(family->get_value());
}

std::vector<std::string> ACF_REVISION_MANAGER::get_list_of_revisions_for_project() const {
    return m_open ? m_revisions : std::vector<std::string>();
}

std::string ACF_REVISION_MANAGER::get_file_category_info(int category, int info_kind) const {
    return acf_file_category_text(category, info_kind);
}

// Reads the new revision's settings before anything changes, then writes the project file, and
// swaps the assignments last; a failure at either step leaves the old revision active. A missing
// settings file is accepted and gives an empty revision. The old assignments are dropped without
// being stored, and pointers to them end.
bool ACF_REVISION_MANAGER::set_active_revision_name(std::string const& revision, bool, bool) {
    if (!m_open || std::find(m_revisions.begin(), m_revisions.end(), revision) == m_revisions.end()) return false;
    std::string const path = (fs::path(m_dir) / (revision + "." + acf_get_settings_file_extension())).string();
    ASSIGNMENTS assignments;
    if (read_file(path, assignments, false) == READ::FAILED) return false;
    std::string const left = m_revision;
    m_revision = revision;
    if (!write_project_file()) {
        m_revision = left;
        return false;
    }
    m_assignments = std::move(assignments);
    m_reported_lines.clear();
    return true;
}

// Adds a revision without making it the active one. Returns 0 when done; 1 for a closed project, a
// bad or listed name or a full list; 2 when the base is not listed or cannot be read; 3 when a
// settings file of that name exists; 4 when a write fails. A set m_add_refusal is returned ahead
// of all of these.
int ACF_REVISION_MANAGER::add_revision_to_project(std::string const& name, bool copy, std::string const& based_on,
                                                  ACF_ASSIGNMENT_FILTER filter,
                                                  std::vector<ACF_MGR_INPUT_PARAMETERS*> const* records, bool flag1,
                                                  bool flag2) {
    // The call is logged before any check, so refused calls show up too. The records are turned
    // into text because the pointers belong to the caller.
    ADD_REVISION_CALL call{name, copy, based_on, filter, records != nullptr, {}, flag1, flag2};
    if (records != nullptr)
        for (ACF_MGR_INPUT_PARAMETERS const* record : *records)
            if (record != nullptr)
                call.records.push_back(std::to_string(int(record->get_variable_type())) +
                                       " entity=" + record->get_entity_name() + " to=" + record->get_to() + " enum=" +
                                       std::to_string(record->get_value_enum()) + " value=" + record->get_value());
    m_add_log.push_back(std::move(call));
    if (m_add_refusal != 0) return m_add_refusal;
    if (!m_open || !acf_is_valid_revision_name(name) ||
        std::find(m_revisions.begin(), m_revisions.end(), name) != m_revisions.end() ||
        m_revisions.size() >= ACF_PROJECT_FILE_MAX_REVISIONS)
        return 1;
    auto settings_of = [&](std::string const& revision) {
        return (fs::path(m_dir) / (revision + "." + acf_get_settings_file_extension())).string();
    };
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as an existing file and is
    // not written over.
    if (fs::exists(fs::symlink_status(settings_of(name), ec))) return 3;
    // The new revision is built in a manager of its own, then written.
    ACF_REVISION_MANAGER side;
    // set_assignment refuses to work and the settings path is "" while m_open is false, so the
    // temporary manager needs these members before it is filled and written.
    side.m_open = true;
    side.m_dir = m_dir;
    side.m_project = m_project;
    side.m_revision = name;
    if (copy) {
        if (std::find(m_revisions.begin(), m_revisions.end(), based_on) == m_revisions.end()) return 2;
        ASSIGNMENTS base;
        // The active revision is copied from memory, so edits not yet stored are carried over and
        // removed assignments are not. Any other base is read from its file, where a missing file
        // counts as empty.
        if (based_on == m_revision) {
            for (auto const& a : m_assignments)
                if (a->is_present()) base.push_back(std::make_unique<ACF_ASSIGNMENT>(*a));
        } else if (side.read_file(settings_of(based_on), base, false) == READ::FAILED) {
            return 2;
        }
        for (auto& a : base)
            if (filter == nullptr || filter(*a)) {
                // A copy made from memory still names this manager as its owner. It has to name
                // the one that now holds it, or remove() would concern the wrong revision.
                a->m_owner = &side;
                side.m_assignments.push_back(std::move(a));
            }
    }
    // The records come after the copied assignments, so a record replaces a copied value of the
    // same identity, and one with an empty value removes it.
    if (records != nullptr)
        for (ACF_MGR_INPUT_PARAMETERS const* record : *records)
            if (record != nullptr) side.set_assignment(*record);
    // The settings file is written before the project file, so the project file does not list a
    // revision whose settings were never written. If the second write fails, the list entry and
    // the new file are taken back.
    if (!side.write_settings(false)) return 4;
    m_revisions.push_back(name);
    if (!write_project_file()) {
        m_revisions.pop_back();
        fs::remove(settings_of(name), ec);
        return 4;
    }
    return 0;
}

// The active revision and the last one left cannot be removed. Only the project file changes: the
// settings file stays on disk, and while it does, add_revision_to_project answers 3 for that name.
bool ACF_REVISION_MANAGER::remove_revision_from_project(std::string const& revision, bool) {
    auto const it = std::find(m_revisions.begin(), m_revisions.end(), revision);
    if (!m_open || it == m_revisions.end() || revision == m_revision || m_revisions.size() == 1) return false;
    // The whole list is saved rather than the name, so that undoing also restores the revision's
    // position.
    std::vector<std::string> const before = m_revisions;
    m_revisions.erase(it);
    if (!write_project_file()) {
        m_revisions = before;
        return false;
    }
    return true;
}

// A settings file that does not exist yet is not read-only, which lets store() create it.
bool ACF_REVISION_MANAGER::is_read_only() const {
    if (!m_open) return false;
    std::string const path = get_settings_file_path();
    std::error_code ec;
    if (!fs::exists(path, ec)) return false;
    // A file without any write permission is read-only for everyone, the
    // super-user included; otherwise the caller's access decides.
    struct stat st {};
    // 0222 covers the write bits of owner, group and others. Mode 0444 gives 0 and is read-only at
    // once; 0644 gives 0200 and goes on to access().
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

// With wait it blocks until the lock is free, otherwise it gives up at once and counts a refusal.
// m_readers goes up only after the lock is held, because read_unlock takes it as proof that there
// is a shared lock to release.
bool ACF_REVISION_MANAGER::read_lock(bool wait) {
    if (m_refuse_locks) {
        ++m_lock_counts.refused;
        return false;
    }
    if (wait) {
        m_lock.lock_shared();
    } else if (!m_lock.try_lock_shared()) {
        ++m_lock_counts.refused;
        return false;
    }
    ++m_readers;
    ++m_lock_counts.read_taken;
    return true;
}

void ACF_REVISION_MANAGER::read_unlock() {
    // Releasing a shared lock nobody holds would break the lock itself.
    int readers = m_readers.load();
    // A failed exchange reloads readers, so the test for 0 runs again on the current value. With
    // one reader and two threads unlocking at once, one takes the count from 1 to 0 and the other
    // then sees 0 and returns.
    do {
        if (readers == 0) return;
    } while (!m_readers.compare_exchange_weak(readers, readers - 1));
    ++m_lock_counts.read_released;
    m_lock.unlock_shared();
}

bool ACF_REVISION_MANAGER::write_lock(bool wait) {
    if (m_refuse_locks) {
        ++m_lock_counts.refused;
        return false;
    }
    if (wait) {
        m_lock.lock();
    } else if (!m_lock.try_lock()) {
        ++m_lock_counts.refused;
        return false;
    }
    m_write_locked = true;
    ++m_lock_counts.write_taken;
    return true;
}

// Each counter is loaded by itself, so the figures may be from slightly different moments while
// other threads lock and unlock.
ACF_REVISION_MANAGER::LOCK_COUNTS ACF_REVISION_MANAGER::get_lock_counts() const {
    return {m_lock_counts.read_taken.load(), m_lock_counts.read_released.load(), m_lock_counts.write_taken.load(),
            m_lock_counts.write_released.load(), m_lock_counts.refused.load()};
}

void ACF_REVISION_MANAGER::reset_lock_counts() {
    for (auto* counter : {&m_lock_counts.read_taken, &m_lock_counts.read_released, &m_lock_counts.write_taken,
                          &m_lock_counts.write_released, &m_lock_counts.refused})
        counter->store(0);
}

// Does nothing when no write lock is held. The flag is cleared while the lock is still held: after
// unlock() another writer may already have set it for itself, and clearing it then would undo
// that.
void ACF_REVISION_MANAGER::write_unlock(bool) {
    if (!m_write_locked) return;
    m_write_locked = false;
    ++m_lock_counts.write_released;
    m_lock.unlock();
}

// Finds only the assignment for the whole design: one limited to an entity or a section is passed
// over even if the name fits. read_file and set_assignment keep one present assignment per
// identity, so the first hit is the only one.
ACF_ASSIGNMENT const* ACF_REVISION_MANAGER::find_global(std::string const& name) const {
    for (auto const& a : m_assignments)
        if (a->is_present() && a->is_global() && a->get_entity_name().empty() && a->get_section_identifier().empty() &&
            a->get_variable_string() == name)
            return a.get();
    return nullptr;
}

// Null means no open project or no such assignment. With an entity, section or target given, every
// field must be equal, the empty ones included: entity "top" alone does not find an assignment
// with entity "top" and a section. The result is a bare pointer, so get_value_enum and
// acf_get_value copy the text at once.
const char* ACF_REVISION_MANAGER::get_value(ACF_MGR_INPUT_PARAMETERS const& input) const {
    if (!m_open) return nullptr;
    if (!input.get_entity_name().empty() || !input.get_section_identifier().empty() || !input.get_to().empty()) {
        for (auto const& a : m_assignments)
            if (a->is_present() && a->is_global() == input.get_to().empty() &&
                a->get_type() == input.get_variable_type() && a->get_entity_name() == input.get_entity_name() &&
                a->get_section_identifier() == input.get_section_identifier() && a->get_source() == input.get_from() &&
                a->get_target() == input.get_to())
                return a->get_value().c_str();
        return nullptr;
    }
    ACF_ASSIGNMENT const* a = find_global(acf_get_variable_name(input.get_variable_type()));
    return a != nullptr ? a->get_value().c_str() : nullptr;
}

// A value of up to eight digits is read as a number, which at 99999999 still fits an int. Any
// other text is looked up as display text: "PR_Base" gives 4 for ACF_VARIABLE_REVISION_TYPE.
// Missing, empty and unknown values all give 0.
int ACF_REVISION_MANAGER::get_value_enum(ACF_MGR_INPUT_PARAMETERS const& input) const {
    const char* const value = get_value(input);
    if (value == nullptr || *value == '\0') return 0;
    std::string const text(value);
    if (text.find_first_not_of("0123456789") == std::string::npos && text.size() < 9) {
        return gen_parse_number<int>(text).m_value;
    }
    return acf_variable_ui_string_to_enum(input.get_variable_type(), text, true);
}

namespace {

struct ACF_ENUM_TEXT {
    ACF_VARIABLE_TYPE_ENUM variable;
    int value;
    const char* text;
};
// Both conversions below read this one table, so a new row works in both directions. No row may
// use the value 0, which stands for "not found" when text is converted.
constexpr ACF_ENUM_TEXT s_enum_texts[] = {
    {ACF_VARIABLE_REVISION_TYPE, 1, "Standard"},
    {ACF_VARIABLE_REVISION_TYPE, 4, "PR_Base"},
    {ACF_VARIABLE_REVISION_TYPE, 5, "PR_Impl"},
};

}  // namespace

std::string acf_variable_enum_to_ui_string(ACF_VARIABLE_TYPE_ENUM variable, int value) {
    for (ACF_ENUM_TEXT const& row : s_enum_texts)
        if (row.variable == variable && row.value == value) return row.text;
    return "";
}

// The text must match exactly, case included; the last argument has no effect.
int acf_variable_ui_string_to_enum(ACF_VARIABLE_TYPE_ENUM variable, std::string const& text, bool) {
    for (ACF_ENUM_TEXT const& row : s_enum_texts)
        if (row.variable == variable && text == row.text) return row.value;
    return 0;
}

// The record has no target, entity or section, so this sets the assignment for the whole design.
// An empty value removes it, as in set_assignment.
void ACF_REVISION_MANAGER::set_value(ACF_VARIABLE_TYPE_ENUM variable, std::string const& value) {
    ACF_MGR_INPUT_PARAMETERS input;
    input.set_variable_type(variable);
    input.set_value_string(value);
    set_assignment(input);
}

std::string acf_enum_type_to_user_string(int value) { return value == ACF_ENUM_AUTO_DEVICE ? "AUTO" : ""; }

// The default is used when there is no manager or no such assignment, and a null default counts as
// "". Only the assignment for the whole design is looked up; the three unnamed arguments are not
// used.
std::string acf_get_value(ACF_VARIABLE_TYPE_ENUM variable, ACF_REVISION_MANAGER const* acf, const char* default_value,
                          const char*, const char*, const char*) {
    std::string const fallback = default_value != nullptr ? default_value : "";
    if (acf == nullptr) return fallback;
    ACF_MGR_INPUT_PARAMETERS input;
    input.set_variable_type(variable);
    const char* const value = acf->get_value(input);
    return value != nullptr ? std::string(value) : fallback;
}

void ACF_REVISION_MANAGER::purge_invalid_assignments_on_family_change() { ++m_purge_count; }

// Sets, changes or, with an empty value, removes the one assignment of this exact identity. It
// returns false for a closed project, variable 0, a source without a target or a control byte in a
// text. Each call is logged first, refused ones included. Nothing reaches the disk until a store.
bool ACF_REVISION_MANAGER::set_assignment(ACF_MGR_INPUT_PARAMETERS const& input) {
    m_set_log.push_back(int(input.get_variable_type()));
    if (!m_open || input.get_variable_type() == ACF_VARIABLE_TYPE_ENUM(0)) return false;
    if (!input.get_from().empty() && input.get_to().empty()) return false;
    std::string const value = acf_trim(input.get_value());
    // The settings file holds one assignment a line, so a newline inside a text would split it
    // into two lines when read back.
    for (std::string const* text :
         {&value, &input.get_entity_name(), &input.get_section_identifier(), &input.get_from(), &input.get_to()})
        if (acf_has_control_byte(*text)) return false;
    ACF_ASSIGNMENT wanted(acf_get_variable_name(input.get_variable_type()), value, input.get_to().empty());
    wanted.m_entity = input.get_entity_name();
    wanted.m_section = input.get_section_identifier();
    wanted.m_from = input.get_from();
    wanted.m_to = input.get_to();
    wanted.m_owner = this;
    // The existing object is changed in place, which keeps pointers from collections valid and its
    // comment intact. Removed entries are skipped, so setting a value again after a removal makes
    // a new object and does not revive the old one.
    for (auto& a : m_assignments)
        if (a->is_present() && acf_same_assignment(*a, wanted)) {
            if (value.empty())
                a->m_present = false;
            else
                a->m_value = value;
            return true;
        }
    // An empty value without a match has nothing to remove and still counts as success.
    if (!value.empty()) m_assignments.push_back(std::make_unique<ACF_ASSIGNMENT>(std::move(wanted)));
    return true;
}

// A record and the category filter exclude each other: with a record only its fields decide,
// without one only the filter does. The pointers belong to this manager.
void ACF_REVISION_MANAGER::get_assignment_coll(ACF_MGR_INPUT_PARAMETERS const* input, std::vector<ACF_ASSIGNMENT*>& out,
                                               bool) const {
    out.clear();
    out.reserve(m_assignments.size());
    // The filter as one flag per category (every assignment's category is
    // one of the table's), so that the walk asks no set.
    bool allowed[ACF_FILE_CATEGORY_COUNT];
    // An empty filter lets every category through. ACF_FILE_CATEGORY_NOT_SELECTED is 24, past the
    // last index 22, so a filter holding nothing else sets no flag and the collection comes out
    // empty.
    for (int c = 0; c < ACF_FILE_CATEGORY_COUNT; ++c)
        allowed[c] = m_category_filter.empty() || m_category_filter.count(c) != 0;
    for (auto const& a : m_assignments) {
        if (!a->is_present()) continue;
        if (input != nullptr ? !acf_matches(*a, *input) : !allowed[a->get_file_category()]) continue;
        out.push_back(a.get());
    }
}

// The category filter plays no part here; the record alone selects.
void ACF_REVISION_MANAGER::get_instance_assignment_coll(ACF_MGR_INPUT_PARAMETERS const& input,
                                                        std::vector<ACF_ASSIGNMENT*>& out) const {
    out.clear();
    for (auto const& a : m_assignments)
        if (a->is_present() && !a->is_global() && acf_matches(*a, input)) out.push_back(a.get());
}

// Removes global assignments only and returns how many. Empty fields match anything: a record with
// just SYNTHESIS_SEED removes the one for the whole design and those limited to an entity or
// section. The loop relies on remove() not adding or erasing elements of m_assignments.
int ACF_REVISION_MANAGER::remove_assignment(ACF_MGR_INPUT_PARAMETERS const& input) {
    m_removal_log.push_back(std::to_string(static_cast<int>(input.get_variable_type())) + " " + input.get_value());
    int removed = 0;
    for (auto& a : m_assignments)
        if (a->is_present() && a->is_global() && acf_matches(*a, input)) removed += a->remove() ? 1 : 0;
    return removed;
}

// The counterpart for instance assignments, with the same matching; it writes nothing to the
// removal log.
int ACF_REVISION_MANAGER::remove_instance_assignment(ACF_MGR_INPUT_PARAMETERS const& input) {
    int removed = 0;
    for (auto& a : m_assignments)
        if (a->is_present() && !a->is_global() && acf_matches(*a, input)) removed += a->remove() ? 1 : 0;
    return removed;
}

// Takes global and instance assignments alike.
int ACF_REVISION_MANAGER::remove_all_assignments_of_ase_category(ASE_CATEGORY_ENUM category) {
    int removed = 0;
    for (auto& a : m_assignments)
        if (a->is_present() && a->get_ase_category() == category) removed += a->remove() ? 1 : 0;
    return removed;
}

// Categories add up over several calls until reset_filters or close_project empties the set.
void ACF_REVISION_MANAGER::set_file_category_filter(ACF_FILE_CATEGORY_ENUM category) {
    m_category_filter.insert(category);
}

void ACF_REVISION_MANAGER::reset_filters() { m_category_filter.clear(); }

// Reads any settings file without touching the open revision. A null variables list takes every
// assignment, otherwise only those whose type is listed. On failure out is empty.
bool ACF_REVISION_MANAGER::read_assignment_setting_file(std::string const& path,
                                                        std::vector<ACF_VARIABLE_TYPE_ENUM> const* variables,
                                                        std::vector<std::unique_ptr<ACF_ASSIGNMENT>>& out, bool) {
    out.clear();
    ASSIGNMENTS read;
    if (read_file(path, read, false) != READ::OK) {
        // read_file posts nothing for a missing file, so that case gets its message here; other
        // failures have been posted already.
        if (!fs::exists(path)) acf_post_error("cannot open '" + path + "': No such file or directory");
        return false;
    }
    for (auto& a : read) {
        if (variables != nullptr && std::find(variables->begin(), variables->end(), a->get_type()) == variables->end())
            continue;
        // read_file named this manager as owner. The caller owns these assignments and they are in
        // no revision, so the owner is cleared and remove() returns false for them.
        a->m_owner = nullptr;
        out.push_back(std::move(a));
    }
    return true;
}

// Replaces the assignments by what the file holds now: edits not stored are lost and earlier
// pointers end. If the file is missing or cannot be read, the current ones stay; unlike
// open_project, this does not consult the bypass.
bool ACF_REVISION_MANAGER::reread() {
    if (!m_open) return false;
    ASSIGNMENTS assignments;
    if (read_file(get_settings_file_path(), assignments, true) != READ::OK) return false;
    m_assignments = std::move(assignments);
    return true;
}

// Checks neither m_open nor write permission; store() and its by-category twin do that first, and
// add_revision_to_project calls it directly for a file that does not exist yet. Removed
// assignments are left out, which is how they leave the file.
bool ACF_REVISION_MANAGER::write_settings(bool by_category) {
    std::vector<ACF_ASSIGNMENT const*> order;
    for (auto const& a : m_assignments)
        if (a->is_present()) order.push_back(a.get());
    // Plain values first, by name, as the file has always been written; the
    // other assignments after them, by name and then by what limits them.
    auto const key = [by_category](ACF_ASSIGNMENT const* a) {
        bool const plain = a->to_settings_line().front() != '@';
        // Tuples compare from the left and false sorts before true, so !plain puts plain lines
        // ahead. Lines B=1, an "@global" line for A and A=2 come out as A=2, B=1, then the
        // "@global" line. With by_category the category number leads, and this order holds within
        // each category.
        return std::make_tuple(by_category ? int(a->get_file_category()) : 0, !plain, a->get_variable_string(),
                               !a->is_global(), a->get_entity_name(), a->get_section_identifier(), a->get_source(),
                               a->get_target());
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](ACF_ASSIGNMENT const* x, ACF_ASSIGNMENT const* y) { return key(x) < key(y); });
    std::string text;
    for (ACF_ASSIGNMENT const* a : order) text += a->to_settings_line() + '\n';
    std::string error;
    // The full text is built before the file is touched, and the count goes up only when the
    // replacement succeeded.
    if (!acf_replace_file(get_settings_file_path(), text, error)) return false;
    ++m_store_count;
    return true;
}

bool ACF_REVISION_MANAGER::store(bool, bool) {
    if (!m_open || is_read_only()) return false;
    return write_settings(false);
}

// Differs from store() only in the order of the lines, which are grouped by category number.
bool ACF_REVISION_MANAGER::write_revision_file_using_file_category_model() {
    if (!m_open || is_read_only()) return false;
    return write_settings(true);
}

// The one manager is made on the first call and never deleted, so it stays usable while the
// program shuts down. Marking it unavailable only hides it: it returns afterwards with its project
// still open.
ACF_REVISION_MANAGER* ACF_MANAGER::get_acf_manager() {
    static ACF_REVISION_MANAGER* s_manager = new ACF_REVISION_MANAGER;
    return s_unavailable.load() ? nullptr : s_manager;
}

void ACF_MANAGER::set_unavailable_for_test(bool unavailable) { s_unavailable.store(unavailable); }

// m_changed_assignments owns the objects and m_change_list only points at them. The objects are
// allocated singly, so the pointers survive when the owning vector grows.
void ACF_REVISION_MANAGER::add_changed_assignment_for_test(std::string const& name, std::string const& value) {
    m_changed_assignments.push_back(std::make_unique<ACF_ASSIGNMENT>(name, value, true));
    m_change_list.push_back(m_changed_assignments.back().get());
}

// The pointers are dropped before the objects they refer to.
void ACF_REVISION_MANAGER::clear_change_list_for_test() {
    m_change_list.clear();
    m_changed_assignments.clear();
}

// Records the call as text and updates no file. With all set, files "a" and "b" and the write lock
// held, the entry is "update_project_files 1 a;b 1". A null list is written as "null", an empty
// one as nothing, so the two can be told apart.
void ACF_REVISION_MANAGER::update_project_files(bool all, std::vector<std::string> const* files) {
    std::string line = std::string("update_project_files ") + (all ? "1" : "0") + " ";
    if (files == nullptr) {
        line += "null";
    } else {
        for (size_t i = 0; i < files->size(); ++i) line += (i != 0 ? ";" : "") + (*files)[i];
    }
    m_update_log.push_back(line + (m_write_locked ? " 1" : " 0"));
}

// Leaves the logs of set_assignment and add_revision_to_project as they are.
void ACF_REVISION_MANAGER::clear_ip_action_logs_for_test() {
    m_removal_log.clear();
    m_update_log.clear();
    m_synchronize_count = 0;
}
