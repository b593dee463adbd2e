// The design-database stand-in: designs, snapshots and their stored form.
#include "suite/khd/khd.h"

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_number.h"
#include "suite/khd/khd_netlist_store.h"
#include "platform/msg/msg.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Keeps the design of the bound facade in memory and stores it as numbered snapshots: an index
// file, a key=value text per snapshot and an archive for each partition that has a netlist.
// KHD_ROOT owns the design, the design owns its KHD_DATABASE, and the database owns the
// partitions, source files, view and name space. A commit writes archives, then the text, then the
// index; a load reads the index, then the text, then the archives. KHD_DATABASE_UTILS drives this
// and keeps the facade's chip entry in step. Pointers to netlists, partitions and chip entries are
// borrowed and end at the next load or unload.
bool khd_parse_int(std::string_view text, long long& out) {
    const GEN_NUMBER<long long> number = gen_parse_number<long long>(text);
    if (number.ok()) out = number.m_value;
    return number.ok();
}

// Splits `s` at its first `fields - 1` tabs (the last field keeps any further tab).
std::vector<std::string> khd_split_tabs(std::string_view s, size_t fields) {
    std::vector<std::string> parts;
    size_t pos = 0;
    // Stops one field short so that the rest goes into the last one: with 2 fields,
    // "a<tab>b<tab>c" gives "a" and "b<tab>c". Text with too few tabs gives fewer parts, which
    // callers detect by the size.
    while (parts.size() + 1 < fields) {
        size_t const tab = s.find('\t', pos);
        if (tab == std::string::npos) break;
        parts.emplace_back(s.substr(pos, tab - pos));
        pos = tab + 1;
    }
    parts.emplace_back(s.substr(pos));
    return parts;
}

// A revision, family or device name as the stored form holds it: letters,
// digits, '_', '-' and '.'.
bool khd_is_plain_name(std::string_view name) {
    // An empty name is refused here, and the duplicate test in load_files depends on that: it
    // takes an empty slot to mean that the key has not been seen yet.
    if (name.empty()) return false;
    for (char c : name) {
        bool const legal = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (!legal) return false;
    }
    return true;
}

// The first byte of `text` that the stored form cannot hold (a control byte;
// tab too when `allow_tab` is false), or npos.
size_t khd_find_unstorable(std::string_view text, bool allow_tab) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the unsigned cast, bytes from 0x80 up, such as those of UTF-8 letters, would be
        // negative where char is signed and would be refused as control bytes.
        unsigned char const c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && !(allow_tab && c == '\t')) || c == 0x7F) return i;
    }
    return std::string_view::npos;
}

