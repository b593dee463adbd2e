// The project manager: the open project, its revision's settings file and the
// locks that guard it.
//
// Model
// -----
// A project is a directory. Each revision of it has a settings file in that
// directory, "<revision>.ksf", of variable=value lines:
//
//     # comment
//     FAMILY=Jadeon
//     DEVICE=SYN_J300_P1
//
// - Variable names are the settings names of the assignment variables
//   (acf_get_variable_name: FAMILY 383, DEVICE 707, ...), or the variable's
//   number ("963=NORMAL"; kept under the variable's name when it has one,
//   so it is written back as "ROUTING_BACKANNOTATION_MODE=NORMAL"). White space around
//   names and values is trimmed; blank and '#' lines are skipped; a line
//   without '=', without a name, or holding a NUL or other control byte is
//   kept out of the settings and reported on stderr, once while the project
//   stays open (the file is read again by reread()).
// - A settings file that is not a regular file or holds a line longer than
//   1 MiB cannot be read: opening (or rereading) fails with an error naming
//   the file and the line.
// - One revision is open at a time (ACF_MANAGER::get_acf_manager(), the
//   process's one ACF_REVISION_MANAGER). Opening reads the file; store()
//   writes every value back, the plain ones first sorted by name, then the
//   other assignments, replacing the file only once it is written whole.
// - A settings file that exists and cannot be written (or has no write
//   permission at all) makes the project read-only: store() then fails and
//   changes nothing.
// - Reads and writes of values are guarded by a read-write lock that callers
//   take around their work: read_lock/read_unlock, write_lock/write_unlock
//   (`wait` false: try once). The manager itself does not check the locks.
//
//     ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
//     if (!acf->is_project_open()) acf->open_project(dir, "top", "top", false, true, true, true, true, true);
//     if (acf->read_lock(true)) {
//       ACF_MGR_INPUT_PARAMETERS in;
//       in.set_variable_type(ACF_VARIABLE_DEVICE);
//       const char* device = acf->get_value(in);   // null when not set
//       acf->read_unlock();
//     }
//
// Projects and revisions
// ----------------------
// A project may list its revisions in the project file "<dir>/<project>.kpf"
// (acf_project_file.h: read strictly, a broken file fails the open naming
// file and line); opening with an empty revision opens its active one.
// Without one the project has the one revision opened. The
// revision operations (add_revision_to_project, remove_revision_from_project,
// set_active_revision_name) write the project file, making it when missing.
//
// Assignments (acf_assignment.h): besides the plain values, a revision holds
// global assignments limited to an entity or section and instance
// assignments, read from and stored to the same settings file.
//
//     std::vector<ACF_ASSIGNMENT*> all;
//     acf->get_assignment_coll(nullptr, all, true);   // in file order
//     for (ACF_ASSIGNMENT* a : all) if (a->is_default_value()) a->remove();
//
// Opening fails (false, with an error posted) when the directory or the
// settings file does not exist, unless the bypass status is set
// (set_bypass_project_open_failure_status): then the project opens with no
// settings and the file is made by the first store(). A settings file that
// exists and cannot be read fails the open even then.
#pragma once

#include "platform/acf/acf_assignment.h"
#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

// Assignment variables the settings manager's users read beyond those of hdb_fwd.h.
inline constexpr ACF_VARIABLE_TYPE_ENUM ACF_VARIABLE_DEVICE = ACF_VARIABLE_TYPE_ENUM(707);
inline constexpr ACF_VARIABLE_TYPE_ENUM ACF_VARIABLE_ROUTING_BACK_ANNOTATION_MODE = ACF_VARIABLE_TYPE_ENUM(963);

// The settings name of a variable ("FAMILY"); its number as text when it has none.
std::string acf_get_variable_name(ACF_VARIABLE_TYPE_ENUM variable);
// The settings-file extension ("ksf").
const char* acf_get_settings_file_extension();

