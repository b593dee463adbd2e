// The shell's IP manager as the IP dialogs see it: the record of one IP
// component of the open project (IPMAN_IP_INFO), the process-wide manager
// that lists the records and takes the dialogs' requests
// (IPMAN_IP_INFO_MANAGER), and the file tests of IPMAN_UTILS.
//
// The manager holds records that tests set; every request is recorded, in
// call order, as one text line ("refresh_ip_infos 0",
// "mark_ip_regenerated <source file>", ...), so tests can check what a dialog
// asked for.
//
//     IPMAN_IP_INFO ip;
//     ip.m_entity_name = "u_pll";
//     IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test({ip});
//     std::list<IPMAN_IP_INFO> all;
//     IPMAN_IP_INFO_MANAGER::get_ip_info_manager()->get_all_ip_infos(all);
//     IPMAN_IP_INFO_MANAGER::calls_for_test();   // {"get_all_ip_infos"}
#pragma once

#include "platform/dev/dev_fwd.h"

#include <list>
#include <set>
#include <string>
#include <vector>

// The not-available text of record members.
extern const char* const IPMAN_NA_STR;
// Tool names: the system-integration tool (SA marks a stand-alone IP), the
// parameter editor, the platform builder, and two display names.
extern const char* const IPMAN_KSYS_STR;
extern const char* const IPMAN_KSYS_PP_STR;
extern const char* const IPMAN_KSYS_SA_STR;
extern const char* const IPMAN_KSYS_PP_SA_STR;
extern const char* const IPMAN_TOLVANE_STR;
extern const char* const IPMAN_PLAT_BUILDER_STR;
extern const char* const IPMAN_KSYS_SYS_STR;
extern const char* const IPMAN_PLAT_BUILDER_SYS_STR;

// Why a variation file cannot be regenerated.
enum IPMAN_FAIL_REGEN_TYPE : int {
    IPMAN_FAIL_REGEN_NONE = 0,
    IPMAN_FAIL_REGEN_INVALID_PATH = 1,
    IPMAN_FAIL_REGEN_WRITE_PROTECTED = 2,
    IPMAN_FAIL_REGEN_INVALID_IP = 3,
};

// One file set of an IP's regeneration (copied by the dialogs only).
struct IPMAN_REGEN_FILESET {
    std::string m_name;
    friend bool operator<(const IPMAN_REGEN_FILESET& a, const IPMAN_REGEN_FILESET& b) { return a.m_name < b.m_name; }
};

// One IP component of the open project. Text members are byte strings.
struct IPMAN_IP_INFO {
    IPMAN_IP_INFO();

    int m_id = 0;
    std::string m_library;
    int m_kind = 0;
    std::set<std::string> m_tags;
    std::string m_tool_name;
    std::string m_version;
    std::string m_generator;
    std::string m_component_name;
    std::string m_entity_name;
    std::string m_parent_entity_name;
    std::string m_instance_name;
    std::string m_hdl_language;
    std::string m_family_name;
    std::string m_source_file;
    std::string m_generation_file;
    std::string m_output_directory;
    std::string m_description_details;
    std::string m_status_message;
    std::string m_description;
    int m_ip_state = 9;
    int m_regen_result = 0;
    bool m_is_system = false;
    bool m_no_longer_supported = false;
    bool m_manual_upgrade_blocked = false;
    std::string m_vendor;
    std::string m_display_name;
    bool m_saved_with_warnings = false;
    bool m_saved_with_errors = false;
    int m_format = 2;
    std::vector<DEV_FAMILY_ENUM> m_supported_families;
    std::set<IPMAN_REGEN_FILESET> m_regen_filesets;
    int m_priority = 0;
    int m_ip_flow = 0;
};

class IPMAN_IP_INFO_MANAGER {
  public:
    // The process-wide manager; null while a test says so.
    static IPMAN_IP_INFO_MANAGER* get_ip_info_manager();

    // Fills the three lists: IPs to regenerate automatically, IPs the
    // regeneration dialog lists, IPs that need nothing. Lists are replaced.
    void get_ip_info_lists(std::list<IPMAN_IP_INFO>& auto_regen, std::list<IPMAN_IP_INFO>& listed,
                           std::list<IPMAN_IP_INFO>& rest);
    // Every IP component of the open project (replaces `out`).
    void get_all_ip_infos(std::list<IPMAN_IP_INFO>& out);
    void refresh_ip_infos(bool force);
    void mark_ip_regenerated(const std::string& source_file);
    void set_ip_regen_failure(const std::string& source_file, const std::string& message);
    void register_opened_system(const std::string& generation_file);
    std::string get_regen_report_name();

    // 0 when the file can be regenerated, else non-zero with `type` set.
    static int check_is_valid_variation_file(const std::string& path, IPMAN_FAIL_REGEN_TYPE& type);

    // Test API.
    static void set_ip_infos_for_test(std::vector<IPMAN_IP_INFO> infos);
    // The records changed by a later refresh_ip_infos (empty: keep them).
    static void set_refreshed_ip_infos_for_test(std::vector<IPMAN_IP_INFO> infos);
    static void set_null_manager_for_test(bool null);
    static void set_regen_report_name_for_test(const std::string& name);
    // The answer of check_is_valid_variation_file for one path.
    static void set_invalid_variation_file_for_test(const std::string& path, IPMAN_FAIL_REGEN_TYPE type);
    static std::vector<std::string> calls_for_test();
    static void reset_for_test();
};

class IPMAN_UTILS {
  public:
    // True when the system-integration editor can open the file.
    static bool is_ksys_editable_file(const std::string& path);
    // True when the parameter editor can be launched on the file; `detail`
    // may receive a text in either case.
    static bool is_variation_file_launchable(const std::string& path, std::string& detail);

    // Test API: the answers for one path (other paths: true, no detail).
    static void set_ksys_editable_for_test(const std::string& path, bool editable);
    static void set_launchable_for_test(const std::string& path, bool launchable, const std::string& detail);
};
