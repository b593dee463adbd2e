// The database-UI manager (see dbmui_manager.h).
#include "platform/dbmui/dbmui_manager.h"

#include <fnmatch.h>

#include <algorithm>

ADB_MANAGER* adb_get_manager() {
    // Built on the first call; every caller gets the same address.
    static ADB_MANAGER s_manager;
    return &s_manager;
}

DBMUI_MANAGER* DBMUI_MANAGER::get_dbmui_manager(uint32_t access_key) {
    // Allocated once and never deleted, so the pointer stays valid during static destruction. The
    // first call creates it even if its key is then refused.
    static DBMUI_MANAGER* const s_manager = new DBMUI_MANAGER;
    return access_key == 0 || access_key == DBMUI_ACCESS_KEY ? s_manager : nullptr;
}

ADB_CDB_INTERFACE* DBMUI_MANAGER::get_adb_cdb_interface(const char* user, bool, bool, bool, bool) {
    // Recorded before the availability test, so a request that gets null is listed too; a null
    // user is listed as "".
    m_borrowed_by.emplace_back(user != nullptr ? user : "");
    return m_has_netlist && m_adb_manager != nullptr ? &m_netlist : nullptr;
}

void DBMUI_MANAGER::unget_adb_cdb_interface(const char* user) {
    // Only the name is noted: nothing is matched against earlier borrows, and the lent pointer is
    // not invalidated.
    m_returned_by.emplace_back(user != nullptr ? user : "");
}

HDB_NAMESPACE* DBMUI_MANAGER::get_hdb_cmp_action_pt_instance(const char* user, int, bool, const char*, bool, int) {
    // Shares one list with the netlist borrows, so the order across both kinds is kept.
    m_borrowed_by.emplace_back(user != nullptr ? user : "");
    return m_hdb_namespace;
}

void DBMUI_MANAGER::unget_hdb_cmp_action_pt_instance(const char* user) {
    m_returned_by.emplace_back(user != nullptr ? user : "");
}

void DBMUI_DESIGN_DATABASE::list_paths(KDB_PATH const& pattern, std::vector<KDB_PATH>& paths, int first_element,
                                       int last_element) const {
    for (KDB_PATH const& path : m_paths) {
        bool matches = true;
        // A negative start is raised to 0, as the cast to unsigned would make it a huge index. An
        // empty range leaves matches true, so every stored path is listed.
        for (int i = std::max(first_element, 0); i <= last_element && matches; ++i) {
            std::string const& want = pattern.get_element(unsigned(i));
            // fnmatch returns 0 on a match. With range 0 to 1, the pattern elements "*" and "cpu*"
            // accept "top", "cpu0" but reject "top", "mem" at element 1.
            matches = ::fnmatch(want.c_str(), path.get_element(unsigned(i)).c_str(), 0) == 0;
        }
        if (matches) paths.push_back(path);
    }
}

DBMUI_DESIGN* DBMUI_MANAGER::get_khd_design(int, bool) { return m_has_design ? &m_design : nullptr; }

void DBMUI_MANAGER::reset() {
    m_adb_manager = nullptr;
    m_hdb_namespace = nullptr;
    // Assigned in place, so a netlist pointer lent earlier stays valid and now sees the fresh
    // state; the same holds for m_design.
    m_netlist = ADB_CDB_INTERFACE();
    m_has_netlist = true;
    m_borrowed_by.clear();
    m_returned_by.clear();
    m_compilations.clear();
    m_vlnvs.clear();
    m_latest_snapshot = 0;
    m_has_design = false;
    m_design = DBMUI_DESIGN();
}

KDB_VLNV DBMUI_MANAGER::get_revision_vlnv(std::string const& revision) const {
    auto const found = m_vlnvs.find(revision);
    return found != m_vlnvs.end() ? found->second : KDB_VLNV("", "", revision, "");
}

int DBMUI_MANAGER::get_compilation_result(std::string const& revision) const {
    auto const it = m_compilations.find(revision);
    // A revision without a record gives -1, which keeps it apart from a recorded failure, 0.
    return it == m_compilations.end() ? -1 : (it->second ? 1 : 0);
}