// The user text of a value of the project manager's enumerations: value
// ACF_ENUM_AUTO_DEVICE (49) is the automatic device, "AUTO"; "" for another.
inline constexpr int ACF_ENUM_AUTO_DEVICE = 49;
std::string acf_enum_type_to_user_string(int value);

// The user texts of enumerated values. Variable 180 (ACF_VARIABLE_REVISION_TYPE)
// knows 1 "Standard", 4 "PR_Base" (the partial-reconfiguration base) and
// 5 "PR_Impl" (a persona implementation); "" for any other value or variable.
inline constexpr ACF_VARIABLE_TYPE_ENUM ACF_VARIABLE_REVISION_TYPE = ACF_VARIABLE_TYPE_ENUM(180);
std::string acf_variable_enum_to_ui_string(ACF_VARIABLE_TYPE_ENUM variable, int value);
// The value of a user text (exact match), 0 for an unknown text; `flag` is
// the framework's option.
int acf_variable_ui_string_to_enum(ACF_VARIABLE_TYPE_ENUM variable, std::string const& text, bool flag);

class ACF_REVISION_MANAGER;
// The revision's global value of `variable` (`default_value` when it has
// none, or none is open); the three names (entity, section, instance) limit
// the lookup when given and are not read by this stand-in.
std::string acf_get_value(ACF_VARIABLE_TYPE_ENUM variable, ACF_REVISION_MANAGER const* acf, const char* default_value,
                          const char* entity, const char* section, const char* instance);

// A filter of assignments that a new revision takes from its base.
using ACF_ASSIGNMENT_FILTER = bool (*)(ACF_ASSIGNMENT const& assignment);

class ACF_REVISION_MANAGER {
  public:
    ACF_REVISION_MANAGER();
    ~ACF_REVISION_MANAGER();
    ACF_REVISION_MANAGER(ACF_REVISION_MANAGER const&) = delete;
    ACF_REVISION_MANAGER& operator=(ACF_REVISION_MANAGER const&) = delete;

    bool is_project_open() const { return m_open; }
    // Opens revision `revision` (the project name when empty) of the project in
    // `project_dir`. The six flags are the framework's open options; this
    // manager reads none of them. True when the project is open afterwards.
    bool open_project(std::string const& project_dir, std::string const& project_name, std::string const& revision,
                      bool flag1, bool flag2, bool flag3, bool flag4, bool flag5, bool flag6);
    // Told after a caller opened the project itself; recorded only.
    void set_project_opened_by_caller(bool opened) { m_opened_by_caller = opened; }
    bool is_project_opened_by_caller() const { return m_opened_by_caller; }
    // Closes the project without storing; the values are dropped.
    void close_project();

    const std::string& get_project_dir() const { return m_dir; }
    const std::string& get_project_name() const { return m_project; }
    const std::string& get_revision_name() const { return m_revision; }
    // The project folder (as get_project_dir); "" when none is open.
    const std::string& get_project_path() const { return m_dir; }
    // "<dir>/<project>.kpf" ("" when none is open), whether or not the file exists.
    std::string get_project_full_path() const;
    // The family named by the revision's FAMILY value; DEV_FAMILY_INVALID without one.
    DEV_FAMILY_ENUM get_project_family_enum() const;
    // The revisions in project order (the open one alone without a project file).
    std::vector<std::string> get_list_of_revisions_for_project() const;
    // The open revision; "" when no project is open.
    const std::string& get_active_revision_name() const { return m_revision; }
    // The name the open revision answers from now on, for tests of callers
    // that meet a project manager giving an empty one.
    void set_active_revision_name_for_test(std::string name) { m_revision = std::move(name); }
    // The display text of a settings-file category (information kind 0), or
    // its short name (kind 1); "" for another kind or number.
    std::string get_file_category_info(int category, int info_kind) const;

