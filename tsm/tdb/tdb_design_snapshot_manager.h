// The design-snapshot names a timing netlist keeps: a map from a snapshot
// name to a text, saved and read with the netlist.
//
//     mgr.insert_snapshot("post_fit", "snapshot_3");
//     const std::string* value = mgr.get_snapshot("post_fit");   // null when absent
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

#include <string>

class TDB_DESIGN_SNAPSHOT_MANAGER : public PDB_OBJECT {
  public:
    TDB_DESIGN_SNAPSHOT_MANAGER();

    // Sets the value of the name (made when missing, replaced otherwise).
    void insert_snapshot(const std::string& name, const std::string& value);
    // The value of the name; none when the map is empty or lacks the name.
    const std::string* get_snapshot(const std::string& name) const;

    // Stored form: object start, "m_snapshots" (string-to-string hash map), object end.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_DESIGN_SNAPSHOT_MANAGER> s_thunk;

    KTL_HASH_LITE<std::string, std::string> m_snapshots;
};
