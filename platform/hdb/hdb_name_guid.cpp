// Stored form of instance-name references.
#include "platform/hdb/hdb_name_guid.h"

#include <string>

#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"

namespace {

// Saves a name reference as id plus path and turns it back into a live pointer on reading. The id
// is tried first but accepted only if the path still matches, since another process may have given
// that id to a different name; otherwise the path is searched from the current design root.
HDB_INSTANCE_NAME* resolve(unsigned id, const std::string& hpath) {
    if (HDB_INSTANCE_NAME* live = HDB_NAME_MGR::get_iname(id)) {
        if (live->get_short_hpath(HDB_HPATH_FORMAT_SHORT) == hpath) return live;
    }
    const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
    const HDB_NAMESPACE* ns = mgr != nullptr ? mgr->get_cap_namespace() : nullptr;
    const HDB_INSTANCE_NAME* root = ns != nullptr ? ns->get_design_root(false) : nullptr;
    return root != nullptr ? root->find_in_descendants(hpath, false, HDB_SCOPE_HIERARCHY) : nullptr;
}

}  // namespace

void HDB_NAME_GUID::operator<<(PDB_BASE_SEGMENT& segment) {
    std::uint32_t id = 0;
    std::string hpath;
    if (segment.is_writing() && m_iname != nullptr) {
        id = m_iname->get_name_id();
        m_iname->get_short_hpath(hpath, HDB_HPATH_FORMAT_SHORT);
    }
    segment.set_member("m_name_id", __LINE__);
    segment.xfr_int32(&id);
    // Id 0 ends the record in both directions, so writer and reader agree that no path follows.
    if (id == 0) {
        if (segment.is_reading()) m_iname = nullptr;
        return;
    }
    segment.set_member("m_hpath", __LINE__);
    hpath << segment;
    if (segment.is_reading()) m_iname = resolve(id, hpath);
}