// Accepts 32 lower-case hexadecimal digits; upper-case digits are refused, so a digest has one
// spelling in the stored form.
bool khd_is_md5(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Takes the wide type that khd_parse_int yields, so a number too large for int is compared as it
// stands and refused before load_files narrows it.
bool khd_is_source_file_type(long long type) {
    return type == HDB_SOURCE_FILE_TYPE_VERILOG || type == HDB_SOURCE_FILE_TYPE_MIF ||
           type == HDB_SOURCE_FILE_TYPE_HEX || type == HDB_SOURCE_FILE_TYPE_SETTINGS;
}

// The revision options and compile statuses that a snapshot stores.
constexpr int s_stored_options[] = {int(ACF_VARIABLE_CREATED_FROM), int(ACF_VARIABLE_SYNTHESIS_SEED)};
// write_files and load_files both use these two tables, so a status or option added here is
// written and also accepted on reading; one taken out makes older snapshots that hold it
// unreadable.
constexpr int s_stored_statuses[] = {CMP_COMPILE_STATUS_SYNTHESIS, CMP_COMPILE_STATUS_FIT};

// Reads one of the design database's own files ("key=value" per line, '#'
// lines are comments) strictly: any other line, a control byte (a carriage
// return included), a line over the reader's bound, or what is not a regular
// file stops the read with an error naming the file and the line.
class KHD_KEY_VALUE_READER {
  public:
    explicit KHD_KEY_VALUE_READER(std::string const& path) : m_file(path) {}

    // Lets a caller treat an absent file as a normal case, as read_index does. A caller that goes
    // straight to next() gets an error for it instead.
    bool missing() const { return m_file.state() == FIO_TEXT_FILE::STATE::MISSING; }

    // The next "key=value" line; false at the end and on an error (error() is
    // then not empty).
    bool next(std::string_view& key, std::string_view& value) {
        // Errors are sticky: after the reader or its caller has called fail(), next() answers
        // false. This is what ends the read loops, which have no break after a bad line.
        if (!m_error.empty()) return false;
        if (!m_file.is_open()) {
            m_error = m_file.error();
            return false;
        }
        std::string_view line;
        while (m_file.read_line(line)) {
            // Tabs pass here because they separate fields inside a value. A file with CR LF line
            // ends stops at its first line with "control byte 0x0D"; the column counts from 1.
            if (size_t const bad = khd_find_unstorable(line, true); bad != std::string_view::npos) {
                char code[8];
                std::snprintf(code, sizeof(code), "0x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(line[bad])));
                return fail(std::string("control byte ") + code + " at column " + std::to_string(bad + 1));
            }
            // A comment needs its '#' in the first column. An empty line is not skipped: it has no
            // '=' and is reported below.
            if (!line.empty() && line[0] == '#') continue;
            size_t const eq = line.find('=');
            // The first '=' divides the line, so a value may hold further ones. An empty key is an
            // error, while an empty value is handed over for the caller to judge.
            if (eq == std::string_view::npos || eq == 0)
                return fail("not a key=value line: \"" + fio_text_excerpt(line, 80) + "\"");
            // Both views point into the line just read, so a caller copies whatever it keeps
            // beyond the next call.
            key = line.substr(0, eq);
            value = line.substr(eq + 1);
            return true;
        }
        // The end of the file and a failed read both end the loop; asking ok() keeps a broken read
        // from passing as a complete file.
        if (!m_file.ok()) m_error = m_file.error();
        return false;
    }

    // Stops the read with `reason` about the line last handed over; false.
    bool fail(std::string const& reason) {
        // The first reason is kept, since later ones may merely follow from it.
        if (m_error.empty()) m_error = m_file.where() + ": " + reason;
        return false;
    }
    const std::string& error() const { return m_error; }
    std::string const& path() const { return m_file.path(); }

  private:
    FIO_TEXT_FILE m_file;
    std::string m_error;
};

// Replaces `path` with `text` once the whole text is written.
bool khd_write_file(std::string const& path, std::string const& text) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // readers see either the old text or the new one, never a part.
    std::string const tmp = path + ".tmp";
    {
        // The enclosing block closes the stream before the file is renamed.
        std::ofstream out(tmp, std::ios::trunc | std::ios::binary);
        if (!out) return false;
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// Gives a read netlist, and the child netlists below its blackboxes, the
// design name space (a name space is not part of a stored netlist).
// The netlist and every child netlist below its blackboxes (explicit stack;
// a netlist met twice is walked once).
template <typename NETLIST, typename FN>
void khd_for_each_netlist(NETLIST* top, FN&& fn) {
    // The order of this walk is part of the stored form, because names are stored by their
    // position in it. The last pushed netlist is taken first: a top with blackboxes A and B is
    // visited as top, B, whatever lies below B, then A. Changing it would give the names of
    // existing snapshots to other atoms.
    std::vector<NETLIST*> stack{top};
    std::set<NETLIST const*> seen;
    while (!stack.empty()) {
        NETLIST* const netlist = stack.back();
        stack.pop_back();
        // A blackbox without a child netlist pushes null, which is dropped here. The set also ends
        // the walk when a netlist is reachable from itself.
        if (netlist == nullptr || !seen.insert(netlist).second) continue;
        fn(netlist);
        for (CDB_ATOM_NODE* node : netlist->get_blackboxes())
            if (auto* blackbox = dynamic_cast<CDB_ATOM_BLACKBOX*>(node)) stack.push_back(blackbox->get_child_netlist());
    }
}

// The names the netlist's atoms and outputs carry, by their position in the
// walk below (each atom, then each of its outputs in slot order; child
// netlists after their parent): what a snapshot stores so that a later
// process, whose name ids are others, can give them back. Names with a
// control byte, which the stored form cannot hold, are left out.
std::map<std::uint32_t, std::string> khd_collect_names(CDB_ATOM_NETLIST const* top) {
    std::map<std::uint32_t, std::string> names;
    std::uint32_t position = 0;
    auto add = [&names, &position](HDB_INSTANCE_NAME const* name) {
        // The position advances for nameless items too. An atom with two outputs takes positions
        // 0, 1 and 2 even if output 1 has no name, and the next atom starts at 3;
        // khd_restore_names counts the same way.
        std::uint32_t const at = position++;
        if (name == nullptr) return;
        std::string path = name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
        bool const plain = !path.empty() && std::none_of(path.begin(), path.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
        if (plain) names.emplace(at, std::move(path));
    };
    khd_for_each_netlist(top, [&](CDB_ATOM_NETLIST const* netlist) {
        for (CDB_ATOM_NODE const* atom : netlist->nodes(CDB_TRAVERSE::RAW)) {
            add(atom->get_instance_name());
            for (CDB_ATOM_OTERM const* oterm : atom->coterms()) add(oterm->get_instance_name());
        }
    });
    return names;
}

// Gives the read netlist's atoms and outputs their stored names again (by
// the positions of khd_collect_names), made in `name_space`.
void khd_restore_names(CDB_ATOM_NETLIST* top, HDB_NAMESPACE* name_space,
                       std::map<std::uint32_t, std::string> const& names) {
    std::uint32_t position = 0;
    auto lookup = [&]() -> HDB_INSTANCE_NAME* {
        // Counts up whether or not a name is stored, to stay in step with khd_collect_names. A
        // position without an entry gives null and the item keeps the name it has.
        auto const stored = names.find(position++);
        if (stored == names.end()) return nullptr;
        return HDB_INSTANCE_NAME::create_name(name_space->get_action_pt_tree(), stored->second.c_str(), 0, 0,
                                              name_space->get_source_components(), true);
    };
    khd_for_each_netlist(top, [&](CDB_ATOM_NETLIST* netlist) {
        // Atoms and outputs must be visited exactly as in khd_collect_names; a lookup skipped or
        // added here would shift the names that follow.
        for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::RAW)) {
            if (HDB_INSTANCE_NAME* name = lookup()) atom->set_instance_name(name);
            for (CDB_ATOM_OTERM* oterm : atom->oterms())
                if (HDB_INSTANCE_NAME* name = lookup()) oterm->set_instance_name(name);
        }
    });
}

// Walks the blackboxes recursively and leaves a netlist that already has a name space as it is.
// The depth bound ends the recursion even if child netlists form a cycle; netlists nested deeper
// than 64 levels get no name space from here.
void khd_attach_namespace(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space, int depth = 0) {
    if (netlist == nullptr || depth > 64) return;
    if (!netlist->uses_namespace()) netlist->set_namespace(name_space);
    for (CDB_ATOM_NODE* node : netlist->get_blackboxes()) {
        auto* blackbox = dynamic_cast<CDB_ATOM_BLACKBOX*>(node);
        if (blackbox != nullptr) khd_attach_namespace(blackbox->get_child_netlist(), name_space, depth + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- source files
const char* khd_get_first_extension(int source_file_type) {
    // The settings extension is asked of the ACF library and not fixed here. An unknown type gives
    // an empty string, not null.
    switch (source_file_type) {
        case HDB_SOURCE_FILE_TYPE_VERILOG:
            return "v";
        case HDB_SOURCE_FILE_TYPE_MIF:
            return "mif";
        case HDB_SOURCE_FILE_TYPE_HEX:
            return "hex";
        case HDB_SOURCE_FILE_TYPE_SETTINGS:
            return acf_get_settings_file_extension();
    }
    return "";
}

// Returns the path even when no such file exists, so callers must look at found. A relative name
// is taken from project_dir: "rtl/../a.v" in "/p" gives "/p/a.v". With an empty project_dir it
// stays relative and is looked up from the working directory.
std::string KHD_SOURCE_FILE::get_fullpath(std::string const& project_dir, bool& found) const {
    fs::path p(get_full_path());
    if (p.is_relative() && !project_dir.empty()) p = fs::path(project_dir) / p;
    std::error_code ec;
    // Uses the error_code form, so a path that cannot be examined counts as not found and throws
    // nothing. A directory does not count as found either.
    found = !get_full_path().empty() && fs::is_regular_file(p, ec);
    return p.lexically_normal().string();
}

// ---------------------------------------------------------------- partitions
const KHD_PARTITION_STATE_NAME KHD_PARTITION::s_unspecified{"unspecified"};

// The state keeps a plain pointer to the name space, which the database owns; the name space has
// to outlive the state.
KHD_PARTITION_STATE::KHD_PARTITION_STATE(HDB_NAMESPACE* name_space) : m_namespace(name_space) {}

KHD_PARTITION_STATE::~KHD_PARTITION_STATE() = default;

// Takes ownership and destroys the netlist held before, so pointers from get_atom_netlist() to the
// former one end here.
void KHD_PARTITION_STATE::set_atom_netlist(std::unique_ptr<CDB_ATOM_NETLIST> netlist) {
    m_netlist = std::move(netlist);
}

// Hands the netlist over to the caller and leaves this state without one; the partition is then
// written with "-" in place of an archive number.
std::unique_ptr<CDB_ATOM_NETLIST> KHD_PARTITION_STATE::release_atom_netlist() { return std::move(m_netlist); }

// Takes ownership of the model. There is at most one model per type: a second one of the same type
// replaces the first in its place, which destroys the first and ends pointers to it. Null is
// ignored.
void KHD_PARTITION_STATE::add_model(KDB_MODEL* model) {
    if (model == nullptr) return;
    std::unique_ptr<KDB_MODEL> owned(model);
    for (std::unique_ptr<KDB_MODEL>& held : m_models) {
        if (held->get_type() == owned->get_type()) {
            held = std::move(owned);
            return;
        }
    }
    m_models.push_back(std::move(owned));
}

// The model stays owned by the state; null means that none of this type was added.
KDB_MODEL* KHD_PARTITION_STATE::get_model(std::string const& type) const {
    for (const std::unique_ptr<KDB_MODEL>& held : m_models) {
        if (held->get_type() == type) return held.get();
    }
    return nullptr;
}

KHD_PARTITION::KHD_PARTITION(std::string path, HDB_NAMESPACE* name_space)
    : m_path(std::move(path)), m_unspecified(name_space) {}

// A partition has a single state, the one named "unspecified". Names are compared by their text
// and not by pointer, a null name counts as empty, and any other name gives null.
KHD_PARTITION_STATE* KHD_PARTITION::get_state(KHD_PARTITION_STATE_NAME const& name) {
    return std::string(name.m_name != nullptr ? name.m_name : "") == s_unspecified.m_name ? &m_unspecified : nullptr;
}

// ---------------------------------------------------------------- database
KHD_DATABASE::KHD_DATABASE(KHD_DESIGN* design, std::string directory)
    : m_design(design), m_directory(std::move(directory)) {
    clear_contents();
}

KHD_DATABASE::~KHD_DATABASE() {
    // Partitions (and their netlists) go before the name space they name.
    m_partitions.clear();
    m_view.reset();
}

// Partitions and view go first because they refer to the name space, which is replaced last. The
// partition states hold its plain pointer and must not outlive it.
void KHD_DATABASE::clear_contents() {
    m_partitions.clear();
    m_view.reset();
    m_source_files.clear();
    m_namespace.reset(HDB_NAMESPACE::create("", ""));
}

// Adds the message tag that the database's errors share, so callers pass the plain sentence.
void KHD_DATABASE::post_error(std::string const& text) const {
    auto* msg = new MSG_E;
    msg->set_text(text + "/EKHD_DATABASE");
    msg_post(msg, nullptr);
}

// Returns true with an empty list when there is no index, which is the normal state before the
// first commit, and false with a reason when the index cannot be read.
bool KHD_DATABASE::read_index(std::vector<int>& snapshots, std::string& error) const {
    snapshots.clear();
    error.clear();
    KHD_KEY_VALUE_READER index((fs::path(m_directory) / "design.khd").string());
    if (index.missing()) return true;  // nothing committed yet
    std::string_view key, value;
    while (index.next(key, value)) {
        long long n = 0;
        // The branches need no break, since fail() makes the next call of next() answer false.
        if (key != "snapshot") {
            index.fail("unknown key \"" + fio_text_excerpt(key, 80) + "\"");
        } else if (!khd_parse_int(value, n) || n <= 0 || n > 1000000000) {
            index.fail("snapshot number \"" + fio_text_excerpt(value, 80) + "\" is not a positive number");
        } else if (!snapshots.empty() && n <= snapshots.back()) {
            index.fail(n == snapshots.back() ? "snapshot " + std::to_string(n) + " is listed twice"
                                             : "snapshot " + std::to_string(n) + " is listed after snapshot " +
                                                   std::to_string(snapshots.back()));
        } else {
            snapshots.push_back(int(n));
        }
    }
    if (!index.error().empty()) {
        // A list read in part is dropped, so no caller works with the numbers from before the bad
        // line.
        snapshots.clear();
        error = "Can't read the design database index -- " + index.error();
        return false;
    }
    return true;
}

// Drops the error text: an unreadable index and a missing one both give an empty list. Code that
// has to tell them apart calls read_index itself, as load() and commit() do.
std::vector<int> KHD_DATABASE::get_snapshots() const {
    std::vector<int> snapshots;
    std::string error;
    read_index(snapshots, error);
    return snapshots;
}

// Builds a new view, so options, compile statuses and chip entry of the former one are gone;
// whatever is to be kept has to be set again afterwards, as load_files does.
void KHD_DATABASE::set_compiled_for(std::string const& revision, DEV_FAMILY_ENUM family,
                                    std::string const& device_name) {
    m_view = std::make_unique<KHD_DESIGN_VIEW>();
    m_view->m_namespace = std::make_unique<CMP_REVISION_NAMESPACE>(revision);
    std::string const family_name = dstr_get_user_string(family);
    if (!family_name.empty()) m_view->m_namespace->get_option_interface()->set_option(ACF_VARIABLE_FAMILY, family_name);
    m_view->m_chip_entry = std::make_unique<CDB_CHIP_DB_ENTRY>(revision, device_name);
    m_view->m_chip_entry->set_user_family_enum(family);
    m_view->m_chip_entry->set_base_family_enum(DEV_FAMILY_MANAGER::get_base_family_enum(family));
    // get_partition makes the top partition if there is none yet, so from here on the database has
    // a "|" entry, possibly without a netlist.
    m_view->m_chip_entry->set_atom_netlist(
        get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist());
}

// Null while nothing is loaded or compiled.
CDB_CHIP_DB_ENTRY* KHD_DATABASE::get_chip_entry() const {
    if (!m_view) return nullptr;
    CDB_CHIP_DB_ENTRY* chip = m_view->get_chip_entry();
    auto const top = m_partitions.find("|");
    // The chip entry holds a plain netlist pointer, which goes stale when the top partition is
    // given another netlist or releases its own. It is therefore refreshed at each call; get the
    // entry from here and not from the view when its netlist matters.
    chip->set_atom_netlist(
        top != m_partitions.end() ? top->second->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist() : nullptr);
    return chip;
}

KHD_SOURCE_FILE* KHD_DATABASE::add_source_file(std::string path, int type) {
    // The name space gets the path as well as the list below. This has to come first because the
    // next statement moves the path away.
    m_namespace->get_source_components()->add_source_file(path, false);
    m_source_files.push_back(std::make_unique<KHD_SOURCE_FILE>(std::move(path), type));
    return m_source_files.back().get();
}

std::vector<std::string> KHD_DATABASE::get_partition_paths() const {
    std::vector<std::string> paths;
    for (auto const& [path, partition] : m_partitions) paths.push_back(path);
    return paths;
}

// Makes the partition on first use and does not answer null. Asking for a path is thus enough to
// add it, and the next commit stores it. To test whether a partition exists, use
// get_partition_paths().
KHD_PARTITION* KHD_DATABASE::get_partition(std::string const& path) {
    auto& slot = m_partitions[path];
    if (!slot) slot = std::make_unique<KHD_PARTITION>(path, m_namespace.get());
    return slot.get();
}

// Failures up to the number check leave the present contents alone. Once load_files starts, the
// old contents are gone whatever the outcome, and a failed load leaves an empty database with
// current snapshot 0.
bool KHD_DATABASE::load(KHD_SNAPSHOT snapshot) {
    std::vector<int> snapshots;
    std::string error;
    if (!read_index(snapshots, error)) {
        post_error(error);
        return false;
    }
    int number = snapshot.m_number;
    // With snapshots 1, 2 and 4 the latest is 4. With none the number becomes 0, which the next
    // test refuses, just as it refuses an explicit 3 that is not in the list.
    if (snapshot.m_latest) number = snapshots.empty() ? 0 : snapshots.back();
    if (number <= 0 || std::find(snapshots.begin(), snapshots.end(), number) == snapshots.end()) {
        post_error("Can't load the design database in " + m_directory + " -- no compiled snapshot" +
                   (snapshot.m_latest ? std::string() : " " + std::to_string(snapshot.m_number)));
        return false;
    }
    std::string const base = (fs::path(m_directory) / ("snapshot_" + std::to_string(number))).string();
    // The revision the design is opened for: the bound facade's, when this is its design.
    std::string expected_revision;
    if (KHD_ROOT::get().get_facade() != nullptr && KHD_ROOT::get().get_design("") == m_design)
        expected_revision = KHD_ROOT::get().get_facade()->get_revision_name();
    // The top partition is required because a whole snapshot is being read.
    if (!load_files(base, expected_revision, true)) return false;
    // Set after success; load_files has reset the number to 0 in the meantime.
    m_current_snapshot = number;
    return true;
}

// Works in two stages: the text file is read and checked to its end, then the archives it names
// are opened. Most values wait in local variables until then; source files go into the database at
// once, which is one reason why a failure clears it again. An empty expected_revision accepts any
// revision.
bool KHD_DATABASE::load_files(std::string const& base, std::string const& expected_revision, bool require_top) {
    clear_contents();
    m_current_snapshot = 0;
    KHD_KEY_VALUE_READER in(base + ".khd");
    std::string revision, family_name, device;
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    std::vector<std::pair<int, std::string>> options;
    std::vector<int> statuses;
    std::vector<std::pair<std::string, std::string>> partitions;
    std::set<std::string> source_paths, archives;
    // Names of each archive's atoms and outputs: walk position -> full path.
    std::map<std::string, std::map<std::uint32_t, std::string>> names;
    DEV_PART_MANAGER const parts;
    std::string_view key, value;
    // A filled slot means that the key came before. This works because the revision and device
    // branches refuse an empty value before they get here.
    auto once = [&in](std::string& slot, std::string_view key, std::string_view value) {
        if (!slot.empty()) return in.fail("key \"" + std::string(key) + "\" is given twice");
        slot = std::string(value);
        return true;
    };
    while (in.next(key, value)) {
        long long n = 0;
        if (key == "revision") {
            if (!khd_is_plain_name(value)) {
                in.fail("revision name \"" + fio_text_excerpt(value, 80) + "\" is not a legal name");
            } else if (once(revision, key, value) && !expected_revision.empty() && revision != expected_revision) {
                in.fail("the snapshot is of revision \"" + revision + "\", not of the revision \"" + expected_revision +
                        "\" being opened");
            }
        } else if (key == "family") {
            // The enum is what gets used later; the name is kept to notice a second family line
            // and a missing one.
            family = DEV_FAMILY_MANAGER::get_family_enum_by_string(std::string(value));
            if (family == DEV_FAMILY_INVALID) {
                in.fail("unknown device family \"" + fio_text_excerpt(value, 80) + "\"");
            } else {
                once(family_name, key, value);
            }
        } else if (key == "device") {
            if (!khd_is_plain_name(value) || !parts.exists_part_enum_by_string(std::string(value))) {
                in.fail("unknown device \"" + fio_text_excerpt(value, 80) + "\"");
            } else {
                once(device, key, value);
            }
        } else if (key == "compile_status") {
            if (!khd_parse_int(value, n) || std::find(std::begin(s_stored_statuses), std::end(s_stored_statuses), n) ==
                                                std::end(s_stored_statuses)) {
                in.fail("compile status \"" + fio_text_excerpt(value, 80) + "\" is not one a snapshot stores");
            } else if (std::find(statuses.begin(), statuses.end(), int(n)) != statuses.end()) {
                in.fail("compile status " + std::to_string(n) + " is given twice");
            } else {
                statuses.push_back(int(n));
            }
        } else if (key == "option") {
            // Two fields are asked for, so an option value may itself hold tabs; the writer allows
            // them for the same reason.
            auto const f = khd_split_tabs(value, 2);
            if (f.size() != 2 || !khd_parse_int(f[0], n) ||
                std::find(std::begin(s_stored_options), std::end(s_stored_options), n) == std::end(s_stored_options)) {
                in.fail("option \"" + fio_text_excerpt(value, 80) +
                        "\" is not <variable><tab><value> of a stored variable");
            } else if (std::find_if(options.begin(), options.end(), [n](auto const& o) { return o.first == n; }) !=
                       options.end()) {
                in.fail("option " + std::to_string(n) + " is given twice");
            } else if (long long seed = 0; n == ACF_VARIABLE_SYNTHESIS_SEED && !khd_parse_int(f[1], seed)) {
                in.fail("synthesis seed \"" + fio_text_excerpt(f[1], 80) + "\" is not a number");
            } else {
                options.emplace_back(int(n), f[1]);
            }
        } else if (key == "source_file") {
            // The path is the last of the four fields and may contain tabs. A digest of "-" stands
            // for none, matching what write_files puts there for an empty one.
            auto const f = khd_split_tabs(value, 4);
            long long stamp = 0;
            if (f.size() != 4 || !khd_parse_int(f[0], n) || !khd_is_source_file_type(n) ||
                !(f[1] == "-" || khd_is_md5(f[1])) || !khd_parse_int(f[2], stamp) || stamp < 0 || f[3].empty()) {
                in.fail("source file \"" + fio_text_excerpt(value, 120) +
                        "\" is not <type><tab><md5 or -><tab><time><tab><path>");
            } else if (!source_paths.insert(f[3]).second) {
                in.fail("source file \"" + fio_text_excerpt(f[3], 120) + "\" is given twice");
            } else {
                KHD_SOURCE_FILE* sf = add_source_file(f[3], int(n));
                sf->set_md5_digest(f[1] == "-" ? std::string() : f[1]);
                // The writer stores the time as a plain integer; a negative one was refused above.
                sf->set_time_stamp(std::time_t(stamp));
            }
        } else if (key == "name") {
            auto const f = khd_split_tabs(value, 3);
            long long at = 0;
            // The position must fit the 32-bit key of the map, so 4294967295 is the highest
            // accepted. Names are collected per archive and applied after the file is read, so
            // name lines may stand before or after their partition line.
            if (f.size() != 3 || !khd_parse_int(f[0], n) || n < 0 || n >= 1000000 || !khd_parse_int(f[1], at) ||
                at < 0 || at > 0xFFFFFFFFll || f[2].empty()) {
                in.fail("name \"" + fio_text_excerpt(value, 120) + "\" is not <archive><tab><position><tab><path>");
            } else if (!names[f[0]].emplace(std::uint32_t(at), f[2]).second) {
                in.fail("name " + f[1] + " of archive " + f[0] + " is given twice");
            }
        } else if (key == "partition") {
            auto const f = khd_split_tabs(value, 2);
            // With "-" the number test is skipped and the partition is made without a netlist.
            if (f.size() != 2 || f[0].empty() || !(f[1] == "-" || (khd_parse_int(f[1], n) && n >= 0 && n < 1000000))) {
                in.fail("partition \"" + fio_text_excerpt(value, 120) + "\" is not <path><tab><archive number or ->");
            } else if (std::find_if(partitions.begin(), partitions.end(),
                                    [&f](auto const& p) { return p.first == f[0]; }) != partitions.end()) {
                in.fail("partition \"" + fio_text_excerpt(f[0], 120) + "\" is given twice");
            } else if (f[1] != "-" && !archives.insert(f[1]).second) {
                in.fail("archive " + f[1] + " is named by two partitions");
            } else {
                partitions.emplace_back(f[0], f[1]);
            }
        } else {
            in.fail("unknown key \"" + fio_text_excerpt(key, 80) + "\"");
        }
    }
    // Failures found after the loop clear the database before the message goes out, so source
    // files already added do not remain.
    auto fail = [&](std::string const& reason) {
        clear_contents();
        post_error("Can't read the design database -- " + reason);
        return false;
    };
    if (!in.error().empty()) return fail(in.error());
    if (revision.empty() || family_name.empty() || device.empty())
        return fail(in.path() + ": it names no " +
                    (revision.empty()      ? "revision"
                     : family_name.empty() ? "device family"
                                           : "device") +
                    " (keys revision, family and device are required)");
    // A caller that passes require_top as false can read a file that holds some other partition
    // alone.
    if (require_top && std::find_if(partitions.begin(), partitions.end(),
                                    [](auto const& p) { return p.first == "|"; }) == partitions.end())
        return fail(in.path() + ": it names no top partition (a line partition=|<tab><archive number or ->)");

    for (auto const& [path, archive] : partitions) {
        KHD_PARTITION* partition = get_partition(path);
        if (archive == "-") continue;
        // Archive 0 of snapshot 3 is read from the base name "snapshot_3_p0".
        std::unique_ptr<CDB_ATOM_NETLIST> netlist = khd_read_netlist(base + "_p" + archive);
        if (!netlist) {
            clear_contents();
            return false;
        }
        // The name space is attached before the names, because those names are made in this same
        // name space.
        khd_attach_namespace(netlist.get(), m_namespace.get());
        if (auto const found = names.find(archive); found != names.end())
            khd_restore_names(netlist.get(), m_namespace.get(), found->second);
        partition->get_state(KHD_PARTITION::s_unspecified)->set_atom_netlist(std::move(netlist));
    }
    // Has to follow the partitions, so that the chip entry finds the top netlist, and has to
    // precede the options and statuses, which are set in the view made here.
    set_compiled_for(revision, family, device);
    for (auto const& [variable, value] : options)
        m_view->m_namespace->get_option_interface()->set_option(ACF_VARIABLE_TYPE_ENUM(variable), value);
    for (int status : statuses) m_view->m_namespace->set_compile_status(status, true);
    return true;
}

// Posts a message for the first item it refuses. Without a view the design cannot be stored,
// because load_files requires the revision, family and device that come from it.
bool KHD_DATABASE::check_storable() const {
    // What the stored form cannot hold is refused before anything is written.
    auto refuse = [this](std::string const& what, std::string const& text) {
        post_error("Can't write the design database -- " + what + " \"" + fio_text_excerpt(text, 120) +
                   "\" holds a control byte");
        return false;
    };
    if (!m_view) {
        post_error("Can't write the design database -- the design names no compiled revision, family and device");
        return false;
    }
    {
        if (!khd_is_plain_name(m_view->get_revision_namespace()->get_name()))
            return refuse("revision name", m_view->get_revision_namespace()->get_name());
        if (!khd_is_plain_name(m_view->get_chip_entry()->get_device_name()))
            return refuse("device name", m_view->get_chip_entry()->get_device_name());
        for (int variable : s_stored_options) {
            auto const* value =
                m_view->get_revision_namespace()->get_option_interface()->find_option(ACF_VARIABLE_TYPE_ENUM(variable));
            // Tabs are allowed here and in source paths because both are the last field of their
            // line.
            if (value != nullptr && khd_find_unstorable(value->m_text.get_value(), true) != std::string::npos)
                return refuse("option value", value->m_text.get_value());
        }
    }
    for (auto const& sf : m_source_files)
        if (khd_find_unstorable(sf->get_full_path(), true) != std::string::npos || sf->get_full_path().empty())
            return refuse("source file name", sf->get_full_path());
    // A partition path is followed by a tab and the archive number, so a tab inside it would move
    // the field border when read back; unlike the values above it may hold none.
    for (auto const& [path, partition] : m_partitions)
        if (khd_find_unstorable(path, false) != std::string::npos || path.empty())
            return refuse("partition path", path);
    return true;
}

// The order matters: contents are checked before a folder is made, the snapshot's own files come
// next, and the index is last. A snapshot counts as present once the index lists it, so files left
// by a commit that stopped earlier are not offered by load().
bool KHD_DATABASE::commit() {
    if (!check_storable()) return false;
    std::error_code ec;
    fs::create_directories(m_directory, ec);
    if (ec || !fs::is_directory(m_directory, ec)) {
        post_error("Can't write the design database -- directory " + m_directory + " cannot be made");
        return false;
    }
    std::vector<int> snapshots;
    std::string error;
    // An index that cannot be read stops the commit. Going on with an empty list would write a new
    // index that no longer lists the earlier snapshots.
    if (!read_index(snapshots, error)) {
        post_error(error);
        return false;
    }
    // Continues after the highest number and does not fill gaps: 1, 2, 4 is followed by 5, and the
    // first commit makes 1.
    int const number = snapshots.empty() ? 1 : snapshots.back() + 1;
    std::string const base = (fs::path(m_directory) / ("snapshot_" + std::to_string(number))).string();
    if (!write_files(base, "# design database snapshot " + std::to_string(number), nullptr)) return false;
    snapshots.push_back(number);
    std::ostringstream index;
    for (int s : snapshots) index << "snapshot=" << s << "\n";
    if (!khd_write_file((fs::path(m_directory) / "design.khd").string(), index.str())) {
        post_error("Can't write the design database index in " + m_directory);
        return false;
    }
    m_current_snapshot = number;
    return true;
}

// Writes the archives while building the text in memory and puts the text file down last, so the
// archives it names exist by then. With only_partition set, the other partitions are left out, and
// the result may have no top partition.
bool KHD_DATABASE::write_files(std::string const& base, std::string const& comment, std::string const* only_partition) {
    // Checked here as well as in commit(), because this function can be called on its own; in a
    // commit the first check comes before the folder is made.
    if (!check_storable()) return false;
    std::ostringstream text;
    text << comment << "\n";
    if (m_view) {
        CDB_CHIP_DB_ENTRY const* chip = m_view->get_chip_entry();
        text << "revision=" << m_view->get_revision_namespace()->get_name() << "\n";
        text << "family=" << dstr_get_user_string(chip->get_user_family_enum()) << "\n";
        text << "device=" << chip->get_device_name() << "\n";
        // Writes just the statuses that are set, so a missing line means not set when read back.
        for (int status : s_stored_statuses)
            if (m_view->get_revision_namespace()->test_compile_status(status))
                text << "compile_status=" << status << "\n";
        for (int variable : s_stored_options) {
            auto const* value =
                m_view->get_revision_namespace()->get_option_interface()->find_option(ACF_VARIABLE_TYPE_ENUM(variable));
            if (value != nullptr) text << "option=" << variable << "\t" << value->m_text.get_value() << "\n";
        }
    }
    for (auto const& sf : m_source_files)
        text << "source_file=" << sf->get_type() << "\t" << (sf->get_md5_digest().empty() ? "-" : sf->get_md5_digest())
             << "\t" << static_cast<long long>(sf->get_time_stamp()) << "\t" << sf->get_full_path() << "\n";
    // Counts archives and not partitions. If the first and third partition have netlists and the
    // second has none, the lines carry 0, "-" and 1.
    int k = 0;
    for (auto const& [path, partition] : m_partitions) {
        if (only_partition != nullptr && path != *only_partition) continue;
        CDB_ATOM_NETLIST const* netlist = partition->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist();
        if (netlist == nullptr) {
            text << "partition=" << path << "\t-\n";
            continue;
        }
        if (!khd_write_netlist(base + "_p" + std::to_string(k), *netlist)) return false;
        // The name lines carry the archive number k, which is how load_files matches them to the
        // partition line that follows.
        for (auto const& [id, name] : khd_collect_names(netlist))
            text << "name=" << k << "\t" << id << "\t" << name << "\n";
        text << "partition=" << path << "\t" << k << "\n";
        ++k;
    }
    if (!khd_write_file(base + ".khd", text.str())) {
        post_error("Can't write the design database snapshot " + base + ".khd");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- lock
int KHD_DATABASE_LOCK::default_timeout_seconds() {
    // The configuration value is in seconds, 60 by default; a negative one counts as 0, which
    // means a single try without waiting.
    int const seconds = cfg_get_int_value("khd_database_lock_timeout", 60);
    return seconds < 0 ? 0 : seconds;
}

bool KHD_DATABASE_LOCK::acquire(std::string const& directory, std::string const& project, int timeout_seconds) {
    // A lock already held is kept and the arguments are not looked at, so this object must be
    // released before it can lock another project.
    if (m_fd >= 0) return true;
    // The lock is the project folder's own (the database folder's parent),
    // opened read-only: taking it, or being refused it, makes no file and no
    // folder, and a project without a database stays without one.
    fs::path database = fs::path(directory).lexically_normal();
    // A trailing slash survives normalising and leaves an empty file name, so one level is removed
    // first: "/p/db/" and "/p/db" both lead to "/p". A bare "db" has an empty parent, which
    // becomes ".".
    if (!database.has_filename()) database = database.parent_path();
    std::string path = database.parent_path().string();
    if (path.empty()) path = ".";
    // O_CLOEXEC keeps the descriptor out of programs started by exec; the lock belongs to the open
    // file and would otherwise last as long as such a program kept it open.
    int const fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    auto post = [&project](std::string const& reason) {
        auto* msg = new MSG_E;
        msg->set_text("Can't lock the design database of project " + project + " -- " + reason + "/EKHD_DATABASE_LOCK");
        msg_post(msg, nullptr);
        return false;
    };
    if (fd < 0) return post("cannot open " + path + ": " + std::strerror(errno));
    // The steady clock keeps the wait unaffected by changes of the system time.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    for (;;) {
        // Tried before the deadline is looked at, so a timeout of 0 still gets one try. The
        // non-blocking form is what lets the loop give up; a blocking flock would ignore the
        // timeout.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        int const e = errno;
        // An interrupted call is repeated at once; other errors except a busy lock end the wait.
        if (e == EINTR) continue;
        if (e != EWOULDBLOCK) {
            ::close(fd);
            return post("cannot lock " + path + ": " + std::strerror(e));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return post("another run holds the lock of " + path + " (waited " + std::to_string(timeout_seconds) +
                        " s); run again when it has ended");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The descriptor is stored only with the lock taken, so m_fd >= 0 means that the lock is held.
    m_fd = fd;
    return true;
}

// Does nothing without a lock, so it may be called twice; the -1 also allows a later acquire().
void KHD_DATABASE_LOCK::release() {
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

// ---------------------------------------------------------------- design and root
KHD_DESIGN::KHD_DESIGN(std::string name, std::string database_directory)
    : m_name(std::move(name)), m_database(std::make_unique<KHD_DATABASE>(this, std::move(database_directory))) {}

KHD_DESIGN::~KHD_DESIGN() {
    // Runs first, while the view in the database is alive, because it takes the addresses of
    // members of this design out of the revision's and the facade's tables. The state holder
    // follows, as it points to the database.
    release_setup();
    m_state_holder.reset();
    m_kdb_service.reset();
}

KDB_SERVICE* KHD_DESIGN::get_kdb_service() {
    // Made on first use with the database folder of that moment; the same service is returned
    // afterwards.
    if (!m_kdb_service) m_kdb_service = std::make_unique<KDB_SERVICE>(m_database->get_directory());
    return m_kdb_service.get();
}

KHD_STATE_HOLDER* KHD_DESIGN::get_state_holder() {
    if (!m_state_holder) m_state_holder = std::make_unique<KHD_STATE_HOLDER>(m_database.get());
    return m_state_holder.get();
}

// The state object is made once and its path is changed in place when another snapshot becomes
// current, so a pointer from an earlier call stays usable but then names the new snapshot. With
// nothing loaded the element is "snapshot_0".
KDB_BASIC_STATE* KHD_STATE_HOLDER::get_state() {
    const std::string snapshot = "snapshot_" + std::to_string(m_database->get_current_snapshot());
    if (!m_state) {
        KDB_PATH path;
        path.set_element(KDB_PATH::SNAPSHOT_ELEMENT, snapshot);
        m_state = std::make_unique<KDB_BASIC_STATE>(path, false);
    } else if (m_state->get_path().get_element(KDB_PATH::SNAPSHOT_ELEMENT) != snapshot) {
        KDB_PATH path = m_state->get_path();
        path.set_element(KDB_PATH::SNAPSHOT_ELEMENT, snapshot);
        m_state->set_path(path);
    }
    return m_state.get();
}

KHD_ROOT& KHD_ROOT::get() {
    // Allocated once and not deleted, so a facade destroyed late in the process still finds the
    // root through the hook. The hook is registered here once, together with the root.
    static KHD_ROOT* s_root = [] {
        cmp_facade_add_destroy_hook([](CMP_FACADE* facade) { KHD_ROOT::get().forget_facade(facade); });
        return new KHD_ROOT;
    }();
    return *s_root;
}

// Called when a facade is destroyed. The pointer is dropped but the design stays, so its contents
// remain reachable by name; a facade that is not the bound one changes nothing.
void KHD_ROOT::forget_facade(CMP_FACADE* facade) {
    if (facade == nullptr || facade != m_facade) return;
    m_facade = nullptr;
}

bool KHD_ROOT::bind_facade(CMP_FACADE* facade) {
    if (facade == nullptr) return false;
    // Binding the same facade again keeps the design with what it has loaded. After remove_design
    // there is no design, so the same facade gets a new one.
    if (facade == m_facade && m_design) return true;
    m_facade = facade;
    // Assigning the new design destroys the former one, and pointers into it end here. Nothing is
    // loaded yet; the database folder is "db" in the project's folder.
    m_design = std::make_unique<KHD_DESIGN>("", (fs::path(facade->get_project_full_path()) / "db").string());
    return true;
}

bool KHD_ROOT::has_design(std::string const& name) const { return m_design && m_design->get_name() == name; }

KHD_DESIGN* KHD_ROOT::get_design(std::string const& name) const { return has_design(name) ? m_design.get() : nullptr; }

// Available means that the design has a view, from a load or from set_compiled_for. The design
// made by bind_facade has an empty name, so an empty name does not tell that nothing is available;
// use the return value.
bool KHD_ROOT::is_current_snapshot_available(std::string& name) const {
    const bool available = m_design && m_design->get_current_view() != nullptr;
    name = available ? m_design->get_name() : std::string();
    return available;
}

KHD_DESIGN* KHD_ROOT::get_current_design() const {
    std::string name;
    return is_current_snapshot_available(name) ? m_design.get() : nullptr;
}

// Removes the design from memory; the stored snapshots are not touched and the facade stays bound.
bool KHD_ROOT::remove_design(std::string const& name) {
    if (!has_design(name)) return false;
    // The facade's chip entry lies in this design's view, so it is taken out before the design
    // goes. An entry from elsewhere is left alone.
    if (m_facade != nullptr && m_facade->get_chip_entry() == m_design->get_database()->get_chip_entry())
        m_facade->set_chip_entry(nullptr);
    m_design.reset();
    return true;
}

void KHD_ROOT::reset() {
    if (m_facade != nullptr && m_design && m_facade->get_chip_entry() == m_design->get_database()->get_chip_entry())
        m_facade->set_chip_entry(nullptr);
    // The design goes before the facade pointer is cleared: its release_setup asks the root for
    // the bound facade and would otherwise leave the design's entries set in the facade's
    // instance.
    m_design.reset();
    m_facade = nullptr;
}

// ---------------------------------------------------------------- utilities
KHD_DATABASE_UTILS KHD_DATABASE_UTILS::for_facade(CMP_FACADE* facade) {
    KHD_ROOT& root = KHD_ROOT::get();
    // Any facade but the bound one gives an object without a design, on which the member functions
    // that need the design answer false.
    return KHD_DATABASE_UTILS(facade != nullptr && facade == root.get_facade() ? root.get_design("") : nullptr);
}

// The load number and the load setting are not used. A false result from load() ends the call
// before the device and the facade are touched.
bool KHD_DATABASE_UTILS::load_design(KHD_DATABASE* database, KHD_SNAPSHOT snapshot, int, KHD_LOAD_SETTING) {
    if (database == nullptr) return false;
    if (!database->load(snapshot)) return false;
    // The loaded design's device becomes the process's device when none is current.
    if (DMGR_UTILITY::get_current_device() == nullptr && database->get_chip_entry() != nullptr)
        DMGR_UTILITY::create_device(database->get_chip_entry()->get_part_enum());
    KHD_ROOT& root = KHD_ROOT::get();
    // The facade gets the entry only if this database belongs to the bound design. Each load makes
    // a new view, so the entry has to be handed over again each time.
    if (root.get_facade() != nullptr && root.get_design("") != nullptr &&
        root.get_design("")->get_database() == database)
        root.get_facade()->set_chip_entry(database->get_chip_entry());
    return true;
}

// With load_if_needed false this merely asks whether the wanted snapshot is the current one. With
// snapshots 1 and 2 stored and 1 loaded, asking for the latest gives 2, which is loaded or
// answered with false.
bool KHD_DATABASE_UTILS::set_current_snapshot(KHD_SNAPSHOT snapshot, bool load_if_needed, bool) {
    if (m_design == nullptr) return false;
    KHD_DATABASE* db = m_design->get_database();
    std::vector<int> const snapshots = db->get_snapshots();
    int const wanted = snapshot.m_latest
                           ? (snapshots.empty() ? 0 : *std::max_element(snapshots.begin(), snapshots.end()))
                           : snapshot.m_number;
    // The test for 0 matters: an unloaded database has current snapshot 0, and with no stored
    // snapshot the wanted number is 0 too, which would pass as success.
    if (wanted != 0 && wanted == db->get_current_snapshot()) return true;
    return load_if_needed && load_design(db, snapshot, 0, KHD_LOAD_SETTING());
}

// The script name is not used; the setup is built from the current view. Without a view it answers
// false and leaves an earlier setup as it is.
bool KHD_DESIGN::run_setup_script(CMP_FACADE* facade, const char*) {
    KHD_DESIGN_VIEW* const view = get_current_view();
    if (view == nullptr) return false;
    // An earlier setup is undone first, so its name manager and table entries do not remain beside
    // the new ones.
    release_setup();
    m_name_mgr = std::make_unique<HDB_NAME_MGR>(view->get_revision_namespace(),
                                                view->get_revision_namespace()->get_option_interface());
    HDB_NAME_MGR::set_current(m_name_mgr.get());
    m_db_entries.set_chip_db_entry(view->get_chip_entry());
    // The revision and, below, the facade's instance get the address of a member of this design,
    // which release_setup has to withdraw before the design ends.
    CDB_CMP_ENTRY::set_db_entries_of(view->get_revision_namespace(), &m_db_entries);
    if (facade != nullptr && facade->get_cap_instance() != nullptr) {
        facade->get_cap_instance()->set_db_entries(&m_db_entries);
        // Remembered so that release_setup withdraws the entries from this facade and not from one
        // bound later.
        m_setup_facade = facade;
    }
    return true;
}

void KHD_DESIGN::release_setup() {
    // The name manager doubles as the sign that a setup exists, so a second call does nothing.
    if (!m_name_mgr) return;
    CDB_CMP_ENTRY::set_db_entries_of(m_name_mgr->get_cap_namespace(), nullptr);
    // The root is asked first because it forgets a destroyed facade; the comparison then fails and
    // the stored pointer is not followed. Entries that someone else has set in the instance since
    // then are left in place.
    if (m_setup_facade != nullptr && KHD_ROOT::get().get_facade() == m_setup_facade &&
        m_setup_facade->get_cap_instance() != nullptr &&
        m_setup_facade->get_cap_instance()->get_db_entries() == &m_db_entries)
        m_setup_facade->get_cap_instance()->set_db_entries(nullptr);
    m_setup_facade = nullptr;
    m_db_entries.set_chip_db_entry(nullptr);
    m_name_mgr.reset();  // stops being current
}

// Empties the memory and leaves the stored files alone. The number 0 makes a later
// set_current_snapshot load again and not take the old snapshot for current.
void KHD_DATABASE::unload() {
    clear_contents();
    m_current_snapshot = 0;
}

bool KHD_DATABASE_UTILS::unload_design() {
    if (m_design == nullptr) return false;
    // The setup refers to the view's revision and chip entry, so it is released before unload()
    // destroys the view.
    m_design->release_setup();
    KHD_DATABASE* const db = m_design->get_database();
    KHD_ROOT& root = KHD_ROOT::get();
    // Compared and cleared while the chip entry still exists; after unload() the facade would hold
    // a pointer to a destroyed entry.
    if (root.get_facade() != nullptr && db->get_chip_entry() != nullptr &&
        root.get_facade()->get_chip_entry() == db->get_chip_entry())
        root.get_facade()->set_chip_entry(nullptr);
    db->unload();
    return true;
}

bool KHD_DATABASE_UTILS::commit_design(bool) { return m_design != nullptr && m_design->get_database()->commit(); }

// Rereads the open project as a whole: the two leading arguments are not used, and the name space
// is merely required not to be null. False means that no project is open or that the reread
// failed.
bool khd_reread_instance_asgns_from_ksf(const char*, int, HDB_NAMESPACE* name_space) {
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    return name_space != nullptr && acf != nullptr && acf->is_project_open() && acf->reread();
}

// Null when no design is bound or the top partition has no netlist. The netlist stays owned by its
// partition, so a caller must fetch it again after a load or unload.
CDB_ATOM_NETLIST* khd_get_current_root_netlist() {
    KHD_DESIGN* design = KHD_ROOT::get().get_design("");
    if (design == nullptr) return nullptr;
    return design->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->get_atom_netlist();
}
