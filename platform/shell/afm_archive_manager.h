// The graphical shell's archive manager and its in-process flow layer, as
// the archive dialogs of the project plug-in use them.
//
// The manager offers named file sets, each a list of file subsets, and
// resolves a subset into the project files it stands for. There is no shell
// behind it here: a test gives it its contents (afm_set_archive_contents),
// among them usually a set "Custom" and a subset "Version compatible
// database files". The manager owns its sets and subsets; the pointers it
// hands out stay valid until the contents are set again.
//
//     AFM_ARCHIVE_MANAGER* afm = AFM_ARCHIVE_MANAGER::get_instance();
//     std::vector<std::string> files;
//     if (afm->get_files_to_archive(afm->get_file_subset("src"), files)) ...
//
// flow_execute runs a flow request in the shell's own process: it is
// recorded ("flow_execute <app> <target> [<strings>] [<bools>] <flag> <n> <m>")
// with the frame manager's requests (kui_recorded_requests) and answers what
// the test set (0, success, by default).
//
// GUI thread only.
#pragma once

#include <string>
#include <vector>

class AFM_FILE_SUBSET {
  public:
    AFM_FILE_SUBSET(std::string id, std::string ui_name, std::string description, std::vector<std::string> files,
                    bool needs_velmora_map = false)
        : m_id(std::move(id)),
          m_ui_name(std::move(ui_name)),
          m_description(std::move(description)),
          m_files(std::move(files)),
          m_needs_velmora_map(needs_velmora_map) {}

    std::string const& get_id() const { return m_id; }
    std::string const& get_ui_name() const { return m_ui_name; }
    std::string const& get_description() const { return m_description; }
    std::vector<std::string> const& get_files() const { return m_files; }
    bool needs_velmora_map() const { return m_needs_velmora_map; }

  private:
    std::string m_id, m_ui_name, m_description;
    std::vector<std::string> m_files;
    bool m_needs_velmora_map;
};

class AFM_FILE_SET {
  public:
    AFM_FILE_SET(std::string id, std::string ui_name, bool is_default, std::vector<std::string> subset_ids)
        : m_id(std::move(id)),
          m_ui_name(std::move(ui_name)),
          m_default(is_default),
          m_subset_ids(std::move(subset_ids)) {}

    std::string const& get_id() const { return m_id; }
    std::string const& get_ui_name() const { return m_ui_name; }
    bool is_default() const { return m_default; }
    // The set's subsets, in the set's order (those the manager knows).
    std::vector<AFM_FILE_SUBSET*> get_file_subsets() const;

  private:
    std::string m_id, m_ui_name;
    bool m_default;
    std::vector<std::string> m_subset_ids;
};

class AFM_ARCHIVE_MANAGER {
  public:
    // The shell's manager; null after afm_set_archive_manager_available(false).
    static AFM_ARCHIVE_MANAGER* get_instance();

    std::vector<AFM_FILE_SET*> const& get_file_sets() const { return m_set_pointers; }
    std::vector<AFM_FILE_SUBSET*> const& get_file_subsets() const { return m_subset_pointers; }
    // The subset of `id` (exact match); null for none.
    AFM_FILE_SUBSET* get_file_subset(std::string const& id) const;
    // Appends the files `subset` stands for to `files`; false (nothing
    // appended) for a null subset or one that stands for no file.
    bool get_files_to_archive(AFM_FILE_SUBSET const* subset, std::vector<std::string>& files) const;
    // Whether archiving `subsets` needs the design's map (some subset says so).
    bool is_velmora_map_required(std::vector<AFM_FILE_SUBSET*> const& subsets) const;

    // ---------------------------------------------------------------- test API
    void set_contents(std::vector<AFM_FILE_SET> sets, std::vector<AFM_FILE_SUBSET> subsets);

  private:
    std::vector<AFM_FILE_SET> m_sets;
    std::vector<AFM_FILE_SUBSET> m_subsets;
    std::vector<AFM_FILE_SET*> m_set_pointers;
    std::vector<AFM_FILE_SUBSET*> m_subset_pointers;
};

// Test API: the manager's contents, and whether get_instance answers it.
void afm_set_archive_contents(std::vector<AFM_FILE_SET> sets, std::vector<AFM_FILE_SUBSET> subsets);
void afm_set_archive_manager_available(bool available);

// The shell's flow applications run by flow_execute.
inline constexpr const char* FSTR_FLOW_APP_NAME_ARCHIVE_PROJECT = "archive_project";
inline constexpr const char* FSTR_FLOW_APP_NAME_RESTORE_PROJECT = "restore_project";
inline constexpr const char* FSTR_FLOW_APP_NAME_IPRGEN = "ip_regenerate";

// Whether a compilation flow runs now (what a test set; false at start).
bool flow_is_active();
void fstr_set_flow_active_for_test(bool active);

// Runs the flow request in process (recorded); 0 on success.
// A null `bools` is recorded as "null".
int flow_execute(std::string const& app_name, std::string const& target, std::vector<std::string> const& strings,
                 std::vector<bool> const* bools, bool flag, int number1, int number2);
// Test API: what flow_execute answers from now on, and whether it leaves an
// empty file at its target (an archive written in part) when it answers.
void fstr_set_flow_execute_answer(int answer, bool writes_target = false);
