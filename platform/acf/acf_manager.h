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
//   writes every value back, sorted by name, replacing the file only once it
//   is written whole.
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
// Opening fails (false, with an error posted) when the directory or the
// settings file does not exist, unless the bypass status is set
// (set_bypass_project_open_failure_status): then the project opens with no
// settings and the file is made by the first store(). A settings file that
// exists and cannot be read fails the open even then.
#pragma once

#include "platform/hdb/hdb_fwd.h"

#include <atomic>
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

// The input of a value query: the variable asked for.
class ACF_MGR_INPUT_PARAMETERS {
  public:
    void set_variable_type(ACF_VARIABLE_TYPE_ENUM variable) { m_variable = variable; }
    ACF_VARIABLE_TYPE_ENUM get_variable_type() const { return m_variable; }

  private:
    ACF_VARIABLE_TYPE_ENUM m_variable = ACF_VARIABLE_TYPE_ENUM(0);
};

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

    // The value of the variable; null when the project has none (or is not open).
    // Valid until the value changes.
    const char* get_value(ACF_MGR_INPUT_PARAMETERS const& input) const;
    // Sets (or with an empty value, removes) a value of the open project.
    void set_value(ACF_VARIABLE_TYPE_ENUM variable, std::string const& value);
    // Rereads the settings file of the open project; false when it cannot be read.
    bool reread();
    // Writes the settings file; false (nothing written) without open project,
    // when read-only or when the file cannot be written.
    bool store(bool flag1, bool flag2);
    // Rewrites the settings file ordered by the file categories of its
    // variables, dropping comments; every variable of this manager is of one
    // category, so the order is that of store(). False (the file left as it
    // was) when store() fails.
    bool write_revision_file_using_file_category_model();
    // How often store() wrote the file since the process started.
    unsigned get_store_count() const { return m_store_count; }

    void set_bypass_project_open_failure_status(bool bypass) { m_bypass = bypass; }
    bool get_bypass_project_open_failure_status() const { return m_bypass; }

  private:
    enum class READ { OK, MISSING, FAILED };
    // Reads a settings file into `values`. FAILED (with an error posted naming
    // the file, and the line for a damaged one) when it exists and cannot be
    // read, is not a regular file or holds a line over 1 MiB.
    READ read_file(std::string const& path, std::map<std::string, std::string>& values);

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
    std::string m_dir;
    std::string m_project;
    std::string m_revision;
    std::map<std::string, std::string> m_values;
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