    // Makes `revision` (a listed one) the open revision: its settings file is
    // read (a missing one gives no values) and the project file names it
    // active. The values of the revision left are dropped unless stored. The
    // two flags are the framework's options; this manager reads neither.
    // False, with nothing changed, for an unknown revision or a file that
    // cannot be read or written.
    bool set_active_revision_name(std::string const& revision, bool flag1, bool flag2);
    // Adds revision `name` after the last one. With `copy`, its settings file
    // starts from the assignments of `based_on` that `filter` accepts (all
    // without a filter), else empty; each record of `records` is then set
    // in it. 0 on success; 1 a bad or taken name or no project open, 2 an
    // unknown or unreadable base, 3 a settings file of that name exists
    // already, 4 a file could not be written. The flags are the framework's.
    int add_revision_to_project(std::string const& name, bool copy, std::string const& based_on,
                                ACF_ASSIGNMENT_FILTER filter, std::vector<ACF_MGR_INPUT_PARAMETERS*> const* records,
                                bool flag1, bool flag2);
    // Side managers: the revision manager of another revision of the open
    // project, read apart from the open one (its own values and locks).
    // load_side_revision_if_needed reads it once (0; 1 no project open or not
    // a listed revision other than the open one, 2 its settings file is
    // missing or cannot be read); retain_side_manager hands it out (0; 1
    // not loaded) until release_side_manager, as often as retained. Closing
    // the project drops the side managers nobody retains.
    int load_side_revision_if_needed(std::string const& revision);
    int retain_side_manager(std::string const& revision, ACF_REVISION_MANAGER*& side);
    void release_side_manager(ACF_REVISION_MANAGER* side);
    // The settings file of the open revision (as get_settings_file_path).
    std::string get_active_revision_path() const { return get_settings_file_path(); }

    // Takes `revision` out of the project's list (its settings file stays).
    // False for the open revision, an unknown one, the last one, or a
    // project file that cannot be written.
    bool remove_revision_from_project(std::string const& revision, bool flag);
    // "<dir>/<revision>.ksf" of the open project ("" when none is open).
    std::string get_settings_file_path() const;

    // Whether the settings file exists and cannot be written.
    bool is_read_only() const;

    // A refused lock (held the other way and `wait` false, or refused for a
    // test) answers false. An unlock of a lock nobody holds does nothing.
    bool read_lock(bool wait);
    void read_unlock();
    bool is_read_locked() const { return m_readers.load() > 0; }
    bool write_lock(bool wait);
    // `store` is recorded for the caller's intent; the lock is released either way.
    void write_unlock(bool store);
    bool is_write_locked() const { return m_write_locked; }

    // Test API: what the locks were asked, so a test can tell that a caller
    // released exactly the locks it took; and locks refused from now on.
    struct LOCK_COUNTS {
        unsigned read_taken = 0;
        unsigned read_released = 0;
        unsigned write_taken = 0;
        unsigned write_released = 0;
        unsigned refused = 0;
    };
    LOCK_COUNTS get_lock_counts() const;
    void reset_lock_counts();
    void set_refuse_locks_for_test(bool refuse) { m_refuse_locks = refuse; }
    // Test API: each add_revision_to_project call as passed (records as
    // "<variable> entity=<e> to=<t> enum=<n> value=<v>"), and a result that
    // the next calls answer instead of adding (0: add as usual).
    struct ADD_REVISION_CALL {
        std::string name;
        bool copy = false;
        std::string based_on;
        ACF_ASSIGNMENT_FILTER filter = nullptr;
        bool has_records = false;
        std::vector<std::string> records;
        bool flag1 = false;
        bool flag2 = false;
    };
    std::vector<ADD_REVISION_CALL> const& get_add_revision_log() const { return m_add_log; }
    void clear_add_revision_log() { m_add_log.clear(); }
    void set_add_revision_refusal_for_test(int result) { m_add_refusal = result; }
    // Test API: retain_side_manager of `revision` answers 1 ("" for none).
    void set_refuse_retain_for_test(std::string revision) { m_refuse_retain = std::move(revision); }

    // The value of the variable; null when the project has none (or is not open).
    // Valid until the value changes.
    const char* get_value(ACF_MGR_INPUT_PARAMETERS const& input) const;
    // The value as a number of the variable's enumeration: a numeric value
    // as written, a user text through acf_variable_ui_string_to_enum; 0 when
    // the project has none.
    int get_value_enum(ACF_MGR_INPUT_PARAMETERS const& input) const;
    // Sets (or with an empty value, removes) a value of the open project.
    void set_value(ACF_VARIABLE_TYPE_ENUM variable, std::string const& value);

    // Removes the assignments that are valid for one family only, after the
    // project's family changed (counted for the tests: get_purge_count).
    void purge_invalid_assignments_on_family_change();
    unsigned get_purge_count() const { return m_purge_count; }
    // Test API: the variables of each set_assignment call, in order.
    std::vector<int> const& get_set_assignment_log() const { return m_set_log; }
    void clear_set_assignment_log() { m_set_log.clear(); }

    // Sets the assignment `input` names (an instance one when it has a
    // target) to its value; an empty value removes it. False without open
    // project, without variable, with a source but no target, or with a
    // text holding a control byte.
    bool set_assignment(ACF_MGR_INPUT_PARAMETERS const& input);
    // The present assignments in file order into `out` (cleared first):
    // with `input`, those of its variable (when not 0) and of its entity,
    // section, source and target (each when given); without, all of them
    // under the category filter. `flag` is the framework's option.
    void get_assignment_coll(ACF_MGR_INPUT_PARAMETERS const* input, std::vector<ACF_ASSIGNMENT*>& out, bool flag) const;
    // The present instance assignments matching `input` as above.
    void get_instance_assignment_coll(ACF_MGR_INPUT_PARAMETERS const& input, std::vector<ACF_ASSIGNMENT*>& out) const;
    // Removes the global assignments matching `input`; how many. Each call
    // is recorded ("<variable> <value>", get_removal_log).
    int remove_assignment(ACF_MGR_INPUT_PARAMETERS const& input);
    std::vector<std::string> const& get_removal_log() const { return m_removal_log; }

    // The assignments changed since the shell's last change notification,
    // in order of change. This stand-in lists those a test adds.
    using CHANGE_LIST = std::list<ACF_ASSIGNMENT*>;
    CHANGE_LIST::const_iterator get_change_list_begin_iter() const { return m_change_list.begin(); }
    CHANGE_LIST::const_iterator get_change_list_end_iter() const { return m_change_list.end(); }
    // Test API: a changed assignment of settings name `name` (owned by the
    // manager), and an empty list again.
    void add_changed_assignment_for_test(std::string const& name, std::string const& value);
    void clear_change_list_for_test();

    // Brings the revision's files up to date before a tool reads them
    // (`all`: every pending change; `files`: only those, null for all).
    // Recorded as "update_project_files <all> <files or null> <write-locked>"
    // (get_update_log); nothing else here.
    void update_project_files(bool all, std::vector<std::string> const* files);
    std::vector<std::string> const& get_update_log() const { return m_update_log; }
    // Takes in what tools changed in the project's files; counted.
    void synchronize() { ++m_synchronize_count; }
    unsigned get_synchronize_count() const { return m_synchronize_count; }
    // Test API: the three logs and the count emptied.
    void clear_ip_action_logs_for_test();
    // Removes the instance assignments matching `input`; how many.
    int remove_instance_assignment(ACF_MGR_INPUT_PARAMETERS const& input);
    // Removes every assignment of the editor category; how many.
    int remove_all_assignments_of_ase_category(ASE_CATEGORY_ENUM category);
    // Later collections without input hold only `category` (set once per
    // category to allow several); reset_filters allows all again.
    void set_file_category_filter(ACF_FILE_CATEGORY_ENUM category);
    void reset_filters();

    // The assignments of settings file `path` (not the open revision's):
    // all of them, or with `variables` only those of the listed variables.
    // False, with an error posted naming the file and line, when the file
    // cannot be read. The assignments belong to the caller.
    bool read_assignment_setting_file(std::string const& path, std::vector<ACF_VARIABLE_TYPE_ENUM> const* variables,
                                      std::vector<std::unique_ptr<ACF_ASSIGNMENT>>& out, bool flag);
    // Rereads the settings file of the open project; false when it cannot be read.
    bool reread();
    // Writes the settings file; false (nothing written) without open project,
    // when read-only or when the file cannot be written.
    bool store(bool flag1, bool flag2);
    // Rewrites the settings file ordered by the file categories of its
    // variables (by name within a category), dropping '#' comments. False
    // (the file left as it was) when it cannot be written, as store().
    bool write_revision_file_using_file_category_model();
    // How often store() wrote the file since the process started.
    unsigned get_store_count() const { return m_store_count; }

    void set_bypass_project_open_failure_status(bool bypass) { m_bypass = bypass; }
    bool get_bypass_project_open_failure_status() const { return m_bypass; }

  private:
    enum class READ { OK, MISSING, FAILED };
    using ASSIGNMENTS = std::vector<std::unique_ptr<ACF_ASSIGNMENT>>;
    // Reads a settings file into `assignments` (a later line replaces an
    // earlier one of the same assignment). FAILED (with an error posted naming
    // the file, and the line for a damaged one) when it exists and cannot be
    // read, is not a regular file, holds a line over 1 MiB or a broken "@" line.
    READ read_file(std::string const& path, ASSIGNMENTS& assignments, bool report_skipped);
    ACF_ASSIGNMENT const* find_global(std::string const& name) const;
    // Writes the present assignments in `order` (plain ones first, each by
    // name, when false; by category when true).
    bool write_settings(bool by_category);
    // Reads the project file into the revision list; false with an error posted.
    bool read_project_file();
    bool write_project_file();
    void adopt(ASSIGNMENTS& assignments);

    bool m_open = false;
    bool m_opened_by_caller = false;
    bool m_bypass = false;
    bool m_write_locked = false;
    bool m_refuse_locks = false;
    std::atomic<int> m_readers{0};
    struct LOCK_COUNTERS {
        std::atomic<unsigned> read_taken{0}, read_released{0}, write_taken{0}, write_released{0}, refused{0};
    };
    LOCK_COUNTERS m_lock_counts;
    unsigned m_store_count = 0;
    unsigned m_purge_count = 0;
    unsigned m_synchronize_count = 0;
    std::vector<std::string> m_removal_log;
    std::vector<std::string> m_update_log;
    std::vector<std::unique_ptr<ACF_ASSIGNMENT>> m_changed_assignments;
    CHANGE_LIST m_change_list;
    std::vector<int> m_set_log;
    std::vector<ADD_REVISION_CALL> m_add_log;
    int m_add_refusal = 0;
    std::string m_refuse_retain;
    std::string m_dir;
    std::string m_project;
    std::string m_revision;
    ASSIGNMENTS m_assignments;  // file order; removed ones stay until the revision closes
    std::vector<std::string> m_revisions;
    bool m_has_project_file = false;
    std::set<int> m_category_filter;
    struct SIDE {
        std::unique_ptr<ACF_REVISION_MANAGER> manager;
        int retained = 0;
    };
    std::map<std::string, SIDE> m_sides;
    std::set<std::pair<size_t, size_t>> m_reported_lines;  // (line number, hash of its text) reported as malformed
    std::shared_mutex m_lock;
};

class ACF_MANAGER {
  public:
    // The process's settings manager; never null in this stand-in.
    static ACF_REVISION_MANAGER* get_acf_manager();
    // Test API: makes get_acf_manager() answer null (true) or the manager again.
    static void set_unavailable_for_test(bool unavailable);
};
